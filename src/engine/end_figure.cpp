#include "engine/end_figure.h"

#include "engine/board_point.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A number truncated to an int, saturating at the int range; none for other values and
// for numbers beyond 64 bits.
std::optional<int> truncatedInt(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const std::optional<qint64> n = num_read::asIntOrNull(value);
    if (!n)
        return std::nullopt;
    return int(std::clamp<qint64>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// More entries than a board has points read as no list.
QList<int> intList(const Json* list)
{
    QList<int> out;
    if (!list || !list->is_array() || list->size() > std::size_t(kMaxBoardPoints))
        return out;
    out.reserve(qsizetype(list->size()));
    for (const Json& entry : *list)
        if (const auto n = truncatedInt(entry))
            out.append(*n);
    return out;
}

}  // namespace

std::optional<EndFigure> EndFigure::fromJson(const Json& value)
{
    const Json* board = kvjson::member(value, "board");
    if (!board || !board->is_array() || board->empty() || board->size() > std::size_t(kMaxBoardPoints))
        return std::nullopt;
    EndFigure figure;
    figure.board = intList(board);
    figure.dead = intList(kvjson::member(value, "dead"));
    figure.inserted = intList(kvjson::member(value, "inserted"));
    // A score whose winner is not a text or whose margin is not a number keeps the rest.
    if (const Json* score = kvjson::member(value, "score"); score && score->is_object()) {
        if (const Json* winner = kvjson::member(*score, "winner"); winner && winner->is_string())
            figure.winner = kvjson::textForm(*winner);
        if (const Json* margin = kvjson::member(*score, "margin"); margin && margin->is_number())
            figure.margin = *margin;
    }
    return figure;
}

QString EndFigure::resultText() const
{
    if (winner == u"black"_s)
        return u"黒"_s + _num(margin) + u"目勝"_s;
    if (winner == u"white"_s)
        return u"白"_s + _num(margin) + u"目勝"_s;
    return u"持碁"_s;
}

QMap<QString, QList<int>> EndFigure::marks() const
{
    return {{u"MA"_s, dead}, {u"SQ"_s, inserted}};
}

QString EndFigure::_num(const Json& number)
{
    if (number.is_number_integer())
        return kvjson::toQString(kvjson::dump(number));
    if (!number.is_number_float() || !std::isfinite(number.get<double>()))
        return {};
    const double v = number.get<double>();
    if (v == std::trunc(v))
        return QString::number(v, 'f', 0);
    return kvjson::toQString(kvjson::dump(number));
}
