#pragma once

// A plain, generic SGF writer of the kind general SGF libraries offer, as the yardstick
// of the program's own writers: a tree of nodes, each with its properties as lists of
// UTF-8 text values, built by the caller property by property and written depth first
// with every value escaped. The benchmarks time a record made both ways from the same
// data, on this side the caller's building of the tree and the writing, as a program
// using such a library does.

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct GenericSgfNode {
    std::vector<std::pair<std::string, std::vector<std::string>>> properties;
    std::vector<std::unique_ptr<GenericSgfNode>> children;

    // Sets a property's values, adding the property after the others when new.
    void set(const std::string& id, std::vector<std::string> values)
    {
        for (auto& [name, kept] : properties)
            if (name == id) {
                kept = std::move(values);
                return;
            }
        properties.emplace_back(id, std::move(values));
    }
    // Adds a value to a property, made when missing.
    void add(const std::string& id, std::string value)
    {
        for (auto& [name, kept] : properties)
            if (name == id) {
                kept.push_back(std::move(value));
                return;
            }
        properties.emplace_back(id, std::vector<std::string>{std::move(value)});
    }
    GenericSgfNode* addChild()
    {
        children.push_back(std::make_unique<GenericSgfNode>());
        return children.back().get();
    }
};

namespace generic_sgf {

// A point's two letters.
inline std::string point(int x, int y)
{
    return {char('a' + x), char('a' + y)};
}

inline void escapeInto(const std::string& value, std::string& out)
{
    for (const char c : value) {
        if (c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
}

inline void writeNode(const GenericSgfNode& node, std::string& out)
{
    out += ';';
    for (const auto& [id, values] : node.properties) {
        out += id;
        for (const std::string& value : values) {
            out += '[';
            escapeInto(value, out);
            out += ']';
        }
    }
    if (node.children.size() == 1) {
        writeNode(*node.children.front(), out);
        return;
    }
    for (const auto& child : node.children) {
        out += '(';
        writeNode(*child, out);
        out += ')';
    }
}

// The whole game tree as SGF text in UTF-8.
inline std::string write(const GenericSgfNode& root)
{
    std::string out = "(";
    writeNode(root, out);
    out += ')';
    return out;
}

}  // namespace generic_sgf
