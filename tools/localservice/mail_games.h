#pragma once

#include "engine/board_point.h"
#include "localservice/endgame_table.h"
#include "localservice/mail_check_script.h"
#include "localservice/mail_game_script.h"
#include "localservice/http_side.h"
#include "localservice/member_book.h"
#include "util/json/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

// The correspondence games: "/api/mail/games/<id>" (the state for a viewer, the players,
// ranks, start time, kind and the reader's seat) and its operations under the same path
// (start, play, pass, resign, arbitration, timeout, endgame, endgame_open,
// endgame_close, endgame_send, play_if_hit, pass_if_hit, attach_message), and
// "/api/mail/anticipation/check". Every path wants a correspondence token, and the
// operations want the seat of that token's member.
//
// A game is kept small: board, history, turn and captures under the rules of play, each
// side's main time less the seconds its moves report, no clock that runs by itself. A move
// or pass may carry anticipation lines (at most 8 of at most 8 points): when the
// opponent's next move meets a line's first point, the line's next point is played at
// once as the answer ("auto"), and so on down the line. The conditional move and pass
// take effect only when they meet such a line. Two passes in a row stop play for the
// endgame negotiation of EndgameTable, untimed, whose figures show their seki; a proposal
// confirmed there waits as "eg_mail_pending" until endgame_send presents it (and tells
// the other side, as a move does), and one admitted ends the game by agreement
// ("双方合意"), its settled record still shown.
class MailGames {
public:
    static constexpr int kMaxLines = 8;
    static constexpr int kMaxLinePoints = 8;
    static constexpr int kMainSeconds = 7 * 86'400;

    MailGames(HttpSide& side, MemberBook& members);

    // A new game between two members (their names in the correspondence service), black
    // to move, waiting for black's start; its id (ids count from 1, or from the base). `terms` are the agreed
    // time terms of a designated game ({"time_method", "main_time", "byoyomi",
    // "byoyomi_periods", "think_time", "think_number"}); without them the game has
    // kMainSeconds of main time and no byo-yomi.
    qint64 create(const QString& black, const QString& white, int size = 9, double komi = 6.5,
                  const QString& kind = QStringLiteral("free"), const Json& terms = Json());
    // Ids count from base + 1 for the games made from then on.
    void setIdBase(qint64 base) { _nextId = std::max(_nextId, base + 1); }
    // Sets what a game's snapshot shows, for tests (mail_game_stage.cpp): any of "size"
    // (2 … 25, emptying the board), "board" (size × size), "komi", "moves" (points [x, y]
    // played in turn under the rules, [-1, -1] a pass), "captures" {"1", "2"}, "clock"
    // {"black", "white": {"main", "periods"}, "consider_sec", "extra_sec", "time_method"},
    // "status" ("negotiation" begins the endgame) and "result". False, and nothing
    // changed, for an unknown game or a value that cannot be.
    bool stage(qint64 gameId, const Json& fields);
    // What tests script beyond the rules (a snapshot's fields, the moves a start reveals,
    // commits without a hit, refused time-outs, the endgame clock), and the calls made.
    MailGameScript& script() { return _script; }
    // What tests script on the anticipation check, and the bodies it received.
    MailCheckScript& checks() { return _checks; }
    // The messages attached to a game, in order, as they came: {"color", "body", "title"?}.
    QList<Json> attached(qint64 gameId) const;

    // What the mail room's lists and the other correspondence paths see of a game.
    struct Facts {
        qint64 id = 0;
        QString names[3];  // by colour
        QString kind;
        QString status;  // "playing", "negotiation" or "finished"
        int size = 0;
        int moves = 0;
        int turn = 1;           // the colour to move
        bool lastPass = false;  // the last move of the record is a pass
        QString startTime;
        QString endTime;  // empty while the game runs
        Json result;      // null while the game runs
        std::optional<int> egMailPending;
        double komi = 6.5;
        Json history = Json::array();  // the moves: {"color", "x", "y"} or {"color", "pass": true}
        QString timeMethod;            // "mochi", "nhk" or "unlimited"
        int mainTime = 0;              // the agreed main time in seconds
        int periods = 0;               // the agreed byo-yomi periods under "mochi"
        int byoyomi = 0;               // seconds
        int thinkTime = 0;             // seconds of a thinking unit under "nhk"
        int thinkNumber = 0;           // thinking units under "nhk"

