/*
 * Builds the window of one game and keeps its parts in step with the GameRoom, which holds the
 * state and the play. Presses on the board go straight to the room; the room answers with its
 * changed signal, whose part flags _redraw turns into repaints of the board, the clocks, the frame
 * and the chat. Each _rebuild method remembers what it built last and leaves its widgets alone
 * while that still holds. _arrange places the board and the side column by hand and decides
 * whether the column scrolls, partly from a height the chat reports back. Callbacks that may run
 * late ask shown() first, and dispose() ends the room once.
 */
#include "ui/game/realtime_game_screen.h"

#include "messages/korvane_messages.h"
#include "net/game/game_info_rows.h"
#include "net/game/game_room.h"
#include "net/game/game_room_guidance.h"
#include "net/game/game_room_tools.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "net/sound/announce_service.h"
#include "ui/ai/ai_live_bar_321.h"
#include "ui/dialogs/support_mail.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/confirm_countdown.h"
#include "ui/game/game_conds_panel.h"
#include "ui/game/game_info_panel.h"
#include "ui/game/game_room_board.h"
#include "ui/game/game_room_chat.h"
#include "ui/game/game_room_hand_offs.h"
#include "ui/game/game_view_parts.h"
#include "ui/game/negotiation_tools.h"
#include "ui/game/observer_list_panel.h"
#include "ui/game/strip_pair_layout.h"
#include "ui/settings/open_settings_with_my_page.h"
#include "util/game/confirm_actions.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

namespace {

constexpr quint32 kRoomRed = 0xFFF44336;
constexpr quint32 kRoomDarkGreen = 0xFF006400;
constexpr quint32 kRoomSlate = 0xFF37474F;
constexpr quint32 kRoomGreyBlue = 0xFF546E7A;
constexpr quint32 kRoomBlack = 0xFF000000;
constexpr quint32 kRoomNearBlack = 0xFF1C1C1C;
constexpr quint32 kRoomResignRed = 0xFF6D3540;
constexpr quint32 kRoomMailRed = 0xFF8B1A1A;
constexpr int kRoomGap = 4;
constexpr int kRoomCompactBar = 38;
constexpr int kRoomPanelHeight = 190;
constexpr qreal kRoomChatListMin = 120;

}  // namespace

