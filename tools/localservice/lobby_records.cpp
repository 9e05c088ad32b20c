#include "localservice/lobby_records.h"

#include "engine/sgf_reader.h"
#include "util/json/json.h"

namespace lobby_records {

namespace {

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
    bool sgfInRow;  // the search's row carries the SGF itself
    bool hasSgf;    // the service holds SGF text for it
    const char* kentou;  // a study snapshot, or null
};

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

Json recordEntry(const StoredRecord& record, bool withSgf)
{
    Json e = Json::object();
    e["gid"] = record.gid;
    e["kind"] = record.kind;
    e["side"] = record.side;
    e["room"] = record.room;
    e["when"] = record.when;
    e["black"] = record.black;
    e["white"] = record.white;
    e["b_rank"] = record.bRank;
    e["w_rank"] = record.wRank;
    e["gobansize"] = QString::fromUtf8(record.sgf).contains(QStringLiteral("SZ[9]")) ? 9 : 19;
    e["has_sgf"] = record.hasSgf;
    if (withSgf && record.hasSgf)
        e["sgf"] = record.sgf;
    if (withSgf && record.kentou)
        e["kentou"] = kvjson::parse(QString::fromUtf8(record.kentou));
    e["time_type"] = 1;
    e["read_seconds"] = 30;
    return e;
}

// The day of a record's "when", compared as text with the request's dates.
QString recordDay(const StoredRecord& record)
{
    return QString::fromUtf8(record.when).left(10);
}

}  // namespace

Json kifuSearch(const Json& request)
{
    const QString name1 = kvjson::stringOr(request, "name1");
    const QString name2 = kvjson::stringOr(request, "name2");
    const QString start = kvjson::stringOr(request, "start");
    const QString end = kvjson::stringOr(request, "end");
    const Json* kinds = kvjson::member(request, "kinds");
    Json results = Json::array();
    for (const StoredRecord& record : kStoredRecords) {
        const QString black = QString::fromUtf8(record.black);
        const QString white = QString::fromUtf8(record.white);
        const auto plays = [&](const QString& name) { return name.isEmpty() || black == name || white == name; };
        bool kindFits = !kinds || !kinds->is_array() || kinds->empty();
        if (!kindFits)
            for (const Json& kind : *kinds)
                kindFits = kindFits || (kind.is_string() && kind.get<std::string>() == record.kind);
        const QString day = recordDay(record);
        const bool inDates = (start.isEmpty() || day >= start) && (end.isEmpty() || day <= end);
        if (plays(name1) && plays(name2) && kindFits && inDates)
            results.push_back(recordEntry(record, record.sgfInRow));
    }
    Json m = Json::object();
    m["type"] = "kifu_search_result";
    m["ok"] = true;
    m["count"] = results.size();
    m["results"] = results;
    return m;
}

Json kifuView(const Json& request)
{
    const QString gid = kvjson::stringOr(request, "gid");
    Json m = Json::object();
    m["type"] = "kifu_view_result";
    for (const StoredRecord& record : kStoredRecords) {
        if (gid == QLatin1String(record.gid) && record.hasSgf) {
            m["ok"] = true;
            m["entry"] = recordEntry(record, true);
            return m;
        }
    }
    m["ok"] = false;
    m["error"] = "棋譜が見つかりません。";
    return m;
}

std::optional<Json> boardOf(const QString& gid)
{
    for (const StoredRecord& record : kStoredRecords) {
        if (gid != QLatin1String(record.gid) || !record.hasSgf)
            continue;
        const SgfGame game = SgfReader::parse(QString::fromUtf8(record.sgf));
        Json ab = Json::array();
        Json aw = Json::array();
        const QList<int> stones = game.setupStones.value_or(QList<int>());
        for (int i = 0; i < stones.size(); ++i) {
            if (stones[i] == 1 || stones[i] == 2)
                (stones[i] == 1 ? ab : aw).push_back(Json::array({i % game.size, i / game.size}));
        }
        return Json{{"size", game.size}, {"ab", ab}, {"aw", aw}};
    }
    return std::nullopt;
}

}  // namespace lobby_records
