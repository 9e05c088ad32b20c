/*
 * Turns the tool bar's buttons into lobby actions and tells the bar which of them are enabled.
 * actions() hands out the callbacks and fillView() the matching flags; both read the screen's
 * shared state when they run, so nothing is cached here. The play command branches most: it
 * cancels a running search, challenges the selected members or asks for an automatic match. A
 * command that opens a page first needs the lobby to be shown and to have a navigator, and one
 * that waits for the page's end checks again that the lobby is shown.
 */
#include "ui/lobby/lobby_commands.h"

#include "messages/lobby_msg.h"
#include "messages/mail_conds_text.h"
#include "net/lobby/lobby_client.h"
#include "net/room_lobby/lobby_selection.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lobby/lobby_account.h"
#include "ui/lobby/lobby_leave.h"
#include "ui/lobby/lobby_matches.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "ui/record_search/kifu_search_screen.h"
#include "ui/recorder/recorder_screen.h"
#include "ui/setup/setup_screen.h"
#include "util/json/json.h"
#include "util/lobby/tool_bar_rules.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/notice_store_stub.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kCommandsPlayRequestFree = QStringLiteral(
    "対戦相手が選択されておりませんので、対局条件による全自動セッティングになります。適合者が対局待ち状態にない場合は、対局セッティングされるまで観戦にてお待ち下さい。セッティングされますと音声アナウンスがあります。なお、入室一覧の条件項目から「適合」または「適合※」のリストを選択してから対局ボタンを押すと個人指定の対戦申し込みになります。");
const QString kCommandsPorume =
    QStringLiteral("なお、ぽるめ対局室は一手5秒の直感対局でございます（持ち時間はございません）。");
const QString kCommandsSimulMax = QStringLiteral("同時対局は最大4局までです。");
constexpr qint64 kCommandsBoardsMax = 4;

// The conditions text in its coloured runs, as rich text.
QString commandsConditionsHtml(const QList<mail_room_screen::CondsSpan>& spans)
{
    QString html;
    for (const mail_room_screen::CondsSpan& span : spans) {
        // Escaping comes before the line breaks are inserted; in the other order the br tags would
        // be escaped too and appear as text.
        const QString text = span.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        // A run without a colour is black. name() writes only red, green and blue, so 0xFFC00000
        // becomes #c00000.
        const QString colour = QColor::fromRgba(span.colour.value_or(0xFF000000)).name();
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, text);
    }
    return html;
}

}  // namespace

LobbyCommands::LobbyCommands(RoomLobbyScreen& screen) : QObject(&screen), _s(screen) {}

LobbyToolBarActions LobbyCommands::actions()
{
    LobbyToolBarActions a;
    a.settings = [this] { _s._account->_openSettings(); };
    a.setup = [this] { _openSetup(); };
    a.showConds = [this] { _showMyConds(); };
    a.play = [this] { _playCommand(); };
    // observeMulti is tested at the press, so it may be assigned after these callbacks were handed
    // out. Watching and studying share it and differ only in the last argument.
    a.observe = [this] {
        if (observeMulti)
            observeMulti(_s._st->_selGames, false);
    };
    a.study = [this] {
        if (observeMulti)
            observeMulti(_s._st->_selGames, true);
    };
    a.leave = [this] { _s._leave->_leaveRoom(); };
    a.record = [this] { _openRecorder(); };
    a.kifuSearch = [this] { _openKifuSearch(); };
    return a;
}

void LobbyCommands::fillView(LobbyToolBarView& view) const
{
    const RoomLobbyState& st = *_s._st;
    const std::optional<int> id = _s.roomId();
    view.setupEnabled = !st._away;
    view.playEnabled = room_lobby_screen::playEnabled(st._away, _canPlayHere(), _lessonProHere(), _slotsInUse(),
                                                      room_lobby_screen::isMultiGameRoom(id));
    // While observeMulti is not set, watching and studying both stay disabled, whatever is
    // selected.
    view.observeEnabled = observeMulti && room_lobby_screen::observeEnabled(_canObserveHere(), st._selGames.size(), _watched());
    view.studyEnabled = observeMulti
        && room_lobby_screen::studyEnabled(st._selGames.size(), st._away, _canObserveHere(),
                                           room_lobby_screen::observerToolsEnabled(_s._args.memberType, id));
    view.kifuEnabled = room_lobby_screen::kifuSearchEnabled(_s._args.memberType);
}

bool LobbyCommands::_canPlayHere() const
{
    return korvane_rooms::kvCanPlayHere(_s.roomId(), _s._args.memberType);
}

