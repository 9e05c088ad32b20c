#pragma once

#include "net/lobby/lobby_list_origin.h"
#include "net/lobby/lobby_player.h"
#include "net/lobby/ongoing_game.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"
#include "util/text/text_hash.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// What the reading of a roster or games list leaves for the next one of its kind: the
// frame, each record with where its element's members stand in it, and a table of the
// elements by the start of their text. The next list nearly always holds most of the
// same elements, written the same way: those are taken over as they were read, unread.
template <class Record>
struct SeenList {
    struct Span {
        qsizetype at = 0;      // where the element's members start in the frame
        qsizetype length = 0;  // up to the end of its last member
        qsizetype values = 0;  // its values, as the bound on a message's values counts them
    };
    QString frame;  // shared with the link, not copied
    QList<Record> records;
    quint64 serial = 0;  // the records' list, as LobbyListOrigin names it
    std::vector<Span> spans;
    std::vector<qint32> byStart;  // open addressing by the hash of an element's start: index + 1
    std::vector<size_t> starts;  // that hash of each element
};

// What the last roster and games list read.
struct LobbySeenLists {
    SeenList<LobbyPlayer> players;
    SeenList<OngoingGame> games;
    // The short texts that many members share (a status, a rank, a region), held once:
    // the members' records point at these, so copying and dropping a roster of
    // thousands touches a few texts and not one of each per member.
    QSet<KvTextKey> sharedTexts;
    // The serial of the next list read. Each reader starts at a random place, so that the
    // serials of two links, one after the other, do not meet.
    quint64 nextSerial = firstSerial();
    static quint64 firstSerial();
};

// One received lobby message, read in a single pass from its UTF-16 text, as the socket
// hands it over. A roster ("players" of a "list") or a games list ("games" of a "games")
// whose message names its type before the list goes straight into records, element by
// element, without a JSON tree of thousands of objects, and an element that comes again
// as the last list of its kind had it is taken over from there; everything else of the
// message becomes the JSON object as usual. The result is the same as parsing the whole
// text and reading the lists afterwards.
struct LobbyInbound {
    // The records of a list read on the way, or why it could not be.
    template <class Record>
    struct Streamed {
        QList<Record> records;
        bool broken = false;  // an element that is not an object, breaks its record or the list's bound
        LobbyListOrigin origin;  // known when read with what the last list read
    };

    // The message without the lists read on the way; discarded when the text is not
    // JSON, breaks the bounds, or has a number beyond the range of reals.
    Json message = Json(Json::value_t::discarded);
    std::optional<Streamed<LobbyPlayer>> players;
    std::optional<Streamed<OngoingGame>> games;

    // Not JSON or past `bounds`: the message is discarded. With `seen`, elements that come
    // again as the last lists had them are taken over (their values still counted), and
    // `seen` then holds what this reading read.
    static LobbyInbound read(const QString& frame, const kvjson::JsonLimits& bounds, LobbySeenLists* seen = nullptr);
};
