#pragma once

#include "util/json/json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class RefTree;

// One line of a study's tree: the root "R" stands for the real game; every other node is
// a reference line (参考図) that branches from its parent's line. Its moves, branching
// point and comment belong to whoever edits the study; its place in the tree is the
// tree's.
class RefNode {
public:
    explicit RefNode(const QString& id, RefNode* parent = nullptr, const QList<Json>& moves = {},
                     std::optional<int> fromMove = std::nullopt, const QString& comment = {});
    RefNode(const RefNode&) = delete;
    RefNode& operator=(const RefNode&) = delete;

    const QString& id() const { return _id; }
    // None for the root only.
    RefNode* parent() const { return _parent; }
    // In the order in which they were added.
    const QList<RefNode*>& children() const { return _children; }
    // The 1-based place among the parent's children; 0 for the root. Children are only
    // ever added at the end, so a node keeps its place.
    int position() const { return _position; }
    // The places among their siblings of the node and its ancestors on the first four
    // levels from the root down, 0 on the levels below the node; kept from the node's
    // making, so that naming a line never walks the tree.
    const std::array<int, 4>& levels() const { return _levels; }

    // The line's own moves, each a list [colour, x, y]; only ever cut short.
    QList<Json> moves;
    // How many moves of the parent's line come before the own moves; none: all of them.
    std::optional<int> fromMove;
    QString comment;

    // {"id", "parent" (null for the root), "moves", "from_move" (null when none), "comment"}.
    Json toJson() const;

private:
    friend class RefTree;

    QString _id;
    RefNode* _parent;
    QList<RefNode*> _children;
    int _position = 0;
    int _depth = 0;
    std::array<int, 4> _levels{};
};
