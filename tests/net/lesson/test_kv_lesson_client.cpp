/*
 * Checks the lesson client against a local service: the request each operation sends, the URL it
 * builds, and how a reply is turned into an answer. Request tests run the real service and read
 * back what it recorded; reply tests script the service's answer for a path, so the client meets
 * odd bodies and statuses. Time limits are tested on a rig whose clock is moved by hand. The
 * reader tests need no network and build the answer object straight from JSON.
 */
#include "localservice/local_service.h"
#include "net/lesson/kv_lesson_client.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "support/signed_in_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"

#include <QTcpServer>
#include <QTest>

#include <functional>

namespace {

// Shared by slotClose, logoutProbe and logoutClose, which differ in their bodies alone.
const QString kSlotsClose = QStringLiteral("/api/lesson/slots/close");
// The client's own text for a failure that brings no usable error of its own: no connection, no
// answer in time, a body that is not an object, or an error that is missing or null.
const QString kLessonFailure = QStringLiteral("通信の具合をお確かめください。");

// One operation of the client and the request it must send.
struct LessonCall {
    // A plain C string, as QTest::addRow formats it with %s.
    const char* name;
    std::function<Pending<KvLessonAnswer>(KvLessonClient&)> call;
    QByteArray method;
    // Kept apart from the query because the service records the two separately and looks requests
    // up by path.
    const char* path;
    const char* query;
    QByteArray body;
};

// The table the request test runs through. Argument order often differs from the body's:
// reserve(30, 501, true) takes the minutes before the slot, reserveMove(502, 3001) the new slot
// before the reservation, and slotCancel the note before the reason. The client itself adds
// pay_method 3 and an empty reference_no, which no caller passes. An absent comment fee is sent as
// null, not left out.
const QList<LessonCall>& lessonCalls()
{
    // Static, so the reference returned stays valid and both the data function and the test index
    // the same list.
    static const QList<LessonCall> calls = {
        {"home", [](KvLessonClient& c) { return c.home(); }, "GET", "/api/lesson/home", "", ""},
        {"slots", [](KvLessonClient& c) { return c.slotsOf(202501); }, "GET", "/api/lesson/slots", "ym=202501", ""},
        {"moveTargets", [](KvLessonClient& c) { return c.moveTargets(77); }, "GET", "/api/lesson/slots",
         "move_for=77", ""},
        {"reserves", [](KvLessonClient& c) { return c.reserves(); }, "GET", "/api/lesson/reserves", "", ""},
        {"conditions", [](KvLessonClient& c) { return c.conditions(); }, "GET", "/api/lesson/conditions", "", ""},
        {"fees", [](KvLessonClient& c) { return c.fees(); }, "GET", "/api/lesson/fees", "", ""},
        {"reserve", [](KvLessonClient& c) { return c.reserve(30, 501, true); }, "POST", "/api/lesson/reserve", "",
         R"({"slot_id":501,"with_comment":true,"pay_method":3,"minutes":30,"reference_no":""})"},
        {"reserve without comment", [](KvLessonClient& c) { return c.reserve(20, 502, false); }, "POST",
         "/api/lesson/reserve", "",
         R"({"slot_id":502,"with_comment":false,"pay_method":3,"minutes":20,"reference_no":""})"},
        {"reserveRefund", [](KvLessonClient& c) { return c.reserveRefund(3001); }, "POST",
         "/api/lesson/reserve/refund", "", R"({"reserve_id":3001})"},
        {"reserveMove", [](KvLessonClient& c) { return c.reserveMove(502, 3001); }, "POST", "/api/lesson/reserve/move",
         "", R"({"reserve_id":3001,"new_slot_id":502})"},
        {"reserveCancel", [](KvLessonClient& c) { return c.reserveCancel(3001); }, "POST",
         "/api/lesson/reserve/cancel", "", R"({"reserve_id":3001,"reason":""})"},
        {"memberConditionSet", [](KvLessonClient& c) { return c.memberConditionSet(2, 40, false); }, "POST",
         "/api/lesson/conditions", "", R"({"minutes":40,"with_comment":false,"handi_down":2,"pay_method":3})"},
        {"proConditionSet",
         [](KvLessonClient& c) { return c.proConditionSet({2, 60, 1650, 330, std::nullopt, false}); }, "POST",
         "/api/lesson/conditions", "",
         R"({"capacity":2,"minutes":60,"fee_base":1650,"fee_per_10min":330,"fee_comment":null,"handi_down_ok":false})"},
        {"slotAdd",
         [](KvLessonClient& c) { return c.slotAdd(20250105, QStringLiteral("19:00"), {3, 90, 2200, 440, 1100, true}); },
         "POST", "/api/lesson/slots/add", "",
         R"({"date":20250105,"time":"19:00","capacity":3,"minutes":90,"fee_base":2200,"fee_per_10min":440,)"
         R"("fee_comment":1100,"handi_down_ok":true})"},
        {"slotAdd without comment",
         [](KvLessonClient& c) { return c.slotAdd(20250106, QStringLiteral("09:30"), {1, 30, 0, 220, {}, false}); },
         "POST", "/api/lesson/slots/add", "",
         R"({"date":20250106,"time":"09:30","capacity":1,"minutes":30,"fee_base":0,"fee_per_10min":220,)"
         R"("fee_comment":null,"handi_down_ok":false})"},
        {"slotCancel",
         [](KvLessonClient& c) { return c.slotCancel(501, QStringLiteral("熱が出ました"), QStringLiteral("体調")); },
         "POST", "/api/lesson/slots/cancel", "", R"({"slot_id":501,"reason":"体調","reason_note":"熱が出ました"})"},
        {"slotCancel without a reason", [](KvLessonClient& c) { return c.slotCancel(501, QString(), QString()); },
         "POST", "/api/lesson/slots/cancel", "", R"({"slot_id":501,"reason":"","reason_note":""})"},
        {"slotClose", [](KvLessonClient& c) { return c.slotClose(501); }, "POST", "/api/lesson/slots/close", "",
         R"({"slot_id":501})"},
        {"logoutProbe", [](KvLessonClient& c) { return c.logoutProbe(); }, "POST", "/api/lesson/slots/close", "",
         R"({"scope":"logout","probe":1})"},
        {"logoutClose", [](KvLessonClient& c) { return c.logoutClose(); }, "POST", "/api/lesson/slots/close", "",
         R"({"scope":"logout"})"},
    };
    return calls;
}

}  // namespace

