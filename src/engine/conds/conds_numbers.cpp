#include "engine/conds/conds_numbers.h"

#include "util/json/json.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace conds_numbers {
namespace {

constexpr qint64 condsInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 condsInt64Min = std::numeric_limits<qint64>::min();

// The real made whole by `toWhole`; 2^63 is exact as a double and anything at or beyond
// it does not fit. A NaN (never parsed, but a map built in memory may hold one) is no
// number.
std::optional<qint64> condsSaturated(double real, double (*toWhole)(double))
{
    if (std::isnan(real))
        return std::nullopt;
    const double whole = toWhole(real);
    if (whole >= 9223372036854775808.0)
        return condsInt64Max;
    if (whole < -9223372036854775808.0)
        return condsInt64Min;
    return static_cast<qint64>(whole);
}

bool condsAboveInt64(const Json& value)
{
    return value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(condsInt64Max);
}

}  // namespace

std::optional<qint64> integer(const Json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    if (condsAboveInt64(value))
        return condsInt64Max;
    return value.get<std::int64_t>();
}

std::optional<qint64> rounded(const Json& value)
{
    if (value.is_number_float())
        return condsSaturated(value.get<double>(), [](double x) { return std::round(x); });
    return integer(value);
}

std::optional<qint64> truncated(const Json& value)
{
    if (value.is_number_float())
        return condsSaturated(value.get<double>(), [](double x) { return std::trunc(x); });
    return integer(value);
}

int compareIntegers(const Json& a, const Json& b)
{
    const bool bigA = condsAboveInt64(a);
    const bool bigB = condsAboveInt64(b);
    if (bigA && bigB) {
        const std::uint64_t x = a.get<std::uint64_t>(), y = b.get<std::uint64_t>();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (bigA || bigB)
        return bigA ? 1 : -1;
    const std::int64_t x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace conds_numbers
