#pragma once

#include "engine/board_point.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// The numbers the anticipation editor paints over its board: one per item of the current
// line that stands as a stone there now (two on one point after a capture).
namespace mail_game_core {

inline constexpr quint32 kAntNumberSelected = 0xFFE53935;
inline constexpr quint32 kAntNumberOnBlack = 0xFFFFFFFF;
inline constexpr quint32 kAntNumberOnWhite = 0xFF000000;

struct AntNumber {
    Pt point;
    int number = 0;  // the item's index + 1
    quint32 colour = kAntNumberOnWhite;
    friend bool operator==(const AntNumber&, const AntNumber&) = default;
};

// Passes, points off the board and points the board (size × size, else nothing at all)
// leaves empty get no number: a stored line is never used as an index unchecked.
QList<AntNumber> antNumbers(int size, const QList<int>& board, const QList<Pt>& line,
                            std::optional<int> selectedIndex);

}  // namespace mail_game_core
