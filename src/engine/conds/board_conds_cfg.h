#pragma once

#include "util/json/json_fwd.h"

#include <QtGlobal>

// The match conditions of one board size: the opponent's rank range, the handicap and
// the two time controls, each time value with the lowest and highest the member accepts.
// The main-time fields hold minutes; their keys in a conditions map hold seconds.
// Operations change the record in place and return it, so they chain.
struct BoardCondsCfg {
    qint64 rangeMin = 0;  // opponent range in rank differences: lower end
    qint64 range = 0;     // upper end; decides the stones the table allows
    qint64 handiDesired = 0;
    qint64 handiMin = 0;
    qint64 handiMax = 0;
    qint64 nhkByoyomi = 0;  // seconds
    qint64 nhkByoyomiMin = 0;
    qint64 nhkByoyomiMax = 0;
    qint64 thinkTime = 0;  // seconds
    qint64 thinkTimeMin = 0;
    qint64 thinkTimeMax = 0;
    qint64 thinkNumber = 0;
    qint64 thinkNumberMin = 0;
    qint64 thinkNumberMax = 0;
    qint64 mainMinutes = 0;
    qint64 mainMinutesMin = 0;
    qint64 mainMinutesMax = 0;
    qint64 byoyomi = 0;  // seconds
    qint64 byoyomiMin = 0;
    qint64 byoyomiMax = 0;
    qint64 byoyomiPeriods = 0;
    qint64 byoyomiPeriodsMin = 0;
    qint64 byoyomiPeriodsMax = 0;

    static BoardCondsCfg def19();
    static BoardCondsCfg def9();

    // The board object of a conditions map read into a record, field by field: an
    // integer as it is, a real rounded, anything else the fallback's value; ranges then
    // widened to enclose their values. Without an object (null, or not an object) the
    // fallback comes back untouched.
    static BoardCondsCfg fromConds(const Json* board, const BoardCondsCfg& fallback);

    // The 23 keys, "range" first, then "range_min", then the table order; main times in
    // seconds.
    Json toBoardConds() const;

    // Brings the three handicap fields within 1 and the stones the table allows for
    // `range` on that board; nothing when the table allows none.
    BoardCondsCfg& fitStones(int size);
    // Correspondence games: 60 seconds of byo-yomi in both methods, ranges untouched.
    BoardCondsCfg& withMailByoyomi();
    // Widens each lowest and highest value to enclose its value; never narrows.
    BoardCondsCfg& fixRanges();

    bool operator==(const BoardCondsCfg&) const = default;
};

// The handicap stones the table allows for a rank range's upper end on a board size.
int kvStonesForRange(qint64 range, int size);
