/*
 * Checks that KvReportClient sends a report to the community service and reduces whatever happens
 * to a single bool. The payload comes from kvReportPayload(), so the request body shows the real
 * building and sending together. Each test makes its own client, since address and token are what
 * vary, and sent() waits for the result. Replies are scripted through the rig's FaultScript, and
 * the time limit runs on the rig's clock.
 */
#include "localservice/local_service.h"
#include "net/community/kv_report_client.h"
#include "net/community/report_client_314.h"
#include "support/await_outcome.h"
#include "support/signed_in_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

const QString kReport = QStringLiteral("/api/community/report");

}  // namespace

class TestKvReportClient : public QObject {
    Q_OBJECT
private:
    SignedInRig _rig;

    FaultScript& faults() { return _rig.service->faults(); }

    // The blanks around the values are deliberate: sendsTheReportWithTheWebSocketToken() expects
    // them gone from the body, " jiro " having become "jiro".
    Json payload() const
    {
        return report_client_314::kvReportPayload(QStringLiteral(" ひどい "), {QStringLiteral(" jiro "), QStringLiteral("ばか")},
                                                  QStringLiteral("lobby"), QStringLiteral(" 公式対局室 "));
    }

    // True only if an outcome came, it is ok and it holds true. A timeout, an error and a plain
    // false look alike here, so noAnswerWithinFifteenSeconds() reads the outcome itself.
    bool sent(KvReportClient& client)
    {
        const auto outcome = awaitOutcome(client.send(payload()));
        return outcome && outcome->ok() && outcome->value();
    }

private slots:
    void init()
    {
        QVERIFY(_rig.start());
    }
    void cleanup() { _rig.stop(); }

    void sendsTheReportWithTheWebSocketToken()
    {
        KvReportClient client(_rig.service->generalBase(), _rig.wsToken);
        QVERIFY(sent(client));
        const std::optional<LocalRequest> request = faults().last(kReport);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request->header("Authorization"), "Bearer " + _rig.wsToken.toUtf8());
        QCOMPARE(request->body, QByteArray(R"({"place":"lobby","spot":"公式対局室","target":"jiro","text":"ばか","note":"ひどい"})"));
        // Looks into the service's own store, which shows that the report was accepted and not
        // merely received.
        QCOMPARE(_rig.service->community().reports().size(), 1);
    }

    void falseAtOnceWithoutAddressOrToken_data()
    {
        QTest::addColumn<bool>("withBase");
        // Optional, because an absent token and an empty one are separate cases, and both must
        // stop the report.
        QTest::addColumn<std::optional<QString>>("token");
        QTest::newRow("no address") << false << std::optional<QString>(QStringLiteral("t"));
        QTest::newRow("no token") << true << std::optional<QString>();
        QTest::newRow("empty token") << true << std::optional<QString>(QString());
    }
    void falseAtOnceWithoutAddressOrToken()
    {
        QFETCH(bool, withBase);
        QFETCH(std::optional<QString>, token);
        KvReportClient client(withBase ? _rig.service->generalBase() : QString(), token);
        QVERIFY(!sent(client));
        // A count of 0 shows that the false came from the client itself, before anything was sent.
        QCOMPARE(faults().count(kReport), 0);
    }

    // Needs both status 200 and the boolean true. 201 is already a failure, unlike
    // KvCommunityClient::post(), which accepts "ok" even under status 500.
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
        KvReportClient client(_rig.service->generalBase(), _rig.wsToken);
        QCOMPARE(sent(client), result);
    }

    // No reply is scripted, so the service itself turns the token down.
    void refusedTokenIsFalse()
    {
        KvReportClient client(_rig.service->generalBase(), QStringLiteral("not-a-token"));
        QVERIFY(!sent(client));
    }

    void noAnswerWithinFifteenSeconds()
    {
        faults().script(kReport, Fault::never());
        KvReportClient client(_rig.service->generalBase(), _rig.wsToken);
        std::optional<Outcome<bool>> outcome;
        client.send(payload()).onDone(this, [&](const Outcome<bool>& o) { outcome = o; });
        // The clock may move only once the request is under way.
        QTRY_COMPARE(faults().count(kReport), 1);
        // One millisecond short of the limit: 14,999 must bring nothing, 15,000 the result.
        _rig.clock->advance(14'999);
        // Gives an early callback real time to show up before the check that there was none.
        QTest::qWait(20);
        QVERIFY(!outcome);
        _rig.clock->advance(1);
        QTRY_VERIFY(outcome);
        // Running out of time is a normal outcome with the value false, not a failed one.
        QVERIFY(outcome->ok());
        QCOMPARE(outcome->value(), false);
    }
};

KORVANE_TEST(TestKvReportClient)
#include "test_kv_report_client.moc"
