#pragma once

#include "util/json/json.h"

#include <QList>

#include <string>
#include <string_view>
#include <vector>

// The game's archived moves as the server sent them: a list of entries, each itself a
// list, nearly always [colour, x, y] or [colour]. A state of a long game carries hundreds
// of them in every update, so they are held flat: the scalars of all entries in one list,
// their texts in one buffer. Reading an update then costs a few allocations instead of
// several for each move. An entry that holds lists or objects keeps its JSON value.
class ArchivedMoves {
public:
    qsizetype size() const { return qsizetype(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }

    // The entry at `index` (0 ≤ index < size()) as it was sent.
    Json at(qsizetype index) const;
    QList<Json> toList() const;

    // Appends a list; anything else is skipped.
    void append(const Json& entry);

    // Or an entry of scalars, one by one: open, its values, close.
    void openEntry();
    void addNull();
    void addBool(bool value);
    void addInteger(qint64 value);
    void addUnsigned(quint64 value);
    void addReal(double value);
    void addText(std::string_view value);
    void closeEntry();
    // The entry still open, taken out as a list (to go on as a tree).
    Json takeOpenEntry();

private:
    struct Scalar {
        enum class Kind : quint8 { null, boolean, integer, unsignedInteger, real, text };
        Kind kind = Kind::null;
        union {
            bool boolean;
            qint64 integer;
            quint64 unsignedInteger;
            double real;
            struct {
                quint32 at;  // in _texts, which a frame's limit keeps far below 4 GiB
                quint32 length;
            } text;
        } v{};
    };
    struct Entry {
        std::size_t first = 0;  // its first scalar
        std::size_t count = 0;  // its scalars
        qsizetype nested = -1;  // or its value among the nested ones
    };

    Json scalarAt(std::size_t index) const;

    // Plain vectors: appending to them is what reading an update does most.
    std::vector<Scalar> _scalars;
    std::string _texts;
    QList<Json> _nested;
    std::vector<Entry> _entries;
};
