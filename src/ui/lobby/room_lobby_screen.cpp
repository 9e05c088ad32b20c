/*
 * Runs the lobby page: it keeps the link to the lobby server, holds what the link reports and
 * draws it into a lasting set of panels. The link's handlers store their news in the shared
 * RoomLobbyState and then call the _show methods whose panels depend on it; those draw from the
 * state without asking the server. Offers, seats, matches, room moves and lessons go to helper
 * objects made with the page. _arrange builds a new body around the same panels when the width or
 * the kind of room needs another layout. onStart makes the link and onClose gives it up, so its
 * pointer is null before and after.
 */
#include "ui/lobby/room_lobby_screen.h"

#include "engine/conds/setup_conds.h"
#include "messages/korvane_messages.h"
#include "messages/lobby_msg.h"
#include "net/api/api_client.h"
#include "net/api/apptext_330.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_client_helpers.h"
#include "net/lobby/signal_service.h"
#include "net/room_lobby/lobby_rows.h"
#include "net/room_lobby/lobby_selection.h"
#include "net/api/server_addresses.h"
#include "net/sound/announce_service.h"
#include "ui/chat/chat_panel.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/lobby/lobby_account.h"
#include "ui/lobby/lobby_app_bar.h"
#include "ui/lobby/lobby_banners.h"
#include "ui/lobby/lobby_basic_info_card.h"
#include "ui/lobby/lobby_commands.h"
#include "ui/lobby/lobby_info_bar.h"
#include "ui/lobby/lobby_kit.h"
#include "ui/lobby/lobby_leave.h"
#include "ui/lobby/lobby_lesson_room.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_matches.h"
#include "ui/lobby/lobby_observe.h"
#include "ui/lobby/lobby_offers.h"
#include "ui/lobby/lobby_room_moves.h"
#include "ui/lobby/lobby_slots.h"
#include "ui/lobby/lobby_stats_card.h"
#include "ui/lobby/lobby_sub_row.h"
#include "ui/lobby/lobby_sub_screen.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/lobby/room_lobby_state.h"
#include "ui/lobby/telop_bar.h"
#include "util/app/page_base.h"
#include "util/async/kv_revision.h"
#include "util/game/game_view_rules.h"
#include "util/lobby/lesson_room_rules.h"
#include "util/lobby/lobby_rules.h"
#include "util/lobby/lobby_texts.h"
#include "util/lobby/seat_window_once.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/env_settings_global.h"

#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kLobbyPollMs = 10000;
constexpr qint64 kLobbySnackMs = 2000;
constexpr int kLobbyWideMax = 960;
constexpr int kLobbyVerticalPanel = 240;
constexpr quint32 kLobbyReconnectRed = 0xFFC62828;

const QString kLobbySeatReady = QStringLiteral("着座は、対局開始の定刻５分前です。");
const QString kLobbyLessonSeatReady = QStringLiteral("指導対局の座席ができました。着座は、指導開始の５分前です。");
const QString kLobbyReconnecting = QStringLiteral(
    "回線が切断されました。自動で再接続しています…（つながらない場合は「更新」ボタンで再読み込みして下さい）");

// The rooms whose counts the information bar shows, in this order.
const QStringList& lobbyAllMoveRooms()
{
    static const QStringList rooms{
        QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦"), QStringLiteral("公式対局室"),
        QStringLiteral("ぽるめ対局室"), QStringLiteral("交遊対局室"),  QStringLiteral("指導対局室"),
        QStringLiteral("自由対局室"),
    };
    return rooms;
}

