#pragma once

#include "ui/lobby/room_lobby_screen.h"
#include "ui/mail/mail_room_args.h"
#include "util/async/pending.h"

#include <QString>

#include <optional>

class KvPage;

// Where a login goes into a room.
namespace room_entry {

// The room lobby takes the place of the login page.
void replaceWithRoomLobby(KvPage* loginPage, RoomLobbyArgs args);
// The mail room goes above the login page; its result is the room the member moved to.
Pending<std::optional<QString>> pushMailRoom(KvPage* loginPage, MailRoomArgs args);

}  // namespace room_entry
