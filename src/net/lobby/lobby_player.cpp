/*
 * Builds a member record from the members of a roster object, one key at a time. A reading starts
 * from defaults, take() finds the setter for a key in a table, and finish() settles the one field
 * that depends on another and gives the record away. fromJson() drives these steps over a JSON
 * object, and other code can feed a reading directly, since the keys may come in any order.
 */
#include "net/lobby/lobby_player.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"
#include "util/text/pro_class_329.h"

#include <unordered_map>

LobbyPlayer LobbyPlayer::fromJson(const Json& element)
{
    LobbyPlayerReading reading;
    for (auto it = element.begin(); it != element.end(); ++it)
        reading.take(it.key(), it.value());
    return reading.finish();
}

QString LobbyPlayer::shownKaikyuText() const
{
    // A member with klass 3 and no kaikyu is shown with the number 4.
    const qint64 number = kaikyu.value_or(lobby_fields::plus(klass, 1));
    return pro_class_329::kaikyuWithP(QString::number(number), kaikyuP);
}

LobbyPlayerReading::LobbyPlayerReading()
{
    // Without their keys these three hold the word "null", while the other texts stay empty.
    _player.uid = _player.name = _player.status = QStringLiteral("null");
}

void LobbyPlayerReading::take(std::string_view key, const Json& v)
{
    namespace f = lobby_fields;
    using Setter = void (*)(LobbyPlayerReading&, const Json&);
    // Built on the first call and shared by all readings, so the lambdas capture nothing and get
    // the reading as an argument. A key that is not in the table is ignored.
    static const std::unordered_map<std::string_view, Setter> setters = {
        {"uid", [](LobbyPlayerReading& r, const Json& v) { r._player.uid = f::textOf(v); }},
        {"name", [](LobbyPlayerReading& r, const Json& v) { r._player.name = f::nameOf(v); }},
        {"status", [](LobbyPlayerReading& r, const Json& v) { r._player.status = f::textOf(v); }},
        {"klass", [](LobbyPlayerReading& r, const Json& v) { r._player.klass = f::integerOf(v).value_or(10); }},
        {"rank_label", [](LobbyPlayerReading& r, const Json& v) { r._player.rankLabel = f::textOr(v, {}); }},
        {"state", [](LobbyPlayerReading& r, const Json& v) { r._player.state = f::textOr(v, {}); }},
        {"cond", [](LobbyPlayerReading& r, const Json& v) { r._player.cond = f::textOr(v, {}); }},
        {"member", [](LobbyPlayerReading& r, const Json& v) { r._player.member = f::textOr(v, {}); }},
        {"region", [](LobbyPlayerReading& r, const Json& v) { r._player.region = f::textOr(v, {}); }},
        {"seeking", [](LobbyPlayerReading& r, const Json& v) { r._player.seeking = f::isTrue(v); }},
        {"can_chat", [](LobbyPlayerReading& r, const Json& v) { r._player.canChat = f::notFalse(v); }},
        {"can_pick",
         [](LobbyPlayerReading& r, const Json& v) {
             // A value of another kind also clears a flag taken earlier from the same key.
             r._pick = v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt;
         }},
        {"capacity", [](LobbyPlayerReading& r, const Json& v) { r._player.capacity = f::integerOf(v).value_or(-1); }},
        {"free", [](LobbyPlayerReading& r, const Json& v) { r._player.free = f::integerOf(v).value_or(-1); }},
        {"pro", [](LobbyPlayerReading& r, const Json& v) { r._player.pro = f::isTrue(v); }},
        {"kaikyu", [](LobbyPlayerReading& r, const Json& v) { r._player.kaikyu = f::integerOf(v); }},
        {"kaikyu_p", [](LobbyPlayerReading& r, const Json& v) { r._player.kaikyuP = f::isTrue(v); }},
    };
    if (const auto it = setters.find(key); it != setters.end())
        it->second(*this, v);
}

LobbyPlayer LobbyPlayerReading::finish()
{
    // This waits for the end because "can_chat" may come after "can_pick": with can_chat false and
    // no can_pick flag the result is false, with can_pick true it is true. The record is then
    // moved out, so finish() is for one call per reading.
    _player.canPick = _pick.value_or(_player.canChat);
    return std::move(_player);
}