class TestKvLessonClient : public QObject {
    Q_OBJECT
private slots:
    // Two rows for each call: one with a token and a plain base, one without a token and with a
    // base ending in a slash, so the slash is tried on every path.
    void requests_data()
    {
        // The row carries an index into lessonCalls(), which spares LessonCall a registration as a
        // Qt meta type.
        QTest::addColumn<int>("call");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("baseEnd");
        for (int i = 0; i < lessonCalls().size(); ++i) {
            const char* name = lessonCalls()[i].name;
            QTest::addRow("%s, token", name) << i << true << QString();
            QTest::addRow("%s, no token, base with a slash", name) << i << false << QStringLiteral("/");
        }
    }
    // Sends one operation to a signed-in service and compares the recorded request field by field.
    // The reply matters just in the rows without a token, where the service must turn the caller
    // away.
    void requests()
    {
        QFETCH(int, call);
        QFETCH(bool, withToken);
        QFETCH(QString, baseEnd);
        const LessonCall& c = lessonCalls()[call];
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        KvLessonClient client(service.generalBase() + baseEnd, withToken ? *token : QString());
        // The answer is awaited before the record is read, so the request has certainly reached
        // the service by then.
        AWAIT_VALUE(answer, c.call(client));
        const std::optional<LocalRequest> sent = service.faults().last(QLatin1String(c.path));
        QVERIFY(sent);
        QCOMPARE(sent->method, c.method);
        QCOMPARE(sent->path, QLatin1String(c.path));
        QCOMPARE(sent->query, QLatin1String(c.query));
        // A GET has no body; a POST sends exactly the body, keys in their order.
        QCOMPARE(sent->body, c.body);
        // Sent with a GET as well, although it has no body.
        QCOMPARE(sent->header("Content-Type"), QByteArray("application/json"));
        // Without a token the header is left out, not sent as an empty "Bearer ".
        QCOMPARE(sent->header("Authorization"), withToken ? "Bearer " + token->toUtf8() : QByteArray());
        // Without a token the service does not know the caller.
        if (!withToken)
            QCOMPARE(answer.error(), QStringLiteral("ログインの有効期限が切れました。"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://k.example" << QString() << "https://k.example/api/lesson/home";
        QTest::newRow("one slash") << "https://k.example/" << QString() << "https://k.example/api/lesson/home";
        QTest::newRow("two slashes") << "https://k.example//" << QString() << "https://k.example//api/lesson/home";
        QTest::newRow("a path prefix") << "https://k.example/svc/" << QString()
                                       << "https://k.example/svc/api/lesson/home";
        QTest::newRow("digits") << "https://k.example" << "202501" << "https://k.example/api/lesson/home?ym=202501";
        // Values are encoded as form data: a space becomes +, a literal + becomes %2B so the two
        // stay distinct, é goes out as its UTF-8 bytes %C3%A9, and ~._- stay as they are.
        QTest::newRow("a form component") << "https://k.example" << QStringLiteral("a b&c+d=é~._-")
                                          << "https://k.example/api/lesson/home?ym=a+b%26c%2Bd%3D%C3%A9~._-";
    }
    void addresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, value);
        QFETCH(QString, url);
        const KvLessonClient client(base, QString());
        // A null value stands for no query at all, which must yield a URL without a question mark.
        const KvLessonClient::Query query =
            value.isNull() ? KvLessonClient::Query() : KvLessonClient::Query{{QStringLiteral("ym"), value}};
        QCOMPARE(client.urlOf(QStringLiteral("/api/lesson/home"), query), url);
    }

