/*
 * Turns tree places and move lists into a line's code and counts, the numbers on standing stones
 * and the colour to play next. The code and the counts use places that RefTree stored when it
 * added the line, so they need no climb through the tree. Moves are loose JSON: a colour of the
 * wrong kind reads as black, and a coordinate of the wrong kind as none.
 */
#include "net/study/review_refs.h"

#include "net/study/ref_tree.h"
#include "util/json/json.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kRefRoot = u"R"_s;

// "W", "w" or 2 are white; anything else black.
bool refIsWhite(const Json& colour)
{
    if (colour.is_string()) {
        const std::string& c = colour.get_ref<const std::string&>();
        return c == "W" || c == "w";
    }
    return colour.is_number() && colour.get<double>() == 2;
}

// A coordinate that is a whole number.
std::optional<int> refCoordinate(const Json& v)
{
    // Held in range before the narrowing to int, so 5000000000 becomes 1048576 and does not wrap
    // round to a small coordinate.
    if (v.is_number_integer())
        return int(std::clamp<qint64>(v.get<qint64>(), -1, 1 << 20));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 3.0 gives 3 and 3.5 gives none; the bound comes before the cast, which is undefined for
        // a value no int can hold.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < (1 << 20))
            return int(d);
    }
    return std::nullopt;
}

}  // namespace

namespace review_screen {

QString ktRefCode(const RefTree& tree, const QString& id)
{
    const RefNode* node = id == kRefRoot ? nullptr : tree.node(id);
    return ktRefCode(node && node->parent() ? node->levels() : std::array<int, 4>{});
}

QString ktRefCode(const std::array<int, 4>& levels)
{
    QString code;
    // Four two-digit places and three dashes; a place of 100 or more makes the code longer.
    code.reserve(11);
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i > 0)
            code += u'-';
        if (levels[i] < 10)
            code += u'0';
        code += QString::number(levels[i]);
    }
    return code;
}

std::pair<int, int> ktRefCounts(const RefTree& tree, const QString& id)
{
    const RefNode* node = id == kRefRoot ? nullptr : tree.node(id);
    if (!node || !node->parent())
        return {0, 0};
    // The second of five siblings gives 2 and 3.
    const int position = node->position();
    return {position, int(node->parent()->children().size()) - position};
}

QMap<int, int> ktNumberMap(const QList<Json>& moves, const QList<int>& board, int size)
{
    QMap<int, int> numbers;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const Json& move = moves[i];
        // A pass gets no entry but still uses up its number, since i + 1 counts every move in the
        // list.
        if (!move.is_array() || move.size() < 3)
            continue;
        const std::optional<int> x = refCoordinate(move[1]);
        const std::optional<int> y = refCoordinate(move[2]);
        // A point off the board would alias another point's index.
        if (!x || !y || *x < 0 || *y < 0 || *x >= size || *y >= size)
            continue;
        const qsizetype index = *x + qsizetype(size) * *y;
        if (index >= board.size())
            continue;
        const int colour = refIsWhite(move[0]) ? 2 : 1;
        // The last move on a point decides. If black's move 3 was captured and white's move 20 now
        // stands there, 3 fails this test and 20 is entered; on a point that is now empty, no
        // number is left.
        if (board[index] == colour)
            numbers[int(index)] = int(i + 1);
        else
            numbers.remove(int(index));
    }
    return numbers;
}

bool ktIsLessonTeacher(const QString& teacherSide, int colour)
{
    // Any other side text gives false for both colours.
    return (teacherSide == u"black" && colour == 1) || (teacherSide == u"white" && colour == 2);
}

}  // namespace review_screen

namespace korvane_kentou {

QString nextTrialColor(const QList<Json>& moves, bool whiteFirst)
{
    if (moves.isEmpty())
        return whiteFirst ? u"W"_s : u"B"_s;
    const Json& last = moves.last();
    // A last move without a colour becomes null, which refIsWhite takes as black, so white is
    // next.
    const Json first = last.is_array() && !last.empty() ? last[0] : Json();
    return refIsWhite(first) ? u"B"_s : u"W"_s;
}

}  // namespace korvane_kentou
