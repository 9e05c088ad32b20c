#pragma once

#include "net/game/game_state.h"
#include "util/json/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the reading of an update leaves for the next one. The next update nearly always
// begins its archived moves with the same entries in the same text, and most members of
// its state (players, conditions, observers) come again as they were: its reading takes
// those over instead of reading them again, so an update costs the same however long the
// game is, and little more than what changed.
struct SeenUpdate {
    // A member of the state that is an object or a list, and what it read as.
    struct Member {
        std::string key;
        bool object = true;
        qsizetype at = 0;      // where its entries start in the frame
        qsizetype length = 0;  // up to the end of its last entry
        qsizetype values = 0;  // its values, as the bound on a message's values counts them
        std::shared_ptr<const Json> value;
        QList<PlayerInfo> observers;  // in place of the value, for "observers"
    };

    QString frame;  // shared with the link, not copied
    qsizetype archiveAt = -1;  // where the archived moves' entries start in it
    ArchivedMoves moves;       // each with where its text ends
    std::vector<Member> members;
};

// One received frame of the game link, read in a single pass. The state of an "update"
// or a "joined" that names its type before the state goes straight into its record,
// member by member and its board, archived moves and observers entry by entry, without
// a JSON tree of hundreds of values; everything else becomes the JSON message as usual.
// A text that the single pass leaves alone (the type after the state, a member met twice
// where that matters) is parsed whole. Either way the message's other members and the
// state's record are those of parsing the whole text and reading the state from it. The
// frame is read as it came, in UTF-16, without a copy.
class GameInbound {
public:
    // Not JSON, nested deeper than `maxDepth` or holding more values than the link's
    // bound (game_bounds): the message is discarded. With `seen`, what comes again as the
    // last reading saw it is taken over from it (its values still counted), and `seen`
    // then holds what this reading saw.
    static GameInbound read(const QString& frame, int maxDepth, SeenUpdate* seen = nullptr);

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