bool LobbyCommands::_canObserveHere() const
{
    return room_lobby_screen::canObserveHere(_s.roomId(), _s._args.memberType);
}

bool LobbyCommands::_lessonProHere() const
{
    // With no room the comparison with 6 is false, so no separate check is needed.
    return _s.roomId() == 6 && _s._args.memberType == QLatin1String("pro");
}

bool LobbyCommands::_personalMatchOk() const
{
    return korvane_rooms::kvPersonalMatchAllowed(_s.roomId());
}

qsizetype LobbyCommands::_slotsInUse() const
{
    return _s._st->_slots.size();
}

qsizetype LobbyCommands::_watched() const
{
    return _s._st->_observed.size();
}

QList<LobbyPlayer> LobbyCommands::_selPlayers() const
{
    // The result follows the order of selection, not that of the player list. A selected uid that
    // is no longer in the list is dropped, so two selected members can come back as one, and the
    // play command then treats them as a single choice.
    QList<LobbyPlayer> members;
    for (const QString& uid : std::as_const(_s._st->_selUids))
        for (const LobbyPlayer& player : std::as_const(_s._st->_players))
            if (player.uid == uid) {
                members.append(player);
                break;
            }
    return members;
}

void LobbyCommands::_playCommand()
{
    RoomLobbyState& st = *_s._st;
    // During a search the same button means cancel. The flag and the room's entry are cleared at
    // once, without waiting for the service, so that the redrawn bar shows the new state. Without
    // a room number the list of searched rooms stays as it is.
    if (st._seeking) {
        st._lobby->cancel();
        st._seeking = false;
        if (const std::optional<int> id = _s.roomId())
            st._seekRooms.removeAll(*id);
        _s._showToolBar();
        return;
    }
    // These are copies of the players, so clearing the designation afterwards does not affect the
    // challenges already started from them.
    const QList<LobbyPlayer> selected = _selPlayers();
    // Several members are challenged all at once in a multi-game room and one after another
    // elsewhere. Where personal matches are not allowed, the selection is passed over and the
    // automatic request below follows.
    if (selected.size() > 1 && _personalMatchOk()) {
        if (room_lobby_screen::isMultiGameRoom(_s.roomId()))
            _startChallengeSimul(selected);
        else
            _startChallengeChain(selected);
        _s._clearDesignation();
        return;
    }
    if (selected.size() == 1 && _personalMatchOk()) {
        _s.matches().challengeDialog(selected.first());
        _s._clearDesignation();
        return;
    }
    _playRequestDialog();
}

QString LobbyCommands::_playRequestText() const
{
    const std::optional<int> id = _s.roomId();
    if (!korvane_rooms::kvRoomRated(id))
        return kCommandsPlayRequestFree;
    return LobbyMsg::playRequestRated(_s._st->_room) + (id == 3 ? kCommandsPorume : QString());
}

void LobbyCommands::_playRequestDialog()
{
    const QString loginName = _s._args.loginName;
    // The conditions are read when the request goes out, so a change made while the dialog is open
    // still counts.
    const auto seek = [this] { _s._st->_lobby->seek(_s._st->_conds); };
    // Room 6 asks nothing, nor does a login that once ticked the box; the choice is kept for each
    // login name.
    if (_s.roomId() == 6 || notice_store_stub::loadHidePlayRequest(loginName)) {
        seek();
        return;
    }
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::closes);
    dialog->setText(_playRequestText());
    auto* hide = new QCheckBox(QStringLiteral("今後は表示しない"));
    dialog->setContent(hide);
    dialog->addButton(QStringLiteral("対局申請"), true, KvDialog::Button::filled);
    dialog->addButton(QStringLiteral("取消"), false);
    dialog->open(&_s).then(this, [this, hide, loginName, seek](const std::optional<bool>& answer) {
        // Closing the dialog without a button gives no answer and counts like "取消": nothing is
        // sent, and a ticked box is not saved either.
        if (!answer || !*answer || !_s.isShown())
            return;
        if (hide->isChecked())
            notice_store_stub::saveHidePlayRequest(loginName, true);
        seek();
    });
}

