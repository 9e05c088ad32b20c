/*
 * Answers the lesson booking requests under /api/lesson/ and gives the lobby what it needs to run
 * a lesson game. Each of those routes resolves its caller from the bearer token, reads typed
 * values from the query or JSON body, lets the LessonBook decide and turns the outcome into a JSON
 * reply. The game side runs in order: lessonPlan checks and prices without changing the book,
 * lessonBegun ties a reservation to the game id, and lessonExtended and lessonEnded find it again
 * by that id. Both sides share _book, whose change callback leads to _publish; that sends the
 * resident teachers' places to the lobby once standIn has supplied it.
 */
#include "localservice/lesson_api.h"

#include "localservice/lobby_residents.h"
#include "localservice/local_ints.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QLocale>
#include <QUrlQuery>

#include <algorithm>

namespace {

using Slot = LessonBook::Slot;
using Reserve = LessonBook::Reserve;
using User = LessonBook::User;

// A refusal goes out with status 200, as a success does, so whoever reads the reply must look at
// ok and not at the HTTP status.
LocalAnswer lessonRefused(const QString& error)
{
    Json reply = Json::object();
    reply["ok"] = false;
    reply["error"] = kvjson::fromQString(error);
    return LocalAnswer::json(200, reply);
}

Json lessonOk()
{
    Json reply = Json::object();
    reply["ok"] = true;
    return reply;
}

// A success: the notice and the phrases of it to draw in red.
LocalAnswer lessonDone(const QString& message, const QStringList& red = {})
{
    Json reply = lessonOk();
    reply["message"] = kvjson::fromQString(message);
    Json phrases = Json::array();
    for (const QString& phrase : red)
        phrases.push_back(kvjson::fromQString(phrase));
    // Set even when no phrase is red, as an empty array, so a reader of a success with a message
    // finds the key there.
    reply["message_red"] = phrases;
    return LocalAnswer::json(200, reply);
}

// The service's own wording of an amount, "3,190円".
QString lessonYen(qint64 amount)
{
    // The locale is fixed, so the comma between thousands does not depend on the settings of the
    // machine.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount) + QStringLiteral("円");
}

// Takes the date as one number, year, month and day in turn: for one ending in 0307, date / 100 %
// 100 gives month 3 and date % 100 gives day 7, both written without a leading zero.
QString lessonDayTime(qint64 date, const QString& time)
{
    return QStringLiteral("%1月%2日 %3").arg(date / 100 % 100).arg(date % 100).arg(time);
}

// A request's value only when it is of the kind the Part gives.
std::optional<qint64> lessonInt(const Json& body, const char* key)
{
    const Json* v = kvjson::member(body, key);
    // An unsigned number also counts as an integer here, and one above INT64_MAX would come out
    // negative from the conversion below, so it is refused. The text "30" and the fraction 30.0
    // are refused too: nothing is converted from another kind.
    if (!v || !v->is_number_integer() || (v->is_number_unsigned() && v->get<quint64>() > quint64(INT64_MAX)))
        return std::nullopt;
    return v->get<qint64>();
}

// A fee that may be null: none when the value is neither null nor an amount.
std::optional<std::optional<qint64>> lessonFeeOrNull(const Json& body, const char* key)
{
    const Json* v = kvjson::member(body, key);
    // The outer optional says whether the value is acceptable, the inner one whether there is a
    // fee. Null gives a filled outer with an empty inner, 550 gives 550, and a missing key, a text
    // or -1 leaves the outer empty.
    if (v && v->is_null())
        return std::optional<qint64>();
    const std::optional<qint64> fee = lessonInt(body, key);
    if (!fee || *fee < 0)
        return std::nullopt;
    return fee;
}

// Takes JSON true and false and nothing else: the 1 and 0 that several replies here use for flags
// are refused on the way in.
std::optional<bool> lessonFlag(const Json& body, const char* key)
{
    const Json* v = kvjson::member(body, key);
    return v && v->is_boolean() ? std::optional<bool>(v->get<bool>()) : std::nullopt;
}

// A teacher's terms as the conditions and a new slot send them: 1 to 4 boards, 10 minutes
// to a day, fees of 0 or more, a comment fee or null, and the flag.
std::optional<LessonBook::Terms> lessonTermsOf(const Json& body)
{
    const std::optional<qint64> capacity = lessonInt(body, "capacity");
    const std::optional<qint64> minutes = lessonInt(body, "minutes");
    const std::optional<qint64> base = lessonInt(body, "fee_base");
    const std::optional<qint64> per10 = lessonInt(body, "fee_per_10min");
    const std::optional<std::optional<qint64>> comment = lessonFeeOrNull(body, "fee_comment");
    const std::optional<bool> handiDown = lessonFlag(body, "handi_down_ok");
    if (!capacity || *capacity < 1 || *capacity > 4 || !minutes || *minutes < 10 || *minutes > 24 * 60 || !base
        || *base < 0 || !per10 || *per10 < 0 || !comment || !handiDown)
        return std::nullopt;
    // The values are given by position, so they must stay in the order in which Terms declares its
    // fields; two fees swapped here would still compile.
    return LessonBook::Terms{*capacity, *minutes, *base, *per10, *comment, *handiDown};
}

// No fee goes out as null, which keeps it apart from a comment fee of 0. lessonFeeOrNull reads the
// same two forms back.
Json lessonFeeComment(const std::optional<qint64>& fee)
{
    return fee ? Json(*fee) : Json(nullptr);
}

// Sends one flag in the JSON kind the slot's handiDownForm names: a slot that allows it gives 1,
// "1" or true. A reader of slot rows therefore has to cope with all three.
Json lessonHandiDownOf(const Slot& s)
{
    switch (s.handiDownForm) {
    case Slot::Form::integer:
        return s.handiDownOk ? 1 : 0;
    case Slot::Form::text:
        return s.handiDownOk ? "1" : "0";
    case Slot::Form::truth:
        break;
    }
    return s.handiDownOk;
}

// The month is year times 100 plus month, so plain addition would fail at the turn of the year;
// going through QDate, 210001 with step -1 gives 209912. The first of the month exists in every
// month, so addMonths has no day to shorten.
qint64 lessonMonthAfter(qint64 month, int step)
{
    const QDate day = QDate(int(month / 100), int(month % 100), 1).addMonths(step);
    return qint64(day.year()) * 100 + day.month();
}

}  // namespace

