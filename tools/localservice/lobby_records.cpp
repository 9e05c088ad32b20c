/*
 * Keeps finished games as ready-made answer rows with their SGF beside them, in one list ordered
 * newest first, and answers searches, views and board requests from that list. The constructor
 * seeds it from a built-in table. A game that ends later is flattened by one of the two endedOf
 * overloads into an Ended, which keep turns into a record and hands to _insert, the one place
 * where the order is made. Searches and views both build their entries through _entry, which
 * decides whether the SGF and study snapshot travel along. The count _ended covers the kept games
 * but not the seeded ones, so it has to change together with _records.
 */
#include "localservice/lobby_records.h"

#include "engine/sgf_reader.h"
#include "engine/sgf_writer.h"
#include "localservice/game_table.h"
#include "localservice/local_ints.h"
#include "localservice/member_book.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One row of the built-in table, as plain literals that the constructor turns into a Record. When
// hasSgf is false the sgf text is dropped, and a null kentou leaves the record's snapshot null.
struct StoredRecord {
    const char* gid;
    const char* kind;
    const char* side;
    const char* when;
    const char* black;
    const char* white;
    qint64 room;
    qint64 bRank;
    qint64 wRank;
    const char* sgf;
    bool sgfInRow;
    bool hasSgf;
    const char* kentou;  // a study snapshot, or null
};

// The rows may stand in any order, since _insert sorts each one by its "when". That text has to
// keep the zero-padded "yyyy-MM-dd HH:mm" shape, because it is compared as a string.
const StoredRecord kStoredRecords[] = {
    {"9001", "正規", "", "2026-10-01 20:15", "山田", "佐藤", 0, 30, 29,
     "(;GM[1]FF[4]SZ[19]PB[山田]PW[佐藤]KM[6.5]RE[B+R];B[pd];W[dp];B[pp];W[dd])", false, true, nullptr},
    {"9002", "正規", "黒", "2026-10-12 13:40", "佐藤", "鈴木", 2, 29, 28,
     "(;GM[1]FF[4]SZ[19]PB[佐藤]PW[鈴木]KM[6.5]RE[W+3.5]AB[dd][pp];W[qd];B[dc];W[pq])", false, true, nullptr},
    {"9003", "終局案", "白", "2026-10-20 09:05", "鈴木", "山田", 1, 28, 30,
     "(;GM[1]FF[4]SZ[9]PB[鈴木]PW[山田]KM[6.5]RE[B+1.5]C[白の終局案]AB[cc][gg]AW[cg]MA[cg]SQ[ee])", false, true,
     nullptr},
    {"9004", "検討", "", "2026-10-25 21:00", "山田", "鈴木", 0, 30, 28, "(;GM[1]FF[4]SZ[9]PB[山田]PW[鈴木])", false, true,
     R"({"size":9,"moves":[["B",2,2],["W",6,6],["B",6,2]],"comments":{"2":"ここが急所"}})"},
    {"9005", "正規", "", "2026-11-02 08:30", "佐藤", "山田", 7, 29, 30,
     "(;GM[1]FF[4]SZ[9]PB[佐藤]PW[山田]KM[6.5]RE[B+T]C[対局の記録\n期間切れの勝敗（自動の決め）黒の勝ち];B[ee];W[cc])", true,
     true, nullptr},
    {"9006", "正規", "AI", "2026-11-03 10:00", "鈴木", "佐藤", 0, 28, 29, "", false, false, nullptr},
};

// A record's time terms as the search's rows give them: "time_type" 2 with the thinking
// units under "nhk", 1 with its byo-yomi under "mochi", none otherwise.
void putTerms(Json& row, const LobbyRecords::Ended& game)
{
    // Any other time method leaves the row without "time_type" and "read_seconds", so a reader of
    // the row has to cope with their absence.
    const bool nhk = game.timeMethod == u"nhk";
    if (!nhk && game.timeMethod != u"mochi")
        return;
    row["time_type"] = nhk ? 2 : 1;
    row["read_seconds"] = game.periodSec;
    if (nhk) {
        row["think_time"] = game.extraSec;
        row["think_number"] = game.periods;
    }
}

