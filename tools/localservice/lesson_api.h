#pragma once

#include "localservice/http_side.h"
#include "localservice/lesson_book.h"
#include "localservice/lesson_plan.h"
#include "localservice/lesson_script.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class LobbyResidents;

// The lesson service under "/api/lesson/" of the general API: the home object, the
// slots of a month and a reservation's move targets, reservations, conditions and fees,
// and the operations of members (reserve, refund, move, cancel, conditions) and teachers
// (conditions, slots added, cancelled and closed, today's slots closed on leaving). The
// caller is known by its WebSocket token; a success answers "ok" with "message" and
// "message_red", a refusal "ok" false with "error". Teachers that no connection stands
// for stand in the lobby's lesson room (6) as residents, with their places.
class LessonApi {
public:
    static constexpr qint64 kLessonRoom = 6;

    LessonApi(HttpSide& side, MemberBook& members);

    LessonBook& book() { return _book; }
    // What tests change in the answers.
    LessonScript& script() { return _script; }
    // Whether a member registered a card (the lobby's account knows).
    void setCardCheck(std::function<bool(qint64 memberId)> check) { _cardOf = std::move(check); }
    // Where the resident teachers stand in the lobby's roster.
    void standIn(LobbyResidents& residents);
    // A teacher's places in the lesson room as its roster row shows them (定員, 空数: the
    // places left in today's slots that take entries; -1 once today's slots are all
    // closed); none for anyone else or another room.
    std::optional<std::pair<qint64, qint64>> placesOf(qint64 memberId, qint64 room) const;
    // What a member's application to the teacher `teacherId` buys: {"kind": "reserve",
    // "reserve_id"} the member's reservation with that teacher for today, {"kind":
    // "walkin", "minutes", "with_comment"} a place in the teacher's slot of today that
    // takes entries, paid by card. None, with the refusal in `refusal`, for anything else.
    std::optional<LessonPlan> lessonPlan(qint64 memberId, qint64 teacherId, const Json& lesson,
                                         QString* refusal) const;
    // The lesson's game is made: a walk-in books its place now (an immediate booking);
    // false when the place or the booking went meanwhile. The booking is in play until the
    // game's end, which marks it played: it is neither moved nor taken to another game
    // meanwhile, and ＋10分 in the game is charged to it.
    bool lessonBegun(const QString& gameId, qint64 memberId, const LessonPlan& plan);
    void lessonEnded(const QString& gameId);
    // The pupil bought ten minutes more: answers their price, the slot's fee per 10
    // minutes, now on the booking; none for a game that is no lesson.
    std::optional<qint64> lessonExtended(const QString& gameId);
    // Whether the teachers' payouts are settled ("payout_ready").
    void setPayoutReady(bool ready) { _payoutReady = ready; }

    // Makes the member a teacher with `count` open slots today holding `waiting` entries
    // between them, and whether the service advises asking before a logout closes them.
    void setTodaySlots(qint64 memberId, int count, int waiting, bool advice);
    // The member's open slots of today.
    int todaySlots(qint64 memberId);

private:
    struct Caller;
    using Handler = LocalAnswer (LessonApi::*)(const LocalRequest&, const Caller&);
    std::optional<Caller> _caller(const LocalRequest& request);

    LocalAnswer _home(const LocalRequest& request, const Caller& caller);
    LocalAnswer _slots(const LocalRequest& request, const Caller& caller);
    LocalAnswer _reserves(const LocalRequest& request, const Caller& caller);
    LocalAnswer _conditions(const LocalRequest& request, const Caller& caller);
    LocalAnswer _setConditions(const LocalRequest& request, const Caller& caller);
    LocalAnswer _fees(const LocalRequest& request, const Caller& caller);
    LocalAnswer _reserve(const LocalRequest& request, const Caller& caller);
    LocalAnswer _refund(const LocalRequest& request, const Caller& caller);
    LocalAnswer _move(const LocalRequest& request, const Caller& caller);
    LocalAnswer _cancel(const LocalRequest& request, const Caller& caller);
    LocalAnswer _slotAdd(const LocalRequest& request, const Caller& caller);
    LocalAnswer _slotCancel(const LocalRequest& request, const Caller& caller);
    LocalAnswer _slotClose(const LocalRequest& request, const Caller& caller);
    LocalAnswer _moveTargets(qint64 member, qint64 reserveId);
    void _publish();

    MemberBook& _members;
    LessonBook _book;
    QHash<QString, qint64> _lessonGames;  // a lesson's game id → its booking
    LessonScript _script;
    std::function<bool(qint64)> _cardOf;
    LobbyResidents* _residents = nullptr;
    bool _payoutReady = true;
};