    // Entries keep the order given, and keys are encoded like values: "b c" becomes b+c.
    void twoEntriesJoined()
    {
        const KvLessonClient client(QStringLiteral("http://h"), QString());
        QCOMPARE(client.urlOf(QStringLiteral("/p"), {{QStringLiteral("a"), QStringLiteral("1")},
                                                     {QStringLiteral("b c"), QStringLiteral("2")}}),
                 QStringLiteral("http://h/p?a=1&b+c=2"));
        QCOMPARE(client.urlOf(QStringLiteral("/p"), {}), QStringLiteral("http://h/p"));
    }

    // Success hangs on the body's ok being the JSON value true; the HTTP status does not decide
    // it, so a 500 with ok true succeeds and a 200 without it fails. The count column shows that
    // fields stay readable in a failed answer as long as the body is an object.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("kept");  // the reply object is the body
        // A number given as text is read after trimming: "  12 " gives 12.
        QTest::newRow("500 with ok") << 500 << QByteArray(R"({"ok":true,"count":"  12 "})") << true << QString()
                                     << qint64(12) << true;
        // The number 1 is not taken for true, and neither is the text "true" in the row after it.
        QTest::newRow("ok as 1") << 200 << QByteArray(R"({"ok":1,"count":2})") << false << kLessonFailure << qint64(2)
                                 << true;
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true","error":"だめ"})") << false
                                    << QStringLiteral("だめ") << qint64(0) << true;
        QTest::newRow("no ok, no error") << 200 << QByteArray(R"({"count":3})") << false << kLessonFailure << qint64(3)
                                         << true;
        // Null counts as missing and gets the general failure text, while the empty string further
        // down is kept as an empty error.
        QTest::newRow("error null") << 200 << QByteArray(R"({"ok":false,"error":null})") << false << kLessonFailure
                                    << qint64(0) << true;
        // An error that is not text is shown as its JSON form, so 404 reads "404".
        QTest::newRow("error as a number") << 200 << QByteArray(R"({"ok":false,"error":404})") << false
                                           << QStringLiteral("404") << qint64(0) << true;
        QTest::newRow("empty error") << 200 << QByteArray(R"({"ok":false,"error":""})") << false << QString()
                                     << qint64(0) << true;
        QTest::newRow("401 with an error") << 401 << QByteArray(R"({"ok":false,"error":"期限切れ"})") << false
                                           << QStringLiteral("期限切れ") << qint64(0) << true;
        // Text with anything after the digits gives 0, not the leading 12.
        QTest::newRow("count with a unit") << 200 << QByteArray(R"({"ok":true,"count":"12円"})") << true << QString()
                                           << qint64(0) << true;
        // A real is not accepted as an integer, even when it has no fraction.
        QTest::newRow("count as a real") << 200 << QByteArray(R"({"ok":true,"count":12.0})") << true << QString()
                                         << qint64(0) << true;
        // Valid JSON that is not an object is treated like a broken body: the answer fails and its
        // body is empty.
        QTest::newRow("a list") << 200 << QByteArray("[]") << false << kLessonFailure << qint64(0) << false;
        QTest::newRow("a number") << 200 << QByteArray("12") << false << kLessonFailure << qint64(0) << false;
        QTest::newRow("html") << 200 << QByteArray("<html></html>") << false << kLessonFailure << qint64(0) << false;
        QTest::newRow("broken json") << 200 << QByteArray(R"({"ok":true,)") << false << kLessonFailure << qint64(0)
                                     << false;
        QTest::newRow("empty body") << 200 << QByteArray() << false << kLessonFailure << qint64(0) << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(qint64, count);
        QFETCH(bool, kept);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        // The same answer to a POST and to a GET.
        service.faults().script(kSlotsClose, Fault::answerWith(status, reply));
        service.faults().script(QStringLiteral("/api/lesson/home"), Fault::answerWith(status, reply));
        KvLessonClient client(service.generalBase(), *token);
        // Both calls are started while the list is built, before the first is awaited. They use
        // the two scripted paths, so POST and GET must read the same reply alike.
        for (const Pending<KvLessonAnswer>& pending : {client.logoutProbe(), client.home()}) {
            AWAIT_VALUE(answer, pending);
            QCOMPARE(answer.ok(), ok);
            QCOMPARE(answer.error(), error);
            QCOMPARE(answer.intOf("count"), count);
            // A reply that was not an object leaves an empty body behind, never the list or number
            // that came.
            QCOMPARE(answer.body().empty(), !kept);
        }
    }

    void noAnswerInTime_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<qint64>("limitMs");
        QTest::newRow("POST, 20 s") << true << KvLessonClient::kPostLimitMs;
        QTest::newRow("GET, 15 s") << false << KvLessonClient::kGetLimitMs;
    }
    // Holds a request unanswered and checks the limit to the millisecond: at limitMs - 1 there is
    // no outcome, at limitMs there is a failure. Other than the wait for arrival, no real time has
    // to pass.
    void noAnswerInTime()
    {
        QFETCH(bool, post);
        QFETCH(qint64, limitMs);
        SignedInRig rig;
        QVERIFY(rig.start());
        const QString path = post ? kSlotsClose : QStringLiteral("/api/lesson/reserves");
        rig.service->faults().script(path, Fault::never());
        KvLessonClient client(rig.service->generalBase(), rig.wsToken);
        const Pending<KvLessonAnswer> pending = post ? client.logoutProbe() : client.reserves();
        // The clock may move only once the service has the request; advanced earlier, the time
        // could pass before the client had begun to count it.
        QVERIFY(QTest::qWaitFor([&] { return rig.service->faults().count(path) == 1; }, 5000));
        rig.clock->advance(limitMs - 1);
        // Lets a timeout that fired too early show itself before the check that nothing has come.
        spinEvents();
        QVERIFY(!pending.outcome());
        rig.clock->advance(1);
        AWAIT_VALUE(answer, pending);
        QVERIFY(!answer.ok());
        QCOMPARE(answer.error(), kLessonFailure);
        QVERIFY(answer.body().empty());
    }

    // A refused connection and an address that is no valid URL must both end as an ordinary failed
    // answer, so callers need no second way of handling errors.
    void noServer()
    {
        // A port nobody listens on, and an address that is no address.
        QTcpServer closed;
        // Port 0 lets the system pick a free port; closing the server again leaves a number that
        // should have no listener.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        for (const QString& address : {base, QStringLiteral("http://exa mple")}) {
            KvLessonClient client(address, QStringLiteral("t"));
            AWAIT_VALUE(answer, client.fees());
            QVERIFY(!answer.ok());
            QCOMPARE(answer.error(), kLessonFailure);
            QVERIFY(answer.body().empty());
        }
    }

    // Values that are not text are given in their JSON form, so a list reads "[1,2]"; null and a
    // missing key both give an empty string.
    void textReaders_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QByteArray(R"("お知らせ")") << QStringLiteral("お知らせ");
        QTest::newRow("integer") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("real") << QByteArray("1.5") << QStringLiteral("1.5");
        QTest::newRow("truth value") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("list") << QByteArray("[1,2]") << QStringLiteral("[1,2]");
    }
    void textReaders()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        // The value is spliced in as raw JSON, which is why the text row carries its own quotes.
        const KvLessonAnswer answer(true, QString(), kvjson::parse(QByteArrayView("{\"message\":" + value + "}")));
        QCOMPARE(answer.textOf("message"), text);
        QCOMPARE(answer.message(), text);
        QCOMPARE(answer.textOf("missing"), QString());
    }

    // The two list readers filter differently. rows() keeps the objects and skips everything else,
    // an empty list included. textsOf() drops nothing and turns each entry into text, so a null
    // inside the list becomes "null", unlike a null field read by textOf(). A value that is not a
    // list gives no entries in either.
    void rowReaders_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("red");
        QTest::newRow("objects among others")
            << QByteArray(R"({"slots":[{"slot_id":1},3,"x",{"slot_id":2},null,[]],"message_red":["3,190円",3,null]})")
            << QStringList{R"({"slot_id":1})", R"({"slot_id":2})"} << QStringList{"3,190円", "3", "null"};
        QTest::newRow("an object, not a list") << QByteArray(R"({"slots":{"slot_id":1},"message_red":"3,190円"})")
                                               << QStringList{} << QStringList{};
        QTest::newRow("missing") << QByteArray("{}") << QStringList{} << QStringList{};
    }
    void rowReaders()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, red);
        const KvLessonAnswer answer(true, QString(), kvjson::parse(QByteArrayView(body)));
        QStringList read;
        for (const Json& row : answer.rows("slots"))
            read.append(kvjson::toQString(kvjson::dump(row)));
        QCOMPARE(read, rows);
        // Called without a key, it reads message_red.
        QCOMPARE(answer.textsOf(), red);
    }

    // The answer limits what it hands out, whatever the size of the reply: five rows, phrases or
    // characters beyond a limit must be cut off and not make the answer fail.
    void readersAreBounded()
    {
        Json body = Json::object();
        body["slots"] = Json::array();
        body["message_red"] = Json::array();
        // One loop fills both lists to kMaxRows + 5, so the phrase check holds as long as
        // kMaxPhrases is not above that number.
        for (qsizetype i = 0; i < lesson_bounds::kMaxRows + 5; ++i) {
            body["slots"].push_back(Json::object());
            body["message_red"].push_back("x");
        }
        // Plain ASCII, so bytes in the std::string and characters in the resulting QString are
        // equal in number.
        body["message"] = std::string(lesson_bounds::kMaxTextChars + 5, 'x');
        // The error is passed in by the caller and not read from the body, yet it is cut to the
        // same length as the message.
        const KvLessonAnswer answer(false, QString(lesson_bounds::kMaxTextChars + 5, u'x'), body);
        QCOMPARE(answer.rows("slots").size(), lesson_bounds::kMaxRows);
        QCOMPARE(answer.textsOf().size(), lesson_bounds::kMaxPhrases);
        QCOMPARE(answer.message().size(), lesson_bounds::kMaxTextChars);
        QCOMPARE(answer.error().size(), lesson_bounds::kMaxTextChars);
    }
};

KORVANE_TEST(TestKvLessonClient)
#include "test_kv_lesson_client.moc"
