/*
 * Owns the lines of a study and finds them by id or by their place in the tree. Both ways of
 * adding check the parent and the bounds before they call _add, which alone creates a node and
 * enters it in every list. The nodes live on the heap behind unique pointers, so the raw pointers
 * in those lists hold while the tree grows or is moved.
 */
#include "net/study/ref_tree.h"

#include "net/study/study_bounds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kRootId = u"R"_s;

RefTreeAnswer treeAdded(const QString& id)
{
    return {true, id, {}};
}

RefTreeAnswer treeNoParent()
{
    return {false, {}, u"親参考図が存在しません"_s};
}

RefTreeAnswer treeFull()
{
    return {false, {}, u"参考図が多すぎるため、これ以上は加えられません"_s, true};
}

// N of an id that is "v" and decimal digits alone; 0 for any other id, and for a number
// beyond an int: a tree issues billions of lines before it would reach one, so such an id
// never meets an issued one, and the counter never runs out.
qint64 issuedNumberOf(const QString& id)
{
    if (id.size() < 2 || id.front() != u'v')
        return 0;
    // toInt alone would also take a sign or spaces, as in "v+5".
    for (qsizetype i = 1; i < id.size(); ++i)
        if (id[i] < u'0' || id[i] > u'9')
            return 0;
    bool ok = false;
    const int n = id.mid(1).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

RefTree::RefTree()
{
    _root = _add(kRootId, nullptr, {}, std::nullopt, {});
}

RefTree::RefTree(RefTree&&) noexcept = default;

RefTree& RefTree::operator=(RefTree&& other) noexcept
{
    // One above both counts, so a view that noted either one sees a change: 3 and 5 give 6.
    const quint64 edits = std::max(_edits, other._edits) + 1;
    _counter = other._counter;
    _owned = std::move(other._owned);
    _root = other._root;
    _order = std::move(other._order);
    _byId = std::move(other._byId);
    _moveCount = other._moveCount;
    _edits = edits;
    return *this;
}

RefTree::~RefTree() = default;

RefTreeAnswer RefTree::addVariation(const QString& parentId, const QList<Json>& moves, std::optional<int> fromMove,
                                    const QString& comment)
{
    RefNode* parent = node(parentId);
    if (!parent)
        return treeNoParent();
    if (_full(moves.size()))
        return treeFull();
    // The number is taken only after both checks, so a refused line uses none up.
    const QString id = u"v"_s + QString::number(++_counter);
    _add(id, parent, moves, fromMove, comment);
    return treeAdded(id);
}

RefTreeAnswer RefTree::addNodeWithId(const QString& id, const QString& parentId, const QList<Json>& moves,
                                     const QString& comment, std::optional<int> fromMove)
{
    // A known id answers ok before the parent and the bounds are looked at, even in a full tree.
    if (_byId.contains(id))
        return treeAdded(id);
    RefNode* parent = node(parentId);
    if (!parent)
        return treeNoParent();
    if (_full(moves.size()))
        return treeFull();
    _add(id, parent, moves, fromMove, comment);
    // Once "v7" is taken in, the next issued id is at least "v8", so addVariation does not meet an
    // id already present.
    _counter = std::max(_counter, issuedNumberOf(id));
    return treeAdded(id);
}

RefTreeCut RefTree::truncateVariation(const QString& id, qint64 count)
{
    RefNode* n = node(id);
    if (!n || n == _root)
        return {false, {}, 0, u"参考図が存在しません"_s};
    // Cutting a line of 10 moves to 4 takes 6 off the total; a count of 12 keeps all 10, yet
    // _edits still rises.
    const int kept = int(std::clamp<qint64>(count, 0, n->moves.size()));
    _moveCount -= n->moves.size() - kept;
    n->moves.resize(kept);
    ++_edits;
    return {true, id, kept, {}};
}

std::optional<QString> RefTree::downFirst(const QString& id) const
{
    const RefNode* n = node(id);
    if (!n || n->children().isEmpty())
        return std::nullopt;
    return n->children().first()->id();
}

std::optional<QString> RefTree::upFirst(const QString& id) const
{
    const RefNode* n = node(id);
    if (!n || !n->parent())
        return std::nullopt;
    const RefNode* grandparent = n->parent()->parent();
    if (!grandparent)
        return kRootId;
    // Not always the parent itself: from a line below v5, with v2 and v5 under the root in that
    // order, this gives v2.
    return grandparent->children().first()->id();
}

std::optional<QString> RefTree::sameFirst(const QString& id) const
{
    RefNode* n = node(id);
    return n ? std::optional(_siblings(n).first()->id()) : std::nullopt;
}

std::optional<QString> RefTree::sameLast(const QString& id) const
{
    RefNode* n = node(id);
    return n ? std::optional(_siblings(n).last()->id()) : std::nullopt;
}

Json RefTree::toJson() const
{
    Json nodes = Json::array();
    // A parent comes before its children in _order, so a reader can rebuild the tree in one pass.
    for (const RefNode* n : _order)
        if (n != _root)
            nodes.push_back(n->toJson());
    return Json{{"nodes", std::move(nodes)}};
}

bool RefTree::_full(qsizetype moves) const
{
    // _order counts the root too: with a limit of 3, three lines and the root make 4, and a fourth
    // line is refused. The moves may reach their limit exactly.
    return _order.size() > study_bounds::kMaxRefLines || _moveCount + moves > study_bounds::kMaxTreeMoves;
}

RefNode* RefTree::_add(const QString& id, RefNode* parent, const QList<Json>& moves, std::optional<int> fromMove,
                       const QString& comment)
{
    RefNode* n = _owned.emplace_back(std::make_unique<RefNode>(id, parent, moves, fromMove, comment)).get();
    if (parent) {
        parent->_children.append(n);
        n->_position = int(parent->_children.size());
        n->_depth = parent->_depth + 1;
        // Depth 1 fills the first place and depth 4 the last; a deeper line keeps its ancestor's
        // four. The third child of the root's first line gets 1, 3, 0, 0.
        n->_levels = parent->_levels;
        if (n->_depth <= int(n->_levels.size()))
            n->_levels[size_t(n->_depth - 1)] = n->_position;
    }
    _moveCount += moves.size();
    _order.append(n);
    _byId.insert(id, n);
    return n;
}

QList<RefNode*> RefTree::_siblings(RefNode* node) const
{
    // Never empty, which sameFirst and sameLast rely on.
    return node->parent() ? node->parent()->children() : QList<RefNode*>{node};
}
