/*
 * Keeps users, slots and reservations in ordered maps by id and changes them under the booking
 * rules. A slot counts its taken places in `used`, which booking, moving and cancelling adjust
 * together with the reservation's status. Each operation first looks up its records and answers a
 * refusal text before touching anything; otherwise it changes them and tells the listener. A slot
 * at status 3 lets its reservations be refunded but no longer moved or cancelled. Pointers handed
 * out lead into the map nodes, which stay put while other records are added.
 */
#include "localservice/lesson_book.h"

#include "util/async/clock.h"

#include <QTime>

#include <algorithm>

namespace {

// Two digits each for month and day: 7 March 2025 gives 20250307, so numeric order is date order
// and dividing by 100 leaves the month, 202503.
qint64 bookDateOf(const QDate& day)
{
    return qint64(day.year()) * 10000 + day.month() * 100 + day.day();
}

}  // namespace

qint64 LessonBook::today()
{
    return bookDateOf(Clock::current().now().date());
}

qint64 LessonBook::thisMonth()
{
    return today() / 100;
}

QDate LessonBook::dayOf(qint64 date)
{
    // The bounds only hold the year to four digits; a number such as 20250230 passes them and
    // becomes an invalid QDate below.
    if (date < 10000101 || date > 99991231)
        return QDate();
    return QDate(int(date / 10000), int(date / 100 % 100), int(date % 100));
}

LessonBook::User& LessonBook::user(qint64 id, const QString& name)
{
    User& u = _users[id];
    u.id = id;
    // A name is only filled in while none is known, so a later call never renames a user, and
    // cancel can pass an empty one.
    if (u.name.isEmpty())
        u.name = name;
    return u;
}

const LessonBook::User* LessonBook::find(qint64 id) const
{
    const auto it = _users.find(id);
    return it == _users.end() ? nullptr : &it->second;
}

QList<const LessonBook::User*> LessonBook::teachers() const
{
    QList<const User*> teachers;
    for (const auto& [id, u] : _users)
        if (u.teacher)
            teachers.append(&u);
    return teachers;
}

qint64 LessonBook::addResidentTeacher(const QString& name, const QString& rank, const Terms& terms)
{
    const qint64 id = _nextResident++;
    User& u = user(id, name);
    u.rank = rank;
    u.teacher = true;
    u.resident = true;
    u.terms = terms;
    // Only resident teachers start with saved conditions; makeTeacher leaves this flag as it was.
    u.termsSaved = true;
    _changedNow();
    return id;
}

qint64 LessonBook::residentPupil(const QString& name)
{
    // Resident teachers are passed over, so a pupil who shares a teacher's name still gets a
    // record of its own.
    for (const auto& [id, u] : _users)
        if (u.resident && !u.teacher && u.name == name)
            return id;
    const qint64 id = _nextResident++;
    User& u = user(id, name);
    u.resident = true;
    return id;
}

void LessonBook::makeTeacher(qint64 id, const QString& name, const Terms& terms)
{
    User& u = user(id, name);
    u.teacher = true;
    u.terms = terms;
    _changedNow();
}

qint64 LessonBook::addSlot(Slot slot)
{
    // An id set by the caller is overwritten; ids count up and are not reused.
    slot.id = _nextSlot++;
    const qint64 id = slot.id;
    _slots[id] = std::move(slot);
    _changedNow();
    return id;
}

qint64 LessonBook::addReserve(Reserve reserve)
{
    reserve.id = _nextReserve++;
    const qint64 id = reserve.id;
    _reserves[id] = std::move(reserve);
    _changedNow();
    return id;
}

LessonBook::Slot* LessonBook::slot(qint64 id)
{
    const auto it = _slots.find(id);
    return it == _slots.end() ? nullptr : &it->second;
}

LessonBook::Reserve* LessonBook::reserve(qint64 id)
{
    const auto it = _reserves.find(id);
    return it == _reserves.end() ? nullptr : &it->second;
}

QList<LessonBook::Slot*> LessonBook::openToday(qint64 pro)
{
    QList<Slot*> open;
    const qint64 day = today();
    for (auto& [id, s] : _slots)
        if (s.pro == pro && s.date == day && s.status == 1)
            open.append(&s);
    return open;
}

