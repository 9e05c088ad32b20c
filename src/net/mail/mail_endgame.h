#pragma once

#include "engine/end_figure.h"
#include "util/json/json.h"

#include <QList>
#include <QString>

#include <optional>

// The endgame negotiation of a correspondence game. Point lists hold flat board indices
// as the server sent them, so a reader checks each against the board it applies it to.
struct MailEndgame {
    QString egState;  // negotiation, calculated, proposed, reopen_request; empty when absent
    QString scene;    // the step's name, such as "共同終局案作成"
    QList<int> dead;
    QList<int> inserted;
    std::optional<int> proposer;
    std::optional<Json> proposal;
    int disagreements = 0;
    bool canReopen = false;
    QList<int> calcPressed;  // colours that asked for the count
    std::optional<Json> calc;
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
    bool assentRequired = false;
    bool assented = false;
    bool everConfirmed = false;
    std::optional<Json> endIfIdle;
    QList<int> declined;  // colours that declined to reopen
    bool correcting = false;
    // The present step's identity; empty when the server gives none (the board builds
    // its own then).
    QString windowKey;
    std::optional<EndFigure> figBlack;
    std::optional<EndFigure> figWhite;

    // None when a list holds something other than integers or more than a board's points.
    static std::optional<MailEndgame> fromJson(const Json& object);
};
