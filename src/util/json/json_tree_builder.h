#pragma once

#include "util/json/json.h"

#include <string>
#include <utility>
#include <vector>

// Builds a JSON value from a parser's events, as the library's own tree parser does: a
// member met twice keeps its first place and its last value. Readers that take some
// values of a text straight into records build the rest of it here.
class JsonTreeBuilder {
public:
    // The key of the next member of the innermost open object.
    void key(std::string key) { _key = std::move(key); }
    // A finished value: the whole tree when nothing is open, else the next member or entry.
    void value(Json v);
    // A list or object whose members follow until close.
    void open(Json container);
    void close() { _open.pop_back(); }
    bool building() const { return !_open.empty(); }
    Json& root() { return _root; }
    Json take() { return std::exchange(_root, Json()); }

private:
    Json _root;
    std::vector<Json*> _open;  // the open containers, outermost first
    std::string _key;
};
