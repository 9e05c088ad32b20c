#pragma once

#include <QString>

// The service's reference table from a rank difference d (held within 0 and 35) to
// handicap stones and komi on 19, 13 and 9 lines; any other size counts as 19.
// Stone count 0 means an even game, 1 black first without stones, 2 and more that many
// handicap stones.
namespace korvane_handicap {

int stonesForRef(int d, int size);
double komiInHandicapRef(int d, int size);

// The komi when `stones` are actually used: each rank the stones leave uncovered is
// made good by komi.
double komiForStonesRef(int d, int size, int stones);

// "6.5", "-4.5", "0.25": one decimal for multiples of 0.5, else two.
QString komiDisplay(double komi);

}  // namespace korvane_handicap
