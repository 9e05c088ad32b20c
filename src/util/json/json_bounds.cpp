/*
 * Reads UTF-8 JSON into a tree while holding nesting depth and value count to the caller's bounds.
 * One event handler serves two readers: the fast scan runs first, and the library's parser takes
 * over when the scan ends unsure. A handler method returning false stops the reading, and the
 * partial tree is dropped.
 */
#include "util/json/json_bounds.h"

#include "util/json/json.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"

#include <optional>
#include <utility>

namespace kvjson {

namespace {

// Builds the tree as the library's parser does, within the bounds.
class BoundedTreeReader final : public nlohmann::json_sax<Json> {
public:
    explicit BoundedTreeReader(const Bounds& bounds) : _maxDepth(bounds.maxDepth), _budget(bounds.maxValues) {}

    bool null() override { return scalar(Json()); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override { return scalar(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override
    {
        // Keys cost nothing from the budget; only the member's value is counted.
        _tree.key(std::move(k));
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    Json take() { return _tree.take(); }

private:
    bool scalar(Json&& v)
    {
        // Charged before the tree grows: with maxValues 3, "[1,2]" fits (the list and two
        // numbers), while "[1,2,3]" stops at the 3.
        if (!_budget.take())
            return false;
        _tree.value(std::move(v));
        return true;
    }
    bool open(Json&& container)
    {
        // With maxDepth 1, the inner list of "[[]]" raises the depth to 2 and is refused.
        if (++_depth > _maxDepth || !_budget.take())
            return false;
        _tree.open(std::move(container));
        return true;
    }
    bool close()
    {
        // Gives the level back, so siblings don't add up: "[[],[]]" never goes deeper than 2.
        --_depth;
        _tree.close();
        return true;
    }

    const int _maxDepth;
    int _depth = 0;
    ValueBudget _budget;
    JsonTreeBuilder _tree;
};

}  // namespace

Json parseBounded(QByteArrayView utf8, const Bounds& bounds)
{
    // Held in an optional so that a second reading can start with a fresh depth, budget and tree.
    std::optional<BoundedTreeReader> reader(std::in_place, bounds);
    switch (scan(utf8, *reader)) {
    case ScanEnd::read:
        return reader->take();
    case ScanEnd::refused:
        return Json(Json::value_t::discarded);
    case ScanEnd::unsure:
        break;
    }
    // What the fast reader leaves to the library is read again from the start.
    reader.emplace(bounds);
    const char* begin = utf8.data();
    // A null view is discarded here, before the library sees the pointer.
    if (!begin || !Json::sax_parse(begin, begin + utf8.size(), &*reader))
        return Json(Json::value_t::discarded);
    return reader->take();
}

}  // namespace kvjson
