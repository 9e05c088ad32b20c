#pragma once

#include "engine/board_point.h"
#include "localservice/game_table.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class GameSide;

// One seat of a game of the local service played by the service itself, so that a single
// client can play a whole game: it takes the seat as a present player, and plays, passes
// or resigns when told, at once or as its turn comes; in the endgame it answers each step
// as told (or never, when told nothing). A game that its players start finds it ready: it
// presses 開始 as soon as it may once its opponent has come to the game and, as black,
// takes the fixed handicap placement. Its actions reach every line as the updates of a
// player's actions do. Leaving (or destroying the seat) shows the player as gone.
class ScriptedSeat : public QObject {
    Q_OBJECT
public:
    // One step of the script, taken on the seat's turn after `thinkMs` on the program's
    // clock; the think time goes to the server in whole seconds.
    struct Step {
        enum class Kind { play, pass, resign, any, scatter };
        Kind kind = Kind::any;
        int x = -1;
        int y = -1;
        qint64 thinkMs = 0;

        static Step play(int x, int y, qint64 thinkMs = 0) { return {Kind::play, x, y, thinkMs}; }
        static Step pass(qint64 thinkMs = 0) { return {Kind::pass, -1, -1, thinkMs}; }
        static Step resign(qint64 thinkMs = 0) { return {Kind::resign, -1, -1, thinkMs}; }
        // The first free point the rules allow, else a pass.
        static Step any(qint64 thinkMs = 0) { return {Kind::any, -1, -1, thinkMs}; }
        // A free point the rules allow, looked for from a place that changes with every
        // move, so that the stones spread over the board; else resignation.
        static Step scatter(qint64 thinkMs = 0) { return {Kind::scatter, -1, -1, thinkMs}; }
    };

    // The point a scatter step of `colour` plays in the game as it stands, if any.
    static std::optional<Pt> scatterPoint(const GameTable& game, int colour);

    ScriptedSeat(GameSide& side, const QString& gameId, int colour, QObject* parent = nullptr);
    ~ScriptedSeat() override;

    QString gameId() const { return _gameId; }
    int colour() const { return _colour; }

    // At once, whoever's turn it is; each answers the service's refusal, if any.
    std::optional<QString> play(int x, int y, int elapsedSec = 0);
    std::optional<QString> pass(int elapsedSec = 0);
    std::optional<QString> resign();

    // Steps taken one by one, each on a turn of the seat.
    void queue(const Step& step);
    int queued() const { return int(_script.size()); }
    // With nothing queued, every turn of the seat is answered by this step.
    void setAutoStep(std::optional<Step> step);

    // One answer of the endgame: the message sent once the negotiation reaches `atStep`
    // ("negotiation", "calculated", "proposed", "reopen_request"), `thinkMs` after it;
    // an answer the service refuses is tried again at the next update.
    struct EgAnswer {
        QString atStep;
        Json message;
        qint64 thinkMs = 0;
    };
    // Answers taken one by one, in order.
    void answerEndgame(const QString& atStep, const Json& message, qint64 thinkMs = 0);
    int endgameAnswersLeft() const { return int(_egAnswers.size()); }
    // Any action of the seat's player at once (an endgame mark, a no-result answer …).
    std::optional<QString> act(const Json& message);
    // Every refusal the seat met, the newest last.
    QStringList refusals() const { return _refusals; }

    void leave();

private:
    void _onUpdated(const QString& gameId);
    void _take(const Step& step);
    void _answerEndgame();
    void _start();
    std::optional<QString> _act(const char* type, int elapsedSec, int x = -1, int y = -1);

    GameSide& _side;
    QString _gameId;
    int _colour;
    bool _seated = true;
    QList<Step> _script;
    std::optional<Step> _autoStep;
    QStringList _refusals;
    Timer _turnTimer;
    QList<EgAnswer> _egAnswers;
    Timer _egTimer;
    bool _startPending = false;
};
