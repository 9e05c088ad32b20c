#pragma once

#include "util/json/json.h"

#include <QList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The game's archived moves as the server sent them: a list of entries, each itself a
// list, nearly always [colour, x, y] or [colour]. A state of a long game carries hundreds
// of them in every update, so they are held flat: the scalars of all entries in one list,
// their texts in one buffer. An entry that holds lists or objects keeps its JSON value.
//
// Copies share their entries: a copy costs the same for a game of any length. The entries
// only ever grow at the end, and each copy sees as many as it had; one that appends after
// another copy appended takes its own entries first. Read and written on one thread.
class ArchivedMoves {
public:
    qsizetype size() const { return _count; }
    bool isEmpty() const { return _count == 0; }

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

    // The entries read from a text can carry where each ended in it (in code units from
    // the first entry's start), and how many values reading them up to there counted, so
    // that a later text that begins the same way need not be read again up to there and
    // still counts them.
    void setTextEnd(qsizetype at, qsizetype values);  // of the last entry
    // How many of the first entries end within `length` code units.
    qsizetype entriesWithin(qsizetype length) const;
    qsizetype textEnd(qsizetype index) const { return qsizetype(_store->entries.at(std::size_t(index)).textEnd); }
    qsizetype valuesTo(qsizetype index) const { return qsizetype(_store->entries.at(std::size_t(index)).values); }
    // The first `count` entries (count ≤ size()), shared with these.
    ArchivedMoves first(qsizetype count) const;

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
                quint32 at;  // in texts, which a frame's limit keeps far below 4 GiB
                quint32 length;
            } text;
        } v{};
    };
    struct Entry {
        std::size_t first = 0;  // its first scalar
        std::size_t count = 0;  // its scalars
        qsizetype nested = -1;  // or its value among the nested ones
        quint32 textEnd = 0;    // where its text ended, when it was read from one
        quint32 values = 0;     // and the values read up to there
    };
    // Plain vectors: appending to them is what reading an update does most.
    struct Store {
        std::vector<Scalar> scalars;
        std::string texts;
        QList<Json> nested;
        std::vector<Entry> entries;
    };

    Json scalarAt(std::size_t index) const;
    void addScalar(const Scalar& scalar);
    // The entries to append to: this copy's own once another copy appended past it.
    Store& writable();

    std::shared_ptr<Store> _store;
    qsizetype _count = 0;
};