// Handlers use user without a null test, because _caller fills both fields before the route passes
// the caller on.
struct LessonApi::Caller {
    qint64 id = 0;
    User* user = nullptr;
};

// The routes and the book's change callback keep a pointer to this object, so it must live as long
// as the server or the book can still call them.
LessonApi::LessonApi(HttpSide& side, MemberBook& members) : _members(members)
{
    using Method = QHttpServerRequest::Method;
    // Every path knows its caller by the WebSocket token, and refuses a request without one.
    const auto on = [this, &side](const char* path, Method method, Handler handler) {
        side.route(QLatin1String(path), method, [this, handler](const LocalRequest& r) {
            const std::optional<Caller> caller = _caller(r);
            return caller ? (this->*handler)(r, *caller)
                          : lessonRefused(QStringLiteral("ログインの有効期限が切れました。"));
        });
    };
    on("/api/lesson/home", Method::Get, &LessonApi::_home);
    on("/api/lesson/slots", Method::Get, &LessonApi::_slots);
    on("/api/lesson/reserves", Method::Get, &LessonApi::_reserves);
    on("/api/lesson/conditions", Method::Get, &LessonApi::_conditions);
    on("/api/lesson/conditions", Method::Post, &LessonApi::_setConditions);
    on("/api/lesson/fees", Method::Get, &LessonApi::_fees);
    on("/api/lesson/reserve", Method::Post, &LessonApi::_reserve);
    on("/api/lesson/reserve/refund", Method::Post, &LessonApi::_refund);
    on("/api/lesson/reserve/move", Method::Post, &LessonApi::_move);
    on("/api/lesson/reserve/cancel", Method::Post, &LessonApi::_cancel);
    on("/api/lesson/slots/add", Method::Post, &LessonApi::_slotAdd);
    on("/api/lesson/slots/cancel", Method::Post, &LessonApi::_slotCancel);
    on("/api/lesson/slots/close", Method::Post, &LessonApi::_slotClose);
    // By hand: {"member": name, "slots": n, "waiting": n} makes a member a teacher with
    // open slots today, as a test does with setTodaySlots.
    side.route(QStringLiteral("/local/teacher"), Method::Post, [this](const LocalRequest& r) {
        const Json body = r.json();
        const QString name = kvjson::stringOr(body, "member").trimmed();
        if (name.isEmpty())
            return lessonRefused(QStringLiteral("会員名がありません。"));
        // The last argument leaves the logout advice off, so for a teacher made this way the
        // logout probe in _slotClose answers advice 0.
        setTodaySlots(_members.enter(name).id, int(localInt(body, "slots", 2, 0, 20)),
                      int(localInt(body, "waiting", 1, 0, 20)), false);
        return LocalAnswer::json(200, Json{{"ok", true}});
    });
    _book.onChange([this] { _publish(); });
}

// Keeps the address of residents, which must therefore outlive its use here. Publishing at once
// brings in the teachers the book already has, since earlier calls of _publish returned without
// doing anything.
void LessonApi::standIn(LobbyResidents& residents)
{
    _residents = &residents;
    _publish();
}

// Today's open slots are closed before count new ones are added, so a second call replaces them
// and does not pile up. A slot takes at most four boards, and entries that find no place are
// dropped: 2 slots and 10 waiting give 8 entries. With count 0 no slot is added.
void LessonApi::setTodaySlots(qint64 memberId, int count, int waiting, bool advice)
{
    QString name;
    for (const MemberBook::Member& m : _members.members())
        if (m.id == memberId)
            name = m.name;
    // The teacher's conditions, saved: its slots carry them, its roster row shows their
    // boards, and each slot holds as many boards as its share of the entries needs.
    const LessonBook::User& before = _book.user(memberId, name);
    // A copy, taken before makeTeacher runs: terms the teacher has saved carry over to the new
    // slots, and anyone else starts from the defaults of Terms.
    LessonBook::Terms terms = before.teacher && before.termsSaved ? before.terms : LessonBook::Terms{};
    // The division rounds up: 5 entries in 2 slots need (5 + 2 - 1) / 2 = 3 boards each. The
    // teacher's own capacity is the lower bound and 4 the upper, and a count of 0 has to stay out
    // because it is the divisor.
    if (count > 0)
        terms.capacity = std::clamp<qint64>((waiting + count - 1) / count, terms.capacity, 4);
    _book.makeTeacher(memberId, name, terms);
    LessonBook::User& teacher = _book.user(memberId, name);
    // Lets _conditions show these terms and the next call of setTodaySlots start from them.
    teacher.termsSaved = true;
    teacher.logoutAdvice = advice;
    // Must come before the loop; after it, the slots just added would be closed as well.
    _book.closeToday(memberId);
    static const QStringList pupils{QStringLiteral("佐藤"), QStringLiteral("鈴木"), QStringLiteral("高橋"),
                                    QStringLiteral("田中")};
    int entries = 0;
    const QStringList times = LessonBook::todayTimes(count);
    for (int n = 0; n < count; ++n) {
        Slot s;
        s.pro = memberId;
        s.date = LessonBook::today();
        // at() needs an index within the list, so todayTimes has to return at least count times.
        s.time = times.at(n);
        s.capacity = terms.capacity;
        s.minutes = terms.minutes;
        s.feeBase = terms.feeBase;
        s.feePer10 = terms.feePer10;
        s.feeComment = terms.feeComment;
        s.handiDownOk = terms.handiDownOk;
        const qint64 slotId = _book.addSlot(s);
        // The entries fill the slots in turn, each booked ahead by a pupil of its own, so
        // the teacher's bookings list them.
        for (qint64 place = 0; place < s.capacity && entries < waiting; ++place, ++entries) {
            Reserve r;
            r.slot = slotId;
            // The names go round, and a number keeps the later pupils apart: entries 0 to 3 have
            // the plain names, entry 4 is the first name with 2 (4 / 4 + 1), entry 8 the same name
            // with 3.
            r.member = _book.residentPupil(pupils.at(entries % pupils.size())
                                           + (entries < pupils.size() ? QString() : QString::number(entries / pupils.size() + 1)));
            r.minutes = 30;
            r.amount = LessonBook::priceOf(s, r.minutes, false);
            // Seven tenths in whole numbers, rounded down: 715 gives 500. lessonBegun and
            // lessonExtended reckon the same share, so a change of it belongs in all three places.
            r.payoutNet = r.amount * 7 / 10;
            // The taken boards are counted up by hand beside addReserve, as in lessonBegun. The
            // two must stay in step, because _home and the logout probe read the count and not the
            // reservations.
            ++_book.slot(slotId)->used;
            _book.addReserve(r);
        }
    }
}

