#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

// The lenient readers of the AI answers: a missing or unusable value takes the caller's
// default, numbers go through num_read, lists are cut at the caller's bound and texts at
// kv_ai_bounds::kText. Nothing throws.
namespace kv_ai_read {

// The text form of a text, number or truth value; `orElse` when missing or of another kind.
QString text(const Json& object, const char* key, const QString& orElse = {});
// True only for the JSON value true.
bool flag(const Json& object, const char* key);
// A whole number, held within int.
int intOr(const Json& value, int orElse);
int intOr(const Json& object, const char* key, int orElse);
qint64 int64Or(const Json& object, const char* key, qint64 orElse);
std::optional<qint64> int64OrNull(const Json& object, const char* key);
std::optional<double> realOrNull(const Json& object, const char* key);

// The value at `key` when it is an object, else none.
const Json* objectAt(const Json& object, const char* key);
// The entries of the list at `key`, at most `max`: what a reader of it reserves.
qsizetype entriesAt(const Json& object, const char* key, qsizetype max);
// Each object of the list at `key`, at most `max` of them; other elements are passed over.
void eachObject(const Json& object, const char* key, qsizetype max, const std::function<void(const Json&)>& take);
// Every element of the list at `key` (at most `max`) as a real, none where it is no number.
QList<std::optional<double>> reals(const Json& object, const char* key, qsizetype max);
// The numbers of the list at `key` (at most `max` taken); other elements are dropped.
QList<int> ints(const Json& object, const char* key, qsizetype max);
// The [x, y] points of the list at `key`: an element counts when it is a list of at least
// two values; an unreadable coordinate is `unreadable`.
QList<QPoint> points(const Json& object, const char* key, int unreadable, qsizetype max);

}  // namespace kv_ai_read
