#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"

// The general API's member side: "/api/mobile/login" lets in any member name with a
// non-empty password, "/api/mobile/standings" lists the members seen, for a login token.
class MobileApi {
public:
    MobileApi(HttpSide& side, MemberBook& members);

    // The "401" of the general API, also the side's answer to an expired token.
    static LocalAnswer needLogin();

private:
    LocalAnswer _login(const LocalRequest& request);
    LocalAnswer _standings(const LocalRequest& request) const;

    MemberBook& _members;
};