int LessonApi::todaySlots(qint64 memberId)
{
    return int(_book.openToday(memberId).size());
}

std::optional<LessonApi::Caller> LessonApi::_caller(const LocalRequest& request)
{
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::ws);
    if (!member)
        return std::nullopt;
    // The lesson user is looked up under the member's own id, so both books know a person by one
    // number; _fees relies on this to find the rank of a member who teaches.
    return Caller{member->id, &_book.user(member->id, member->name)};
}

namespace {

// Serves the slot list and the move targets alike, so a key changed here changes in both. The
// caller's id decides nothing but mine, and a teacher the book does not find gives an empty name.
Json lessonSlotRow(const Slot& s, const LessonBook& book, qint64 caller)
{
    const User* pro = book.find(s.pro);
    Json row = Json::object();
    row["slot_id"] = s.id;
    row["date"] = s.date;
    row["time"] = kvjson::fromQString(s.time);
    row["pro_userid"] = s.pro;
    row["pro_name"] = kvjson::fromQString(pro ? pro->name : QString());
    row["status"] = s.status;
    row["capacity"] = s.capacity;
    row["used"] = s.used;
    row["done"] = s.done;
    row["minutes"] = s.minutes;
    row["fee_base"] = s.feeBase;
    row["fee_per_10min"] = s.feePer10;
    row["fee_comment"] = lessonFeeComment(s.feeComment);
    row["handi_down_ok"] = lessonHandiDownOf(s);
    row["mine"] = s.pro == caller;
    return row;
}

// Copes with a reservation whose slot, teacher or member the book does not find: the missing parts
// go out as 0 or as empty text, and the row is still sent.
Json lessonReserveRow(const Reserve& r, const LessonBook& book)
{
    const auto slotIt = book.allSlots().find(r.slot);
    const Slot* s = slotIt == book.allSlots().end() ? nullptr : &slotIt->second;
    const User* pro = s ? book.find(s->pro) : nullptr;
    const User* member = book.find(r.member);
    Json row = Json::object();
    row["reserve_id"] = r.id;
    row["slot_id"] = r.slot;
    // The reservation's own date and time, where it has them, win over those of its slot, each for
    // itself: with a time of its own and no date, the date still comes from the slot.
    row["date"] = r.date.value_or(s ? s->date : 0);
    row["time"] = kvjson::fromQString(r.time.value_or(s ? s->time : QString()));
    // Shows where the slot itself stands once the reservation has a date or time of its own. The
    // test is whether one is set, not whether it differs from the slot's.
    if (s && (r.date || r.time)) {
        row["slot_date"] = s->date;
        row["slot_time"] = kvjson::fromQString(s->time);
    }
    row["pro_userid"] = s ? s->pro : 0;
    row["pro_name"] = kvjson::fromQString(pro ? pro->name : QString());
    row["member_name"] = kvjson::fromQString(member ? member->name : QString());
    row["minutes"] = r.minutes;
    row["with_comment"] = r.withComment ? 1 : 0;
    row["amount"] = r.amount;
    row["pay_method"] = r.payMethod;
    row["payout_net"] = r.payoutNet;
    row["status"] = r.status;
    row["source"] = r.source;
    // The key is left out, not sent as null, when the reservation was not moved. The two no-show
    // texts below are handled in the same way.
    if (r.movedTo)
        row["moved_to"] = *r.movedTo;
    row["slot_status"] = s ? s->status : 0;
    row["noshow"] = r.noshow ? 1 : 0;
    row["hold"] = r.hold ? 1 : 0;
    if (r.noshow) {
        row["noshow_status"] = kvjson::fromQString(r.noshowStatus);
        row["noshow_text"] = kvjson::fromQString(r.noshowText);
    }
    return row;
}

Json lessonList(const QList<qint64>& values)
{
    Json list = Json::array();
    for (const qint64 v : values)
        list.push_back(v);
    return list;
}

}  // namespace

