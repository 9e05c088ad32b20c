#pragma once

#include "engine/end_figure.h"
#include "util/json/json.h"

#include <QList>
#include <QString>

#include <optional>

// The endgame negotiation inside a game state: marks, proposals, the count and the
// countdown of the present step. Board lists have the layout of GameState::board; the
// other lists hold flat indices or colours as the server sent them, so a reader checks
// each index against the board it applies it to.
struct EndgameSnapshot {
    QString egState = QStringLiteral("negotiation");  // negotiation, calculated, proposed, reopen_request, settled
    QString scene;  // who prepares the end proposal
    QList<int> dead;
    QList<int> inserted;  // points that need a defensive move (teire)
    std::optional<int> proposer;
    std::optional<Json> proposal;  // a result map
    int disagreements = 0;
    QList<int> calcPressed;
    std::optional<Json> calc;  // a result map
    std::optional<int> calcBy;
    bool calcCorrect = false;
    QList<int> calcBoard;
    QList<int> calcSeki;
    QList<int> calcDead;
    int calcDameLeft = 0;
    QList<int> proposalBoard;
    QList<int> proposalSeki;
    QList<int> proposalDead;
    int proposalDameLeft = 0;
    std::optional<int> timeLimit;  // seconds of the present step's countdown
    bool canReopen = false;
    QList<int> declined;
    bool assentRequired = false;
    bool assented = false;
    std::optional<Json> endIfIdle;
    bool correcting = false;
    QString windowKey;
    std::optional<QList<int>> threeSetBlack;
    std::optional<QList<int>> threeSetWhite;
    std::optional<EndFigure> threeSetFigBlack;
    std::optional<EndFigure> threeSetFigWhite;
    QList<int> soloOrder;

    // None when a strictly read key holds a value of another kind (which makes the whole
    // state unreadable).
    static std::optional<EndgameSnapshot> fromJson(const Json& object);

    // The order in which the two sides prepare their own proposals: exactly two distinct
    // colours, else empty.
    static QList<int> egSoloOrderOf332(const Json& value);
};
