/*
 * Holds one line's data and writes it as JSON; the constructor records the parent but does not
 * enter the node among its children, which RefTree::_add does.
 */
#include "net/study/ref_node.h"

RefNode::RefNode(const QString& id, RefNode* parent, const QList<Json>& moves, std::optional<int> fromMove,
                 const QString& comment)
    : moves(moves), fromMove(fromMove), comment(comment), _id(id), _parent(parent)
{
}

Json RefNode::toJson() const
{
    // Starting from an array writes a line without moves as [] and not as null.
    Json line = Json::array();
    for (const Json& move : moves)
        line.push_back(move);
    return Json{{"id", kvjson::fromQString(_id)},
                {"parent", _parent ? Json(kvjson::fromQString(_parent->_id)) : Json()},
                {"moves", std::move(line)},
                {"from_move", fromMove ? Json(*fromMove) : Json()},
                {"comment", kvjson::fromQString(comment)}};
}
