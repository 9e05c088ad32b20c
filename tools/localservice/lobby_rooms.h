#pragma once

#include "localservice/lesson_plan.h"
#include "localservice/lobby_residents.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

// A member seated in a game the lobby made.
struct LobbySeat {
    qint64 memberId = 0;
    QString uid;
    QString name;
    // A resident's rank as its roster entry shows it; a member's is the member book's.
    qint64 rank = 0;
    QString rankLabel;
};

// The rooms of the lobby side: who is online in which room, seeks paired into match
// offers, confirmations that make games, and chat. It knows members by the number of
// their connection (a peer) and speaks to them through the send function. What it tells
// of a member (rank, paid days, results) is the member book's; what it lists of a game
// is what the game server holds of it.
class LobbyRooms {
public:
    using Send = std::function<void(quint64 peer, const Json& message)>;
    // Makes a game of a room for the two seated members and the agreed conditions under the
    // id its offer announced; answers the game's id (empty when no game could be made).
    using GameMaker = std::function<QString(const LobbySeat& black, const LobbySeat& white, const Json& conds,
                                            const QString& gameId, qint64 room)>;
    // The ids that offers announce for their games, far from the game side's own.
    static constexpr qint64 kFirstOfferGame = 20000;
    // Told of a game made against the scripted opponent: its id and the opponent's colour.
    using ScriptedMatch = std::function<void(const QString& gameId, int colour)>;
    // What the game server holds of a game: the figures of its row in the games list
    // (`GameTable::listed`) and when it ended (program clock), if it did; none for a
    // game it does not serve.
    struct GameFacts {
        std::shared_ptr<const Json> figures;  // an object
        std::optional<qint64> endedAtMs;
    };
    using GameLookup = std::function<std::optional<GameFacts>(const QString& gameId)>;
    // A teacher's places in `room` as its roster row shows them (定員, 空数; -1 for "―"),
    // none for a member who gives no lessons there.
    using PlacesLookup = std::function<std::optional<std::pair<qint64, qint64>>(qint64 memberId, qint64 room)>;
    // What a member's lesson application to the teacher of `teacherUid` buys; none, with
    // the refusal in `refusal`, when the lesson service does not take it.
    using LessonPlanner = std::function<std::optional<LessonPlan>(qint64 memberId, const QString& teacherUid,
                                                                  const Json& lesson, QString* refusal)>;
    // A lesson's game is about to be made for its pupil; false when it cannot be (its
    // place or its booking went meanwhile).
    using LessonBegun = std::function<bool(const QString& gameId, qint64 memberId, const LessonPlan& plan)>;
    // How long an ended game stays in the games list (marked finished), on the program's clock.
    static constexpr qint64 kEndedListedMs = 60'000;
    // How long the scripted opponent takes to confirm an offer, on the program's clock.
    static constexpr qint64 kScriptedConfirmMs = 1000;

    LobbyRooms(Send send, MemberBook& members);
    ~LobbyRooms();
    LobbyRooms(const LobbyRooms&) = delete;
    LobbyRooms& operator=(const LobbyRooms&) = delete;

    void setGameMaker(GameMaker maker) { _makeGame = std::move(maker); }
    // Added to the ids of the games that offers announce (0 unless set).
    void setGameIdBase(qint64 base) { _gameIdBase = base; }
    void setGameLookup(GameLookup lookup) { _gameLookup = std::move(lookup); }
    void setPlacesLookup(PlacesLookup lookup) { _placesLookup = std::move(lookup); }
    void setLessonPlanner(LessonPlanner planner) { _planLesson = std::move(planner); }
    void setLessonBegun(LessonBegun begun) { _lessonBegun = std::move(begun); }
    // A member who seeks while nobody else in the room does is offered a game against
    // `seat`, which no connection stands for: the member plays black, and the opponent
    // confirms a second after the offer and again a second after every change. None ends
    // it.
    void setScriptedOpponent(std::optional<LobbySeat> seat, ScriptedMatch matched = {});
    // The scripted opponent offers an online member a game at once, as if the member had
    // sought one; false without a scripted opponent or for a member not online.
    bool offerScripted(quint64 peer);
    // The members and games that no connection stands for, shown with the others.
    LobbyResidents& residents() { return _residents; }

    // A member comes online (again) in a room; the room's members get its roster.
    void enter(quint64 peer, const LobbySeat& member, std::optional<qint64> room);
    void leave(quint64 peer);
    // A game made outside the lobby's offers (a game against a scripted seat), seated
    // in room 0 like one the lobby made.
    void adopt(const QString& gameId, const LobbySeat& black, const LobbySeat& white);
    // A relay game of a venue in `room`, listed with its event title and, for the member
    // appointed to record it, "you_record".
    void adoptRecorded(const QString& gameId, qint64 room, const LobbySeat& black, const LobbySeat& white,
                       qint64 recorderId, const QString& eventTitle);
    // The games a member is still seated in, as "online_ok" lists them; a game that has
    // ended is listed without a colour, so the member's client gives its seat up.
    Json seatedGames(qint64 memberId) const;
    std::optional<qint64> roomOf(quint64 peer) const;
    // The peer of an online member, by user id.
    std::optional<quint64> peerOf(const QString& uid) const;
    // Moves an online member to another room, as the server may do on its own.
    void move(quint64 peer, qint64 room);

    // {"type": "list", …} for the member's room.
    Json list(quint64 peer) const;
    // {"type": "games", "games"} of a room (the member's own when none is named): the
    // games under way and those ended less than kEndedListedMs ago.
    Json games(quint64 peer, std::optional<qint64> room) const;

