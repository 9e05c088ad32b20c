/*
 * Turns saved conditions and received designations into what the name field and the confirmation
 * dialog work with. designateCondsFrom flattens the per-size boards into one flat map, which
 * DesignateConfirm also keeps as the base for a method not yet visited. incomingDesignates filters
 * and sorts the received items once; the name lookup, label and hint rely on that order, because
 * they take the first match as the oldest. In the dialog, setMethod and pick keep the keys that
 * depend on each other in step.
 */
#include "net/mail/mail_designate.h"

#include "engine/conds/conds_numbers.h"
#include "messages/mail_conds_text.h"
#include "net/mail/mail_bounds.h"
#include "util/json/json.h"

#include <algorithm>
#include <string_view>

namespace {

// Only the first entry of "size_priority" counts: [13, 9] gives 13, but [15, 9] gives 19 and not
// 9.
qint64 designateSize(const Json& saved)
{
    const Json* list = kvjson::member(saved, "size_priority");
    if (list && list->is_array() && !list->empty()) {
        const qint64 first = conds_numbers::truncated(list->front()).value_or(0);
        if (first == 9 || first == 13 || first == 19)
            return first;
    }
    return 19;
}

// The type is tested before the value is read, so a 1 or a "true" text counts as not the member's
// turn.
bool isMyTurn(const Json& item)
{
    const Json* turn = kvjson::member(item, "my_turn");
    return turn && turn->is_boolean() && turn->get<bool>();
}

// The value of `key` in `source`, or `fallback` when missing.
Json valueOr(const Json& source, const char* key, qint64 fallback)
{
    const Json* v = kvjson::member(source, key);
    return v ? *v : Json(fallback);
}

}  // namespace

namespace mail_room_screen {

Json defaultDesignateConds()
{
    return {{"size", 19}, {"time_method", "mochi"}, {"main_time", 2400}, {"byoyomi", 60}, {"byoyomi_periods", 3}};
}

// Lets a member lookup be passed straight in: a null pointer, meaning the key is missing, takes
// the fallback before _mci is reached.
qint64 _dgi(const Json* value, qint64 fallback)
{
    return value ? _mci(*value, fallback) : fallback;
}

Json designateCondsFrom(const std::optional<Json>& saved)
{
    if (!saved || !saved->is_object() || saved->empty())
        return defaultDesignateConds();
    const qint64 size = designateSize(*saved);
    const std::string boardKey = "b" + std::to_string(size);
    // Boards sit under "b9", "b13" and "b19". The 19 board steps in only when the size's own key
    // is missing; a board that is present but no object leaves b empty, so each time takes its
    // default.
    const Json* board = kvjson::member(*saved, boardKey.c_str());
    if (!board)
        board = kvjson::member(*saved, "b19");
    // A named object makes both arms of the conditional lvalues, so b refers to the board itself;
    // a temporary here would copy it.
    static const Json empty = Json::object();
    const Json& b = board && board->is_object() ? *board : empty;
    const QString method = kvjson::stringOr(*saved, "time_method", QStringLiteral("mochi"));
    if (method == QLatin1String("unlimited"))
        return {{"size", size}, {"time_method", "unlimited"}, {"main_time", 0}, {"byoyomi", 0}, {"byoyomi_periods", 0}};
    if (method == QLatin1String("nhk")) {
        // Under NHK the periods mirror think_number, so a saved 5 appears under both keys, and
        // main time is fixed at 0. setMethod and pick keep the same rule.
        const qint64 n = _dgi(kvjson::member(b, "think_number"), 3);
        return {{"size", size},
                {"time_method", "nhk"},
                {"main_time", 0},
                {"byoyomi", _dgi(kvjson::member(b, "nhk_byoyomi"), 60)},
                {"think_time", _dgi(kvjson::member(b, "think_time"), 40)},
                {"think_number", n},
                {"byoyomi_periods", n}};
    }
    // Any other method text, known or not, ends up here and is rewritten as "mochi".
    return {{"size", size},
            {"time_method", "mochi"},
            {"main_time", _dgi(kvjson::member(b, "main_time"), 2400)},
            {"byoyomi", _dgi(kvjson::member(b, "byoyomi"), 60)},
            {"byoyomi_periods", _dgi(kvjson::member(b, "byoyomi_periods"), 3)}};
}

// Input that is no object yields a map of just these four keys. Existing think_time and
// think_number entries are kept.
Json designateUnlimitedConds(const Json& conds)
{
    Json unlimited = conds.is_object() ? conds : Json::object();
    unlimited["time_method"] = "unlimited";
    unlimited["main_time"] = 0;
    unlimited["byoyomi"] = 0;
    unlimited["byoyomi_periods"] = 0;
    return unlimited;
}

qint64 _didOf(const Json& item)
{
    const Json* id = kvjson::member(item, "designate_id");
    return id ? conds_numbers::truncated(*id).value_or(0) : 0;
}

QList<Json> incomingDesignates(const Json& items)
{
    QList<Json> received;
    if (!items.is_array())
        return received;
    for (const Json& item : items) {
        // The limit counts kept items, not skipped ones, and applies in the incoming order, before
        // the sort.
        if (received.size() >= mail_bounds::kMemberGames)
            break;
        if (item.is_object() && isMyTurn(item))
            received.append(item);
    }
    // Stable, so equal ids keep their incoming order. An item without a numeric id counts as 0 and
    // therefore comes before those with positive ids.
    std::stable_sort(received.begin(), received.end(),
                     [](const Json& a, const Json& b) { return _didOf(a) < _didOf(b); });
    return received;
}

std::optional<Json> incomingOf(const QString& text, const QList<Json>& received)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // The first match is the oldest only if `received` comes sorted from incomingDesignates. The
    // comparison is exact; only the typed name is trimmed.
    for (const Json& item : received)
        if (kvjson::textOrNone(item, "opponent") == name)
            return item;
    return std::nullopt;
}