// A panel's height: fixed in the vertical body, free in the wide one.
void lobbyFixHeight(QWidget* widget, std::optional<int> height, int minimum)
{
    if (height) {
        widget->setFixedHeight(*height);
    } else {
        // setFixedHeight pins both the minimum and the maximum. On the way back to the wide body
        // the maximum must be lifted as well, or the panel would stay at its fixed height.
        widget->setMinimumHeight(minimum);
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// A layout without margins.
template <class Layout>
Layout* lobbyTight(Layout* layout, int spacing = 6)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// What the drawing needs beside the lists in RoomLobbyState. The seekers and the member's row
// describe the list last walked by _showRoster, so a new list must go through _showRoster before
// the information bar and the stats card are drawn from them.
struct RoomLobbyScreen::Shown {
    LobbyListOrigin rosterOrigin;  // of _players, as the link told it
    LobbyListOrigin gamesOrigin;
    // Found on the roster's walk, so the information bar and the stats card need no walk
    // of their own: the seekers, and the first row of the uid looked for.
    qint64 seekers = 0;
    // The uid the walk looked for. If it still equals myUid(), an empty row below means that the
    // member is not in the list; if it differs, the row says nothing and _showStanding hands over
    // the whole list.
    QString mineOf;
    std::optional<LobbyPlayer> mine;
};

// The order of construction matters. The matches take references to the seats and the offers, and
// _buildParts asks the commands for their actions, so these objects must exist before. _applyRoom
// comes last because it colours and fills the parts. No link exists yet, so nothing called from
// here may use it.
RoomLobbyScreen::RoomLobbyScreen(RoomLobbyArgs args)
    : _args(std::move(args)), _st(std::make_unique<RoomLobbyState>()), _shown(std::make_unique<Shown>())
{
    if (_args.api)
        _args.api->setParent(this);
    _st->_room = _args.room;
    _st->_conds = setup_screen::defaultSetupConds();
    _st->_member = korvane_messages::memberTypeLabel(_args.memberType);
    _st->_announce = new AnnounceService(this);
    _st->_slotsRev = new KvRevision(this);
    _st->_observedRev = new KvRevision(this);
    _st->_seatWindow = new SeatWindowOnce(this);
    _offers = new LobbyOffers(*this, *_st);
    _boardSlots = new LobbySlots(*this, *_st);
    _matches = new LobbyMatches(*this, *_st, *_boardSlots, *_offers);
    _st->_signal = new SignalService(this);
    _moves = new LobbyRoomMoves(*this);
    _account = new LobbyAccount(*this);
    _leave = new LobbyLeave(*this);
    _commands = new LobbyCommands(*this);
    _observe = new LobbyObserve(*this, *_st);
    _commands->observeMulti = [this](const QList<qint64>& games, bool study) { _observe->observeMulti(games, study); };
    _lesson = new LobbyLessonRoom(*this);
    _matches->lessonApply = [this](const LobbyPlayer& player) { return _lesson->_lessonApply(player); };
    _buildParts();
    // The banners follow the playing boards.
    connect(_st->_slotsRev, &KvRevision::changed, this, [this] { _showBanners(); });
    _applyRoom();
}

RoomLobbyScreen::~RoomLobbyScreen() = default;

// Worked out anew on each call from the uid the link knows, if there is a link, and the account's
// id. The answer can change while the page is open, so a stored copy has to be compared with a
// fresh one before it is relied on.
QString RoomLobbyScreen::myUid() const
{
    return room_lobby_screen::selfUid(_st->_lobby ? _st->_lobby->ownUid() : std::nullopt, _args.user.id);
}

// Derived from the room's name, which is what the page stores. A name without an id gives none,
// and the callers then ask for games without naming a room.
std::optional<int> RoomLobbyScreen::roomId() const
{
    return korvane_rooms::kvRoomIdOfName(_st->_room);
}

bool RoomLobbyScreen::isKids() const
{
    return _args.memberType == u"kids" || _args.memberType == u"porume_member";
}

QString RoomLobbyScreen::myName() const
{
    return _args.nickname.isEmpty() ? _args.user.name : _args.nickname;
}

// A password held in the state wins over the one the page was opened with.
QString RoomLobbyScreen::loginPwNow() const
{
    return _st->_pwNow ? *_st->_pwNow : _args.password;
}

QString RoomLobbyScreen::apiBase() const
{
    return _args.api ? _args.api->baseUrl() : server_addresses::defaultApiUrl(kvPageBase());
}

QString RoomLobbyScreen::mailBase() const
{
    return _args.mailUrl.isEmpty() ? server_addresses::defaultMailUrl(kvPageBase()) : _args.mailUrl;
}

// While this is set, _poll skips its requests but its timer goes on. After it is cleared the lists
// are asked for at the next tick, which can be up to 10 seconds later.
void RoomLobbyScreen::setBoardsOpen(bool open)
{
    _st->_boardsOpen = open;
}

// --- Start-up, streams, polls and tear-down -------------------------------------------

void RoomLobbyScreen::onStart()
{
    // The handlers are connected before the connection is started, so the first messages find them
    // in place. The link is a child of the page until onClose takes it out.
    _st->_lobby = new LobbyClient(_args.lobbyUrl, this);
    _subscribe();
    _st->_signal->attach();
    _connect();
    if (_args.mustChangePassword)
        // After the first frame, on the lobby as it is then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isShown())
                    _account->_askChangeTempPassword();
            },
            Qt::QueuedConnection);
    _lesson->_refreshLessonHome();
}

void RoomLobbyScreen::_subscribe()
{
    LobbyClient* link = _st->_lobby;
    // Every handler runs only while the page is shown (listen drops the rest).
    listen(link, &LobbyClient::status, [this](const QString& s) { _onStatus(s); });
    listen(link, &LobbyClient::seekRooms, [this](const QList<qint64>& rooms) { _onSeekRooms(rooms); });
    listen(link, &LobbyClient::selfInfo, [this](const LobbySelfInfo& info) { _onSelfInfo(info); });
    listen(link, &LobbyClient::movedRoom, [this](qint64 room) { _onMovedRoom(room); });
    listen(link, &LobbyClient::seatReady, [this](const QString&) { _onSeatReady(); });
    listen(link, &LobbyClient::lessonSeatReady, [this](const QString&) { _onLessonSeatReady(); });
    listen(link, &LobbyClient::telops, [this](const QString& text) { _onTelop(text); });
    listen(link, &LobbyClient::roomMessages, [this](const RoomMessage& message) { _onRoomMessage(message); });
    listen(link, &LobbyClient::players, [this](const QList<LobbyPlayer>& players, const LobbyListOrigin& origin) {
        // The origin is stored before the handler runs, because _showRoster passes it to the table
        // model together with the list. It stays with the list, so a redraw after a mere change of
        // selection uses it again.
        _shown->rosterOrigin = origin;
        _onPlayers(players);
    });
    listen(link, &LobbyClient::games, [this](const QList<OngoingGame>& games, const LobbyListOrigin& origin) {
        _shown->gamesOrigin = origin;
        _onGames(games);
    });
    listen(link, &LobbyClient::chat, [this](const ChatEvent& event) {
        // The designation is brought up to date first. If it changes, _showRoster also gives the
        // chat panel its new partners, and the line then reaches a panel that already knows them.
        _onChat(event);
        _chatIncoming(event);
    });
    listen(link, &LobbyClient::chatAllowed, [this](bool allowed) {
        _st->_chatAllowed = allowed;
        _showChat();
    });
    listen(link, &LobbyClient::offer, [this](const MatchOffer& offer) { _offers->onOffer(offer); });
    listen(link, &LobbyClient::matched, [this](const MatchInfo& info) { _matches->onMatched(info); });
    listen(link, &LobbyClient::rejoin, [this](const RejoinInfo& info) { _matches->onRejoin(info); });
    listen(link, &LobbyClient::cancelled, [this](const QString& reason) { _matches->onCancelled(reason); });
    listen(link, &LobbyClient::lessonNotice, [this](const QString& text) { _onLessonNotice(text); });
    listen(link, &LobbyClient::errors, [this](const QString& text) { _onError(text); });
    listen(link, &LobbyClient::forcedLogout, [this](const QString& reason) { _leave->_onForcedLogout(reason); });
    listen(link, &LobbyClient::loginRejected, [this](const QString& text) { _leave->_onLoginRejected(text); });
    listen(link, &LobbyClient::connection, [this](const QString& state) { _onConnection(state); });
}

