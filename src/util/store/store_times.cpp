#include "util/store/store_times.h"

#include "util/json/json.h"
#include "util/store/store_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Places that hold a value are as many as the store's keys and the entries of its lists
// (a member's 1,000 unanswered rows); this many only when something else left entries
// behind that the store does not know to be gone.
constexpr std::size_t kHeldKept = 4'000;
// Emptied places keep their time a while: a change made before the removal, waiting in
// another copy or kept by one that left, must not bring the value back.
constexpr std::size_t kGoneKept = 300;

qint64 msOf(const Json& value)
{
    if (value.is_number_unsigned())
        return qint64(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<qint64>::max()));
    return value.get<qint64>();
}

std::string_view keyOf(std::string_view place)
{
    return place.substr(0, place.find('\n'));
}

}  // namespace

const std::string& StoreTimes::key()
{
    static const std::string name = "kv_store_times";
    return name;
}

StoreTimes StoreTimes::of(const Json& map)
{
    StoreTimes times;
    const Json* text = kvjson::member(map, key().c_str());
    if (!text || !text->is_string())
        return times;
    const Json record = store_json::parse(QByteArrayView(text->get_ref<const Json::string_t&>()));
    for (const bool held : {true, false}) {
        const Json* places = kvjson::member(record, held ? "held" : "gone");
        if (!places || !places->is_object())
            continue;
        for (const auto& [place, ms] : places->get_ref<const Json::object_t&>())
            if (ms.is_number_integer())
                times._times.insert_or_assign(place, Time{msOf(ms), held, times._next++});
    }
    return times;
}

std::optional<qint64> StoreTimes::at(const std::string& place) const
{
    const auto it = _times.find(place);
    return it == _times.end() ? std::nullopt : std::optional(it->second.ms);
}

void StoreTimes::note(const std::string& place, qint64 ms, bool held)
{
    _times.insert_or_assign(place, Time{ms, held, _next++});
}

void StoreTimes::into(Json& map) const
{
    if (_times.empty()) {
        map.erase(key());
        return;
    }
    std::vector<std::pair<const std::string*, const Time*>> inOrder;
    inOrder.reserve(_times.size());
    for (const auto& [place, time] : _times)
        inOrder.emplace_back(&place, &time);
    std::sort(inOrder.begin(), inOrder.end(), [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
    std::unordered_set<std::string_view> keys;
    for (const auto& [name, value] : map.get_ref<const Json::object_t&>())
        keys.insert(name);
    std::vector<std::pair<const std::string*, qint64>> held;
    std::vector<std::pair<const std::string*, qint64>> gone;
    for (const auto& [place, time] : inOrder)
        (time->held && keys.contains(keyOf(*place)) ? held : gone).emplace_back(place, time->ms);
    // Each place once: taken over in order without a search for each.
    const auto newest = [](const std::vector<std::pair<const std::string*, qint64>>& list, std::size_t kept) {
        Json places = Json::object();
        Json::object_t& members = places.get_ref<Json::object_t&>();
        for (std::size_t i = list.size() > kept ? list.size() - kept : 0; i < list.size(); ++i)
            members.emplace_back(*list[i].first, list[i].second);
        return places;
    };
    Json record = Json::object();
    record["held"] = newest(held, kHeldKept);
    record["gone"] = newest(gone, kGoneKept);
    map[key()] = kvjson::dump(record);
}
