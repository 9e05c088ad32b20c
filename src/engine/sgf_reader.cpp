#include "engine/sgf_reader.h"

#include "util/json/json.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Sizes outside what a position can be (SGF letters reach 52 lines) read as the
// standard board, like a size that is not an integer; so a hostile SZ never allocates.
constexpr int kDefaultSize = 19;
constexpr int kMaxSize = 52;

// Where the first value of a property begins: the place after the "[" of the first
// "ID[" in the text, provided some "]" closes it; -1 otherwise. A later "ID[" cannot do
// better, since no "]" follows it either. One pass over the text: a pattern that
// searched for the same thing backtracked into quadratic time on texts such as
// "AB[AB[AB[…".
qsizetype firstValueStart(const QString& text, QStringView identifier)
{
    const qsizetype at = text.indexOf(identifier.toString() + u'[');
    if (at < 0)
        return -1;
    const qsizetype start = at + identifier.size() + 1;
    return text.indexOf(u']', start) < 0 ? -1 : start;
}

int readSize(const std::optional<QString>& value)
{
    if (!value)
        return kDefaultSize;
    bool ok = false;
    const int size = value->toInt(&ok);
    return ok && size >= 1 && size <= kMaxSize ? size : kDefaultSize;
}

Json readKomi(const std::optional<QString>& value)
{
    if (!value)
        return nullptr;
    bool ok = false;
    const qlonglong whole = value->toLongLong(&ok);
    if (ok)
        return Json(std::int64_t(whole));
    const double real = value->toDouble(&ok);
    if (ok && std::isfinite(real))
        return Json(real);
    return nullptr;
}

// A value that is neither empty nor two letters has no point: it reads as a pass, so
// the colours and numbers of the moves after it stay as written.
SgfMove readMove(QChar colour, QStringView value)
{
    SgfMove move;
    move.color = colour == u'B' ? 1 : 2;
    if (value.size() >= 2) {
        move.x = value[0].unicode() - u'a';
        move.y = value[1].unicode() - u'a';
    }
    return move;
}

// Every match of ;(B|W)\[([^\]]*)\] in file order. Scanned by hand: a regular expression
// iterator costs more per move than all the rest of the reading.
QList<SgfMove> movesIn(const QString& text)
{
    QList<SgfMove> moves;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 3 < n; ++i) {
        if (text[i] != u';' || (text[i + 1] != u'B' && text[i + 1] != u'W') || text[i + 2] != u'[')
            continue;
        const qsizetype close = text.indexOf(u']', i + 3);
        if (close < 0)
            break;  // no later move can close either
        moves.append(readMove(text[i + 1], QStringView(text).sliced(i + 3, close - i - 3)));
        i = close;
    }
    return moves;
}

// A lone surrogate reads as the replacement character, in values as in the rest.
QString withoutLoneSurrogates(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

}  // namespace

QList<Json> SgfGame::toReplayMoves() const
{
    QList<Json> replay;
    replay.reserve(moves.size());
    for (const SgfMove& m : moves) {
        Json entry = Json::object();
        entry["color"] = m.color == 1 ? "B" : "W";
        entry["x"] = m.isPass() ? Json() : Json(m.x);
        entry["y"] = m.isPass() ? Json() : Json(m.y);
        replay.append(std::move(entry));
    }
    return replay;
}

SgfGame SgfReader::parse(const QString& input)
{
    const QString text = QStringView(input).isValidUtf16() ? input : withoutLoneSurrogates(input);
    SgfGame game;
    game.size = readSize(_firstProp(text, u"SZ"));
    game.komi = readKomi(_firstProp(text, u"KM"));

    const QStringList black = _multiProp(text, u"AB");
    const QStringList white = _multiProp(text, u"AW");
    if (!black.isEmpty() || !white.isEmpty()) {
        QList<int> board(game.size * game.size, 0);
        for (const QString& p : black)
            if (const auto i = _index(p, game.size))
                board[*i] = 1;
        for (const QString& p : white)
            if (const auto i = _index(p, game.size))
                board[*i] = 2;
        game.setupStones = std::move(board);
    }

    game.moves = movesIn(text);

    for (const QString& kind : {u"MA"_s, u"SQ"_s, u"TR"_s, u"CR"_s}) {
        QList<int> points;
        std::vector<bool> seen(size_t(game.size) * size_t(game.size), false);
        for (const QString& p : _multiProp(text, kind)) {
            if (const auto i = _index(p, game.size); i && !seen[size_t(*i)]) {
                seen[size_t(*i)] = true;
                points.append(*i);
            }
        }
        if (!points.isEmpty()) {
            std::sort(points.begin(), points.end());
            game.marks.insert(kind, points);
        }
    }

    game.comment = _comment(text);
    game.black = _firstProp(text, u"PB");
    game.white = _firstProp(text, u"PW");
    game.reText = _firstProp(text, u"RE");
    return game;
}

std::optional<QString> SgfReader::_firstProp(const QString& text, QStringView identifier)
{
    const qsizetype start = firstValueStart(text, identifier);
    if (start < 0)
        return std::nullopt;
    return text.sliced(start, text.indexOf(u']', start) - start);
}

QStringList SgfReader::_multiProp(const QString& text, QStringView identifier)
{
    QStringList values;
    qsizetype start = firstValueStart(text, identifier);
    // Each value runs to the next "]"; the list goes on while a "[" follows directly.
    while (start >= 0) {
        const qsizetype close = text.indexOf(u']', start);
        if (close < 0)
            break;
        values.append(text.sliced(start, close - start));
        start = close + 1 < text.size() && text[close + 1] == u'[' ? close + 2 : -1;
    }
    return values;
}

std::optional<int> SgfReader::_index(QStringView value, int size)
{
    if (value.size() < 2)
        return std::nullopt;
    const int column = value[0].unicode() - u'a';
    const int row = value[1].unicode() - u'a';
    if (column < 0 || column >= size || row < 0 || row >= size || column >= 26 || row >= 26)
        return std::nullopt;
    return column + size * row;
}

std::optional<QString> SgfReader::_comment(const QString& text)
{
    const qsizetype start = text.indexOf(u';');
    if (start < 0)
        return std::nullopt;
    QString identifier;
    bool afterCapital = false;
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'[') {
            QString value;
            for (++i; i < text.size() && text[i] != u']'; ++i) {
                if (text[i] == u'\\' && i + 1 < text.size())
                    ++i;
                value.append(text[i]);
            }
            if (identifier == u"C")
                return value;
            afterCapital = false;
        } else if (c == u';' || c == u'(' || c == u')') {
            return std::nullopt;
        } else if (isCapital(c)) {
            if (afterCapital)
                identifier.append(c);
            else
                identifier = c;
            afterCapital = true;
        } else {
            afterCapital = false;
        }
    }
    return std::nullopt;
}
