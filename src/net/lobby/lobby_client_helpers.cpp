/*
 * Builds the JSON queries that search for and open game records, reads two answer lists into
 * records and filters chat lines by room, all without keeping state. Both builders put their
 * optional texts through lobbyPutText, so an unset text and an empty one look the same to the
 * receiver: the key is missing. Both list readers go through lobbyParseObjects, which gives the
 * whole list or nothing.
 */
#include "net/lobby/lobby_client_helpers.h"

#include "net/lobby/lobby_bounds.h"
#include "util/json/json.h"

namespace lobby_client {

namespace {

void lobbyPutText(Json& query, const char* key, const std::optional<QString>& text)
{
    if (text && !text->isEmpty())
        query[key] = kvjson::fromQString(*text);
}

template <class Record, class Read>
std::optional<QList<Record>> lobbyParseObjects(const Json& list, qsizetype bound, Read read)
{
    QList<Record> records;
    if (list.is_null())
        return records;
    // A list of exactly `bound` elements passes. The bound must not be negative, since the cast
    // would turn it into a huge limit.
    if (!list.is_array() || list.size() > std::size_t(bound))
        return std::nullopt;
    records.reserve(qsizetype(list.size()));
    for (const Json& element : list) {
        // One element of the wrong kind discards the records already read, so a caller never gets
        // a partial list.
        if (!element.is_object())
            return std::nullopt;
        records.append(read(element));
    }
    return records;
}

}  // namespace

Json buildKifuSearchQuery(const KifuSearchParams& params)
{
    Json query = Json::object();
    query["type"] = "kifu_search";
    lobbyPutText(query, "token", params.token);
    lobbyPutText(query, "member_type", params.memberType);
    if (params.kinds && !params.kinds->isEmpty()) {
        Json kinds = Json::array();
        for (const QString& kind : *params.kinds)
            kinds.push_back(kvjson::fromQString(kind));
        query["kinds"] = kinds;
    }
    lobbyPutText(query, "start", params.start);
    lobbyPutText(query, "end", params.end);
    // The size test keeps at(0) and at(1) in range; a band of any other size is left out and the
    // search goes ahead without it.
    if (params.rankBand && params.rankBand->size() == 2)
        query["rank_band"] = Json::array({params.rankBand->at(0), params.rankBand->at(1)});
    lobbyPutText(query, "name1", params.name1);
    lobbyPutText(query, "name2", params.name2);
    // Tests presence, not the value, so false is sent too.
    if (params.mailScope)
        query["mail_scope"] = *params.mailScope;
    return query;
}

Json buildKifuViewQuery(const KifuEntry& entry, std::optional<bool> mailScope, const std::optional<QString>& memberType,
                        const std::optional<QString>& token)
{
    Json query = Json::object();
    query["type"] = "kifu_view";
    lobbyPutText(query, "token", token);
    lobbyPutText(query, "member_type", memberType);
    lobbyPutText(query, "kind", entry.kind);
    lobbyPutText(query, "side", entry.side);
    // An empty gid counts as none. The three values that then stand in for it are put without an
    // emptiness test, so their keys are there even when blank.
    if (entry.gid && !entry.gid->isEmpty()) {
        query["gid"] = kvjson::fromQString(*entry.gid);
    } else {
        query["when"] = kvjson::fromQString(entry.when);
        query["black"] = kvjson::fromQString(entry.black);
        query["white"] = kvjson::fromQString(entry.white);
    }
    if (mailScope)
        query["mail_scope"] = *mailScope;
    return query;
}

std::optional<QList<RankRung>> parseRankLadder(const Json& list)
{
    return lobbyParseObjects<RankRung>(list, lobby_bounds::kLadderRungs, &RankRung::fromJson);
}

std::optional<QList<RoomInfo>> parseRooms(const Json& list)
{
    return lobbyParseObjects<RoomInfo>(list, lobby_bounds::kRooms, &RoomInfo::fromJson);
}

bool kvChatInRoom(const ChatEvent& event, std::optional<qint64> room)
{
    if (event.kind != QLatin1String("chat") || event.designated())
        return true;
    // Only two known, different rooms hide a line: event room 3 in room 5 gives false, event room
    // 3 with no current room gives true.
    return !(event.room && room && *event.room != *room);
}

}  // namespace lobby_client
