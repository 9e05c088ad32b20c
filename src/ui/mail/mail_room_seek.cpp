// The mail room's seeks: 対局申込 with its kind, count and conditions, and 対局待 with
// the open seeks and their cancelling.
#include "engine/conds/setup_conds.h"
#include "messages/mail_msg.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_designate.h"
#include "net/mail/mail_room_rules.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_seek_rules.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_theme.h"
#include "ui/mail/mail_dialog_body.h"
#include "ui/mail/mail_room_screen.h"
#include "ui/setup/setup_screen.h"
#include "util/json/json.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using mail_room_screen::dialogText;

namespace {

constexpr quint32 kSeekGrey = 0xFF757575;

// A kind outside the three tested ones, an empty one included, falls through to 全部, so a row is
// never left without a label.
QString seekKindLabel(const QString& kind)
{
    if (kind == u"ranking"_s)
        return u"ルカノ"_s;
    if (kind == u"friendly"_s)
        return u"交遊"_s;
    return kind == u"free"_s ? u"自由"_s : u"全部"_s;
}

// A value of an open seek as the server sends it; empty when missing.
QString seekValue(const Json& seek, const char* key)
{
    // The cut bounds what the server sends, so that one overlong value cannot stretch a row of the
    // dialog.
    return kvjson::textOrNone(seek, key).value_or(QString()).left(mail_bounds::kMaxWordChars);
}

QString seekRowText(const Json& seek)
{
    return seekKindLabel(kvjson::stringOr(seek, "kind")) + u"　"_s + seekValue(seek, "size") + u"路　申込数"_s
           + seekValue(seek, "apply_count") + u"　"_s + seekValue(seek, "created_at");
}

// The count of games to apply for; 取消 and a click outside answer nothing.
class ApplyCountDialog : public KvDialogOf<int> {
public:
    // The count is shared with the selector that _pickApplyCount puts into the dialog: the
    // selector writes it and 決定 reads it at the moment of the press. The copy held by the button's
    // handler keeps the number alive after _pickApplyCount has returned.
    explicit ApplyCountDialog(const std::shared_ptr<int>& current)
        : KvDialogOf<int>(u"対局申込数を選んでください"_s, KvDialog::Outside::closes)
    {
        setObjectName(u"seekCount"_s);
        addActionButton(u"取消"_s, Button::text, [this] { dismiss(); });
        addActionButton(u"決定"_s, Button::filled, [this, current] { finish(*current); });
    }
};

// The open seeks, each with 取消; the title follows the room's count of waiting
// applications.
class OpenSeeksDialog : public KvDialogOf<bool> {
public:
    // The seeks are the dialog's own copy, taken once. A change of the room's state renews the
    // count in the title but brings no new rows; a row leaves only through cancelSeek. The state
    // is held by reference and has to outlive the dialog.
    OpenSeeksDialog(QWidget* context, MailRoomState& st, QList<Json> seeks)
        : KvDialogOf<bool>(QString(), KvDialog::Outside::closes), _st(st), _seeks(std::move(seeks))
    {
        setObjectName(u"openSeeks"_s);
        auto* content = new QWidget;
        _rows = new QVBoxLayout(content);
        _rows->setContentsMargins(0, 0, 0, 0);
        _rows->setSpacing(2);
        setContent(mail_room_screen::kvDialogBody(context, content, 320));
        addActionButton(u"閉じる"_s, Button::filled, [this] { finish(true); });
        connect(&st, &MailRoomState::changed, this, [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild()
    {
        setTitle(u"対局申込の状況（対局待"_s + QString::number(_st._applyRemaining) + u"）"_s);
        // The rows of the previous pass go first, since each pass builds the whole list again and
        // would otherwise add a second set below the old one.
        kvRetire(_rows);
        for (const Json& seek : std::as_const(_seeks)) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(dialogText(seekRowText(seek), 12.5), 1);
            auto* cancel = new QPushButton(u"取消"_s);
            kv_theme::makeText(cancel);
            // The seek is captured by value: the list it comes from may lose entries between this
            // pass and the click.
            connect(cancel, &QPushButton::clicked, this, [this, seek] { cancelSeek(seek); });
            line->addWidget(cancel);
            _rows->addWidget(row);
            // A widget added to a layout whose parent is already visible is not shown at once, so
            // the rows of a later pass are shown by hand. This has to follow addWidget, because a
            // widget without a parent would open as a window of its own.
            row->show();
        }
    }

    // A seek without a numeric seek_id cannot be named to the service, so the press does nothing
    // and the row stays.
    void cancelSeek(const Json& seek)
    {
        const Json* id = kvjson::member(seek, "seek_id");
        if (!id || !id->is_number() || !_st._client)
            return;
        // The row leaves only after the service has answered. The seek is looked up by value, not
        // by position, because other cancels may have shifted the list meanwhile; if it is already
        // gone, removeOne changes nothing.
        _st._client->mailSeekCancel(mail_room_screen::_dgi(id, 0), _st._me).then(this, [this, seek](qint64) {
            _seeks.removeOne(seek);
            rebuild();
        });
    }

    MailRoomState& _st;
    QList<Json> _seeks;
    QVBoxLayout* _rows = nullptr;
};

}  // namespace

// Runs as a chain: the kind is settled, the number of ongoing games is fetched, the count is asked
// for, and _seekWith does the rest. Each way out resolves the same promise, so a caller waiting on
// it also continues after a cancel or a failure.
Pending<std::monostate> MailRoomScreen::_applyForGame()
{
    const QStringList candidates = mail_room_screen::seekKindCandidates(_st->_allowed);
    if (candidates.isEmpty() || !_st->_client)
        return Pending<std::monostate>::resolved({});
    Pending<std::optional<QString>> kind = Pending<std::optional<QString>>::resolved(std::nullopt);
    // The kind of the shown tab is taken without a question if it is among the candidates, and so
    // is a sole candidate. Only a real choice opens the dialog, and all three ways end in the same
    // Pending, so that one handler below serves them.
    if (_st->_kindTab && candidates.contains(*_st->_kindTab)) {
        kind = Pending<std::optional<QString>>::resolved(*_st->_kindTab);
    } else if (candidates.size() == 1) {
        kind = Pending<std::optional<QString>>::resolved(candidates.first());
    } else {
        auto* dialog = new KvDialogOf<QString>(u"対局申込の種類を選んでください"_s, KvDialog::Outside::closes);
        dialog->setObjectName(u"seekKind"_s);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        for (const QString& candidate : candidates) {
            auto* entry = new QPushButton(mail_room_screen::mailKindLabel(candidate));
            entry->setObjectName(candidate);
            kv_theme::makeText(entry);
            connect(entry, &QPushButton::clicked, dialog, [dialog, candidate] { dialog->finish(candidate); });
            column->addWidget(entry);
        }
        dialog->setContent(content);
        kind = dialog->open(this);
    }
    Promise<std::monostate> done;
    kind.onDone(this, [this, done](const Outcome<std::optional<QString>>& chosen) {
        if (!chosen.ok() || !chosen.value() || !isShown())
            return done.resolve({});
        const QString picked = *chosen.value();
        // Holds its own copies of the kind and the promise, because it is passed on into callbacks
        // that run long after this handler has returned.
        const auto seek = [this, picked, done](int count) {
            _seekWith(picked, count).onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
        };
        // A free game is applied for one at a time, so neither the status request nor the count
        // dialog is needed.
        if (picked == u"free"_s)
            return seek(1);
        // Remembered as the fallback: if the status request fails, the dialog still opens, with
        // its first choice derived from this earlier number.
        const qint64 before = _st->_applyOngoing;
        _st->_client->mailApplyStatus(_st->_me, u"friendly"_s)
            .onDone(this, [this, before, seek, done](const Outcome<Json>& status) {
                qint64 ongoing = before;
                if (status.ok()) {
                    ongoing = mail_room_screen::_dgi(kvjson::member(status.value(), "ongoing"), 0);
                    if (isShown()) {
                        // Stored before the count dialog is built, since _pickApplyCount prints
                        // _applyOngoing in its grey line and the closing notice reads it as well.
                        _st->_applyOngoing = ongoing;
                        emit _st->changed();
                    }
                }
                if (!isShown())
                    return done.resolve({});
                _pickApplyCount(mail_room_screen::initialApplyCount(ongoing))
                    .onDone(this, [this, seek, done](const Outcome<std::optional<int>>& count) {
                        if (!count.ok() || !count.value() || !isShown())
                            return done.resolve({});
                        seek(*count.value());
                    });
            });
    });
    return done.pending();
}

// Saved conditions of the kind are used without asking; otherwise the setup screen supplies them.
// After that come the seek, a silent refresh and the notice, each step only while the page is
// still shown.
Pending<std::monostate> MailRoomScreen::_seekWith(const QString& kind, int count)
{
    const QString label = kind == u"free"_s ? u"自由メール対局"_s : u"交遊メール対局"_s;
    Pending<std::optional<Json>> conds = Pending<std::optional<Json>>::resolved(std::nullopt);
    if (const std::shared_ptr<const Json> saved = _st->_conds.value(kind)) {
        conds = Pending<std::optional<Json>>::resolved(*saved);
    } else {
        KvNavigator* nav = isShown() ? navigator() : nullptr;
        if (!nav)
            return Pending<std::monostate>::resolved({});
        const std::optional<int> rank = _memberRank();
        auto* setup = new SetupScreen(setup_screen::defaultSetupConds({.rank = rank, .mail = true}), label, rank,
                                      kind, false);
        conds = nav->push(static_cast<KvPageOf<Json>*>(setup)).map(this, [this, kind](const std::optional<Json>& map) {
            // Saved as soon as the setup screen answers, before the seek is sent, so the next
            // application of this kind skips the screen even if the service refuses this one.
            // Leaving the screen gives no map, which saves nothing and ends the application below.
            if (map && isShown())
                _st->_setCondsSaved(kind, *map);
            return map;
        });
    }
    Promise<std::monostate> done;
    conds.onDone(this, [this, kind, count, done](const Outcome<std::optional<Json>>& map) {
        if (!map.ok() || !map.value() || !isShown())
            return done.resolve({});
        _st->_client->mailSeek(count, *map.value(), _st->_me, kind)
            .onDone(this, [this, count, done](const Outcome<Json>& answer) {
                if (!answer.ok()) {
                    _statusOf(answer.failure());
                    return done.resolve({});
                }
                if (!isShown())
                    return done.resolve({});
                // The refresh comes first because the notice reads _applyOngoing only afterwards.
                // Its outcome is not looked at: the seek has already been accepted, so the member
                // gets the notice even if the refresh fails.
                _st->_refreshSilent().onDone(this, [this, count, done, answer](const Outcome<std::monostate>&) {
                    if (!isShown())
                        return done.resolve({});
                    _info(mail_room_screen::seekNotice(answer.value(), count, _st->_applyOngoing))
                        .onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
                });
            });
    });
    return done.pending();
}

Pending<std::optional<int>> MailRoomScreen::_pickApplyCount(int initial)
{
    const QList<int>& choices = mail_room_screen::applyCountChoices();
    // A suggestion that is not among the offered choices starts as 1, so the selector and the
    // shared number agree from the beginning.
    auto current = std::make_shared<int>(choices.contains(initial) ? initial : 1);
    auto* dialog = new ApplyCountDialog(current);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    // A child layout takes its parent's spacing, none here: the label would touch the selector.
    row->setSpacing(8);
    row->addWidget(dialogText(u"対局申込数"_s, 13));
    auto* selector = new QComboBox;
    selector->setObjectName(u"applyCount"_s);
    for (const int choice : choices)
        selector->addItem(QString::number(choice) + u"局"_s, choice);
    selector->setCurrentIndex(int(choices.indexOf(*current)));
    // The signal activated fires only on the member's own choice, so setCurrentIndex above does
    // not pass through here. The shared number already holds the starting value, and 決定 without
    // touching the selector answers that.
    connect(selector, &QComboBox::activated, dialog,
            [selector, current](int index) { *current = selector->itemData(index).toInt(); });
    row->addWidget(selector);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(8);
    column->addWidget(dialogText(MailMsg::applyCurrentGames(_st->_applyOngoing), 11.5, kSeekGrey));
    dialog->setContent(mail_room_screen::kvDialogBody(this, content, 300));
    return dialog->open(this);
}

// A refusal goes to the status line and an empty answer to an information dialog, so the list
// dialog opens only with at least one seek.
Pending<std::monostate> MailRoomScreen::_seekStatus()
{
    if (!_st->_client)
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    _st->_client->mailSeeks(_st->_me).onDone(this, [this, done](const Outcome<QList<Json>>& seeks) {
        if (!seeks.ok()) {
            _statusOf(seeks.failure());
            return done.resolve({});
        }
        if (!isShown())
            return done.resolve({});
        if (seeks.value().isEmpty()) {
            _info(u"対局申込中のものはありません"_s).onDone(this, [done](const Outcome<std::monostate>&) {
                done.resolve({});
            });
            return;
        }
        auto* dialog = new OpenSeeksDialog(this, *_st, seeks.value());
        // The answer is ignored: cancels are carried out inside the dialog, and closing it in
        // whichever way just completes the call.
        dialog->open(this).onDone(this, [done](const Outcome<std::optional<bool>>&) { done.resolve({}); });
    });
    return done.pending();
}
