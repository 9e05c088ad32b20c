#pragma once

#include "net/lobby/lobby_player.h"
#include "net/lobby/ongoing_game.h"
#include "net/room_lobby/lobby_rows.h"
#include "util/text/text_hash.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

// A lobby list as its model holds it: the records the link read, each with the marks it
// is shown with, made into a row's cells only when a view draws the row or a caller asks
// for it. An update of thousands of records then costs a walk of their places, not
// thousands of rows made, copied and compared.
class LobbyTableRows {
public:
    // The marks a record can be shown with.
    static constexpr quint8 kMine = 1;
    static constexpr quint8 kSelected = 2;
    // A record whose id an earlier record of the list has.
    static constexpr qsizetype kDropped = -2;

    LobbyTableRows(std::vector<quint8> marks, quint64 look) : _marks(std::move(marks)), _look(look) {}
    virtual ~LobbyTableRows() = default;

    virtual qsizetype size() const = 0;
    virtual room_lobby_screen::LobbyRow row(qsizetype record) const = 0;
    virtual QString key(qsizetype record) const = 0;
    // The first record with that key, -1 when none.
    virtual qsizetype find(const QString& key) const = 0;
    // Whether the record is the record `theirs` of `before`, field by field.
    virtual bool sameRecord(qsizetype record, const LobbyTableRows& before, qsizetype theirs) const = 0;
    // Pairs records by id: for each of `mine`, in order, the index into `theirs` (records
    // of `before`) of the record with the same id, -1 when none has it, or kDropped when an
    // earlier one of `mine` has it. Each of `theirs` is paired once at most.
    virtual std::vector<qsizetype> pair(std::span<const qsizetype> mine, const LobbyTableRows& before,
                                        std::span<const qsizetype> theirs) const = 0;

    quint8 marks(qsizetype record) const { return _marks.empty() ? 0 : _marks[std::size_t(record)]; }
    // What the rows are made with besides their records and marks (the room, say): rows of
    // another look are all drawn anew.
    quint64 look() const { return _look; }

private:
    std::vector<quint8> _marks;  // per record; empty when none has a mark
    quint64 _look;
};

// What identifies a record of a kind, and the key its row has.
template <class Record>
struct LobbyRecordKeys;

template <>
struct LobbyRecordKeys<LobbyPlayer> {
    using Id = QString;
    static const QString& id(const LobbyPlayer& player) { return player.uid; }
    static QString key(const LobbyPlayer& player) { return room_lobby_screen::rosterKey(player.uid); }
    static std::optional<QString> idOfKey(const QString& key) { return room_lobby_screen::uidOfKey(key); }
};

template <>
struct LobbyRecordKeys<OngoingGame> {
    using Id = qint64;
    static qint64 id(const OngoingGame& game) { return game.game; }
    static QString key(const OngoingGame& game) { return room_lobby_screen::gamesKey(game.game); }
    static std::optional<qint64> idOfKey(const QString& key) { return room_lobby_screen::gameOfKey(key); }
};

// Rows given whole are their own records.
template <>
struct LobbyRecordKeys<room_lobby_screen::LobbyRow> {
    using Id = QString;
    static const QString& id(const room_lobby_screen::LobbyRow& row) { return row.key; }
    static QString key(const room_lobby_screen::LobbyRow& row) { return row.key; }
    static std::optional<QString> idOfKey(const QString& key) { return key; }
};

template <class Record>
class LobbyRecordRows final : public LobbyTableRows {
    using Keys = LobbyRecordKeys<Record>;
    using Id = typename Keys::Id;

public:
    using Make = std::function<room_lobby_screen::LobbyRow(const Record&, quint8 marks)>;

    LobbyRecordRows(QList<Record> records, std::vector<quint8> marks, Make make, quint64 look = 0)
        : LobbyTableRows(std::move(marks), look), _records(std::move(records)), _make(std::move(make))
    {
    }

    qsizetype size() const override { return _records.size(); }
    room_lobby_screen::LobbyRow row(qsizetype record) const override
    {
        return _make(_records.at(record), marks(record));
    }
    QString key(qsizetype record) const override { return Keys::key(_records.at(record)); }
    qsizetype find(const QString& key) const override
    {
        const std::optional<Id> id = Keys::idOfKey(key);
        if (!id)
            return -1;
        for (qsizetype i = 0; i < _records.size(); ++i)
            if (Keys::id(_records.at(i)) == *id)
                return i;
        return -1;
    }
    bool sameRecord(qsizetype record, const LobbyTableRows& before, qsizetype theirs) const override
    {
        const auto* other = dynamic_cast<const LobbyRecordRows*>(&before);
        return other && _records.at(record) == other->_records.at(theirs);
    }
    std::vector<qsizetype> pair(std::span<const qsizetype> mine, const LobbyTableRows& before,
                                std::span<const qsizetype> theirs) const override
    {
        // One table for both sides, one operation a record: 1 + the index into theirs
        // while unpaired, kTaken once a record of mine has the id.
        constexpr qsizetype kTaken = -1;
        // Text ids by view, hashed by kvTextHash: the records outlive the table.
        using Hashed = std::conditional_t<std::is_same_v<Id, QString>, KvTextView, Id>;
        QHash<Hashed, qsizetype> byId;
        byId.reserve(qsizetype(theirs.size() + mine.size()));
        if (const auto* other = dynamic_cast<const LobbyRecordRows*>(&before)) {
            for (std::size_t k = 0; k < theirs.size(); ++k) {
                qsizetype& held = byId[Keys::id(other->_records.at(theirs[k]))];
                if (held == 0)  // a later record with the id stays unpaired
                    held = qsizetype(k) + 1;
            }
        }
        std::vector<qsizetype> found(mine.size(), -1);
        for (std::size_t k = 0; k < mine.size(); ++k) {
            qsizetype& held = byId[Keys::id(_records.at(mine[k]))];
            if (held == kTaken)
                found[k] = kDropped;
            else if (held > 0)
                found[k] = held - 1;
            held = kTaken;
        }
        return found;
    }

private:
    QList<Record> _records;
    Make _make;
};