void LobbyCommands::_startChallengeSimul(const QList<LobbyPlayer>& members)
{
    // In room 6 only the first selected member is challenged, through the dialog; the rest are
    // ignored.
    if (_s.roomId() == 6 && !members.isEmpty()) {
        _s.matches().challengeDialog(members.first());
        return;
    }
    // The places left under the limit of 4, counted down with each challenge sent. With 3 slots in
    // use and two members selected, the first is challenged, free drops to 0, and the second ends
    // the loop with the message.
    qint64 free = kCommandsBoardsMax - _slotsInUse();
    const QString me = _s.myUid();
    for (const LobbyPlayer& member : members) {
        // The user's own entry is skipped before the limit is checked, so it neither takes a place
        // nor brings up the message.
        if (member.uid == me)
            continue;
        if (free < 1) {
            _s._snack(kCommandsSimulMax);
            return;
        }
        _s._st->_lobby->challenge(member.uid, _s._st->_conds);
        --free;
    }
}

void LobbyCommands::_startChallengeChain(const QList<LobbyPlayer>& members)
{
    RoomLobbyState& st = *_s._st;
    st._chainMode = members.size() > 1;
    // The queue is replaced, not extended, so members left over from an earlier chain are not
    // challenged. It has to be complete before challengeNext() starts on it.
    st._challengeQueue.clear();
    for (const LobbyPlayer& member : members)
        st._challengeQueue.append(member.uid);
    _s.matches().challengeNext();
}

void LobbyCommands::_showMyConds()
{
    const QString text = mail_room_screen::myCondsText(_s._st->_room, _s._st->_conds);
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン － 対局条件（全表示）"), KvDialog::Outside::closes);
    auto* body = new QLabel(commandsConditionsHtml(mail_room_screen::msgViewSpans(text, true)));
    body->setObjectName(QStringLiteral("conditions"));
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea;
    // The label takes the width of the view, so its text wraps there and a long list of conditions
    // scrolls downwards.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setMinimumSize(520, 320);
    dialog->setContent(scroll);
    dialog->addButton(QStringLiteral("了解"), true);
    dialog->open(&_s);
}

void LobbyCommands::_openSetup()
{
    KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
    if (!navigator)
        return;
    const std::optional<qint64> kaikyu = room_lobby_screen::myKaikyu(_s._st->_players, _s.myUid());
    std::optional<int> rank;
    // A value outside the range of int leaves the rank empty; a plain conversion would wrap it,
    // turning 4294967297 into 1.
    if (kaikyu && *kaikyu >= INT_MIN && *kaikyu <= INT_MAX)
        rank = int(*kaikyu);
    auto* setup = new SetupScreen(_s._st->_conds, _s._st->_room, rank, std::nullopt, false);
    navigator->push(static_cast<KvPageOf<Json>*>(setup)).then(this, [this](const std::optional<Json>& conds) {
        // Leaving the setup page without a result keeps the old conditions and sends nothing.
        if (!conds || !_s.isShown())
            return;
        RoomLobbyState& st = *_s._st;
        st._conds = *conds;
        st._condsByUser = true;
        // The new conditions are sent before the list is asked for, so the request for the list
        // follows them on the same client.
        st._lobby->setConds(*conds);
        st._lobby->requestList();
    });
}

void LobbyCommands::_openKifuSearch()
{
    KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
    if (!navigator)
        return;
    const QString& type = _s._args.memberType;
    // The search page returns nothing the lobby needs, so its end is not waited for.
    navigator->push(new KifuSearchScreen(_s._st->_lobby, type, _s._args.wsToken, _s.apiBase(),
                                         type == QLatin1String("mail_member")));
}

void LobbyCommands::_openRecorder()
{
    RoomLobbyState& st = *_s._st;
    // The game is picked from the selected ones and the current list. Without a suitable one the
    // user is told what to select, and no page opens.
    const std::optional<OngoingGame> game = room_lobby_screen::recorderPick(st._selGames, st._games);
    if (!game) {
        _s._snack(QStringLiteral("記録する対局（［記録］の印の行）を1つお選びください"));
        return;
    }
    KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
    if (!navigator)
        return;
    auto* recorder = new RecorderScreen(_s._args.gameUrl, QString::number(game->game), _s._args.wsToken, _s.roomId(),
                                        game->eventTitle);
    // onDone also runs when the recorder ends without a value or with an error, so the lobby is
    // brought up to date after every kind of end.
    navigator->push(static_cast<KvPageOf<std::monostate>*>(recorder))
        .onDone(this, [this](const Outcome<std::optional<std::monostate>>&) {
            if (!_s.isShown())
                return;
            // The selection is emptied before the redraws because the tool bar's flags depend on
            // how many games are selected.
            _s._st->_selGames.clear();
            _s._showGames();
            _s._showToolBar();
            // The client may have gone while the recorder was open, so it is checked before new
            // games are requested.
            if (_s._st->_lobby)
                _s._st->_lobby->requestGames(_s.roomId());
        });
}
