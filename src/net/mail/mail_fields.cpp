#include "net/mail/mail_fields.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "util/json/json.h"
#include "util/text/code_points.h"

namespace mail_fields {

std::optional<QList<int>> intList(const StateFields& fields, const char* key, int bound, bool& readable)
{
    const Json* v = fields.value(key);
    if (v && v->is_array() && v->size() > std::size_t(bound)) {
        readable = false;
        return std::nullopt;
    }
    return fields.strictIntList(key);
}

QString word(const StateFields& fields, const char* key)
{
    const Json* v = fields.value(key);
    const std::optional<QString> text = v ? kvjson::textFormOrNone(*v) : std::nullopt;
    return text ? code_points::cut(*text, mail_bounds::kMaxWordChars) : QString();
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