// Two open slots, one of 2 boards with 1 used starting in 20 minutes, one of 3 boards with 1 used
// starting tonight, give 5 boards and 2 places: the first adds its boards but takes no more
// entries. A teacher without slots today gets 0 and 0, not -1.
std::pair<qint64, qint64> LessonBook::placesToday(qint64 pro) const
{
    const qint64 day = today();
    bool any = false;
    bool open = false;
    qint64 boards = 0;
    qint64 free = 0;
    for (const auto& [id, s] : _slots) {
        if (s.pro != pro || s.date != day)
            continue;
        any = true;
        if (s.status != 1)
            continue;
        open = true;
        boards += s.capacity;
        if (takesEntries(s))
            free += remaining(s);
    }
    return {boards, any && !open ? -1 : free};
}

QStringList LessonBook::todayTimes(int count)
{
    constexpr int first = 5 * 60;
    constexpr int last = 23 * 60 + 30;
    const QTime now = Clock::current().now().time();
    const int ahead = now.hour() * 60 + now.minute() + 60;
    // Rounds up to the half hour: at 14:10 `ahead` is 910 (15:10), and 939 / 30 * 30 gives 930,
    // which is 15:30.
    int start = (ahead + 29) / 30 * 30;
    // Three slots start at 22:30 at the latest, so that the third is at 23:30. The clamp lifts an
    // early start to 05:00; a run too long for the day then repeats 23:30 at its end.
    start = std::clamp(std::min(start, last - 30 * std::max(0, count - 1)), first, last);
    QStringList times;
    for (int n = 0; n < count; ++n) {
        const int at = std::min(start + 30 * n, last);
        // The zero padding matters: startOf reads the time back as "HH:mm".
        times << QStringLiteral("%1:%2").arg(at / 60, 2, 10, QLatin1Char('0')).arg(at % 60, 2, 10, QLatin1Char('0'));
    }
    return times;
}

qint64 LessonBook::remaining(const Slot& slot)
{
    return std::max<qint64>(0, slot.capacity - slot.used);
}

QDateTime LessonBook::startOf(const Slot& slot)
{
    return QDateTime(dayOf(slot.date), QTime::fromString(slot.time, QStringLiteral("HH:mm")));
}

bool LessonBook::takesEntries(const Slot& slot)
{
    const QDateTime start = startOf(slot);
    // A slot at 19:00 still takes entries at 18:30 sharp, but not at 18:31. A date or time that
    // cannot be read closes the slot to entries.
    return slot.status == 1 && start.isValid() && Clock::current().now().secsTo(start) >= 30 * 60;
}

qint64 LessonBook::priceOf(const Slot& slot, qint64 minutes, bool withComment)
{
    // With a base of 1650, 330 per 10 minutes and 550 for commentary, 30 commented minutes cost
    // 1650 + 550 + 990 = 3190. Integer division drops minutes beyond a full ten.
    return slot.feeBase + (withComment ? slot.feeComment.value_or(0) : 0) + slot.feePer10 * (minutes / 10);
}

