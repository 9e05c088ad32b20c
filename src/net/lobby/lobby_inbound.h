#pragma once

#include "net/lobby/lobby_player.h"
#include "net/lobby/ongoing_game.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// One received lobby message, read in a single pass. A roster ("players" of a "list")
// or a games list ("games" of a "games") whose message names its type before the list
// goes straight into records, element by element, without a JSON tree of hundreds of
// objects; everything else of the message becomes the JSON object as usual. The result
// is the same as parsing the whole text and reading the lists afterwards.
struct LobbyInbound {
    // The records of a list read on the way, or why it could not be.
    template <class Record>
    struct Streamed {
        QList<Record> records;
        bool broken = false;  // an element that is not an object, breaks its record or the list's bound
    };

    // The message without the lists read on the way; discarded when the text is not
    // JSON, breaks the bounds, or has a number beyond the range of reals.
    Json message = Json(Json::value_t::discarded);
    std::optional<Streamed<LobbyPlayer>> players;
    std::optional<Streamed<OngoingGame>> games;

    static LobbyInbound read(QByteArrayView utf8, const kvjson::JsonLimits& bounds);
};
