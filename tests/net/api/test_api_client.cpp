/*
 * Runs ApiClient against a local HTTP service and checks what it sends, what it reads and which
 * kind of failure comes out when a reply is bad, late or missing. Each test gets a fresh clock and
 * service from init; a fault scripted for a path replaces the service's own answer there, and the
 * requests received are looked up afterwards with last and count. A login leaves its token in the
 * client and the standings request then carries it, which is why some tests log in first. The cost
 * test serves its replies through HostileReplies instead.
 */
#include "localservice/local_service.h"
#include "net/api/api_bounds.h"
#include "net/api/api_client.h"
#include "net/api/http_call.h"
#include "support/await_outcome.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"
#include "util/text/net_error_text_322.h"

#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString kStandings = QStringLiteral("/api/mobile/standings");

// A reply just under the greatest size taken.
constexpr qsizetype kApiReplyBytes = http_call::kMaxReplyBytes - 1024;

// A reply of that size whose list holds as many elements as fit.
QByteArray apiFlood(const QByteArray& head, const QByteArray& item, const QByteArray& tail)
{
    return floodMessage(head, item, tail, kApiReplyBytes);
}

}  // namespace

class TestApiClient : public QObject {
    Q_OBJECT
private:
    // Handed to nobody: while it lives, the client's limit and the service's late answers wait for
    // advance() instead of real time. It is made before the service and goes after it.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;