std::optional<QString> LessonBook::reserveSlot(qint64 member, qint64 slotId, qint64 minutes, bool withComment,
                                               bool cardRegistered, qint64* made)
{
    Slot* s = slot(slotId);
    if (!s || s->status == 3)
        return QStringLiteral("指導枠が見つかりません。");
    if (s->pro == member)
        return QStringLiteral("ご自分の指導枠はご予約になれません。");
    if (remaining(*s) < 1)
        return QStringLiteral("この指導枠は満席です。");
    if (!takesEntries(*s))
        return QStringLiteral("この指導枠の受付は締め切りました。");
    if (minutes < 10 || minutes > s->minutes || minutes % 10 != 0)
        return QStringLiteral("お時間をお選びください（最大%1分）。").arg(s->minutes);
    if (withComment && !s->feeComment)
        return QStringLiteral("この指導枠は解説付きをお受けしておりません。");
    if (!cardRegistered)
        return QStringLiteral("クレジットカードをご登録のうえ、お申し込みください。");
    // Only statuses 1 and 2 block a second booking; a reservation moved away (4) or cancelled (10)
    // leaves the member free to book the slot again.
    for (const auto& [id, r] : _reserves)
        if (r.slot == slotId && r.member == member && (r.status == 1 || r.status == 2))
            return QStringLiteral("この指導枠はご予約済みです。");
    Reserve r;
    r.slot = slotId;
    r.member = member;
    r.minutes = minutes;
    r.withComment = withComment;
    r.amount = priceOf(*s, minutes, withComment);
    // The teacher's share is seven tenths, rounded down: 3190 pays 2233. It is taken from the full
    // price, whatever part the carried money covers.
    r.payoutNet = r.amount * 7 / 10;
    // Money carried over from a cancellation pays first.
    if (const auto u = _users.find(member); u != _users.end()) {
        // A carry of 5000 pays 3190 whole and leaves 1810; a carry of 1000 pays just that part,
        // and `amount` stays 3190.
        r.fromCarry = std::min(u->second.carry, r.amount);
        u->second.carry -= r.fromCarry;
    }
    // Counted before addReserve, whose notice makes listeners read the places left.
    ++s->used;
    *made = addReserve(r);
    return std::nullopt;
}

std::optional<QString> LessonBook::refund(qint64 member, qint64 reserveId)
{
    Reserve* r = reserve(reserveId);
    if (!r || r->member != member)
        return QStringLiteral("ご予約が見つかりません。");
    const Slot* s = slot(r->slot);
    // Only a slot its teacher cancelled gives a refund. Status 7 is not among those accepted, so a
    // second request is refused.
    if (!s || s->status != 3 || (r->status != 1 && r->status != 2 && r->status != 11))
        return QStringLiteral("このご予約は返金の対象ではございません。");
    r->status = 7;
    _changedNow();
    return std::nullopt;
}

bool LessonBook::movesTo(const Slot& target, const Reserve& from) const
{
    // The price plays no part here, and a shorter slot qualifies from 10 minutes on; move settles
    // both differences.
    return target.id != from.slot && target.pro != from.member && target.minutes >= 10 && remaining(target) >= 1
        && takesEntries(target);
}

bool LessonBook::cancellable(const Reserve& r) const
{
    const auto it = _slots.find(r.slot);
    if (it == _slots.end() || it->second.status == 3 || r.noshow || r.inPlay || (r.status != 1 && r.status != 2))
        return false;
    const QDateTime start = startOf(it->second);
    // The limit is the start itself, not the 30 minutes before it that close a slot to new
    // entries.
    return start.isValid() && Clock::current().now() < start;
}

bool LessonBook::cancelOffered(const Reserve& r) const
{
    if (!cancellable(r))
        return false;
    for (const auto& [id, target] : _slots) {
        // A reservation of 60 minutes at 3630 is kept by a slot offering 60 minutes for 3630 or
        // less. One such slot that movesTo accepts is enough to withhold the cancellation.
        const bool keeps = target.minutes >= r.minutes && priceOf(target, r.minutes, r.withComment) <= r.amount;
        if (keeps && movesTo(target, r))
            return false;
    }
    return true;
}

// Books a new reservation on the target and leaves the old one as a record pointing to it. Moving
// 60 minutes at 3630 to a 40-minute slot of 2000 plus 500 per ten keeps 40 minutes, costs 4000 and
// sets `extra` to 370.
std::optional<QString> LessonBook::move(qint64 member, qint64 reserveId, qint64 slotId, qint64* made, qint64* extra)
{
    Reserve* r = reserve(reserveId);
    if (!r || r->member != member)
        return QStringLiteral("ご予約が見つかりません。");
    if (!cancellable(*r))
        return QStringLiteral("このご予約は振替できません。");
    Slot* target = slot(slotId);
    if (!target || !movesTo(*target, *r))
        return QStringLiteral("この指導枠には振替できません。");
    // The kept time is the shorter; a dearer slot charges the difference, a cheaper one
    // keeps the price paid.
    const qint64 kept = std::min(r->minutes, target->minutes);
    *extra = std::max<qint64>(0, priceOf(*target, kept, r->withComment) - r->amount);
    Reserve moved = *r;
    moved.slot = slotId;
    // The old reservation's own day and time would otherwise override those of the new slot.
    moved.date.reset();
    moved.time.reset();
    moved.minutes = kept;
    moved.amount = r->amount + *extra;
    moved.payoutNet = moved.amount * 7 / 10;
    moved.status = 2;
    if (Slot* from = slot(r->slot))
        from->used = std::max<qint64>(0, from->used - 1);
    ++target->used;
    // The map's nodes stay where they are, so `r` still names the old reservation.
    r->status = 4;
    // The id addReserve is about to give; it must be read before that call advances the counter.
    r->movedTo = _nextReserve;
    *made = addReserve(moved);
    return std::nullopt;
}

