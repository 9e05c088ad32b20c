#pragma once

#include "util/json/json.h"

#include <QList>
#include <QString>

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
};
