/*
 * Converts reference diagrams between a study's tree and their wire form, in both directions. For
 * sending, buildRefsPayload picks the unsent diagrams with content, adds the ancestors they need,
 * gives each a new wire id and then writes the JSON nodes. For loading, refsLoadOps orders the
 * sendings and keeps the diagrams that can be attached one after another. Both directions use the
 * same id pattern and the root name "R", and neither changes the tree; the caller applies the
 * results.
 */
#include "net/mail/mail_refs_346.h"

#include "util/text/code_points.h"

#include <algorithm>

namespace mail_refs_346 {

namespace {

// Too many diagrams or moves refuse the payload, whereas a text that is too long is only cut.
constexpr qsizetype kMostNodes = 20;
constexpr qsizetype kMostMoves = 100;
constexpr qsizetype kMostTextChars = 1000;

QString refsTextOf(const RefNode& node, const QHash<QString, QString>& textsById)
{
    // An entry wins even when it is empty, so a text cleared on the screen does not fall back to
    // the comment.
    const auto it = textsById.constFind(node.id());
    return it != textsById.constEnd() ? *it : node.comment;
}

bool refsFilled(const RefNode& node, const QHash<QString, QString>& textsById,
                const QHash<QString, QList<MailRefMark>>& marksById)
{
    return !node.moves.isEmpty() || !refsTextOf(node, textsById).trimmed().isEmpty()
        || !marksById.value(node.id()).isEmpty();
}

bool refsSendableKind(const QString& kind)
{
    static const QSet<QString> kinds{QStringLiteral("CR"), QStringLiteral("SQ"), QStringLiteral("TR"),
                                     QStringLiteral("MA"), QStringLiteral("LB"), QStringLiteral("ST"),
                                     QStringLiteral("SH")};
    return kinds.contains(kind);
}

}  // namespace

RefsPayload buildRefsPayload(int colour, const QSet<QString>& loadedIds,
                             const QHash<QString, QList<MailRefMark>>& marksById,
                             const QHash<QString, QString>& sentWireIds, qint64 nowMs,
                             const QHash<QString, QString>& textsById, const RefTree& tree)
{
    const QString root = QStringLiteral("R");
    // A node at which the walk up from a diagram stops: it needs no sending.
    const auto settled = [&](const QString& id) {
        return id == root || loadedIds.contains(id) || sentWireIds.contains(id);
    };
    QSet<QString> toSend;
    for (const RefNode* node : tree.nodes()) {
        if (settled(node->id()) || !refsFilled(*node, textsById, marksById))
            continue;
        // A receiver passes over a diagram whose parent it does not know, so the empty ancestors
        // must go along. With an empty A under the root and a filled B under A, both are sent. The
        // walk ends at the first settled node, which can be named as parent without being sent
        // again.
        for (const RefNode* up = node; up && !settled(up->id()); up = up->parent())
            toSend.insert(up->id());
    }

    RefsPayload payload;
    QList<const RefNode*> nodes;
    // Colour 1, time 1700000000000 and local id n3 give "c1_1700000000000_n3". The time sets apart
    // the ids of sendings made at different moments. With 13 digits of time and a one-digit colour
    // the prefix takes 17 of the 40 characters allowed, leaving 23 for the local id.
    const QString prefix = QStringLiteral("c%1_%2_").arg(colour).arg(nowMs);
    for (const RefNode* node : tree.nodes()) {
        if (!toSend.contains(node->id()))
            continue;
        nodes.append(node);
        payload.idMap.insert(node->id(), prefix + node->id());
        // Adds one only for a diagram with content, so with the A and B above the count is 1
        // though two nodes go out.
        payload.count += refsFilled(*node, textsById, marksById);
    }

    const auto tooLong = [](const RefNode* node) { return node->moves.size() > kMostMoves; };
    // Iterating a QMap yields its values, so the check below tests the new wire ids, not the local
    // ones.
    const auto malformed = [&](const QString& wireId) { return !kRefsIdRe().match(wireId).hasMatch(); };
    // The first reason that applies is the one reported. The size limit counts the empty ancestors
    // too, as it looks at nodes and not at count.
    if (payload.count == 0)
        payload.error = QStringLiteral("お送りする参考図がありません（まだ送っていない、ご自分の参考図が無いか、中身がありません）");
    else if (nodes.size() > kMostNodes)
        payload.error = QStringLiteral("参考図は1回に20図までです（いくつかに分けてお送りください）");
    else if (std::any_of(nodes.cbegin(), nodes.cend(), tooLong))
        payload.error = QStringLiteral("参考図は1図100手までです");
    else if (std::any_of(payload.idMap.cbegin(), payload.idMap.cend(), malformed))
        payload.error = QStringLiteral("参考図の形が正しくありません");

    for (const RefNode* node : nodes) {
        const QString parentId = node->parent() ? node->parent()->id() : root;
        // Looked up first among this payload's new ids, then among those sent before. What remains
        // is the root or a loaded diagram, whose tree id already is its wire id.
        const QString parent = payload.idMap.value(parentId, sentWireIds.value(parentId, parentId));
        Json moves = Json::array();
        for (const Json& move : node->moves) {
            Json head = Json::array();
            for (std::size_t i = 0; move.is_array() && i < move.size() && i < 3; ++i)
                head.push_back(move[i]);
            moves.push_back(std::move(head));
        }
        Json marks = Json::array();
        for (const MailRefMark& mark : marksById.value(node->id()))
            if (refsSendableKind(mark.kind))
                marks.push_back(Json::array({mark.point, kvjson::fromQString(mark.kind),
                                             kvjson::fromQString(code_points::cut(mark.label, kRefsLabelChars))}));
        Json object = Json::object();
        object["id"] = kvjson::fromQString(payload.idMap.value(node->id()));
        object["parent"] = kvjson::fromQString(parent);
        // Null stands for branching at the parent's end; 0 is a move number of its own and must
        // not replace it.
        object["from_move"] = node->fromMove ? Json(*node->fromMove) : Json();
        object["moves"] = std::move(moves);
        object["text"] = kvjson::fromQString(code_points::cut(refsTextOf(*node, textsById).trimmed(), kMostTextChars));
        object["marks"] = std::move(marks);
        payload.nodes.append(std::move(object));
    }
    return payload;
}

const QRegularExpression& kRefsIdRe()
{
    // \z, not $: a trailing line break must not pass.
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9_]{1,40}\\z"));
    return re;
}

