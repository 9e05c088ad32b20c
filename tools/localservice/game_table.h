#pragma once

#include "localservice/endgame_table.h"
#include "localservice/relay_clock.h"
#include "localservice/relay_endgame.h"
#include "util/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What a game of the local service is made with: the two seated members and the
// conditions of the match. The game's conditions map is `conds` with the figures below
// written over it, so what the game shows of its terms is what it runs.
struct GameSetup {
    qint64 blackId = 0;
    QString blackName;
    qint64 blackRank = 0;  // the rank number and label the state shows of each player
    QString blackRankLabel;
    qint64 whiteId = 0;
    QString whiteName;
    qint64 whiteRank = 0;
    QString whiteRankLabel;
    int size = 19;       // held within 2 and 25
    double komi = 6.5;
    int handicap = 0;    // 2 to 9 places that many stones and white moves first
    int mainSec = 600;
    int periods = 3;     // byo-yomi periods; thinking units under "nhk"
    int periodSec = 30;
    int extraSec = 0;    // seconds of one thinking unit under "nhk"
    QString timeMethod = QStringLiteral("mochi");
    Json conds = Json::object();
    std::optional<int> room;
    bool holdRelay = true;  // players' clock holds are relayed to the other lines
    bool movesSync = true;  // updates carry "moves_since"; "moves_sync" is answered
    bool relay = false;     // the moves are entered by a recorder at a venue
    // The member appointed to record the relay game (0 for none): the game waits for the
    // recorder's start, and the recorder's entries run its clocks and its result.
    qint64 recorderId = 0;
    QString eventTitle;  // the state's "event_title" when not empty
    // The players start the game: it waits ("pregame") until both have pressed 開始, or
    // kStartLimitSec after the first press. A handicap game whose terms ask for free
    // placement ("stone_mode" "free") then waits for black's stones ("setup"): placed one
    // by one where black likes, or all on the fixed points by 定型, or so once
    // kSetupLimitSec have passed; other handicap games begin with their stones on the
    // fixed points. Without it play begins at once, the handicap on its fixed points.
    bool startByPlayers = false;
    // With startByPlayers, an event game's fixed start this many seconds after the game is
    // made (GameTable::fixStart); -1 for none.
    int fixedStartSec = -1;
};

// One game of the local service: the board under the rules of play, the clocks as the
// players report their think times, the endgame negotiation (EndgameTable) to its
// result, and the state that the game link sends. Each accepted action answers the event of its
// "update" message; a refused one answers a Japanese text of the service.
class GameTable {
public:
    struct Act {
        std::optional<QString> refusal;
        QString event;
        Json detail;  // null, or the event's object
        bool movesChanged = false;
        int by = 0;  // who moved or passed, when not the sender
    };

    // How long the game waits after the first press of 開始, and for black's handicap stones.
    static constexpr int kStartLimitSec = 30;
    static constexpr int kSetupLimitSec = 30;
    // How long after an event game's fixed start its players may press 開始 before the game
    // starts by itself.
    static constexpr int kEventGraceSec = 60;
    // An event game that begins while a player has not come waits for that player: nobody
    // moves, and once kLateWaitSec have passed the late player's main time runs down at
    // kLateMult seconds a second, charged when the player comes (down to none left).
    static constexpr int kLateWaitSec = 60;
    static constexpr int kLateMult = 3;
    // How long a player's line may be lost in all, over the game: each state tells what
    // is left of it ("disc_remaining"), and the player loses by the line once nothing is.
    static constexpr int kLineLossSec = 300;

    GameTable(const QString& id, const GameSetup& setup);

    QString id() const { return _id; }
    const GameSetup& setup() const { return _setup; }
    // 1 or 2 for a seated member, else 0.
    int seatOf(qint64 memberId) const;
    int moveCount() const { return int(_moves.size()); }
    QString status() const { return _status; }
    // The colours that pressed 開始 while the game waits for its start.
    const QList<int>& startPressed() const { return _startPressed; }
    // Whether 開始 may be pressed now: not before an event game's fixed start, nor while
    // one of its players is away (the game starts by itself after the grace all the same).
    bool startEnabled() const;
    // Makes a game that waits for its players' start an event game that starts at a fixed
    // time, `inSec` from now: 開始 can be pressed from then on, for kEventGraceSec; false
    // for a game under way, or one a player has already started.
    bool fixStart(int inSec);
    // The result of an ended game.
    const std::optional<Json>& result() const { return _result; }
    int turn() const { return _turn; }
    const QList<int>& board() const { return _board; }
    int koPoint() const { return _koPoint; }

    // The message types of players' actions.
    static bool knows(const QString& type);
    // An action of a player (colour 1 or 2), as its message reads.
    Act act(int colour, const Json& message);
    // The ops of the recorder's entries.
    static bool recordKnows(const QString& op);
    // An entry of the appointed recorder ({"type": "rec", "op", …}).
    Act record(const Json& message);
    // The member who records the game now (0 for none); another may be appointed.
    qint64 recorder() const { return _recorderId; }
    void setRecorder(qint64 memberId) { _recorderId = memberId; }
    // The game ends as the service ends it when a player's line stays lost too long:
    // that player loses by "disconnect".
    Act loseByLine(int colour);
    // Whether a side plays without a time limit: the teacher's side of a lesson, which the
    // conditions' "lesson_pro" names.
    bool unlimited(int colour) const;
    // A lesson's pupil (colour 1 or 2, not the teacher's side that the conditions'
    // "lesson_pro" names) buys more main time while the game is played.
    Act extendLesson(int colour, int seconds);
    // The window numbered `window` ran out (nothing when another runs by now): an endgame
    // window, or the start's or the setup's limit.
    Act timeOut(int window);
    // The endgame negotiation (running while the status is "negotiation").
    const EndgameTable& endgame() const { return _endgameTable; }
    // The same, and a recorded game's endgame extras, for tests to set situations on.
    EndgameTable& endgame() { return _endgameTable; }
    RelayEndgame& relayEndgame() { return _relayEg; }
    // The window that runs out, while one does: its number and its seconds. Endgame
    // windows count up from 1; the start's limit is kStartWindow, the setup's kSetupWindow.
    // An event game's fixed start is kFixedStartWindow, the grace after it kGraceWindow.
    static constexpr int kStartWindow = -1;
    static constexpr int kSetupWindow = -2;
    static constexpr int kFixedStartWindow = -3;
    static constexpr int kGraceWindow = -4;
    std::optional<std::pair<int, int>> window() const;