// The record of an ended game as the service stores it.
QString sgfOf(const LobbyRecords::Ended& game)
{
    // A game without a result carries a null Json, for which the result text stays empty.
    const QString result = game.result.is_object() ? SgfWriter::resultSgf(game.result) : QString();
    return SgfWriter::gameSgf(game.black, game.when.toString(u"yyyy-MM-dd"), game.eventTitle, QString(),
                              Json(game.komi), game.moves, result, game.size, game.white, game.setupBoard);
}

// The day of a record's "when" ("yyyy-MM-dd HH:mm").
QDate dayOf(const Json& row)
{
    // The first ten characters are the day: "2026-10-12 13:40" gives 2026-10-12. Text that does
    // not read as a date gives a null QDate.
    return QDate::fromString(kvjson::stringOr(row, "when").left(10), u"yyyy-MM-dd");
}

// A day as members type it: year, month and day in that order, parted by "-", "/", "."
// or 年 and 月 (日 after the day), or eight digits together; full-width characters too.
// None for any other text or a day the calendar lacks.
std::optional<QDate> typedDay(const QString& typed)
{
    // Full-width digits, slashes, hyphens, stops and blanks become their plain forms.
    const QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    // The minus sign (2212) and the long vowel mark (30FC) are listed by code because
    // normalization leaves them as they are, unlike the full-width hyphen. The two separators need
    // not be alike, so "2026年12-1" reads as well.
    static const QRegularExpression parted(
        uR"(^([0-9]{4})\s*[-/.年\x{2212}\x{30FC}]\s*([0-9]{1,2})\s*[-/.月\x{2212}\x{30FC}]\s*([0-9]{1,2})\s*日?$)"_s);
    // Without separators only exactly eight digits read: "20261201" does, while "2026121" matches
    // neither pattern and is refused rather than guessed at.
    static const QRegularExpression joined(uR"(^([0-9]{4})([0-9]{2})([0-9]{2})$)"_s);
    QRegularExpressionMatch m = parted.match(text);
    if (!m.hasMatch())
        m = joined.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Both patterns capture year, month and day as groups 1 to 3, so either match can be read
    // here. The validity check turns away days such as 2026-02-30, which the patterns let through.
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// The answer to a search whose date does not read, which the search screen shows under
// its form.
Json unreadDate(const char* which)
{
    // The refusal has the same "type" as a successful search but neither "count" nor "results", so
    // a client has to look at "ok" first.
    Json m = Json::object();
    m["type"] = "kifu_search_result";
    m["ok"] = false;
    m["error"] = std::string(which) + "の日付が読めません。2026-12-01 のように、年・月・日の順でお書きください。";
    return m;
}

}  // namespace

LobbyRecords::LobbyRecords()
{
    // These records go straight to _insert and leave _ended at zero, so they take up none of the
    // kKeptGames places.
    for (const StoredRecord& stored : kStoredRecords) {
        Record record;
        record.sgf = stored.hasSgf ? QString::fromUtf8(stored.sgf) : QString();
        record.sgfInRow = stored.sgfInRow;
        if (stored.kentou)
            record.kentou = kvjson::parse(QString::fromUtf8(stored.kentou));
        Json& row = record.row;
        row = Json::object();
        row["gid"] = stored.gid;
        row["kind"] = stored.kind;
        row["side"] = stored.side;
        row["room"] = stored.room;
        row["when"] = stored.when;
        row["black"] = stored.black;
        row["white"] = stored.white;
        row["b_rank"] = stored.bRank;
        row["w_rank"] = stored.wRank;
        // The size is read off the SGF text: "SZ[9]" gives 9 and everything else 19, including the
        // row whose SGF is empty. A table row of another size would need this line changed.
        row["gobansize"] = QString::fromUtf8(stored.sgf).contains(QStringLiteral("SZ[9]")) ? 9 : 19;
        row["has_sgf"] = stored.hasSgf;
        row["time_type"] = 1;
        row["read_seconds"] = 30;
        // This mark is what keep looks at when it trims the list; without it a seeded record could
        // be erased as the oldest.
        record.stored = true;
        _insert(std::move(record));
    }
}