// The order matters: the room comes first because the hand-offs, the chat and the observer list
// take references into it, then the widgets, then the connections. The room starts only after all
// of these, so a change it signals at once finds every widget it repaints.
RealtimeGameScreen::RealtimeGameScreen(RealtimeGameArgs args, QWidget* parent) : QWidget(parent), _args(std::move(args))
{
    Q_ASSERT(_args.session);
    GameRoom::Args roomArgs;
    roomArgs.kids = _args.kids;
    roomArgs.myName = _args.myName;
    roomArgs.opponentName = _args.opponentName;
    roomArgs.autoOpenReview = _args.autoOpenReview;
    roomArgs.token = _args.token;
    roomArgs.apiBase = _args.apiBase;
    roomArgs.confirmDialog = [this](const confirm_actions::ConfirmAsk& ask) {
        // The question is shown over this screen, so the room itself needs no widget to ask for a
        // confirmation.
        return showConfirmCountdown(this, ask.seconds, ask.question, ask.atTop);
    };
    roomArgs.lessonExtend = _args.onLessonExtend;
    _room = std::make_unique<GameRoom>(*_args.session, roomArgs);
    _handOffs = std::make_unique<GameRoomHandOffs>(*_room, _args, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new KvAppBar(korvane_messages::kvTitle(realtime_game_screen::blackBandTitle(_args.color, _args.myName)));
    if (_args.compact)
        _bar->setFixedHeight(kRoomCompactBar);
    _sound = new QToolButton;
    _sound->setToolTip(u"音声"_s);
    _sound->setAutoRaise(true);
    _sound->setIconSize(QSize(24, 24));
    connect(_sound, &QToolButton::clicked, this, [this] {
        AnnounceService& announce = _args.session->announce();
        announce.enabled = !announce.enabled;
        _setSoundIcon();
    });
    _bar->addTrailing(_sound);
    _setSoundIcon();
    outer->addWidget(_bar);

    _body = new QWidget;
    // The body has no layout of its own: its children are placed by _arrange, and this filter is
    // what calls it on each resize.
    _body->installEventFilter(this);
    outer->addWidget(_body, 1);

    _board = new GameRoomBoard(_body);
    connect(_board, &GameRoomBoard::pressed, this,
            [this](int pointer, std::optional<Pt> point, bool secondary) { _room->pointerDown(pointer, point, secondary); });
    connect(_board, &GameRoomBoard::moved, this,
            [this](int pointer, std::optional<Pt> point) { _room->pointerMove(pointer, point); });
    connect(_board, &GameRoomBoard::released, this, [this](int pointer) { _room->pointerUp(pointer); });
    connect(_board, &GameRoomBoard::cancelled, this, [this](int pointer) { _room->pointerCancel(pointer); });

    const game_view_parts::GvSideColumn side = game_view_parts::gvSideColumn(_body, kRoomGap);
    _sideScroll = side.scroll;
    _column = side.column;
    _columnLayout = side.layout;

    _topSlot = game_view_parts::gvSlot();
    _topSlot->setObjectName(u"roomTopSlot"_s);
    _progressSlot = game_view_parts::gvSlot();
    _progressSlot->setObjectName(u"roomProgressSlot"_s);
    _aiSlot = game_view_parts::gvSlot();
    _aiSlot->hide();  // the live AI bar of watched games stands here
    _messageSlot = game_view_parts::gvSlot();
    _messageSlot->setObjectName(u"roomMessageSlot"_s);
    _reconnectBar = game_view_parts::gvStripRow(
        {game_view_parts::gvBtn(u"再接続"_s, kRoomSlate, [this] { _room->retryLine(); }),
         game_view_parts::gvBtn(u"対局室へ戻る"_s, kRoomNearBlack, _args.onLeave)});
    _reconnectBar->hide();
    _lessonWarn = new QLabel(u"残り時間が少なくなっております。［＋10分］で持時間を追加できます。"_s);
    _lessonWarn->setWordWrap(true);
    _lessonWarn->setStyleSheet(u"QLabel { background: #FFF3E0; border: 1px solid #FB8C00; color: #E65100;"
                               " padding: 4px; font-size: 11.5pt; }"_s);
    _lessonWarn->hide();
    _toolSlot = game_view_parts::gvSlot();
    _toolSlot->setObjectName(u"roomToolSlot"_s);
    _negSlot = game_view_parts::gvSlot();
    _negSlot->hide();  // the endgame's negotiation tools stand here
    _chat = new GameRoomChat(*_room, {_args.color, _args.roomName, _args.memberType, _args.myName, _args.token,
                                       _args.apiBase, _args.gameId});
    _chat->setObjectName(u"roomChatArea"_s);
    connect(_chat, &GameRoomChat::listHeightGiven, this, [this](qreal h) { _noteChatRoom3492(h); });
    connect(_chat, &GameRoomChat::designationChanged, this, [this] { _onDesignationChanged(); });

    // The three panels start without a parent. They get one only while _rebuildTopPanel has them
    // in its frame, which is why the destructor looks for those left outside.
    _info = new GameInfoPanel;
    _conds = new GameCondsPanel;
    _observers = new ObserverListPanel(_room->designation());
    connect(_observers, &ObserverListPanel::designationChanged, this, [this] { _onDesignationChanged(); });

    connect(_room.get(), &GameRoom::changed, this, [this](int parts) { _redraw(parts); });
    connect(_room.get(), &GameRoom::notice, this, [this](const QString& text, qint64 ms) {
        if (shown())
            kvShowSnack(this, text, ms);
    });
    connect(_room.get(), &GameRoom::reviewAsked, this, &RealtimeGameScreen::_onReviewAsked);
    connect(_room.get(), &GameRoom::autoReviewDue, this, &RealtimeGameScreen::_onAutoReview);

    _room->start();
    // Observers only. The link's last value is shown first, so a screen opened in the middle of a
    // game need not wait for the next message; later ones come through the event loop.
    if (_args.color != 1 && _args.color != 2) {
        RealtimeClient& link = _args.session->client();
        _showAiLive(link.lastAiLive());
        connect(&link, &RealtimeClient::aiLive, this, [this](const Json& message) { _showAiLive(message); },
                Qt::QueuedConnection);
    }
    // The column is filled here and not left to _redraw, which does nothing while the room is not
    // shown.
    _orderColumn();
    _applyScroll();
    _redraw(GameRoom::allParts);
}

// The child widgets are deleted by the QWidget destructor, after the members and so after the
// room. The board's signals lead into the room and must be cut before that. A panel without a
// parent has no one else to delete it.
RealtimeGameScreen::~RealtimeGameScreen()
{
    dispose();
    // A press still held is cancelled as the window hides, after the room has gone.
    _board->disconnect(this);
    // The tabs' panels may be out of the panel frame at this moment.
    for (QWidget* panel : {static_cast<QWidget*>(_info), static_cast<QWidget*>(_conds), static_cast<QWidget*>(_observers)})
        if (panel && !panel->parent())
            delete panel;
}

// May be called by the host and again by the destructor; only the first call reaches the room. The
// flag is set before the room is ended, so anything that calls back meanwhile already finds
// shown() false.
void RealtimeGameScreen::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _room->dispose();
}

