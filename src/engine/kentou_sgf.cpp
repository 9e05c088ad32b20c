#include "engine/kentou_sgf.h"

#include "engine/kifu_naming.h"
#include "engine/sgf_writer.h"
#include "util/json/json.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace kentou_sgf {
namespace {

const QString kMainLine = u"R"_s;

// The record as it is written: an append to a plain UTF-16 buffer costs a few
// instructions, where each append to a QString checks its sharing and growth.
class SgfText {
public:
    SgfText& operator+=(char16_t c)
    {
        _text.push_back(c);
        return *this;
    }
    SgfText& operator+=(QChar c) { return *this += c.unicode(); }
    SgfText& operator+=(QStringView text)
    {
        _text.append(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        return *this;
    }
    void append(const char16_t* text, size_t count) { _text.append(text, count); }
    void reserve(size_t count) { _text.reserve(count); }
    size_t size() const { return _text.size(); }
    QString take() const { return QString(reinterpret_cast<const QChar*>(_text.data()), qsizetype(_text.size())); }

private:
    std::u16string _text;
};

// A whole number of either sign as the reader keeps it; none for any other value. Read
// through the stored kind, since a move's few values are read for every move written.
std::optional<std::int64_t> wholeOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get_ref<const Json::number_integer_t&>();
    case Json::value_t::number_unsigned: {
        const Json::number_unsigned_t n = value.get_ref<const Json::number_unsigned_t&>();
        // Past the signed range it reads as negative, as a conversion to 64 bits would.
        return std::int64_t(n);
    }
    default:
        return std::nullopt;
    }
}

bool isCoordinate(const Json& value, int size)
{
    const std::optional<std::int64_t> n = wholeOf(value);
    return n && *n >= 0 && *n < size;
}

