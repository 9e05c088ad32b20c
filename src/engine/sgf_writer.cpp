/*
 * Writes games, positions and end figures as SGF text. A record starts with the header, which
 * opens the root node and leaves it open; setup stones, marks and the comment follow in that same
 * node, then the moves as nodes of their own, and a final ")" closes the tree. Points pass through
 * one conversion from numbers to letters, and free text is escaped before it is put between
 * brackets. Optional properties without a value are left out instead of being written empty.
 */
#include "engine/sgf_writer.h"

#include "engine/end_figure.h"
#include "util/json/json.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The number as written: 6 stays 6, 6.5 stays 6.5 and a whole real keeps its .0.
std::optional<QString> numberText(const Json& number)
{
    // Infinity and NaN have no JSON number form, so they count as no number, like null or a text.
    const bool finite = number.is_number_integer()
        || (number.is_number_float() && std::isfinite(number.get<double>()));
    if (!finite)
        return std::nullopt;
    return kvjson::toQString(kvjson::dump(number));
}

// PB, PW, DT and RE are simple texts: a name holding "]" or "\" must not end the value
// early or swallow the next property.
QString escapeText(const QString& text)
{
    QString out = text;
    // Backslashes go first. In the other order "a]" would become "a\]" and then "a\\]", where the
    // bracket ends the value after all.
    out.replace(u'\\', u"\\\\"_s);
    out.replace(u']', u"\\]"_s);
    return out;
}

// The value goes in unchanged, so free text must be escaped by the caller.
QString textProp(QStringView id, const QString& value)
{
    return id.toString() + u'[' + value + u']';
}

// A coordinate as its letter; one beyond every letter would wrap around the 16-bit
// character range and could come out as "]" or "\".
std::optional<QChar> coordLetter(int n)
{
    // The upper bound keeps the letter below the surrogate range, and comparing before adding
    // keeps the sum from overflowing. 0 gives "a", 18 gives "s".
    if (n < 0 || n > 0xD7FF - u'a')
        return std::nullopt;
    return QChar(char16_t(u'a' + n));
}

// The point's two letters, or nothing when a coordinate has no letter.
void appendPoint(QString& out, int x, int y)
{
    const auto column = coordLetter(x);
    const auto row = coordLetter(y);
    // Both letters or neither: a single one would not be a point.
    if (column && row) {
        out += *column;
        out += *row;
    }
}

// A pass comes out as ";B[]" or ";W[]", and so does a move with a coordinate that has no letter. A
// colour other than 1 is written as white.
void appendMoveNode(QString& out, const SgfMove& move)
{
    out += u';';
    out += move.color == 1 ? u'B' : u'W';
    out += u'[';
    if (!move.isPass())
        appendPoint(out, move.x, move.y);
    out += u']';
}

}  // namespace

// The text returned is unfinished: the root node and the tree are still open, so a caller can add
// root properties directly and must append the closing ")".
QString SgfWriter::header(int size, const Json& komi, const QString& black, const QString& white,
                          const QString& date, const QString& event, const QString& result,
                          const QString& gameName)
{
    QString out = u"(;GM[1]FF[4]CA[UTF-8]AP[KorVaneGo]SZ["_s + QString::number(size) + u']';
    // A record without a komi has no KM rather than an unreadable one.
    if (const auto km = numberText(komi))
        out += textProp(u"KM", *km);
    if (!event.isEmpty())
        out += textProp(u"EV", _escapeSimple(event));
    // The event doubles as the game name when no name is given, so it can appear under both EV and
    // GN.
    const QString name = gameName.isEmpty() ? event : gameName;
    if (!name.isEmpty())
        out += textProp(u"GN", _escapeSimple(name));
    if (!black.isEmpty())
        out += textProp(u"PB", escapeText(black));
    if (!white.isEmpty())
        out += textProp(u"PW", escapeText(white));
    if (!date.isEmpty())
        out += textProp(u"DT", escapeText(date));
    if (!result.isEmpty())
        out += textProp(u"RE", escapeText(result));
    return out;
}

