#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <utility>

class RefTree;

// How the study screen names and numbers the lines and stones of a study.
namespace review_screen {

// The place of a reference line in the tree: its position among its siblings on each of
// its first four levels, "01-03-00-00"; "00-00-00-00" for the root and an unknown id.
QString ktRefCode(const RefTree& tree, const QString& id);
// The same code of a line's places on its first four levels (`RefNode::levels`).
QString ktRefCode(const std::array<int, 4>& levels);
// The line's 1-based position among its siblings and how many siblings follow it; [0, 0]
// for the root and an unknown id.
std::pair<int, int> ktRefCounts(const RefTree& tree, const QString& id);
// The move numbers of the stones that still stand on the flat board: point index → the
// number of the last move that put a stone of that colour there. Moves off the board are
// passed over.
QMap<int, int> ktNumberMap(const QList<Json>& moves, const QList<int>& board, int size);
// Whether the lesson's teacher plays the member's own colour (1 black, 2 white).
bool ktIsLessonTeacher(const QString& teacherSide, int colour);

}  // namespace review_screen

namespace korvane_kentou {

// The colour of the next move of a trial line, "B" or "W": the other colour than the last
// move's; white first when the line is empty and white begins.
QString nextTrialColor(const QList<Json>& moves, bool whiteFirst);

}  // namespace korvane_kentou
