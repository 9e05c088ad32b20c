/*
 * Reads the members of one JSON object as typed values under two policies. Every reader fetches
 * its member through value(), which folds a missing key, a JSON null and an absent object into one
 * null pointer. The lenient readers then convert or fall back, while the strict ones lower the
 * shared flag when the kind is wrong. Nothing here raises that flag again, so a caller can read a
 * whole state and test it once at the end. The reader owns neither the JSON nor the flag, so both
 * must outlive it.
 */
#include "net/game/state_fields.h"

#include "net/game/game_bounds.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <cmath>
#include <limits>

StateFields::StateFields(const Json& object, bool& readable)
    : StateFields(object.is_object() ? &object : nullptr, &readable)
{
}

StateFields::StateFields(std::string_view key, const Json& value, bool& readable)
    : StateFields(static_cast<const Json*>(nullptr), &readable)
{
    // Only the address and the key's view are kept, so the value and the characters behind the key
    // must stay alive as long as this reader.
    _member = &value;
    _memberKey = key;
}

StateFields StateFields::in(const char* key) const
{
    const Json* v = value(key);
    // A missing or wrongly typed value gives a reader without an object: its strict keys read as
    // absent and leave the flag alone.
    return StateFields(v && v->is_object() ? v : nullptr, _readable);
}

const Json* StateFields::value(const char* key) const
{
    if (_member)
        return key == _memberKey && !_member->is_null() ? _member : nullptr;
    if (!_object)
        return nullptr;
    const auto it = _object->find(key);
    return it == _object->end() || it->is_null() ? nullptr : &*it;
}

int StateFields::lenientInt(const char* key, int fallback) const
{
    return lenientIntOrNone(key).value_or(fallback);
}

std::optional<int> StateFields::lenientIntOrNone(const char* key) const
{
    const std::optional<qint64> n = lenientInt64OrNone(key);
    // A 64-bit 3000000000 becomes 2147483647 here instead of wrapping to a negative number.
    return n ? std::optional(clampToInt(*n)) : std::nullopt;
}

std::optional<qint64> StateFields::lenientInt64OrNone(const char* key) const
{
    const Json* v = value(key);
    return v ? num_read::asIntOrNull(*v) : std::nullopt;
}

QString StateFields::text(const char* key, const QString& fallback) const
{
    const Json* v = value(key);
    return v ? kvjson::textForm(*v) : fallback;
}

bool StateFields::flag(const char* key) const
{
    const Json* v = value(key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<Json> StateFields::objectOrNone(const char* key) const
{
    const Json* v = value(key);
    return v && v->is_object() ? std::optional(*v) : std::nullopt;
}

std::optional<int> StateFields::numberOrNone(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    const std::optional<int> n = truncatedInt(*v);
    // An absent key has already returned, so only a value that is not a JSON number lowers the
    // flag; the text "5" does.
    if (!n)
        _refuse();
    return n;
}

int StateFields::number(const char* key, int fallback) const
{
    // The fallback also stands in for a refused value, so only the flag tells the two cases apart.
    return numberOrNone(key).value_or(fallback);
}

std::optional<double> StateFields::realOrNone(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number()) {
        _refuse();
        return std::nullopt;
    }
    return v->get<double>();
}

std::optional<QString> StateFields::strictText(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string()) {
        _refuse();
        return std::nullopt;
    }
    return kvjson::textForm(*v);
}

std::optional<bool> StateFields::strictBool(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean()) {
        _refuse();
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<Json> StateFields::strictObject(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_object()) {
        _refuse();
        return std::nullopt;
    }
    return *v;
}

std::optional<QList<int>> StateFields::strictIntList(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    // The size is tested before the reserve below, so an oversized array costs no allocation. An
    // empty array passes and gives an empty list, not none.
    if (!v->is_array() || v->size() > std::size_t(game_bounds::kBoardPoints)) {
        _refuse();
        return std::nullopt;
    }
    QList<int> out;
    out.reserve(qsizetype(v->size()));
    for (const Json& entry : *v) {
        // Signed and unsigned alike: the library's pointer to a signed integer would read
        // an unsigned one beyond 2^63 as negative.
        if (!entry.is_number_integer()) {
            _refuse();
            return std::nullopt;
        }
        // The integer test above covers both signed and unsigned values, so truncatedInt always
        // has a result to dereference.
        out.append(*truncatedInt(entry));
    }
    return out;
}

int StateFields::clampToInt(qint64 n)
{
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int StateFields::clampToInt(quint64 n)
{
    return int(std::min<quint64>(n, quint64(std::numeric_limits<int>::max())));
}

std::optional<int> StateFields::truncatedInt(const Json& number)
{
    // The unsigned test must come first, because is_number_integer() is true for unsigned values
    // too; 2^63 read as qint64 would turn negative and clamp to the lowest int.
    if (number.is_number_unsigned())
        return clampToInt(number.get<quint64>());
    if (number.is_number_integer())
        return clampToInt(number.get<qint64>());
    if (number.is_number_float()) {
        // Parsed JSON holds no NaN or infinity; the clamp keeps the cast defined.
        const double d = std::trunc(number.get<double>());
        // So 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
        return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    return std::nullopt;
}
