#include "localservice/local_service.h"
#include "net/api/http_call.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

class TestHttpCall : public QObject {
    Q_OBJECT
private slots:
    void utf8Body_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("utf8");
        const QByteArray game = QStringLiteral("対局").toUtf8();
        QTest::newRow("no content type") << QByteArray() << game << game;
        QTest::newRow("json without charset") << QByteArray("application/json") << game << game;
        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=UTF-8") << game << game;
        QTest::newRow("latin-1") << QByteArray("application/json; charset=ISO-8859-1") << QByteArray("\xe9")
                                 << QByteArray("\xc3\xa9");
        QTest::newRow("quoted shift_jis") << QByteArray("text/plain;charset=\"Shift_JIS\"")
                                          << QByteArray("\x91\xce\x8b\xc7") << game;
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-none") << game << game;
    }
    void utf8Body()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, utf8);
        QCOMPARE(http_call::utf8Body({200, body, contentType}), utf8);
    }

    void repliesWhateverTheStatus()
    {
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        service.faults().script(kLogin, Fault::answerWith(418, "teapot", "text/plain; charset=utf-8"), -1);
        QNetworkAccessManager nam;
        for (int i = 0; i < 2; ++i) {
            AWAIT_VALUE(reply, http_call::post(nam, QUrl(service.generalBase() + kLogin), {{"X-Probe", "1"}}, "{}", 1000));
            QCOMPARE(reply.status, 418);
            QCOMPARE(reply.body, QByteArray("teapot"));
            QCOMPARE(reply.contentType, QByteArray("text/plain; charset=utf-8"));
        }
        QCOMPARE(service.faults().last(kLogin)->header("X-Probe"), QByteArray("1"));
    }

    // The service may still answer after the client gave up and went: it must not write
    // to the gone connection.
    void lateAnswerAfterTheClientLeft()
    {
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        service.faults().script(kLogin, Fault::late(20'000));
        auto nam = std::make_unique<QNetworkAccessManager>();
        const Pending<http_call::Reply> call =
            http_call::post(*nam, QUrl(service.generalBase() + kLogin), {}, R"({"name":"a","password":"b"})", 10'000);
        QTRY_COMPARE(service.faults().count(kLogin), 1);
        clock.advance(10'000);
        AWAIT_FAILURE(failure, call);
        QCOMPARE(failure.kind, Failure::Kind::timeout);
        nam.reset();
        QTest::qWait(50);  // lets the service see the connection close
        clock.advance(10'000);
        QCOMPARE(clock.pendingTimers(), 0);
    }
};

KORVANE_TEST(TestHttpCall)
#include "test_http_call.moc"
