#pragma once

#include "net/game/game_state.h"
#include "util/json/json.h"

#include <QByteArrayView>

#include <optional>

// One received frame of the game link, read in a single pass. The state of an "update"
// or a "joined" that names its type before the state goes straight into its record,
// member by member and its board, archived moves and observers entry by entry, without
// a JSON tree of hundreds of values; everything else becomes the JSON message as usual.
// A text that the single pass leaves alone (the type after the state, a member met twice
// where that matters, anything the one-pass JSON reader leaves to the library) is parsed
// whole. Either way the message's other members and the state's record are those of
// parsing the whole text and reading the state from it.
class GameInbound {
public:
    // Not JSON, nested deeper than `maxDepth` or holding more values than the link's
    // bound (game_bounds): the message is discarded.
    static GameInbound read(QByteArrayView utf8, int maxDepth);

    // The message. A state read on the way stays here as an object holding only its
    // "move_no", when that is a number, text, truth value or null: all that the move
    // events read of it.
    Json message = Json(Json::value_t::discarded);

    // The record of the message's "state": none when it is not an object or does not
    // read. Leaves the message's state spent.
    std::optional<GameState> takeState();

    // The state went straight into its record.
    bool stateStreamed() const { return _stateStreamed; }

private:
    bool _stateStreamed = false;
    std::optional<GameState> _state;
};
