#pragma once

#include "util/json/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <utility>

// The endgame negotiation of one game of the local service, from the stop of play to a
// result or to play resumed:
//
// - joint marking ("共同終局案作成"): each player marks the other's dead stones and
//   inserts stones of their own (teire); both press 完了 (propose) and the count is made;
//   either may ask to prepare an own proposal (solo_start) instead;
// - solo marking ("白方独自終局案作成", "黒方独自終局案作成"): one side marks both sides
//   alone, in the order of "solo_order" (white, then black, after a time-out);
// - "calculated": the side whose count it is presents it (confirm), revises it, or, after
//   joint marking, denies it (deny_calc), which starts the solo scenes;
// - "proposed": the other side assents first where a solo proposal or a correction needs
//   it, then approves (admit: the game ends) or denies (start_correct); a first denial
//   starts a correction (correct presents it), a later one ends the window;
// - "reopen_request": both press 再開 and play resumes, the side that asked first moving
//   second; both decline and a final round of marking begins, whose windows end the game.
//
// Every step is a window of its own ("window_key"), 120 s long (180 s to answer a request
// to resume play); marks inside a window keep it. A window that runs out goes on as its
// "end_if_idle" says: to the next scene, to the request to resume play, or to a result:
// a side that presented no proposal loses against one that did, both lose when nobody
// asked to resume play, the review board rules when both presented, and the game has no
// result when nobody presented one in the final round.
class EndgameTable {
public:
    static constexpr int kWindowSec = 120;
    static constexpr int kReopenSec = 180;

    struct Outcome {
        std::optional<QString> refusal;
        std::optional<Json> result;     // the game ends with this result
        std::optional<int> resumeTurn;  // play resumes; this colour moves
        // The prisoners of black and white once a count settles the game: those taken in
        // play and the dead stones taken off, as the score counts them.
        std::optional<std::pair<int, int>> captures;
    };

    // Play stopped on `board` after two passes. Untimed endgames (a relay game entered by
    // its recorder) have no windows that run out.
    void begin(const QList<int>& board, int size, double komi, int capBlack, int capWhite, bool timed);
    // The game ended some other way, or by the negotiation itself.
    void settle();
    bool running() const { return _begun && _egState != QStringLiteral("settled"); }
    // The step of the negotiation: "negotiation", "calculated", "proposed",
    // "reopen_request" or "settled".
    QString egState() const { return _egState; }

    // An endgame message of a player (colour 1 or 2), as its "type" names it.
    static bool knows(const QString& type);
    Outcome act(int colour, const QString& type, const Json& message);
    // The present window ran out.
    Outcome timeOut();

    // The present window's number and length in seconds, while one runs out.
    int window() const { return _window; }
    std::optional<int> timeLimit() const;

    // The "endgame" object of the state.
    Json json() const;

    // The sides whose step the negotiation waits for now: those still to press 完了 in
    // the joint marking, the side of an own scene, the owner of a count, the side that
    // answers a proposal or corrects it, those yet to answer a request to resume play.
    QList<int> actors() const;

    // Situations tests set that the negotiation reaches only by long roads: a proposal
    // that needs an assent, a correction under way, the right to resume play, and the
    // dame left open in the count and the proposal (none: as counted).
    void setAssentRequired(bool required) { _assentRequired = required; }
    void setCorrecting(bool correcting) { _correcting = correcting; }
    void setCanReopen(std::optional<bool> canReopen) { _canReopenSet = canReopen; }
    void setDameLeft(std::optional<int> dameLeft) { _dameLeftSet = dameLeft; }

private:
    struct Count {
        Json result;  // {"reason": "score", "winner", "margin"}
        double blackScore = 0;
        double whiteScore = 0;
        QList<int> board;
        int dameLeft = 0;
        int captured[3] = {0, 0, 0};  // prisoners of black [1] and white [2], the dead among them
    };

    Outcome _mark(int colour, const QString& type, const Json& message);
    Outcome _propose(int colour);
    Outcome _revise(int colour);
    Outcome _reopen(int colour);
    Outcome _decline(int colour);
    Outcome _windowEnds();
    Outcome _finish(const Json& result);
    void _calculate(std::optional<int> by, bool correction);
    void _present(int colour);
    void _startSolo(const QList<int>& order);
    void _askReopen(std::optional<int> by);
    void _finalRound();
    void _newWindow();
    std::optional<Json> _idleResult() const;
    bool _calcMine(int colour) const;
    int _soloColour() const;
    bool _joint() const;
    Count _count() const;
    Json _view(const Count& count) const;
    bool _reopenAllowed() const;

    bool _begun = false;
    bool _timed = true;
    QList<int> _board;
    int _size = 19;
    double _komi = 6.5;
    int _captured[3] = {0, 0, 0};  // prisoners taken by black [1] and white [2] in play

    QString _egState = QStringLiteral("negotiation");
    QString _scene;
    QList<int> _dead;
    QList<QPair<int, int>> _inserted;  // (point, the colour inserted)
    QList<int> _calcPressed;
    std::optional<Count> _calc;
    std::optional<int> _calcBy;
    bool _calcCorrect = false;
    std::optional<int> _proposer;
    std::optional<Count> _proposal;
    int _disagreements = 0;
    bool _assentRequired = false;
    bool _assented = false;
    bool _correcting = false;
    QList<int> _soloOrder;
    int _soloAt = 0;
    QList<int> _reopenAsked;
    QList<int> _declined;
    bool _final = false;
    bool _presented[3] = {false, false, false};
    int _window = 0;
    std::optional<bool> _canReopenSet;
    std::optional<int> _dameLeftSet;

    // What each side left of the endgame, saved with the record: the figure of the
    // proposal it presented, the position of the proposal it approved.
    std::optional<Json> _endFigure[3];
    std::optional<QList<int>> _endPosition[3];
};
