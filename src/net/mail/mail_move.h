#pragma once

#include "util/json/json_fwd.h"

#include <QList>

#include <optional>

// One move event of a correspondence game; x and y are both none for a pass.
struct MailMove {
    int color = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool autoPlayed = false;  // "auto": played by an anticipation line

    bool isPass() const { return !x && !y; }

    // Lenient: every member takes its default when missing or unreadable.
    static MailMove fromJson(const Json& object);
    // The moves under `key` of a reply: empty when absent; none unless a list of objects
    // of at most a game's moves.
    static std::optional<QList<MailMove>> listOf(const Json& reply, const char* key);
};
