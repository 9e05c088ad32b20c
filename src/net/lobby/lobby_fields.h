#pragma once

#include "util/json/json_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Reads one JSON object in the reading modes of the lobby's records. Lenient reads never
// fail. Strict reads (a number that must be a JSON number, a list that must be a list)
// mark the reader broken when they meet another kind: the message that carried the
// object is then dropped whole, so the reader's owner checks broken() at the end.
class LobbyFields {
public:
    explicit LobbyFields(const Json& object);

    // The value under `key` when present and not null, else nullptr.
    const Json* value(const char* key) const;

    // "text": the text form, or "null" when absent or null.
    QString text(const char* key) const;
    QString textOr(const char* key, const QString& fallback) const;
    std::optional<QString> optionalText(const char* key) const;
    // A member's name: textOr, cut to the bound of names.
    QString nameOr(const char* key, const QString& fallback) const;
    // num_read's lenient integer.
    qint64 integerOr(const char* key, qint64 fallback) const;
    std::optional<qint64> optionalInteger(const char* key) const;
    // A yyyymmdd day: an integer as it is, else its text read as a signed decimal integer.
    std::optional<qint64> date(const char* key) const;
    // True only for the JSON value true.
    bool flag(const char* key) const;
    // False only for the JSON value false.
    bool flagUnlessFalse(const char* key) const;
    // The object, or an empty object for any other value; never null.
    std::shared_ptr<const Json> objectOrEmpty(const char* key) const;

    // Strict: absent or null gives none; a number is truncated toward zero (none beyond
    // 64 bits); any other kind breaks.
    std::optional<qint64> number(const char* key);
    qint64 numberOr(const char* key, qint64 fallback);
    std::optional<double> real(const char* key);
    double realOr(const char* key, double fallback);
    // Strict: the list, or nullptr when absent or null; any other kind breaks, and so
    // does a list of more than `bound` elements.
    const Json* list(const char* key, qsizetype bound);
    // Strict: the elements of the list in their text form; absent or null gives none.
    QStringList texts(const char* key, qsizetype bound);

    bool broken() const { return _broken; }
    void breaks() { _broken = true; }

private:
    const Json& _object;
    bool _broken = false;
};

// The same reading modes for one value, as a one-pass reader meets it (null counts as
// absent).
namespace lobby_fields {

QString textOf(const Json& value);  // "null" for null
QString nameOf(const Json& value);  // textOf, cut to the bound of names
QString textOr(const Json& value, const QString& fallback);
std::optional<qint64> integerOf(const Json& value);
bool isTrue(const Json& value);
bool notFalse(const Json& value);
// Strict: none for null; `broken` set for a value that is not a number.
std::optional<qint64> numberOf(const Json& value, bool& broken);
std::optional<double> realOf(const Json& value, bool& broken);

// The text form of each element (null as "null").
QStringList textsOf(const Json& list);
// A number truncated toward zero; none for other kinds and beyond 64 bits.
std::optional<qint64> truncated(const Json& value);
// A signed decimal integer and nothing else (no blanks, fraction or 0x) within 64 bits.
std::optional<qint64> decimalInteger(const QString& text);
// a + b without overflow (saturating), for numbers that servers send.
qint64 plus(qint64 a, qint64 b);

}  // namespace lobby_fields