LocalAnswer LessonApi::_home(const LocalRequest& request, const Caller& caller)
{
    const User& u = *caller.user;
    // Adds up taken boards, not slots, and takes the caller's slots of today in whatever state
    // they are; a caller who owns none gets 0.
    qint64 todayCount = 0;
    for (const auto& [id, s] : _book.allSlots())
        if (s.pro == u.id && s.date == LessonBook::today())
            todayCount += s.used;
    qint64 freeTotal = 0;
    // The second number of placesToday is the free places, as _publish unpacks it. Each teacher is
    // held at 0 before adding, so a negative count cannot eat up another's places: -1 and 3 make
    // 3, not 2.
    for (const User* teacher : _book.teachers())
        freeTotal += std::max<qint64>(0, _book.placesToday(teacher->id).second);
    Json reply = lessonOk();
    reply["userid"] = u.id;
    reply["name"] = kvjson::fromQString(u.name);
    reply["role"] = u.teacher ? "pro" : "member";
    reply["today"] = LessonBook::today();
    reply["ym"] = LessonBook::thisMonth();
    reply["today_count"] = todayCount;
    reply["free_total"] = freeTotal;
    // Without a _cardOf callback the caller counts as having no card. The script may show
    // something else, but this affects the reply alone: _reserve and lessonPlan ask _cardOf
    // themselves.
    reply["credit_registered"] = _script.cardShown(u.id, _cardOf && _cardOf(u.id)) ? 1 : 0;
    // Has to agree with the longest time _setConditions accepts from a member, also 90.
    reply["cond_minutes_max"] = 90;
    reply["minutes_list"] = lessonList({30, 40, 60, 90});
    reply["fee_base_list"] = lessonList({0, 1100, 1650, 2200, 3300});
    reply["fee_10min_list"] = lessonList({220, 330, 440, 550});
    reply["fee_comment_list"] = lessonList({550, 1100});
    reply["cancel_reason_list"] = Json::array({"体調がすぐれないため", "急な用事のため", "その他"});
    reply["reserve_notice"] = "ご予約の取り消しは、指導の始まる前までにお願いいたします。";
    reply["walkin_closed"] = "本日の指導枠の受付は終わりました。";
    reply["walkin_no_free"] = "ただいま指導棋士に空きがございません。少し時間をおいてお申し込みください。";
    // Runs on the finished reply, so nothing above can overwrite what the script puts in.
    _script.applyHome(u.id, reply);
    return LocalAnswer::json(200, reply);
}

LocalAnswer LessonApi::_slots(const LocalRequest& request, const Caller& caller)
{
    const QUrlQuery query(request.query);
    // With move_for the request asks where that reservation could go, and ym is not read. A value
    // that is not a number turns into id 0.
    if (query.hasQueryItem(QStringLiteral("move_for")))
        return _moveTargets(caller.id, query.queryItemValue(QStringLiteral("move_for")).toLongLong());
    qint64 month = query.queryItemValue(QStringLiteral("ym")).toLongLong();
    // A missing or unreadable ym arrives as 0 and fails the first test, so it means this month, as
    // does a month 13 or a year outside 2000 to 2999. lessonMonthAfter below needs a month that
    // exists.
    if (month % 100 < 1 || month % 100 > 12 || month / 100 < 2000 || month / 100 > 2999)
        month = LessonBook::thisMonth();
    // A teacher sees its own slots in every state; a member every teacher's slots that
    // it may book now.
    QList<const Slot*> shown;
    for (const auto& [id, s] : _book.allSlots())
        if (s.date / 100 == month && (caller.user->teacher ? s.pro == caller.id : LessonBook::bookable(s)))
            shown.append(&s);
    // Times are compared as text, which follows the clock only while hours have two digits:
    // "09:30" comes before "10:00", but "9:30" would come after it. Slots with the same start keep
    // the book's order.
    std::stable_sort(shown.begin(), shown.end(), [](const Slot* a, const Slot* b) {
        return std::pair(a->date, a->time) < std::pair(b->date, b->time);
    });
    Json rows = Json::array();
    for (const Slot* s : shown)
        rows.push_back(lessonSlotRow(*s, _book, caller.id));
    const qint64 carry = caller.user->carry;
    Json reply = lessonOk();
    reply["slots"] = rows;
    reply["carry"] = carry;
    reply["carry_text"] = carry > 0 ? kvjson::fromQString(QStringLiteral("繰越金 %1 は、次のお申し込みに充てられます。")
                                                             .arg(lessonYen(carry)))
                                    : "";
    reply["title"] = kvjson::fromQString(QStringLiteral("%1年%2月の指導枠").arg(month / 100).arg(month % 100));
    reply["prev_ym"] = lessonMonthAfter(month, -1);
    reply["next_ym"] = lessonMonthAfter(month, 1);
    reply["ym"] = month;
    return LocalAnswer::json(200, reply);
}

LocalAnswer LessonApi::_moveTargets(qint64 member, qint64 reserveId)
{
    // Someone else's reservation gets the same refusal as an unknown one, so the reply does not
    // tell the two apart.
    const Reserve* r = _book.reserve(reserveId);
    if (!r || r->member != member)
        return lessonRefused(QStringLiteral("ご予約が見つかりません。"));
    // The targets by the price the reservation would cost there, then the longer time.
    QList<std::pair<qint64, const Slot*>> targets;
    // The price is for the shorter of the booked time and the slot's: a booking of 60 minutes is
    // priced as 40 in a slot of 40.
    for (const auto& [id, s] : _book.allSlots())
        if (_book.movesTo(s, *r))
            targets.append({LessonBook::priceOf(s, std::min(r->minutes, s.minutes), r->withComment), &s});
    std::stable_sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->minutes > b.second->minutes;
    });
    Json rows = Json::array();
    for (const auto& [price, s] : targets)
        rows.push_back(lessonSlotRow(*s, _book, member));
    const bool movable = _book.cancellable(*r);
    // Cancelling outright is offered only when no slot keeps the price and the time; its
    // text says what becomes of the money.
    const bool cancel = _book.cancelOffered(*r);
    Json reply = lessonOk();
    // A reservation that can no longer be cancelled gets an empty list, whatever targets the
    // search above found.
    reply["move_slots"] = movable ? rows : Json::array();
    reply["move_cancel"] = cancel ? 1 : 0;
    reply["move_text"] = kvjson::fromQString(
        !movable ? QStringLiteral("このご予約は振替も取り消しもできません。")
        : cancel ? QStringLiteral("お取り消しになりますと、お代 %1 はお返しせず、繰越金として次のお申し込みに充てます。")
                       .arg(lessonYen(r->amount))
                 : QStringLiteral("振替先の指導枠をお選びください。お代が上がる枠では、差額をお引き落としいたします。"));
    _script.applyMoveTargets(reserveId, reply);
    return LocalAnswer::json(200, reply);
}

