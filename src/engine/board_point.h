#pragma once

// The most lines a board has: as many as a record can name (SGF letters reach 52); the
// service plays 19, 13 and 9. Lists of a board's points from outside hold no more.
inline constexpr int kMaxBoardLines = 52;
inline constexpr int kMaxBoardPoints = kMaxBoardLines * kMaxBoardLines;

// A board point: column x from 0 at the left, row y from 0 at the top.
struct Pt {
    int x = 0;
    int y = 0;
    friend bool operator==(const Pt&, const Pt&) = default;
};
