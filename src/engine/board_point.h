#pragma once

// A board point: column x from 0 at the left, row y from 0 at the top.
struct Pt {
    int x = 0;
    int y = 0;
    friend bool operator==(const Pt&, const Pt&) = default;
};