LocalAnswer LessonApi::_reserves(const LocalRequest& request, const Caller& caller)
{
    // A member sees its own reservations, a teacher those in its slots.
    Json rows = Json::array();
    for (const auto& [id, r] : _book.allReserves()) {
        const auto slotIt = _book.allSlots().find(r.slot);
        const bool teachersOwn = slotIt != _book.allSlots().end() && slotIt->second.pro == caller.id;
        // The role picks one test, so a teacher does not see here what it booked as a pupil with
        // someone else. A reservation whose slot is not in the book reaches no teacher, but its
        // member still sees it.
        if (caller.user->teacher ? teachersOwn : r.member == caller.id)
            rows.push_back(lessonReserveRow(r, _book));
    }
    Json reply = lessonOk();
    reply["reserves"] = rows;
    reply["payout_ready"] = _payoutReady ? 1 : 0;
    return LocalAnswer::json(200, reply);
}

LocalAnswer LessonApi::_conditions(const LocalRequest& request, const Caller& caller)
{
    const User& u = *caller.user;
    Json reply = lessonOk();
    // cond is left out until conditions have been saved, and its keys depend on the role. For a
    // member the presence of memberMinutes stands for all four values, which _setConditions stores
    // together.
    if (u.teacher && u.termsSaved) {
        Json cond = Json::object();
        cond["capacity"] = u.terms.capacity;
        cond["minutes"] = u.terms.minutes;
        cond["fee_base"] = u.terms.feeBase;
        cond["fee_per_10min"] = u.terms.feePer10;
        cond["fee_comment"] = lessonFeeComment(u.terms.feeComment);
        cond["handi_down_ok"] = u.terms.handiDownOk ? 1 : 0;
        reply["cond"] = cond;
    } else if (!u.teacher && u.memberMinutes) {
        Json cond = Json::object();
        cond["minutes"] = *u.memberMinutes;
        cond["with_comment"] = u.memberComment ? 1 : 0;
        cond["handi_down"] = u.memberHandiDown;
        cond["pay_method"] = u.memberPayMethod;
        reply["cond"] = cond;
    }
    return LocalAnswer::json(200, reply);
}

LocalAnswer LessonApi::_setConditions(const LocalRequest& request, const Caller& caller)
{
    const Json body = request.json();
    User& u = *caller.user;
    const QString wrong = QStringLiteral("条件の内容をお確かめください。");
    if (u.teacher) {
        const std::optional<LessonBook::Terms> terms = lessonTermsOf(body);
        if (!terms)
            return lessonRefused(wrong);
        // _fees shows the new terms from now on, while slots made earlier keep the values that
        // were copied into them.
        u.terms = *terms;
        u.termsSaved = true;
    } else {
        const std::optional<qint64> minutes = lessonInt(body, "minutes");
        const std::optional<bool> comment = lessonFlag(body, "with_comment");
        const std::optional<qint64> handiDown = lessonInt(body, "handi_down");
        const std::optional<qint64> pay = lessonInt(body, "pay_method");
        // All four values are checked before the first is stored, so a refused request leaves the
        // saved conditions as they were.
        if (!minutes || *minutes < 10 || *minutes > 90 || !comment || !handiDown || *handiDown < 0 || *handiDown > 3
            || !pay || *pay < 1 || *pay > 5)
            return lessonRefused(wrong);
        u.memberMinutes = *minutes;
        u.memberComment = *comment;
        u.memberHandiDown = *handiDown;
        u.memberPayMethod = *pay;
    }
    // The fields above are set directly on the user's record, which cannot set off the book's
    // change callback, so the lobby is told from here. lessonEnded does the same after its own
    // changes.
    _publish();
    return lessonDone(QStringLiteral("条件を保存しました。"));
}

LocalAnswer LessonApi::_fees(const LocalRequest& request, const Caller& caller)
{
    Json rows = Json::array();
    for (const User* t : _book.teachers()) {
        Json row = Json::object();
        row["pro_userid"] = t->id;
        row["mine"] = t->id == caller.id;
        row["name"] = kvjson::fromQString(t->name);
        // A member who teaches has the rank of its member record, as everywhere else.
        const MemberBook::Member* member = t->resident ? nullptr : _members.member(t->id);
        // A resident, or a teacher the member book does not find, gets the rank text of the lesson
        // record.
        row["rank_text"] = kvjson::fromQString(member ? MemberBook::rankLabel(member->rank) : t->rank);
        row["fee_base"] = t->terms.feeBase;
        row["fee_per_10min"] = t->terms.feePer10;
        row["fee_comment"] = lessonFeeComment(t->terms.feeComment);
        row["handi_down_ok"] = t->terms.handiDownOk ? 1 : 0;
        row["minutes"] = t->terms.minutes;
        row["capacity"] = t->terms.capacity;
        // The price of 30 minutes without comment, as the notice below says: a base of 2200 and
        // 330 for each ten minutes give 2200 + 3 * 330 = 3190.
        row["sample_amount"] = t->terms.feeBase + t->terms.feePer10 * 3;
        rows.push_back(row);
    }
    Json reply = lessonOk();
    reply["fees"] = rows;
    reply["notice"] = "料金はすべて税込みです。お代は30分・解説なしの目安です。";
    return LocalAnswer::json(200, reply);
}

