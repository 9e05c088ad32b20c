#include "util/json/json_tree_builder.h"

#include <utility>

void JsonTreeBuilder::value(Json v)
{
    if (_open.empty()) {
        _root = std::move(v);
        return;
    }
    Json& top = *_open.back();
    if (top.is_object())
        top[_key] = std::move(v);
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
        _open.push_back(&(top[_key] = std::move(container)));
    } else {
        top.push_back(std::move(container));
        _open.push_back(&top.back());
    }
}