// "B" for "B", "b" or 1, "W" for "W", "w" or 2.
std::optional<QChar> colourLetter(const Json& colour)
{
    switch (colour.type()) {
    case Json::value_t::string: {
        const std::string& text = colour.get_ref<const std::string&>();
        if (text.size() == 1) {
            if (text[0] == 'B' || text[0] == 'b')
                return u'B';
            if (text[0] == 'W' || text[0] == 'w')
                return u'W';
        }
        return std::nullopt;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        if (colour == 1)
            return u'B';
        if (colour == 2)
            return u'W';
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A coordinate's letter; past the letters the 16-bit range holds there is none (it would
// wrap around and could come out as "]" or "\").
bool hasLetter(std::int64_t n)
{
    return n >= 0 && n <= 0xD7FF - u'a';
}

// The point's two letters, as SgfWriter::coord writes them: none when a coordinate has no
// letter.
void appendPoint(SgfText& out, std::int64_t x, std::int64_t y)
{
    if (!hasLetter(x) || !hasLetter(y))
        return;
    const char16_t letters[2] = {char16_t(u'a' + x), char16_t(u'a' + y)};
    out.append(letters, 2);
}

// The letter of the node a study move writes, "B" or "W"; none when it writes none (not
// a non-empty list, or a colour that is neither black nor white).
char16_t nodeLetter(const Json& move)
{
    const Json::array_t* parts = move.get_ptr<const Json::array_t*>();
    if (!parts || parts->empty())
        return 0;
    const std::optional<QChar> colour = colourLetter(parts->front());
    return colour ? colour->unicode() : 0;
}

// The node of a move that writes one, with its letter.
void appendNodeOf(SgfText& out, const Json& move, char16_t letter, int size)
{
    const Json::array_t& parts = move.get_ref<const Json::array_t&>();
    const char16_t head[3] = {u';', letter, u'['};
    out.append(head, 3);
    if (parts.size() >= 3) {
        const std::optional<std::int64_t> x = wholeOf(parts[1]);
        const std::optional<std::int64_t> y = wholeOf(parts[2]);
        if (x && y && *x >= 0 && *x < size && *y >= 0 && *y < size)
            appendPoint(out, *x, *y);
    }
    out += u']';
}

// The move's node as ktMoveSgf gives it, appended; false when there is none.
bool appendMoveNode(SgfText& out, const Json& move, int size)
{
    const char16_t letter = nodeLetter(move);
    if (letter == 0)
        return false;
    appendNodeOf(out, move, letter, size);
    return true;
}

bool _inBoard(const Json& pair, int size)
{
    return pair.is_array() && pair.size() >= 2 && isCoordinate(pair[0], size)
        && isCoordinate(pair[1], size);
}

// The text as SgfWriter::_escapeSimple writes it (backslash, "]" and ":" escaped),
// appended in runs between the characters that need a backslash.
void appendEscaped(SgfText& out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' && c != u']' && c != u':')
            continue;
        out += text.sliced(from, i - from);
        out += u'\\';
        from = i;
    }
    out += text.sliced(from);
}

// Boards up to this many points have their marks written here with a flag per point;
// beyond them (no board the study holds) the general writer does it.
constexpr qint64 kFlaggedPoints = 64 * 64;

// The marks of a figure as SgfWriter::marksSgf writes them: labels first claim their
// points; then each kind in the order MA, SQ, TR, CR with its points sorted, a point
// written once; then the labels in the order of their points.
void appendMarks(SgfText& out, const KtSgfFigure& figure, int size)
{
    const qint64 points = size > 0 ? qint64(size) * size : 0;
    if (points > kFlaggedPoints) {
        out += SgfWriter::marksSgf(figure.labels, figure.marks, size);
        return;
    }
    const auto onBoard = [points](int i) { return i >= 0 && i < points; };
    std::vector<bool> written(size_t(points), false);
    for (auto it = figure.labels.cbegin(); it != figure.labels.cend(); ++it)
        if (onBoard(it.key()) && !it.value().isEmpty())
            written[size_t(it.key())] = true;
    std::vector<int> indices;
    for (const QString& kind : {u"MA"_s, u"SQ"_s, u"TR"_s, u"CR"_s}) {
        const auto found = figure.marks.constFind(kind);
        if (found == figure.marks.cend())
            continue;
        indices.clear();
        for (const int i : *found) {
            if (onBoard(i) && !written[size_t(i)]) {
                written[size_t(i)] = true;
                indices.push_back(i);
            }
        }
        if (indices.empty())
            continue;
        std::sort(indices.begin(), indices.end());
        out += kind;
        for (const int i : indices) {
            out += u'[';
            appendPoint(out, i % size, i / size);
            out += u']';
        }
    }
    bool labelled = false;
    for (auto it = figure.labels.cbegin(); it != figure.labels.cend(); ++it) {
        if (!onBoard(it.key()) || it.value().isEmpty())
            continue;
        if (!labelled)
            out += u"LB"_s;
        labelled = true;
        out += u'[';
        appendPoint(out, it.key() % size, it.key() / size);
        out += u':';
        appendEscaped(out, it.value());
        out += u']';
    }
}

// The properties a position carries: its marks, then its comment.
void appendProps(SgfText& out, const KtSgfFigure* figure, QStringView comment, int size)
{
    if (figure && !figure->isEmpty())
        appendMarks(out, *figure, size);
    if (!comment.isEmpty()) {
        out += u"C["_s;
        appendEscaped(out, comment);
        out += u']';
    }
}

QString setupPoints(const QList<Json>& stones, int size, int* count)
{
    SgfText out;
    *count = 0;
    for (const Json& pair : stones) {
        if (_inBoard(pair, size)) {
            out += u'[';
            appendPoint(out, *wholeOf(pair[0]), *wholeOf(pair[1]));
            out += u']';
            ++*count;
        }
    }
    return out.take();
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
    void write(SgfText& out) const;
    // The moves of every line written, each node some six characters.
    qsizetype moveCount() const { return _moveCount; }

private:
    enum class Opening : char { nothing, node, variations };

    struct Line {
        const KtSgfNode* node = nullptr;  // none for the main line
        const QList<Json>* moves = nullptr;
        // Where the line's places (0 … the number of moves) begin in `_hungAt` and
        // `_from`.
        size_t base = 0;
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
    bool _hangs(const Line& line, qsizetype i) const { return _hungAt[line.base + size_t(i)] >= 0; }
    Opening _fromAt(const Line& line, qsizetype i) const { return _from[line.base + size_t(i)]; }
    // A line taken into the record, and what orders it among its siblings: N of an id
    // "v<N>" of at most eight digits, -1 for an id of another form, -2 for more digits
    // (`order` then holds the sort text of every line).
    struct Taken {
        const KtSgfNode* node;
        qint64 number;
        QString order;
    };

    Opening _opening(const Part& part) const;
    void _moveNode(SgfText& out, const Line& line, qsizetype i) const;
    static qint64 _number(const QString& id);
    static QString _order(const QString& id);
    const KtSgfFigure* figure(const QString& key) const;

    const QMap<QString, KtSgfFigure>& _figures;
    int _size;
    std::vector<Line> _lines;  // the main line first, then every reachable variation
    std::vector<std::vector<int>> _hung;  // child lines per branch point, in sorted order
    // Per place of each line: the index of the child lines hung there in `_hung` (-1 where
    // none hang), what the line writes from that move on, and the letter of the node its
    // move there writes (0 for none, and at the end).
    std::vector<int> _hungAt;
    std::vector<Opening> _from;
    std::vector<char16_t> _letters;
    // Per move number of the main line, its figure ("R:<n>") and its comment.
    std::vector<const KtSgfFigure*> _mainFigures;
    std::vector<QStringView> _mainComments;
    qsizetype _moveCount = 0;
};

KtTreeWriter::KtTreeWriter(const QMap<QString, KtSgfFigure>& figures,
                           const QMap<int, QString>& mainComments, const QList<Json>& mainMoves,
                           const QList<KtSgfNode>& nodes, int size)
    : _figures(figures), _size(size)
{
    // The first node of each id, with what orders it among its siblings.
    QSet<QString> ids;
    ids.reserve(nodes.size());
    std::vector<Taken> taken;
    taken.reserve(size_t(nodes.size()));
    bool numbersOnly = true;
    for (const KtSgfNode& node : nodes) {
        if (node.id.isEmpty() || node.id == kMainLine || ids.contains(node.id))
            continue;
        ids.insert(node.id);
        taken.push_back({&node, _number(node.id), {}});
        numbersOnly = numbersOnly && taken.back().number >= -1;
    }
    // Ids beyond eight digits sort by their text as it is padded: rare enough to be
    // ordered the long way.
    if (!numbersOnly)
        for (Taken& t : taken)
            t.order = _order(t.node->id);
    const auto before = [numbersOnly](const Taken* a, const Taken* b) {
        if (!numbersOnly)
            return a->order < b->order;
        if ((a->number < 0) != (b->number < 0))
            return a->number >= 0;
        return a->number >= 0 ? a->number < b->number : a->node->id < b->node->id;
    };
    // The children of the main line (kMainLine) and of each taken line, sorted.
    QHash<QString, std::vector<const Taken*>> children;
    for (const Taken& entry : taken) {
        const QString& parent = entry.node->parent;
        if (parent == kMainLine || ids.contains(parent))
            children[parent].push_back(&entry);
    }
    for (auto& group : children)
        std::stable_sort(group.begin(), group.end(), before);

    // The lines reachable from the main line, parents before their children.
    _lines.reserve(taken.size() + 1);
    _lines.push_back({nullptr, &mainMoves, 0});
    for (size_t l = 0; l < _lines.size(); ++l) {
        const qsizetype count = _lines[l].moves->size();
        _moveCount += count;
        _lines[l].base = _hungAt.size();
        _hungAt.resize(_hungAt.size() + size_t(count) + 1, -1);
        const auto group = children.constFind(_lines[l].node ? _lines[l].node->id : kMainLine);
        if (group == children.cend())
            continue;
        for (const Taken* entry : *group) {
            const KtSgfNode* child = entry->node;
            const qsizetype from = std::clamp<qsizetype>(child->fromMove ? qsizetype(*child->fromMove) : count, 0, count);
            int& hung = _hungAt[_lines[l].base + size_t(from)];
            if (hung < 0) {
                hung = int(_hung.size());
                _hung.emplace_back();
            }
            _hung[size_t(hung)].push_back(int(_lines.size()));
            _lines.push_back({child, &child->moves, 0});
        }
    }
    _letters.assign(_hungAt.size(), 0);
    for (const Line& line : _lines)
        for (qsizetype i = 0; i < line.moves->size(); ++i)
            _letters[line.base + size_t(i)] = nodeLetter(line.moves->at(i));
    // Children before their parents, each line from its end backwards.
    _from.assign(_hungAt.size(), Opening::nothing);
    for (size_t l = _lines.size(); l-- > 0;) {
        const Line& line = _lines[l];
        const qsizetype count = line.moves->size();
        for (qsizetype i = count; i >= 0; --i) {
            Opening& from = _from[line.base + size_t(i)];
            if (!_hangs(line, i)) {
                from = i == count ? Opening::nothing : _tailOpening(line, i);
                continue;
            }
            // What the parts at the branch point open with: nothing, the one part's
            // opening, or a set of variations.
            int parts = 0;
            Opening first = Opening::nothing;
            const auto take = [&](Opening opening) {
                if (opening == Opening::nothing)
                    return;
                first = parts == 0 ? opening : first;
                ++parts;
            };
            if (i < count)
                take(_tailOpening(line, i));
            for (const int child : _hung[size_t(_hungAt[line.base + size_t(i)])])
                take(_fromAt(_lines[size_t(child)], 0));
            from = parts > 1 ? Opening::variations : first;
        }
    }

    const qsizetype mainCount = mainMoves.size();
    _mainFigures.assign(size_t(mainCount) + 1, nullptr);
    _mainComments.assign(size_t(mainCount) + 1, QStringView());
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        bool ok = false;
        const qsizetype n = it.key().startsWith(u"R:") ? it.key().sliced(2).toLongLong(&ok) : 0;
        if (ok && n >= 0 && n <= mainCount && it.key() == u"R:"_s + QString::number(n))
            _mainFigures[size_t(n)] = &*it;
    }
    for (auto it = mainComments.lowerBound(0); it != mainComments.cend() && it.key() <= mainCount; ++it)
        _mainComments[size_t(it.key())] = it.value();
}

// What the line writes from move i on when it writes that move first.
KtTreeWriter::Opening KtTreeWriter::_tailOpening(const Line& line, qsizetype i) const
{
    return _letters[line.base + size_t(i)] != 0 ? Opening::node : _fromAt(line, i + 1);
}

// The parts that write something at a branch point: the rest of the line when it has
// moves left, then each child line in order.
QList<KtTreeWriter::Part> KtTreeWriter::_partsAt(int line, qsizetype i) const
{
    QList<Part> parts;
    const Line& l = _lines[size_t(line)];
    if (i < l.moves->size() && _tailOpening(l, i) != Opening::nothing)
        parts.append({line, i, true});
    if (_hangs(l, i))
        for (const int child : _hung[size_t(_hungAt[l.base + size_t(i)])])
            if (_fromAt(_lines[size_t(child)], 0) != Opening::nothing)
                parts.append({child, 0, false});
    return parts;
}

KtTreeWriter::Opening KtTreeWriter::_opening(const Part& part) const
{
    const Line& line = _lines[size_t(part.line)];
    return part.tail ? _tailOpening(line, part.start) : _fromAt(line, part.start);
}

void KtTreeWriter::write(SgfText& out) const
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
        if (!_hangs(line, at.start)) {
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

void KtTreeWriter::_moveNode(SgfText& out, const Line& line, qsizetype i) const
{
    // A move that writes no node carries no properties either: they would land on the
    // node before it, next to that node's own, or straight after a "(".
    const char16_t letter = _letters[line.base + size_t(i)];
    if (letter == 0)
        return;
    appendNodeOf(out, line.moves->at(i), letter, _size);
    const qsizetype n = i + 1;
    if (!line.node)
        appendProps(out, _mainFigures[size_t(n)], _mainComments[size_t(n)], _size);
    else if (n == line.moves->size())
        appendProps(out, figure(line.node->id), line.node->comment ? QStringView(*line.node->comment) : QStringView(),
                    _size);
}

const KtSgfFigure* KtTreeWriter::figure(const QString& key) const
{
    const auto it = _figures.constFind(key);
    return it == _figures.cend() ? nullptr : &*it;
}

qint64 KtTreeWriter::_number(const QString& id)
{
    if (id.size() < 2 || id.front() != u'v')
        return -1;
    if (!std::all_of(id.cbegin() + 1, id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    if (id.size() - 1 > 8)
        return -2;
    qint64 n = 0;
    for (qsizetype i = 1; i < id.size(); ++i)
        n = n * 10 + (id[i].unicode() - u'0');
    return n;
}

// The text lines are sorted by among their siblings: "v" and the number of a "v<N>" id,
// at least eight digits long, so that v2 comes before v10; "z" and the id for any other
// id.
QString KtTreeWriter::_order(const QString& id)
{
    const bool numbered = id.size() > 1 && id.front() == u'v'
        && std::all_of(id.cbegin() + 1, id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (numbered)
        return u'v' + id.sliced(1).rightJustified(8, u'0');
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
    SgfText out;
    out += SgfWriter::header(size, komi, black, white, date, event, result, gameName);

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
    appendProps(out, rootFigure == figures.cend() ? nullptr : &*rootFigure, rootText.join(u'\n'), size);

    const KtTreeWriter writer(figures, mainComments, mainMoves, nodes, size);
    out.reserve(out.size() + 6 * size_t(writer.moveCount()) + 64);
    writer.write(out);
    out += u')';
    return out.take();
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
    SgfText node;
    if (!appendMoveNode(node, move, size))
        return std::nullopt;
    return node.take();
}

}  // namespace kentou_sgf
