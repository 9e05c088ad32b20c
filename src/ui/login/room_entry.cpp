/*
 * Takes a login into a room through the login page's navigator: the lobby replaces that page,
 * while the mail room is pushed above it and answers later through its Pending.
 */
#include "ui/login/room_entry.h"

#include "net/api/api_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_room_screen.h"

namespace room_entry {

void replaceWithRoomLobby(KvPage* loginPage, RoomLobbyArgs args)
{
    KvNavigator* navigator = loginPage ? loginPage->navigator() : nullptr;
    if (!navigator) {
        // No lobby page is built on this path to take the client over, so it is deleted here.
        delete args.api;
        return;
    }
    // In place of the login page, which goes.
    navigator->push(new RoomLobbyScreen(std::move(args)));
    navigator->removePage(loginPage);
}

Pending<std::optional<QString>> pushMailRoom(KvPage* loginPage, MailRoomArgs args)
{
    auto* page = new MailRoomScreen(std::move(args));
    KvNavigator* navigator = loginPage ? loginPage->navigator() : nullptr;
    if (!navigator) {
        // The arguments have already moved into the page, so the page goes, and the caller gets an
        // empty answer at once.
        delete page;
        return Pending<std::optional<QString>>::resolved(std::nullopt);
    }
    return navigator->push(page);
}

}  // namespace room_entry
