#include "engine/kentou_sgf.h"

#include "engine/kifu_naming.h"
#include "engine/sgf_writer.h"
#include "util/json/json.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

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

// Whether the study move writes a node: a non-empty list whose colour is black or white.
bool writesNode(const Json& move)
{
    return move.is_array() && !move.empty() && colourLetter(move[0]).has_value();
}

// The move's node as ktMoveSgf gives it, appended; false when there is none.
bool appendMoveNode(QString& out, const Json& move, int size)
{
    if (!writesNode(move))
        return false;
    out += u';';
    out += *colourLetter(move[0]);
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
//
// The text is appended to one string in a single pass, without recursion: a study with
// a variation at every move nests as deep as it is long. What a line writes from a move
// on is decided beforehand, from the end of each line backwards: whether it writes
// nothing, starts with a move node, or starts with "(" (a set of variations). That is
// all that decides whether a part at a branch point is left out, written alone, or
// wrapped in parentheses.
class KtTreeWriter {
public:
    KtTreeWriter(const QMap<QString, KtSgfFigure>& figures, const QMap<int, QString>& mainComments,
                 const QList<Json>& mainMoves, const QList<KtSgfNode>& nodes, int size);

    // The main line from its first move, with everything hung on it.
    void write(QString& out) const;

private:
    enum class Opening : char { nothing, node, variations };

    struct Line {
        const KtSgfNode* node = nullptr;  // none for the main line
        const QList<Json>* moves = nullptr;
        QHash<qsizetype, QList<int>> hung;  // branch point → child lines, in sorted order
        std::vector<Opening> from;          // what the line writes from each move on
    };
    // One part at a branch point: a child line from its start, or the rest of the line
    // itself, which goes on with the move at the branch point (`tail`: that move is written
    // first, whatever hangs there).
    struct Part {
        int line;
        qsizetype start;
        bool tail;
    };

    Opening _tailOpening(const Line& line, qsizetype i) const;
    QList<Part> _partsAt(int line, qsizetype i) const;
    QList<int> _childrenAt(const Line& line, qsizetype i) const { return line.hung.value(i); }
    Opening _opening(const Part& part) const;
    void _moveNode(QString& out, const Line& line, qsizetype i) const;
    static QString _order(const QString& id);
    const KtSgfFigure* figure(const QString& key) const;

    const QMap<QString, KtSgfFigure>& _figures;
    const QMap<int, QString>& _mainComments;
    int _size;
    QList<KtSgfNode> _taken;
    std::vector<Line> _lines;  // the main line first, then every reachable variation
    QHash<qsizetype, const KtSgfFigure*> _mainFigures;  // "R:<n>" by n, looked up per move
};

KtTreeWriter::KtTreeWriter(const QMap<QString, KtSgfFigure>& figures,
                           const QMap<int, QString>& mainComments, const QList<Json>& mainMoves,
                           const QList<KtSgfNode>& nodes, int size)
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
    QHash<QString, QList<const KtSgfNode*>> children;
    for (const KtSgfNode& node : std::as_const(_taken)) {
        keys.insert(&node, _order(node.id));
        if (node.parent == kMainLine || ids.contains(node.parent))
            children[node.parent].append(&node);
    }
    for (QList<const KtSgfNode*>& group : children)
        std::stable_sort(group.begin(), group.end(), [&keys](const KtSgfNode* a, const KtSgfNode* b) {
            return keys.value(a) < keys.value(b);
        });

    // The lines reachable from the main line, parents before their children.
    _lines.push_back({nullptr, &mainMoves, {}, {}});
    for (size_t l = 0; l < _lines.size(); ++l) {
        const QString id = _lines[l].node ? _lines[l].node->id : kMainLine;
        const qsizetype count = _lines[l].moves->size();
        for (const KtSgfNode* child : children.value(id)) {
            const qsizetype from = child->fromMove ? qsizetype(*child->fromMove) : count;
            _lines[l].hung[std::clamp<qsizetype>(from, 0, count)].append(int(_lines.size()));
            _lines.push_back({child, &child->moves, {}, {}});
        }
    }
    // Children before their parents, each line from its end backwards.
    for (size_t l = _lines.size(); l-- > 0;) {
        Line& line = _lines[l];
        const qsizetype count = line.moves->size();
        line.from.assign(size_t(count) + 1, Opening::nothing);
        for (qsizetype i = count; i >= 0; --i) {
            if (!line.hung.contains(i)) {
                line.from[size_t(i)] = i == count ? Opening::nothing : _tailOpening(line, i);
                continue;
            }
            const QList<Part> parts = _partsAt(int(l), i);
            line.from[size_t(i)] = parts.isEmpty() ? Opening::nothing
                : parts.size() == 1               ? _opening(parts.first())
                                                  : Opening::variations;
        }
    }

    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        bool ok = false;
        const qsizetype n = it.key().startsWith(u"R:") ? it.key().sliced(2).toLongLong(&ok) : 0;
        if (ok && it.key() == u"R:"_s + QString::number(n))
            _mainFigures.insert(n, &*it);
    }
}

