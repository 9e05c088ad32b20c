#pragma once

#include "util/json/json_fwd.h"

#include <QtGlobal>

#include <optional>
#include <string>
#include <unordered_map>

// When the change that decided each place of the local store was made, by the system
// clock: a place is a key that changes set or remove, or one entry of a list kept under a
// key (the key, a line break, the entry). The times live in the store itself, under
// "kv_store_times", so that a change and its time are written in one locked change:
// {"held":{place: ms, …},"gone":{place: ms, …}}, each oldest first. A place keeps its time
// while it holds a value; of the places emptied, the newest 300 keep theirs.
class StoreTimes {
public:
    // The key under which the store keeps them; readers of the store never see it.
    static const std::string& key();
    // The times `map` keeps; none when it keeps none, or they do not read.
    static StoreTimes of(const Json& map);

    std::optional<qint64> at(const std::string& place) const;
    // A change made at `ms` decided `place`, which holds a value after it when `held`.
    void note(const std::string& place, qint64 ms, bool held);
    // Puts the times into `map`, or removes the key when there are none. A place whose key
    // has left the map holds nothing any more.
    void into(Json& map) const;

private:
    struct Time {
        qint64 ms = 0;
        bool held = false;
        quint64 order = 0;  // when noted, oldest first
    };
    std::unordered_map<std::string, Time> _times;
    quint64 _next = 0;
};
