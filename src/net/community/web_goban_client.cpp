/*
 * Writes a position or a game as record text for the community site and composes the title and
 * body of a post. The record functions end in `tavloKifu`; where a flat board is given,
 * `setupFromBoard` first sorts it into black and white stones. The body rests on lenient reads of
 * the game's information, in which a missing or unusable value turns into an empty text that
 * `joined` later drops. Title and body are cut in code points at the very end.
 */
#include "net/community/web_goban_client.h"

#include "util/json/json.h"
#include "util/text/code_points.h"
#include "util/text/num_read.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>

namespace web_goban_client {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kTitleLimit = 25;
constexpr qsizetype kBodyLimit = 1000;

// Writes x, then y, as letters counted from "a": (3, 15) gives "dp". Both must lie in 0 to 25 to
// come out as "a" to "z".
QString point(const Pt& p)
{
    const QChar letters[] = {QChar(char16_t(u'a' + p.x)), QChar(char16_t(u'a' + p.y))};
    return QString(letters, 2);
}

// One property name is followed by a bracket for each point, as in AB[dd][pp]; without points the
// name is left out too.
QString stones(const QString& property, const QList<Pt>& points)
{
    if (points.isEmpty())
        return {};
    QString text = property;
    for (const Pt& p : points)
        text += u'[' + point(p) + u']';
    return text;
}

void setupFromBoard(int size, const QList<int>& board, QList<Pt>& black, QList<Pt>& white)
{
    if (size <= 0)
        return;
    // A list shorter than size × size is read as far as it goes, and surplus entries are ignored.
    // Widening before the multiplication keeps the product out of int range limits.
    const qsizetype points = std::min(board.size(), qsizetype(size) * size);
    for (qsizetype i = 0; i < points; ++i) {
        // Rows follow one another: on a board of 19, index 20 is x 1, y 1.
        const Pt p{int(i % size), int(i / size)};
        if (board[i] == 1)
            black << p;
        else if (board[i] == 2)
            white << p;
    }
}

// A text of the info: its text form, trimmed; null, a list, a map and blank count as
// missing (empty).
QString textOf(const Json& info, const char* key)
{
    return kvjson::textOrNone(info, key).value_or(QString()).trimmed();
}

// A whole number of the info: an integer, a real's whole part or a text in integer form;
// a text such as "6.5" and a truth value are no whole number here.
std::optional<qint64> wholeOf(const Json& info, const char* key)
{
    const Json* value = kvjson::member(info, key);
    if (!value || value->is_boolean())
        return std::nullopt;
    if (value->is_string()) {
        // The check keeps texts such as "6.5" from being read as their whole part. Signs and
        // hexadecimal pass: "-3" and "0x13" match.
        static const QRegularExpression integerForm(QStringLiteral("^[+-]?(?:0[xX][0-9a-fA-F]+|[0-9]+)$"));
        if (!integerForm.match(kvjson::textForm(*value).trimmed()).hasMatch())
            return std::nullopt;
    }
    return num_read::asIntOrNull(*value);
}

QString komiText(const Json& info)
{
    const Json* value = kvjson::member(info, "komi");
    const std::optional<double> komi = value ? num_read::asDoubleOrNull(*value) : std::nullopt;
    if (!komi)
        return {};
    // Shortest round-trip digits without an exponent: 6 for 6.0, 6.5 for 6.50. Adding
    // zero turns -0 into 0.
    char digits[400];
    // The buffer holds any finite double in fixed form: the largest takes 309 digits, the smallest
    // positive one 326 characters.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *komi + 0.0, std::chars_format::fixed);
    return error == std::errc() ? QString::fromLatin1(digits, end - digits) : QString();
}

QString joined(const QStringList& parts, const QString& separator)
{
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            present << part;
    }
    return present.join(separator);
}

// Without a name there is no line at all, even when a rank is known.
QString playerLine(const QString& label, const QString& name, const QString& rank)
{
    if (name.isEmpty())
        return {};
    return label + name + (rank.isEmpty() ? QString() : u"（"_s + rank + u"）"_s);
}

}  // namespace

