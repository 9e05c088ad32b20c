/*
 * Turns a game state into the label and value lines of the conditions tab, sorts and heads the
 * observer table, and keeps the names picked for designated chat. The table functions are pure,
 * while GameChatDesignation holds a name list and a mode that change separately: picking a name
 * can switch the mode on, but an emptied list does not switch it off.
 */
#include "net/game/game_panel_rows.h"

#include "net/game/game_state.h"
#include "util/json/json.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace realtime_game_screen {
namespace {

const QString kCondNone = QStringLiteral("—");

// A condition counts as given only when it is an integer.
std::optional<qint64> condInteger(const Json& conds, const char* key)
{
    const Json* value = kvjson::member(conds, key);
    if (!value)
        return std::nullopt;
    // Unsigned values above the signed range are capped at INT64_MAX before the cast, which would
    // otherwise turn them negative.
    if (value->is_number_integer())
        return value->is_number_unsigned() ? qint64(std::min<quint64>(value->get<quint64>(), quint64(INT64_MAX)))
                                           : value->get<qint64>();
    return std::nullopt;
}

QString condNumberText(const Json& number)
{
    if (number.is_number_integer())
        return kvjson::textForm(number);
    // Fifteen significant digits without trailing zeros: 6.5 gives "6.5" and 6.0 gives "6".
    if (number.is_number_float())
        return QString::number(number.get<double>(), 'g', 15);
    return kvjson::textForm(number);
}

}  // namespace

QList<CondLine> condLines(const GameState& state)
{
    // Missing or non-object conditions become an empty object, so the lookups below find nothing
    // and need no checks of their own.
    const Json conds = state.conds && state.conds->is_object() ? *state.conds : Json::object();
    const bool nhk = state.isNhk();
    QList<CondLine> lines;

    const int black = state.blackPlayer ? state.blackPlayer->rank : 0;
    const int white = state.whitePlayer ? state.whitePlayer->rank : 0;
    lines.append({QStringLiteral("階級差"),
                  black >= 1 && white >= 1 ? QString::number(std::abs(qint64(black) - qint64(white))) : kCondNone});
    lines.append({QStringLiteral("手合い"), QString::number(state.handicap)});
    lines.append({QStringLiteral("コ　ミ"), condNumberText(state.komi)});
    lines.append({QStringLiteral("対局時間"), nhk ? QStringLiteral("ＮＨＫ方式") : QStringLiteral("持ち時間方式")});
    if (!nhk) {
        const std::optional<qint64> main = condInteger(conds, "main_time");
        QString value = kCondNone;
        // Seconds are cut to whole minutes: 5400 gives 90, 90 gives 1, and 30 gives 0分 rather than
        // なし.
        if (main)
            value = *main == 0 ? QStringLiteral("なし") : QString::number(*main / 60) + QStringLiteral("分");
        lines.append({QStringLiteral("持ち時間"), value});
    }
    const std::optional<qint64> byoyomi = condInteger(conds, "byoyomi");
    // Without an integer byoyomi the state's periodSec stands in, so this line has no dash.
    lines.append({QStringLiteral("秒読み"), QString::number(byoyomi.value_or(state.periodSec)) + QStringLiteral("秒")});
    if (nhk) {
        const std::optional<qint64> think = condInteger(conds, "think_time");
        lines.append({QStringLiteral("考慮時間"), think ? QString::number(*think) + QStringLiteral("秒") : kCondNone});
    }
    // NHK games keep the count under another key; a count of 5 is shown as 05回.
    const std::optional<qint64> count = condInteger(conds, nhk ? "think_number" : "byoyomi_periods");
    lines.append({QStringLiteral("考慮回数"),
                  count ? QString::number(*count).rightJustified(2, u'0') + QStringLiteral("回") : kCondNone});
    lines.append({QStringLiteral("断線時間"), QStringLiteral("通算300秒")});
    return lines;
}

QList<PlayerInfo> sortObservers(const QList<PlayerInfo>& observers, int column, bool ascending)
{
    QList<PlayerInfo> sorted = observers;
    std::stable_sort(sorted.begin(), sorted.end(), [column, ascending](const PlayerInfo& a, const PlayerInfo& b) {
        const int order = column == 0 ? QString::compare(a.name, b.name) : (a.rank > b.rank) - (a.rank < b.rank);
        // Descending tests order > 0 rather than negating the ascending test: equal rows must
        // compare false both ways for the sort to be valid, and they then keep their incoming
        // order.
        return ascending ? order < 0 : order > 0;
    });
    return sorted;
}

QString observerHeader(int column, int sortColumn, bool ascending)
{
    const QStringList labels = QStringLiteral("公開名/段級位").split(u'/');
    const QString label = labels.value(column);
    if (column != sortColumn)
        return label;
    return label + (ascending ? QStringLiteral(" ▲") : QStringLiteral(" ▼"));
}

}  // namespace realtime_game_screen

void GameChatDesignation::toggle(const QString& name)
{
    if (!_designated.removeOne(name))
        _designated.append(name);
    if (!_designated.isEmpty())
        _designateMode = true;
}

void GameChatDesignation::setMode(bool designate)
{
    _designateMode = designate;
    if (!designate)
        _designated.clear();
}

void GameChatDesignation::keepObservers(const QList<PlayerInfo>& observers)
{
    QSet<QString> present;
    for (const PlayerInfo& observer : observers)
        present.insert(observer.name);
    _designated.removeIf([&present](const QString& name) { return !present.contains(name); });
}