QString refsDateShort(const QString& date)
{
    // There is no end anchor, so a time may follow the day. Converting to int drops the leading
    // zeros; month and day are not checked for range.
    static const QRegularExpression day(QStringLiteral("^[0-9]{4}-([0-9]{2})-([0-9]{2})"));
    const QRegularExpressionMatch m = day.match(date);
    if (!m.hasMatch())
        return {};
    return QString::number(m.captured(1).toInt()) + QStringLiteral("月") + QString::number(m.captured(2).toInt())
        + QStringLiteral("日");
}

QList<RefsLoadOp> refsLoadOps(const QList<MailRefSend>& sends, const QSet<QString>& treeIds)
{
    QSet<QString> known = treeIds;
    known.insert(QStringLiteral("R"));
    QList<MailRefSend> ordered = sends;
    // A stable sort keeps sendings with equal numbers in the reply's order, which decides whose
    // diagram wins when an id occurs twice.
    std::stable_sort(ordered.begin(), ordered.end(), [](const MailRefSend& a, const MailRefSend& b) { return a.no < b.no; });
    QList<RefsLoadOp> ops;
    for (const MailRefSend& send : ordered) {
        const QString date = refsDateShort(send.date);
        const QString caption = date.isEmpty() ? QStringLiteral("〔") + send.name + QStringLiteral("〕")
                                               : QStringLiteral("〔") + send.name + QStringLiteral("・") + date
                                                     + QStringLiteral("〕");
        for (const MailRefNode& node : send.nodes) {
            if (known.contains(node.id) || !known.contains(node.parent) || !kRefsIdRe().match(node.id).hasMatch())
                continue;
            // Recorded at once, so that later diagrams may hang from this one and a repeat of its
            // id is dropped. Diagrams passed over are not recorded, so their children are passed
            // over as well.
            known.insert(node.id);
            RefsLoadOp op{node.id, node.parent, node.fromMove, node.moves, node.text, {caption}, node.marks};
            // Blank lines are left out of the display lines only; the text itself keeps them.
            for (const QString& line : node.text.split(u'\n'))
                if (!line.isEmpty())
                    op.lines.append(line);
            ops.append(std::move(op));
        }
    }
    return ops;
}

}  // namespace mail_refs_346
