#include "localservice/game_table.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lesson/kv_lesson_client.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/await_outcome.h"
#include "support/local_post.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_prices.h"
#include "util/lesson/lesson_reserve_texts.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

using namespace lesson_logic_227;
using namespace Qt::StringLiterals;

namespace {

// Today on the tests' manual clock is 28 October 2026.
constexpr qint64 kToday = 20261028;
constexpr qint64 kMonth = 202610;

// The answer of a lesson request, or the failure answer when none came.
KvLessonAnswer lessonAnswer(const Pending<KvLessonAnswer>& pending)
{
    const auto outcome = awaitOutcome(pending);
    return outcome && outcome->ok() ? outcome->value() : KvLessonAnswer::failure();
}

// The row of `rows` whose `key` is `id`.
Json rowWith(const QList<Json>& rows, const char* key, qint64 id)
{
    for (const Json& row : rows)
        if (_num(row, key) == id)
            return row;
    return Json::object();
}

// The saved conditions as JSON text, "none" without them.
QByteArray savedCond(KvLessonClient& client)
{
    const KvLessonAnswer answer = lessonAnswer(client.conditions());
    const Json* cond = kvjson::member(answer.body(), "cond");
    return cond ? kvjson::dumpBytes(*cond) : QByteArray("none");
}

QList<qint64> idsOf(const QList<Json>& rows, const char* key)
{
    QList<qint64> ids;
    for (const Json& row : rows)
        ids.append(_num(row, key));
    return ids;
}

}  // namespace

