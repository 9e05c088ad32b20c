#pragma once

#include "net/study/ref_node.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The answer of an addition to the tree: the node's id, or the refusal text.
struct RefTreeAnswer {
    bool ok = false;
    QString id;
    QString error;
    // Refused because the tree holds all the lines or moves it may.
    bool full = false;
};

// The answer of a shortening: the line's id and how many of its own moves it kept, or the
// refusal text.
struct RefTreeCut {
    bool ok = false;
    QString id;
    int fromMove = 0;
    QString error;
};

// The tree of a study's reference lines under the root "R". Ids are unique, "R" is
// always there, and no node is ever removed; new lines get the ids "v1", "v2", … from a
// counter that never falls below the number of any "v<N>" taken in. It holds at most
// study_bounds::kMaxRefLines lines of study_bounds::kMaxTreeMoves moves in all, and
// refuses a line beyond them.
class RefTree {
public:
    RefTree();
    RefTree(RefTree&&) noexcept;
    RefTree& operator=(RefTree&&) noexcept;
    ~RefTree();

    // The highest N of the ids "v<N>" issued or taken in so far.
    qint64 counter() const { return _counter; }
    RefNode& root() { return *_root; }
    const RefNode& root() const { return *_root; }
    // The own moves of every line together, as the lines took them in (a line cut short
    // by truncateVariation gives back what it lost).
    qsizetype moveCount() const { return _moveCount; }
    // Every node, the root first, in the order it was added.
    const QList<RefNode*>& nodes() const { return _order; }
    // The node of that id, or nullptr.
    RefNode* node(const QString& id) const { return _byId.value(id); }
    // Rises with every change other than an added line: a line cut short, or the whole
    // tree replaced by another one moved in. A view that keeps rows of the tree takes it
    // whole again then, and only adds the new lines otherwise.
    quint64 edits() const { return _edits; }

    // A new line under the next id "v<N>"; refused when the parent is unknown.
    RefTreeAnswer addVariation(const QString& parentId, const QList<Json>& moves, std::optional<int> fromMove,
                               const QString& comment = {});
    // A line under the given id; an id already known answers ok and changes nothing (the
    // first node under an id wins); refused when the parent is unknown.
    RefTreeAnswer addNodeWithId(const QString& id, const QString& parentId, const QList<Json>& moves,
                                const QString& comment, std::optional<int> fromMove);

    // Cuts the line's own moves to their first `count` (held within 0 and their number);
    // the lines under it stay. Refused for the root and an unknown id. Lines are cut here
    // only, never through their moves.
    RefTreeCut truncateVariation(const QString& id, qint64 count);

    // Navigation; none for an unknown id or where there is no such node.
    std::optional<QString> downFirst(const QString& id) const;  // the first child
    std::optional<QString> upFirst(const QString& id) const;    // the first sibling of the parent
    std::optional<QString> sameFirst(const QString& id) const;  // the first sibling
    std::optional<QString> sameLast(const QString& id) const;   // the last sibling

    // {"nodes": [every node but the root, in the order it was added]}.
    Json toJson() const;

private:
    // Refused when one more line of `moves` moves would pass the tree's bounds.
    bool _full(qsizetype moves) const;
    RefNode* _add(const QString& id, RefNode* parent, const QList<Json>& moves, std::optional<int> fromMove,
                  const QString& comment);
    // The parent's children; the root alone for the root.
    QList<RefNode*> _siblings(RefNode* node) const;

    qint64 _counter = 0;
    quint64 _edits = 0;
    qsizetype _moveCount = 0;
    std::vector<std::unique_ptr<RefNode>> _owned;
    RefNode* _root = nullptr;
    QList<RefNode*> _order;
    QHash<QString, RefNode*> _byId;
};
