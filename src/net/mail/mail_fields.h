#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

class StateFields;

// The kinds of value that the correspondence records read beyond those of the game
// server's records (StateFields): bounded lists, short texts and strictly read members.
// Each reader that finds a value that makes the record unreadable clears `readable`.
namespace mail_fields {

// A list of integers (board cells, point indices, colours) of at most `bound` entries;
// none when absent. A value that is not such a list makes the record unreadable.
std::optional<QList<int>> intList(const StateFields& fields, const char* key, int bound, bool& readable);

// A text, a number or a truth value as text, cut to a short word's length; empty for
// anything else.
QString word(const StateFields& fields, const char* key);

// A JSON number's whole part (within the int range); the fallback for anything else.
int wholeOr(const StateFields& fields, const char* key, int fallback);

// A JSON number's whole part held within 64 bits; none for anything else.
std::optional<qint64> whole64(const Json& number);
// A number that must be a number when present: its whole part (within 64 bits), the
// fallback when absent; any other value makes the record unreadable.
qint64 whole64Or(const StateFields& fields, const char* key, qint64 fallback, bool& readable);

// A text member that must be a text when present, cut to `bound` code points; empty when
// absent, and any other value makes the record unreadable.
QString text(const StateFields& fields, const char* key, qsizetype bound, bool& readable);
// A text, a number or a truth value as text, cut to `bound` code points; empty for
// anything else.
QString asText(const StateFields& fields, const char* key, qsizetype bound);

// The object under a key that the record cannot do without; none (and unreadable) when
// it is missing or not an object.
const Json* required(const StateFields& fields, const char* key, bool& readable);

// A member that must be a list of objects when present: the list, or nullptr when absent
// (and unreadable when it is something else or longer than `bound`).
const Json* objectList(const StateFields& fields, const char* key, int bound, bool& readable);

}  // namespace mail_fields