std::optional<QString> LessonBook::cancel(qint64 member, qint64 reserveId)
{
    Reserve* r = reserve(reserveId);
    if (!r || r->member != member)
        return QStringLiteral("ご予約が見つかりません。");
    if (!cancellable(*r))
        return QStringLiteral("このご予約は取り消せません。");
    if (!cancelOffered(*r))
        return QStringLiteral("お代が上がらず、持時間も短くならないお振り替え先がございます。そちらへお振り替えください。");
    r->status = 10;
    r->payoutNet = 0;
    // The whole price is carried, including any part that carried money had paid, so nothing of an
    // earlier carry is lost.
    user(member, QString()).carry += r->amount;
    if (Slot* s = slot(r->slot))
        s->used = std::max<qint64>(0, s->used - 1);
    _changedNow();
    return std::nullopt;
}

std::optional<QString> LessonBook::cancelSlot(qint64 pro, qint64 slotId, const QString& reason)
{
    Slot* s = slot(slotId);
    if (!s || s->pro != pro)
        return QStringLiteral("指導枠が見つかりません。");
    if (s->status != 1)
        return QStringLiteral("この指導枠は取り消せません。");
    // The reservations keep their own status; refund recognises them by this one.
    s->status = 3;
    s->cancelReason = reason;
    _changedNow();
    return std::nullopt;
}

std::optional<QString> LessonBook::closeSlot(qint64 pro, qint64 slotId)
{
    Slot* s = slot(slotId);
    if (!s || s->pro != pro)
        return QStringLiteral("指導枠が見つかりません。");
    if (s->status != 1)
        return QStringLiteral("この指導枠は受付を終えています。");
    // Closing only stops new entries: reservations in the slot can still be moved or cancelled
    // until it starts.
    s->status = 2;
    _changedNow();
    return std::nullopt;
}

int LessonBook::closeToday(qint64 pro)
{
    const QList<Slot*> open = openToday(pro);
    for (Slot* s : open)
        s->status = 2;
    // One notice covers all the slots, and it is sent even when none was open.
    _changedNow();
    return int(open.size());
}

void LessonBook::populateDemo()
{
    const qint64 teacher = addResidentTeacher(QStringLiteral("星野 光"), QStringLiteral("七段"), Terms{});
    const QDate now = Clock::current().now().date();
    const QDate first(now.year(), now.month(), 1);
    for (QDate day = first; day.month() == now.month(); day = day.addDays(1)) {
        // Takes the 1st, 4th, 7th and so on, and today whatever its date.
        if (day != now && day.day() % 3 != 1)
            continue;
        Slot s;
        s.pro = teacher;
        s.date = bookDateOf(day);
        s.time = day == now ? todayTimes(1).constFirst() : QStringLiteral("19:00");
        s.capacity = day.day() % 2 == 0 ? 3 : 2;
        s.minutes = 60;
        s.feeBase = 1650;
        s.feePer10 = 330;
        // Every other slot offers no commented game; the flag comes in each of its forms.
        if (day.day() % 2 == 0)
            s.feeComment = 550;
        // Days 1, 4 and 7 give forms 0, 1 and 2, and day 10 starts again at 0.
        s.handiDownForm = Slot::Form(day.day() / 3 % 3);
        if (day < now) {
            s.status = 2;
            s.used = 1;
            s.done = 1;
        }
        addSlot(s);
    }
}

// The listener runs inside the changing call, so a record must be complete before this is reached.
void LessonBook::_changedNow()
{
    if (_changed)
        _changed();
}
