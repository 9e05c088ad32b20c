#pragma once

#include "localservice/ai_book.h"
#include "localservice/http_side.h"
#include "localservice/member_book.h"

#include <QHash>

// The AI side of the general API, for the member's WebSocket token: "/api/ai/state"
// answers whether the AI service is on for the caller, on for every member unless a
// test turns it off; "/api/ai/home", "/api/ai/start" and "/api/ai/job" serve the AI book.
// A request without a known token is refused with "ok" false.
class AiApi {
public:
    AiApi(HttpSide& side, MemberBook& members, AiBook& book);

    void setEnabled(qint64 memberId, bool on) { _enabled.insert(memberId, on); }
    bool enabled(qint64 memberId) const { return _enabled.value(memberId, true); }

private:
    LocalAnswer _state(const LocalRequest& request) const;
    LocalAnswer _home(const LocalRequest& request);
    LocalAnswer _start(const LocalRequest& request);
    LocalAnswer _job(const LocalRequest& request);
    const MemberBook::Member* _caller(const LocalRequest& request) const;

    MemberBook& _members;
    AiBook& _book;
    QHash<qint64, bool> _enabled;
};
