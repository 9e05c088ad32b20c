#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>
#include <string_view>

// One member in a room's roster (an element of "players" of a "list" message).
struct LobbyPlayer {
    QString uid;
    QString name;
    QString status;  // "online", "seeking", "in_game", "observing", "kentou", "away", …
    qint64 klass = 10;
    QString rankLabel;
    QString state;  // a finer state, shown in place of status when not empty
    QString cond;   // "fit" or "unfit" to the member's own match conditions
    QString member;
    QString region;
    bool seeking = false;
    bool canChat = true;
    bool canPick = true;   // may be picked for a challenge
    qint64 capacity = -1;  // a professional's counts; -1 when not given
    qint64 free = -1;
    bool pro = false;
    std::optional<qint64> kaikyu;
    bool kaikyuP = false;

    // `element` is an object; nothing in it can break the message.
    static LobbyPlayer fromJson(const Json& element);

    // The rank number (kaikyu, else klass + 1) with the professional mark.
    QString shownKaikyuText() const;

    friend bool operator==(const LobbyPlayer&, const LobbyPlayer&) = default;
};

// Reads an element's members one by one, in any order (a key met twice counts
// once, the last time): what fromJson and the one-pass message reader share.
class LobbyPlayerReading {
public:
    LobbyPlayerReading();
    void take(std::string_view key, const Json& value);
    LobbyPlayer finish();

private:
    LobbyPlayer _player;
    std::optional<bool> _pick;  // can_pick when it is a flag
};
