#pragma once

#include "localservice/http_side.h"
#include "localservice/lobby_accounts.h"
#include "localservice/member_book.h"

// The card provider's page, stood in for on the general API: the address the lobby hands
// out (LobbyAccounts::feeCardPage) is the provider's; a GET of its path and query here,
// as a browser pointed at this service makes it, is the visit that registers the card,
// and answers a small page that says so. By hand, "/local/card" with {"member": name,
// "registered": true or false} says a card was registered (or removed) without a visit.
class CardPage {
public:
    CardPage(HttpSide& side, MemberBook& members, LobbyAccounts& accounts);
};
