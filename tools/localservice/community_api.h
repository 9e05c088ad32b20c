#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"
#include "util/json/json.h"

#include <QList>

// The community side of the general API, for the member's WebSocket token:
// "/api/community/report" takes a report, "/api/community/boards" lists the boards,
// "/api/community/post" posts a record and answers the new post's path.
class CommunityApi {
public:
    CommunityApi(HttpSide& side, MemberBook& members);

    // What was received, in order, for tests and for looking at a run.
    QList<Json> reports() const { return _reports; }
    QList<Json> posts() const { return _posts; }

private:
    LocalAnswer _report(const LocalRequest& request);
    LocalAnswer _boards(const LocalRequest& request) const;
    LocalAnswer _post(const LocalRequest& request);
    bool _signedIn(const LocalRequest& request) const;

    MemberBook& _members;
    QList<Json> _reports;
    QList<Json> _posts;
};