LocalAnswer LessonApi::_reserve(const LocalRequest& request, const Caller& caller)
{
    const Json body = request.json();
    const std::optional<qint64> slotId = lessonInt(body, "slot_id");
    const std::optional<qint64> minutes = lessonInt(body, "minutes");
    const std::optional<bool> comment = lessonFlag(body, "with_comment");
    const std::optional<qint64> pay = lessonInt(body, "pay_method");
    // Checks the kind of each value and the range of the payment method; whether the slot exists
    // and takes this booking is left to reserveSlot.
    if (!slotId || !minutes || !comment || !pay || *pay < 1 || *pay > 5)
        return lessonRefused(QStringLiteral("お申し込みの内容をお確かめください。"));
    // Method 3 is the one that needs a registered card; the others count as paid without a further
    // test. The book is given this result and not the method.
    const bool paid = *pay != 3 || (_cardOf && _cardOf(caller.id));
    qint64 made = 0;
    if (const std::optional<QString> refused =
            _book.reserveSlot(caller.id, *slotId, *minutes, *comment, paid, &made))
        return lessonRefused(*refused);
    // A booking that went through has set made, so the reservation and its slot are used below
    // without a null test.
    const Reserve& r = *_book.reserve(made);
    const Slot& s = *_book.slot(r.slot);
    const QString booked = QStringLiteral("ご予約を承りました（%1、%2分）。").arg(lessonDayTime(s.date, s.time)).arg(r.minutes);
    const QString yen = lessonYen(r.amount);
    // Three notices for the credit used, here with a price of 3190: with none the whole is
    // charged, with 3190 nothing is, and with 1000 the remaining 2,190 is charged and is the
    // phrase in red.
    if (r.fromCarry < 1)
        return lessonDone(booked + QStringLiteral("お代 %1 をお引き落としいたします。").arg(yen), {yen});
    if (r.fromCarry >= r.amount)
        return lessonDone(booked + QStringLiteral("お代 %1 は繰越金から充てます。").arg(yen), {yen});
    const QString due = lessonYen(r.amount - r.fromCarry);
    return lessonDone(booked + QStringLiteral("お代 %1 のうち %2 を繰越金から充て、%3 をお引き落としいたします。")
                                   .arg(yen, lessonYen(r.fromCarry), due),
                      {due});
}

LocalAnswer LessonApi::_refund(const LocalRequest& request, const Caller& caller)
{
    // A missing or mistyped id becomes 0 and is left to the book to refuse; _cancel and _move
    // treat theirs alike.
    const qint64 reserveId = lessonInt(request.json(), "reserve_id").value_or(0);
    if (const std::optional<QString> refused = _book.refund(caller.id, reserveId))
        return lessonRefused(*refused);
    // The amount is read after the refund, so the book has to keep the reservation and its price.
    // _cancel depends on the same.
    const QString yen = lessonYen(_book.reserve(reserveId)->amount);
    return lessonDone(QStringLiteral("%1をお返しいたしました。").arg(yen), {yen});
}

LocalAnswer LessonApi::_move(const LocalRequest& request, const Caller& caller)
{
    const Json body = request.json();
    qint64 made = 0;
    qint64 extra = 0;
    if (const std::optional<QString> refused =
            _book.move(caller.id, lessonInt(body, "reserve_id").value_or(0), lessonInt(body, "new_slot_id").value_or(0),
                       &made, &extra))
        return lessonRefused(*refused);
    // made is the id of the reservation at its new place, so the notice names the date and time of
    // the new slot.
    const Slot& s = *_book.slot(_book.reserve(made)->slot);
    const QString when = lessonDayTime(s.date, s.time);
    if (extra < 1)
        return lessonDone(QStringLiteral("%1に振り替えました。お代は元のままでございます。").arg(when));
    const QString yen = lessonYen(extra);
    return lessonDone(QStringLiteral("%1に振り替えました。差額 %2 をお引き落としいたします。").arg(when, yen), {yen});
}

LocalAnswer LessonApi::_cancel(const LocalRequest& request, const Caller& caller)
{
    const qint64 reserveId = lessonInt(request.json(), "reserve_id").value_or(0);
    if (const std::optional<QString> refused = _book.cancel(caller.id, reserveId))
        return lessonRefused(*refused);
    return lessonDone(QStringLiteral("ご予約を取り消しました。お代 %1 は繰越金として、次のお申し込みに充てます。")
                          .arg(lessonYen(_book.reserve(reserveId)->amount)));
}

LocalAnswer LessonApi::_slotAdd(const LocalRequest& request, const Caller& caller)
{
    if (!caller.user->teacher)
        return lessonRefused(QStringLiteral("指導棋士の方だけが指導枠をお作りになれます。"));
    const Json body = request.json();
    const std::optional<qint64> date = lessonInt(body, "date");
    const QString time = kvjson::stringOr(body, "time");
    // clock proves the text to be a time and gives the start for the 30-minute test below; the
    // slot stores the text as it was sent.
    const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm"));
    if (!date || !LessonBook::dayOf(*date).isValid() || !clock.isValid())
        return lessonRefused(QStringLiteral("日時をお確かめください。"));
    // Members may book a slot until 30 minutes before its start: one that starts sooner
    // could take no entry.
    if (Clock::current().now().secsTo(QDateTime(LessonBook::dayOf(*date), clock)) < 30 * 60)
        return lessonRefused(QStringLiteral("指導枠は、始まりの30分前までにお作りください。"));
    const std::optional<LessonBook::Terms> terms = lessonTermsOf(body);
    if (!terms)
        return lessonRefused(QStringLiteral("指導枠の内容をお確かめください。"));
    // The slot takes the terms of this request, not the teacher's saved conditions, and leaves
    // those unchanged.
    Slot s;
    s.pro = caller.id;
    s.date = *date;
    s.time = time;
    s.capacity = terms->capacity;
    s.minutes = terms->minutes;
    s.feeBase = terms->feeBase;
    s.feePer10 = terms->feePer10;
    s.feeComment = terms->feeComment;
    s.handiDownOk = terms->handiDownOk;
    _book.addSlot(s);
    const QString when = lessonDayTime(*date, time);
    return lessonDone(QStringLiteral("%1の指導枠を作りました。").arg(when), {when});
}