// The guard of the delayed callbacks and repaints: false for good after dispose(), and also
// whenever the room says it is not shown.
bool RealtimeGameScreen::shown() const
{
    return !_disposed && _room->shown();
}

QString RealtimeGameScreen::titleText() const
{
    return _bar->title();
}

bool RealtimeGameScreen::soundOn() const
{
    return _args.session->announce().enabled;
}

QString RealtimeGameScreen::progressText() const
{
    return _timerBox ? _timerBox->text() : QString();
}

bool RealtimeGameScreen::reconnectBarShown() const
{
    // isHidden tells what was set on the bar itself; isVisible would also be false while a parent
    // or the whole window is not on screen.
    return !_reconnectBar->isHidden();
}

void RealtimeGameScreen::_setSoundIcon()
{
    _sound->setIcon(KvAppBar::speakerIcon(soundOn()));
}

// The value may not last: _arrange sets it back to 0 when the chat is closed, the column's width
// has changed or the body is vertical.
void RealtimeGameScreen::setChatNeedHeight(qreal need)
{
    _chatNeedHeight = need;
    _arrange();
}

// The chat's list got `height` in the filling column: the body height at which it would
// get 120 pixels is noted, and the column changes form when that crosses the threshold.
void RealtimeGameScreen::_noteChatRoom3492(qreal height)
{
    // _bodyHeight is set only by a wide arrangement, so before the first one there is nothing to
    // reckon from. A compact cell takes no part in this measuring.
    if (!std::isfinite(height) || !(_bodyHeight > 0) || _args.compact)
        return;
    // In the filling column the chat takes the spare height, so a pixel more of body is a pixel
    // more of list. With a body of 700 and a list of 90 the need is 700 + 120 - 90 = 730.
    const qreal need = _bodyHeight + kRoomChatListMin - height;
    if (std::abs(need - _chatNeedHeight) < 1)
        return;
    using game_view_parts::gvChatNeedsScroll3492;
    // When the old and the new need give the same form, the number is only stored; a new
    // arrangement would change nothing.
    if (gvChatNeedsScroll3492(_bodyHeight, _chatNeedHeight) == gvChatNeedsScroll3492(_bodyHeight, need)) {
        _chatNeedHeight = need;
        return;
    }
    // The change of form is posted, so the column is not taken apart inside the signal that
    // reports its height.
    QMetaObject::invokeMethod(
        this,
        [this, need] {
            // Asked again because the screen may have been disposed of, or the need changed,
            // between the posting and the call.
            if (shown() && std::abs(need - _chatNeedHeight) >= 1)
                setChatNeedHeight(need);
        },
        Qt::QueuedConnection);
}

// Repainting by parts.

void RealtimeGameScreen::_redraw(int parts)
{
    // The parts are bit flags and may come together. A frame change includes the clock refresh,
    // because the info panel gets its names, ranks and status only from _refreshClocks, and it
    // includes the chat as well.
    if (!shown())
        return;
    if (parts & GameRoom::boardPart)
        _refreshBoard();
    if (parts & GameRoom::framePart)
        _refreshFrame();
    else if ((parts & GameRoom::clockPart) && (_room->pregame() || _room->setupPhase()))
        _rebuildMessageBox();  // the start's lines tell the time left: they count with the clock
    if (parts & (GameRoom::clockPart | GameRoom::framePart))
        _refreshClocks();
    if (parts & (GameRoom::chatPart | GameRoom::framePart))
        _chat->refresh();
}

