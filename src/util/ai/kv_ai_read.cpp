/*
 * Lenient readers for the service's JSON, shared by the record types. Each looks up a member,
 * checks its kind and returns a fallback, none or an empty result when it does not fit. List
 * readers also take a maximum, so that a long list cannot grow the result beyond it. They differ
 * in what an unreadable entry does: some drop it, others keep its place.
 */
#include "util/ai/kv_ai_read.h"

#include "util/ai/kv_ai_bounds.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <climits>

namespace kv_ai_read {

namespace {

int heldInInt(qint64 v)
{
    // Saturates where a plain cast would change the value: 3000000000 becomes 2147483647.
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

const Json* listAt(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    return v && v->is_array() ? v : nullptr;
}

// The elements of the list at `key` that `read` takes, at most `max` of them.
template <class T, class Read>
QList<T> aiListOf(const Json& object, const char* key, qsizetype max, Read read)
{
    QList<T> out;
    const Json* list = listAt(object, key);
    if (!list)
        return out;
    // Reserves no more than max, however long the list that was sent.
    out.reserve(std::min(qsizetype(list->size()), max));
    for (const Json& e : *list) {
        // The bound is on entries accepted; those that read turns down do not count towards it.
        if (out.size() >= max)
            break;
        if (std::optional<T> v = read(e))
            out.append(std::move(*v));
    }
    return out;
}

}  // namespace

QString text(const Json& object, const char* key, const QString& orElse)
{
    const std::optional<QString> t = kvjson::textOrNone(object, key);
    // Only a text that was read is cut; orElse is returned at its full length.
    return t ? t->left(kv_ai_bounds::kText) : orElse;
}

bool flag(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

int intOr(const Json& value, int orElse)
{
    const std::optional<qint64> v = num_read::asIntOrNull(value);
    // orElse stands for an unreadable value only; one that is too large is held at the end of the
    // range instead.
    return v ? heldInInt(*v) : orElse;
}

int intOr(const Json& object, const char* key, int orElse)
{
    const Json* v = kvjson::member(object, key);
    return v ? intOr(*v, orElse) : orElse;
}

qint64 int64Or(const Json& object, const char* key, qint64 orElse)
{
    return int64OrNull(object, key).value_or(orElse);
}

std::optional<qint64> int64OrNull(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    return v ? num_read::asIntOrNull(*v) : std::nullopt;
}

std::optional<double> realOrNull(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    return v ? num_read::asDoubleOrNull(*v) : std::nullopt;
}

const Json* objectAt(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    return v && v->is_object() ? v : nullptr;
}

qsizetype entriesAt(const Json& object, const char* key, qsizetype max)
{
    const Json* list = listAt(object, key);
    // Counts raw entries of whatever kind, so it can exceed what eachObject hands over from the
    // same list.
    return list ? std::min(qsizetype(list->size()), max) : 0;
}

void eachObject(const Json& object, const char* key, qsizetype max, const std::function<void(const Json&)>& take)
{
    const Json* list = listAt(object, key);
    if (!list)
        return;
    qsizetype taken = 0;
    for (const Json& e : *list) {
        if (taken >= max)
            return;
        // Passed over before the count goes up, so entries that are not objects use up none of
        // max.
        if (!e.is_object())
            continue;
        take(e);
        ++taken;
    }
}

QList<std::optional<double>> reals(const Json& object, const char* key, qsizetype max)
{
    return aiListOf<std::optional<double>>(object, key, max, [](const Json& e) {
        // The outer optional is always set, so an unreadable entry is kept as an inner none. Later
        // values then keep their index, which kvAiGraphPoints turns into x.
        return std::optional<std::optional<double>>(num_read::asDoubleOrNull(e));
    });
}

QList<int> ints(const Json& object, const char* key, qsizetype max)
{
    return aiListOf<int>(object, key, max, [](const Json& e) -> std::optional<int> {
        // Here an unreadable entry is dropped and the later ones move up, so an index in the
        // result need not match the one in the JSON.
        if (const std::optional<qint64> v = num_read::asIntOrNull(e))
            return heldInInt(*v);
        return std::nullopt;
    });
}

QList<QPoint> points(const Json& object, const char* key, int unreadable, qsizetype max)
{
    return aiListOf<QPoint>(object, key, max, [unreadable](const Json& e) -> std::optional<QPoint> {
        if (!e.is_array() || e.size() < 2)
            return std::nullopt;
        // One unreadable coordinate does not drop the point: it is replaced by unreadable and the
        // other one is kept.
        return QPoint(intOr(e[0], unreadable), intOr(e[1], unreadable));
    });
}

}  // namespace kv_ai_read
