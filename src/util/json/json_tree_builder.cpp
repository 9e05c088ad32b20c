#include "util/json/json_tree_builder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The member `key` of `object`, made null at its end when new. Its members are pairs of a
// constant key and a value, which the growth of their list copies rather than moves: the
// values are moved out over a growth and back, so that a list of thousands of rows under
// a member is never copied when another member follows it.
Json& memberOf(Json& object, const std::string& key)
{
    Json::object_t& members = *object.get_ptr<Json::object_t*>();
    for (auto& member : members)
        if (member.first == key)
            return member.second;
    if (members.size() == members.capacity()) {
        std::vector<Json> values;
        values.reserve(members.size());
        for (auto& member : members)
            values.push_back(std::move(member.second));
        members.reserve(std::max<std::size_t>(4, 2 * members.capacity()));
        for (std::size_t i = 0; i < values.size(); ++i)
            (members.begin() + std::ptrdiff_t(i))->second = std::move(values[i]);
    }
    members.emplace_back(key, Json());
    return members.back().second;
}

}  // namespace

void JsonTreeBuilder::value(Json v)
{
    if (_open.empty()) {
        _root = std::move(v);
        return;
    }
    Json& top = *_open.back();
    if (top.is_object())
        memberOf(top, _key) = std::move(v);
    else
        top.push_back(std::move(v));
}

void JsonTreeBuilder::open(Json container)
{
    if (_open.empty()) {
        _root = std::move(container);
        _open.push_back(&_root);
        return;
    }
    // Only the innermost open container grows, so the pointers below it stay valid.
    Json& top = *_open.back();
    if (top.is_object()) {
        _open.push_back(&(memberOf(top, _key) = std::move(container)));
    } else {
        top.push_back(std::move(container));
        _open.push_back(&top.back());
    }
}
