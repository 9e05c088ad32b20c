#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"

#include <QHash>

// The AI side of the general API, for the member's WebSocket token: "/api/ai/state"
// answers whether the AI service is on for the caller, on for every member unless a
// test turns it off. A request without a known token is refused with "ok" false.
class AiApi {
public:
    AiApi(HttpSide& side, MemberBook& members);

    void setEnabled(qint64 memberId, bool on) { _enabled.insert(memberId, on); }
    bool enabled(qint64 memberId) const { return _enabled.value(memberId, true); }

private:
    LocalAnswer _state(const LocalRequest& request) const;

    MemberBook& _members;
    QHash<qint64, bool> _enabled;
};