void RealtimeGameScreen::_refreshBoard()
{
    const GameEnvSettings& env = gEnvSettings();
    GameRoomBoard::Scene scene;
    scene.view = _room->boardView();
    scene.ghost = _room->ghost();
    scene.ghostColor = _args.color;
    scene.ghostOpacity = scene.ghost ? _room->ghostOpacity() : std::nullopt;
    // The picture serves the 19-line board only: with 13 lines image is false even when boardStone
    // is 1. Step and colour then stay 0, so these two settings make no difference to the scene of
    // a board without the picture.
    scene.image = env.boardStone == 1 && scene.view.lines == 19;
    scene.imageStep = scene.image ? env.boardSize : 0;
    scene.imageColour = scene.image ? env.boardColor : 0;
    scene.loupe = scene.ghost;
    scene.loupeColour = _args.color;
    _board->setScene(scene);
}

void RealtimeGameScreen::_refreshClocks()
{
    const GameRoom& room = *_room;
    // Null before the first state, hence the fallbacks below. It points into the room's own copy,
    // so it is good for this call only and must not be stored.
    const GameState* state = room._state ? &*room._state : nullptr;
    GameInfoPanel::View view;
    view.title = realtime_game_screen::roomTitle(state, _args.roomName);
    view.status = state ? state->status : QString();
    view.nhk = state && state->isNhk();
    view.black = {room.nameFor(1), state ? realtime_game_screen::rankFor(*state, 1) : u"—"_s, room.sideInfoOf(1)};
    view.white = {room.nameFor(2), state ? realtime_game_screen::rankFor(*state, 2) : u"—"_s, room.sideInfoOf(2)};
    _info->showGame(view);
    // Null until _rebuildProgressStrip has run once; that method makes the cell with the current
    // text itself.
    if (_timerBox) {
        const QString text = room.progressTimer();
        if (_timerBox->text() != text)
            _timerBox->setText(text);
    }
}

// Runs on every frame change, so each step must be cheap when nothing differs. The panels get
// their data before the top frame is built around them, and _arrange comes last, when the visible
// parts are settled.
void RealtimeGameScreen::_refreshFrame()
{
    const bool hasState = _room->_state.has_value();
    _refreshPanels();
    _rebuildTopPanel();
    _rebuildProgressStrip();
    _progressSlot->setVisible(hasState);
    _rebuildMessageBox();
    _reconnectBar->setVisible(_room->_gaveUp);
    _rebuildToolStrip();
    _rebuildNegotiationTools();
    _lessonWarn->setVisible(
        confirm_actions::lessonWarnOn(realtime_game_screen::lessonExtendOn(_toolInputs()),
                                      _args.session->displayClock(_args.color).mainLeft));
    _chat->setOpen(_chatOpen);
    _arrange();
}

void RealtimeGameScreen::_rebuildTopPanel()
{
    const bool hasState = _room->_state.has_value();
    // _topHadState starts empty, and an empty optional equals neither true nor false, so the first
    // call always builds. Without a state the tab does not count, since the placeholder is the
    // same for all three.
    if (_topHadState == hasState && (!hasState || _topBuiltTab == _topTab))
        return;
    _topHadState = hasState;
    _topBuiltTab = hasState ? _topTab : -1;
    // The tabs' panels live on across the frames built around them.
    for (QWidget* panel : {static_cast<QWidget*>(_info), static_cast<QWidget*>(_conds), static_cast<QWidget*>(_observers)})
        if (panel->parent())
            panel->setParent(nullptr);
    if (!hasState) {
        game_view_parts::gvPutInSlot(_topSlot, game_view_parts::gvPlaceholderBox(kRoomPanelHeight, kRoomBlack));
        return;
    }
    QWidget* body = _topTab == 0 ? static_cast<QWidget*>(_info)
        : _topTab == 1           ? static_cast<QWidget*>(_conds)
                                 : static_cast<QWidget*>(_observers);
    // The list's frame has its fixed height; the other tabs take the height of their content.
    const std::optional<int> height = _topTab == 2 ? std::optional<int>(kRoomPanelHeight) : std::nullopt;
    game_view_parts::gvPutInSlot(_topSlot, game_view_parts::gvTopPanelFrame(
                            _topTab, body, height,
                            [this](int tab) { selectTopTab(tab); },
                            {u"情報"_s, u"条件"_s, u"一覧"_s}, _topTab != 2));
    // Taking a widget from its parent hides it, so the chosen panel has to be shown again. The
    // other two must stay hidden: without a parent they would open as windows of their own.
    _info->setVisible(_topTab == 0);
    _conds->setVisible(_topTab == 1);
    _observers->setVisible(_topTab == 2);
}

