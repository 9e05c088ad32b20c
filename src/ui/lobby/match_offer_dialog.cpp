/*
 * Shows a proposed game for confirmation and keeps the member's view in step with the server until
 * the dialog ends. The constructor builds the fixed parts once; after that each event changes the
 * fields and calls _redraw, which rebuilds the condition rows when the conditions differ from
 * those last drawn. Changes made in a row go out through _adjust, and the server's answers come
 * back through _onUpdate, _onConfirmed and _onExtended, which ignore other offers by their oid.
 * The buttons and the countdown end the dialog through closeWith, which acts once.
 */
#include "ui/lobby/match_offer_dialog.h"

#include "net/lobby/lobby_client.h"
#include "util/lobby/match_offer_rules.h"
#include "util/text/num_read.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kOfferTickMs = 1000;
constexpr int kOfferLabelWidth = 76;
// Bounds both the list of stones, 0 to 9, and the range offered for taking fewer stones.
constexpr qint64 kOfferMaxStones = 9;

// A label of plain text in a size and colour, bold on request.
QLabel* offerText(const QString& text, qreal points, const QString& colour = {}, bool bold = false)
{
    auto* label = new QLabel(text);
    // Without this QLabel would guess the format, and a name that happens to hold tags would be
    // drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour));
    return label;
}

QHBoxLayout* offerRowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

// The leading label of a row, 76 wide.
QLabel* offerRowLabel(const QString& text)
{
    QLabel* label = offerText(text, 12);
    label->setWordWrap(false);
    label->setFixedWidth(kOfferLabelWidth);
    return label;
}

}  // namespace

