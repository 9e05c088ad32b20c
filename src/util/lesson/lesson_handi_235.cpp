/*
 * Picks the reservation or slot that an application in the lobby rests on, and builds the JSON map
 * that describes it. The rows come straight from the service, so each number is read through one
 * lenient reader that gives 0 for what it cannot read; the conditions on the rows are written with
 * that 0 in mind. Choices return copies of rows, so a result does not depend on the list it came
 * from.
 */
#include "util/lesson/lesson_handi_235.h"

#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_slot_rules.h"

#include <cmath>
#include <limits>

namespace lesson_handi_235 {

qint64 _n(const Json& row, const char* key)
{
    const Json* v = kvjson::member(row, key);
    if (!v)
        return 0;
    // The unsigned test has to come first, because is_number_integer is true for unsigned numbers
    // as well.
    if (v->is_number_unsigned()) {
        const quint64 u = v->get<quint64>();
        return u <= quint64(std::numeric_limits<qint64>::max()) ? qint64(u) : std::numeric_limits<qint64>::max();
    }
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float()) {
        // Truncating a real beyond 64 bits is undefined: such a value saturates.
        const double t = std::trunc(v->get<double>());
        // The bound is 2^63, which a double holds exactly while the largest qint64 does not, hence
        // >= here. The lower bound, -2^63, is itself a valid qint64, hence a strict < there.
        if (t >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (t < -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(t);
    }
    if (!v->is_string())
        return 0;
    return lesson_logic_227::lessonDecimal(kvjson::toQString(v->get_ref<const std::string&>()).trimmed()).value_or(0);
}

bool lessonCanRefund(const std::optional<Json>& reservation)
{
    if (!reservation)
        return false;
    const qint64 status = _n(*reservation, "status");
    return _n(*reservation, "slot_status") == 3 && (status == 1 || status == 2 || status == 11);
}

QString lessonRefundAsk(std::optional<qint64> amount)
{
    // Without an amount the sentence shows "－" in its place.
    return lesson_logic_227::moneyText(amount) + QStringLiteral("をお返しいたします。よろしゅうございますか。");
}

std::optional<Json> lessonMyReserveWith(const QList<Json>& reservations, qint64 teacherId, qint64 today)
{
    for (const Json& row : reservations) {
        const qint64 status = _n(row, "status");
        // A missing field reads as 0, so a row without "slot_status", "noshow" or "hold" still
        // qualifies, while one without "status" does not.
        if ((status == 1 || status == 2) && _n(row, "pro_userid") == teacherId && _n(row, "date") == today
            && _n(row, "slot_status") != 3 && _n(row, "noshow") != 1 && _n(row, "hold") != 1)
            return row;
    }
    return std::nullopt;
}

std::optional<Json> lessonSlotForWalkin(const QList<Json>& slotRows, qint64 teacherId, qint64 today)
{
    const Json* latest = nullptr;
    qint64 latestDate = 0;
    for (const Json& row : slotRows) {
        if (_n(row, "pro_userid") != teacherId || _n(row, "status") != 1)
            continue;
        const qint64 date = _n(row, "date");
        if (date == today)
            return row;
        // The strict comparison keeps the first of equal dates, and the test for no row yet lets
        // in a first row whose date reads as 0.
        if (!latest || date > latestDate) {
            latest = &row;
            latestDate = date;
        }
    }
    return latest ? std::optional<Json>(*latest) : std::nullopt;
}

QList<qint64> lessonWalkinMinutes(const std::optional<Json>& slot)
{
    return slot ? lesson_logic_227::lessonTensUpTo(_n(*slot, "minutes")) : QList<qint64>();
}

qint64 lessonWalkinDefaultMinutes(const QList<qint64>& choices, std::optional<qint64> preferred)
{
    if (choices.isEmpty())
        return 0;
    if (!preferred || *preferred < 1)
        return choices.last();
    std::optional<qint64> fit;
    // Relies on choices in ascending order, where the last one that fits is the longest. From 10,
    // 20, 30 a preference of 25 gives 20; a preference of 5 fits none and gives 10.
    for (const qint64 choice : choices)
        if (choice <= *preferred)
            fit = choice;
    return fit.value_or(choices.first());
}

Json lessonApplyOfReserve(qint64 reserveId, qint64 date, const QString& time)
{
    Json apply = Json::object();
    apply["kind"] = "reserve";
    apply["reserve_id"] = reserveId;
    // A date of 0 is what an unreadable field gives, so it is left out rather than sent as a day.
    if (date > 0)
        apply["date"] = date;
    if (!time.isEmpty())
        apply["time"] = kvjson::fromQString(time);
    return apply;
}

Json lessonApplyOfWalkin(qint64 minutes, bool withComment)
{
    Json apply = Json::object();
    apply["kind"] = "walkin";
    apply["minutes"] = minutes;
    apply["with_comment"] = withComment;
    return apply;
}

QString lessonFreeTotalText(qint64 count)
{
    return QStringLiteral("空き") + QString::number(count);
}

bool slotHandiDownOk(const Json& slot)
{
    const Json* v = kvjson::member(slot, "handi_down_ok");
    if (v && v->is_boolean())
        return v->get<bool>();
    // An unsigned number is compared in its own type, so a value beyond the signed range is never
    // converted first.
    if (v && v->is_number_integer())
        return !v->is_number_unsigned() ? v->get<qint64>() == 1 : v->get<quint64>() == 1;
    // A missing or null value gives an empty text here and so counts as not accepted.
    return lesson_logic_227::lessonTextOf(slot, "handi_down_ok").trimmed() == u"1";
}

}  // namespace lesson_handi_235