// Only notes the tab and asks for a frame repaint; _rebuildTopPanel sees that the built tab
// differs and changes the frame. A number outside 0 to 2 is ignored.
void RealtimeGameScreen::selectTopTab(int tab)
{
    if (!shown() || tab == _topTab || tab < 0 || tab > 2)
        return;
    _topTab = tab;
    _redraw(GameRoom::framePart);
}

void RealtimeGameScreen::_refreshPanels()
{
    const std::optional<GameState>& state = _room->_state;
    // Without a state the panels keep what they had; they are out of sight then, behind the
    // placeholder. The info panel is not fed here but in _refreshClocks, as it carries the clocks.
    if (!state)
        return;
    _conds->showState(*state);
    _observers->showObservers(state->observers, _room->canDesignate());
}

// Both the chat and the observer list can change the designation, so both are shown anew whichever
// of them signalled.
void RealtimeGameScreen::_onDesignationChanged()
{
    if (!shown())
        return;
    _observers->showDesignation();
    _chat->refresh();
}

void RealtimeGameScreen::_rebuildProgressStrip()
{
    const std::optional<GameState>& state = _room->_state;
    const std::optional<MultiBoardControl>& control = _args.boardControl;
    const int moveNo = state ? state->moveNo : 0;
    const bool blackToMove = !state || state->turn == 1;
    // A move changes only the badge.
    const QString key = control ? control->label + (control->spread ? u"/s"_s : u"/o"_s) : u"-"_s;
    // The key is the label with "/s" when spread or "/o" when not, or "-" without a control: the
    // label "2" gives "2/o". It is never empty, so it differs from the initial _progressKey and
    // the first call builds the strip.
    if (key == _progressKey && _timerBox) {
        game_view_parts::gvSetMoveNoBadge(_moveBadge, moveNo, blackToMove);
        return;
    }
    _progressKey = key;
    using namespace game_view_parts;
    // _timerBox and _moveBadge point into the strip and must be set anew with every build, since
    // _refreshClocks and the short way above write through them.
    _timerBox = gvTimerBox(_room->progressTimer());
    QList<QWidget*> lead{_timerBox, gvBtn(u"〒"_s, kRoomMailRed, [this] { _mailSupport(); })};
    _moveBadge = gvMoveNoBadge(moveNo, blackToMove);
    lead.append(_moveBadge);
    QList<QWidget*> trailing;
    if (!control) {
        trailing << gvBtn(u"収納"_s, kRoomGreyBlue) << gvBtn(u"↑↓"_s, kRoomGreyBlue);
    } else {
        if (!control->spread) {
            auto* label = new QLabel(control->label);
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
            label->setStyleSheet(u"QLabel { background: #FFFFFF; border: 1px solid #333333; padding: 2px 6px; }"_s);
            trailing << label;
        }
        trailing << gvBtn(control->spread ? u"収納"_s : u"分散"_s, kRoomGreyBlue, control->onToggleSpread)
                 << gvBtn(u"↑"_s, kRoomGreyBlue, control->onPrev) << gvBtn(u"↓"_s, kRoomGreyBlue, control->onNext);
    }
    trailing << gvBtn(u"設定"_s, kRoomNearBlack, [this] { _openSettings(); });
    game_view_parts::gvPutInSlot(_progressSlot, stripPairRow(lead, trailing));
}

void RealtimeGameScreen::_rebuildMessageBox()
{
    const QList<GvMsgLine> lines = _room->messageLines();
    const int height = realtime_game_screen::messageBoxHeight(_room->negotiating());
    // A height of 0 means that no box was built yet. Without that test an empty first list would
    // equal the empty _shownLines.
    if (lines == _shownLines && height == _shownBoxHeight && _shownBoxHeight != 0)
        return;
    // Lines that change at the same height are first offered to the standing box; a new one is
    // made only when the height differs, there is no box yet or the refill answers false.
    const bool inPlace = height == _shownBoxHeight && _messageBox && game_view_parts::gvRefillMessageBox(_messageBox, lines);
    _shownLines = lines;
    _shownBoxHeight = height;
    if (inPlace)
        return;
    _messageBox = game_view_parts::gvMessageBox(lines, height);
    game_view_parts::gvPutInSlot(_messageSlot, _messageBox);
}

