/*
 * Shows a RecorderRoom as a page and passes the user's input back to it; the game state stays in
 * the room. Each change signal leads to _refresh, which compares the room's values with what is
 * shown and touches only what differs, making the message box or the controls anew only when they
 * cannot be refilled. Presses go through _onControl, which either hands them to the room or opens
 * a dialog first and sends after the answer. The board and the panel are placed by hand in
 * _arrange, whenever the body changes size.
 */
#include "ui/recorder/recorder_screen.h"

#include "net/game/rec_finish_form.h"
#include "net/game/recorder_room.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_retire.h"
#include "ui/game/game_room_board.h"
#include "ui/game/game_view_parts.h"
#include "ui/recorder/recorder_controls.h"
#include "ui/recorder/recorder_dialogs.h"
#include "ui/recorder/recorder_side_rows.h"
#include "util/json/json.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using recorder_screen::RecControl;

namespace {

constexpr int kRecorderMessageHeight = 150;
constexpr int kRecorderPanelMin = 320;
constexpr int kRecorderPanelMax = 560;
constexpr quint32 kRecorderLeave = 0xFF424242;

// Replaces what `slot` holds by `part` (none leaves it empty). The old part may hold the
// button whose press led here: it goes once the press is over (with the slot at the latest).
void recorderPut(QWidget* slot, QWidget* part)
{
    QLayout* layout = slot->layout();
    kvRetire(layout);
    if (part)
        layout->addWidget(part);
}

// The buttons of the controls, in the order the controls' part makes them; none for the
// kinds whose part holds more than buttons and texts (the endgame's choices and chips).
std::optional<QList<recorder_screen::RecButton>> recorderButtonsOf(const recorder_screen::RecControls& c)
{
    using Kind = recorder_screen::RecControls::Kind;
    // The order must be that of the widgets in the play part, the row and then the corrections,
    // because recorderRefill pairs the two lists by index.
    if (c.kind == Kind::play)
        return c.row + c.fixBox.buttons;
    if (c.kind == Kind::pending)
        return c.pendingButtons;
    return std::nullopt;
}

// Shows `now` in `part`, made for `shown`, in place when only the buttons' labels and
// enabled states differ (the same buttons doing the same in the same places, the same
// texts around them); false when the part must be made anew.
bool recorderRefill(QWidget* part, const recorder_screen::RecControls& shown, const recorder_screen::RecControls& now)
{
    const std::optional<QList<recorder_screen::RecButton>> before = recorderButtonsOf(shown);
    const std::optional<QList<recorder_screen::RecButton>> after = recorderButtonsOf(now);
    if (!part || !before || !after || shown.kind != now.kind || before->size() != after->size()
        || shown.fixBox.lead != now.fixBox.lead || shown.fixBox.note != now.fixBox.note
        || shown.pendingResult != now.pendingResult || shown.pendingNotes != now.pendingNotes)
        return false;
    // A button's press is bound to its control when it is made, and a refill changes only the
    // label and the enabled state. A different control in the same place would show the new label
    // and still do the old thing.
    for (qsizetype i = 0; i < after->size(); ++i)
        if ((*before)[i].control != (*after)[i].control)
            return false;
    // A row of 4 and a box of 3 must give exactly 7 push buttons. Any other count means that the
    // widgets do not match the values.
    const QList<QPushButton*> buttons = part->findChildren<QPushButton*>();
    if (buttons.size() != after->size())
        return false;
    // The part must hold the buttons where the values put them.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons[i]->text() != (*before)[i].label)
            return false;
    // Nothing is changed before this point, so a false answer leaves the old part as it was.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const recorder_screen::RecButton& b = (*after)[i];
        if (buttons[i]->text() != b.label)
            buttons[i]->setText(b.label);
        buttons[i]->setEnabled(b.enabled);
    }
    return true;
}

QWidget* recorderSlot()
{
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

}  // namespace