    void setConds(quint64 peer, const Json& conds);
    // The conditions this connection's session holds (none sent: an empty object).
    Json condsOf(quint64 peer) const;
    void seek(quint64 peer, const Json& conds);
    void cancel(quint64 peer);
    // An offer to the challenged member when it is free to play (not away, nor at a game
    // where only one may be played); a resident of the room that is free to play is
    // offered through the scripted opponent, in its own name. Anyone else is refused with
    // an error.
    // An application for a lesson (`lesson`, an object) that the lesson service takes makes
    // the game a lesson with the challenged member, who plays white, as its teacher
    // ("lesson_pro"): the pupil's main time is the minutes paid for (the teacher's clock
    // runs without a limit), the handicap and komi are the table's for the two ranks less
    // the reduction the pupil's conditions ask for. Its offer can be adjusted in nothing
    // but that reduction; a refused application is answered with an error.
    void challenge(quint64 peer, const QString& uid, const Json& conds, const Json* lesson = nullptr);
    // A seat the server keeps for an online member entered in an event of `room` (its own
    // room when none): "event_seat_ready" names the seat's game at once, and `seatInMs`
    // later on the program's clock the member is seated: the game is made with the member
    // as black against `opponentUid`, a resident of that room free to play, or the
    // scripted opponent when none is named, and its "matched" marks it as a seat
    // ("event_seat"). The game starts at its fixed time, `startInSec` after the seating
    // (through the fixed-start hook). In the lesson room a resident opponent is the
    // lesson's teacher. With `opponentLateSec`, the opponent comes to the game only that
    // long after the fixed start, so the game waits for a late player. Answers the game's
    // id; empty for a member not online, without a scripted opponent, or with no such
    // resident.
    QString keepSeat(quint64 peer, std::optional<qint64> room, qint64 seatInMs, int startInSec,
                     const QString& opponentUid = {}, int opponentLateSec = 0);
    // How a seat's game gets its fixed start.
    using FixedStart = std::function<void(const QString& gameId, int inSec)>;
    void setFixedStart(FixedStart fix) { _fixStart = std::move(fix); }
    void confirm(quint64 peer, qint64 oid);
    void decline(quint64 peer, qint64 oid);
    void extend(quint64 peer, qint64 oid);
    void adjust(quint64 peer, qint64 oid, const Json& changes);
    void setAway(quint64 peer, bool away);
    void setActivity(quint64 peer, const std::optional<QString>& state);
    void leaveGame(quint64 peer, const QString& game);
    // A line to the member's room, or only to the members whose user ids `to` names
    // (and back to the speaker).
    void chat(quint64 peer, const QString& text, const QStringList& to);

private:
    struct Presence;
    struct Offer;
    struct Game;
    // A lesson an offer stands for: what its application bought and the two ranks that
    // give its handicap.
    struct Lesson {
        LessonPlan plan;
        qint64 pupilRank = 0;
        qint64 teacherRank = 0;
    };

    void _sendList(qint64 room);
    // A member's figures as its roster row, its offers and its games show them.
    const MemberBook::Member* _record(const LobbySeat& seat) const { return _members.member(seat.memberId); }
    QString _rankLabel(const LobbySeat& seat) const;
    // The row of a game with the game server's figures laid over it; none once the game
    // has left the list.
    std::optional<Json> _listed(Json row, const QString& gameId) const;
    // Offers both sides a game (a side without a connection, `white` the scripted
    // opponent, hears nothing) and keeps the offer.
    Offer& _offer(quint64 black, const LobbySeat& blackSeat, quint64 white, const LobbySeat& whiteSeat, qint64 room,
                  const Json& conds, const std::optional<Lesson>& lesson = std::nullopt);
    Offer& _offerScripted(quint64 member, const Json& conds, const LobbySeat& opponent,
                          const std::optional<Lesson>& lesson = std::nullopt);
    // A change of a lesson's offer: the pupil's reduction, where the teacher accepts one;
    // anything else is answered with the agreed terms.
    void _adjustLesson(Offer& offer, quint64 peer, const Json& changes);
    // The rank number a seat plays under.
    qint64 _rankOf(const LobbySeat& seat) const;
    // Whether an online member takes a challenge now: not while away, nor while at a game
    // in a room where only one game may be played.
    static bool _takesChallenges(const Presence& member);
    // The seat of a resident of `room` who takes a challenge now (online or seeking).
    std::optional<LobbySeat> _residentSeat(qint64 room, const QString& uid) const;
    void _confirmScripted(Offer& offer);
    void _confirm(Offer& offer, bool black);
    // Makes the game an offer or a seat announced and lists it; none when the game server
    // could not. The scripted opponent, when it plays, takes white.
    std::shared_ptr<Game> _begin(const QString& id, qint64 room, const LobbySeat& black, const LobbySeat& white,
                                 const Json& conds, bool scriptedWhite);
    // "matched" of a game to one of its players, online or not.
    void _sendMatched(quint64 to, const Game& game, bool toBlack, bool eventSeat);
    Offer* _offerOf(quint64 peer, qint64 oid);
    void _toBoth(const Offer& offer, const Json& message);

    Send _send;
    MemberBook& _members;
    GameMaker _makeGame;
    GameLookup _gameLookup;
    PlacesLookup _placesLookup;
    LessonPlanner _planLesson;
    LessonBegun _lessonBegun;
    FixedStart _fixStart;
    std::optional<LobbySeat> _scripted;
    ScriptedMatch _scriptedMatch;
    QObject _timers;  // the context of the scripted opponent's delays
    LobbyResidents _residents;
    std::map<quint64, std::unique_ptr<Presence>> _present;  // by peer, in arrival order
    std::map<qint64, std::unique_ptr<Offer>> _offers;       // by oid
    QList<std::shared_ptr<Game>> _games;
    qint64 _nextOid = 1;
    qint64 _gameIdBase = 0;
};
