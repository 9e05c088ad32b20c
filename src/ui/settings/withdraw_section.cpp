/*
 * Shows where the member's withdrawal stands and lets them apply for it or take the application
 * back. The constructor builds one box for each case (withdrawn, requested, open); redraw() then
 * picks the visible one from _loaded and _state and fills in the dates. load() reads the state,
 * while apply() and cancelApplication() go through a confirmation and end in finish(), which shows
 * the outcome and reads the state again. The constructor does not read, so the loading text stands
 * until load() has its answer.
 */
#include "ui/settings/withdraw_section.h"

#include "messages/settings_msg.h"
#include "ui/frame/kv_message_line.h"
#include "util/json/json.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kLoading = QStringLiteral("（読み込み中…）");
const QString kStillFree = QStringLiteral("※退会のあとも、自由会員として無料の対局室をご利用いただけます（対局の記録は残ります）");

// Returns the box, to be shown or hidden whole, and through `lines` the layout to fill. Each call
// points `lines` at the new box, so a box must be filled before the next one is made.
QWidget* withdrawBox(QVBoxLayout*& lines)
{
    auto* box = new QWidget;
    lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    return box;
}

QGridLayout* withdrawRows(QVBoxLayout* lines)
{
    auto* rows = new QGridLayout;
    // Spare width goes to the third column and keeps the first two close together.
    rows->setColumnStretch(2, 1);
    lines->addLayout(rows);
    return rows;
}

}  // namespace

WithdrawSection::WithdrawSection(const MyPageOps& ops, std::optional<qint64> category, QWidget* parent)
    : MyPageSection(QStringLiteral("withdraw"), QStringLiteral("退会のお申し出"), parent), _ops(ops),
      _status(my_page_parts::text(kLoading))
{
    _status->setObjectName(QStringLiteral("status"));
    QVBoxLayout* column = this->column();
    column->addWidget(_status);

    QVBoxLayout* lines = nullptr;
    _withdrawn = withdrawBox(lines);
    _withdrawn->setObjectName(QStringLiteral("withdrawn"));
    // Only the value label is kept; it stays empty until redraw() has a state.
    _withdrawnOn = my_page_parts::addValueRow(withdrawRows(lines), QStringLiteral("退会日"), QString()).value;
    lines->addWidget(my_page_parts::text(QStringLiteral("退会のお手続きが済んでいます。")));
    lines->addWidget(my_page_parts::note(kStillFree));
    column->addWidget(_withdrawn);

    _requested = withdrawBox(lines);
    _requested->setObjectName(QStringLiteral("requested"));
    QGridLayout* rows = withdrawRows(lines);
    my_page_parts::addValueRow(rows, QStringLiteral("お申し出"), QStringLiteral("お預かりしています"));
    _appliedOn = my_page_parts::addValueRow(rows, QStringLiteral("お申し出の日"), QString()).value;
    _plannedOn = my_page_parts::addValueRow(rows, QStringLiteral("退会の日"), QString()).value;
    _cancel = my_page_parts::button(QStringLiteral("お申し出を取り消す"));
    connect(_cancel, &QPushButton::clicked, this, [this] { cancelApplication(); });
    lines->addWidget(_cancel, 0, Qt::AlignLeft);
    column->addWidget(_requested);

    _open = withdrawBox(lines);
    _open->setObjectName(QStringLiteral("open"));
    rows = withdrawRows(lines);
    my_page_parts::addValueRow(rows, QStringLiteral("お申し出"), QStringLiteral("ありません"));
    _wouldPlan = my_page_parts::addValueRow(rows, QStringLiteral("いまお申し出になった場合の退会日"), QString()).value;
    lines->addWidget(my_page_parts::text(QStringLiteral("差し支えなければ、一言お聞かせください（任意）")));
    _reason = my_page_parts::plainField(QStringLiteral("reason"));
    my_page_parts::holdToLength(_reason, reasonLimit);
    lines->addWidget(_reason);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(my_page_parts::text(QStringLiteral("パスワード")));
    _password = my_page_parts::hiddenField(QStringLiteral("password"));
    passwordRow->addWidget(_password);
    _reveal = my_page_parts::button(QStringLiteral("見せる"));
    _reveal->setObjectName(QStringLiteral("reveal"));
    // Just flips the flag; redraw() derives the echo mode and the button's text from it.
    connect(_reveal, &QPushButton::clicked, this, [this] {
        _showPassword = !_showPassword;
        redraw();
    });
    passwordRow->addWidget(_reveal);
    passwordRow->addStretch(1);
    lines->addLayout(passwordRow);
    _apply = my_page_parts::button(QStringLiteral("退会のお申し出をする"));
    connect(_apply, &QPushButton::clicked, this, [this] { apply(); });
    lines->addWidget(_apply, 0, Qt::AlignLeft);
    column->addWidget(_open);

    // One message line below the boxes serves both the requested and the open case.
    column->addWidget(message());
    _openNote = my_page_parts::note(
        QStringLiteral("※押し間違いを防ぐため、パスワードをもう一度お入れください（［見せる］で打った字を確かめられます）"));
    column->addWidget(_openNote);
    _sharedNotes = withdrawBox(lines);
    lines->addWidget(my_page_parts::note(QStringLiteral("※退会の日までは、いままでどおりご利用いただけます")));
    lines->addWidget(my_page_parts::note(kStillFree));
    column->addWidget(_sharedNotes);
    _rulesNote = my_page_parts::note(SettingsMsg::myPageWdNote3Of(category));
    column->addWidget(_rulesNote);
    redraw();
}