// The widgets that _redraw touches must all exist before its first call, so the parts whose text
// changes are created empty and filled at the end. The ticker and the link's signals come after
// that, when there is something for their handlers to draw on.
MatchOfferDialog::MatchOfferDialog(const MatchOffer& offer, LobbyClient* link, bool roomRated)
    : KvDialogOf<OfferEnd>(QStringLiteral("コルヴァン － 対局の確認"), Outside::staysOpen), _offer(offer),
      _link(link), _conds(offer.conds ? *offer.conds : Json::object())
{
    // From here on _conds is read and written by key, which needs an object. An offer without
    // conditions, or with another kind of value, starts from an empty one; the board size, stones
    // and komi then come from the offer's own fields.
    if (!_conds.is_object())
        _conds = Json::object();
    _infoHidden = offer.infoHidden || roomRated;
    _seconds = room_lobby_screen::offerStartSeconds(offer.confirmSec);
    _extensions = room_lobby_screen::offerExtensionsLeft(offer.canExtend, offer.extendLeft);

    _content = new QWidget;
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(offerText(QStringLiteral("条件変更は両者共通の許容範囲で可能"), 11, QStringLiteral("#757575")));

    auto* countdown = new QWidget;
    auto* countdownRow = offerRowLayout(countdown);
    _secondsBox = new QLabel;
    _secondsBox->setAlignment(Qt::AlignCenter);
    _secondsBox->setMinimumWidth(44);
    countdownRow->addWidget(_secondsBox);
    _extend = new QPushButton;
    // This only asks for more time. The seconds and the number of extensions left change when the
    // server's answer reaches _onExtended.
    connect(_extend, &QPushButton::clicked, this, [this] {
        if (_link)
            _link->extendOffer(_offer.oid);
    });
    countdownRow->addWidget(_extend);
    countdownRow->addStretch(1);
    column->addWidget(countdown);

    if (_infoHidden) {
        column->addWidget(
            offerText(QStringLiteral("相手方の情報が伏せられてますので、ご了承下さい。"), 12, QStringLiteral("#D32F2F")));
    } else {
        const QString name = offer.opponentName.isEmpty() ? offer.opponent : offer.opponentName;
        column->addWidget(offerText(QStringLiteral("対局相手：　") + name, 12));
        if (!offer.opponentRankLabel.isEmpty())
            column->addWidget(offerText(QStringLiteral("段級階位：　") + offer.opponentRankLabel, 12));
        column->addWidget(offerText(QStringLiteral("階級") + QStringLiteral("：　") + offer.opponentKaikyuText(), 12));
    }
    column->addWidget(offerText(QStringLiteral("貴方：") + (offer.yourColor == 1 ? QStringLiteral("黒番")
                                                                                : QStringLiteral("白番")),
                                12));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    auto* method = new QWidget;
    auto* methodRow = offerRowLayout(method);
    QLabel* methodText = offerText(
        offer.timeMethod == u"nhk" ? QStringLiteral("ＮＨＫ方式") : QStringLiteral("持ち時間方式"), 13, {}, true);
    methodText->setWordWrap(false);
    methodRow->addWidget(methodText);
    methodRow->addStretch(1);
    _sizeText = offerText(QString(), 13, {}, true);
    _sizeText->setWordWrap(false);
    methodRow->addWidget(_sizeText);
    column->addWidget(method);

    _theyConfirmed = offerText(QStringLiteral("相手方の対局確認がありました。"), 12, QStringLiteral("#D32F2F"), true);
    column->addWidget(_theyConfirmed);
    _iConfirmed =
        offerText(QStringLiteral("対局確認をしました。相手方の確認をお待ちください。"), 12, QStringLiteral("#1565C0"), true);
    column->addWidget(_iConfirmed);

    auto* rowsHost = new QWidget;
    _rowsHolder = new QVBoxLayout(rowsHost);
    _rowsHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsHost);

    auto* allEven = new QCheckBox(QStringLiteral("全互先"));
    QFont allEvenFont = allEven->font();
    allEvenFont.setPointSizeF(12);
    allEven->setFont(allEvenFont);
    allEven->setChecked(offer.allEven);
    allEven->setEnabled(false);
    column->addWidget(allEven);
    setContent(_content);

    // The confirmation counts at once, without waiting for an answer: the flag stops the countdown
    // and _redraw disables the button. It is taken back only by an update that carries
    // confirmReset.
    _confirm = addActionButton(QStringLiteral("確認"), Button::filled, [this] {
        if (_closed || _confirmedByMe)
            return;
        if (_link)
            _link->confirm(_offer.oid);
        _confirmedByMe = true;
        _redraw();
    });
    addActionButton(QStringLiteral("取消"), Button::text, [this] { closeWith(OfferEnd::declined); });
    _rest = addActionButton(QStringLiteral("休憩"), Button::text, [this] { closeWith(OfferEnd::rest); });
    _rest->setEnabled(!roomRated);

    _redraw();
    // The countdown and the offer's events, for this dialog's life.
    _ticker = Clock::current().periodic(kOfferTickMs, this, [this] { _tick(); });
    // Queued connections run the handlers from the event loop and not inside the client's own
    // signal. A call that is already queued still arrives after the disconnect in closeWith, which
    // is why each handler tests _closed first.
    if (_link) {
        connect(_link, &LobbyClient::offerUpdates, this, &MatchOfferDialog::_onUpdate, Qt::QueuedConnection);
        connect(_link, &LobbyClient::offerConfirmed, this, &MatchOfferDialog::_onConfirmed, Qt::QueuedConnection);
        connect(_link, &LobbyClient::offerExtended, this, &MatchOfferDialog::_onExtended, Qt::QueuedConnection);
    }
}

MatchOfferDialog::~MatchOfferDialog() = default;

// The flag goes up before anything else, so a call made from onClosing comes back without a second
// finish. The timer and the link are cut before the callback runs, so no tick or later signal can
// change the dialog while it is ending.
void MatchOfferDialog::closeWith(OfferEnd end)
{
    if (_closed)
        return;
    _closed = true;
    _ticker.cancel();
    if (_link)
        disconnect(_link, nullptr, this, nullptr);
    if (onClosing)
        onClosing();
    finish(end);
}

void MatchOfferDialog::_tick()
{
    if (_closed) {
        _ticker.cancel();
        return;
    }
    // The member's confirmation holds the countdown.
    if (_confirmedByMe)
        return;
    // The last second is not drawn as 0. From 15, fourteen ticks bring the figure down to 1 and
    // the fifteenth declines the offer.
    if (_seconds > 1) {
        --_seconds;
        _redraw();
        return;
    }
    closeWith(OfferEnd::declined);
}

