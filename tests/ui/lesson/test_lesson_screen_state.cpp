/*
 * Drives the lesson screen's state object without building the screen itself. The plain cases set
 * its fields by hand, call one method such as mergeReload or _condFillDraft, and compare the
 * result as a single line of text. The others sign in to an in-process service, read the lesson
 * home and build a state on it, then hold back or replace answers per path and move a manual clock
 * to release them. The clock must exist before the service and client, and signIn must run before
 * a state is built, since it supplies both the client and the home.
 */
#include "localservice/fault_script.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lesson/kv_lesson_client.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/lesson/lesson_screen_state.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"

#include <QTest>

#include <memory>

namespace {

const QString kSlotsPath = QStringLiteral("/api/lesson/slots");
const QString kReservesPath = QStringLiteral("/api/lesson/reserves");
const QString kCondPath = QStringLiteral("/api/lesson/conditions");
const QString kFeesPath = QStringLiteral("/api/lesson/fees");
const QString kHomePath = QStringLiteral("/api/lesson/home");

// The text "null" gives a JSON null rather than an object, which condFillDraft uses to stand for
// no saved conditions.
Json jsonOf(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

KvLessonAnswer okAnswer(const char* body)
{
    return KvLessonAnswer(true, QString(), jsonOf(body));
}

// The body is an empty object, so a merge that read lists out of a failed answer would show up as
// emptied fields instead of the kept ones.
KvLessonAnswer failed(const QString& error)
{
    return KvLessonAnswer(false, error, Json::object());
}

// Keeps an unset value apart from a stored 0, so a month or fee that should be absent cannot pass
// as zero.
QString optText(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : QStringLiteral("null");
}

// The message bar as "plain|[red]|plain".
QString partsText(const QList<room_lobby_screen::RoomMsgPart>& parts)
{
    QStringList out;
    for (const auto& part : parts)
        out.append(part.red ? QLatin1Char('[') + part.text + QLatin1Char(']') : part.text);
    return out.join(QLatin1Char('|'));
}

// The drafts of the form shown to the role, as one line.
QString draftsText(const LessonScreen227State& st)
{
    // The teacher's order is capacity, minutes, base fee, ten-minute fee, comment fee or null,
    // then the handicap flag, so "1,40,1100,220,null,1" has no comment fee. The member's line has
    // three fields: minutes, comment flag and handicap number.
    if (st._pro())
        return QStringLiteral("%1,%2,%3,%4,%5,%6")
            .arg(st._proCapacity)
            .arg(st._proMinutes)
            .arg(st._proFeeBase)
            .arg(st._proFee10)
            .arg(optText(st._proFeeComment))
            .arg(st._proHandiOk ? 1 : 0);
    return QStringLiteral("%1,%2,%3").arg(st._memMinutes).arg(st._memWithComment ? 1 : 0).arg(st._memHandiDown);
}

}  // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so no row sees
// the service, clock or counters of the one before.
class TestLessonScreenState : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, and cleanup resets them in that same order: client,
    // then service, then clock. The client goes while its service still stands, and the clock
    // outlasts both.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<KvLessonClient> _client;
    // Read through the hook each time the state asks, so a test can hide the page halfway through
    // a request by clearing it.
    bool _shown = true;
    // Counts the state's change notices; a test compares it before and after to show that a late
    // answer caused none.
    int _changes = 0;

