#pragma once

#include "localservice/game_table.h"
#include "localservice/lesson_plan.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

// The terms a game of the local service is played by, read from a match-conditions map:
// the board size, komi, handicap, the time method and that method's figures ("main_time",
// "byoyomi", "byoyomi_periods"; for "nhk" "byoyomi", "think_time", "think_number").
// A figure the map leaves out takes the member defaults of its board size, so what an
// offer shows is what the game then runs.
namespace match_terms {

// The conditions an offer carries: the given map with every term written in, the ones
// it gave held within the service's bounds. Under "nhk" the seeker's "nhk_byoyomi" is
// the byo-yomi offered.
Json offered(const Json& conds);

// Writes over `conds` the terms that `room` fixes whatever the players ask: the kids room
// (ぽるめ対局室) plays five seconds a move without main time. Other rooms fix nothing.
void holdRoomTerms(Json& conds, qint64 room);

// The handicap and komi of a lesson on `size` lines: the table's for the rank difference
// of teacher and pupil, less `down` stones of reduction, held within what the table's
// stones allow (black still moves first). A reduced lesson plays without komi.
struct LessonHandicap {
    int handicap = 0;  // stones placed: 2 and more, else 0
    double komi = 6;
    int down = 0;      // the reduction applied
    int downMax = 0;   // the most a reduction may take off
};
LessonHandicap lessonHandicap(qint64 pupilRank, qint64 teacherRank, int size, qint64 down);

// Makes `conds` a lesson's with the pupil black: the teacher white ("lesson_pro"), the
// handicap and komi of lessonHandicap, and the reduction as "handi_down" when one applies.
void holdLessonHandicap(Json& conds, qint64 pupilRank, qint64 teacherRank, qint64 down);
// The pupil's main time is the minutes paid for, by the ordinary method.
void holdLessonTime(Json& conds, qint64 minutes);

// The game of those conditions (as an offer carried them, adjustments included): the
// board, the clock and the terms themselves as the game's conditions map.
GameSetup setupOf(const Json& conds);

// Seats two members of the book in the game, with their names and ranks as the book
// holds them (an id the book does not know leaves its seat as it was).
void seat(GameSetup& setup, const MemberBook& members, qint64 blackId, qint64 whiteId);

}  // namespace match_terms