    // A player who comes to an event game that waits for it late is charged its lateness;
    // a player who had come and leaves has lost its line from now on, and one who comes
    // back has spent that time of its allowance.
    void setPresent(int colour, bool present);
    // When the lost line of `colour` costs the game, on the monotonic clock; none while
    // the player's line stands, before the player came, and once the game is over.
    std::optional<qint64> lineLossAtMs(int colour) const;
    // Play waits for a player who had not come when the event game began.
    bool lateWaiting() const { return _lateSinceMs[1] || _lateSinceMs[2]; }
    bool present(int colour) const { return (colour == 1 || colour == 2) && _present[colour]; }
    // The observers on the game's lines, after those who watch without a line (the
    // service's own residents: {"name", "rank", "rank_label"} each).
    void setObservers(const QStringList& names) { _observers = names; }
    void setStandingObservers(const QList<Json>& observers) { _standingObservers = observers; }
    int observerCount() const { return int(_standingObservers.size() + _observers.size()); }
    // When the game ended, on the program's monotonic clock; none while it runs.
    std::optional<qint64> endedAtMs() const { return _endedAtMs; }
    // The game as a row of the lobby's games list shows it: its board, terms, moves,
    // watchers, end and the players' presence.
    Json listed() const;

    Json state() const;
    // The main line: {"moves", "size", "setup_black", "setup_white"}.
    Json honpu() const;
    // The moves numbered from `firstNo` (counted from 1) as "moves_since" entries.
    Json movesSince(int firstNo) const;

private:
    struct Move {
        int colour;
        int x;  // -1 for a pass
        int y;
    };

    Act _play(int colour, int x, int y, int elapsed);
    Act _pass(int colour, int elapsed);
    Act _finish(const QString& event, int by, const Json& result);
    Act _endgame(int colour, const QString& type, const Json& message);
    Act _endgameOutcome(const QString& event, int colour, const EndgameTable::Outcome& outcome);
    // The recorder's entries of a recorded game: play, pauses, consideration periods and
    // the result that waits for the recorder's confirmation.
    Act _recordPlay(const QString& op, const Json& message);
    Act _recordResult(const Json& message);
    Act _recordPending(const QString& op, const Json& message);
    // The recorder's endgame: a step for the side in "as", the start again, and the
    // stop of play taken back.
    Act _recordEndgame(const QString& op, const Json& message);
    void _holdResult(const Json& result, const QString& from);
    void _beginEndgame();
    // The players' start: a press of 開始, the handicap stones, the step to the next phase.
    Act _pressStart(int colour);
    Act _placeHandicap(int colour, int x, int y);
    Act _placeFixed(int by, const QString& event);
    Act _afterStart(int by, const QString& event);
    void _beginPlay();
    // How long a late player has kept the game waiting, and the main time it lost by now.
    qint64 _lateSec(int colour) const;
    int _lateCharge(int colour) const;
    bool _fixedStartPassed() const;
    // Seconds left of a limit that ends at `deadlineMs` on the monotonic clock.
    static int _secondsLeft(qint64 deadlineMs);
    Json _relay() const;
    void _spend(int colour, int elapsed);
    void _replay();
    Json _conds() const;
    static Act _refuse(const QString& text);
    static Json _number(double value);
    static const char* _side(int colour) { return colour == 1 ? "black" : "white"; }

    QString _id;
    GameSetup _setup;
    QList<int> _setupBlack;
    QList<int> _board;
    QList<Move> _moves;
    int _koPoint = -1;
    int _turn = 1;
    int _capBlack = 0;
    int _capWhite = 0;
    int _passesInRow = 0;
    QString _status = QStringLiteral("playing");
    std::optional<Json> _result;
    int _main[3] = {0, 0, 0};
    int _periods[3] = {0, 0, 0};
    bool _present[3] = {false, false, false};
    bool _arrived[3] = {false, false, false};
    QStringList _observers;
    QList<Json> _standingObservers;
    std::optional<qint64> _endedAtMs;
    std::optional<int> _noResultOffer;
    bool _paused = false;
    // The players' start: who pressed 開始, and when the start's or the setup's limit ends.
    QList<int> _startPressed;
    std::optional<qint64> _startDeadlineMs;
    std::optional<qint64> _setupDeadlineMs;
    std::optional<qint64> _fixedStartMs;  // an event game's start
    std::optional<qint64> _lateSinceMs[3];  // since when play waits for each late player
    std::optional<qint64> _downSinceMs[3];  // since when each player's line is lost
    qint64 _downMs[3] = {0, 0, 0};          // how long each player's line was lost before

    // A recorded game: its recorder, the venue's clocks, and the result entered and not
    // yet confirmed ({"result", "from", "was_paused"}).
    qint64 _recorderId = 0;
    RelayClock _clock;
    std::optional<Json> _recPending;

    // The endgame, while status is "negotiation" (and after it settled).
    bool _inEndgame = false;
    EndgameTable _endgameTable;
    RelayEndgame _relayEg;
};
