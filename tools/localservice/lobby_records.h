#pragma once

#include "util/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class GameTable;

// The lobby's record search over the game records the service keeps: every game that
// ended on the game server in this run, newest first, then a few stored ones (regular
// records, end-of-game figures with their dead and inserted stones, a study with its
// snapshot, a record whose root comment carries the note on an automatic decision after
// the period ran out, one whose SGF comes with the row, and one with no SGF at the
// service). Searches filter by kinds, names, the dates of "when" and a band of ranks; a
// view answers a record by its game id.
class LobbyRecords {
public:
    LobbyRecords();

    // A game that has just ended, kept as a regular record of `when` with its moves and
    // result; a game kept before is kept once.
    void keep(const GameTable& game, const QDateTime& when);

    Json search(const Json& request) const;
    Json view(const Json& request) const;
    // A kept record's board as {"size", "ab", "aw"} (setup stones as [x, y] pairs), read
    // from its SGF; none for an unknown game id or a record without SGF.
    std::optional<Json> boardOf(const QString& gid) const;

private:
    struct Record {
        Json row;        // what a search answers of it
        QString sgf;     // empty when the service holds none
        Json kentou;     // a study snapshot, or null
        bool sgfInRow = false;  // the search's row carries the SGF itself
    };

    const Record* _find(const QString& gid) const;
    static Json _entry(const Record& record, bool withSgf);

    QList<Record> _records;  // the ended games first, the newest first
};
