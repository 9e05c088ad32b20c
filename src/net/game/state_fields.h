#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// Reads the keys of one object of a game state with the kinds that the game server's
// records use. Lenient kinds fall back to their defaults and never fail; a strictly read
// key holding a value of another kind marks the whole state unreadable, through a flag
// shared with every nested reader. JSON null counts as absent everywhere, and numbers
// are held within the int range, so nothing later overflows on a wild value.
class StateFields {
public:
    // `readable` is set false by the first strict key of the wrong kind; the caller
    // starts it true.
    StateFields(const Json& object, bool& readable);
    // One member alone, read as an object holding nothing else; readers of the members
    // of an object as they arrive read each through this.
    StateFields(std::string_view key, const Json& value, bool& readable);

    // The reader of the object under `key`; every key of it reads as absent when that
    // value is not an object.
    StateFields in(const char* key) const;
    // The value under `key`, or nullptr when absent or null.
    const Json* value(const char* key) const;

    // Lenient: integers, reals truncated, numeric texts, true and false as 1 and 0.
    int lenientInt(const char* key, int fallback) const;
    std::optional<int> lenientIntOrNone(const char* key) const;
    std::optional<qint64> lenientInt64OrNone(const char* key) const;
    // The text form (a number becomes its digits).
    QString text(const char* key, const QString& fallback = {}) const;
    // True only for the JSON true.
    bool flag(const char* key) const;
    // The value when it is an object, else none; never fails.
    std::optional<Json> objectOrNone(const char* key) const;

    // A number or absent; reals truncated toward zero.
    std::optional<int> numberOrNone(const char* key) const;
    int number(const char* key, int fallback) const;
    // A number or absent, kept as a real.
    std::optional<double> realOrNone(const char* key) const;

    std::optional<QString> strictText(const char* key) const;
    std::optional<bool> strictBool(const char* key) const;
    std::optional<Json> strictObject(const char* key) const;
    // Every entry an integer (1.0 is not), and no more entries than a board has points: a
    // list of a board's points.
    std::optional<QList<int>> strictIntList(const char* key) const;

    // An integer held within the int range.
    static int clampToInt(qint64 n);
    static int clampToInt(quint64 n);
    // A JSON number truncated toward zero and held within the int range; none for others.
    static std::optional<int> truncatedInt(const Json& number);

private:
    StateFields(const Json* object, bool* readable) : _object(object), _readable(readable) {}
    void _refuse() const { *_readable = false; }

    const Json* _object;  // nullptr when the object is absent or not an object
    const Json* _member = nullptr;  // the one member read alone, under _memberKey
    std::string_view _memberKey;
    bool* _readable;
};
