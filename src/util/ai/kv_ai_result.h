#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <optional>

using KvAiReals = QList<std::optional<double>>;

// One candidate move of the AI: the point (-1 when unreadable), its win rate and lead,
// the line that follows it, and its difference from the move played. "visits" is ignored.
struct KvAiCand {
    int x = -1;
    int y = -1;
    std::optional<double> wr;
    std::optional<double> lead;
    QList<QPoint> pv;
    std::optional<double> dWr;
    std::optional<double> dLead;

    static KvAiCand fromJson(const Json& object);
};

// One analysed position: t moves played before it, the colour of the move played there,
// that move's win rate and lead, and the AI's candidates in the service's order.
struct KvAiPos {
    int t = 0;
    QString c = QStringLiteral("B");
    std::optional<double> actualWr;
    std::optional<double> actualLead;
    QList<KvAiCand> cands;

    static KvAiPos fromJson(const Json& object);
};

// A good move (its number) and its margin in points over the AI's second choice.
struct KvAiGood {
    int m = 0;
    std::optional<double> gap;

    static KvAiGood fromJson(const Json& object);
};

// The answer to one question: where it was asked (position t, candidate line or -1, move
// k of that line), the questioned move's colour, the side the answer is seen from, the
// colour of the AI's replies, the way from the position to the question, the questioned
// point, its evaluation and difference from the AI's choice, and the AI's replies.
struct KvAiQAnswer {
    int t = 0;
    int line = -1;
    int k = 0;
    QString c = QStringLiteral("B");
    QString side = QStringLiteral("B");
    QString replyColor = QStringLiteral("W");
    QList<QPoint> base;
    QPoint move{0, 0};
    std::optional<double> wr;
    std::optional<double> lead;
    std::optional<double> dWr;
    std::optional<double> dLead;
    QList<KvAiCand> reply;

    static KvAiQAnswer fromJson(const Json& object);
};

// Average loss per move in points of one side: overall, opening, middle game, endgame.
using KvAiAvgRow = std::array<std::optional<double>, 4>;
struct KvAiAverages {
    KvAiAvgRow b;
    KvAiAvgRow w;
};

// The answer of a job.
struct KvAiResult {
    QString type = QStringLiteral("A");
    QString side = QStringLiteral("B");
    KvAiReals graphWr;
    KvAiReals graphLead;
    KvAiReals lossWr;
    KvAiReals lossLead;
    QList<int> bad;
    QList<int> good;
    QList<KvAiPos> pos;
    QList<KvAiGood> goodPos;
    QList<KvAiQAnswer> questions;
    std::optional<KvAiAverages> avg;  // none: the empty averages map

    // The first position whose t is `t`, else none.
    const KvAiPos* posAt(int t) const;
    static KvAiResult fromJson(const Json& object);
};
