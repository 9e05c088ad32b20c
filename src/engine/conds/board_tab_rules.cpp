/*
 * Decides what the dropdowns of one board size offer and how a choice changes other fields of the
 * same record. The list functions take their ends from the record's current values, so lists must
 * be asked for again after a choose or reset function has run. The handicap hangs on the upper
 * range through the stone table, while a new time value only widens bounds.
 */
#include "engine/conds/board_tab_rules.h"

#include "engine/conds/setup_choices.h"
#include "engine/korvane_handicap.h"

#include <algorithm>

namespace setup_screen {
namespace {

constexpr qint64 boardTabWidestRange = 36;

// The most stones the table ever allows. A stored handicap beyond it (kept while the
// range allows no stones) shows as itself in front of the list, so the list need not
// run up to it.
qint64 boardTabMaxStones()
{
    return korvane_handicap::stonesForRef(boardTabWidestRange, 19);
}

}  // namespace

int tabStones(const BoardCondsCfg& cfg, int size)
{
    return kvStonesForRange(cfg.range, size);
}

void resetHandi(BoardCondsCfg& cfg, int size)
{
    const qint64 stones = tabStones(cfg, size);
    cfg.handiDesired = stones > 0 ? stones : 0;
    cfg.handiMin = stones > 0 ? 1 : 0;
    cfg.handiMax = stones > 0 ? stones : 0;
}

// A stored range outside 0 to 36 keeps the lists within those bounds; the stored value
// itself still shows in front.
QList<qint64> rangeMinChoices(const BoardCondsCfg& cfg)
{
    return _seq(0, std::clamp<qint64>(cfg.range, 0, boardTabWidestRange));
}

// Starting at the lower end keeps the range from crossing itself: with rangeMin 10 and range 20
// this list runs 10 to 36, and rangeMinChoices 0 to 20.
QList<qint64> rangeChoices(const BoardCondsCfg& cfg)
{
    return _seq(std::clamp<qint64>(cfg.rangeMin, 0, boardTabWidestRange), boardTabWidestRange);
}

void chooseRange(BoardCondsCfg& cfg, int size, qint64 range)
{
    // The range goes in first, as resetHandi looks up the stones from the record and would
    // otherwise follow the old range.
    cfg.range = range;
    resetHandi(cfg, size);
}

void resetRangeItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults, int size)
{
    cfg.rangeMin = defaults.rangeMin;
    cfg.range = defaults.range;
    // The handicap comes from this board's stones, not from the handicap fields of `defaults`.
    resetHandi(cfg, size);
}

QList<qint64> handiDesiredChoices(int stones)
{
    return _seq(1, std::max(stones, 1));
}

QList<qint64> handiMinChoices(const BoardCondsCfg& cfg)
{
    return _seq(1, std::min(std::max<qint64>(cfg.handiDesired, 1), boardTabMaxStones()));
}

// A desired count above the stones gives an empty list: 6 with 4 stones offers nothing, 3 offers 3
// and 4.
QList<qint64> handiMaxChoices(const BoardCondsCfg& cfg, int stones)
{
    return _seq(std::max<qint64>(cfg.handiDesired, 1), stones);
}

// With bounds 3 to 5, choosing 2 gives 2 to 5 and choosing 7 gives 3 to 7.
void chooseHandiDesired(BoardCondsCfg& cfg, qint64 stones)
{
    cfg.handiDesired = stones;
    cfg.handiMin = std::min(cfg.handiMin, stones);
    cfg.handiMax = std::max(cfg.handiMax, stones);
}

QString komiBoxText(const BoardCondsCfg& cfg, int size, qint64 stones)
{
    // The table holds differences within 0 and 35 and never more than 9 stones.
    const int d = int(std::clamp<qint64>(cfg.range, -1, boardTabWidestRange));
    const int used = int(std::clamp<qint64>(stones, -1, boardTabWidestRange));
    return korvane_handicap::komiDisplay(korvane_handicap::komiForStonesRef(d, size, used)) + QStringLiteral(" ")
         + QStringLiteral("目");
}

QList<qint64> secondsChoices()
{
    return _seq(0, 60, 5);
}

QList<qint64> minutesChoices()
{
    return _seq(5, 60, 5);
}

QList<qint64> countChoices()
{
    return _seq(0, 10);
}

// `field` has to name a value, not a bound, since fixRanges moves a lowest above its value back
// onto it. Main time 10 against a lowest of 20 pulls the lowest to 10.
void chooseTimeValue(BoardCondsCfg& cfg, qint64 BoardCondsCfg::*field, qint64 value)
{
    cfg.*field = value;
    cfg.fixRanges();
}

void resetNhkItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults)
{
    cfg.nhkByoyomi = defaults.nhkByoyomi;
    cfg.nhkByoyomiMin = defaults.nhkByoyomiMin;
    cfg.nhkByoyomiMax = defaults.nhkByoyomiMax;
    cfg.thinkTime = defaults.thinkTime;
    cfg.thinkTimeMin = defaults.thinkTimeMin;
    cfg.thinkTimeMax = defaults.thinkTimeMax;
    cfg.thinkNumber = defaults.thinkNumber;
    cfg.thinkNumberMin = defaults.thinkNumberMin;
    cfg.thinkNumberMax = defaults.thinkNumberMax;
}

void resetMochiItem(BoardCondsCfg& cfg, const BoardCondsCfg& defaults)
{
    cfg.mainMinutes = defaults.mainMinutes;
    cfg.mainMinutesMin = defaults.mainMinutesMin;
    cfg.mainMinutesMax = defaults.mainMinutesMax;
    cfg.byoyomi = defaults.byoyomi;
    cfg.byoyomiMin = defaults.byoyomiMin;
    cfg.byoyomiMax = defaults.byoyomiMax;
    cfg.byoyomiPeriods = defaults.byoyomiPeriods;
    cfg.byoyomiPeriodsMin = defaults.byoyomiPeriodsMin;
    cfg.byoyomiPeriodsMax = defaults.byoyomiPeriodsMax;
}

}  // namespace setup_screen