void RoomLobbyScreen::_connect()
{
    // The lookup is guarded because value() would give 0 for an unknown name, and the server would
    // be told of a room instead of none.
    const std::optional<qint64> room = korvane_rooms::kvRoomIdsByName().contains(_st->_room)
        ? std::optional<qint64>(korvane_rooms::kvRoomIdsByName().value(_st->_room))
        : std::nullopt;
    // The online message is on its way once this returns; its answer is not awaited.
    _st->_lobby->connectWithToken(_args.wsToken, room, gEnvSettings().kentouUpper)
        .onDone(this, [this](const Outcome<std::monostate>& sent) {
            if (!isShown() || !sent.ok())
                return;
            // The conditions are sent and the lists asked for first, then the poll starts to
            // repeat the request every 10 seconds. If the page has closed or the sending failed,
            // none of this happens and no poll is left running.
            _st->_lobby->setConds(_st->_conds);
            _requestRoom();
            _st->_pollTimer = Clock::current().periodic(kLobbyPollMs, this, [this] { _poll(); });
            _loadRecord();
            _moves->start();
        });
}

// Stops the timers and the helpers before the link is given up. Whatever can still run after this
// must cope with a null link, as the refresh button and the chat's send handler do.
void RoomLobbyScreen::onClose()
{
    _st->_pollTimer.cancel();
    _st->_mailTimer.cancel();
    _st->_signal->detach();
    _boardSlots->dispose();
    _observe->dispose();
    _offers->dispose();
    // The link ends with its closing handshake, after the page has gone.
    if (LobbyClient* link = std::exchange(_st->_lobby, nullptr)) {
        // Out of the page's ownership, the link is not destroyed along with the page. It then
        // deletes itself once its closing is done, whether or not that succeeded.
        link->setParent(nullptr);
        link->close().onDone(link, [link](const Outcome<std::monostate>&) { link->deleteLater(); });
    }
}

void RoomLobbyScreen::_poll()
{
    if (!isShown() || _st->_boardsOpen)
        return;
    _requestRoom();
    // The lesson home is asked for again only in the lesson room and only when one is already
    // held; the first one is requested in onStart.
    if (roomId() == room_lobby_screen::kLessonRoomId && _st->_lessonHome)
        _lesson->_refreshLessonHome();
}

// Needs a link, so a caller that can run before onStart or after onClose must test for one. It
// only sends the two requests; the answers arrive as the players and games signals, whose handlers
// do the drawing.
void RoomLobbyScreen::_requestRoom()
{
    const std::optional<int> id = roomId();
    _st->_lobby->requestList();
    _st->_lobby->requestGames(id ? std::optional<qint64>(*id) : std::nullopt);
}

// Changes the entry of the current room alone and leaves the other rooms where the member seeks in
// place. A status other than the two tested changes no state. The contains test keeps a repeated
// queued message from listing the room twice.
void RoomLobbyScreen::_onStatus(const QString& status)
{
    const std::optional<int> id = roomId();
    if (status == u"queued") {
        _st->_seeking = true;
        if (id && !_st->_seekRooms.contains(*id))
            _st->_seekRooms.append(*id);
    } else if (status == u"cancelled") {
        _st->_seeking = false;
        if (id)
            _st->_seekRooms.removeAll(*id);
    }
    _showToolBar();
}

// Replaces the whole list with the server's, dropping repeats and keeping the order of first
// appearance: 3, 5, 3 becomes 3, 5. Whether the member is seeking here then follows from the list.
void RoomLobbyScreen::_onSeekRooms(const QList<qint64>& rooms)
{
    QList<qint64> unique;
    for (const qint64 room : rooms)
        if (!unique.contains(room))
            unique << room;
    _st->_seekRooms = unique;
    const std::optional<int> id = roomId();
    _st->_seeking = id && unique.contains(*id);
    _showToolBar();
}

void RoomLobbyScreen::_onSelfInfo(const LobbySelfInfo& info)
{
    _st->_selfInfo = info;
    _showStanding();
    _showInfoBar();
}

