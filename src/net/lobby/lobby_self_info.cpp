/*
 * Reads the member's own results, paid days and room counts out of a list message. Two field
 * readers, one over the stats and one over the whole message, note bad numbers as they go, and the
 * room counts are checked by hand. The verdict falls once at the end, so the caller gets a
 * complete record or none.
 */
#include "net/lobby/lobby_self_info.h"

#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

std::optional<LobbySelfInfo> LobbySelfInfo::fromList(const Json& message, bool* broken)
{
    const Json* stats = kvjson::member(message, "self_stats");
    const Json* counts = kvjson::member(message, "room_counts");
    const bool statsObject = stats && stats->is_object();
    const bool countsObject = counts && counts->is_object();
    if (!statsObject && !kvjson::member(message, "fee_days") && !countsObject)
        return std::nullopt;

    // Stands in for missing stats, so that the reads below run the same way and leave zeros.
    const Json emptyStats = Json::object();
    LobbyFields s(statsObject ? *stats : emptyStats);
    LobbyFields f(message);
    LobbySelfInfo info;
    info.win = s.numberOr("win", 0);
    info.lose = s.numberOr("lose", 0);
    info.jigo = s.numberOr("jigo", 0);
    info.totalWin = s.numberOr("total_win", 0);
    info.totalLose = s.numberOr("total_lose", 0);
    info.totalJigo = s.numberOr("total_jigo", 0);
    info.feeDays = f.number("fee_days");
    // More rooms than the service has break the counts as a value of the wrong kind does.
    bool countsBroken = countsObject && counts->size() > std::size_t(lobby_bounds::kRooms);
    // The size is checked first, which keeps the reservation within kRooms.
    if (countsObject && !countsBroken) {
        info.roomCounts.reserve(qsizetype(counts->size()));
        for (auto it = counts->begin(); it != counts->end(); ++it) {
            const std::optional<qint64> room = lobby_fields::decimalInteger(kvjson::toQString(it.key()));
            // Skipped before the kind is checked: {"12": 5, "abc": "x", "13": null} gives only 12
            // → 5 and breaks nothing.
            if (!room || it.value().is_null())
                continue;
            if (!it.value().is_number()) {
                countsBroken = true;
                break;
            }
            if (const std::optional<qint64> count = lobby_fields::truncated(it.value()))
                info.roomCounts.insert(*room, *count);
        }
    }
    if (s.broken() || f.broken() || countsBroken) {
        // The flag is only ever raised here, so the caller must clear it beforehand.
        if (broken)
            *broken = true;
        return std::nullopt;
    }
    return info;
}
