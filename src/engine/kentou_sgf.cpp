#include "engine/kentou_sgf.h"

#include "engine/kifu_naming.h"
#include "engine/sgf_writer.h"
#include "util/json/json.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kentou_sgf {
namespace {

const QString kMainLine = u"R"_s;

bool isCoordinate(const Json& value, int size)
{
    if (!value.is_number_integer())
        return false;
    const std::int64_t n = value.get<std::int64_t>();
    return n >= 0 && n < size;
}

// "B" for "B", "b" or 1, "W" for "W", "w" or 2.
std::optional<QChar> colourLetter(const Json& colour)
{
    if (colour.is_string()) {
        const std::string& text = colour.get_ref<const std::string&>();
        if (text == "B" || text == "b")
            return u'B';
        if (text == "W" || text == "w")
            return u'W';
    } else if (colour.is_number()) {
        if (colour == 1)
            return u'B';
        if (colour == 2)
            return u'W';
    }
    return std::nullopt;
}

// The move's node as ktMoveSgf gives it, appended; false when there is none.
bool appendMoveNode(QString& out, const Json& move, int size)
{
    if (!move.is_array() || move.empty())
        return false;
    const std::optional<QChar> colour = colourLetter(move[0]);
    if (!colour)
        return false;
    out += u';';
    out += *colour;
    out += u'[';
    if (move.size() >= 3 && isCoordinate(move[1], size) && isCoordinate(move[2], size))
        out += SgfWriter::coord(int(move[1].get<std::int64_t>()), int(move[2].get<std::int64_t>()));
    out += u']';
    return true;
}

bool _inBoard(const Json& pair, int size)
{
    return pair.is_array() && pair.size() >= 2 && isCoordinate(pair[0], size)
        && isCoordinate(pair[1], size);
}

QString pointOf(const Json& pair)
{
    return SgfWriter::coord(int(pair[0].get<std::int64_t>()), int(pair[1].get<std::int64_t>()));
}

QString _props(const KtSgfFigure* figure, const QString& comment, int size)
{
    QString out;
    if (figure && !figure->isEmpty())
        out += SgfWriter::marksSgf(figure->labels, figure->marks, size);
    if (!comment.isEmpty())
        out += u"C["_s + SgfWriter::_escapeSimple(comment) + u']';
    return out;
}

QString setupPoints(const QList<Json>& stones, int size, int* count)
{
    QString out;
    *count = 0;
    for (const Json& pair : stones) {
        if (_inBoard(pair, size)) {
            out += u'[' + pointOf(pair) + u']';
            ++*count;
        }
    }
    return out;
}

// Writes the main line with every variation hung where it branches. Only variations
// reachable from the main line through known parents are written, so parent links that
// form a cycle (never reaching the main line) are left out with everything under them.
class KtTreeWriter {
public:
    KtTreeWriter(const QMap<QString, KtSgfFigure>& figures, const QMap<int, QString>& mainComments,
                 const QList<KtSgfNode>& nodes, int size);

    QString lineFrom(const QString& parentId, const QList<Json>& moves, qsizetype start) const;

private:
    QString _tail(const QString& lineId, const QList<Json>& moves, qsizetype i) const;
    void _moveNode(QString& out, const QString& lineId, const Json& move, qsizetype n,
                   qsizetype count) const;
    static QString _order(const QString& id);
    QList<const KtSgfNode*> _childrenAt(const QString& parentId, qsizetype parentMoves,
                                        qsizetype i) const;
    const KtSgfFigure* figure(const QString& key) const;

    const QMap<QString, KtSgfFigure>& _figures;
    const QMap<int, QString>& _mainComments;
    int _size;
    QList<KtSgfNode> _taken;
    QHash<QString, const KtSgfNode*> _byId;
    QHash<QString, QList<const KtSgfNode*>> _children;
    QHash<qsizetype, const KtSgfFigure*> _mainFigures;  // "R:<n>" by n, looked up per move
};

KtTreeWriter::KtTreeWriter(const QMap<QString, KtSgfFigure>& figures,
                           const QMap<int, QString>& mainComments, const QList<KtSgfNode>& nodes,
                           int size)
    : _figures(figures), _mainComments(mainComments), _size(size)
{
    QSet<QString> ids;
    for (const KtSgfNode& node : nodes) {
        if (node.id.isEmpty() || node.id == kMainLine || ids.contains(node.id))
            continue;
        ids.insert(node.id);
        _taken.append(node);
    }
    QHash<const KtSgfNode*, QString> keys;
    for (const KtSgfNode& node : std::as_const(_taken)) {
        _byId.insert(node.id, &node);
        keys.insert(&node, _order(node.id));
        if (node.parent == kMainLine || ids.contains(node.parent))
            _children[node.parent].append(&node);
    }
    for (QList<const KtSgfNode*>& group : _children)
        std::stable_sort(group.begin(), group.end(), [&keys](const KtSgfNode* a, const KtSgfNode* b) {
            return keys.value(a) < keys.value(b);
        });
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        bool ok = false;
        const qsizetype n = it.key().startsWith(u"R:") ? it.key().sliced(2).toLongLong(&ok) : 0;
        if (ok && it.key() == u"R:"_s + QString::number(n))
            _mainFigures.insert(n, &*it);
    }
}

