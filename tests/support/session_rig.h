#pragma once

#include "net/game/game_session.h"
#include "support/game_link_rig.h"

#include <memory>

// A session of the rig's member of `colour` (1 black, 2 white, else the watcher) in
// `game`, once it holds the game's first state; null when it never came.
inline std::unique_ptr<GameSession> joinedSession(GameLinkRig& rig, const QString& game, int colour)
{
    const MemberBook::Member& member = colour == 1 ? rig.black : colour == 2 ? rig.white : rig.watcher;
    const QString& token = colour == 1 ? rig.blackToken : colour == 2 ? rig.whiteToken : rig.watcherToken;
    auto session = std::make_unique<GameSession>(game, false, colour, member.name, token, rig.url());
    if (!waitUntil([&session] { return session->state().has_value(); }))
        return nullptr;
    return session;
}

// The frames of `type` that the game server received for the game.
inline int framesOfType(GameLinkRig& rig, const QString& game, const QString& type)
{
    const QString marker = QStringLiteral("\"type\":\"") + type + u'"';
    int count = 0;
    for (const QString& frame : rig.frames(game))
        count += frame.contains(marker) ? 1 : 0;
    return count;
}
