#pragma once

#include "localservice/scripted_seat.h"
#include "net/game/game_session.h"
#include "support/game_link_rig.h"
#include "support/session_rig.h"
#include "util/json/json.h"

#include <memory>

// A game of the local service on a manual clock in which the rig's black member plays
// through a game session against a scripted seat in white's chair (or watches it, both
// chairs scripted). Each test makes its room on `session`.
class RoomRig {
public:
    static GameSetup nineLines()
    {
        GameSetup setup;
        setup.size = 9;
        return setup;
    }

    explicit RoomRig(int colour = 1, const GameSetup& setup = nineLines())
    {
        if (!link.listening)
            return;
        game = link.newGame(setup);
        whiteSeat = std::make_unique<ScriptedSeat>(link.games(), game, 2);
        if (colour != 1)
            blackSeat = std::make_unique<ScriptedSeat>(link.games(), game, 1);
        session = joinedSession(link, game, colour);
    }

    bool ready() const { return session != nullptr; }
    void advance(qint64 ms) { link.clock->advance(ms); }
    int frames(const QString& type) { return framesOfType(link, game, type); }
    // The last frame of `type` that the game server received for the game.
    Json lastFrame(const QString& type)
    {
        const QString marker = QStringLiteral("\"type\":\"") + type + u'"';
        const QStringList all = link.frames(game);
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i].contains(marker))
                return kvjson::parse(all[i]);
        return Json();
    }
    // Waits until the session holds a state with `moveNo` moves.
    bool at(int moveNo)
    {
        return waitUntil([&] { return session->state() && session->state()->moveNo == moveNo; });
    }
    // Sends every line an update carrying the game's state as the table has it, changed
    // by `edit` (a state the local game does not reach by itself).
    template <class Edit>
    void pushState(Edit edit)
    {
        Json state = link.games().table(game)->state();
        edit(state);
        link.games().sendRaw(game, kvjson::toQString(kvjson::dump(Json{{"type", "update"}, {"event", "test"}, {"state", state}})));
    }

    GameLinkRig link;
    QString game;
    std::unique_ptr<ScriptedSeat> whiteSeat;
    std::unique_ptr<ScriptedSeat> blackSeat;
    std::unique_ptr<GameSession> session;
};