void WithdrawSection::load()
{
    // Without this operation the section stays at the loading text.
    if (!_ops.onWithdrawState)
        return;
    _ops.onWithdrawState().onDone(this, [this](const Outcome<std::optional<KvWithdraw>>& read) {
        // An answer that comes when the page is no longer shown is dropped before it changes
        // anything.
        if (!my_page_parts::pageShown(this))
            return;
        // Set even when the read gave nothing: _loaded with an empty _state is what makes redraw()
        // say that the state cannot be read.
        _loaded = true;
        _state = answerOf(read);
        redraw();
    });
}

void WithdrawSection::apply()
{
    // _state must be there because the question quotes its wouldPlan and immediate.
    if (!_ops.onWithdrawApply || !_state || _busy)
        return;
    const QString password = _password->text();
    if (password.isEmpty()) {
        my_page_parts::show(message(), {QStringLiteral("パスワードをお入れください。"), false});
        return;
    }
    // The password is the one held at the press, while the reason is read when the application is
    // sent.
    confirmThenSend(
        QStringLiteral("退会のお申し出（確認）"),
        SettingsMsg::myPageWdAsk(SettingsMsg::ymdText(_state->wouldPlan), _state->immediate), QStringLiteral("申し出る"),
        [this, password] { return _ops.onWithdrawApply(password, _reason->text().trimmed()); },
        [this](const std::optional<Json>& answer) {
            // Cleared only on success, so that after a refusal the member need not type the reason
            // again.
            if (my_page_answers::answerOk(answer)) {
                _password->clear();
                _reason->clear();
            }
            finish(my_page_answers::withdrawApplyAnswer(answer));
        });
}

void WithdrawSection::cancelApplication()
{
    if (!_ops.onWithdrawCancel)
        return;
    confirmThenSend(QStringLiteral("お申し出の取り消し（確認）"),
                    QStringLiteral("退会のお申し出を取り消しますか？\nこれまでどおりご利用いただけます。"),
                    QStringLiteral("取り消す"), _ops.onWithdrawCancel,
                    [this](const std::optional<Json>& answer) { finish(my_page_answers::withdrawCancelAnswer(answer)); });
}

void WithdrawSection::finish(const my_page_answers::SectionNote& note)
{
    // The message survives the redraw that follows load(), because redraw() keeps a message with
    // text visible in the requested and open cases.
    my_page_parts::show(message(), note);
    load();
}

void WithdrawSection::redraw()
{
    // At most one case holds, and withdrawn wins: with both flags set, only the withdrawn box
    // shows. Without a state none holds, and the status line takes their place.
    const bool known = _loaded && _state;
    const bool withdrawn = known && _state->withdrawn;
    const bool requested = known && !withdrawn && _state->requested;
    const bool open = known && !withdrawn && !requested;
    _status->setVisible(!known);
    _status->setText(_loaded ? SettingsMsg::cannotRead() : kLoading);
    _withdrawn->setVisible(withdrawn);
    _requested->setVisible(requested);
    _open->setVisible(open);
    // The message line belongs to the cases with buttons.
    if (requested || open)
        message()->setVisible(!message()->text().isEmpty());
    else
        message()->hide();
    _openNote->setVisible(open);
    _sharedNotes->setVisible(requested || open);
    _rulesNote->setVisible(open);
    // The lines below read _state, which may be empty here.
    if (!known)
        return;
    // The dates are filled in for the hidden boxes too, so the texts do not depend on the case.
    _withdrawnOn->setText(SettingsMsg::ymdText(_state->withdrawalDate));
    _appliedOn->setText(SettingsMsg::ymdText(_state->applied));
    _plannedOn->setText(SettingsMsg::ymdText(_state->planned));
    _wouldPlan->setText(SettingsMsg::ymdText(_state->wouldPlan));
    _cancel->setEnabled(!_busy);
    _apply->setEnabled(!_busy);
    _password->setEchoMode(_showPassword ? QLineEdit::Normal : QLineEdit::Password);
    _reveal->setText(_showPassword ? QStringLiteral("隠す") : QStringLiteral("見せる"));
}