QString SgfWriter::gameSgf(const QString& black, const QString& date, const QString& event,
                           const QString& info, const Json& komi, const QList<SgfMove>& moves,
                           const QString& result, int size, const QString& white,
                           const std::optional<QList<int>>& setupBoard)
{
    QString out = header(size, komi, black, white, date, event, result);
    if (setupBoard) {
        const auto [blackPoints, whitePoints] = _setupFromBoard(*setupBoard, size);
        // The handicap is the number of black setup stones. A single stone is still placed by AB
        // but gets no HA.
        if (blackPoints.size() >= 2)
            out += textProp(u"HA", QString::number(blackPoints.size()));
        if (!blackPoints.isEmpty())
            out += u"AB"_s + _propList(blackPoints);
        if (!whitePoints.isEmpty())
            out += u"AW"_s + _propList(whitePoints);
    }
    // The comment has to precede the first move, whose ";" ends the root node; later it would
    // belong to that move.
    if (!info.isEmpty())
        out += textProp(u"C", _escapeSimple(info));
    // Six characters is a move such as ";B[pd]", and the extra one is the closing parenthesis.
    out.reserve(out.size() + moves.size() * 6 + 1);
    for (const SgfMove& move : moves)
        appendMoveNode(out, move);
    out += u')';
    return out;
}

QString SgfWriter::positionSgf(const QString& black, const QList<int>& board, const QString& date,
                               const Json& komi, const QString& result, int size,
                               const QString& white, const QString& comment, const QString& event,
                               const QString& info, const QMap<QString, QList<int>>& marks)
{
    QString out = header(size, komi, black, white, date, event, result);
    // Unlike a game record, a position gets no HA, however many black stones it holds.
    const auto [blackPoints, whitePoints] = _setupFromBoard(board, size);
    if (!blackPoints.isEmpty())
        out += u"AB"_s + _propList(blackPoints);
    if (!whitePoints.isEmpty())
        out += u"AW"_s + _propList(whitePoints);
    out += marksSgf({}, marks, size);
    // Info and comment share one C property, info first and a line break between them, since a
    // node may hold a property only once.
    QStringList text;
    if (!info.isEmpty())
        text.append(info);
    if (!comment.isEmpty())
        text.append(comment);
    if (!text.isEmpty())
        out += textProp(u"C", _escapeSimple(text.join(u'\n')));
    out += u')';
    return out;
}

QString SgfWriter::endFigureSgf(const QString& black, const QString& date, const QString& event,
                                const EndFigure& figure, const QString& info, const Json& komi,
                                const QString& result, int size, const QString& white)
{
    // The figure supplies board, marks and result text; the last is written as the comment, after
    // the info.
    return positionSgf(black, figure.board, date, komi, result, size, white, figure.resultText(),
                       event, info, figure.marks());
}

QString SgfWriter::marksSgf(const QMap<int, QString>& labels,
                            const QMap<QString, QList<int>>& marks, int size)
{
    // The product is taken in 64 bits so that a large size cannot overflow. A size of zero or less
    // gives no points, so each index is rejected before `point` could divide by zero.
    const qint64 points = size > 0 ? qint64(size) * size : 0;
    const auto onBoard = [points](int i) { return i >= 0 && i < points; };
    // On a 19-line board index 20 is column 1, row 1, written "bb".
    const auto point = [size](int i) { return coord(i % size, i / size); };

    QSet<int> written;
    QMap<int, QString> kept;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        // Labels claim their points before the marks do, though they are written after them. An
        // empty label claims nothing and leaves its point free for a mark.
        if (onBoard(it.key()) && !it.value().isEmpty()) {
            kept.insert(it.key(), it.value());
            written.insert(it.key());
        }
    }

    QString out;
    // The order is also the precedence: a point listed under both MA and TR is written as MA only.
    for (const QString& kind : {u"MA"_s, u"SQ"_s, u"TR"_s, u"CR"_s}) {
        QList<int> indices;
        for (const int i : marks.value(kind)) {
            // Recording the point at once also drops a repeat within the same list.
            if (onBoard(i) && !written.contains(i)) {
                written.insert(i);
                indices.append(i);
            }
        }
        if (indices.isEmpty())
            continue;
        // Sorting makes the text independent of the order in which the marks were given.
        std::sort(indices.begin(), indices.end());
        out += kind;
        for (const int i : indices)
            out += u'[' + point(i) + u']';
    }

    if (!kept.isEmpty()) {
        out += u"LB"_s;
        // The bare colon parts point from label, so a colon inside the label is escaped: "a:b" at
        // "dd" becomes "[dd:a\:b]".
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            out += u'[' + point(it.key()) + u':' + _escapeSimple(it.value()) + u']';
    }
    return out;
}