QString KtTreeWriter::lineFrom(const QString& parentId, const QList<Json>& moves,
                               qsizetype start) const
{
    QString out;
    out.reserve((moves.size() - start) * 6);
    for (qsizetype i = start;; ++i) {
        const QList<const KtSgfNode*> hung = _childrenAt(parentId, moves.size(), i);
        if (hung.isEmpty()) {
            if (i >= moves.size())
                return out;
            _moveNode(out, parentId, moves[i], i + 1, moves.size());
            continue;
        }
        QStringList parts;
        if (i < moves.size())
            parts.append(_tail(parentId, moves, i));
        for (const KtSgfNode* child : hung)
            parts.append(lineFrom(child->id, child->moves, 0));
        parts.removeAll(QString());
        if (parts.size() == 1)
            return out + parts.first();
        // A part that opens with "(" is already a set of variations (a line without a
        // move of its own); wrapping it again would give "((", which SGF does not allow.
        for (const QString& part : std::as_const(parts)) {
            const bool wrap = !part.startsWith(u'(');
            if (wrap)
                out += u'(';
            out += part;
            if (wrap)
                out += u')';
        }
        return out;
    }
}

QString KtTreeWriter::_tail(const QString& lineId, const QList<Json>& moves, qsizetype i) const
{
    QString out;
    _moveNode(out, lineId, moves[i], i + 1, moves.size());
    out += lineFrom(lineId, moves, i + 1);
    return out;
}

void KtTreeWriter::_moveNode(QString& out, const QString& lineId, const Json& move, qsizetype n,
                             qsizetype count) const
{
    // A move that writes no node carries no properties either: they would land on the
    // node before it, next to that node's own, or straight after a "(".
    if (!appendMoveNode(out, move, _size))
        return;
    if (lineId == kMainLine)
        out += _props(_mainFigures.value(n), _mainComments.value(int(n)), _size);
    else if (n == count)
        out += _props(figure(lineId), _byId.value(lineId)->comment.value_or(QString()), _size);
}

const KtSgfFigure* KtTreeWriter::figure(const QString& key) const
{
    const auto it = _figures.constFind(key);
    return it == _figures.cend() ? nullptr : &*it;
}

QString KtTreeWriter::_order(const QString& id)
{
    // \z, not $: "$" also matches before a final line feed, which would file "v2\n" as v2.
    static const QRegularExpression numbered(uR"(^v(\d+)\z)"_s);
    if (const QRegularExpressionMatch m = numbered.match(id); m.hasMatch())
        return u'v' + m.captured(1).rightJustified(8, u'0');
    return u'z' + id;
}

QList<const KtSgfNode*> KtTreeWriter::_childrenAt(const QString& parentId, qsizetype parentMoves,
                                                 qsizetype i) const
{
    QList<const KtSgfNode*> hung;
    for (const KtSgfNode* child : _children.value(parentId)) {
        const qsizetype from = child->fromMove ? qsizetype(*child->fromMove) : parentMoves;
        if (std::clamp<qsizetype>(from, 0, parentMoves) == i)
            hung.append(child);
    }
    return hung;
}

}  // namespace

bool KtSgfFigure::isEmpty() const
{
    return labels.isEmpty()
        && std::all_of(marks.cbegin(), marks.cend(), [](const QList<int>& l) { return l.isEmpty(); });
}

QString kentouSgf(const QString& black, const QString& date, const QString& event,
                  const QMap<QString, KtSgfFigure>& figures, const QString& gameName,
                  const QString& info, const Json& komi, const QMap<int, QString>& mainComments,
                  const QList<Json>& mainMoves, const QList<KtSgfNode>& nodes,
                  const QString& result, const QList<Json>& setupBlack,
                  const QList<Json>& setupWhite, int size, const QString& white)
{
    QString out = SgfWriter::header(size, komi, black, white, date, event, result, gameName);

    int blackCount = 0;
    int whiteCount = 0;
    const QString blackPoints = setupPoints(setupBlack, size, &blackCount);
    const QString whitePoints = setupPoints(setupWhite, size, &whiteCount);
    if (blackCount >= 2)
        out += u"HA["_s + QString::number(blackCount) + u']';
    if (blackCount > 0)
        out += u"AB"_s + blackPoints;
    if (whiteCount > 0)
        out += u"AW"_s + whitePoints;

    QStringList rootText;
    if (!info.isEmpty())
        rootText.append(info);
    if (const QString c = mainComments.value(0); !c.isEmpty())
        rootText.append(c);
    const auto rootFigure = figures.constFind(u"R:0"_s);
    out += _props(rootFigure == figures.cend() ? nullptr : &*rootFigure, rootText.join(u'\n'), size);

    out += KtTreeWriter(figures, mainComments, nodes, size).lineFrom(kMainLine, mainMoves, 0);
    out += u')';
    return out;
}

QString kentouSgfName(const QDateTime& time, const QString& title)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const QString when = QString::number(date.year()).rightJustified(4, u'0') + u'_'
        + KifuNaming::_2(date.month()) + KifuNaming::_2(date.day()) + u'_'
        + KifuNaming::_2(clock.hour()) + KifuNaming::_2(clock.minute());
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? u"検討_"_s + when : trimmed + u"_検討_"_s + when;
}

std::optional<QString> ktMoveSgf(const Json& move, int size)
{
    QString node;
    if (!appendMoveNode(node, move, size))
        return std::nullopt;
    return node;
}

}  // namespace kentou_sgf
