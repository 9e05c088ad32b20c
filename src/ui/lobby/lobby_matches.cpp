/*
 * Turns matches, rejoins and cancellations from the lobby server into boards, kept seats or
 * notices, and sends the member's challenges. A new match is routed by matchRoute and, when a
 * board is free, handed to LobbySlots as a session. Challenges run as a chain over the queue in
 * the shared RoomLobbyState: challengeNext takes the next uid, challengeDialog sends it, and
 * onCancelled moves the chain on.
 */
#include "ui/lobby/lobby_matches.h"

#include "messages/lobby_msg.h"
#include "net/lobby/lobby_client.h"
#include "ui/lobby/lobby_offers.h"
#include "ui/lobby/lobby_slots.h"
#include "ui/lobby/room_lobby_screen.h"
#include "util/game/multi_board_rules.h"
#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lobby/board_slot_rules.h"

#include <algorithm>

namespace {

constexpr int kMatchesLessonRoom = 6;

}  // namespace

LobbyMatches::LobbyMatches(RoomLobbyScreen& screen, RoomLobbyState& st, LobbySlots& boards, LobbyOffers& offers)
    : QObject(&screen), _screen(screen), _st(st), _slots(boards), _offers(offers)
{
}

bool LobbyMatches::_multiRoom() const
{
    return multi_board_screen::isMultiGameRoomId(_screen.roomId());
}

void LobbyMatches::onMatched(const MatchInfo& info)
{
    // An open offer is closed only when it is for this very game; an offer for another game stays
    // on screen.
    if (_st._offerClose && _st._offerGame == info.game)
        _offers.closeOpen(OfferEnd::matched);
    const bool multiRoom = _multiRoom();
    // Outside multi-board rooms a match ends the chain, because challengeDialog refuses any
    // challenge while a board is held. In a multi-board room the queue is kept.
    if (!multiRoom)
        _st._challengeQueue.clear();
    switch (room_lobby_screen::matchRoute(_slots.holds(info.game), int(_st._slots.size()), multiRoom, info.eventSeat)) {
    case room_lobby_screen::MatchRoute::already:
        return;
    case room_lobby_screen::MatchRoute::keepSeat:
        keepSeat(info);
        return;
    case room_lobby_screen::MatchRoute::noBoard:
        // Said rather than dropped: the member would otherwise wait for a board that never opens.
        _screen._snack(room_lobby_screen::noBoardText(multiRoom));
        return;
    case room_lobby_screen::MatchRoute::adopt:
        break;
    }
    _slots.adoptSession(info.game, int(info.yourColor), info.opponentName.isEmpty() ? info.opponent : info.opponentName,
                        _slots.roomOfMatch(info));
    // Reached only on the adopt route. The routes that returned above leave the seeking state as
    // it was.
    if (_st._seeking) {
        _st._seeking = false;
        _screen._showToolBar();
    }
}

void LobbyMatches::keepSeat(const MatchInfo& info)
{
    // Seats are unique by game, so a repeated match message adds neither a second seat nor a
    // second notice.
    const bool kept = std::any_of(_st._pendingSeats.cbegin(), _st._pendingSeats.cend(),
                                  [&info](const MatchInfo& seat) { return seat.game == info.game; });
    if (kept)
        return;
    _st._pendingSeats.append(info);
    _screen._showBanners();
    _screen._snack(room_lobby_screen::seatKeptText(info.room));
    // Queued, so the seat is opened from the event loop after the current handler has returned,
    // not in the middle of it.
    QMetaObject::invokeMethod(&_slots, [this] { _slots.openPendingSeat(); }, Qt::QueuedConnection);
}

void LobbyMatches::onRejoin(const RejoinInfo& info)
{
    if (_slots.holds(info.game))
        return;
    // Only colours 1 and 2 count as playing. With 0, for example, the game is left and the room is
    // requested again instead of a board being opened.
    if (info.myColor != 1 && info.myColor != 2) {
        // The member no longer plays it: the seat is given back without the member's doing.
        _st._lobby->leaveGame(info.game, false);
        _screen._requestRoom();
        _screen._snack(QStringLiteral("前回の対局は終了していました（在席を回復しました）。"));
        return;
    }
    if (_st._slots.size() < room_lobby_screen::kMaxBoards)
        _slots.adoptSession(info.game, int(info.myColor), info.opponent, QString(), true);
}

void LobbyMatches::onCancelled(const QString& reason)
{
    // Ending the dialog as matched makes LobbyOffers skip the decline and keep the challenge
    // queue, which challengeNext below still needs.
    _offers.closeOpen(OfferEnd::matched);
    _st._seeking = false;
    _screen._showToolBar();
    _screen._snack(reason);
    challengeNext();
}

void LobbyMatches::challengeNext()
{
    std::optional<LobbyPlayer> next;
    // Uids no longer on the roster are dropped on the way. With a, b, c queued and only b and c
    // present, a is discarded, b is challenged and c stays queued.
    while (!next && !_st._challengeQueue.isEmpty()) {
        const QString uid = _st._challengeQueue.takeFirst();
        const auto found = std::find_if(_st._players.cbegin(), _st._players.cend(),
                                        [&uid](const LobbyPlayer& p) { return p.uid == uid; });
        if (found != _st._players.cend())
            next = *found;
    }
    if (!next)
        return;
    // The last member of a queue is announced only in chain mode; a single challenge goes out
    // without this notice.
    if (!_st._challengeQueue.isEmpty() || _st._chainMode)
        _screen._snack(LobbyMsg::challengeNextTo(next->name));
    challengeDialog(*next);
}

void LobbyMatches::challengeDialog(const LobbyPlayer& player)
{
    if (player.uid == _screen.myUid())
        return;
    // Outside multi-board rooms one open board already blocks a challenge; in them the limit is
    // kMaxBoards, checked next.
    if (!_st._slots.isEmpty() && !_multiRoom()) {
        _screen._snack(QStringLiteral("対局中（離席）です。盤へ戻るか、終局後にどうぞ。"));
        return;
    }
    if (_st._slots.size() >= room_lobby_screen::kMaxBoards) {
        _screen._snack(QStringLiteral("同時対局は最大4局までです。"));
        return;
    }
    // The application is asked for only in the lesson room, once the lesson data is loaded and its
    // role is not a professional's. Otherwise the plain challenge below is sent.
    const bool askLesson = _screen.roomId() == kMatchesLessonRoom && _st._lessonHome
        && !lesson_logic_227::lessonIsPro(kvjson::stringOr(*_st._lessonHome, "role"));
    if (!askLesson) {
        _st._lobby->challenge(player.uid, _st._conds);
        return;
    }
    if (!lessonApply)
        return;
    // Copied because the answer arrives later, when the player reference may no longer be valid.
    const QString uid = player.uid;
    lessonApply(player).onDone(this, [this, uid](const Outcome<std::optional<Json>>& answer) {
        // An empty answer means the member gave up. The screen and the link are checked again
        // because either may have gone while the form was open.
        if (!answer.ok() || !answer.value() || !_screen.isShown() || !_st._lobby)
            return;
        _st._lobby->challenge(uid, _st._conds, *answer.value());
    });
}