void MatchOfferDialog::_onUpdate(const OfferUpdate& update)
{
    if (_closed || update.oid != _offer.oid)
        return;
    // The update is laid over the held conditions key by key, so keys it leaves out keep their
    // values. If byoyomi is 30 and komi 6.5, an update with byoyomi 40 alone leaves the komi at
    // 6.5.
    if (update.conds && update.conds->is_object())
        for (auto it = update.conds->begin(); it != update.conds->end(); ++it)
            _conds[it.key()] = it.value();
    if (_offer.canExtend)
        _extensions = std::max<qint64>(0, update.extendLeft);
    // A reset drops both confirmations and starts the countdown from the offer's full time. The
    // redraw below then hides both notices and opens the confirm button again.
    if (update.confirmReset) {
        _confirmedByMe = false;
        _opponentConfirmed = false;
        _seconds = room_lobby_screen::offerStartSeconds(_offer.confirmSec);
    }
    _redraw();
}

// Marks the other side's confirmation once; a repeated message changes nothing. The dialog stays
// open here even when both sides have confirmed.
void MatchOfferDialog::_onConfirmed(qint64 oid)
{
    if (_closed || oid != _offer.oid || _opponentConfirmed)
        return;
    _opponentConfirmed = true;
    _redraw();
}

// Granted seconds are added to those left, so 10 left and 30 granted show 40. The number of
// extensions is replaced by the server's figure and not counted down here.
void MatchOfferDialog::_onExtended(const OfferExtended& extended)
{
    if (_closed || extended.oid != _offer.oid)
        return;
    // The server's figures are bounded: a day at most, and no negative count.
    _seconds = std::clamp<qint64>(_seconds + extended.seconds, 1, 86400);
    _extensions = std::max<qint64>(0, extended.left);
    _redraw();
}

// Draws the whole changing state from the fields, so callers set their fields first and need not
// know which widgets depend on them. It runs on each tick of the countdown as well as after
// events.
void MatchOfferDialog::_redraw()
{
    _secondsBox->setText(room_lobby_screen::offerSecondsText(_seconds));
    _secondsBox->setStyleSheet(
        QStringLiteral("QLabel { background: #FFFFFF; border: 1px solid #424242; padding: 2px 6px;"
                       " font-weight: bold; font-size: 16pt; color: %1; }")
            .arg(room_lobby_screen::offerSecondsUrgent(_seconds) ? QStringLiteral("#D32F2F")
                                                                 : QStringLiteral("#1C1C1C")));
    _extend->setText(room_lobby_screen::offerExtendLabel(_extensions));
    _extend->setEnabled(_offer.canExtend && _extensions > 0);
    // The agreed conditions lead; the offer's own size serves when they hold none or hold
    // something that is not a whole number.
    const Json* size = kvjson::member(_conds, "size");
    const qint64 shownSize = size ? num_read::asIntOr(*size, _offer.size) : _offer.size;
    _sizeText->setText(QString::number(shownSize) + QStringLiteral("路盤"));
    _theyConfirmed->setVisible(_opponentConfirmed);
    _iConfirmed->setVisible(_confirmedByMe);
    _confirm->setEnabled(!_confirmedByMe);
    const std::string rowsFrom = kvjson::dump(_conds);
    // Comparing the dumped text keeps the redraw of each second from replacing the rows, which
    // would close a drop-down the member has open. The text is stored before the rebuild so that
    // it describes the rows about to be made.
    if (!_rows || rowsFrom != _rowsFrom) {
        _rowsFrom = rowsFrom;
        _rebuildRows();
    }
}

