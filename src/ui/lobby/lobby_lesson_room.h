#pragma once

#include "net/lobby/lobby_player.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"
#include "util/lobby/lesson_room_rules.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class KvLessonClient;
class RoomLobbyScreen;
struct WalkinAnswer;

// The lobby's lesson room (room 6): the member's lesson home kept fresh there and dropped
// elsewhere, the lesson screen opened with it, the card page asked of the lobby link, and
// the lesson application that a challenge to a teacher carries: today's reservation with
// that teacher, else an application on the spot chosen in the walk-in dialog.
class LobbyLessonRoom : public QObject {
    Q_OBJECT
public:
    explicit LobbyLessonRoom(RoomLobbyScreen& screen);

    // Reads the home in room 6 (none when the read fails); drops a held one elsewhere.
    // Only the latest read counts, so a slow answer never brings back a dropped home.
    void _refreshLessonHome();
    // Pushes the lesson screen on the held home, and reads the home again once it closes.
    void _openLesson();
    // The card-registration page over the lobby link: {"ok": true, "url"}, {"ok": false,
    // "error"}, or none when the link gave no answer in time.
    Pending<std::optional<Json>> _feePayPageFor();
    // The application for a challenge to `player`; none when the member may not apply or
    // gives up.
    Pending<std::optional<Json>> _lessonApply(const LobbyPlayer& player);

    // The roster's lesson places.
    QList<room_lobby_screen::LessonPlaces> places() const;

private:
    using LessonClient = std::shared_ptr<KvLessonClient>;
    struct Apply;

    // A new client on the general API with the lobby's token; none without a token.
    LessonClient _lessonClient() const;
    void _applyWalkin(const std::shared_ptr<Apply>& apply);
    void _applyConditions(const std::shared_ptr<Apply>& apply);
    void _applyDialog(const std::shared_ptr<Apply>& apply);
    void _openCardPage();

    RoomLobbyScreen& _s;
    quint64 _homeRead = 0;
};