// Only builds the widgets and shows the room as it stands; the room is not started until onStart.
RecorderScreen::RecorderScreen(const QString& gameUrl, const QString& gameId, const QString& token,
                               std::optional<int> roomId, std::optional<QString> fallbackTitle)
    : _room(std::make_unique<RecorderRoom>(RecorderRoom::Args{gameUrl, gameId, token, roomId, std::move(fallbackTitle)}))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new KvAppBar(u"コルヴァン － 記録係の盤"_s);
    auto* muted = new QLabel;
    muted->setObjectName(u"recorderMuted"_s);
    muted->setPixmap(KvAppBar::speakerIcon(false).pixmap(24, 24));
    bar->addTrailing(muted);
    page->addWidget(bar);
    // The body has no layout: the scroll area and the board are its direct children, and _arrange
    // sets their geometry.
    _body = new QWidget;
    _body->installEventFilter(this);
    page->addWidget(_body, 1);

    _board = new GameRoomBoard;
    // _pressPoint follows the pointer from press to release. A move that gives no point clears it,
    // so a release there reaches pointerUp without one; a cancelled press drops the point and does
    // not call pointerUp.
    connect(_board, &GameRoomBoard::pressed, this, [this](int, std::optional<Pt> point, bool secondary) {
        _pressPoint = point;
        _room->pointerDown(secondary);
    });
    connect(_board, &GameRoomBoard::moved, this, [this](int, std::optional<Pt> point) { _pressPoint = point; });
    connect(_board, &GameRoomBoard::released, this, [this](int) { _room->pointerUp(std::exchange(_pressPoint, {})); });
    connect(_board, &GameRoomBoard::cancelled, this, [this](int) { _pressPoint.reset(); });

    _panel = new QWidget;
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    _title = recorder_controls::label({}, 14, true);
    _title->setObjectName(u"recorderTitle"_s);
    column->addWidget(_title);
    // Index 0 is the black badge and index 1 the white one; _refresh relies on this order.
    _badges = {game_view_parts::gvMoveNoBadge(0, true), game_view_parts::gvMoveNoBadge(0, false)};
    _status = recorder_controls::label({}, 13, true, std::nullopt, false);
    _status->setObjectName(u"recorderStatus"_s);
    _strip = game_view_parts::gvStripRow({_badges[0], _badges[1], _status});
    column->addWidget(_strip);
    _sides = new RecorderSideRows([this](RecControl control) { _onControl(control); });
    column->addWidget(_sides);
    _messageSlot = recorderSlot();
    column->addWidget(_messageSlot);
    _controlsSlot = recorderSlot();
    column->addWidget(_controlsSlot);
    _leave = game_view_parts::gvBtn(u"対局室へ戻る"_s, kRecorderLeave, [this] { leaveNavigator(); });
    column->addWidget(_leave, 0, Qt::AlignLeft);
    column->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column = new QWidget;
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    _columnLayout->setSpacing(0);
    _columnLayout->addWidget(_panel);
    _scroll->setWidget(_column);
    _scroll->setParent(_body);
    _board->setParent(_body);
    _refresh();
}

RecorderScreen::~RecorderScreen()
{
    // Covers a page destroyed without having been closed. After onClose this is a second call, so
    // dispose has to bear being repeated.
    _room->dispose();
}

QString RecorderScreen::titleText() const
{
    return u"コルヴァン － 記録係の盤"_s;
}

void RecorderScreen::onStart()
{
    // Connected before the start so that no change signalled during it is missed. The refresh
    // afterwards shows what the start changed without a signal.
    connect(_room.get(), &RecorderRoom::changed, this, &RecorderScreen::_refresh);
    _room->start();
    _refresh();
}

void RecorderScreen::onClose()
{
    _room->dispose();
}

bool RecorderScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the event still goes on to the base class and the body.
    if (watched == _body && event->type() == QEvent::Resize)
        _arrange();
    return KvPageOf<std::monostate>::eventFilter(watched, event);
}

// In the vertical layout the board is the first item of the scrolled column and moves with the
// panel; otherwise it stands beside the scroll area as a child of the body. The board changes
// parent only when the mode changes, while the sizes are set on each call.
void RecorderScreen::_arrange()
{
    const int w = _body->width();
    const int h = _body->height();
    const bool vertical = game_view_parts::gvUseVerticalLayout348(w);
    if (_arranged != vertical) {
        _arranged = vertical;
        _vertical = vertical;
        if (vertical) {
            _columnLayout->insertWidget(0, _board);
        } else {
            // removeWidget takes the board out of the layout but leaves its parent, so that is set
            // separately. setParent hides a widget, hence the show.
            _columnLayout->removeWidget(_board);
            _board->setParent(_body);
            _board->show();
        }
    }
    if (vertical) {
        const int side = int(game_view_parts::gvVerticalBoardSide348(w, h));
        _board->setFixedHeight(std::max(side, 1));
        _board->setMinimumWidth(0);
        _scroll->setGeometry(0, 0, w, h);
        return;
    }
    // The panel takes 40 % of the width within its limits: a width of 1000 gives 400 and leaves
    // 600 for the board, while 1600 would give 640 and is cut to 560. In a body narrower than the
    // minimum the panel takes the whole width and the board gets 0.
    const int panelWidth = std::clamp(int(w * 0.4), kRecorderPanelMin, kRecorderPanelMax);
    // Undoes the fixed height of the vertical layout, which would otherwise still bind the board
    // in setGeometry.
    _board->setMinimumHeight(0);
    _board->setMaximumHeight(QWIDGETSIZE_MAX);
    _board->setGeometry(0, 0, std::max(0, w - panelWidth), h);
    _scroll->setGeometry(std::max(0, w - panelWidth), 0, std::min(w, panelWidth), h);
}

