#pragma once

#include "net/lobby/chat_event.h"
#include "net/lobby/kifu_entry.h"
#include "net/lobby/rank_rung.h"
#include "net/lobby/room_info.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The lobby client's pure pieces: the record queries it sends, the list readers of two
// answers, and the room filter of chat lines.
namespace lobby_client {

// The named values of a record search. Texts are sent only when not empty; kinds only
// when not empty; the rank band only with exactly two rank numbers.
struct KifuSearchParams {
    QString start;
    QString end;
    QString name1;
    QString name2;
    std::optional<QStringList> kinds;
    std::optional<QList<qint64>> rankBand;
    std::optional<bool> mailScope;  // true for a correspondence member
    std::optional<QString> memberType;
    std::optional<QString> token;
};

// {"type": "kifu_search", "token", "member_type", "kinds", "start", "end", "rank_band",
// "name1", "name2", "mail_scope"}, each key only under its condition.
Json buildKifuSearchQuery(const KifuSearchParams& params);

// {"type": "kifu_view", "token", "member_type", "kind", "side", then "gid" when the entry
// has one, else "when", "black" and "white", then "mail_scope"}.
Json buildKifuViewQuery(const KifuEntry& entry, std::optional<bool> mailScope, const std::optional<QString>& memberType,
                        const std::optional<QString>& token);

// The records of a list's elements in order; null counts as an empty list. None when the
// value is not a list, holds more elements than its bound or an element is not an object.
std::optional<QList<RankRung>> parseRankLadder(const Json& list);
std::optional<QList<RoomInfo>> parseRooms(const Json& list);

// Whether the lobby shows the event in the room it is in: every event that is not a chat
// line, designated lines, and lines whose room is unknown or the same.
bool kvChatInRoom(const ChatEvent& event, std::optional<qint64> room);

}  // namespace lobby_client
