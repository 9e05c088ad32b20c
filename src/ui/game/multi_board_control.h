#pragma once

#include <QString>

#include <functional>

// The board switcher that a host of several boards hands to each of its game rooms,
// shown in the room's progress strip. A callback left empty shows its button disabled.
struct MultiBoardControl {
    QString label;  // the board's number, "/" and the number of boards, as "2/3"
    std::function<void()> onPrev;
    std::function<void()> onNext;
    bool spread = false;  // the board is a cell of the spread view
    std::function<void()> onToggleSpread;
};