// Size 9 without setup stones and with one black move at (2, 2) gives ";SZ[9];B[cc]".
QString tavloKifu(const QList<Pt>& blackStones, const QList<Pt>& whiteStones, int size, const QList<TavloMove>& moves)
{
    QString text = u";SZ["_s + QString::number(size) + u']';
    text += stones(u"AB"_s, blackStones);
    text += stones(u"AW"_s, whiteStones);
    // The point (25, 25) would also be written "zz", so only boards of at most 25 lines keep
    // passes and points apart.
    for (const TavloMove& move : moves)
        text += u';' + move.color + u'[' + (move.at ? point(*move.at) : u"zz"_s) + u']';
    return text;
}

QString tavloKifuFromBoard(int size, const QList<int>& board)
{
    QList<Pt> black;
    QList<Pt> white;
    setupFromBoard(size, board, black, white);
    return tavloKifu(black, white, size);
}

QString tavloKifuFromGame(int size, const QList<TavloMove>& moves, const std::optional<QList<int>>& setupBoard)
{
    QList<Pt> black;
    QList<Pt> white;
    if (setupBoard)
        setupFromBoard(size, *setupBoard, black, white);
    return tavloKifu(black, white, size, moves);
}

QString kvPostTitle(const QString& black, const QString& white, const QString& suffix)
{
    const QString versus = u" 対 "_s;
    const QString nameless = u"名無し"_s;
    const QString b = black.trimmed().isEmpty() ? nameless : black.trimmed();
    const QString w = white.trimmed().isEmpty() ? nameless : white.trimmed();
    const QString tail = suffix.trimmed().isEmpty() ? QString() : u"（"_s + suffix.trimmed() + u"）"_s;

    // The separator takes 3 code points. Without a suffix the names get 22; a suffix of 4 makes a
    // tail of 6 with its brackets and leaves 16.
    const qsizetype room = kTitleLimit - code_points::length(versus) - code_points::length(tail);
    // A suffix of 19 leaves room for 1, too little for a character of each name, so the cut falls
    // on the whole title instead.
    if (room < 2)
        return code_points::cut(b + versus + w + tail, kTitleLimit);

    qsizetype bLength = code_points::length(b);
    qsizetype wLength = code_points::length(w);
    // With room for 16, names of 12 and 8 become 8 and 8, all taken from black; names of 10 and 10
    // lose characters in turn, black first, and also end at 8 and 8. Since room is at least 2 and
    // neither name starts empty, both keep at least one character.
    while (bLength + wLength > room) {
        if (bLength < wLength || bLength == 1) {
            if (wLength == 1)
                break;
            --wLength;
        } else {
            --bLength;
        }
    }
    return code_points::cut(b, bLength) + versus + code_points::cut(w, wLength) + tail;
}

QString kvPostBody(const Json& info, const QString& note)
{
    const QString space = u"　"_s;

    const std::optional<qint64> size = wholeOf(info, "size");
    const QString komi = komiText(info);
    const std::optional<qint64> handicap = wholeOf(info, "handicap");
    QString handicapText;
    // A handicap of 0 or 1 is written as no stones, while a missing one leaves the topic out.
    if (handicap)
        handicapText = *handicap >= 2 ? u"置石 "_s + QString::number(*handicap) + u"子"_s : u"置石 なし"_s;

    const QString result = textOf(info, "result");
    const std::optional<qint64> moves = wholeOf(info, "moves");
    QString resultLine;
    // The move count follows the result in brackets, or makes up the line alone when there is no
    // result.
    if (!result.isEmpty())
        resultLine = u"結果："_s + result + (moves ? u"（"_s + QString::number(*moves) + u"手）"_s : QString());
    else if (moves)
        resultLine = QString::number(*moves) + u"手"_s;

    // Joining goes from the inside out: a missing value leaves no double space, and a line with
    // nothing in it leaves no empty line.
    const QString lines = joined(
        {
            joined({textOf(info, "event"), textOf(info, "room")}, space),
            joined({textOf(info, "date"), size ? QString::number(*size) + u"路"_s : QString(),
                    komi.isEmpty() ? QString() : u"コミ "_s + komi, handicapText, textOf(info, "time_method")},
                   space),
            playerLine(u"黒："_s, textOf(info, "black"), textOf(info, "black_rank")),
            playerLine(u"白："_s, textOf(info, "white"), textOf(info, "white_rank")),
            resultLine,
        },
        u"\n"_s);
    // The note stands last, so the cut takes from its end before it reaches the game's lines.
    return code_points::cut(joined({lines, note.trimmed()}, u"\n\n"_s), kBodyLimit);
}

}  // namespace web_goban_client