// What the line writes from move i on when it writes that move first.
KtTreeWriter::Opening KtTreeWriter::_tailOpening(const Line& line, qsizetype i) const
{
    return writesNode(line.moves->at(i)) ? Opening::node : line.from[size_t(i) + 1];
}

// The parts that write something at a branch point: the rest of the line when it has
// moves left, then each child line in order.
QList<KtTreeWriter::Part> KtTreeWriter::_partsAt(int line, qsizetype i) const
{
    QList<Part> parts;
    const Line& l = _lines[size_t(line)];
    if (i < l.moves->size() && _tailOpening(l, i) != Opening::nothing)
        parts.append({line, i, true});
    for (const int child : _childrenAt(l, i))
        if (_lines[size_t(child)].from[0] != Opening::nothing)
            parts.append({child, 0, false});
    return parts;
}

KtTreeWriter::Opening KtTreeWriter::_opening(const Part& part) const
{
    const Line& line = _lines[size_t(part.line)];
    return part.tail ? _tailOpening(line, part.start) : line.from[size_t(part.start)];
}

void KtTreeWriter::write(QString& out) const
{
    // A part being written from its move on, or the parts of a branch point being written
    // one after another.
    struct Step {
        Part at;
        QList<Part> parts;  // non-empty for a branch point
        qsizetype next = 0;
        bool closeLast = false;
    };
    std::vector<Step> steps{Step{{0, 0, false}, {}}};
    while (!steps.empty()) {
        Step& step = steps.back();
        if (!step.parts.isEmpty()) {
            if (step.closeLast)
                out += u')';
            if (step.next == step.parts.size()) {
                steps.pop_back();
                continue;
            }
            const Part part = step.parts[step.next++];
            // A part that opens with "(" is already a set of variations (a line without a
            // move of its own); wrapping it again would give "((", which SGF does not allow.
            step.closeLast = _opening(part) != Opening::variations;
            if (step.closeLast)
                out += u'(';
            steps.push_back(Step{part, {}});
            continue;
        }
        Part& at = step.at;
        const Line& line = _lines[size_t(at.line)];
        if (at.tail) {
            _moveNode(out, line, at.start++);
            at.tail = false;
            continue;
        }
        if (!line.hung.contains(at.start)) {
            if (at.start >= line.moves->size())
                steps.pop_back();
            else
                _moveNode(out, line, at.start++);
            continue;
        }
        QList<Part> parts = _partsAt(at.line, at.start);
        if (parts.isEmpty())
            steps.pop_back();
        else if (parts.size() == 1)
            at = parts.first();  // one part alone continues the line without parentheses
        else
            step.parts = std::move(parts);
    }
}

void KtTreeWriter::_moveNode(QString& out, const Line& line, qsizetype i) const
{
    // A move that writes no node carries no properties either: they would land on the
    // node before it, next to that node's own, or straight after a "(".
    if (!appendMoveNode(out, line.moves->at(i), _size))
        return;
    const qsizetype n = i + 1;
    if (!line.node)
        out += _props(_mainFigures.value(n), _mainComments.value(int(n)), _size);
    else if (n == line.moves->size())
        out += _props(figure(line.node->id), line.node->comment.value_or(QString()), _size);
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

    KtTreeWriter(figures, mainComments, mainMoves, nodes, size).write(out);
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