void RoomLobbyScreen::_onMovedRoom(qint64 room)
{
    // The id arrives with 64 bits and the room table takes an int. A number out of range would be
    // cut down on the way and could match some other room.
    if (room < INT_MIN || room > INT_MAX)
        return;
    const KvRoomSpec* target = korvane_rooms::kvRoomById(int(room));
    if (!target || target->name == _st->_room)
        return;
    // The name is stored first because _applyRoom, through roomId and the colours, derives
    // everything from it. An unknown room or the current one has returned above, so the member is
    // told only of a real move.
    _st->_room = target->name;
    _applyRoom();
    _snack(LobbyMsg::movedToGameRoom(target->name));
}

void RoomLobbyScreen::_onSeatReady()
{
    _snack(kLobbySeatReady);
    const std::optional<int> id = roomId();
    // Asked for at once, so that the list need not wait for the next poll.
    _st->_lobby->requestGames(id ? std::optional<qint64>(*id) : std::nullopt);
}

void RoomLobbyScreen::_onLessonSeatReady()
{
    // The time is kept only when the notice is really shown, so repeated messages do not push the
    // next notice further away. The games are requested in either case, because the list matters
    // even when the notice is held back.
    const qint64 now = Clock::current().monotonicMs();
    if (room_lobby_screen::lessonSeatNoticeDue(_st->_lessonSeatSnackAt, now)) {
        _st->_lessonSeatSnackAt = now;
        _snack(kLobbyLessonSeatReady);
    }
    const std::optional<int> id = roomId();
    _st->_lobby->requestGames(id ? std::optional<qint64>(*id) : std::nullopt);
}

void RoomLobbyScreen::_onTelop(const QString& text)
{
    if (_st->_telop == text)
        return;
    _st->_telop = text;
    _showTelop();
}

void RoomLobbyScreen::_onRoomMessage(const RoomMessage& message)
{
    _st->_roomMsgTitle = message.title;
    _st->_roomMsgLines = message.lines;
    _st->_roomMsgRed = message.redPhrases;
    _st->_roomMsgRedLines = message.redPhrasesByLine;
    _subScreen->setMessage(message.title, message.lines, message.redPhrases, message.redPhrasesByLine);
}

// The roster is drawn first because its walk counts the seekers and finds the member's own row,
// which the information bar and the stats card then use. Chosen uids are matched against the new
// list before that, so that the marks are drawn from the selection that remains.
void RoomLobbyScreen::_onPlayers(const QList<LobbyPlayer>& players)
{
    _st->_players = players;
    if (!_st->_condsByUser)
        _autoSizePriority();
    _st->_selUids = room_lobby_screen::keepRosterUids(_st->_selUids, players);
    _showRoster();
    _showInfoBar();
    _showStanding();
    // The free places beside the lesson button follow the roster's teachers.
    _showSubRow();
}

// Adapts the order of board sizes to the member's standing in the roster, for as long as the
// member has not set the conditions. An empty result means that nothing changed; leaving then
// keeps the conditions from being sent again with each list the poll brings.
void RoomLobbyScreen::_autoSizePriority()
{
    const std::optional<qint64> kaikyu = room_lobby_screen::myKaikyu(_st->_players, myUid());
    const std::optional<Json> changed =
        room_lobby_screen::withSizePriority(_st->_conds, room_lobby_screen::sizePriorityFor(kaikyu));
    if (!changed)
        return;
    _st->_conds = *changed;
    _st->_lobby->setConds(_st->_conds);
}

// The tool bar is redrawn too, since the record button depends on the games: it appears when an
// unfinished game has the member as its recorder.
void RoomLobbyScreen::_onGames(const QList<OngoingGame>& games)
{
    _st->_games = games;
    _st->_selGames = room_lobby_screen::keepListedGames(_st->_selGames, games);
    _showGames();
    _showInfoBar();
    _showToolBar();
}

void RoomLobbyScreen::_onChat(const ChatEvent& event)
{
    const QList<QString> next = room_lobby_screen::designationAfterChat(_st->_selUids, event, myUid());
    if (next == _st->_selUids)
        return;
    _st->_selUids = next;
    _showRoster();
}

void RoomLobbyScreen::_onLessonNotice(const QString& text)
{
    // The notice dialog of the seats, which shows over a board host as well.
    _boardSlots->lessonWindow(text);
}

void RoomLobbyScreen::_onError(const QString& text)
{
    _st->_lineOk = true;
    _showInfoBar();
    _snack(text);
    _matches->challengeNext();
}

void RoomLobbyScreen::_onConnection(const QString& state)
{
    // The new state is stored and the old one read in a single step, because the branch below has
    // to tell a restored line from a first one.
    const bool wasReconnecting = std::exchange(_st->_reconnecting, state == u"reconnecting");
    _showBanners();
    if (state == u"online") {
        // A new line is a new session on the server: the conditions sent on the old one
        // went with it, and those queued for a line that never stood were never sent.
        if (wasReconnecting)
            _st->_lobby->setConds(_st->_conds);
        _requestRoom();
        _loadRecord();
    }
}

void RoomLobbyScreen::_snack(const QString& text)
{
    if (isShown())
        kvShowSnack(this, text, kLobbySnackMs);
}

