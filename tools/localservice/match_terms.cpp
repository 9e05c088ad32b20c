/*
 * Turns a loose match-conditions map into terms a game can run on. offered() and setupOf() both
 * pass through termsSettled(), which fills gaps and holds each term within its range, so an offer
 * and its game agree. The hold functions write over single terms of the caller's map and leave the
 * bounds to that later settling, so they must run before it. setupOf() fills in the board and
 * clock only; seat() adds the players afterwards.
 */
#include "localservice/match_terms.h"

#include "engine/korvane_handicap.h"
#include "localservice/local_ints.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"

#include <algorithm>

namespace {

// The figures that depend on the board; main and thinkTime are in seconds.
struct TermsTimes {
    qint64 main;
    qint64 thinkTime;
    qint64 thinkNumber;
};

// The member defaults by board size (the 9-line board plays shorter).
TermsTimes termsDefaults(qint64 size)
{
    return size == 9 ? TermsTimes{600, 60, 3} : TermsTimes{2400, 40, 7};
}

constexpr qint64 kTermsByoyomi = 30;
constexpr qint64 kTermsPeriods = 3;

// The outer clamp keeps the result in range whatever localInt answers, the fallback included.
qint64 termsInt(const Json& conds, const char* key, qint64 fallback, qint64 lo, qint64 hi)
{
    return std::clamp(localInt(conds, key, fallback, lo, hi), lo, hi);
}

// Every term written in, each held within the service's bounds.
Json termsSettled(const Json& conds)
{
    // Starting from a copy lets keys that are not terms, such as "lesson_pro", travel on into the
    // game's conditions. Anything but an object settles to the defaults alone.
    Json terms = conds.is_object() ? conds : Json::object();
    // Size comes first because it picks the time defaults: 9 gives 600 seconds of main time, 13
    // gives 2400.
    const qint64 size = termsInt(conds, "size", 19, 2, 25);
    const bool nhk = kvjson::stringOr(conds, "time_method") == QLatin1String("nhk");
    const TermsTimes defaults = termsDefaults(size);
    const Json* komi = kvjson::member(conds, "komi");
    terms["size"] = size;
    terms["komi"] = komi && komi->is_number() ? std::clamp(komi->get<double>(), -100.0, 100.0) : 6.5;
    terms["handicap"] = termsInt(conds, "handicap", 0, 0, 9);
    terms["time_method"] = nhk ? "nhk" : "mochi";
    terms["main_time"] = nhk ? 0 : termsInt(conds, "main_time", defaults.main, 0, 6 * 3600);
    terms["byoyomi"] = termsInt(conds, "byoyomi", kTermsByoyomi, 0, 600);
    // Only the chosen method's own figures are written. Those of the other method stay as the map
    // had them, so a reader must look at "time_method" first.
    if (nhk) {
        terms["think_time"] = termsInt(conds, "think_time", defaults.thinkTime, 0, 600);
        terms["think_number"] = termsInt(conds, "think_number", defaults.thinkNumber, 0, 20);
    } else {
        terms["byoyomi_periods"] = termsInt(conds, "byoyomi_periods", kTermsPeriods, 0, 20);
    }
    return terms;
}

}  // namespace

