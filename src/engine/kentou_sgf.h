#pragma once

#include "util/json/json.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The study record: a main line with its tree of variations, comments and marks, written
// as one SGF text; plus the record header the replay and study screens open with.
namespace kentou_sgf {

struct KtKifuHeader {
    std::optional<QString> roomLabel;
    std::optional<QString> black;
    std::optional<QString> white;
    Json komi;  // a number, or null
    int handicap = 0;  // 0 below two stones
    std::optional<QDateTime> date;
    int moveCount = 0;  // passes not counted
    Json result;        // {"reason", "winner", "margin", "by_no_plan"}, or null
    std::optional<QString> reText;
    std::optional<QString> eventTitle;
};

// One variation. A study move is a list [colour, x, y]: "B", "b" or 1 black, "W", "w" or
// 2 white.
struct KtSgfNode {
    QString id;      // "v1", "v2", ...
    QString parent;  // "R" for the main line
    QList<Json> moves;
    std::optional<int> fromMove;  // branches after this many of the parent's moves; null: at its end
    std::optional<QString> comment;  // written on the variation's last move
};

// The marks of one position.
struct KtSgfFigure {
    QMap<QString, QList<int>> marks;  // "MA", "SQ", "TR", "CR" → flat indices
    QMap<int, QString> labels;

    bool isEmpty() const;
};

// Figures are keyed "R:<n>" on the main line (0 before the first move) and by a
// variation's id for the position after its last move; main-line comments by move number;
// setup stones are [x, y] pairs.
QString kentouSgf(const QString& black, const QString& date, const QString& event,
                  const QMap<QString, KtSgfFigure>& figures, const QString& gameName,
                  const QString& info, const Json& komi, const QMap<int, QString>& mainComments,
                  const QList<Json>& mainMoves, const QList<KtSgfNode>& nodes,
                  const QString& result, const QList<Json>& setupBlack,
                  const QList<Json>& setupWhite, int size, const QString& white);

// "<title>_検討_YYYY_MMDD_HHMM", or "検討_YYYY_MMDD_HHMM" without a title.
QString kentouSgfName(const QDateTime& time, const QString& title);

// ";B[pd]"; an empty point for a pass or a point off the board; null for an empty list or
// a colour that is neither black nor white.
std::optional<QString> ktMoveSgf(const Json& move, int size);

}  // namespace kentou_sgf