void RoomLobbyScreen::_loadRecord()
{
    if (!_args.api)
        return;
    _args.api->standings().onDone(this, [this](const Outcome<QList<StandingRow>>& answer) {
        // A failure changes nothing and says nothing.
        if (!isShown() || !answer.ok())
            return;
        for (const StandingRow& row : answer.value()) {
            // Rows are matched by the account's id, not by the uid of the lobby. If no row fits,
            // the figures already held stay as they are.
            if (row.userId != _args.user.id)
                continue;
            _st->_recWins = row.wins;
            _st->_recLosses = row.losses;
            _st->_recDraws = row.draws;
            _showStanding();
            return;
        }
    });
}

void RoomLobbyScreen::_toggleGameSel(qint64 id)
{
    const room_lobby_screen::GameSelection next =
        room_lobby_screen::toggleGameSel(_st->_selGames, _st->_games, id, _args.memberType);
    // Shown before the test below, since a refused pick can bring a notice while the selection
    // stays the same.
    if (next.notice)
        _snack(*next.notice);
    if (next.selected == _st->_selGames)
        return;
    _st->_selGames = next.selected;
    _showGames();
    _showToolBar();
}

void RoomLobbyScreen::_toggleMember(const QString& uid)
{
    // The member's own row and rows that cannot be picked take no taps.
    if (uid == myUid())
        return;
    // The uid is looked up in the present list, so a tap on a row whose member has gone does
    // nothing.
    const auto player = std::find_if(_st->_players.cbegin(), _st->_players.cend(),
                                     [&uid](const LobbyPlayer& p) { return p.uid == uid; });
    if (player == _st->_players.cend() || !player->canPick)
        return;
    _st->_selUids = room_lobby_screen::toggleUid(_st->_selUids, uid);
    _showRoster();
}

void RoomLobbyScreen::_clearDesignation()
{
    if (_st->_selUids.isEmpty())
        return;
    _st->_selUids.clear();
    _showRoster();
}

// --- Layout ---------------------------------------------------------------------------

void RoomLobbyScreen::_buildParts()
{
    // Creates each panel once and connects it, but puts only the app bar and the host for the body
    // into a layout. The panels wait unplaced under that host until the first resize brings
    // _arrange.
    auto* column = lobbyTight(new QVBoxLayout(this), 0);
    _appBar = new LobbyAppBar(this);
    column->addWidget(_appBar);
    _bodyHost = new QWidget(this);
    lobbyTight(new QVBoxLayout(_bodyHost), 0);
    column->addWidget(_bodyHost, 1);

    connect(_appBar, &LobbyAppBar::soundPressed, this, [this] {
        _st->_announce->enabled = !_st->_announce->enabled;
        _appBar->setSoundOn(_st->_announce->enabled);
    });
    connect(_appBar, &LobbyAppBar::refreshPressed, this, [this] {
        // The button exists before onStart has made the link, and the request needs one.
        if (_st->_lobby)
            _requestRoom();
    });

    _basicInfo = new LobbyBasicInfoCard(_bodyHost);
    _basicInfo->setOnRoomMove([this] { _moves->_roomMove(); });
    _stats = new LobbyStatsCard(_bodyHost);
    _reconnectBanner = lobby_kit::banner(kLobbyReconnecting, kLobbyReconnectRed);
    _reconnectBanner->setParent(_bodyHost);
    _banners = new LobbyBanners([this] { _boardSlots->openBoard(); },
                                [this] {
                                    if (_commands->observeMulti)
                                        _commands->observeMulti({}, false);
                                },
                                _bodyHost);
    _roster = new LobbyListPanel(_bodyHost);
    _subRow = new LobbySubRow([this] { _flipSub(); }, _bodyHost);
    _subRow->setActions({[this] { _moves->_showGuide(); }, [this] { _moves->_flipAway(); },
                         [this](const QString& room) { _moves->_switchNetRoom(room); },
                         [this] { _moves->_moveToMailRoom(std::nullopt); }, [this] { _lesson->_openLesson(); }});
    _subScreen = new LobbySubScreen(_bodyHost);
    _gamesPanel = new LobbyListPanel(_bodyHost);
    _telop = new TelopBar(_bodyHost);
    _toolBar = new LobbyToolBar([this] { _flipChat(); }, _bodyHost);
    _toolBar->setActions(_commands->actions());
    _chat = new ChatPanel(_bodyHost);
    _infoBar = new LobbyInfoBar(_bodyHost);

    connect(_gamesPanel->table(), &LobbyTable::tapped, this, [this](const QString& key) {
        bool ok = false;
        // A key such as game-123 gives 123. What does not parse as a number is ignored, so it
        // cannot be taken for game 0.
        const qint64 id = key.mid(QStringLiteral("game-").size()).toLongLong(&ok);
        if (ok)
            _toggleGameSel(id);
    });
    connect(_roster->table(), &LobbyTable::tapped, this,
            [this](const QString& key) { _toggleMember(key.mid(QStringLiteral("roster-").size())); });
}

// The first resize also places the panels for the first time. Later ones change the flag from the
// new width, and _arrange returns at once unless the layout differs.
void RoomLobbyScreen::resizeEvent(QResizeEvent* event)
{
    KvPage::resizeEvent(event);
    _st->_vertical = game_view_parts::gvUseVerticalLayout348(event->size().width());
    _arrange();
}

