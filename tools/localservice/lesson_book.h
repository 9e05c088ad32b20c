#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>

// The lesson service's records in memory: who teaches, the teachers' slots and the
// members' reservations, with the rules by which they change. Users are known by their
// lesson user id: a member of the general API by its member id, a resident teacher (one
// no connection stands for) by an id of its own from kFirstResident on. Dates are
// yyyymmdd, today from the program's clock.
class LessonBook {
public:
    static constexpr qint64 kFirstResident = 8001;

    // What a teacher charges and offers by default.
    struct Terms {
        qint64 capacity = 2;
        qint64 minutes = 60;
        qint64 feeBase = 1650;
        qint64 feePer10 = 330;
        std::optional<qint64> feeComment = 550;
        bool handiDownOk = true;
    };
    struct User {
        qint64 id = 0;
        QString name;
        QString rank;
        bool teacher = false;
        bool resident = false;
        Terms terms;                  // a teacher's conditions
        bool termsSaved = false;      // a teacher's conditions were saved
        std::optional<qint64> memberMinutes;  // a member's saved conditions, when saved
        bool memberComment = false;
        qint64 memberHandiDown = 0;
        qint64 memberPayMethod = 3;
        qint64 carry = 0;             // money carried over to the next application
        bool logoutAdvice = true;     // whether the service advises asking before a logout
    };
    struct Slot {
        qint64 id = 0;
        qint64 pro = 0;
        qint64 date = 0;
        QString time;
        qint64 status = 1;  // 1 open, 2 ended or closed, 3 cancelled
        qint64 capacity = 1;
        qint64 used = 0;
        qint64 done = 0;
        qint64 minutes = 60;
        qint64 feeBase = 0;
        qint64 feePer10 = 0;
        std::optional<qint64> feeComment;
        bool handiDownOk = true;
        // How "handi_down_ok" is sent: as a truth value, as 1 or 0, or as "1" or "0".
        enum class Form { truth, integer, text } handiDownForm = Form::truth;
        QString cancelReason;
    };
    struct Reserve {
        qint64 id = 0;
        qint64 slot = 0;
        qint64 member = 0;
        // The reservation's own day and time when they differ from its slot's (the rows
        // then carry the slot's as "slot_date" and "slot_time").
        std::optional<qint64> date;
        std::optional<QString> time;
        qint64 minutes = 30;
        bool withComment = false;
        qint64 amount = 0;
        qint64 payMethod = 3;
        qint64 payoutNet = 0;
        qint64 status = 2;
        qint64 source = 1;
        std::optional<qint64> movedTo;
        bool noshow = false;
        bool hold = false;
        QString noshowStatus;
        QString noshowText;
        qint64 fromCarry = 0;  // the part of the amount that money carried over paid
        bool inPlay = false;   // its lesson's game is under way
    };

    // Today on the program's clock, and its month yyyymm.
    static qint64 today();
    static qint64 thisMonth();
    static QDate dayOf(qint64 date);  // invalid for a date that is no day

    // Told after every change, so the lobby's roster can follow.
    void onChange(std::function<void()> changed) { _changed = std::move(changed); }

    // A user by id, made as a member at its first sight.
    User& user(qint64 id, const QString& name);
    const User* find(qint64 id) const;
    QList<const User*> teachers() const;
    // A teacher that no connection stands for, with its own id.
    qint64 addResidentTeacher(const QString& name, const QString& rank, const Terms& terms);
    // A pupil that no connection stands for, by name: the one made before, or a new one.
    qint64 residentPupil(const QString& name);
    void makeTeacher(qint64 id, const QString& name, const Terms& terms);

    qint64 addSlot(Slot slot);  // answers the new id
    qint64 addReserve(Reserve reserve);
    Slot* slot(qint64 id);
    Reserve* reserve(qint64 id);
    const std::map<qint64, Slot>& allSlots() const { return _slots; }
    const std::map<qint64, Reserve>& allReserves() const { return _reserves; }

    // The teacher's slots of today that are still open (not closed nor cancelled).
    QList<Slot*> openToday(qint64 pro);
    // A teacher's places in the lesson room today: the boards of its slots of today still
    // open, and the places left in those that take entries now; the places are -1 ("―")
    // once the teacher's slots of today are all closed.
    std::pair<qint64, qint64> placesToday(qint64 pro) const;
    // The start times of `count` example slots of today on the half-hour grid of the
    // teacher's form (05:00 to 23:30), 30 minutes apart, from the first at least an hour
    // ahead, so that they take entries for a while; a run late in the day moves them back
    // to end at 23:30.
    static QStringList todayTimes(int count);
    // Places left and the slot's start.
    static qint64 remaining(const Slot& slot);
    static QDateTime startOf(const Slot& slot);
    // New entries are taken until 30 minutes before the start.
    static bool takesEntries(const Slot& slot);
    // The price of a lesson in the slot.
    static qint64 priceOf(const Slot& slot, qint64 minutes, bool withComment);

    // The rules of the operations: each answers the refusal text, or none when done.
    std::optional<QString> reserveSlot(qint64 member, qint64 slotId, qint64 minutes, bool withComment,
                                       bool cardRegistered, qint64* made);
    std::optional<QString> refund(qint64 member, qint64 reserveId);
    std::optional<QString> move(qint64 member, qint64 reserveId, qint64 slotId, qint64* made, qint64* extra);
    // A member's cancellation: the reservation is taken off its slot and its price is
    // carried over to the member's next application; the teacher is paid nothing for it.
    std::optional<QString> cancel(qint64 member, qint64 reserveId);
    std::optional<QString> cancelSlot(qint64 pro, qint64 slotId, const QString& reason);
    std::optional<QString> closeSlot(qint64 pro, qint64 slotId);
    // Closes the teacher's open slots of today; answers how many.
    int closeToday(qint64 pro);

    // Whether a member may book the slot now: it takes entries and has a place left.
    static bool bookable(const Slot& slot) { return takesEntries(slot) && remaining(slot) >= 1; }
    // Lessons may move to it: open, places left, entries still taken, other than `from`.
    bool movesTo(const Slot& target, const Reserve& from) const;
    // Whether the reservation may be moved or cancelled: booked, its slot not cancelled,
    // before its start, and its lesson not under way.
    bool cancellable(const Reserve& reserve) const;
    // Whether the reservation may be cancelled outright: it could be moved, but no slot it
    // may move to keeps its price and its time.
    bool cancelOffered(const Reserve& reserve) const;

    // A resident teacher with slots on a few days of this month, today's among them.
    void populateDemo();

private:
    void _changedNow();

    std::function<void()> _changed;
    std::map<qint64, User> _users;
    std::map<qint64, Slot> _slots;
    std::map<qint64, Reserve> _reserves;
    qint64 _nextResident = kFirstResident;
    qint64 _nextSlot = 501;
    qint64 _nextReserve = 3001;
};
