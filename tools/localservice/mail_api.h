#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"

// The correspondence API: "/api/mail/auth/login" lets in any login id with a non-empty
// password; "/api/mail/room" and "/api/mail/beat" want its token.
class MailApi {
public:
    MailApi(HttpSide& side, MemberBook& members);

    // The "401" of this API, also the side's answer to an expired token.
    static LocalAnswer needLogin();

private:
    LocalAnswer _login(const LocalRequest& request);
    LocalAnswer _room(const LocalRequest& request) const;
    LocalAnswer _beat(const LocalRequest& request) const;

    MemberBook& _members;
};
