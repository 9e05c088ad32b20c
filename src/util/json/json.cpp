/*
 * Wraps the JSON library for Qt strings and bytes, with lookups that report absence instead of
 * throwing. The text helpers build on member and textForm, so they share one rule for missing keys
 * and scalars.
 */
#include "util/json/json.h"

namespace kvjson {

Json parse(QByteArrayView utf8)
{
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    // A view without data is parsed as empty text, giving a discarded value, as any malformed
    // input does with exceptions off.
    if (begin == nullptr)
        return Json::parse("", nullptr, false);
    return Json::parse(begin, end, nullptr, false);
}

Json parse(const QString& text)
{
    return parse(QByteArrayView(text.toUtf8()));
}

std::string dump(const Json& value)
{
    // Invalid UTF-8 in a string is replaced, where the library's default would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray dumpBytes(const Json& value)
{
    return QByteArray::fromStdString(dump(value));
}

QString toQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string fromQString(const QString& text)
{
    return text.toStdString();
}

QString textForm(const Json& value)
{
    if (value.is_string())
        return toQString(value.get_ref<const Json::string_t&>());
    return toQString(dump(value));
}

std::optional<QString> textFormOrNone(const Json& value)
{
    // Null, lists and objects have no text form here.
    if (value.is_string() || value.is_number() || value.is_boolean())
        return textForm(value);
    return std::nullopt;
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // The pointer refers into the object and lasts only while that is alive and unaltered.
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> textOrNone(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    return v ? textFormOrNone(*v) : std::nullopt;
}

QString stringOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* v = member(object, key);
    // Unlike textOrNone, a number or boolean gives the fallback.
    return v && v->is_string() ? toQString(v->get_ref<const Json::string_t&>()) : fallback;
}

}  // namespace kvjson