    // The hooks capture this fixture and the client is passed as a bare pointer, so the state must
    // be gone before cleanup. The tests hold it in a local, which sees to that.
    std::unique_ptr<LessonScreen227State> stateOf(KvLessonClient* client, const Json& home)
    {
        return std::make_unique<LessonScreen227State>(
            client, home, LessonScreenHooks{[this] { return _shown; }, [this] { ++_changes; }});
    }
    // Signs `name` in to the local service and answers its lesson home.
    Json signIn(const QString& name, bool teacher)
    {
        // Port 0 lets the system choose free ports, so test programs running side by side do not
        // collide.
        _service = std::make_unique<LocalService>();
        if (!_service->listen(QHostAddress::LocalHost, 0, 0, 0, 0))
            return Json();
        ApiClient api(_service->generalBase());
        const auto login = awaitOutcome(api.login(name, QStringLiteral("x")));
        // Any step that fails answers a null Json, which callers catch with is_object() before
        // they use _client or _service.
        if (!login || !login->ok() || !login->value().wsToken)
            return Json();
        // The role has to be set before the home is read, because the home's "role" decides which
        // of the two forms the state fills and saves.
        if (teacher)
            _service->lessons().book().makeTeacher(1, name, LessonBook::Terms{});
        _client = std::make_unique<KvLessonClient>(_service->generalBase(), *login->value().wsToken);
        const auto home = awaitOutcome(_client->home());
        return home && home->ok() && home->value().ok() ? home->value().body() : Json();
    }

private slots:
    void init()
    {
        // Made before anything can start a timer, so delays such as Fault::late(5000) run out by
        // advance() and not by real time.
        _clock = std::make_unique<ManualClock>();
        _shown = true;
        _changes = 0;
    }
    void cleanup()
    {
        _client.reset();
        _service.reset();
        _clock.reset();
    }