        // The member's colour, 0 when the member has no seat.
        int colourOf(const QString& member) const;
        // The moves of the record without its passes, as its replay counts them.
        int stones() const;
    };
    std::optional<Facts> facts(qint64 gameId) const;
    // Called after each move or pass a member sends, with the answers its anticipation
    // met already played: the boxes keep the game's record row after it.
    void onMoved(std::function<void(const Facts&)> moved) { _moved = std::move(moved); }
    // Called when a confirmed endgame proposal is sent from the mail room, with the colour
    // of its sender: the boxes keep the game's record row after it, for the other side to
    // answer.
    void onProposed(std::function<void(const Facts&, int by)> proposed) { _proposed = std::move(proposed); }
    // Called when a game ends, with the colour of the member whose action ended it.
    void onEnded(std::function<void(const Facts&, int by)> ended) { _ended = std::move(ended); }
    // Called for each message attached to a game, with the colour of its writer: the
    // boxes deliver it to the opponent.
    using Attached = std::function<void(const Facts&, int colour, const QString& title, const QString& body)>;
    void onAttached(Attached attached) { _attachedTo = std::move(attached); }
    // How a finished game counts in the record of the player of `colour`, as the mail room
    // counts its finished games: 1 a win, -1 a loss, 0 a draw; none when it does not count
    // (a game held for a ruling or expired).
    static std::optional<int> outcomeFor(const Json& result, int colour);
    // The games in which the member holds a seat, oldest first.
    QList<Facts> gamesOf(const QString& member) const;

private:
    struct Game {
        qint64 id = 0;
        QString names[3];
        int size = 9;
        double komi = 6.5;
        QString kind;
        QString startTime;
        QString endTime;
        QList<int> board;
        int ko = -1;
        int turn = 1;
        int captures[3] = {0, 0, 0};
        int passStreak = 0;
        int main[3] = {0, kMainSeconds, kMainSeconds};
        int periods[3] = {0, 0, 0};
        int considerSec = 0;
        std::optional<int> extraSec;
        QString timeMethod = QStringLiteral("mochi");
        int mainAgreed = kMainSeconds;
        int periodsAgreed = 0;
        int thinkNumber = 0;
        bool started[3] = {false, false, true};
        QString status = QStringLiteral("playing");
        Json result;  // null while the game runs
        Json history = Json::array();
        QList<QList<Pt>> lines[3];  // each side's anticipation of the other's next moves
        EndgameTable endgame;
        std::optional<int> egMailPending;
        QList<Json> attached;
    };
    // The game and seat a request acts on, or the refusal to answer.
    struct Seat {
        Game* game = nullptr;
        int colour = 0;
        Json body;
        std::optional<LocalAnswer> refusal;
    };

    static Facts _factsOf(const Game& game);
    static void _agree(Game& game, const Json& terms);
    // Takes the seconds a move or a pass reports off the mover's clock: main time first,
    // then byo-yomi periods as the time method counts them. Time-outs are the client's to
    // report.
    static void _charge(Game& game, int colour, qint64 seconds);
    LocalAnswer _view(const LocalRequest& request);
    LocalAnswer _act(const LocalRequest& request);
    LocalAnswer _check(const LocalRequest& request);

    Seat _seat(const LocalRequest& request);
    LocalAnswer _start(Game& game, int colour);
    // A start that plays the scripted moves in turn and reveals them as they were given.
    LocalAnswer _startScripted(Game& game, int colour, const Json& events);
    LocalAnswer _move(Game& game, int colour, const Json& body, bool pass, bool onlyIfHit);
    LocalAnswer _finish(Game& game, int colour, Json result);
    LocalAnswer _endgame(Game& game, int colour, const Json& body);
    LocalAnswer _endgameSend(Game& game, int colour);

    // Plays one move or pass; false when the rules refuse it. Adds its event.
    bool _play(Game& game, int colour, Pt point, bool automatic, Json& events, QString* refusal = nullptr);
    // The answers of the anticipation lines to the move just played by `mover`; whether
    // the move met a line of the opponent.
    bool _answer(Game& game, int mover, Pt point, Json& events);
    Json _snapshot(const Game& game, std::optional<int> viewer, bool history) const;
    Json _played(const Game& game, int colour, bool hit, const Json& events) const;

    MemberBook& _members;
    std::function<void(const Facts&)> _moved;
    std::function<void(const Facts&, int)> _proposed;
    std::function<void(const Facts&, int)> _ended;
    Attached _attachedTo;
    MailGameScript _script;
    MailCheckScript _checks;
    QHash<qint64, Game> _games;
    qint64 _nextId = 1;
};
