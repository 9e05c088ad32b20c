#include "localservice/local_service.h"
#include "net/lesson/kv_lesson_client.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

namespace {

const QString kSlotsClose = QStringLiteral("/api/lesson/slots/close");
const QString kLessonFailure = QStringLiteral("通信の具合をお確かめください。");

}  // namespace

class TestKvLessonClient : public QObject {
    Q_OBJECT
private slots:
    void probeThenClose()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        service.lessons().setTodaySlots(1, 3, 2, true);
        KvLessonClient client(service.generalBase() + u'/', *token);

        AWAIT_VALUE(probe, client.logoutProbe());
        QVERIFY(probe.ok());
        QCOMPARE(probe.error(), QString());
        QCOMPARE(probe.intOf("count"), 3);
        QCOMPARE(probe.intOf("advice"), 1);
        QCOMPARE(probe.intOf("waiting"), 2);
        std::optional<LocalRequest> sent = service.faults().last(kSlotsClose);
        QCOMPARE(sent->body, QByteArray(R"({"scope":"logout","probe":1})"));
        QCOMPARE(sent->header("Authorization"), "Bearer " + token->toUtf8());
        QCOMPARE(sent->header("Content-Type"), QByteArray("application/json"));
        // The probe closed nothing.
        QCOMPARE(service.lessons().todaySlots(1), 3);

        AWAIT_VALUE(closed, client.logoutClose());
        QVERIFY(closed.ok());
        QCOMPARE(service.faults().last(kSlotsClose)->body, QByteArray(R"({"scope":"logout"})"));
        QCOMPARE(service.lessons().todaySlots(1), 0);
    }

    void withoutTokenNoAuthorization()
    {
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        KvLessonClient client(service.generalBase(), QString());
        AWAIT_VALUE(probe, client.logoutProbe());
        QVERIFY(!probe.ok());
        QCOMPARE(probe.error(), QStringLiteral("ログインの有効期限が切れました。"));
        QVERIFY(service.faults().last(kSlotsClose)->header("Authorization").isNull());
    }

    void baseAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://k.example" << "https://k.example/api/lesson/slots/close";
        QTest::newRow("one slash") << "https://k.example/" << "https://k.example/api/lesson/slots/close";
        QTest::newRow("two slashes") << "https://k.example//" << "https://k.example//api/lesson/slots/close";
    }
    void baseAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QCOMPARE(KvLessonClient(base, QString()).urlOf(kSlotsClose), url);
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("count");
        QTest::newRow("500 with ok") << 500 << QByteArray(R"({"ok":true,"count":"  12 "})") << true << QString()
                                     << qint64(12);
        QTest::newRow("ok as 1") << 200 << QByteArray(R"({"ok":1,"count":2})") << false << kLessonFailure << qint64(2);
        QTest::newRow("error as a number") << 200 << QByteArray(R"({"ok":false,"error":404})") << false
                                           << QStringLiteral("404") << qint64(0);
        QTest::newRow("empty error") << 200 << QByteArray(R"({"ok":false,"error":""})") << false << QString()
                                     << qint64(0);
        QTest::newRow("count with a unit") << 200 << QByteArray(R"({"ok":true,"count":"12円"})") << true << QString()
                                           << qint64(0);
        QTest::newRow("count as a real") << 200 << QByteArray(R"({"ok":true,"count":12.0})") << true << QString()
                                         << qint64(0);
        QTest::newRow("a list") << 200 << QByteArray("[]") << false << kLessonFailure << qint64(0);
        QTest::newRow("html") << 200 << QByteArray("<html></html>") << false << kLessonFailure << qint64(0);
        QTest::newRow("empty body") << 200 << QByteArray() << false << kLessonFailure << qint64(0);
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(qint64, count);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        service.faults().script(kSlotsClose, Fault::answerWith(status, reply));
        KvLessonClient client(service.generalBase(), *token);
        AWAIT_VALUE(answer, client.logoutProbe());
        QCOMPARE(answer.ok(), ok);
        QCOMPARE(answer.error(), error);
        QCOMPARE(answer.intOf("count"), count);
    }

    void noAnswerWithinTwentySeconds()
    {
        ManualClock clock;
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        service.faults().script(kSlotsClose, Fault::never());
        KvLessonClient client(service.generalBase(), *token);
        const Pending<KvLessonAnswer> probe = client.logoutProbe();
        QVERIFY(QTest::qWaitFor([&] { return service.faults().count(kSlotsClose) == 1; }, 5000));
        clock.advance(KvLessonClient::kPostLimitMs - 1);
        spinEvents();
        QVERIFY(!probe.outcome());
        clock.advance(1);
        AWAIT_VALUE(answer, probe);
        QVERIFY(!answer.ok());
        QCOMPARE(answer.error(), kLessonFailure);
        QVERIFY(answer.body().empty());
    }
};

KORVANE_TEST(TestKvLessonClient)
#include "test_kv_lesson_client.moc"