QString oldestIncomingName(const QList<Json>& received)
{
    return received.isEmpty() ? QString() : kvjson::textOrNone(received.first(), "opponent").value_or(QString());
}

QString designateFieldLabel(const QString& text, const QList<Json>& received)
{
    return incomingOf(text, received) ? QStringLiteral("確認") : QStringLiteral("申込み");
}

QString designateFieldHint(const QString& text, const QList<Json>& received)
{
    if (text.trimmed().isEmpty())
        return {};
    return incomingOf(text, received) ? QStringLiteral("この方から申込みを受けています（いちばん古い申込）")
                                      : QStringLiteral("この方へ新しく申し込みます");
}

DesTimeChoices desTimeChoices(const Json& working, const char* key, const QList<qint64>& choices)
{
    DesTimeChoices row;
    const Json* present = kvjson::member(working, key);
    const std::optional<qint64> value = present ? conds_numbers::truncated(*present) : std::nullopt;
    row.value = value.value_or(choices.isEmpty() ? 0 : choices.first());
    row.entries = choices;
    // The present value is always among the entries: choices 600, 1200, 2400 with 1500 set give
    // 600, 1200, 1500, 2400. Sorting must come before std::unique, which drops adjacent repeats
    // only. With no choices and no value the row is a single 0.
    row.entries.append(row.value);
    std::sort(row.entries.begin(), row.entries.end());
    row.entries.erase(std::unique(row.entries.begin(), row.entries.end()), row.entries.end());
    return row;
}

// The division drops the remainder, so 2400 reads 40分 and 90 reads 1分; `unit` is ignored for
// minutes.
QString desTimeEntryText(qint64 value, const QString& unit, bool minutes)
{
    return minutes ? QString::number(value / 60) + QStringLiteral("分") : QString::number(value) + unit;
}

DesignateConfirm::DesignateConfirm(const Json& conds, const std::optional<Json>& saved)
    : m_working(conds.is_object() ? conds : Json::object()), m_base(designateCondsFrom(saved))
{
    // Unlimited play has no times to come back to, so it never enters m_memory; setMethod follows
    // the same rule.
    if (method() != QLatin1String("unlimited"))
        m_memory.insert(method(), m_working);
}

QString DesignateConfirm::method() const
{
    return kvjson::stringOr(m_working, "time_method", QStringLiteral("mochi"));
}

Json DesignateConfirm::fallbackFor(const QString& method) const
{
    if (kvjson::stringOr(m_base, "time_method") == method)
        return m_base;
    if (method == QLatin1String("nhk"))
        return {{"time_method", "nhk"}, {"main_time", 0},     {"byoyomi", 60},
                {"think_time", 40},     {"think_number", 3}, {"byoyomi_periods", 3}};
    return {{"time_method", "mochi"}, {"main_time", 2400}, {"byoyomi", 60}, {"byoyomi_periods", 3}};
}

void DesignateConfirm::setMethod(const QString& method)
{
    const QString present = this->method();
    if (method == present)
        return;
    // Saved before anything is overwritten: a mochi main time edited to 1200 is found again after
    // a detour through NHK or unlimited.
    if (present != QLatin1String("unlimited"))
        m_memory.insert(present, m_working);
    if (method == QLatin1String("unlimited")) {
        m_working = designateUnlimitedConds(m_working);
        return;
    }
    // Only the times are taken from the source. The size and other keys stay as they are in
    // m_working, and each branch below sets all its times, replacing the zeros left by unlimited.
    const Json source = m_memory.contains(method) ? m_memory.value(method) : fallbackFor(method);
    m_working["time_method"] = kvjson::fromQString(method);
    m_working["byoyomi"] = valueOr(source, "byoyomi", 60);
    if (method == QLatin1String("nhk")) {
        m_working["main_time"] = 0;
        m_working["think_time"] = valueOr(source, "think_time", 40);
        m_working["think_number"] = valueOr(source, "think_number", 3);
        m_working["byoyomi_periods"] = m_working["think_number"];
    } else {
        m_working["main_time"] = valueOr(source, "main_time", 2400);
        m_working["byoyomi_periods"] = valueOr(source, "byoyomi_periods", 3);
        // NHK keys left over from the earlier method must not remain in mochi conditions.
        m_working.erase("think_time");
        m_working.erase("think_number");
    }
}

void DesignateConfirm::pick(const char* key, qint64 value)
{
    m_working[key] = value;
    // Wrapped in a string_view to compare the characters; two plain char pointers would compare
    // addresses.
    if (std::string_view(key) == "think_number")
        m_working["byoyomi_periods"] = value;
}

}  // namespace mail_room_screen