// What a tool does here; empty where the room has no such action.
std::function<void()> RealtimeGameScreen::_toolAction(int action)
{
    using realtime_game_screen::ToolAction;
    // The returned functions hold references to the client and the confirmations, so they may not
    // be called once the room is gone.
    RealtimeClient& client = _room->client();
    GameConfirmations& confirms = _room->confirmations();
    // The record's hand-offs take the state at the press.
    const auto withState = [this](void (GameRoomHandOffs::*run)(const GameState&)) -> std::function<void()> {
        return [this, run] {
            if (shown() && _room->_state)
                (_handOffs.get()->*run)(*_room->_state);
        };
    };
    switch (ToolAction(action)) {
    case ToolAction::openReview:
    case ToolAction::pushReview:
        return withState(&GameRoomHandOffs::_openReview);
    case ToolAction::openReplay:
        return withState(&GameRoomHandOffs::_openReplay);
    case ToolAction::webPost:
        // An empty function, here or from an absent host callback below, makes _rebuildToolStrip
        // show the button disabled.
        return _args.apiBase.isEmpty() ? std::function<void()>() : withState(&GameRoomHandOffs::_showWebPost);
    case ToolAction::saveKifu:
        return withState(&GameRoomHandOffs::_saveKifu);
    case ToolAction::lobby:
        return _args.onLobby;
    case ToolAction::leave:
        return _args.onLeave;
    case ToolAction::startGame:
        return [&client] { client.sendStartGame(); };
    case ToolAction::placeFixed:
        return [&client] { client.sendPlaceFixed(); };
    case ToolAction::pass:
        return [&confirms] { confirms.doPass(); };
    case ToolAction::arbitration:
        return [&confirms] { confirms.doArbitration(); };
    case ToolAction::noResultOffer:
        return [&confirms] { confirms.doNoResultOffer(); };
    case ToolAction::resign:
        return [&confirms] { confirms.doResign(); };
    case ToolAction::lessonExtend:
        return [&confirms] { confirms.doLessonExtend(); };
    // A ToolAction without a case of its own ends here, and its button appears but stays disabled.
    default:
        return {};
    }
}

// What the tool strip is decided from now; it points into the room's last state.
realtime_game_screen::ToolStripInputs RealtimeGameScreen::_toolInputs() const
{
    const std::optional<GameState>& state = _room->_state;
    realtime_game_screen::ToolStripInputs in;
    in.color = _args.color;
    in.state = state ? &*state : nullptr;
    in.memberType = _args.memberType;
    in.roomName = _args.roomName;
    in.lobbyGiven = bool(_args.onLobby);
    in.lessonExtendGiven = bool(_args.onLessonExtend);
    in.extending = _room->confirmations().extending();
    const std::optional<KvCommunityForm>& form = _room->communityForm();
    // Three answers are kept apart: no form known, a form that allows posting and one that does
    // not.
    in.communityCanPost = form ? std::optional<bool>(form->canPost) : std::nullopt;
    return in;
}

void RealtimeGameScreen::_rebuildToolStrip()
{
    const QList<realtime_game_screen::ToolButton> tools = realtime_game_screen::toolStrip(_toolInputs());

    QList<QPair<QString, bool>> plan;
    QList<std::function<void()>> actions;
    for (const realtime_game_screen::ToolButton& tool : tools) {
        // A button is enabled only if the tool is enabled and there is something to do: toolStrip
        // may enable one whose host callback is absent.
        std::function<void()> action = tool.enabled ? _toolAction(int(tool.action)) : std::function<void()>();
        plan.append({tool.label, bool(action)});
        actions.append(std::move(action));
    }
    // The chat's two buttons end the plan, and just one of them is enabled: up while the chat is
    // closed, down while it is open.
    plan.append({u"↑"_s, !_chatOpen});
    plan.append({u"↓"_s, _chatOpen});
    if (_toolsBuilt && plan == _shownTools)
        return;
    const auto labelsOf = [](const QList<QPair<QString, bool>>& buttons) {
        QStringList labels;
        for (const auto& [label, enabled] : buttons)
            labels << label;
        return labels;
    };
    const bool sameButtons = _toolsBuilt && labelsOf(plan) == labelsOf(_shownTools);
    _toolsBuilt = true;
    _shownTools = plan;
    // Stored before the early return below: the standing buttons look their action up by index at
    // the press, so they run the new ones without being connected again.
    _toolActions = actions;
    // A move mostly turns tools on and off: the buttons stay and take it in place.
    if (sameButtons) {
        for (qsizetype i = 0; i < plan.size(); ++i)
            _toolButtons[i]->setEnabled(plan[i].second);
        return;
    }
    using namespace game_view_parts;
    _toolButtons.clear();
    QList<QWidget*> buttons;
    for (qsizetype i = 0; i < tools.size(); ++i) {
        QPushButton* button = gvBtn(tools[i].label, tools[i].colour, [this, i] {
            // A copy: the action may redraw the strip, which replaces the list.
            if (const std::function<void()> action = _toolActions.value(i))
                action();
        });
        _toolButtons << button;
        buttons.append(button);
    }
    const auto chat = [this](bool open) {
        return [this, open] {
            if (!shown())
                return;
            _chatOpen = open;
            // A closed chat has no list to measure, so its old need must not keep the column
            // scrolling.
            if (!open)
                _chatNeedHeight = 0;
            _redraw(GameRoom::framePart);
        };
    };
    // Appended in the plan's order, so index i means the same button in both lists. With 5 tools
    // these two are 5 and 6, the places read below for the end of the strip.
    _toolButtons << gvBtn(u"↑"_s, kRoomGreyBlue, chat(true)) << gvBtn(u"↓"_s, kRoomGreyBlue, chat(false));
    for (qsizetype i = 0; i < plan.size(); ++i)
        _toolButtons[i]->setEnabled(plan[i].second);
    game_view_parts::gvPutInSlot(_toolSlot, gvToolStripRow(buttons, {_toolButtons.value(tools.size()),
                                                                     _toolButtons.value(tools.size() + 1)}));
}