namespace match_terms {

Json offered(const Json& conds)
{
    Json wishes = conds.is_object() ? conds : Json::object();
    // Copied over before settling, so it gets the bounds of "byoyomi": 900 becomes 600. setupOf()
    // does not read "nhk_byoyomi".
    if (const Json* nhkByoyomi = kvjson::member(wishes, "nhk_byoyomi");
        nhkByoyomi && kvjson::stringOr(wishes, "time_method") == QLatin1String("nhk"))
        wishes["byoyomi"] = *nhkByoyomi;
    return termsSettled(wishes);
}

void holdRoomTerms(Json& conds, qint64 room)
{
    const KvRoomSpec* spec = korvane_rooms::kvRoomById(int(room));
    if (!spec || spec->key != QLatin1String("porume") || !conds.is_object())
        return;
    conds["time_method"] = "mochi";
    conds["main_time"] = 0;
    conds["byoyomi"] = 5;
    conds["byoyomi_periods"] = 1;
    // termsSettled() keeps keys it does not write, so the other method's figures would otherwise
    // stay in the conditions.
    conds.erase("think_time");
    conds.erase("think_number");
    conds.erase("nhk_byoyomi");
}

// Say the table gives 4 stones: downMax is 3. A reduction of 2 places 2 stones; one of 3 leaves a
// single stone, which counts as handicap 0. Both play with komi 0. With fewer than 2 table stones
// no reduction is possible.
LessonHandicap lessonHandicap(qint64 pupilRank, qint64 teacherRank, int size, qint64 down)
{
    // A pupil ranked level with or above the teacher counts as difference 0.
    const int d = int(std::clamp<qint64>(teacherRank - pupilRank, 0, 35));
    const int stones = korvane_handicap::stonesForRef(d, size);
    LessonHandicap h;
    h.downMax = stones >= 2 ? std::min(3, stones - 1) : 0;
    h.down = int(std::clamp<qint64>(down, 0, h.downMax));
    const int placed = stones - h.down;
    h.handicap = placed >= 2 ? placed : 0;
    h.komi = h.down > 0 ? 0.0 : korvane_handicap::komiInHandicapRef(d, size);
    return h;
}

void holdLessonHandicap(Json& conds, qint64 pupilRank, qint64 teacherRank, qint64 down)
{
    if (!conds.is_object())
        conds = Json::object();
    // The size is read with the same default and bounds as in termsSettled(), so the handicap
    // belongs to the board that is played.
    const LessonHandicap h =
        lessonHandicap(pupilRank, teacherRank, int(termsInt(conds, "size", 19, 2, 25)), down);
    conds["lesson_pro"] = "white";
    conds["handicap"] = h.handicap;
    conds["komi"] = h.komi;
    // The erase matters when the same map is held again: a reduction written earlier must not
    // outlive a later call without one.
    if (h.down > 0)
        conds["handi_down"] = h.down;
    else
        conds.erase("handi_down");
}

void holdLessonTime(Json& conds, qint64 minutes)
{
    if (!conds.is_object())
        conds = Json::object();
    conds["time_method"] = "mochi";
    // Seconds, not bounded here: 30 minutes give 1800, and termsSettled() later caps the figure at
    // 21600.
    conds["main_time"] = minutes * 60;
    for (const char* nhkOnly : {"think_time", "think_number", "nhk_byoyomi"})
        conds.erase(nhkOnly);
}

GameSetup setupOf(const Json& conds)
{
    const Json terms = termsSettled(conds);
    GameSetup setup;
    setup.conds = terms;
    setup.size = int(terms["size"].get<qint64>());
    setup.komi = terms["komi"].get<double>();
    setup.handicap = int(terms["handicap"].get<qint64>());
    setup.timeMethod = kvjson::toQString(terms["time_method"].get<std::string>());
    setup.mainSec = int(terms["main_time"].get<qint64>());
    setup.periodSec = int(terms["byoyomi"].get<qint64>());
    const bool nhk = setup.timeMethod == QLatin1String("nhk");
    // termsSettled() is sure to write only the key of the method in force, so the key has to be
    // chosen by method.
    setup.periods = int(terms[nhk ? "think_number" : "byoyomi_periods"].get<qint64>());
    setup.extraSec = nhk ? int(terms["think_time"].get<qint64>()) : 0;
    return setup;
}

void seat(GameSetup& setup, const MemberBook& members, qint64 blackId, qint64 whiteId)
{
    if (const MemberBook::Member* black = members.member(blackId)) {
        setup.blackId = black->id;
        setup.blackName = black->name;
        setup.blackRank = black->rank;
        setup.blackRankLabel = MemberBook::rankLabel(black->rank);
    }
    if (const MemberBook::Member* white = members.member(whiteId)) {
        setup.whiteId = white->id;
        setup.whiteName = white->name;
        setup.whiteRank = white->rank;
        setup.whiteRankLabel = MemberBook::rankLabel(white->rank);
    }
}

}  // namespace match_terms