void MatchOfferDialog::_rebuildRows()
{
    // The row that asked for the change may be on the stack: the old rows go later.
    if (_rows) {
        _rows->hide();
        _rows->deleteLater();
    }
    // The box belongs to the old rows. It is cleared here because _handiDownRow may return
    // nothing, and the pointer would then outlive the widget.
    _handiDownBox = nullptr;
    _rows = new QWidget;
    auto* column = new QVBoxLayout(_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QList<qint64> counts{0, 1, 2, 3, 4, 5, 7, 10};
    const bool hide = _offer.hideExtras;
    QList<QWidget*> rows;
    if (_offer.timeMethod == u"nhk") {
        rows << _adjRow(QStringLiteral("秒読み"), "byoyomi", {10, 20, 30, 40, 50, 60}, QStringLiteral("秒"), hide, false)
             << _adjRow(QStringLiteral("考慮時間"), "think_time", {30, 40, 50, 60, 90, 120}, QStringLiteral("秒"), false,
                        false)
             << _adjRow(QStringLiteral("考慮回数"), "think_number", counts, QStringLiteral("回"), hide, false);
    } else {
        // The main time is held in seconds and shown in minutes, so 600 reads 10 and 3600 reads
        // 60. Its row is fixed: the drop-down shows the value but stays disabled whatever the
        // offer allows.
        rows << _adjRow(QStringLiteral("持ち時間"), "main_time", {600, 900, 1200, 1500, 1800, 2400, 3000, 3600},
                        QStringLiteral("分"), false, true)
             << _adjRow(QStringLiteral("秒読み"), "byoyomi", {10, 20, 30, 40, 50, 60}, QStringLiteral("秒"), hide, false)
             << _adjRow(QStringLiteral("考慮回数"), "byoyomi_periods", counts, QStringLiteral("回"), hide, false);
    }
    rows << _handiStoneRow() << _handiKomiRow() << _handiDownRow();
    // A row that does not apply comes back null and takes no place in the column.
    for (QWidget* row : std::as_const(rows))
        if (row)
            column->addWidget(row);
    _rowsHolder->addWidget(_rows);
}

// Sends a single key and leaves _conds as it is. Handlers that want the choice shown at once write
// it to _conds themselves before they redraw.
void MatchOfferDialog::_adjust(const char* key, const Json& value)
{
    if (_link)
        _link->adjustOffer(_offer.oid, Json{{key, value}});
}

QWidget* MatchOfferDialog::_choiceRow(const QString& label, const QList<std::pair<QString, QVariant>>& items,
                                      const QVariant& current, bool enabled, const QString& unit,
                                      std::function<void(const QVariant&)> chosen)
{
    auto* row = new QWidget;
    auto* layout = offerRowLayout(row);
    layout->addWidget(offerRowLabel(label));
    auto* choice = new QComboBox;
    // rowChoice finds the drop-down by this name, so labels must stay distinct among the rows.
    choice->setObjectName(label);
    for (const auto& [text, value] : items)
        choice->addItem(text, value);
    choice->setCurrentIndex(choice->findData(current));
    choice->setEnabled(enabled);
    // Picking the entry already shown also fires activated; the comparison keeps such a pick from
    // being sent. The captured value is the one the row was built with, and it stays right because
    // a change of _conds leads to new rows.
    connect(choice, &QComboBox::activated, this, [choice, current, chosen = std::move(chosen)](int index) {
        const QVariant value = choice->itemData(index);
        if (value != current)
            chosen(value);
    });
    layout->addWidget(choice);
    layout->addWidget(offerText(QStringLiteral(" ") + unit, 12));
    layout->addStretch(1);
    return row;
}

// Returns null when the conditions hold no usable value for the key. The options come from the
// current value, the limits sent for that key, if there are any, and the usual choices. The
// drop-down opens only when the offer may be adjusted and there are at least two options to choose
// between.
QWidget* MatchOfferDialog::_adjRow(const QString& label, const char* key, const QList<qint64>& choices,
                                   const QString& unit, bool fixed, bool minute)
{
    const std::optional<qint64> current = room_lobby_screen::offerRowCurrent(_conds, key);
    if (!current)
        return nullptr;
    const Json* limits = _offer.limits ? kvjson::member(*_offer.limits, key) : nullptr;
    const QList<qint64> options = room_lobby_screen::offerRowOptions(*current, limits, choices);
    QList<std::pair<QString, QVariant>> items;
    for (const qint64 c : options)
        items.append({QString::number(minute ? c / 60 : c), QVariant::fromValue(c)});
    const std::string name(key);
    return _choiceRow(label, items, QVariant::fromValue(*current), !fixed && _offer.canAdjust && options.size() >= 2,
                      unit, [this, name](const QVariant& value) {
                          const qint64 v = value.toLongLong();
                          // The local write makes the dumped conditions differ, so _redraw
                          // replaces the rows with ones built around the new value. This handler's
                          // own row is among those replaced, which is why their deletion is put
                          // off.
                          _conds[name] = v;
                          _adjust(name.c_str(), v);
                          _redraw();
                      });
}

QWidget* MatchOfferDialog::_handiStoneRow()
{
    const Json* held = kvjson::member(_conds, "handicap");
    const qint64 value = held ? num_read::asIntOr(*held, _offer.handicap) : _offer.handicap;
    QList<std::pair<QString, QVariant>> items;
    for (qint64 n = 0; n <= kOfferMaxStones; ++n)
        items.append({QString::number(n), QVariant::fromValue(n)});
    // A count outside the list, such as 12, gets an entry of its own; otherwise the box would find
    // no match and show nothing.
    if (value < 0 || value > kOfferMaxStones)
        items.append({QString::number(value), QVariant::fromValue(value)});
    return _choiceRow(QStringLiteral("置石"), items, QVariant::fromValue(value), _handicapAdjustable(),
                      QStringLiteral("子"), [this](const QVariant& chosen) {
                          const qint64 v = chosen.toLongLong();
                          _conds["handicap"] = v;
                          _adjust("handicap", v);
                          _redraw();
                      });
}

// The entries carry the komi as a double and only their text is formatted. The box finds its
// current entry by that number, so the options are worked out from the value itself.
QWidget* MatchOfferDialog::_handiKomiRow()
{
    const Json* held = kvjson::member(_conds, "komi");
    const double value = held ? num_read::asDoubleOr(*held, _offer.komi) : _offer.komi;
    QList<std::pair<QString, QVariant>> items;
    for (const double k : room_lobby_screen::offerKomiOptions(value))
        items.append({room_lobby_screen::offerKomiText(k), QVariant::fromValue(k)});
    return _choiceRow(QStringLiteral("コミ"), items, QVariant::fromValue(value), _handicapAdjustable(),
                      QStringLiteral("目"), [this](const QVariant& chosen) {
                          const double v = chosen.toDouble();
                          _conds["komi"] = v;
                          _adjust("komi", v);
                          _redraw();
                      });
}

bool MatchOfferDialog::_handicapAdjustable() const
{
    return _offer.canAdjust && _offer.adjustableHandicap && !_offer.allEven;
}

QWidget* MatchOfferDialog::_handiDownRow()
{
    if (!_offer.handiDownOk || _offer.allEven)
        return nullptr;
    const qint64 d = room_lobby_screen::offerHandiDown(_conds);
    // The server's bounds, held to what a handicap can be.
    const qint64 lowest = std::clamp<qint64>(_offer.handiDownMin, 0, kOfferMaxStones);
    // The upper bound is clamped from the lower one upwards, so the range cannot be empty. A
    // minimum of 3 with a maximum of 1 gives 3 to 3.
    const qint64 highest = std::clamp<qint64>(_offer.handiDownMax, lowest, kOfferMaxStones);
    auto* row = new QWidget;
    auto* layout = offerRowLayout(row);
    layout->addWidget(offerRowLabel(QStringLiteral("置き石数の減少")));
    _handiDownBox = new QCheckBox;
    _handiDownBox->setChecked(d > 0);
    layout->addWidget(_handiDownBox);
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("置き石数の減少"));
    for (qint64 n = lowest; n <= highest; ++n)
        choice->addItem(QString::number(n), n);
    // With no reduction set, the box shows the lowest choice but is disabled. A reduction outside
    // the range is added as an extra entry so that it can still be shown.
    const qint64 shown = d > 0 ? d : lowest;
    if (choice->findData(shown) < 0)
        choice->addItem(QString::number(shown), shown);
    choice->setCurrentIndex(choice->findData(shown));
    choice->setEnabled(d > 0);
    // Unlike the rows above, this one does not write to _conds; the change enters the conditions
    // when the server's update brings it back. Taking the tick away sends 0, which is how no
    // reduction is expressed.
    connect(_handiDownBox, &QCheckBox::toggled, this, [this, choice](bool on) {
        choice->setEnabled(on);
        _adjust("handi_down", on ? choice->currentData().toLongLong() : 0);
    });
    connect(choice, &QComboBox::activated, this, [this, choice, d](int index) {
        const qint64 v = choice->itemData(index).toLongLong();
        if (v != d)
            _adjust("handi_down", v);
    });
    layout->addWidget(choice);
    layout->addWidget(offerText(QStringLiteral(" 子"), 12));
    layout->addWidget(offerText(QStringLiteral("コミは0目になります"), 11, QStringLiteral("#757575")));
    layout->addStretch(1);
    return row;
}

// Searches the current rows alone, since replaced rows with the same names may still be waiting
// for their deletion.
QComboBox* MatchOfferDialog::rowChoice(const QString& label) const
{
    if (!_rows)
        return nullptr;
    return _rows->findChild<QComboBox*>(label);
}

QStringList MatchOfferDialog::lines() const
{
    QStringList texts;
    for (QLabel* label : _content->findChildren<QLabel*>()) {
        if (label->isHidden() || (_rows && _rows->isAncestorOf(label)) || label == _secondsBox)
            continue;
        texts << label->text();
    }
    return texts;
}