QString SgfWriter::resultSgf(const Json& result)
{
    const QString reason = kvjson::textOrNone(result, "reason").value_or(QString());
    static const QStringList voidReasons{u"no_result"_s, u"無勝負"_s, u"both_lose"_s, u"両負け"_s,
                                         u"uchikake"_s,  u"打ち掛け"_s, u"expired"_s, u"期間切れ"_s};
    // Tested before the winner, so a void game that names one is still written as "Void".
    if (voidReasons.contains(reason))
        return u"Void"_s;

    const Json* winner = kvjson::member(result, "winner");
    if (!winner || winner->is_null())
        return u"?"_s;
    if (*winner == "draw")
        return u"0"_s;
    // The draw is already dealt with; a winner other than "black" is written as "W".
    const QString side = *winner == "black" ? u"B"_s : u"W"_s;

    if (reason == u"resign" || reason == u"投了")
        return side + u"+R"_s;
    if (reason == u"timeout" || reason == u"時間切れ")
        return side + u"+T"_s;
    if (reason == u"disconnect" || reason == u"回線切れ")
        return side + u"+F"_s;
    const Json* margin = kvjson::member(result, "margin");
    // Black with a margin of 3.5 gives "B+3.5". A missing or non-numeric margin leaves "B+", which
    // names the winner alone.
    return side + u'+' + (margin ? numberText(*margin).value_or(QString()) : QString());
}

// Column first, then row: (15, 3) gives "pd". The result is empty when either coordinate has no
// letter.
QString SgfWriter::coord(int x, int y)
{
    QString point;
    appendPoint(point, x, y);
    return point;
}

// Escapes the colon as well, which separates the halves of a composed value such as a label. The
// backslash again has to come first, or the ones added here would be doubled.
QString SgfWriter::_escapeSimple(const QString& text)
{
    QString out = text;
    out.replace(u'\\', u"\\\\"_s);
    out.replace(u']', u"\\]"_s);
    out.replace(u':', u"\\:"_s);
    return out;
}

// An empty list gives an empty text, so callers test for it before writing the identifier, which
// would otherwise stand without a value.
QString SgfWriter::_propList(const QStringList& values)
{
    QString out;
    for (const QString& v : values)
        out += u'[' + v + u']';
    return out;
}

// The board is stored row by row: with size 9, index 10 is column 1, row 1. Values other than 1
// and 2 count as empty points.
std::pair<QStringList, QStringList> SgfWriter::_setupFromBoard(const QList<int>& board, int size)
{
    QStringList black;
    QStringList white;
    if (size < 1)
        return {black, white};
    // The smaller of the two counts is used: a short list is not read past its end, and entries
    // beyond the board are ignored.
    const qsizetype points = std::min<qint64>(board.size(), qint64(size) * size);
    for (qsizetype i = 0; i < points; ++i) {
        if (board[i] == 1)
            black.append(coord(int(i % size), int(i / size)));
        else if (board[i] == 2)
            white.append(coord(int(i % size), int(i / size)));
    }
    return {black, white};
}