void LobbyRecords::_insert(Record record)
{
    // Newest first throughout: a record goes before the first one older than it, and
    // before those of the same minute, as the latest of them.
    const QString when = kvjson::stringOr(record.row, "when");
    // Comparing text works as comparing time because the format is fixed in width and runs from
    // year to minute. With 10:00 and 08:30 of one day in the list, another 08:30 game lands
    // between them, at the first entry not newer than itself. If every entry is newer, the search
    // ends at end() and the record is appended.
    const auto at = std::find_if(_records.begin(), _records.end(),
                                 [&when](const Record& r) { return kvjson::stringOr(r.row, "when") <= when; });
    _records.insert(at, std::move(record));
}

LobbyRecords::Ended LobbyRecords::endedOf(const GameTable& game, const QDateTime& when)
{
    const GameSetup& setup = game.setup();
    Ended ended;
    ended.gid = game.id();
    // A game whose setup names no room is filed under room 0.
    ended.room = setup.room.value_or(0);
    ended.when = when;
    ended.black = setup.blackName;
    ended.white = setup.whiteName;
    ended.blackRank = setup.blackRank;
    ended.whiteRank = setup.whiteRank;
    ended.blackRankLabel = setup.blackRankLabel;
    ended.whiteRankLabel = setup.whiteRankLabel;
    ended.size = setup.size;
    ended.komi = setup.komi;
    const Json line = game.honpu();
    for (const Json& m : line["moves"]) {
        SgfMove move;
        // Colours are 1 for black and 2 for white; everything but "B" counts as white.
        move.color = m[0] == "B" ? 1 : 2;
        // A move with a point has three elements: colour, x and y. An entry of another length
        // keeps the coordinates SgfMove starts with.
        if (m.size() == 3) {
            move.x = m[1].get<int>();
            move.y = m[2].get<int>();
        }
        ended.moves.append(move);
    }
    // The board is a flat list of size × size cells, row after row, with 0 for empty and 1 for
    // black. On a 9-line board the stone at x 3, y 2 goes to 2 * 9 + 3 = 21; boardOf undoes the
    // same arithmetic. Without setup stones the optional stays empty instead of holding a blank
    // board.
    if (!line["setup_black"].empty()) {
        ended.setupBoard = QList<int>(setup.size * setup.size, 0);
        for (const Json& p : line["setup_black"])
            (*ended.setupBoard)[p[1].get<int>() * setup.size + p[0].get<int>()] = 1;
    }
    ended.result = game.result().value_or(Json());
    ended.eventTitle = setup.eventTitle;
    ended.timeMethod = setup.timeMethod;
    ended.periodSec = setup.periodSec;
    ended.extraSec = setup.extraSec;
    ended.periods = setup.periods;
    return ended;
}

LobbyRecords::Ended LobbyRecords::endedOf(const MailGames::Facts& game, const MemberBook& members)
{
    // A name the member book does not hold gets the first rank, so the record has a rank number
    // for both players.
    const auto rankOf = [&members](const QString& name) {
        const MemberBook::Member* player = members.named(name);
        return player ? player->rank : MemberBook::kFirstRank;
    };
    Ended ended;
    ended.gid = QString::number(game.id);
    // Kinds other than "ranking" and "free" go to room 5. The three numbers have to match those
    // inScope accepts in search, or a correspondence member could not find these games.
    ended.room = game.kind == u"ranking" ? 7 : game.kind == u"free" ? 8 : 5;
    ended.when = QDateTime::fromString(game.endTime, u"yyyy-MM-dd HH:mm:ss");
    // The names are indexed by colour number, 1 for black and 2 for white, as in the moves below.
    ended.black = game.names[1];
    ended.white = game.names[2];
    ended.blackRank = rankOf(game.names[1]);
    ended.whiteRank = rankOf(game.names[2]);
    ended.blackRankLabel = MemberBook::rankLabel(ended.blackRank);
    ended.whiteRankLabel = MemberBook::rankLabel(ended.whiteRank);
    ended.size = game.size;
    ended.komi = game.komi;
    for (const Json& m : game.history) {
        SgfMove move;
        move.color = localInt(m, "color", 1, 1, 2) == 2 ? 2 : 1;
        // What counts is whether the entry has a "pass" member, not its value; a pass keeps the
        // coordinates SgfMove starts with.
        if (!kvjson::member(m, "pass")) {
            move.x = int(localInt(m, "x", -1, -1, game.size - 1));
            move.y = int(localInt(m, "y", -1, -1, game.size - 1));
        }
        ended.moves.append(move);
    }
    ended.result = game.result;
    ended.timeMethod = game.timeMethod;
    ended.periodSec = game.byoyomi;
    ended.extraSec = game.thinkTime;
    ended.periods = game.thinkNumber;
    return ended;
}

