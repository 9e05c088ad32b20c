#include "localservice/local_service.h"
#include "net/community/kv_report_client.h"
#include "net/community/report_client_314.h"
#include "support/await_outcome.h"
#include "support/signed_in.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

const QString kReport = QStringLiteral("/api/community/report");

}  // namespace

class TestKvReportClient : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    QString _wsToken;

    FaultScript& faults() { return _service->faults(); }

    Json payload() const
    {
        return report_client_314::kvReportPayload(QStringLiteral(" ひどい "), {QStringLiteral(" jiro "), QStringLiteral("ばか")},
                                                  QStringLiteral("lobby"), QStringLiteral(" 公式対局室 "));
    }

    bool sent(KvReportClient& client)
    {
        const auto outcome = awaitOutcome(client.send(payload()));
        return outcome && outcome->ok() && outcome->value();
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        const std::optional<QString> token = startSignedIn(*_service);
        QVERIFY(token);
        _wsToken = *token;
    }
    void cleanup()
    {
        _service.reset();
        _clock.reset();
    }

    void sendsTheReportWithTheWebSocketToken()
    {
        KvReportClient client(_service->generalBase(), _wsToken);
        QVERIFY(sent(client));
        const std::optional<LocalRequest> request = faults().last(kReport);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request->header("Authorization"), "Bearer " + _wsToken.toUtf8());
        QCOMPARE(request->body, QByteArray(R"({"place":"lobby","spot":"公式対局室","target":"jiro","text":"ばか","note":"ひどい"})"));
        QCOMPARE(_service->community().reports().size(), 1);
    }

    void falseAtOnceWithoutAddressOrToken_data()
    {
        QTest::addColumn<bool>("withBase");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::newRow("no address") << false << std::optional<QString>(QStringLiteral("t"));
        QTest::newRow("no token") << true << std::optional<QString>();
        QTest::newRow("empty token") << true << std::optional<QString>(QString());
    }
    void falseAtOnceWithoutAddressOrToken()
    {
        QFETCH(bool, withBase);
        QFETCH(std::optional<QString>, token);
        KvReportClient client(withBase ? _service->generalBase() : QString(), token);
        QVERIFY(!sent(client));
        QCOMPARE(faults().count(kReport), 0);
    }

    void onlyOkTrueWithStatus200_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::newRow("200 ok") << 200 << QByteArray(R"({"ok":true})") << true;
        QTest::newRow("200 ok false") << 200 << QByteArray(R"({"ok":false})") << false;
        QTest::newRow("201 ok") << 201 << QByteArray(R"({"ok":true})") << false;
        QTest::newRow("200 ok as text") << 200 << QByteArray(R"({"ok":"true"})") << false;
        QTest::newRow("200 not json") << 200 << QByteArray("<html>ok</html>") << false;
        QTest::newRow("500 ok") << 500 << QByteArray(R"({"ok":true})") << false;
    }
    void onlyOkTrueWithStatus200()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        faults().script(kReport, Fault::answerWith(status, reply));
        KvReportClient client(_service->generalBase(), _wsToken);
        QCOMPARE(sent(client), result);
    }

    void refusedTokenIsFalse()
    {
        KvReportClient client(_service->generalBase(), QStringLiteral("not-a-token"));
        QVERIFY(!sent(client));
    }

    void noAnswerWithinFifteenSeconds()
    {
        faults().script(kReport, Fault::never());
        KvReportClient client(_service->generalBase(), _wsToken);
        std::optional<Outcome<bool>> outcome;
        client.send(payload()).onDone(this, [&](const Outcome<bool>& o) { outcome = o; });
        QTRY_COMPARE(faults().count(kReport), 1);
        _clock->advance(14'999);
        QTest::qWait(20);
        QVERIFY(!outcome);
        _clock->advance(1);
        QTRY_VERIFY(outcome);
        QVERIFY(outcome->ok());
        QCOMPARE(outcome->value(), false);
    }
};

KORVANE_TEST(TestKvReportClient)
#include "test_kv_report_client.moc"