class TestLessonService : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<KvLessonClient> _teacher;
    std::unique_ptr<KvLessonClient> _member;
    QString _memberToken;

    LessonBook& book() { return _service->lessons().book(); }
    QDateTime now() const { return _clock->now(); }

    QString signIn(const QString& name)
    {
        ApiClient api(_service->generalBase());
        const auto outcome = awaitOutcome(api.login(name, QStringLiteral("x")));
        return outcome && outcome->ok() ? outcome->value().wsToken.value_or(QString()) : QString();
    }
    // The address of the member's card page, as the lobby hands it out.
    QUrl cardPage()
    {
        LobbyClient line(_service->lobbyUrl());
        line.openForMember();
        const auto page = awaitOutcome(line.feeCardPage(_memberToken));
        return page && page->ok() && page->value() ? QUrl(kvjson::stringOr(*page->value(), "url")) : QUrl();
    }
    // The member's browser visits that page: the service's stand-in of it, at the same
    // path and query. Answers (status, body).
    std::pair<int, QByteArray> visit(const QUrl& page)
    {
        QUrl local(_service->generalBase());
        local.setPath(page.path());
        local.setQuery(page.query());
        return getLocal(local.toString());
    }
    // The member registers a card on the page the lobby gives it.
    bool registerCard()
    {
        const QUrl page = cardPage();
        return page.isValid() && visit(page).first == 200;
    }
    // A slot of the teacher: its id, read back from the month.
    qint64 addSlot(qint64 date, const QString& time, const KvLessonTerms& terms)
    {
        const KvLessonAnswer added = lessonAnswer(_teacher->slotAdd(date, time, terms));
        if (!added.ok() || added.message().isEmpty() || added.textsOf().isEmpty())
            return 0;
        const QList<Json> rows = lessonAnswer(_teacher->slotsOf(date / 100)).rows("slots");
        qint64 id = 0;
        for (const Json& row : rows)
            id = std::max(id, _num(row, "slot_id"));
        return id;
    }
    QList<Json> monthSlots() { return lessonAnswer(_member->slotsOf(kMonth)).rows("slots"); }
    QList<Json> teacherSlots() { return lessonAnswer(_teacher->slotsOf(kMonth)).rows("slots"); }
    QList<Json> myReserves() { return lessonAnswer(_member->reserves()).rows("reserves"); }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0, 0, 0));
        const QString teacherToken = signIn(QStringLiteral("星野"));
        _memberToken = signIn(QStringLiteral("花子"));
        QVERIFY(!teacherToken.isEmpty() && !_memberToken.isEmpty());
        book().makeTeacher(1, QStringLiteral("星野"), LessonBook::Terms{});
        _teacher = std::make_unique<KvLessonClient>(_service->generalBase(), teacherToken);
        _member = std::make_unique<KvLessonClient>(_service->generalBase(), _memberToken);
    }
    void cleanup()
    {
        _member.reset();
        _teacher.reset();
        _service.reset();
        _clock.reset();
    }

    void memberReservesMovesCancels()
    {
        const qint64 a = addSlot(20261030, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        const qint64 b = addSlot(20261031, QStringLiteral("10:00"), {1, 30, 2200, 440, std::nullopt, false});
        QVERIFY(a && b);
        QList<Json> monthRows = monthSlots();
        QCOMPARE(idsOf(monthRows, "slot_id"), (QList<qint64>{a, b}));
        QCOMPARE(lessonSlotLine(rowWith(monthRows, "slot_id", a)),
                 QStringLiteral("10月30日(金) 19:00　星野　残り 2 / 2　最大60分"));
        QCOMPARE(slotStatusText(rowWith(monthRows, "slot_id", a), now()), QStringLiteral("受付中"));
        QVERIFY(lesson_handi_235::slotHandiDownOk(rowWith(monthRows, "slot_id", a)));
        QVERIFY(!lesson_handi_235::slotHandiDownOk(rowWith(monthRows, "slot_id", b)));
        QVERIFY(!_numOrNull(rowWith(monthRows, "slot_id", b), "fee_comment"));

        // Without a card the reservation waits for one; the card follows the lobby account.
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 0);
        const KvLessonAnswer refused = lessonAnswer(_member->reserve(30, a, true));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error(), QStringLiteral("クレジットカードをご登録のうえ、お申し込みください。"));
        QVERIFY(registerCard());
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 1);

        const KvLessonAnswer reserved = lessonAnswer(_member->reserve(30, a, true));
        QVERIFY2(reserved.ok(), qPrintable(reserved.error()));
        const qint64 price = lessonPrice(1650, 550, 330, 30, true);
        QCOMPARE(reserved.textsOf(), QStringList{moneyText(price)});
        QList<Json> reserves = myReserves();
        QCOMPARE(reserves.size(), 1);
        const qint64 first = _num(reserves[0], "reserve_id");
        QCOMPARE(reserveStatusText(reserves[0]), QStringLiteral("本予約"));
        QCOMPARE(lesson_screen_227::lessonReserveLine(reserves[0]),
                 QStringLiteral("2026-10-30 19:00　星野　30分　3,190円"));
        QCOMPARE(slotRemainText(rowWith(monthSlots(), "slot_id", a)), QStringLiteral("1 / 2"));

        // The move costs what the rules say: the dearer slot charges the difference.
        const KvLessonAnswer targets = lessonAnswer(_member->moveTargets(first));
        QCOMPARE(idsOf(targets.rows("move_slots"), "slot_id"), QList<qint64>{b});
        QCOMPARE(targets.intOf("move_cancel"), 1);
        const LessonMoveAmount move = lessonMoveAmount(targets.rows("move_slots")[0], reserves[0]);
        QCOMPARE(move.extra, qint64(330));
        const KvLessonAnswer moved = lessonAnswer(_member->reserveMove(b, first));
        QVERIFY2(moved.ok(), qPrintable(moved.error()));
        QCOMPARE(moved.textsOf(), QStringList{moneyText(move.extra)});
        reserves = myReserves();
        QCOMPARE(reserves.size(), 2);
        const qint64 second = _num(reserves[1], "reserve_id");
        QCOMPARE(reserveStatusText(reserves[0]), QStringLiteral("振替済み（→#%1）").arg(second));
        QCOMPARE(reserveAmountText(reserves[1]), moneyText(move.total));
        monthRows = monthSlots();
        QCOMPARE(slotRemainText(rowWith(monthRows, "slot_id", a)), QStringLiteral("2 / 2"));
        // A full slot is no longer the member's to see; its teacher sees it full.
        QCOMPARE(idsOf(monthRows, "slot_id"), QList<qint64>{a});
        QCOMPARE(slotStatusText(rowWith(teacherSlots(), "slot_id", b), now()), QStringLiteral("満席"));

        // The first slot keeps the moved booking's price and time: it is moved, not cancelled.
        QCOMPARE(lessonAnswer(_member->moveTargets(second)).intOf("move_cancel"), 0);
        QVERIFY(!lessonAnswer(_member->reserveCancel(second)).ok());
        // Once no such slot is left, the booking may be cancelled, its price carried over.
        QVERIFY(lessonAnswer(_teacher->slotClose(a)).ok());
        const KvLessonAnswer offered = lessonAnswer(_member->moveTargets(second));
        QCOMPARE(offered.intOf("move_cancel"), 1);
        const QString carried = moneyText(move.total);
        QCOMPARE(offered.textOf("move_text"),
                 QStringLiteral("お取り消しになりますと、お代 %1 はお返しせず、繰越金として次のお申し込みに充てます。").arg(carried));
        const KvLessonAnswer cancelled = lessonAnswer(_member->reserveCancel(second));
        QVERIFY2(cancelled.ok(), qPrintable(cancelled.error()));
        QCOMPARE(cancelled.message(), QStringLiteral("ご予約を取り消しました。お代 %1 は繰越金として、次のお申し込みに充てます。").arg(carried));
        QCOMPARE(reserveStatusText(myReserves()[1]), QStringLiteral("お取り消し（持ち越し）"));
        // The teacher is paid nothing for a booking cancelled so: its payout reads 0円.
        const Json lost = rowWith(lessonAnswer(_teacher->reserves()).rows("reserves"), "reserve_id", second);
        QCOMPARE(reserveStatusText(lost), QStringLiteral("お取り消し（持ち越し）"));
        QCOMPARE(lessonPayoutText(lost, true), QStringLiteral("0円"));
        QCOMPARE(slotStatusText(rowWith(monthSlots(), "slot_id", b), now()), QStringLiteral("受付中"));
        QVERIFY(!lessonAnswer(_member->reserveCancel(second)).ok());
        const KvLessonAnswer month = lessonAnswer(_member->slotsOf(kMonth));
        QCOMPARE(month.intOf("carry"), move.total);
        QCOMPARE(month.textOf("carry_text"), QStringLiteral("繰越金 %1 は、次のお申し込みに充てられます。").arg(carried));

        // The next application spends it first.
        const KvLessonAnswer again = lessonAnswer(_member->reserve(20, b, false));
        QVERIFY2(again.ok(), qPrintable(again.error()));
        const qint64 price20 = lessonPrice(2200, std::nullopt, 440, 20, false);
        QCOMPARE(again.message(), QStringLiteral("ご予約を承りました（10月31日 10:00、20分）。お代 %1 は繰越金から充てます。")
                                      .arg(moneyText(price20)));
        QCOMPARE(lessonAnswer(_member->slotsOf(kMonth)).intOf("carry"), move.total - price20);
    }

    // Cancelling outright is offered only while no slot the booking may move to keeps its
    // price and its time, and its text says what becomes of the money.
    void cancelIsOfferedWhenNoSlotKeepsTheBooking_data()
    {
        QTest::addColumn<QList<qint64>>("target");  // minutes, base fee; empty for no other slot
        QTest::addColumn<int>("moveCancel");
        QTest::newRow("the same price and time") << QList<qint64>{60, 1650} << 0;
        QTest::newRow("cheaper and longer") << QList<qint64>{90, 1100} << 0;
        QTest::newRow("dearer") << QList<qint64>{60, 2200} << 1;
        QTest::newRow("shorter") << QList<qint64>{30, 1100} << 1;
        QTest::newRow("no other slot") << QList<qint64>{} << 1;
    }
    void cancelIsOfferedWhenNoSlotKeepsTheBooking()
    {
        QFETCH(QList<qint64>, target);
        QFETCH(int, moveCancel);
        const qint64 a = addSlot(20261030, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        QVERIFY(a && registerCard());
        if (!target.isEmpty())
            QVERIFY(addSlot(20261031, QStringLiteral("19:00"), {2, int(target[0]), target[1], 330, 550, true}));
        QVERIFY(lessonAnswer(_member->reserve(60, a, false)).ok());
        const Json booked = myReserves()[0];
        const KvLessonAnswer targets = lessonAnswer(_member->moveTargets(_num(booked, "reserve_id")));
        QCOMPARE(targets.rows("move_slots").size(), target.isEmpty() ? 0 : 1);
        QCOMPARE(targets.intOf("move_cancel"), moveCancel);
        if (moveCancel == 1)
            QVERIFY(targets.textOf("move_text").contains(reserveAmountText(booked)));
        // What a member may pick keeps the price (as the move dialog says) only where no
        // cancelling is offered.
        bool keeps = false;
        for (const Json& slot : targets.rows("move_slots"))
            keeps = keeps || (lessonMoveAmount(slot, booked).extra < 1 && _num(slot, "minutes") >= _num(booked, "minutes"));
        QCOMPARE(keeps, moveCancel == 0);
        QCOMPARE(lessonAnswer(_member->reserveCancel(_num(booked, "reserve_id"))).ok(), moveCancel == 1);
    }

    void teacherCancelsAndMemberIsRefunded()
    {
        const qint64 a = addSlot(20261030, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        QVERIFY(a && registerCard());
        QVERIFY(lessonAnswer(_member->reserve(60, a, false)).ok());
        QVERIFY(!lesson_handi_235::lessonCanRefund(myReserves()[0]));
        QVERIFY(!lessonAnswer(_member->reserveRefund(_num(myReserves()[0], "reserve_id"))).ok());

        // The teacher sees the entry, then cancels the slot.
        const QList<Json> entries = lessonAnswer(_teacher->reserves()).rows("reserves");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(lessonTextOf(entries[0], "member_name"), QStringLiteral("花子"));
        const KvLessonAnswer cancelled =
            lessonAnswer(_teacher->slotCancel(a, QStringLiteral("熱が出ました"), QStringLiteral("体調がすぐれないため")));
        QVERIFY2(cancelled.ok(), qPrintable(cancelled.error()));
        QCOMPARE(book().slot(a)->cancelReason, QStringLiteral("体調がすぐれないため"));
        QCOMPARE(slotStatusText(rowWith(teacherSlots(), "slot_id", a), now()), QStringLiteral("取消"));
        QVERIFY(!idsOf(monthSlots(), "slot_id").contains(a));

        const Json reservation = myReserves()[0];
        QVERIFY(lesson_handi_235::lessonCanRefund(reservation));
        const KvLessonAnswer refunded = lessonAnswer(_member->reserveRefund(_num(reservation, "reserve_id")));
        QVERIFY2(refunded.ok(), qPrintable(refunded.error()));
        QCOMPARE(refunded.textsOf(), QStringList{reserveAmountText(reservation)});
        QCOMPARE(reserveStatusText(myReserves()[0]), QStringLiteral("返金済み"));
        QVERIFY(!lesson_handi_235::lessonCanRefund(myReserves()[0]));
        QVERIFY(!lessonAnswer(_member->reserveRefund(_num(reservation, "reserve_id"))).ok());
    }

    void teacherClosesSlotsAndLeaves()
    {
        const qint64 today = addSlot(kToday, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        const qint64 later = addSlot(20261029, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        QVERIFY(today && later && registerCard());
        // Another's slot is not the member's to close.
        QVERIFY(!lessonAnswer(_member->slotClose(later)).ok());
        QVERIFY(lessonAnswer(_teacher->slotClose(later)).ok());
        QCOMPARE(slotStatusText(rowWith(teacherSlots(), "slot_id", later), now()), QStringLiteral("終了"));
        QVERIFY(!lessonAnswer(_member->reserve(30, later, false)).ok());

        QVERIFY(lessonAnswer(_member->reserve(30, today, false)).ok());
        QCOMPARE(lessonAnswer(_teacher->home()).intOf("today_count"), 1);
        const KvLessonAnswer probe = lessonAnswer(_teacher->logoutProbe());
        QCOMPARE(probe.intOf("count"), 1);
        QCOMPARE(probe.intOf("advice"), 1);
        QCOMPARE(probe.intOf("waiting"), 1);
        // The probe closes nothing.
        QCOMPARE(_service->lessons().todaySlots(1), 1);
        QVERIFY(lessonAnswer(_teacher->logoutClose()).ok());
        QCOMPARE(_service->lessons().todaySlots(1), 0);
        QCOMPARE(slotStatusText(rowWith(teacherSlots(), "slot_id", today), now()), QStringLiteral("終了"));
        const KvLessonAnswer after = lessonAnswer(_teacher->logoutProbe());
        QCOMPARE(after.intOf("count"), 0);
        QCOMPARE(after.intOf("advice"), 0);
    }

    // A teacher made by hand has its day in order: its conditions saved, its roster places
    // those of its slots, and each entry of today a booking in its list.
    void teacherMadeByHandKeepsOneDay_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QList<qint64>>("used");
        QTest::newRow("two slots, one entry") << 2 << 1 << qint64(2) << QList<qint64>{1, 0};
        QTest::newRow("one slot, three entries") << 1 << 3 << qint64(3) << QList<qint64>{3};
        QTest::newRow("two slots, three entries") << 2 << 3 << qint64(2) << QList<qint64>{2, 1};
    }
    void teacherMadeByHandKeepsOneDay()
    {
        QFETCH(int, count);
        QFETCH(int, waiting);
        QFETCH(qint64, capacity);
        QFETCH(QList<qint64>, used);
        _service->lessons().setTodaySlots(1, count, waiting, false);
        QVERIFY(savedCond(*_teacher).contains(QByteArray(R"("capacity":)") + QByteArray::number(capacity)));
        // The roster counts the boards of today's slots and the places they have left.
        QCOMPARE(_service->lessons().placesOf(1, LessonApi::kLessonRoom),
                 std::optional(std::pair(capacity * count, capacity * count - waiting)));
        const QList<Json> rows = lessonAnswer(_teacher->slotsOf(kMonth)).rows("slots");
        QCOMPARE(rows.size(), count);
        QList<qint64> entries;
        for (const Json& row : rows) {
            QCOMPARE(_num(row, "capacity"), capacity);
            QCOMPARE(slotStatusText(row, now()), _num(row, "used") < capacity ? u"受付中"_s : u"満席"_s);
            entries << _num(row, "used");
        }
        QCOMPARE(entries, used);
        QCOMPARE(lessonAnswer(_teacher->home()).intOf("today_count"), qint64(waiting));
        const QList<Json> booked = lessonAnswer(_teacher->reserves()).rows("reserves");
        QCOMPARE(booked.size(), waiting);
        QSet<QString> pupils;
        for (const Json& r : booked) {
            QCOMPARE(_num(r, "date"), kToday);
            QCOMPARE(reserveStatusText(r), QStringLiteral("本予約"));
            pupils << lessonTextOf(r, "member_name");
        }
        QCOMPARE(pupils.size(), waiting);
        QCOMPARE(lessonAnswer(_teacher->logoutProbe()).intOf("waiting"), qint64(waiting));
    }

    // Today's slots made by hand for a teacher carry its conditions: a member applying on
    // the spot is charged as for any slot of that teacher.
    void slotsMadeByHandCarryTheTeachersTerms()
    {
        _service->lessons().setTodaySlots(1, 2, 1, false);
        const QList<Json> rows = monthSlots();
        QCOMPARE(rows.size(), 2);
        for (const Json& row : rows) {
            QCOMPARE(_num(row, "date"), kToday);
            QCOMPARE(_num(row, "minutes"), 60);
            QCOMPARE(_num(row, "fee_base"), 1650);
            QCOMPARE(_num(row, "fee_per_10min"), 330);
            QCOMPARE(_num(row, "fee_comment"), 550);
        }
    }

    void conditionsAndFees()
    {
        const KvLessonAnswer home = lessonAnswer(_teacher->home());
        QVERIFY(lessonIsPro(home.textOf("role")));
        QVERIFY(!lessonIsPro(lessonAnswer(_member->home()).textOf("role")));
        QCOMPARE(home.intOf("userid"), 1);
        QCOMPARE(home.intOf("today"), kToday);
        QCOMPARE(home.intOf("ym"), kMonth);

        QCOMPARE(savedCond(*_member), QByteArray("none"));
        QVERIFY(lessonAnswer(_member->memberConditionSet(1, 40, true)).ok());
        QCOMPARE(savedCond(*_member), QByteArray(R"({"minutes":40,"with_comment":1,"handi_down":1,"pay_method":3})"));
        QVERIFY(!lessonAnswer(_member->memberConditionSet(5, 40, true)).ok());

        QVERIFY(lessonAnswer(_teacher->proConditionSet({3, 90, 2200, 440, std::nullopt, false})).ok());
        QCOMPARE(savedCond(*_teacher),
                 QByteArray(R"({"capacity":3,"minutes":90,"fee_base":2200,"fee_per_10min":440,"fee_comment":null,)"
                            R"("handi_down_ok":0})"));
        const Json fee = lessonAnswer(_member->fees()).rows("fees").value(0);
        QCOMPARE(_num(fee, "sample_amount"), lessonPrice(2200, std::nullopt, 440, 30, false));
        QCOMPARE(lessonTextOf(fee, "mine"), QStringLiteral("false"));
        // A member who teaches is listed with the rank of its member record.
        QCOMPARE(lessonTextOf(fee, "rank_text"), QStringLiteral("初段"));
        _service->members().setRank(1, 33);
        QCOMPARE(lessonTextOf(lessonAnswer(_member->fees()).rows("fees").value(0), "rank_text"), QStringLiteral("四段"));
        QCOMPARE(lessonTextOf(lessonAnswer(_teacher->fees()).rows("fees").value(0), "mine"), QStringLiteral("true"));
    }

    void reservationRowsCarryEveryField()
    {
        LessonBook::Slot slot;
        slot.pro = 1;
        slot.date = 20261030;
        slot.time = QStringLiteral("19:00");
        const qint64 slotId = book().addSlot(slot);
        LessonBook::Reserve r;
        r.slot = slotId;
        r.member = 2;
        r.date = 20261029;
        r.time = QStringLiteral("21:00");
        r.status = 8;
        r.payMethod = 4;
        r.noshow = true;
        r.hold = true;
        r.noshowStatus = QStringLiteral("遅刻");
        r.noshowText = QStringLiteral("お知らせ");
        book().addReserve(r);
        const Json row = myReserves().value(0);
        QCOMPARE(reserveStatusText(row), QStringLiteral("すっぽかし（遅刻）"));
        QCOMPARE(reservePayText(row), QStringLiteral("アプリストア"));
        QCOMPARE(lessonWhenText(row), QStringLiteral("2026-10-29 21:00"));
        QCOMPARE(slotDateOf(row), qint64(20261030));
        QCOMPARE(slotTimeOf(row), QStringLiteral("19:00"));
        QCOMPARE(_num(row, "noshow") + _num(row, "hold"), qint64(2));
        QCOMPARE(lessonTextOf(row, "noshow_status"), QStringLiteral("遅刻"));
        QCOMPARE(lessonAnswer(_member->reserves()).intOf("payout_ready"), 1);
        // A no-show can be neither moved nor cancelled.
        QCOMPARE(lessonAnswer(_member->moveTargets(_num(row, "reserve_id"))).intOf("move_cancel"), 0);
    }

    void residentTeachersStandInTheLessonRoom()
    {
        book().populateDemo();
        const qint64 teacher = LessonBook::kFirstResident;
        LobbyClient line(_service->lobbyUrl());
        LobbyEvents events(line);
        line.connectWithToken(_memberToken, 6, 0);
        QVERIFY(events.waitFor(QStringLiteral("status online")));
        const auto teacherEntry = [&]() -> std::optional<LobbyPlayer> {
            for (const LobbyPlayer& p : events.roster)
                if (p.uid == QString::number(teacher))
                    return p;
            return std::nullopt;
        };
        QVERIFY(spinUntil([&] { return teacherEntry().has_value(); }));
        QVERIFY(teacherEntry()->pro);
        // Today's slot holds three boards, all free; the row shows its rank as the label says.
        QCOMPARE(teacherEntry()->capacity, 3);
        QCOMPARE(teacherEntry()->free, 3);
        QCOMPARE(teacherEntry()->kaikyu, std::optional<qint64>(36));
        QCOMPARE(lessonAnswer(_member->home()).intOf("free_total"), 3);

        // A walk-in finds the teacher's slot of today, and every form of the flag reads.
        const QList<Json> monthRows = monthSlots();
        // A teacher's month holds its own slots only, not the resident's that members see.
        QVERIFY(!monthRows.isEmpty());
        QVERIFY(lessonAnswer(_teacher->slotsOf(kMonth)).rows("slots").isEmpty());
        const qint64 own = addSlot(kToday, QStringLiteral("21:00"), {2, 60, 1650, 330, 550, true});
        const QList<Json> ownRows = lessonAnswer(_teacher->slotsOf(kMonth)).rows("slots");
        QCOMPARE(ownRows.size(), 1);
        QCOMPARE(_num(ownRows[0], "slot_id"), own);
        QCOMPARE(monthSlots().size(), monthRows.size() + 1);
        const std::optional<Json> walkin = lesson_handi_235::lessonSlotForWalkin(monthRows, teacher, kToday);
        QVERIFY(walkin);
        QCOMPARE(_num(*walkin, "date"), kToday);
        QCOMPARE(lesson_handi_235::lessonWalkinMinutes(walkin).size(), 6);
        // Every form of the flag reads.
        for (const LessonBook::Slot::Form form :
             {LessonBook::Slot::Form::truth, LessonBook::Slot::Form::integer, LessonBook::Slot::Form::text}) {
            LessonBook::Slot s = book().allSlots().at(_num(*walkin, "slot_id"));
            s.date = 20261030;
            s.handiDownForm = form;
            book().addSlot(s);
        }
        QSet<QByteArray> forms;
        for (const Json& row : monthSlots()) {
            QVERIFY(lesson_handi_235::slotHandiDownOk(row));
            forms.insert(kvjson::dumpBytes(*kvjson::member(row, "handi_down_ok")));
        }
        QCOMPARE(forms, (QSet<QByteArray>{"true", "1", "\"1\""}));

        // Once today's slots are closed, the teacher has no board and no place left ("―").
        book().closeToday(teacher);
        line.requestList();
        QVERIFY(spinUntil([&] { return teacherEntry() && teacherEntry()->free == -1; }));
        QCOMPARE(teacherEntry()->capacity, 0);
        // The home's figure counts every teacher: the member teacher's slot of 21:00 is left.
        QCOMPARE(lessonAnswer(_member->home()).intOf("free_total"), 2);
    }

    // A member is sent the slots it may book now; past, closed, cancelled, full and soon
    // starting ones are its teacher's to see, in every state.
    void membersSeeOnlyBookableSlots()
    {
        const qint64 open = addSlot(20261030, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        const qint64 closed = addSlot(20261030, QStringLiteral("20:00"), {2, 60, 1650, 330, 550, true});
        const qint64 cancelled = addSlot(20261031, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        const qint64 full = addSlot(20261031, QStringLiteral("20:00"), {1, 60, 1650, 330, 550, true});
        QVERIFY(open && closed && cancelled && full);
        LessonBook::Slot past = *book().slot(open);
        past.date = 20261027;
        past.status = 2;
        const qint64 ended = book().addSlot(past);
        LessonBook::Slot soon = *book().slot(open);
        soon.date = kToday;
        soon.time = QStringLiteral("09:30");  // 25 minutes from now
        const qint64 closing = book().addSlot(soon);
        QVERIFY(lessonAnswer(_teacher->slotClose(closed)).ok());
        QVERIFY(lessonAnswer(_teacher->slotCancel(cancelled, QString(), QStringLiteral("急な用事のため"))).ok());
        book().slot(full)->used = 1;

        QCOMPARE(idsOf(monthSlots(), "slot_id"), QList<qint64>{open});
        QStringList states;
        for (const Json& row : teacherSlots())
            states << QString::number(_num(row, "slot_id")) + u' ' + slotStatusText(row, now());
        QCOMPARE(states, (QStringList{u"%1 終了"_s.arg(ended), u"%1 締切"_s.arg(closing), u"%1 受付中"_s.arg(open),
                                      u"%1 終了"_s.arg(closed), u"%1 取消"_s.arg(cancelled), u"%1 満席"_s.arg(full)}));
    }

    // A slot starts at least 30 minutes ahead, when members may still book it.
    void slotsStartHalfAnHourAhead_data()
    {
        QTest::addColumn<qint64>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("made");
        // Now is 09:05 on the 28th.
        QTest::newRow("29 minutes ahead") << kToday << "09:34" << false;
        QTest::newRow("30 minutes ahead") << kToday << "09:35" << true;
        QTest::newRow("started") << kToday << "09:00" << false;
        QTest::newRow("yesterday evening") << qint64(20261027) << "23:30" << false;
        QTest::newRow("tomorrow morning") << qint64(20261029) << "05:00" << true;
    }
    void slotsStartHalfAnHourAhead()
    {
        QFETCH(qint64, date);
        QFETCH(QString, time);
        QFETCH(bool, made);
        const KvLessonAnswer added = lessonAnswer(_teacher->slotAdd(date, time, {2, 60, 1650, 330, 550, true}));
        QCOMPARE(added.ok(), made);
        QCOMPARE(teacherSlots().size(), made ? 1 : 0);
        if (!made && date == kToday)
            QCOMPARE(added.error(), QStringLiteral("指導枠は、始まりの30分前までにお作りください。"));
        if (made) {
            QVERIFY(LessonBook::takesEntries(book().allSlots().begin()->second));
            QCOMPARE(slotStatusText(teacherSlots()[0], now()), QStringLiteral("受付中"));
        }
    }

    // The service's own slots of today lie on the teacher's half-hour grid, ahead enough
    // to take entries; late in the day they end at 23:30.
    void exampleSlotsLieOnTheGrid_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("times");
        QTest::newRow("morning") << QTime(9, 5) << 3 << QStringList{"10:30", "11:00", "11:30"};
        QTest::newRow("on the hour") << QTime(14, 0) << 1 << QStringList{"15:00"};
        QTest::newRow("late") << QTime(22, 50) << 2 << QStringList{"23:00", "23:30"};
        QTest::newRow("after midnight") << QTime(0, 10) << 1 << QStringList{"05:00"};
    }
    void exampleSlotsLieOnTheGrid()
    {
        QFETCH(QTime, now);
        QFETCH(int, count);
        QFETCH(QStringList, times);
        const ManualClock clock(QDateTime(QDate(2026, 10, 28), now));
        QCOMPARE(LessonBook::todayTimes(count), times);
        // The teacher made by hand and the resident teacher of the run have theirs there.
        _service->lessons().setTodaySlots(1, count, 0, false);
        book().populateDemo();
        for (const auto& [id, slot] : book().allSlots()) {
            QVERIFY2(QRegularExpression(u"^(0[5-9]|1\\d|2[0-3]):[03]0$"_s).match(slot.time).hasMatch(), qPrintable(slot.time));
            if (slot.date == kToday)
                QVERIFY(times.contains(slot.time));
        }
    }

    // The roster's places of a teacher: the boards of its open slots of today and the
    // places left in those that still take entries; "―" once all are closed.
    void rosterPlacesCountTodaysBookablePlaces_data()
    {
        QTest::addColumn<QStringList>("today");  // time/capacity/used/status of each slot, status 1 open
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("free");
        QTest::newRow("no slot today") << QStringList{} << qint64(0) << qint64(0);
        QTest::newRow("one entry of two") << QStringList{"19:00/2/1/1"} << qint64(2) << qint64(1);
        QTest::newRow("two slots") << QStringList{"19:00/2/1/1", "20:00/3/0/1"} << qint64(5) << qint64(4);
        QTest::newRow("full") << QStringList{"19:00/2/2/1"} << qint64(2) << qint64(0);
        QTest::newRow("starting in 20 minutes") << QStringList{"09:25/2/0/1"} << qint64(2) << qint64(0);
        QTest::newRow("one closed") << QStringList{"19:00/2/0/2", "20:00/3/1/1"} << qint64(3) << qint64(2);
        QTest::newRow("all closed") << QStringList{"19:00/2/0/2", "20:00/3/1/3"} << qint64(0) << qint64(-1);
    }
    void rosterPlacesCountTodaysBookablePlaces()
    {
        QFETCH(QStringList, today);
        QFETCH(qint64, capacity);
        QFETCH(qint64, free);
        // Another day's slot never counts.
        QVERIFY(addSlot(20261029, QStringLiteral("19:00"), {4, 60, 1650, 330, 550, true}));
        for (const QString& slot : today) {
            const QStringList f = slot.split(u'/');
            LessonBook::Slot s;
            s.pro = 1;
            s.date = kToday;
            s.time = f[0];
            s.capacity = f[1].toLongLong();
            s.used = f[2].toLongLong();
            s.status = f[3].toLongLong();
            book().addSlot(s);
        }
        QCOMPARE(_service->lessons().placesOf(1, LessonApi::kLessonRoom), std::optional(std::pair(capacity, free)));
        QCOMPARE(lessonAnswer(_member->home()).intOf("free_total"), std::max<qint64>(free, 0));
    }

    // A card is registered once its page was visited, not when its address was asked for;
    // the page knows its member by the ticket in its address.
    void cardCountsOnceItsPageIsVisited()
    {
        const qint64 a = addSlot(20261030, QStringLiteral("19:00"), {2, 60, 1650, 330, 550, true});
        const QUrl page = cardPage();
        QCOMPARE(page.scheme(), QStringLiteral("https"));
        QCOMPARE(page.path(), QStringLiteral("/card/register"));
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 0);
        QVERIFY(!lessonAnswer(_member->reserve(30, a, false)).ok());

        QUrl guessed = page;
        guessed.setQuery(QStringLiteral("ticket=0"));
        QCOMPARE(visit(guessed).first, 404);
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 0);

        const auto [status, body] = visit(page);
        QCOMPARE(status, 200);
        QVERIFY(QString::fromUtf8(body).contains(QStringLiteral("カードのご登録が済みました。")));
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 1);
        QVERIFY(lessonAnswer(_member->reserve(30, a, false)).ok());

        // By hand the card is removed and registered without a visit.
        const QString hook = _service->generalBase() + QStringLiteral("/local/card");
        QCOMPARE(postLocal(hook, R"({"member":"花子","registered":false})").first, 200);
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 0);
        QCOMPARE(postLocal(hook, R"({"member":"花子"})").first, 200);
        QCOMPARE(lessonAnswer(_member->home()).intOf("credit_registered"), 1);
        QCOMPARE(postLocal(hook, R"({"member":"誰か"})").first, 400);
    }

    // A lesson's teacher plays without a time limit: its moves take no time off its clock
    // and it cannot run out; the pupil's clock runs.
    void teachersClockIsUnlimited()
    {
        GameSetup setup;
        setup.size = 9;
        setup.mainSec = 600;
        setup.conds = Json{{"lesson_pro", "white"}};
        GameTable table(QStringLiteral("1"), setup);
        QVERIFY(!table.act(1, Json{{"type", "move"}, {"x", 2}, {"y", 2}, {"elapsed", 100}}).refusal);
        QVERIFY(!table.act(2, Json{{"type", "move"}, {"x", 6}, {"y", 6}, {"elapsed", 700}}).refusal);
        const Json clock = table.state()["clock"];
        QCOMPARE(kvjson::dump(clock["unlimited"]), std::string(R"({"black":false,"white":true})"));
        QCOMPARE(clock["black"]["main"].get<int>(), 500);
        QCOMPARE(clock["white"]["main"].get<int>(), 600);
        QCOMPARE(clock["white"]["periods"].get<int>(), setup.periods);
        QVERIFY(!table.act(1, Json{{"type", "move"}, {"x", 2}, {"y", 6}, {"elapsed", 5}}).refusal);
        QVERIFY(table.act(2, Json{{"type", "timeout"}}).refusal);
        QCOMPARE(table.status(), QStringLiteral("playing"));
        // Without a teacher both clocks run.
        GameTable even(QStringLiteral("2"), GameSetup{});
        QCOMPARE(kvjson::dump(even.state()["clock"]["unlimited"]), std::string(R"({"black":false,"white":false})"));
    }
};

KORVANE_TEST(TestLessonService)
#include "test_lesson_service.moc"
