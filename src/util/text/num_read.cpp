/*
 * Reads JSON numbers, and texts that hold numbers, into qint64 or double without throwing.
 * asIntOrNull and asDoubleOrNull branch on the JSON type; texts are trimmed and go to parseInteger
 * or parseReal, and reals bound for an integer pass through truncated, which does the range check.
 * The "Or" forms only replace null by the fallback. The parsers take the whole text or nothing, so
 * "12px" is null and not 12.
 */
#include "util/text/num_read.h"

#include "util/json/json.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace num_read {

namespace {

// 2^63 is a power of two and so exact as a double, while 2^63 - 1 is not and would round up to it.
constexpr double twoTo63 = 9223372036854775808.0;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Truncating a real outside the 64-bit range is undefined behaviour, so it reads as null.
std::optional<qint64> truncated(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double t = std::trunc(d);
    // The bounds are uneven because qint64 is: -2^63 fits and is let through, 2^63 does not. NaN
    // has to be gone by now, since both comparisons are false for it.
    if (t < -twoTo63 || t >= twoTo63)
        return std::nullopt;
    return qint64(t);
}

// An optional sign, then decimal digits or 0x and hexadecimal digits.
std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    // A sign may stand before the prefix, so "-0x10" is -16. A bare "0x" leaves no digits and ends
    // as null at the next check.
    if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return std::nullopt;
    // A negative number may reach 2^63, one more than a positive one; the magnitude is unsigned so
    // that it can hold both.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const int digit = base == 16 ? hexValue(c) : (isDigit(c) ? c - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        // Tested before multiplying, so the magnitude cannot wrap. With the positive limit
        // 9223372036854775807 and 922337203685477580 read so far, a 7 passes, as (limit - 7) / 10
        // is that same number; an 8 gives one less and is refused.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // 2^63 has no positive qint64 to negate, so the smallest value is returned directly.
    if (negative)
        return magnitude == (quint64(1) << 63) ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

// Decimal digits with an optional sign, fraction and exponent: "12", "-.5", "1.e3".
// Words such as NaN and Infinity are no numbers here.
std::optional<double> parseReal(QStringView text)
{
    std::string ascii;  // what from_chars reads: no '+', which it refuses
    ascii.reserve(size_t(text.size()));
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    // The decimal exponent of the leading significant digit tells an overflow (>= 0)
    // from an underflow (< 0) when from_chars reports the value out of range.
    qint64 leadExponent = 0;
    bool significant = false;
    qsizetype mantissaDigits = 0;
    for (; i < n && isDigit(text[i].unicode()); ++i, ++mantissaDigits) {
        // The first nonzero digit sets the flag and each later integer digit adds one: "1234" ends
        // at 3, and leading zeros count for nothing.
        if (significant)
            ++leadExponent;
        else if (text[i] != u'0')
            significant = true;
        ascii += char(text[i].unicode());
    }
    if (i < n && text[i] == u'.') {
        ascii += '.';
        for (++i; i < n && isDigit(text[i].unicode()); ++i, ++mantissaDigits) {
            // Digits after the point lower the exponent up to and including the first nonzero one:
            // "0.05" ends at -2, as in 5e-2.
            if (!significant) {
                --leadExponent;
                significant = text[i] != u'0';
            }
            ascii += char(text[i].unicode());
        }
    }
    // One digit on either side of the point is enough; "." and "e5" have none and are refused.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ascii += char(text[i].unicode());
            ++i;
        }
        const qsizetype first = i;
        qint64 exponent = 0;
        for (; i < n && isDigit(text[i].unicode()); ++i) {
            // The cap keeps a long run of exponent digits from overflowing qint64. Only the sign
            // of the sum with leadExponent matters later; the full digits still go to from_chars.
            exponent = std::min<qint64>(exponent * 10 + (text[i].unicode() - u'0'), 1'000'000'000);
            ascii += char(text[i].unicode());
        }
        if (i == first)
            return std::nullopt;
        leadExponent += negativeExponent ? -exponent : exponent;
    }
    if (i != n)
        return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // "1e400" has a leading exponent of 400 and gives null; "-1e-400" has -400 and gives zero with
    // its sign kept.
    if (error == std::errc::result_out_of_range) {
        if (leadExponent >= 0)
            return std::nullopt;  // beyond the largest real: not finite
        return ascii.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<qint64> asIntOrNull(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const quint64 u = value.get<quint64>();
        // A plain conversion would turn these large values into negative numbers.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case Json::value_t::number_float:
        return truncated(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Json::value_t::string: {
        const QString text = kvjson::toQString(value.get_ref<const Json::string_t&>()).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // The integer syntax goes first because a double holds only 53 significant bits:
        // "9007199254740993" would come back as 9007199254740992. Texts it refuses, such as "12.9"
        // or "1e3", are tried as reals and give 12 and 1000.
        if (const auto integer = parseInteger(text))
            return integer;
        if (const auto real = parseReal(text))
            return truncated(*real);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

qint64 asIntOr(const Json& value, qint64 fallback)
{
    return asIntOrNull(value).value_or(fallback);
}

// Narrower than asIntOrNull in two ways: a boolean gives null, and so does a hexadecimal text,
// because parseReal stops at the "x".
std::optional<double> asDoubleOrNull(const Json& value)
{
    std::optional<double> d;
    switch (value.type()) {
    case Json::value_t::number_integer:
        d = double(value.get<qint64>());
        break;
    case Json::value_t::number_unsigned:
        d = double(value.get<quint64>());
        break;
    case Json::value_t::number_float:
        d = value.get<double>();
        break;
    case Json::value_t::string: {
        const QString text = kvjson::toQString(value.get_ref<const Json::string_t&>()).trimmed();
        if (!text.isEmpty())
            d = parseReal(text);
        break;
    }
    default:
        break;
    }
    // A JSON real can itself hold infinity or NaN, so the check covers that branch too.
    if (d && !std::isfinite(*d))
        return std::nullopt;
    return d;
}

double asDoubleOr(const Json& value, double fallback)
{
    return asDoubleOrNull(value).value_or(fallback);
}

}  // namespace num_read
