#pragma once

#include "util/json/json_fwd.h"

#include <QtGlobal>

#include <optional>

// Lenient reading of numbers that servers send as integers, reals or texts. Anything
// unreadable gives null (or the fallback); nothing throws, and values outside 64 bits
// read as null. Reals, and texts beyond the integer syntax, are first rounded to the
// nearest double, so a value just below the smallest 64-bit integer that rounds to -2^63
// saturates to that integer: "-9223372036854775809" reads as -9223372036854775808.
namespace num_read {

// An integer as it is; a finite real truncated toward zero; a trimmed text as an integer
// (decimal or 0x hexadecimal), else as a real truncated; true 1 and false 0.
std::optional<qint64> asIntOrNull(const Json& value);
qint64 asIntOr(const Json& value, qint64 fallback);

// A finite number of either kind, or a trimmed text of a finite decimal real.
std::optional<double> asDoubleOrNull(const Json& value);
double asDoubleOr(const Json& value, double fallback);

}  // namespace num_read
