/*
 * Reads single members of a JSON record as bounded texts, whole numbers, integer lists or object
 * lists. Each keyed reader looks its member up through StateFields, and the strict ones clear the
 * caller's `readable` when the value is of the wrong kind. Nothing here sets that flag back to
 * true, so a caller can run a row of readers and test it once at the end. The lenient readers take
 * no flag and fall back silently.
 */
#include "net/mail/mail_fields.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "util/json/json.h"
#include "util/text/code_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mail_fields {

std::optional<QList<int>> intList(const StateFields& fields, const char* key, int bound, bool& readable)
{
    const Json* v = fields.value(key);
    // The length is tested before any entry is converted, so an oversized list costs nothing.
    // `bound` must not be negative: the cast to size_t would turn it into a huge limit.
    if (v && v->is_array() && v->size() > std::size_t(bound)) {
        readable = false;
        return std::nullopt;
    }
    return fields.strictIntList(key);
}

QString word(const StateFields& fields, const char* key)
{
    return asText(fields, key, mail_bounds::kMaxWordChars);
}

QString asText(const StateFields& fields, const char* key, qsizetype bound)
{
    const Json* v = fields.value(key);
    const std::optional<QString> text = v ? kvjson::textFormOrNone(*v) : std::nullopt;
    return text ? code_points::cut(*text, bound) : QString();
}

QString text(const StateFields& fields, const char* key, qsizetype bound, bool& readable)
{
    const Json* v = fields.value(key);
    if (!v)
        return {};
    if (!v->is_string()) {
        readable = false;
        return {};
    }
    return code_points::cut(kvjson::textForm(*v), bound);
}

std::optional<qint64> whole64(const Json& number)
{
    // This test has to come first, as an unsigned number also counts as an integer: 2^63 read
    // straight as qint64 would turn negative, while here it is held at the maximum.
    if (number.is_number_unsigned())
        return qint64(std::min<quint64>(number.get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    if (number.is_number_integer())
        return number.get<qint64>();
    if (!number.is_number_float())
        return std::nullopt;
    // Parsed JSON holds no NaN or infinity; 2^63 itself is beyond qint64, so the bounds
    // are tested before the cast.
    const double d = std::trunc(number.get<double>());
    constexpr double twoTo63 = 9223372036854775808.0;
    if (d >= twoTo63)
        return std::numeric_limits<qint64>::max();
    // The lower test is strict because -2^63 itself fits qint64 and may be cast.
    if (d < -twoTo63)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

qint64 whole64Or(const StateFields& fields, const char* key, qint64 fallback, bool& readable)
{
    const Json* v = fields.value(key);
    if (!v)
        return fallback;
    const std::optional<qint64> n = whole64(*v);
    if (!n)
        readable = false;
    // The fallback is returned for an unreadable value too, so the result alone does not tell the
    // two cases apart.
    return n.value_or(fallback);
}

int wholeOr(const StateFields& fields, const char* key, int fallback)
{
    const Json* v = fields.value(key);
    return (v ? StateFields::truncatedInt(*v) : std::nullopt).value_or(fallback);
}

const Json* required(const StateFields& fields, const char* key, bool& readable)
{
    const Json* v = fields.value(key);
    if (v && v->is_object())
        return v;
    readable = false;
    return nullptr;
}

const Json* objectList(const StateFields& fields, const char* key, int bound, bool& readable)
{
    const Json* v = fields.value(key);
    if (!v)
        return nullptr;
    // The size is read only once the value is known to be a list, and the loop stops at the first
    // entry that is no object. An empty list fits and comes back as non-null, unlike an absent
    // one.
    bool fits = v->is_array() && v->size() <= std::size_t(bound);
    for (std::size_t i = 0; fits && i < v->size(); ++i)
        fits = (*v)[i].is_object();
    if (!fits) {
        readable = false;
        return nullptr;
    }
    return v;
}

}  // namespace mail_fields
