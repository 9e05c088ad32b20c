/*
 * Turns loosely typed JSON members into C++ values. The LobbyFields reads look their member up
 * through value(), which makes absent and null the same, and mostly leave the conversion to the
 * free functions in lobby_fields, so both ways of reading agree. A strict read that meets the
 * wrong kind still returns none, a fallback or an empty list, and records the failure only in
 * _broken. Nothing here clears that flag, so one check after the last read covers them all.
 */
#include "net/lobby/lobby_fields.h"

#include "util/json/json.h"
#include "util/text/code_points.h"
#include "util/text/num_read.h"
#include "util/text/text_bounds.h"

#include <limits>

// Keeps a reference, not a copy, so the object must outlive the reader.
LobbyFields::LobbyFields(const Json& object) : _object(object) {}

const Json* LobbyFields::value(const char* key) const
{
    const Json* v = kvjson::member(_object, key);
    return v && !v->is_null() ? v : nullptr;
}

QString LobbyFields::text(const char* key) const
{
    return textOr(key, QStringLiteral("null"));
}

QString LobbyFields::textOr(const char* key, const QString& fallback) const
{
    const Json* v = value(key);
    return v ? lobby_fields::textOf(*v) : fallback;
}

QString LobbyFields::nameOr(const char* key, const QString& fallback) const
{
    // The cut comes after the choice, so a long fallback is shortened too.
    return code_points::cut(textOr(key, fallback), text_bounds::kNameChars);
}

std::optional<QString> LobbyFields::optionalText(const char* key) const
{
    const Json* v = value(key);
    return v ? std::optional<QString>(kvjson::textForm(*v)) : std::nullopt;
}

qint64 LobbyFields::integerOr(const char* key, qint64 fallback) const
{
    // The fallback also replaces a value that is present but cannot be read as an integer.
    return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> LobbyFields::optionalInteger(const char* key) const
{
    const Json* v = value(key);
    return v ? num_read::asIntOrNull(*v) : std::nullopt;
}

std::optional<qint64> LobbyFields::date(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    // is_number_integer() is true for unsigned values as well, hence the second test. An unsigned
    // value goes through its text instead, where one above the signed 64-bit range gives none;
    // get<qint64>() would wrap it.
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<qint64>();
    return lobby_fields::decimalInteger(kvjson::textForm(*v));
}

bool LobbyFields::flag(const char* key) const
{
    const Json* v = value(key);
    return v && lobby_fields::isTrue(*v);
}

bool LobbyFields::flagUnlessFalse(const char* key) const
{
    const Json* v = value(key);
    return !v || lobby_fields::notFalse(*v);
}

std::shared_ptr<const Json> LobbyFields::objectOrEmpty(const char* key) const
{
    const Json* v = value(key);
    // Copies the object, so the result stays valid after the JSON it came from is gone.
    return std::make_shared<const Json>(v && v->is_object() ? *v : Json::object());
}

std::optional<qint64> LobbyFields::number(const char* key)
{
    const Json* v = value(key);
    return v ? lobby_fields::numberOf(*v, _broken) : std::nullopt;
}

qint64 LobbyFields::numberOr(const char* key, qint64 fallback)
{
    // A value of the wrong kind gives the fallback as well, but marks the reader broken.
    return number(key).value_or(fallback);
}

std::optional<double> LobbyFields::real(const char* key)
{
    const Json* v = value(key);
    return v ? lobby_fields::realOf(*v, _broken) : std::nullopt;
}

double LobbyFields::realOr(const char* key, double fallback)
{
    return real(key).value_or(fallback);
}

const Json* LobbyFields::list(const char* key, qsizetype bound)
{
    const Json* v = value(key);
    // Null has already become nullptr in value(), so only a present value can break the reader.
    // The returned nullptr is the same for absent and refused lists; broken() tells them apart.
    if (v && (!v->is_array() || v->size() > std::size_t(bound))) {
        _broken = true;
        return nullptr;
    }
    return v;
}

QStringList LobbyFields::texts(const char* key, qsizetype bound)
{
    const Json* l = list(key, bound);
    return l ? lobby_fields::textsOf(*l) : QStringList();
}

namespace lobby_fields {

QString textOf(const Json& value)
{
    return kvjson::textForm(value);
}

QString nameOf(const Json& value)
{
    return code_points::cut(textOf(value), text_bounds::kNameChars);
}

QString textOr(const Json& value, const QString& fallback)
{
    return value.is_null() ? fallback : kvjson::textForm(value);
}

std::optional<qint64> integerOf(const Json& value)
{
    return num_read::asIntOrNull(value);
}

bool isTrue(const Json& value)
{
    return value.is_boolean() && value.get<bool>();
}

bool notFalse(const Json& value)
{
    // Not the opposite of isTrue: for the number 0 or the text "false", isTrue gives false and
    // this gives true.
    return !(value.is_boolean() && !value.get<bool>());
}

namespace {

// A number, or none for null; anything else breaks.
bool lobbyStrictNumber(const Json& value, bool& broken)
{
    // `broken` is only ever set, never cleared, so one flag can gather the outcome of many reads.
    if (!value.is_null() && !value.is_number())
        broken = true;
    return value.is_number();
}

}  // namespace

std::optional<qint64> numberOf(const Json& value, bool& broken)
{
    // A number that truncated() cannot give yields none without setting `broken`.
    return lobbyStrictNumber(value, broken) ? truncated(value) : std::nullopt;
}

std::optional<double> realOf(const Json& value, bool& broken)
{
    return lobbyStrictNumber(value, broken) ? std::optional<double>(value.get<double>()) : std::nullopt;
}

QStringList textsOf(const Json& list)
{
    QStringList texts;
    if (!list.is_array())
        return texts;
    texts.reserve(qsizetype(list.size()));
    for (const Json& e : list)
        texts.append(kvjson::textForm(e));
    return texts;
}

std::optional<qint64> decimalInteger(const QString& text)
{
    // Skips one sign. An empty text (0 == 0) and a lone "-" (1 == 1) then have no digits left and
    // give none.
    const qsizetype first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (first == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong ignores blanks around the number, which must be refused
    // here.
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // `ok` is false when the digits pass 64 bits: "9223372036854775808" gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> truncated(const Json& value)
{
    return value.is_number() ? num_read::asIntOrNull(value) : std::nullopt;
}

qint64 plus(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both numbers have the same sign, so the sign of b tells which end
    // was passed: the maximum plus 1 stays the maximum, the minimum plus -1 the minimum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

}  // namespace lobby_fields