void LobbyRecords::keep(const Ended& game)
{
    // A game may be reported more than once; the first report stands and later ones change
    // nothing, not even the result.
    if (_find(game.gid))
        return;
    Record record;
    record.sgf = sgfOf(game);
    Json& row = record.row;
    row = Json::object();
    row["gid"] = kvjson::fromQString(game.gid);
    row["kind"] = "正規";
    row["side"] = "";
    row["room"] = game.room;
    // Seconds are cut off here, which gives the same shape as the seeded rows and so keeps the
    // text comparison in _insert valid.
    row["when"] = kvjson::fromQString(game.when.toString(u"yyyy-MM-dd HH:mm"));
    row["black"] = kvjson::fromQString(game.black);
    row["white"] = kvjson::fromQString(game.white);
    row["b_rank"] = game.blackRank;
    row["w_rank"] = game.whiteRank;
    row["b_rank_label"] = kvjson::fromQString(game.blackRankLabel);
    row["w_rank_label"] = kvjson::fromQString(game.whiteRankLabel);
    row["gobansize"] = game.size;
    row["has_sgf"] = true;
    if (!game.eventTitle.isEmpty())
        row["event_title"] = kvjson::fromQString(game.eventTitle);
    if (game.result.is_object()) {
        row["result_reason"] = kvjson::fromQString(kvjson::stringOr(game.result, "reason"));
        if (const Json* byNoPlan = kvjson::member(game.result, "by_no_plan"))
            row["by_no_plan"] = *byNoPlan;
    }
    putTerms(row, game);
    _insert(std::move(record));
    // The oldest ended game goes; the stored records stay.
    if (++_ended > kKeptGames) {
        // The list runs newest first, so the search from the back meets the oldest kept game
        // first. It finds one for certain, as _ended is above zero here. That may be the very game
        // just inserted, if its "when" is the earliest of them.
        const auto oldest = std::find_if(_records.rbegin(), _records.rend(), [](const Record& r) { return !r.stored; });
        // The base() of a reverse iterator points one past its element, so next() is needed to
        // erase the element found and not its neighbour.
        _records.erase(std::next(oldest).base());
        --_ended;
    }
}