LocalAnswer LessonApi::_slotCancel(const LocalRequest& request, const Caller& caller)
{
    const Json body = request.json();
    const qint64 slotId = lessonInt(body, "slot_id").value_or(0);
    const QString reason = kvjson::stringOr(body, "reason");
    if (const std::optional<QString> refused = _book.cancelSlot(caller.id, slotId, reason))
        return lessonRefused(*refused);
    // Read after the cancellation, so cancelSlot must leave the count standing; it decides whether
    // the notice speaks of refunds and for how many entries.
    const qint64 entries = _book.slot(slotId)->used;
    if (entries < 1)
        return lessonDone(QStringLiteral("指導枠を取り消しました。"));
    const QString count = QStringLiteral("%1件").arg(entries);
    return lessonDone(QStringLiteral("指導枠を取り消しました。お申し込みの%1には、返金のご案内をお送りします。").arg(count),
                      {count});
}

LocalAnswer LessonApi::_slotClose(const LocalRequest& request, const Caller& caller)
{
    const Json body = request.json();
    // Three requests share this path: scope logout with a probe asks what is still open, scope
    // logout alone closes all of today's slots, and without that scope the one slot in slot_id is
    // closed.
    if (kvjson::stringOr(body, "scope") == QLatin1String("logout")) {
        const Json* probe = kvjson::member(body, "probe");
        // The probe has to be the number 1. A JSON true does not equal it and would lead on to the
        // closing below.
        if (probe && *probe == 1) {
            const QList<Slot*> open = _book.openToday(caller.id);
            qint64 waiting = 0;
            // Those waiting are the entries not yet played: 4 taken and 1 done leave 3.
            for (const Slot* s : open)
                waiting += std::max<qint64>(0, s->used - s->done);
            Json reply = lessonOk();
            reply["count"] = open.size();
            reply["advice"] = caller.user->logoutAdvice && !open.isEmpty() ? 1 : 0;
            reply["waiting"] = waiting;
            return LocalAnswer::json(200, reply);
        }
        const int closed = _book.closeToday(caller.id);
        return lessonDone(QStringLiteral("本日の指導枠%1件の受付を終えました。").arg(closed));
    }
    const std::optional<qint64> slotId = lessonInt(body, "slot_id");
    if (!slotId)
        return lessonRefused(QStringLiteral("指導枠が見つかりません。"));
    if (const std::optional<QString> refused = _book.closeSlot(caller.id, *slotId))
        return lessonRefused(*refused);
    return lessonDone(QStringLiteral("この指導枠の受付を終えました。"));
}

// None for a room other than kLessonRoom, for an unknown member and for one who does not teach. A
// teacher gets a pair, capacity and free places, even with no place left, so the two cases can be
// told apart.
std::optional<std::pair<qint64, qint64>> LessonApi::placesOf(qint64 memberId, qint64 room) const
{
    const User* user = room == kLessonRoom ? _book.find(memberId) : nullptr;
    if (!user || !user->teacher)
        return std::nullopt;
    return _book.placesToday(user->id);
}

std::optional<LessonPlan> LessonApi::lessonPlan(qint64 memberId, qint64 teacherId, const Json& lesson,
                                                QString* refusal) const
{
    // Each refusal is written through refusal, so it must point to a string; when a plan is
    // returned the string is untouched.
    const auto refuse = [refusal](const QString& text) {
        *refusal = text;
        return std::nullopt;
    };
    const User* teacher = _book.find(teacherId);
    if (!teacher || !teacher->teacher || teacherId == memberId)
        return refuse(QStringLiteral("この対局室では、指導棋士にお申し込みください。"));
    const User* member = _book.find(memberId);
    const auto planIn = [member](const Slot& s, qint64 minutes, bool withComment) {
        LessonPlan plan;
        plan.slotId = s.id;
        plan.minutes = minutes;
        plan.withComment = withComment;
        plan.amount = LessonBook::priceOf(s, minutes, withComment);
        plan.handiDownOk = s.handiDownOk;
        // The member's saved value counts only where the slot allows it; a member without a lesson
        // record gets 0.
        plan.handiDown = s.handiDownOk && member ? member->memberHandiDown : 0;
        return plan;
    };
    const QString kind = kvjson::stringOr(lesson, "kind");
    if (kind == QLatin1String("reserve")) {
        // The member's own booking with this teacher for today, as the lobby found it.
        const auto it = _book.allReserves().find(lessonInt(lesson, "reserve_id").value_or(0));
        const Reserve* r = it == _book.allReserves().end() ? nullptr : &it->second;
        const auto slotIt = r ? _book.allSlots().find(r->slot) : _book.allSlots().end();
        // Each of these mismatches gets the same refusal. Statuses 1 and 2 are the ones
        // lessonEnded still accepts before it sets 3, and the day tested is the reservation's own
        // where it has one, otherwise the slot's.
        if (!r || slotIt == _book.allSlots().end() || r->member != memberId || (r->status != 1 && r->status != 2)
            || r->noshow || r->hold || slotIt->second.status == 3 || slotIt->second.pro != teacherId
            || r->date.value_or(slotIt->second.date) != LessonBook::today())
            return refuse(QStringLiteral("本日のこの先生とのご予約が見つかりません。"));
        if (r->inPlay)
            return refuse(QStringLiteral("このご予約の指導対局は、もう始まっております。"));
        LessonPlan plan = planIn(slotIt->second, r->minutes, r->withComment);
        plan.reserveId = r->id;
        // The amount on the reservation replaces the price planIn worked out from the slot, so the
        // player is told the fee that was booked.
        plan.amount = r->amount;
        return plan;
    }
    if (kind != QLatin1String("walkin"))
        return refuse(QStringLiteral("お申し込みの内容をお確かめください。"));
    const std::optional<qint64> minutes = lessonInt(lesson, "minutes");
    const Json* comment = kvjson::member(lesson, "with_comment");
    // A missing or mistyped flag means no comment here, whereas _reserve refuses such a request.
    const bool withComment = comment && comment->is_boolean() && comment->get<bool>();
    // The teacher's first slot of today that takes entries and has a place for that time.
    const Slot* slot = nullptr;
    qint64 longest = 0;
    for (const auto& [id, s] : _book.allSlots()) {
        if (s.pro != teacherId || s.date != LessonBook::today() || !LessonBook::bookable(s))
            continue;
        // Taken over all bookable slots, also those too short for the request, because the refusal
        // below names it. With 30 minutes at 10:00 and 60 at 14:00, a wish for 40 picks 14:00, and
        // one for 90 finds no slot and is told 60.
        longest = std::max(longest, s.minutes);
        if (minutes && *minutes <= s.minutes && (!slot || s.time < slot->time))
            slot = &s;
    }
    if (longest < 10)
        return refuse(QStringLiteral("この先生の本日の指導枠には、空きがございません。"));
    // Time on the spot goes in steps of ten from 10. A time that passes these tests but finds no
    // slot is longer than longest; beyond this point slot is not null.
    if (!minutes || *minutes < 10 || *minutes % 10 != 0 || !slot)
        return refuse(QStringLiteral("お時間をお選びください（最大%1分）。").arg(longest));
    if (withComment && !slot->feeComment)
        return refuse(QStringLiteral("この指導枠は解説付きをお受けしておりません。"));
    // On the spot the fee is taken by card when both players have confirmed.
    if (!_cardOf || !_cardOf(memberId))
        return refuse(QStringLiteral("その場の指導対局は、クレジットのみでございます。カードをご登録のうえ、お申し込みください。"));
    return planIn(*slot, *minutes, withComment);
}

