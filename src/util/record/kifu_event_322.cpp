/*
 * Derives a record's heading and its time conditions from the record's fields. An event title
 * counts only for the two relay rooms, recognised by number or, without a number, by name; the
 * heading prefers that title and otherwise keeps the room name. The time conditions are built
 * independently of this.
 */
#include "util/record/kifu_event_322.h"

#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"

#include <QStringView>

namespace kifu_event_322 {
namespace {

constexpr int kEventRoom = 9;
constexpr int kTitleRoom = 10;
constexpr QStringView kRelayStages[] = {u"【中継前】", u"【中継中】", u"【中継終了】"};

bool isRelayRoomName(const QString& name)
{
    // Compares with the names in the room table, skipping an id for which the lookup gives no
    // room.
    for (const int id : {kEventRoom, kTitleRoom})
        if (const KvRoomSpec* room = korvane_rooms::kvRoomById(id); room && room->name == name)
            return true;
    return false;
}

bool isRelayRoom(std::optional<int> roomNo, const std::optional<QString>& roomName)
{
    // A given number decides alone: room 3 is no relay room even when the name passed with it is
    // that of one.
    if (roomNo)
        return *roomNo == kEventRoom || *roomNo == kTitleRoom;
    const QString name = roomName.value_or(QString()).trimmed();
    return !name.isEmpty() && isRelayRoomName(name);
}

}  // namespace

std::optional<QString> kifuEventTitle(const std::optional<QString>& title, std::optional<int> roomNo,
                                      const std::optional<QString>& roomName)
{
    const QString trimmed = title.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || !isRelayRoom(roomNo, roomName))
        return std::nullopt;
    for (const QStringView stage : kRelayStages) {
        if (!trimmed.startsWith(stage))
            continue;
        QStringView rest = QStringView(trimmed).mid(stage.size());
        while (!rest.isEmpty() && rest.front().isSpace())
            rest = rest.mid(1);
        return QStringLiteral("【中継】") + rest.toString();
    }
    return trimmed;
}

std::optional<QString> kifuHeadLabel(const std::optional<QString>& roomName, const std::optional<QString>& title,
                                     std::optional<int> roomNo)
{
    // Title and room name share a type and change places between the two parameter lists, so a
    // swap would still compile.
    if (std::optional<QString> event = kifuEventTitle(title, roomNo, roomName))
        return event;
    return roomName;
}

std::optional<Json> ktCondsOfRecord(std::optional<int> readSeconds, std::optional<int> thinkNumber,
                                    std::optional<int> thinkTime, std::optional<int> timeType)
{
    // An absent time type is unequal to both numbers and ends here as well.
    if (timeType != 1 && timeType != 2)
        return std::nullopt;
    Json conds = Json::object();
    conds["time_method"] = timeType == 2 ? "nhk" : "mochi";
    if (readSeconds)
        conds["byoyomi"] = *readSeconds;
    // Type 1 leaves the think values out even when the record has them: 30 read seconds, 10 thinks
    // of 60 give only mochi and a byoyomi of 30.
    if (timeType == 2) {
        if (thinkTime)
            conds["think_time"] = *thinkTime;
        if (thinkNumber)
            conds["think_number"] = *thinkNumber;
    }
    return conds;
}

}  // namespace kifu_event_322