    void msgText_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<QString>("parts");
        QTest::newRow("no phrases") << "保存しました" << QStringList{} << "保存しました";
        QTest::newRow("one in the middle") << "合計3,190円です" << QStringList{"3,190円"} << "合計|[3,190円]|です";
        QTest::newRow("absent phrase") << "保存しました" << QStringList{"円"} << "保存しました";
        // An empty phrase matches at every position and has no length to move past, so it must be
        // passed over. Only "b" splits the text here.
        QTest::newRow("empty phrase skipped") << "abc" << QStringList{"", "b"} << "a|[b]|c";
        // Both phrases start at 0, and the list order decides: "ab" is marked although "abc" is
        // longer, leaving "cd" plain.
        QTest::newRow("tie goes to the first listed") << "abcd" << QStringList{"ab", "abc"} << "[ab]|cd";
        // "ab" is found at 1 and "y" at 3, so "ab" comes first though it is listed second. Nothing
        // lies between the two red parts, and no empty plain part is put there.
        QTest::newRow("earliest wins over list order") << "xaby" << QStringList{"y", "ab"} << "x|[ab]|[y]";
        QTest::newRow("twice") << "円と円" << QStringList{"円"} << "[円]|と|[円]";
    }
    void msgText()
    {
        QFETCH(QString, msg);
        QFETCH(QStringList, red);
        QFETCH(QString, parts);
        // No client or hooks are needed, since the split works from _msg and _msgRed alone.
        LessonScreen227State st(nullptr, Json::object(), {});
        st._msg = msg;
        st._msgRed = red;
        QCOMPARE(partsText(st._msgText()), parts);
    }

    void dlgWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("width");
        // The dialog leaves 80 of the window's width free: 500 - 80 = 420, which is below the
        // preferred 460.
        QTest::newRow("narrower window") << 500 << 460 << 420;
        // 300 - 80 would be 220, so the lower limit of 260 applies.
        QTest::newRow("floor") << 300 << 460 << 260;
        QTest::newRow("wide window") << 1000 << 460 << 460;
        // The boundary case: 540 - 80 is exactly the preferred 460.
        QTest::newRow("just fits") << 540 << 460 << 460;
    }
    void dlgWidth()
    {
        QFETCH(int, window);
        QFETCH(int, preferred);
        QFETCH(int, width);
        QCOMPARE(LessonScreen227State::_dlgWidth(window, preferred), width);
    }

    void mergeReload_data()
    {
        QTest::addColumn<bool>("slotsOk");
        QTest::addColumn<bool>("reservesOk");
        QTest::addColumn<bool>("condOk");
        QTest::addColumn<bool>("feesOk");
        // message, slots, reserves, cond minutes, fees, picked slot, picked reserve, prev, next, month
        QTest::addColumn<QString>("after");
        // The picked slot 5 survives because the new list holds "5", a string that compares as a
        // number. Reservation 9 is not in the new list, which has just 8, so that pick is dropped.
        // A prev_ym of 0 means no earlier month and becomes null.
        QTest::newRow("all read") << true << true << true << true << "前,3,1,40,2,5,null,null,202612,202611";
        // A failed month keeps everything that came with it: two slots, the pick among them, both
        // neighbouring months and 202610 itself. The other three answers are still taken in.
        QTest::newRow("slots fail") << false << true << true << true << "枠の失敗,2,1,40,2,5,null,202609,null,202610";
        // With the old reservations kept, the pick 9 still points at a listed one and stays.
        QTest::newRow("reserves fail") << true << false << true << true << "予約の失敗,3,1,40,2,5,9,null,202612,202611";
        QTest::newRow("both fail: slots' error wins")
            << false << false << true << true << "枠の失敗,2,1,40,2,5,9,202609,null,202610";
        // A failure of the conditions or the fees leaves the message bar at its earlier text; the
        // old value of 30 minutes stays without a word to the user.
        QTest::newRow("cond fail") << true << true << false << true << "前,3,1,30,2,5,null,null,202612,202611";
        QTest::newRow("fees fail") << true << true << true << false << "前,3,1,40,1,5,null,null,202612,202611";
    }
    void mergeReload()
    {
        QFETCH(bool, slotsOk);
        QFETCH(bool, reservesOk);
        QFETCH(bool, condOk);
        QFETCH(bool, feesOk);
        QFETCH(QString, after);
        LessonScreen227State st(nullptr, Json::object(), {});
        // The starting values differ from those in the answers, so each field in the result tells
        // whether it was kept or replaced.
        st._ym = 202610;
        st._prevYm = 202609;
        st._slots = {jsonOf(R"({"slot_id":1})"), jsonOf(R"({"slot_id":5})")};
        st._reserves = {jsonOf(R"({"reserve_id":9})")};
        st._cond = jsonOf(R"({"minutes":30})");
        st._fees = {Json::object()};
        st._msg = QStringLiteral("前");
        st._msgRed = {QStringLiteral("前")};
        st._busy = true;
        st._pickSlotId = 5;
        st._pickReserveId = 9;

        st.mergeReload(slotsOk ? okAnswer(R"({"slots":[{"slot_id":"5"},{"slot_id":7},{}],"title":"11月","prev_ym":0,)"
                                          R"("next_ym":202612,"ym":202611})")
                               : failed(QStringLiteral("枠の失敗")),
                       reservesOk ? okAnswer(R"({"reserves":[{"reserve_id":8}],"payout_ready":1})")
                                  : failed(QStringLiteral("予約の失敗")),
                       condOk ? okAnswer(R"({"cond":{"minutes":40}})") : failed(QStringLiteral("条件の失敗")),
                       feesOk ? okAnswer(R"({"fees":[{},{}],"notice":"お知らせ"})") : failed(QStringLiteral("料金の失敗")));
        // One joined line shows the whole state when a row fails. The -1 stands for missing
        // conditions, which no row expects.
        const QString got = QStringList{st._msg,
                                        QString::number(st._slots.size()),
                                        QString::number(st._reserves.size()),
                                        QString::number(st._cond ? lesson_logic_227::_num(*st._cond, "minutes") : -1),
                                        QString::number(st._fees.size()),
                                        optText(st._pickSlotId),
                                        optText(st._pickReserveId),
                                        optText(st._prevYm),
                                        optText(st._nextYm),
                                        QString::number(st._ym)}
                                .join(QLatin1Char(','));
        QCOMPARE(got, after);
        // Busy must end in every row, failures included, or later reload ticks would be skipped
        // for good.
        QVERIFY(!st._busy);
        QCOMPARE(st._msgRed, QStringList{QStringLiteral("前")});
        // The flag arrives with the reservations as 1 and reads as true; without that answer it
        // stays false.
        QCOMPARE(st._payoutReady, reservesOk);
        QCOMPARE(st._feesNotice, feesOk ? QStringLiteral("お知らせ") : QString());
    }

    void condFillDraft_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("cond");  // "null" without saved conditions
        QTest::addColumn<QString>("drafts");
        // The lists mix numbers, numeric strings and an "x" that is no number, so the offers have
        // to be read leniently.
        const QByteArray lists = R"("minutes_list":[40,"60"],"fee_base_list":[1100,1650],"fee_10min_list":[220,330],)"
                                 R"("fee_comment_list":[550,"x"])";
        const QByteArray pro = "{\"role\":\"pro\"," + lists + "}";
        // With nothing saved, each draft takes the first value on offer, 40 minutes, 1100 and 220,
        // while the comment fee starts unset and capacity at 1.
        QTest::newRow("teacher, none saved") << pro << QByteArray("null") << "1,40,1100,220,null,1";
        // Without lists the built-in values step in: 30 minutes, a base fee of 1650 and 0 per ten
        // minutes.
        QTest::newRow("teacher, none saved, empty lists") << QByteArray(R"({"role":"pro"})") << QByteArray("null")
                                                          << "1,30,1650,0,null,1";
        // The saved " 60" is a string with a leading space and still matches the 60 on offer.
        QTest::newRow("teacher, saved in the lists")
            << pro
            << QByteArray(R"({"capacity":3,"minutes":" 60","fee_base":1650,"fee_per_10min":330,"fee_comment":550,)"
                          R"("handi_down_ok":0})")
            << "3,60,1650,330,550,0";
        // Each saved value that is not on offer falls back by itself: 45 minutes to 40, both fees
        // of 9 to 1100 and 220, capacity 7 to 1, and the comment fee of 1100 to null.
        QTest::newRow("teacher, saved outside the lists")
            << pro
            << QByteArray(R"({"capacity":7,"minutes":45,"fee_base":9,"fee_per_10min":9,"fee_comment":1100,)"
                          R"("handi_down_ok":1})")
            << "1,40,1100,220,null,1";
        QTest::newRow("member, none saved") << QByteArray(R"({"role":"member"})") << QByteArray("null") << "30,0,0";
        // 45 is not among the member's choices, so the minutes go back to 30, while the comment
        // flag and the handicap are kept.
        QTest::newRow("member, 45 saved") << QByteArray(R"({"role":"member"})")
                                          << QByteArray(R"({"minutes":45,"with_comment":1,"handi_down":2})")
                                          << "30,1,2";
        // A bound of 0 counts as no bound given, so 60 can still be chosen. This home has no role
        // and is treated as a member's.
        QTest::newRow("member, bound 0 offers up to 60")
            << QByteArray(R"({"cond_minutes_max":0})") << QByteArray(R"({"minutes":60})") << "60,0,0";
        // Even a bound below the smallest choice leaves 10 on offer, so the list is not empty.
        QTest::newRow("member, bound 5 offers only 10")
            << QByteArray(R"({"cond_minutes_max":5})") << QByteArray("null") << "10,0,0";
        // The bound may be a numeric string. A JSON true does not set the comment flag, whereas
        // the number 1 does in the row with 45.
        QTest::newRow("member, bound 90") << QByteArray(R"({"cond_minutes_max":"90"})")
                                          << QByteArray(R"({"minutes":90,"with_comment":true})") << "90,0,0";
    }
    void condFillDraft()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, cond);
        QFETCH(QString, drafts);
        LessonScreen227State st(nullptr, jsonOf(home), {});
        const Json saved = jsonOf(cond);
        // A null leaves _cond unset, which is how the state holds a teacher or member who has
        // saved nothing.
        if (saved.is_object())
            st._cond = saved;
        st._condFillDraft();
        QCOMPARE(draftsText(st), drafts);
        // Filled once: a reload's new conditions leave the drafts alone.
        st._cond = jsonOf(R"({"capacity":4,"minutes":60,"with_comment":1})");
        st._condFillDraft();
        QCOMPARE(draftsText(st), drafts);
    }

    void reloadReadsInTurnAndSkipsBusyTicks()
    {
        const Json home = signIn(QStringLiteral("花子"), false);
        QVERIFY(home.is_object());
        auto st = stateOf(_client.get(), home);
        QCOMPARE(st->_ym, lesson_logic_227::_num(home, "ym"));
        FaultScript& faults = _service->faults();
        faults.script(kSlotsPath, Fault::late(5000));
        st->start();
        QVERIFY(st->_busy);
        // The clock is manual but requests still travel through the event loop, so their arrival
        // has to be waited for.
        QTRY_COMPARE(faults.count(kSlotsPath), 1);
        // Gives a reservations request the chance to arrive, so the zero below shows that it waits
        // for the month's answer.
        spinEvents();
        QCOMPARE(faults.count(kReservesPath), 0);
        QCOMPARE(faults.last(kSlotsPath)->query, QStringLiteral("ym=%1").arg(st->_ym));
        // The month answers at 5 s; the reservations never do, and the tick at 30 s finds
        // the reload still running, so it skips its turn.
        faults.script(kReservesPath, Fault::never());
        _clock->advance(5000);
        QTRY_COMPARE(faults.count(kReservesPath), 1);
        QVERIFY(st->_busy);
        // Brings the clock to the first tick. The unanswered read has given up by then, which lets
        // the reload finish.
        _clock->advance(LessonScreen227State::kReloadMs - 5000);
        QTRY_VERIFY(!st->_busy);
        // One request per path shows two things: the conditions and fees are read even after the
        // reservations fail, and the skipped tick sent nothing.
        for (const QString& path : {kSlotsPath, kReservesPath, kCondPath, kFeesPath})
            QCOMPARE(faults.count(path), 1);
        // The month was merged although the reservations failed after it.
        QVERIFY(st->_prevYm && st->_nextYm);
        QCOMPARE(st->_msg, KvLessonAnswer::failureText());
        _clock->advance(LessonScreen227State::kReloadMs);
        // The tick starts its reload within advance(), so busy is set before any event is handled.
        // Each scripted fault served one request, so this round needs no more clock time.
        QVERIFY(st->_busy);
        QTRY_VERIFY(!st->_busy);
        QCOMPARE(faults.count(kFeesPath), 2);

        // Closed while reading: the answers are dropped and the timer stops.
        const int changes = _changes;
        const QString title = st->_title;
        faults.script(kSlotsPath, Fault::answerWith(200, R"({"ok":true,"title":"別の月"})"));
        // The page is hidden and closed after the request starts but before its answer is handled.
        // One change notice is allowed for all of this, and the title must not become the scripted
        // one.
        const auto reload = st->_reload();
        _shown = false;
        st->close();
        QVERIFY(awaitOutcome(reload));
        QCOMPARE(st->_title, title);
        QCOMPARE(_changes, changes + 1);
        _clock->advance(LessonScreen227State::kReloadMs);
        spinEvents();
        // The three reads are the start, the one tick that ran and the direct reload; a timer
        // still running would make a fourth.
        QCOMPARE(faults.count(kSlotsPath), 3);
    }

    // Polling for a card overlaps home reads; an answer that comes back after a newer one
    // must not bring back the older home.
    void anOlderHomeAnswerNeverReplacesANewerOne()
    {
        const QString name = QStringLiteral("花子");
        const Json home = signIn(name, false);
        QVERIFY(home.is_object());
        auto st = stateOf(_client.get(), home);
        QCOMPARE(st->_homeNum("credit_registered"), 0);
        FaultScript& faults = _service->faults();
        const int before = faults.count(kHomePath);
        faults.script(kHomePath, Fault::late(5000));
        const auto older = st->_refreshHome();
        // Waits until the delayed read has reached the service, so that it is the older of the two
        // by the time the home is patched.
        QTRY_COMPARE(faults.count(kHomePath), before + 1);
        _service->lessons().script().patchHome(_service->members().named(name)->id, Json{{"credit_registered", 1}});
        QVERIFY(awaitOutcome(st->_refreshHome()));
        QCOMPARE(st->_homeNum("credit_registered"), 1);
        // Releases the older answer after the newer one has been applied; the registered card must
        // stay at 1.
        _clock->advance(5000);
        QVERIFY(awaitOutcome(older));
        QCOMPARE(st->_homeNum("credit_registered"), 1);
    }

    void saveConditions_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("refilled");
        // The edits touch capacity, comment fee and handicap flag. The 30 minutes, base fee 0 and
        // 220 in the body come from the filled drafts.
        QTest::newRow("teacher")
            << true
            << QByteArray(R"({"capacity":2,"minutes":30,"fee_base":0,"fee_per_10min":220,"fee_comment":null,)"
                          R"("handi_down_ok":false})")
            << "2,30,0,220,null,0";
        // pay_method goes out with the member's save though it is not one of the drafts.
        QTest::newRow("member") << false << QByteArray(R"({"minutes":50,"with_comment":true,"handi_down":2,"pay_method":3})")
                                << "50,1,2";
    }
    void saveConditions()
    {
        QFETCH(bool, teacher);
        QFETCH(QByteArray, body);
        QFETCH(QString, refilled);
        const Json home = signIn(QStringLiteral("星野"), teacher);
        QVERIFY(home.is_object());
        auto st = stateOf(_client.get(), home);
        st->_condFillDraft();
        const QString before = draftsText(*st);
        if (teacher) {
            st->_proCapacity = 2;
            st->_proFeeComment = std::nullopt;
            st->_proHandiOk = false;
        } else {
            st->_memMinutes = 50;
            st->_memWithComment = true;
            st->_memHandiDown = 2;
        }
        const QString edited = draftsText(*st);
        // Guards the test itself: if the edits matched the filled values, keeping or losing them
        // would look the same.
        QVERIFY(edited != before);
        const auto save = [&] { return teacher ? st->_saveProCond() : st->_saveMemberCond(); };

        // A refusal keeps the drafts and reads nothing again.
        FaultScript& faults = _service->faults();
        faults.script(kCondPath, Fault::answerWith(200, R"({"ok":false,"error":"お受けできません"})"));
        QVERIFY(awaitOutcome(save()));
        QCOMPARE(st->_msg, QStringLiteral("お受けできません"));
        QVERIFY(!st->_msgOk);
        QVERIFY(st->_condFilled);
        QCOMPARE(draftsText(*st), edited);
        // The state was never started, so a month read here could come only from the refused save.
        QCOMPARE(faults.count(kSlotsPath), 0);

        // A save is sent as drafted, told in green, read back, and refills the drafts.
        faults.script(kReservesPath, Fault::late(5000));
        auto saving = save();
        QVERIFY(st->_busy);
        QTRY_COMPARE(faults.count(kReservesPath), 1);
        // Compared as bytes, so key order and types count too: false is not 0, and an unset
        // comment fee is sent as null.
        QCOMPARE(kvjson::dumpBytes(faults.last(kCondPath)->json()), body);
        _clock->advance(5000);
        QVERIFY(awaitOutcome(saving));
        QVERIFY(!st->_busy);
        QVERIFY(st->_msgOk);
        QVERIFY(!st->_msg.isEmpty());
        QCOMPARE(faults.count(kFeesPath), 1);
        QVERIFY(st->_cond.has_value());
        // A successful save clears the flag, so the next _condFillDraft takes its values from the
        // conditions just read back.
        QVERIFY(!st->_condFilled);
        st->_condFillDraft();
        QCOMPARE(draftsText(*st), refilled);
    }
};

KORVANE_TEST(TestLessonScreenState)
#include "test_lesson_screen_state.moc"
