#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// Every JSON text of the program goes through nlohmann's ordered_json: it keeps key
// order and keeps 6 and 6.0 apart, which the wire formats and the store rely on.
// Headers include this forward form; only sources that parse, build, read or dump JSON
// include util/json/json.h, which brings the whole library.
using Json = nlohmann::ordered_json;

namespace kvjson {

// Parses without exceptions; a broken text, invalid UTF-8 or a number outside the
// double range gives a value for which is_discarded() is true.
Json parse(QByteArrayView utf8);
Json parse(const QString& text);

// Compact dump; invalid UTF-8 inside strings is replaced instead of throwing.
std::string dump(const Json& value);
QByteArray dumpBytes(const Json& value);

// The one conversion pair between JSON strings and the program's QString text.
QString toQString(const std::string& utf8);
std::string fromQString(const QString& text);

// The text form of a JSON value as lenient readers take it: a text unchanged, a number
// in decimal, true and false as "true" and "false", null as "null"; lists and maps as
// their compact JSON. Readers of outside values take textFormOrNone instead.
QString textForm(const Json& value);

// The text form of a text, a number or a truth value; none for null, a list or a map.
// A list or map where a text belongs is no text (a server's {} must not show as "{}").
std::optional<QString> textFormOrNone(const Json& value);

// Convenience for readers: the member `key` of an object, or nullptr when the value is
// not an object or lacks the key. Never throws.
const Json* member(const Json& object, const char* key);

// The text form of a member; none when missing, null, a list or a map (the text "null"
// is never a text to show the member).
std::optional<QString> textOrNone(const Json& object, const char* key);

// A text member, or the fallback when missing or not a string.
QString stringOr(const Json& object, const char* key, const QString& fallback = {});

}  // namespace kvjson
