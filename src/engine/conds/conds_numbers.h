#pragma once

#include "util/json/json_fwd.h"

#include <QtGlobal>

#include <optional>

// Whole numbers of a conditions map. Integers and reals are told apart (the map keeps
// them apart), texts and truth values are not numbers here, and everything saturates at
// the 64-bit bounds instead of overflowing.
namespace conds_numbers {

// A JSON integer; none for reals and every other kind.
std::optional<qint64> integer(const Json& value);
// A JSON number: an integer as it is, a real rounded half away from zero.
std::optional<qint64> rounded(const Json& value);
// A JSON number: an integer as it is, a real truncated toward zero.
std::optional<qint64> truncated(const Json& value);

// The order of two JSON integers, exact across the signed and unsigned forms the parser
// gives: negative, zero or positive as `a` is below, equal to or above `b`.
int compareIntegers(const Json& a, const Json& b);

}  // namespace conds_numbers
