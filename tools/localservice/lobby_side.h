#pragma once

#include "localservice/fault_script.h"
#include "localservice/lobby_accounts.h"
#include "localservice/lobby_records.h"
#include "localservice/lobby_rooms.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWebSocketServer>

#include <map>

class QWebSocket;

// The lobby server on a WebSocket (any path): the online session with rooms, rosters,
// games, seeks, offers and chat; the member and account requests; the record search.
// Only WebSocket tokens that the general API's member book issued are taken; the online
// session by member id ("uid" "u" followed by the id) is taken for a member the book
// knows, as a test peer may.
//
// Every received message is recorded in the fault script under "/lobby/" followed by
// its type (its body is the text as received), and the script may hold it back
// (never), handle it late (on the program's clock) or answer it with the message in
// the scripted body instead; a token the script expired gets the need-login error once.
class LobbySide : public QObject {
    Q_OBJECT
public:
    // A client message larger than this ends its connection.
    static constexpr qint64 kMaxClientMessageBytes = 1024 * 1024;

    LobbySide(FaultScript& faults, MemberBook& members, QObject* parent = nullptr);
    ~LobbySide() override;

    // The port listened on, 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);
    // "ws://host:port/lobby".
    QString url() const { return _url; }

    // The members and games of the rooms that no connection stands for.
    LobbyResidents& residents() { return _rooms.residents(); }
    // The game records that the record search finds.
    LobbyRecords& records() { return _records; }
    // Whether the member has a card registered on its account.
    bool cardRegistered(qint64 memberId) const { return _accounts.cardRegistered(memberId); }
    // The members' accounts: their cards, the card pages handed out.
    LobbyAccounts& accounts() { return _accounts; }
    // The types of the last messages received, oldest first (at most kReceivedKept).
    static constexpr int kReceivedKept = 1000;
    QStringList receivedTypes() const { return _received; }

    // How a confirmed pairing becomes a game the game side serves.
    void setGameMaker(LobbyRooms::GameMaker maker) { _rooms.setGameMaker(std::move(maker)); }
    void setGameIdBase(qint64 base) { _rooms.setGameIdBase(base); }
    // How the lobby learns what the game server holds of a game: the figures it lists
    // and whether it has ended ("online_ok" then lists it without a colour).
    void setGameLookup(LobbyRooms::GameLookup lookup) { _rooms.setGameLookup(std::move(lookup)); }
    // Which members give lessons in a room, and their places there.
    void setPlacesLookup(LobbyRooms::PlacesLookup lookup) { _rooms.setPlacesLookup(std::move(lookup)); }
    // What a lesson application buys, and the lesson's place taken as its game is made.
    void setLessonPlanner(LobbyRooms::LessonPlanner planner) { _rooms.setLessonPlanner(std::move(planner)); }
    void setLessonBegun(LobbyRooms::LessonBegun begun) { _rooms.setLessonBegun(std::move(begun)); }
    // Adds ten minutes to an online member's main time in a lesson it takes, and sets
    // `amount` to their price; answers the refusal, if any. Without it "lesson_extend" is
    // refused.
    using LessonExtender =
        std::function<std::optional<QString>(const QString& gameId, qint64 memberId, qint64* amount)>;
    void setLessonExtender(LessonExtender extend) { _extendLesson = std::move(extend); }
    // Pairs a member who seeks while nobody else in the room does with the service's own
    // player "練習相手"; `matched` learns of every game made so (its id and that player's
    // colour). Off until turned on.
    void setScriptedOpponent(bool on, LobbyRooms::ScriptedMatch matched = {});
    // The scripted opponent's offer to an online member, now; false when there is no
    // scripted opponent or the member is not online.
    bool offerScriptedTo(const MemberBook::Member& member);
    // A seat kept for an online member in an event (`LobbyRooms::keepSeat`); answers the
    // game's id, empty when none could be kept.
    QString keepSeatFor(const MemberBook::Member& member, std::optional<qint64> room, qint64 seatInMs,
                        int startInSec, const QString& opponentUid, int opponentLateSec = 0);
    void setFixedStart(LobbyRooms::FixedStart fix) { _rooms.setFixedStart(std::move(fix)); }

    // A game between two members that the lobby did not make; "online_ok" lists it for
    // both, so their clients rejoin it.
    void adoptGame(const QString& gameId, const MemberBook::Member& black, const MemberBook::Member& white);
    // A relay game of a venue that `recorder` is appointed to record, listed in `room`.
    void adoptRecordedGame(const QString& gameId, qint64 room, const MemberBook::Member& black,
                           const MemberBook::Member& white, const MemberBook::Member& recorder,
                           const QString& eventTitle);

    // What the server may do on its own, to one online member by user id; false when that
    // member is not online.
    bool sendTo(const QString& uid, const Json& message);
    // The conditions an online member's session holds; none when the member is offline.
    std::optional<Json> condsOf(const QString& uid) const;
    bool moveRoom(const QString& uid, qint64 room);               // then "moved_room" {"to"} with its list
    bool forceLogout(const QString& uid, const QString& reason);  // "forced_logout", then closes
    // Cuts every connection without a closing handshake.
    void dropAll();
    int connectionCount() const { return int(_peers.size()); }

private:
    struct Peer {
        QWebSocket* socket = nullptr;
        std::optional<MemberBook::Member> member;  // once online
        QString uid;
    };

    void _accept();
    void _onText(quint64 peer, const QString& text);
    void _handle(quint64 peer, const Json& message);
    bool _handleAccount(quint64 peer, const QString& type, const Json& message);
    bool _handleSession(quint64 peer, const QString& type, const Json& message);
    void _online(quint64 peer, const Json& message);
    void _login(quint64 peer, const Json& message);
    void _send(quint64 peer, const Json& message);
    void _gone(quint64 peer);
    std::optional<quint64> _onlinePeer(const QString& uid) const;
    Json _lessonExtend(quint64 peer, const Json& request) const;

    FaultScript& _faults;
    MemberBook& _members;
    LobbyAccounts _accounts;
    LobbyRooms _rooms;
    LobbyRecords _records;
    LessonExtender _extendLesson;
    QWebSocketServer _server;
    QString _url;
    std::map<quint64, Peer> _peers;
    quint64 _nextPeer = 1;
    QStringList _received;
};