void RealtimeGameScreen::_mailSupport()
{
    support_mail::kvMailSupport(this, [this] { return shown(); }, 2000);
}

void RealtimeGameScreen::_rebuildNegotiationTools()
{
    const realtime_game_screen::EgControls controls = _room->egControls();
    const bool own = _room->_ownSide;
    // _negBuilt is needed because the first controls may equal the default ones, and the slot
    // would then be left as it was made.
    if (_negBuilt && controls == _shownControls && own == _shownOwnSide)
        return;
    _negBuilt = true;
    _shownControls = controls;
    _shownOwnSide = own;
    QWidget* tools = negotiationTools(
        controls, own,
        [this](realtime_game_screen::EgAction action) {
            if (shown())
                _room->egAction(action);
        },
        [this](bool ownSide) {
            if (shown())
                _room->setOwnSide(ownSide);
        });
    game_view_parts::gvPutInSlot(_negSlot, tools);
    // negotiationTools may give null, which empties the slot and hides it.
    _negSlot->setVisible(tools != nullptr);
}

void RealtimeGameScreen::_openSettings()
{
    openSettingsWithMyPage(this, _args.token.isEmpty() ? std::nullopt : std::optional<QString>(_args.token))
        .then(this, [this](const std::monostate&) {
            // Everything is repainted because the board's look is read from the settings at each
            // board refresh.
            if (shown())
                _redraw(GameRoom::allParts);
        });
}

// A study invitation the room let through opens the study at once.
void RealtimeGameScreen::_onReviewAsked(const QString& launch, const QString& phase, bool asInvitee)
{
    if (!shown() || !_room->_state)
        return;
    // Any launch other than the two named ones counts as postgameObserve, an unknown word
    // included.
    const ReviewLaunch kind = launch == u"observe"_s ? ReviewLaunch::observe
        : launch == u"postgameOpp"_s                 ? ReviewLaunch::postgameOpp
                                                     : ReviewLaunch::postgameObserve;
    _handOffs->_pushReview(*_room->_state, kind, phase, asInvitee);
}

// The observer host's study, opened once after the first frame.
void RealtimeGameScreen::_onAutoReview()
{
    if (!shown() || !_room->_state)
        return;
    // The host's callback runs before the study opens, and only when there is a state to open it
    // with.
    if (_args.onBeforeReview)
        _args.onBeforeReview();
    _handOffs->_openReview(*_room->_state);
}

std::optional<AiLive> RealtimeGameScreen::_aiLiveOf(const Json& message)
{
    const std::optional<AiLive> live = AiLive::fromJson(message);
    return live && !live->off ? live : std::nullopt;
}

// Each message replaces the shown value; without one the bar is gone.
void RealtimeGameScreen::_showAiLive(const std::optional<Json>& message)
{
    // Messages come queued, so one posted earlier can still arrive after dispose().
    if (_disposed)
        return;
    const std::optional<AiLive> live = message ? _aiLiveOf(*message) : std::nullopt;
    game_view_parts::gvPutInSlot(_aiSlot, live ? new AiLiveBar(*live) : nullptr);
    _aiSlot->setVisible(live.has_value());
}

// Layout.

