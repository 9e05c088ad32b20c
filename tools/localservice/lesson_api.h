#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"

#include <QHash>

// The part of the lesson service that a teacher's leaving the lobby reaches:
// "/api/lesson/slots/close" with {"scope": "logout"} closes the teacher's slots of
// today, and with "probe": 1 only tells how many it would close. The caller is known by
// its WebSocket token. A member has no slots until a test gives some.
class LessonApi {
public:
    LessonApi(HttpSide& side, MemberBook& members);

    // Today's open slots of the member with that id, the entries they hold, and whether
    // the service advises asking before closing them.
    void setTodaySlots(qint64 memberId, int count, int waiting, bool advice);
    int todaySlots(qint64 memberId) const { return _days.value(memberId).count; }

private:
    struct Day {
        int count = 0;
        int waiting = 0;
        bool advice = false;
    };

    LocalAnswer _slotsClose(const LocalRequest& request);

    MemberBook& _members;
    QHash<qint64, Day> _days;
};
