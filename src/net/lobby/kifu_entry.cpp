/*
 * Reads the lobby's answers to a record search and a record view. Both go through
 * KifuEntry::fromJson, which fills gaps with defaults, so a thin row still gives an entry. A
 * search answer can be refused whole, while a view answer is returned in every case, with `entry`
 * left empty when the message holds no object for it.
 */
#include "net/lobby/kifu_entry.h"

#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"
#include "util/record/kifu_event_322.h"

#include <limits>

namespace {

// Narrows by clamping rather than wrapping: 3000000000 becomes 2147483647, and an absent value
// stays absent.
std::optional<int> kifuEntryInt(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    return int(qBound(qint64(std::numeric_limits<int>::min()), *value, qint64(std::numeric_limits<int>::max())));
}

}  // namespace

KifuEntry KifuEntry::fromJson(const Json& element)
{
    const LobbyFields f(element);
    KifuEntry e;
    e.kind = f.textOr("kind", {});
    e.side = f.textOr("side", {});
    e.room = f.integerOr("room", 0);
    e.when = f.textOr("when", {});
    e.black = f.textOr("black", {});
    e.white = f.textOr("white", {});
    e.bRank = f.integerOr("b_rank", 0);
    e.wRank = f.integerOr("w_rank", 0);
    e.gobansize = f.integerOr("gobansize", 19);
    e.gid = f.optionalText("gid");
    e.sgf = f.textOr("sgf", {});
    // A record that arrives with its text counts as having one even when the flag is missing or
    // false.
    e.hasSgf = f.flag("has_sgf") || !e.sgf.isEmpty();
    // Copied out of the message, which does not outlive the call; copies of the entry then share
    // this one read-only document.
    if (const Json* kentou = f.value("kentou"); kentou && kentou->is_object())
        e.kentou = std::make_shared<const Json>(*kentou);
    e.eventTitle = f.textOr("event_title", {});
    e.bRankLabel = f.textOr("b_rank_label", {});
    e.wRankLabel = f.textOr("w_rank_label", {});
    e.timeType = f.optionalInteger("time_type");
    e.readSeconds = f.optionalInteger("read_seconds");
    e.thinkTime = f.optionalInteger("think_time");
    e.thinkNumber = f.optionalInteger("think_number");
    e.resultReason = f.textOr("result_reason", {});
    e.byNoPlan = f.flag("by_no_plan");
    return e;
}

std::optional<Json> KifuEntry::conds() const
{
    // The arguments go in another order than the fields are declared: read seconds, think number,
    // think time, then type. All four are optional integers, so a swap would compile unnoticed.
    return kifu_event_322::ktCondsOfRecord(kifuEntryInt(readSeconds), kifuEntryInt(thinkNumber),
                                           kifuEntryInt(thinkTime), kifuEntryInt(timeType));
}

std::optional<KifuSearchResult> KifuSearchResult::fromJson(const Json& message)
{
    LobbyFields f(message);
    KifuSearchResult r;
    r.ok = f.flag("ok");
    r.error = f.optionalText("error");
    // Taken as sent, so it can differ from the number of rows kept below.
    r.count = f.integerOr("count", 0);
    if (const Json* results = f.list("results", lobby_bounds::kSearchResults)) {
        r.results.reserve(qsizetype(results->size()));
        // A row that cannot be read is passed over; the others stand.
        for (const Json& element : *results)
            if (element.is_object())
                r.results.append(KifuEntry::fromJson(element));
    }
    if (f.broken())
        return std::nullopt;
    return r;
}

KifuViewResult KifuViewResult::fromJson(const Json& message)
{
    const LobbyFields f(message);
    KifuViewResult r;
    r.ok = f.flag("ok");
    r.error = f.optionalText("error");
    if (const Json* entry = f.value("entry"); entry && entry->is_object())
        r.entry = KifuEntry::fromJson(*entry);
    return r;
}
