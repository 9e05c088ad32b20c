#pragma once

#include "engine/sgf_reader.h"
#include "localservice/mail_games.h"
#include "util/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class GameTable;
class MemberBook;

// The lobby's record search over the game records the service keeps, newest first: every
// game that ended in this run on the game server or the correspondence service, and a few
// stored ones (regular
// records, end-of-game figures with their dead and inserted stones, a study with its
// snapshot, a record whose root comment carries the note on an automatic decision after
// the period ran out, one whose SGF comes with the row, and one with no SGF at the
// service). Searches filter by kinds, names, the dates of "when", a band of ranks and, for
// a correspondence member, the correspondence rooms; a view answers a record by its game id.
class LobbyRecords {
public:
    // A search answers the newest rows this many at most, and counts all it found: the
    // residents' games alone make a few records a minute, more than a client takes in
    // one answer after a few hours.
    static constexpr qint64 kSearchRows = 500;
    // The ended games kept at most; the oldest goes first (the stored records stay).
    static constexpr qsizetype kKeptGames = 5000;

    LobbyRecords();

    // What a regular record is made of: a game as it ended.
    struct Ended {
        QString gid;
        qint64 room = 0;
        QDateTime when;
        QString black;
        QString white;
        qint64 blackRank = 0;
        qint64 whiteRank = 0;
        QString blackRankLabel;
        QString whiteRankLabel;
        int size = 19;
        double komi = 6.5;
        std::optional<QList<int>> setupBoard;  // the handicap stones as a board
        QList<SgfMove> moves;
        Json result;  // null for none
        QString eventTitle;
        QString timeMethod;  // "mochi" and "nhk" carry their terms, any other none
        int periodSec = 0;   // byo-yomi seconds
        int extraSec = 0;    // seconds of a thinking unit under "nhk"
        int periods = 0;     // thinking units under "nhk"
    };
    // A game of the game server as it ended at `when`.
    static Ended endedOf(const GameTable& game, const QDateTime& when);
    // A correspondence game as it ended, in the room of its kind, its players ranked as
    // the member book holds them.
    static Ended endedOf(const MailGames::Facts& game, const MemberBook& members);

    // A game that has just ended, kept as a regular record with its moves and result; a
    // game kept before is kept once.
    void keep(const Ended& game);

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
        bool stored = false;    // one of the stored records, which are always kept
    };

    void _insert(Record record);
    const Record* _find(const QString& gid) const;
    static Json _entry(const Record& record, bool withSgf);

    QList<Record> _records;  // by "when", the newest first
    qsizetype _ended = 0;    // the ended games among them
};