    FaultScript& faults() { return _service->faults(); }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
    }
    void cleanup()
    {
        _service.reset();
        _clock.reset();
    }

    void loginReadsTheMemberRecord()
    {
        ApiClient api(_service->generalBase());
        QVERIFY(!api.token());
        AWAIT_VALUE(user, api.login(QStringLiteral("taro"), QStringLiteral(" x ")));

        QCOMPARE(user.name, QStringLiteral("taro"));
        QCOMPARE(user.id, 1);
        QCOMPARE(user.memberType, QStringLiteral("regular"));
        QCOMPARE(user.nickname, QStringLiteral("taro"));
        QVERIFY(user.wsToken && !user.wsToken->isEmpty());
        QVERIFY(!user.mustChangePassword);
        QCOMPARE(user.desktopLatest, 20261028);
        QCOMPARE(user.desktopMin, 20261028);
        QVERIFY(!user.desktopNotice && !user.desktopBlock);
        QVERIFY(!user.mustDeclareRank);
        QCOMPARE(user.declareRankChoices.size(), 3);
        QCOMPARE(user.declareRankChoices[2], (KvRankChoice{30, QStringLiteral("初段"), QStringLiteral("1級")}));
        // One reply brings two tokens: the record keeps wsToken, the client keeps the one for its
        // requests, and they must not be the same text.
        QVERIFY(api.token() && !api.token()->isEmpty() && api.token() != user.wsToken);

        // Exactly the body and headers of the login: keys in order, texts as typed, no bearer.
        const std::optional<LocalRequest> sent = faults().last(kLogin);
        QVERIFY(sent);
        QCOMPARE(sent->method, QByteArray("POST"));
        QCOMPARE(sent->body, QByteArray(R"({"name":"taro","password":" x "})"));
        QCOMPARE(sent->header("Content-Type"), QByteArray("application/json"));
        QVERIFY(sent->header("Authorization").isNull());
    }

    void standingsCarryTheLoginToken()
    {
        ApiClient api(_service->generalBase());
        AWAIT_VALUE(user, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        // hanako logs in through a client of her own, after taro: the request below must still
        // carry the token of the client that asks, not that of the latest login.
        AWAIT_VALUE(hanako, ApiClient(_service->generalBase()).login(QStringLiteral("hanako"), QStringLiteral("y")));
        Q_UNUSED(user);
        Q_UNUSED(hanako);
        AWAIT_VALUE(rows, api.standings());

        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (StandingRow{1, 11, 6, 1}));
        QCOMPARE(rows[1], (StandingRow{2, 12, 7, 0}));
        const std::optional<LocalRequest> sent = faults().last(kStandings);
        QCOMPARE(sent->method, QByteArray("GET"));
        QCOMPARE(sent->header("Authorization"), "Bearer " + api.token()->toUtf8());
        QCOMPARE(sent->header("Content-Type"), QByteArray("application/json"));
    }

    void standingsRowsReadLeniently()
    {
        ApiClient api(_service->generalBase());
        // Both elements become rows: the text "12" counts as 12 wins, missing fields are 0, and
        // "x", no object at all, gives a row of zeros instead of failing the list.
        faults().script(kStandings, Fault::answerWith(200, R"({"standings":[{"user_id":7,"wins":"12"},"x"]})"));
        AWAIT_VALUE(rows, api.standings());
        QCOMPARE(rows, (QList<StandingRow>{{7, 12, 0, 0}, {0, 0, 0, 0}}));
    }

    void loginWithoutTokenSendsNoBearer()
    {
        ApiClient api(_service->generalBase());
        // The name is enough for a login to succeed; without a token in the reply the client holds
        // none.
        faults().script(kLogin, Fault::answerWith(200, R"({"name":"taro","ws_token":"w"})"));
        AWAIT_VALUE(user, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        QCOMPARE(user.wsToken, QStringLiteral("w"));
        QVERIFY(!api.token());

        // Nothing is scripted for this path, so the service itself sees a request without a bearer
        // and refuses it with 401.
        AWAIT_FAILURE(refused, api.standings());
        QCOMPARE(refused, ApiException(401, QStringLiteral("認証が必要です")));
        QVERIFY(faults().last(kStandings)->header("Authorization").isNull());
    }

    void refusedLoginOfTheService()
    {
        ApiClient api(_service->generalBase());
        // An empty password is turned down by the service itself, with no fault scripted; only the
        // presence of Japanese is checked, not the wording.
        AWAIT_FAILURE(failure, api.login(QStringLiteral("taro"), QString()));
        QCOMPARE(failure.kind, Failure::Kind::api);
        QCOMPARE(failure.status, 401);
        QVERIFY(net_error_text_322::kvHasJapanese(failure.text));
        QVERIFY(!api.token());
    }

    // A login whose reply cannot be read changes nothing: the next request still carries
    // the token of the last good login.
    void unreadableLoginKeepsTheFormerToken_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The stray token would stay behind if the client took it before the whole record was
        // read.
        QTest::newRow("no name") << QByteArray(R"({"token":"stray"})");
        QTest::newRow("name not text") << QByteArray(R"({"name":5,"token":"stray"})");
        QTest::newRow("slot not number") << QByteArray(R"({"name":"taro","token":"stray","slot":"3"})");
        // A null taken too early would clear the former token rather than replace it.
        QTest::newRow("null token, no name") << QByteArray(R"({"token":null})");
    }
    void unreadableLoginKeepsTheFormerToken()
    {
        QFETCH(QByteArray, body);
        ApiClient api(_service->generalBase());
        AWAIT_VALUE(user, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        Q_UNUSED(user);
        const std::optional<QString> good = api.token();
        QVERIFY(good);

        faults().script(kLogin, Fault::answerWith(200, body));
        AWAIT_FAILURE(failure, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        QCOMPARE(failure.kind, Failure::Kind::decode);
        QCOMPARE(api.token(), good);
        // The service answers this one itself, so the kept token is shown to be still accepted,
        // not just still stored.
        AWAIT_VALUE(rows, api.standings());
        Q_UNUSED(rows);
        QCOMPARE(faults().last(kStandings)->header("Authorization"), "Bearer " + good->toUtf8());
    }

    void httpFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Japanese from the service is shown as it stands, unknown_op becomes the text of kUpdate,
        // and the other bodies here give kUnreachable; the status is kept in each case.
        QTest::newRow("401 japanese") << 401 << QByteArray(R"({"error":"認証が必要です"})") << QStringLiteral("認証が必要です");
        QTest::newRow("500 latin") << 500 << QByteArray(R"({"error":"Internal Server Error"})") << kUnreachable;
        QTest::newRow("400 unknown_op") << 400 << QByteArray(R"({"error":"unknown_op"})") << kUpdate;
        QTest::newRow("403 without error") << 403 << QByteArray(R"({"detail":"x"})") << kUnreachable;
        // An error status with no body is still an api failure that carries its status, while an
        // empty body with 200 is a decode failure.
        QTest::newRow("404 empty body") << 404 << QByteArray() << kUnreachable;
        QTest::newRow("429 number error") << 429 << QByteArray(R"({"error":429})") << kUnreachable;
    }
    void httpFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        ApiClient api(_service->generalBase());
        faults().script(kLogin, Fault::answerWith(status, body));
        AWAIT_FAILURE(failure, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        QCOMPARE(failure, ApiException(status, text));
        // The status goes only into toString: for the first row it reads API(401) and the text,
        // while netErrorText gives the text alone.
        QCOMPARE(failure.toString(), QStringLiteral("API(%1): %2").arg(status).arg(text));
        QCOMPARE(net_error_text_322::netErrorText(failure), text);
    }

    void unreadableReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("login empty body") << kLogin << 200 << QByteArray();
        QTest::newRow("login html") << kLogin << 200 << QByteArray("<html>ok</html>");
        QTest::newRow("login list") << kLogin << 200 << QByteArray("[1]");
        QTest::newRow("login name not text") << kLogin << 200 << QByteArray(R"({"name":5})");
        QTest::newRow("login token not text") << kLogin << 200 << QByteArray(R"({"name":"a","token":5})");
        QTest::newRow("login slot not number") << kLogin << 200 << QByteArray(R"({"name":"a","slot":"3"})");
        // The error status does not help here: a body that is no JSON makes it a decode failure,
        // not an api one with 502.
        QTest::newRow("login 502 html") << kLogin << 502 << QByteArray("<html>Bad Gateway</html>");
        QTest::newRow("standings empty body") << kStandings << 200 << QByteArray();
        QTest::newRow("standings not list") << kStandings << 200 << QByteArray(R"({"standings":{}})");
    }
    void unreadableReplies()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ApiClient api(_service->generalBase());
        faults().script(path, Fault::answerWith(status, body, "text/html"));
        // Both arms must give one type, so the rows of standings are mapped to an empty ApiUser;
        // its content is not looked at, because a success fails the check that follows.
        const auto outcome = awaitOutcome(path == kLogin ? api.login(QStringLiteral("a"), QStringLiteral("x"))
                                                         : api.standings().map(this, [](const QList<StandingRow>&) {
                                                               return ApiUser();
                                                           }));
        QVERIFY(outcome && !outcome->ok());
        QCOMPARE(outcome->failure().kind, Failure::Kind::decode);
        QCOMPARE(net_error_text_322::netErrorText(outcome->failure()), kUnreachable);
    }

    void silentServerTimesOutAfterSixtySeconds()
    {
        ApiClient api(_service->generalBase());
        faults().script(kLogin, Fault::never());
        std::optional<Outcome<ApiUser>> outcome;
        api.login(QStringLiteral("taro"), QStringLiteral("x")).onDone(this, [&](const Outcome<ApiUser>& o) { outcome = o; });
        QTRY_COMPARE(faults().count(kLogin), 1);

        // One millisecond short of 60 000. The real wait of 50 ms gives an outcome that came too
        // early time to show; the single step after it then reaches the limit.
        _clock->advance(59'999);
        QTest::qWait(50);
        QVERIFY(!outcome);
        _clock->advance(1);
        QTRY_VERIFY(outcome);
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, Failure::Kind::timeout);
        QCOMPARE(net_error_text_322::netErrorText(outcome->failure()), kUnreachable);
    }

    void lateAnswerWithinTheLimitArrives()
    {
        ApiClient api(_service->generalBase());
        faults().script(kLogin, Fault::late(30'000));
        std::optional<Outcome<ApiUser>> outcome;
        api.login(QStringLiteral("taro"), QStringLiteral("x")).onDone(this, [&](const Outcome<ApiUser>& o) { outcome = o; });
        QTRY_COMPARE(faults().count(kLogin), 1);
        // Half the client's 60 000 ms: the step releases the service's answer while the limit
        // still has 30 000 to run.
        _clock->advance(30'000);
        QTRY_VERIFY(outcome);
        QVERIFY(outcome->ok());
        QCOMPARE(outcome->value().name, QStringLiteral("taro"));
    }

    // Replies of the greatest size taken, filled with as many elements as fit: rows past
    // their bound, or values past the budget of a reply, fail to decode as a list of the
    // wrong kind does, at little cost; as many rows as the bound allows read whole.
    void standingsCostLittle_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");  // -1: a decoding failure
        const int bound = int(api_bounds::kStandingRows);
        QTest::newRow("flood of empty rows") << apiFlood(R"({"standings":[)", "{}", "]}") << -1;
        // The bound is inclusive: exactly bound rows are read whole, and one more fails the reply
        // instead of being cut off.
        QTest::newRow("rows at the bound") << listMessage(R"({"standings":[)", "{}", bound, "]}") << bound;
        QTest::newRow("one row past") << listMessage(R"({"standings":[)", "{}", bound + 1, "]}") << -1;
        // The standings are a valid empty list; it is the values under a key that is not read that
        // use up the reply's budget.
        QTest::newRow("values nobody reads") << apiFlood(R"({"standings":[],"more":[)", "[]", "]}") << -1;
    }
    void standingsCostLittle()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        HostileReplies replies;
        QVERIFY(replies.listening());
        ApiClient api(replies.base());
        const auto ask = [&api] { return api.standings(); };
        // Nearly the size of the flood but with only a few values, so the comparison shows what
        // the values cost. The text before the run of x takes 21 bytes and the end 2; of the 64
        // set aside 41 are left over, and the body stays that far below kApiReplyBytes.
        const QByteArray plainBody = "{\"standings\":[],\"x\":\"" + QByteArray(kApiReplyBytes - 64, 'x') + "\"}";
        Yardstick turns("a plain reply of the bound's size", Yardstick::kPlainMessage);
        decltype(replies.serve(body, ask)) outcome;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            const auto plain = replies.serve(plainBody, ask);
            QVERIFY(plain && plain->ok());
            // The cost is read before the next serve, which brings its own. Plain and tested
            // replies alternate so that both meet the machine in about the same state.
            turns.yardstick(replies.cost().longestTurnMs());
            outcome = replies.serve(body, ask);
            turns.work(replies.cost().longestTurnMs());
            QVERIFY2(replies.cost().grewWithinLimit(), replies.cost().figures());
        }
        QVERIFY2(turns.holds(), turns.figures());
        QVERIFY(outcome);
        QCOMPARE(outcome->ok() ? int(outcome->value().size()) : -1, rows);
        if (!outcome->ok())
            QCOMPARE(outcome->failure().kind, Failure::Kind::decode);
    }

    void noServerIsATransportFailure()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port; closing the server leaves a port with nobody
        // listening, so the login fails in transport and not by the time limit.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        ApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(port));
        AWAIT_FAILURE(failure, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        QCOMPARE(failure.kind, Failure::Kind::transport);
        QCOMPARE(net_error_text_322::netErrorText(failure), kUnreachable);
    }
};

KORVANE_TEST(TestApiClient)
#include "test_api_client.moc"