bool RealtimeGameScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only noticed, not consumed; the body still handles it.
    if (watched == _body && event->type() == QEvent::Resize)
        _arrange();
    return QWidget::eventFilter(watched, event);
}

void RealtimeGameScreen::_orderColumn()
{
    // Deleting a layout item leaves its widget alive, so the same parts can be added again in
    // another order.
    while (QLayoutItem* item = _columnLayout->takeAt(0))
        delete item;
    // Both lists must name the same parts: one left out of either would have no place in that form
    // of the column.
    const QList<QWidget*> wide{_topSlot,     _progressSlot, _aiSlot,  _messageSlot, _reconnectBar,
                               _lessonWarn, _toolSlot,     _negSlot, _chat};
    const QList<QWidget*> vertical{_toolSlot,     _negSlot, _messageSlot, _reconnectBar, _lessonWarn,
                                   _progressSlot, _aiSlot,  _topSlot,     _chat};
    for (QWidget* part : _vertical ? vertical : wide)
        _columnLayout->addWidget(part, part == _chat && !_scroll ? 1 : 0);
    // A scrolling column shorter than its view keeps its parts together at the top.
    if (_scroll)
        _columnLayout->addStretch(1);
}

void RealtimeGameScreen::_applyScroll()
{
    // In the filling form the column's own height hint is ignored, so it can take the height of
    // the view and the chat the rest. In the scrolling form the hint is the least height, and what
    // does not fit is scrolled.
    _column->setSizePolicy(QSizePolicy::Preferred, _scroll ? QSizePolicy::Minimum : QSizePolicy::Ignored);
    _sideScroll->setVerticalScrollBarPolicy(_scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    _chat->setScrolling(_scroll);
    _columnLayout->setStretchFactor(_chat, _scroll ? 0 : 1);
}

void RealtimeGameScreen::_arrange()
{
    // Lets the first arrangement through even if the room is not shown, so the parts always get a
    // place once.
    if (!shown() && _arranged)
        return;
    const qreal w = _body->width();
    const qreal h = _body->height();
    const bool compact = _args.compact;
    const bool vertical = game_view_parts::gvUseVerticalLayout348(w, compact);
    // The share of the width is held within bounds: 1200 gives 432, 800 would give 288 and gets
    // 300, 1600 would give 576 and gets 560. A compact cell of 400 gets 200 in place of 168.
    const qreal side = compact ? std::clamp(0.42 * w, 200.0, 380.0) : std::clamp(0.36 * w, 300.0, 560.0);
    bool scroll = true;
    if (!vertical) {
        _bodyHeight = h;
        // The chat's need was measured with the strips wrapped at the column's width then:
        // at another width the chat measures it again.
        if (!_chatOpen || side != _needSideWidth)
            _chatNeedHeight = 0;
        _needSideWidth = side;
        // Decided after an outdated need was set to 0 above, so a measure taken at another width
        // cannot make the column scroll.
        scroll = game_view_parts::gvPanelNeedsScroll348(h, compact)
            || game_view_parts::gvChatNeedsScroll3492(h, _chatNeedHeight, compact);
    } else {
        _chatNeedHeight = 0;
    }
    // The column is ordered again only when its form changes; a plain resize just moves the two
    // areas. The fields are set before the calls because _orderColumn and _applyScroll read them.
    if (!_arranged || vertical != _vertical || scroll != _scroll) {
        _arranged = true;
        _vertical = vertical;
        _scroll = scroll;
        _orderColumn();
        _applyScroll();
    }
    if (!vertical) {
        // At a width of 1200 the side is 432: the board gets 1200 - 432 - 8 = 760 and the column
        // starts at 768. The lower bound keeps a very narrow body from giving a negative width.
        const int boardWidth = std::max(0, int(std::floor(w - side - 8)));
        _board->setGeometry(0, 0, boardWidth, int(h));
        _sideScroll->setGeometry(int(std::round(w - side)), 0, int(std::round(side)), int(h));
    } else {
        // A square board with a margin of 8, centred. With a width of 500 and s = 400 it stands at
        // x 50, and the column starts at 8 + 400 + 4 = 412 and is 484 wide.
        const int s = int(std::floor(game_view_parts::gvVerticalBoardSide348(w - 16, h - 16)));
        _board->setGeometry(int((w - s) / 2), 8, s, s);
        const int top = 8 + s + kRoomGap;
        _sideScroll->setGeometry(8, top, std::max(0, int(w) - 16), std::max(0, int(h) - top));
    }
}
