#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "net/api/login_renewal.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"

#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Token = std::optional<QString>;

}  // namespace

// The lobby, game and study links are played here by calling the shared state directly,
// with the login flow's renewal (a login at the local service's general API).
class TestKvRelogin : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<ApiClient> _api;
    QString _w0;  // the WebSocket token of the visit's login

    FaultScript& faults() { return _service->faults(); }
    int logins() { return faults().count(kLogin); }

    KvRelogin::Renew renewal() { return login_renewal::renewThrough(_api.get()); }

    Token renewAfter(const Token& old)
    {
        const auto outcome = awaitOutcome(KvRelogin::renewAfter(old));
        return outcome && outcome->ok() ? outcome->value() : Token(QStringLiteral("<failed>"));
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
        _api = std::make_unique<ApiClient>(_service->generalBase());
        KvRelogin::end();
        AWAIT_VALUE(user, _api->login(QStringLiteral("taro"), QStringLiteral("x")));
        _w0 = *user.wsToken;
        KvRelogin::begin(renewal(), QStringLiteral("taro"), QStringLiteral("x"));
    }
    void cleanup()
    {
        KvRelogin::end();
        _api.reset();
        _service.reset();
        _clock.reset();
    }

    void oneRenewalServesEveryWaiter()
    {
        QVERIFY(KvRelogin::ready());
        QCOMPARE(KvRelogin::current(_w0), _w0);
        faults().script(kLogin, Fault::late(500));
        // The lobby link and two game links meet the expired token together.
        std::vector<Pending<Token>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(KvRelogin::renewAfter(_w0));
        QTRY_COMPARE(logins(), 2);
        _clock->advance(500);

        QSet<QString> tokens;
        for (const Pending<Token>& w : waiters) {
            AWAIT_VALUE(token, w);
            QVERIFY(token && !token->isEmpty() && *token != _w0);
            tokens.insert(*token);
        }
        QCOMPARE(tokens.size(), 1);
        const QString fresh = *tokens.begin();
        QCOMPARE(logins(), 2);
        QCOMPARE(KvRelogin::current(_w0), fresh);
        QCOMPARE(KvRelogin::current(std::nullopt), fresh);

        // A study link reporting the old token later gets the fresh one without a login.
        QCOMPARE(renewAfter(_w0), fresh);
        QCOMPARE(renewAfter(std::nullopt), fresh);
        QCOMPARE(logins(), 2);
        // The renewal logged in with the visit's credentials.
        QCOMPARE(faults().last(kLogin)->body, QByteArray(R"({"name":"taro","password":"x"})"));
    }

    void freshTokenRefusedAgainHalts()
    {
        const Token fresh = renewAfter(_w0);
        QVERIFY(fresh && *fresh != _w0);
        QCOMPARE(renewAfter(fresh), Token());
        QVERIFY(KvRelogin::halted());
        QVERIFY(KvRelogin::giveUp322());
        QVERIFY(!KvRelogin::ready());
        QCOMPARE(renewAfter(_w0), Token());
        QCOMPARE(renewAfter(QStringLiteral("other")), Token());
        QCOMPARE(logins(), 2);
        // The fresh token is still handed out to links that join.
        QCOMPARE(KvRelogin::current(_w0), fresh);
    }

    void provenTokenMayBeRenewedAgain()
    {
        const Token first = renewAfter(_w0);
        KvRelogin::passed(first);
        // Refused again within the window of its issue, even a proven token ends re-login.
        _clock->advance(KvReloginGate::kRefusedAgainMs);
        const Token second = renewAfter(first);
        QVERIFY(second && *second != *first);
        QVERIFY(!KvRelogin::halted());
        QCOMPARE(logins(), 3);
        // Passing some other token proves nothing.
        KvRelogin::passed(first);
        QCOMPARE(renewAfter(second), Token());
        QVERIFY(KvRelogin::halted());
    }

    void renewalAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("halts");
        QTest::newRow("401 refused") << 401 << QByteArray(R"({"error":"認証が必要です"})") << true;
        QTest::newRow("400 refused") << 400 << QByteArray(R"({"error":"bad"})") << true;
        QTest::newRow("499 refused") << 499 << QByteArray(R"({})") << true;
        QTest::newRow("no ws_token") << 200 << QByteArray(R"({"name":"taro","token":"t"})") << true;
        QTest::newRow("empty ws_token") << 200 << QByteArray(R"({"name":"taro","ws_token":""})") << true;
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"down"})") << false;
        QTest::newRow("unreadable") << 200 << QByteArray("<html>") << false;
    }
    void renewalAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, halts);
        faults().script(kLogin, Fault::answerWith(status, body));
        QCOMPARE(renewAfter(_w0), Token());
        QCOMPARE(KvRelogin::halted(), halts);
        QCOMPARE(KvRelogin::giveUp322(), halts);
        // Without a halt a later need-login may try again, once the spacing allows, and
        // succeeds.
        _clock->advance(KvReloginGate::kSpacingMs);
        const Token again = renewAfter(_w0);
        QCOMPARE(again.has_value(), !halts);
        QCOMPARE(logins(), halts ? 2 : 3);
    }

    // A renewal that keeps failing without a refusal (a server error) may be tried again,
    // but spaced: the first at once, each later one twice as long after the one before
    // (from 1 s up to 30 s), and no more than four in any minute.
    void renewalsAreSpacedAndCapped()
    {
        QList<qint64> startedAt;
        KvRelogin::begin(
            [&](const QString&, const QString&) {
                startedAt << _clock->monotonicMs();
                return Pending<Token>::failed(ApiException(500, QStringLiteral("down")));
            },
            QStringLiteral("taro"), QStringLiteral("x"));
        const qint64 t0 = _clock->monotonicMs();
        const QList<qint64> expected{0, 1'000, 3'000, 7'000, 60'000, 76'000, 106'000, 136'000};
        for (const qint64 at : expected) {
            const Pending<Token> renewed = KvRelogin::renewAfter(_w0);
            if (const qint64 wait = t0 + at - _clock->monotonicMs(); wait > 0) {
                _clock->advance(wait - 1);
                spinEvents();
                QVERIFY(!renewed.isDone());
                _clock->advance(1);
            }
            spinEvents();
            QVERIFY(renewed.isDone());
        }
        QList<qint64> offsets;
        for (const qint64 at : startedAt)
            offsets << at - t0;
        QCOMPARE(offsets, expected);
        QVERIFY(!KvRelogin::halted());
        // After a rest the first renewal starts at once again.
        _clock->advance(KvReloginGate::kRestMs);
        const Pending<Token> rested = KvRelogin::renewAfter(_w0);
        spinEvents();
        QVERIFY(rested.isDone());
        QCOMPARE(startedAt.size(), expected.size() + 1);
    }

    void renewalTimeOutDoesNotHalt()
    {
        faults().script(kLogin, Fault::never());
        std::optional<Outcome<Token>> outcome;
        KvRelogin::renewAfter(_w0).onDone(this, [&](const Outcome<Token>& o) { outcome = o; });
        QTRY_COMPARE(logins(), 2);
        _clock->advance(60'000);
        QTRY_VERIFY(outcome);
        QVERIFY(outcome->ok());
        QCOMPARE(outcome->value(), Token());
        QVERIFY(!KvRelogin::halted());
    }

    void newLoginLiftsTheHalt()
    {
        KvRelogin::halt();
        QVERIFY(KvRelogin::halted());
        QCOMPARE(renewAfter(_w0), Token());
        QCOMPARE(logins(), 1);

        KvRelogin::begin(renewal(), QStringLiteral("taro"), QStringLiteral("x"));
        QVERIFY(!KvRelogin::halted());
        const Token fresh = renewAfter(_w0);
        QVERIFY(fresh && *fresh != _w0);
        QCOMPARE(logins(), 2);

        KvRelogin::end();
        QVERIFY(!KvRelogin::halted());
        QVERIFY(KvRelogin::giveUp322());
        QCOMPARE(KvRelogin::current(_w0), _w0);
        QCOMPARE(renewAfter(_w0), Token());
        QCOMPARE(logins(), 2);
    }

    void endDuringRenewalDropsTheLateToken()
    {
        faults().script(kLogin, Fault::late(1000));
        std::optional<Outcome<Token>> outcome;
        KvRelogin::renewAfter(_w0).onDone(this, [&](const Outcome<Token>& o) { outcome = o; });
        QTRY_COMPARE(logins(), 2);
        KvRelogin::end();  // the member went back to the login screen
        _clock->advance(1000);
        QTRY_VERIFY(outcome);
        QVERIFY(outcome->ok());
        QCOMPARE(outcome->value(), Token());
        QCOMPARE(KvRelogin::current(_w0), _w0);
        QVERIFY(!KvRelogin::halted());
    }

    void passwords()
    {
        KvRelogin::passwordChanged(QString());
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), QStringLiteral("x"));
        KvRelogin::passwordChanged(QStringLiteral("new"));
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), QStringLiteral("new"));
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("jiro")), Token());
        QCOMPARE(KvRelogin::passwordFor(std::nullopt), Token());
        QVERIFY(renewAfter(_w0));
        QCOMPARE(faults().last(kLogin)->body, QByteArray(R"({"name":"taro","password":"new"})"));

        KvRelogin::halt();
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), Token());
        KvRelogin::end();
        KvRelogin::passwordChanged(QStringLiteral("later"));
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), Token());
    }

    void notReadyWithoutCredentials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty name") << QString() << QStringLiteral("x");
        QTest::newRow("empty password") << QStringLiteral("taro") << QString();
    }
    void notReadyWithoutCredentials()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        KvRelogin::begin(renewal(), name, password);
        QVERIFY(!KvRelogin::ready());
        QVERIFY(KvRelogin::giveUp322());
        QCOMPARE(renewAfter(_w0), Token());
        QCOMPARE(logins(), 1);
    }
};

KORVANE_TEST(TestKvRelogin)
#include "test_kv_relogin.moc"
