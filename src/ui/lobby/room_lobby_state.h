#pragma once

#include "net/game/game_slot.h"
#include "net/lobby/lobby_player.h"
#include "net/lobby/lobby_self_info.h"
#include "net/lobby/match_info.h"
#include "net/lobby/match_offer.h"
#include "net/lobby/ongoing_game.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AnnounceService;
class GameSession;
class KvRevision;
class LobbyClient;
class MailAnticipationClient;
class SeatWindowOnce;
class SignalService;

// How an open offer dialog ends: the match was made or called off (nothing to send), the
// member declined or the time ran out, or the member takes a rest.
enum class OfferEnd { matched, declined, rest };

// What the room lobby holds and shows, field by field; RoomLobbyScreen changes it and
// redraws what a change touches. Start values are those of a lobby that has just opened.
struct RoomLobbyState {
    QString _room;                    // the current room's name
    Json _conds = Json::object();     // the match conditions, in memory only
    QString _member;                  // the label of the member type
    LobbyClient* _lobby = nullptr;    // the lobby link, owned by the screen
    AnnounceService* _announce = nullptr;  // the lobby's clips; the sound button switches it
    QList<LobbyPlayer> _players;      // the roster of the last "list"
    bool _condsByUser = false;        // the member set the conditions: no automatic sizes
    QList<OngoingGame> _games;        // the games of the last "games"
    qint64 _recWins = 0;              // the member's record from the standings
    qint64 _recLosses = 0;
    qint64 _recDraws = 0;
    std::optional<LobbySelfInfo> _selfInfo;
    bool _away = false;               // the member declared a rest
    bool _seeking = false;            // the member seeks a game in the current room
    bool _lineOk = true;              // the line dot of the information bar
    QList<qint64> _seekRooms;         // rooms in which the member seeks, as a set in order
    bool _observeOpen = false;        // the watching host is open
    QList<GameSession*> _observed;    // the watched games, in the order they were added; at most 4
    QHash<GameSession*, QMetaObject::Connection> _observeSubs;  // each watched game's line status
    QHash<const GameSession*, QString> _observedRooms;  // the room each watched game was listed in
    KvRevision* _observedRev = nullptr;  // raised after every change of _observed; the watching host watches it
    std::optional<QString> _observeCurrent;  // the game id of the board the watching host showed last
    bool _boardsOpen = false;         // the playing host is open: both polls idle
    bool _reconnecting = false;       // the link reported "reconnecting"
    QList<std::shared_ptr<GameSlot>> _slots;  // the member's playing boards, at most 4, oldest first
    KvRevision* _slotsRev = nullptr;  // raised after every change of _slots; the playing host watches it
    QList<MatchOffer> _offerQueue;    // offers waiting behind the open offer dialog
    bool _offerOpen = false;          // an offer dialog is open
    std::function<void(OfferEnd)> _offerClose;  // closes the open offer dialog from outside
    std::optional<QString> _offerGame;  // the open offer's game id, as decimal text
    QList<MatchInfo> _pendingSeats;   // seats kept while no board is free
    SeatWindowOnce* _seatWindow = nullptr;  // one seat dialog per text
    QSet<QString> _seatNoticed;       // seats whose "close a finished board" notice was shown
    bool _chainMode = false;          // a challenge chain to several members runs
    QList<QString> _challengeQueue;   // members still to be challenged, one after another
    QList<qint64> _selGames;          // selected games, in selection order
    bool _chatShown = true;
    bool _subShown = true;
    bool _chatAllowed = true;         // the member may write in the chat
    QList<QString> _selUids;          // selected members, in selection order
    QString _roomMsgTitle;
    QStringList _roomMsgLines;
    QStringList _roomMsgRed;
    QList<QStringList> _roomMsgRedLines;
    Timer _pollTimer;                 // the 10 s roster and games poll
    qint64 _mailUnread = 0;           // unread correspondence, from the inbox poll
    qint64 _officeUnread = 0;         // unread notices from the service's office
    std::optional<Json> _lessonHome;  // the lesson room's home record
    std::optional<QString> _telop;    // the scrolling notice
    std::optional<qint64> _lessonSeatSnackAt;  // monotonic ms of the last lesson-seat notice
    // The member's stay: the password after a change made here, the inbox poll with its
    // client (made by the first poll, a child of the screen), the office notice shown
    // once, the return to the login page under way, and the attention signal.
    std::optional<QString> _pwNow;
    Timer _mailTimer;                 // the 30 s correspondence inbox poll
    MailAnticipationClient* _mailClient = nullptr;
    bool _noticeShown = false;
    bool _returning = false;
    SignalService* _signal = nullptr;
    bool _vertical = false;           // the vertical layout is in use
};