void RecorderScreen::_refresh()
{
    const RecorderRoom& room = *_room;
    // Read once, so that the side rows and the message lines are worked out for the same moment.
    const QDateTime now = Clock::current().now();

    GameRoomBoard::Scene scene;
    scene.view = room.boardView();
    _board->setScene(scene);

    const QString title = room.eventTitle();
    if (_title->text() != title)
        _title->setText(title);

    const std::optional<GameState>& state = room.state();
    _strip->setVisible(state.has_value());
    _sides->setVisible(state.has_value());
    if (state) {
        // The badge of the side to move shows the move number.
        const bool black = state->turn != 2;
        _badges[black ? 1 : 0]->hide();
        QLabel* badge = _badges[black ? 0 : 1];
        const QString number = game_view_parts::gvMoveNoText(state->moveNo);
        if (badge->text() != number)
            badge->setText(number);
        badge->show();
        const QString status = room.statusWord();
        if (_status->text() != status)
            _status->setText(status);
        _sides->showRows(room._sideRow(1, now), room._sideRow(2, now));
    }

    const QList<game_view_parts::GvMsgLine> lines = room._lines(now);
    // New lines are first tried in the existing box, and a new box is made only when that fails.
    // Equal lines leave the box alone.
    if (!_messageBox || lines != _shownLines) {
        _shownLines = lines;
        if (!_messageBox || !game_view_parts::gvRefillMessageBox(_messageBox, lines)) {
            _messageBox = game_view_parts::gvMessageBox(lines, kRecorderMessageHeight);
            recorderPut(_messageSlot, _messageBox);
            ++_rebuilds;
        }
    }

    const recorder_screen::RecControls controls = room.controls();
    if (!_controlsShown || controls != _shownControls) {
        // Must run before _shownControls is overwritten, since the refill checks the existing
        // buttons against the old values.
        const bool inPlace = _controlsShown && recorderRefill(_controlsPart, _shownControls, controls);
        _controlsShown = true;
        _shownControls = controls;
        // Leaving here is possible because the controls are the last thing refreshed; a step added
        // below them would be skipped after a refill.
        if (inPlace)
            return;
        // The part may be null, which leaves the slot empty. _controlsShown is set even then, so
        // equal values do not lead here again.
        _controlsPart = recorder_controls::build(
            controls, [this](RecControl c) { _onControl(c); },
            [this](realtime_game_screen::EgAction kind) {
                if (isShown())
                    _room->pressEg(kind);
            },
            [this](bool own) {
                if (isShown())
                    _room->chooseOwnSide(own);
            });
        recorderPut(_controlsSlot, _controlsPart);
        ++_rebuilds;
    }
}

void RecorderScreen::_onControl(RecControl control)
{
    // A press that arrives while the page is not shown is dropped, whichever control it came from.
    if (!isShown())
        return;
    switch (control) {
    case RecControl::finish:
        _finishDialog(nullptr);
        break;
    // Starts the finish dialog from the pending result. When there is none, or it is not an
    // object, the dialog opens just as it does for finish.
    case RecControl::redo: {
        const std::optional<GameState>& state = _room->state();
        const Json* result = state && state->relayRecPending ? kvjson::member(*state->relayRecPending, "result") : nullptr;
        _finishDialog(result && result->is_object() ? result : nullptr);
        break;
    }
    case RecControl::unpause:
        _unpause();
        break;
    case RecControl::confirm:
        _confirmFinal();
        break;
    default:
        _room->press(control);
        break;
    }
}

// `redo` is the result to start from, or null for a fresh form. Without a game state there is
// nothing to build a form from, and no dialog opens.
void RecorderScreen::_finishDialog(const Json* redo)
{
    const std::optional<GameState>& state = _room->state();
    if (!state)
        return;
    recorder_dialogs::finish(this, RecFinishForm::start(*state, redo))
        .then(this, [this](const std::optional<recorder_dialogs::FinishAnswer>& answer) {
            // The answer comes later, when the page may no longer be shown, so that is tested
            // again before sending. A dismissed dialog gives no answer and sends nothing.
            if (answer && isShown())
                _room->sendResult(answer->how, answer->winner);
        });
}

void RecorderScreen::_unpause()
{
    const qint64 seconds = _room->pausedSeconds(Clock::current().now());
    // Up to and including 60 seconds the pause is taken back without a question; from 61 on the
    // user is asked first.
    if (seconds <= 60) {
        _room->sendUnpause();
        return;
    }
    recorder_dialogs::unpause(this, seconds).then(this, [this](const std::optional<bool>& yes) {
        if (yes && *yes && isShown())
            _room->sendUnpause();
    });
}

// The text is read when the dialog opens and does not follow later changes of the room. Only a
// true answer sends: 取消 gives false and a tap outside gives no value.
void RecorderScreen::_confirmFinal()
{
    recorder_dialogs::confirmFinal(this, _room->confirmText()).then(this, [this](const std::optional<bool>& yes) {
        if (yes && *yes && isShown())
            _room->sendConfirm();
    });
}