// The plan may be older than the state of the book, so the reservation or the slot is tested again
// here. False means that nothing was changed and the game has no reservation tied to it.
bool LessonApi::lessonBegun(const QString& gameId, qint64 memberId, const LessonPlan& plan)
{
    if (plan.reserveId) {
        Reserve* r = _book.reserve(*plan.reserveId);
        if (!r || r->inPlay)
            return false;
        // From now on lessonPlan refuses this reservation, and a second start with the same plan
        // returns false above.
        r->inPlay = true;
        _lessonGames.insert(gameId, r->id);
        return true;
    }
    Slot* s = _book.slot(plan.slotId);
    if (!s || !LessonBook::bookable(*s))
        return false;
    Reserve r;
    r.slot = s->id;
    r.member = memberId;
    r.minutes = plan.minutes;
    r.withComment = plan.withComment;
    r.amount = plan.amount;
    // The card, which lessonPlan asked for before it gave a plan without a reservation.
    r.payMethod = 3;
    r.payoutNet = r.amount * 7 / 10;
    r.status = 2;
    r.source = 2;  // booked on the spot
    r.inPlay = true;
    ++s->used;
    _lessonGames.insert(gameId, _book.addReserve(r));
    return true;
}

void LessonApi::lessonEnded(const QString& gameId)
{
    // An unknown game id gives 0 and ends at the null test as long as no reservation has that id.
    // The status test makes a second call for the same game harmless: it finds 3 and does not
    // count the lesson twice.
    Reserve* r = _book.reserve(_lessonGames.value(gameId));
    if (!r || (r->status != 1 && r->status != 2))
        return;
    r->inPlay = false;
    r->status = 3;
    // done never passes used, which keeps the number still waiting, used less done, from going
    // below 0.
    if (Slot* s = _book.slot(r->slot))
        s->done = std::min(s->used, s->done + 1);
    _publish();
}

std::optional<qint64> LessonApi::lessonExtended(const QString& gameId)
{
    Reserve* r = _book.reserve(_lessonGames.value(gameId));
    const Slot* s = r ? _book.slot(r->slot) : nullptr;
    if (!s)
        return std::nullopt;
    r->minutes += 10;
    r->amount += s->feePer10;
    // Reckoned anew from the whole amount, because rounding each part would lose money: 715 twice
    // gives 500 + 500, while 1430 gives 1001.
    r->payoutNet = r->amount * 7 / 10;
    // Returns the charge for these ten minutes, not the new total; none means that the game has no
    // reservation or its slot is gone.
    return s->feePer10;
}

void LessonApi::_publish()
{
    if (!_residents)
        return;
    for (const User* t : _book.teachers()) {
        // A member who teaches gets no row from here.
        if (!t->resident)
            continue;
        const auto [capacity, free] = _book.placesToday(t->id);
        Json entry = Json::object();
        // A uid of digits, the teacher's lesson user id, so an application names it.
        entry["uid"] = std::to_string(t->id);
        entry["name"] = kvjson::fromQString(t->name);
        entry["rank_label"] = kvjson::fromQString(t->rank);
        // The rank number of its label, as every other member's roster row shows it.
        if (const qint64 rank = MemberBook::rankOf(t->rank); rank > 0) {
            // klass counts from 0 and kaikyu from 1, so rank 5 gives 4 and 5. A label for which
            // rankOf gives 0 or less gets neither key.
            entry["klass"] = rank - 1;
            entry["kaikyu"] = rank;
        }
        entry["status"] = "online";
        entry["member"] = "正";
        entry["can_chat"] = true;
        entry["pro"] = true;
        entry["capacity"] = capacity;
        entry["free"] = free;
        // The whole row goes out again under the same uid at each publish, so addMember has to
        // take a repeat as an update and not as another member.
        _residents->addMember(kLessonRoom, entry);
    }
}