void RoomLobbyScreen::_arrange()
{
    const bool vertical = _st->_vertical;
    const bool pro = room_lobby_screen::isProListRoom(roomId());
    // Nothing is rebuilt while both the direction and the kind of room stay the same, so a window
    // being dragged does not tear the body down at each step.
    if (_arranged == std::make_pair(vertical, pro))
        return;
    _arranged = std::make_pair(vertical, pro);

    // The panels outlive the body that holds them.
    const QList<QWidget*> parts{_basicInfo,  _stats, _reconnectBanner, _banners, _roster,  _subRow,
                                _subScreen,  _gamesPanel, _telop,          _toolBar, _chat,    _infoBar};
    // The panels are moved back to the host before the old body is deleted; a panel still inside
    // the body would be deleted with it. Hiding them first keeps them from showing at a stray
    // place in between.
    for (QWidget* part : parts) {
        part->hide();
        part->setParent(_bodyHost);
    }
    delete _body;

    const std::optional<int> fixed = vertical ? std::optional<int>(kLobbyVerticalPanel) : std::nullopt;
    lobbyFixHeight(_roster, fixed, 96);
    lobbyFixHeight(_subScreen, fixed, 60);
    lobbyFixHeight(_gamesPanel, fixed, 96);
    lobbyFixHeight(_chat, fixed, 60);
    _subRow->setBoxed(!vertical && pro);
    _toolBar->setTight(!vertical && pro);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    if (vertical) {
        for (QWidget* part : parts)
            column->addWidget(part);
        column->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        scroll->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        _body = scroll;
    } else {
        // Two cards that take the height of the taller one.
        auto* top = new QWidget;
        top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* cards = lobbyTight(new QHBoxLayout(top));
        // Sets back the fixed height policy that the vertical body leaves behind, so that both
        // cards can stretch to the height of their row.
        _basicInfo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        _stats->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        cards->addWidget(_basicInfo, 5);
        cards->addWidget(_stats, 6);
        column->addWidget(top);
        column->addWidget(_reconnectBanner);
        column->addWidget(_banners);

        auto* middle = lobbyTight(new QHBoxLayout);
        auto* left = lobbyTight(new QVBoxLayout);
        auto* right = lobbyTight(new QVBoxLayout);
        left->addWidget(_roster, 3);
        left->addWidget(_subRow);
        left->addWidget(_subScreen, 2);
        if (pro) {
            right->addWidget(_gamesPanel, 3);
            right->addWidget(_telop);
            right->addWidget(_toolBar);
            right->addWidget(_chat, 2);
        } else {
            auto* block = lobbyTight(new QVBoxLayout, 0);
            block->addWidget(_gamesPanel, 1);
            block->addWidget(_telop);
            right->addLayout(block, 3);
            right->addWidget(_toolBar);
            right->addWidget(_chat, 2);
        }
        // The two columns share the width 4 to 7 in the professional rooms and 5 to 6 in the
        // others. Of 880 pixels, apart from spacing and minimum widths, that is 320 and 560
        // against 400 and 480.
        middle->addLayout(left, pro ? 4 : 5);
        middle->addLayout(right, pro ? 7 : 6);
        column->addLayout(middle, 1);
        column->addWidget(_infoBar);

        // The content takes the whole width up to 960. Beyond that the maximum stops it, and the
        // stretches on both sides share what remains, which keeps it in the middle.
        content->setMaximumWidth(kLobbyWideMax);
        auto* wide = new QWidget;
        auto* centre = lobbyTight(new QHBoxLayout(wide), 0);
        centre->addStretch(0);
        centre->addWidget(content, 1);
        centre->addStretch(0);
        _body = wide;
    }
    if (vertical) {
        _basicInfo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        _stats->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    _bodyHost->layout()->addWidget(_body);
    // This shows even the panels that should stay hidden, so the visibility of the banners, the
    // chat and the sub-screen is restored from the state straight after.
    for (QWidget* part : parts)
        part->show();
    _showBanners();
    _chat->setVisible(_st->_chatShown);
    _subScreen->setVisible(_st->_subShown);
}

// Brings the whole page to the room now in the state, and serves both the construction and a move.
// Colours and columns are set first; the panels are then refilled from the lists held, which still
// belong to the former room until the next answers arrive.
void RoomLobbyScreen::_applyRoom()
{
    const KvRoomColors& c = korvane_rooms::kvRoomColorsOfName(_st->_room);
    _appBar->setTitle(korvane_messages::kvTitle(_st->_room));
    _appBar->setColours(c.titleBar, c.accent);
    lobby_kit::fill(this, c.background);
    _basicInfo->setColours(c.infoPanel, c.header);
    _stats->setHeaderColour(c.listPanel);
    _roster->setColours(c.header, c.listPanel);
    _gamesPanel->setColours(c.header, c.listPanel);
    _subScreen->setHeaderColour(c.header);
    _toolBar->setColours(c.buttonBar, c.header);
    _subRow->setColours(c.buttonBar, c.header);

    const std::optional<int> id = roomId();
    _roster->table()->setColumns(room_lobby_screen::rosterColumns(id));
    _gamesPanel->table()->setColumns(room_lobby_screen::gamesColumns(room_lobby_screen::isProListRoom(id)));
    // Before the first resize there is no body to rebuild, and the width is not known yet.
    // Afterwards a move between a professional room and another kind may need a new layout.
    if (_arranged)
        _arrange();
    _showRoster();
    _showGames();
    _showInfoBar();
    _showStanding();
    _showToolBar();
    _showSubRow();
    _showTelop();
    _showBanners();
}

void RoomLobbyScreen::_showRoster()
{
    const std::optional<int> id = roomId();
    const QString me = myUid();
    // The results of the former walk are cleared before this one. Without that the seekers would
    // add up over redraws, and a member who has left would still be found.
    _shown->seekers = 0;
    _shown->mineOf = me;
    _shown->mine.reset();
    std::vector<quint8> marks;
    marks.reserve(std::size_t(_st->_players.size()));
    for (const LobbyPlayer& player : std::as_const(_st->_players)) {
        const bool mine = player.uid == me;
        _shown->seekers += player.status == u"seeking";
        // Only the first row with the member's uid is kept, though each row with that uid is
        // marked as the member's own.
        if (mine && !_shown->mine)
            _shown->mine = player;
        marks.push_back((mine ? LobbyTableRows::kMine : 0)
                        | (_st->_selUids.contains(player.uid) ? LobbyTableRows::kSelected : 0));
    }
    // Rows made in another room look otherwise.
    const quint64 look = id ? quint64(*id) + 1 : 0;
    // The number handed over as the look is the room's id plus one, which leaves 0 for a room
    // without an id. The lambda makes a row's cells from the record and its marks, and captures
    // the id by value so that it does not depend on the page.
    _roster->table()->model()->apply(
        std::make_shared<LobbyRecordRows<LobbyPlayer>>(
            _st->_players, std::move(marks),
            [id](const LobbyPlayer& player, quint8 shown) {
                return room_lobby_screen::rosterRow(player, id, shown & LobbyTableRows::kMine,
                                                    shown & LobbyTableRows::kSelected);
            },
            look),
        _shown->rosterOrigin);
    _roster->setTitle(QStringLiteral("入室一覧（") + QString::number(_st->_players.size()) + u'）');
    _showChat();
}

// Builds the panel's arguments from scratch on each call, so whatever changes the room, the
// roster, the selection or the right to chat has to lead here. The roster's redraw ends with this
// call and covers the first three.
void RoomLobbyScreen::_showChat()
{
    ChatPanelArgs chat;
    chat.myName = myName();
    chat.myUid = myUid();
    // Lines go to the chosen members' uids: two members may share a name.
    chat.onSend = [this](const QString& text, const QList<chat_panel::ChatPartner>& to) {
        if (!_st->_lobby)
            return;
        QStringList uids;
        for (const chat_panel::ChatPartner& partner : to)
            uids << partner.uid;
        _st->_lobby->sendChat(text, uids);
    };
    for (const QString& uid : std::as_const(_st->_selUids)) {
        const auto player = std::find_if(_st->_players.cbegin(), _st->_players.cend(),
                                         [&uid](const LobbyPlayer& p) { return p.uid == uid; });
        // A chosen member who is not in the roster or cannot chat is left out of the partners but
        // stays chosen for the roster's marks.
        if (player != _st->_players.cend() && player->canChat)
            chat.designated.append({player->uid, player->name});
    }
    // The pointer is guarded because the chat panel holds this function and could still call it
    // when the service is gone.
    chat.onDesignatedLine = [signal = QPointer<SignalService>(_st->_signal)] {
        if (signal)
            signal->designatedChat();
    };
    chat.chatEnabled = _st->_chatAllowed;
    chat.reportEnabled = _st->_chatAllowed;
    chat.onClearDesignation = [this] { _clearDesignation(); };
    chat.frame = korvane_rooms::kvRoomColorsOfName(_st->_room).titleBar;
    chat.onReport = [this](const KvReportPick& pick) {
        return report_dialog_314::showKvReportDialog(
            this, _args.api ? std::optional<QString>(_args.api->baseUrl()) : std::nullopt, pick,
            QStringLiteral("lobby"), _st->_room, _args.wsToken);
    };
    chat.room = _st->_room;
    if (_args.memberType == u"free")
        chat.readOnlyText = QStringLiteral("自由会員の方は、チャットの閲覧だけでございます。");
    _chat->setArgs(std::move(chat));
}

// Passes on the lines that belong to the current room. A room without an id is handed over as
// none, and the helper decides what counts then.
void RoomLobbyScreen::_chatIncoming(const ChatEvent& event)
{
    const std::optional<int> id = roomId();
    if (lobby_client::kvChatInRoom(event, id ? std::optional<qint64>(*id) : std::nullopt))
        _chat->incoming(event);
}

void RoomLobbyScreen::_showGames()
{
    const bool pro = room_lobby_screen::isProListRoom(roomId());
    std::vector<quint8> marks;
    // The marks are built only when some game is selected. Otherwise the vector stays empty, which
    // saves a walk over the list at each refresh.
    if (!_st->_selGames.isEmpty()) {
        marks.reserve(std::size_t(_st->_games.size()));
        for (const OngoingGame& game : std::as_const(_st->_games))
            marks.push_back(_st->_selGames.contains(game.game) ? LobbyTableRows::kSelected : 0);
    }
    _gamesPanel->table()->model()->apply(
        std::make_shared<LobbyRecordRows<OngoingGame>>(
            _st->_games, std::move(marks),
            [pro](const OngoingGame& game, quint8 shown) {
                return room_lobby_screen::gamesRow(game, pro, shown & LobbyTableRows::kSelected);
            },
            pro ? 1 : 0),
        _shown->gamesOrigin);
    _gamesPanel->setTitle(QStringLiteral("対局一覧（") + QString::number(room_lobby_screen::ongoingCount(_st->_games))
                          + u'）');
}

void RoomLobbyScreen::_showInfoBar()
{
    // Stays empty until the server has sent the member's own information, so that counts not yet
    // known can be told apart from counts of zero.
    std::optional<QHash<qint64, qint64>> counts;
    if (_st->_selfInfo)
        counts = _st->_selfInfo->roomCounts;
    _infoBar->setTexts(room_lobby_screen::infoCountsText(_st->_players.size(),
                                                         room_lobby_screen::ongoingCount(_st->_games),
                                                         _shown->seekers),
                       room_lobby_screen::otherRoomsText(lobbyAllMoveRooms(), korvane_rooms::kvRoomIdsByName(),
                                                         _st->_room, counts),
                       _st->_lineOk);
}

void RoomLobbyScreen::_showStanding()
{
    const QString me = myUid();
    // The member's row as the roster's walk found it, else (the uid came since) a walk.
    const QList<LobbyPlayer> mine = _shown->mineOf != me ? _st->_players
        : _shown->mine                                    ? QList<LobbyPlayer>{*_shown->mine}
                                                          : QList<LobbyPlayer>{};
    // The order of the values is the order of the card's cells: name, rank and class first, then
    // the figures worked out from the record and the member's information.
    QStringList values{myName(), room_lobby_screen::myRankLabel(mine, me), room_lobby_screen::myKaikyuText(mine, me)};
    values << room_lobby_screen::statsCells(_st->_selfInfo, _st->_recWins, _st->_recLosses, _st->_recDraws);
    _stats->setValues(values);
    const std::optional<qint64> feeDays = _st->_selfInfo ? _st->_selfInfo->feeDays : std::nullopt;
    _basicInfo->setTexts(_st->_room, myName(), _st->_member, room_lobby_screen::feeDaysText(feeDays));
}

void RoomLobbyScreen::_showToolBar()
{
    LobbyToolBarView view;
    const std::optional<int> id = roomId();
    // A room missing from the table still gets an entry, with an empty name. The second part of
    // each entry says whether it is another room; when the current room has no id, each entry
    // counts as another.
    for (const qint64 room : std::as_const(_st->_seekRooms)) {
        const KvRoomSpec* seekRoom =
            room >= INT_MIN && room <= INT_MAX ? korvane_rooms::kvRoomById(int(room)) : nullptr;
        view.seekRooms.append({seekRoom ? seekRoom->name : QString(), !id || room != *id});
    }
    view.seeking = _st->_seeking;
    view.recordPresent = std::any_of(_st->_games.cbegin(), _st->_games.cend(),
                                     [](const OngoingGame& game) { return game.youRecord && !game.finished; });
    view.chatShown = _st->_chatShown;
    // The commands add their part to the same view, after the page has put in the rooms, the
    // record button and the state of the chat switch.
    _commands->fillView(view);
    _toolBar->setView(view);
}

void RoomLobbyScreen::_showSubRow()
{
    LobbySubRowView view;
    const std::optional<int> id = roomId();
    view.away = _st->_away;
    view.proRoom = id == 4 || id == 9 || id == 10;
    view.room = _st->_room;
    view.officeUnread = _st->_officeUnread;
    view.mailUnread = _st->_mailUnread;
    view.subShown = _st->_subShown;
    view.lessonRoom = id == room_lobby_screen::kLessonRoomId;
    // Whether a lesson home is held decides about the button together with the room. The figure
    // beside it is worked out in the lesson room alone, and an empty text stands for no figure.
    view.lessonEnabled = room_lobby_screen::lobbyLessonButtonEnabled348(id, _st->_lessonHome.has_value());
    if (view.lessonRoom)
        view.lessonFigure = room_lobby_screen::lessonButtonFigure(_lesson->places(), _st->_lessonHome).value_or(QString());
    _subRow->setView(view);
}

void RoomLobbyScreen::_showTelop()
{
    _telop->setText(apptext_330::kvTelopText(_st->_officeUnread, _st->_telop));
}

void RoomLobbyScreen::_showBanners()
{
    // Before the first layout there is nothing to show the banners in. _arrange calls this again
    // when the body stands, so what changed in the meantime is not lost.
    if (!_arranged)
        return;
    _reconnectBanner->setVisible(_st->_reconnecting);
    LobbyBannersView view;
    view.playing = _st->_slots.size();
    view.watched = _st->_observed.size();
    view.watchingOpen = _st->_observeOpen;
    // Several seats may be waiting, but the banner names the room of the first one in the list.
    if (!_st->_pendingSeats.isEmpty())
        view.seatRoom = _st->_pendingSeats.first().room;
    _banners->setView(view);
}

void RoomLobbyScreen::_flipChat()
{
    // The state keeps the choice because a new layout shows each panel again and then restores the
    // chat from this flag. The tool bar is redrawn so that its switch shows the new face.
    _st->_chatShown = !_st->_chatShown;
    _chat->setVisible(_st->_chatShown);
    _showToolBar();
}

void RoomLobbyScreen::_flipSub()
{
    _st->_subShown = !_st->_subShown;
    _subScreen->setVisible(_st->_subShown);
    _showSubRow();
}