Json LobbyRecords::search(const Json& request) const
{
    const QString name1 = kvjson::stringOr(request, "name1");
    const QString name2 = kvjson::stringOr(request, "name2");
    // The dates as typed: an empty one leaves its end of the range open.
    const QString startText = kvjson::stringOr(request, "start").trimmed();
    const QString endText = kvjson::stringOr(request, "end").trimmed();
    // Three cases share this optional: a valid date is a bound, a null date inside it means an
    // open end, and an empty optional means text that did not read.
    const std::optional<QDate> start = startText.isEmpty() ? std::optional(QDate()) : typedDay(startText);
    if (!start)
        return unreadDate("開始");
    const std::optional<QDate> end = endText.isEmpty() ? std::optional(QDate()) : typedDay(endText);
    if (!end)
        return unreadDate("終了");
    const Json* kinds = kvjson::member(request, "kinds");
    // A band of ranks takes the games whose both players stand in it, whichever end the
    // member chose first.
    std::optional<std::pair<qint64, qint64>> band;
    // Anything but two integers is ignored and the search runs without a band. [30, 29] becomes 29
    // to 30, which takes a game of ranks 29 and 30 but not one of 29 and 28.
    if (const Json* b = kvjson::member(request, "rank_band");
        b && b->is_array() && b->size() == 2 && (*b)[0].is_number_integer() && (*b)[1].is_number_integer()) {
        const qint64 one = (*b)[0].get<qint64>();
        const qint64 other = (*b)[1].get<qint64>();
        band = std::pair(std::min(one, other), std::max(one, other));
    }
    const auto inBand = [&band](const Json& row) {
        const auto within = [&](const char* key) {
            const Json* rank = kvjson::member(row, key);
            return rank && rank->is_number_integer() && rank->get<qint64>() >= band->first
                && rank->get<qint64>() <= band->second;
        };
        return !band || (within("b_rank") && within("w_rank"));
    };
    // A correspondence member's search keeps to the correspondence rooms.
    const Json* scope = kvjson::member(request, "mail_scope");
    // Only a true boolean narrows the search; a missing or differently typed "mail_scope" leaves
    // all rooms in.
    const bool mailOnly = scope && scope->is_boolean() && scope->get<bool>();
    const auto inScope = [mailOnly](const Json& row) {
        const Json* room = kvjson::member(row, "room");
        const qint64 id = room && room->is_number_integer() ? room->get<qint64>() : 0;
        return !mailOnly || id == 5 || id == 7 || id == 8;
    };
    Json results = Json::array();
    qint64 found = 0;
    for (const Record& record : _records) {
        const QString black = kvjson::stringOr(record.row, "black");
        const QString white = kvjson::stringOr(record.row, "white");
        // Names match whole and on either side, so name1 and name2 find the pairing whichever of
        // them had black.
        const auto plays = [&](const QString& name) { return name.isEmpty() || black == name || white == name; };
        // No "kinds", a value that is not an array and an empty array all mean every kind.
        bool kindFits = !kinds || !kinds->is_array() || kinds->empty();
        if (!kindFits)
            for (const Json& kind : *kinds)
                kindFits = kindFits || kind == record.row["kind"];
        const QDate day = dayOf(record.row);
        // Both ends are inclusive: the same day as start and end finds that day's games.
        const bool inDates = (!start->isValid() || day >= *start) && (!end->isValid() || day <= *end);
        if (!(plays(name1) && plays(name2) && kindFits && inDates && inBand(record.row) && inScope(record.row)))
            continue;
        // The count goes on past the limit while rows stop. With 620 matches the answer says 620
        // and carries the 500 newest, since the list is walked from its newest end.
        if (++found <= kSearchRows)
            results.push_back(_entry(record, record.sgfInRow));
    }
    Json m = Json::object();
    m["type"] = "kifu_search_result";
    m["ok"] = true;
    m["count"] = found;
    m["results"] = results;
    return m;
}

Json LobbyRecords::view(const Json& request) const
{
    Json m = Json::object();
    m["type"] = "kifu_view_result";
    const Record* record = _find(kvjson::stringOr(request, "gid"));
    // A record without SGF gets the same refusal as an unknown id, though a search does list it.
    if (record && !record->sgf.isEmpty()) {
        m["ok"] = true;
        m["entry"] = _entry(*record, true);
        return m;
    }
    m["ok"] = false;
    m["error"] = "棋譜が見つかりません。";
    return m;
}

std::optional<Json> LobbyRecords::boardOf(const QString& gid) const
{
    const Record* record = _find(gid);
    if (!record || record->sgf.isEmpty())
        return std::nullopt;
    const SgfGame game = SgfReader::parse(record->sgf);
    Json ab = Json::array();
    Json aw = Json::array();
    const QList<int> stones = game.setupStones.value_or(QList<int>());
    for (int i = 0; i < stones.size(); ++i) {
        // Cell 21 of a 9-line board is x = 21 % 9 = 3 and y = 21 / 9 = 2. Only setup stones are
        // read; the moves of the record do not show on this board.
        if (stones[i] == 1 || stones[i] == 2)
            (stones[i] == 1 ? ab : aw).push_back(Json::array({i % game.size, i / game.size}));
    }
    return Json{{"size", game.size}, {"ab", ab}, {"aw", aw}};
}

// The pointer leads into _records, so it holds only until the next _insert or erase. An empty id
// finds nothing.
const LobbyRecords::Record* LobbyRecords::_find(const QString& gid) const
{
    for (const Record& record : _records)
        if (!gid.isEmpty() && record.row["gid"] == kvjson::fromQString(gid))
            return &record;
    return nullptr;
}

// Works on a copy of the row, so the stored row never gains the SGF. The study snapshot follows
// the same switch: a search lists the seeded study without it, and a view adds it.
Json LobbyRecords::_entry(const Record& record, bool withSgf)
{
    Json e = record.row;
    if (withSgf && !record.sgf.isEmpty())
        e["sgf"] = kvjson::fromQString(record.sgf);
    if (withSgf && !record.kentou.is_null())
        e["kentou"] = record.kentou;
    return e;
}
