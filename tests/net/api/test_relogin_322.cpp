#include "net/api/kv_relogin.h"
#include "net/api/relogin_322.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <utility>

namespace {

using Token = std::optional<QString>;
using Answer = std::optional<Json>;

const QByteArray kExpiredMap = kvjson::dumpBytes(relogin_322::kvEntryExpiredResult());

QByteArray dumped(const std::optional<Json>& answer)
{
    return answer ? kvjson::dumpBytes(*answer) : QByteArray("<none>");
}

Json parsed(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

// Named, as a member type of the test class.
namespace relogin_322_test {

// A lobby link in miniature: member requests succeed only with the valid token, and a
// refused one answers (or, for typed records, sets the need-login flag) as the link does.
struct FakeLobby {
    QString valid;
    QStringList sent;  // the tokens the requests carried
    bool needLoginSeen = false;
    int renewals = 0;

    Pending<Answer> mapRequest(const Token& token)
    {
        sent << token.value_or(QStringLiteral("<none>"));
        if (token == valid)
            return Pending<Answer>::resolved(parsed(R"({"ok":true,"url":"pay"})"));
        return Pending<Answer>::resolved(parsed(R"({"ok":false,"error":"認証が必要です"})"));
    }

    Pending<std::optional<int>> stateRequest(const Token& token)
    {
        sent << token.value_or(QStringLiteral("<none>"));
        if (token == valid)
            return Pending<std::optional<int>>::resolved(30);
        needLoginSeen = true;
        return Pending<std::optional<int>>::resolved(std::nullopt);
    }

    bool takeNeedLogin() { return std::exchange(needLoginSeen, false); }
};

}  // namespace relogin_322_test

class TestRelogin322 : public QObject {
    Q_OBJECT
private:
    relogin_322_test::FakeLobby _lobby;
    ManualClock _clock;

    // A renewal that hands out "t1", "t2", … and makes the newest one valid.
    void beginWithRenewal(bool issuesValidTokens = true)
    {
        KvRelogin::begin(
            [this, issuesValidTokens](const QString&, const QString&) {
                const QString token = QStringLiteral("t%1").arg(++_lobby.renewals);
                if (issuesValidTokens)
                    _lobby.valid = token;
                return Pending<Token>::resolved(token);
            },
            QStringLiteral("taro"), QStringLiteral("x"));
    }

    Answer withRelogin(const Token& token)
    {
        const auto outcome = awaitOutcome(
            relogin_322::kvWithRelogin(this, token, [this](const Token& t) { return _lobby.mapRequest(t); }));
        return outcome && outcome->ok() ? outcome->value() : Answer(Json("<failed>"));
    }

    std::optional<int> stateWithRelogin(const Token& token)
    {
        const auto outcome = awaitOutcome(relogin_322::kvStateWithRelogin<int>(
            this, token, [this](const Token& t) { return _lobby.stateRequest(t); },
            [this] { return _lobby.takeNeedLogin(); }));
        return outcome && outcome->ok() ? outcome->value() : std::optional<int>(-1);
    }

private slots:
    void init()
    {
        _lobby = relogin_322_test::FakeLobby();
        _lobby.valid = QStringLiteral("t0");
        KvRelogin::end();
    }
    void cleanupTestCase() { KvRelogin::end(); }

    void needLoginCode_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("needLogin");
        QTest::newRow("need_login") << QByteArray(R"({"type":"error","code":"need_login"})") << true;
        QTest::newRow("other code") << QByteArray(R"({"type":"error","code":"already_online"})") << false;
        QTest::newRow("no code") << QByteArray(R"({"type":"error","error":"認証が必要です"})") << false;
        QTest::newRow("not an object") << QByteArray(R"("need_login")") << false;
    }
    void needLoginCode()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, needLogin);
        QCOMPARE(relogin_322::kvNeedLoginCode(kvjson::parse(QByteArrayView(message))), needLogin);
    }

    void needLoginResult_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("needLogin");
        QTest::newRow("need login") << QByteArray(R"({"ok":false,"error":"認証が必要です"})") << true;
        QTest::newRow("ok missing") << QByteArray(R"({"error":"認証が必要です。再度"})") << true;
        QTest::newRow("entry expired") << kvjson::dumpBytes(relogin_322::kvEntryExpiredResult()) << true;
        QTest::newRow("ok true wins") << QByteArray(R"({"ok":true,"error":"認証が必要です"})") << false;
        QTest::newRow("other error") << QByteArray(R"({"ok":false,"error":"満室です"})") << false;
        QTest::newRow("no error") << QByteArray(R"({"ok":false})") << false;
    }
    void needLoginResult()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, needLogin);
        QCOMPARE(relogin_322::kvNeedLogin(kvjson::parse(QByteArrayView(result))), needLogin);
        QVERIFY(!relogin_322::kvNeedLogin(std::nullopt));
    }

    void answerWithoutRenewal()
    {
        beginWithRenewal();
        const Answer answer = withRelogin(QStringLiteral("t0"));
        QCOMPARE(dumped(answer), QByteArray(R"({"ok":true,"url":"pay"})"));
        QCOMPARE(_lobby.sent, QStringList{"t0"});
        QCOMPARE(_lobby.renewals, 0);
    }

    void renewsOnceAndRepeats()
    {
        beginWithRenewal();
        const Answer answer = withRelogin(QStringLiteral("old"));
        QCOMPARE(dumped(answer), QByteArray(R"({"ok":true,"url":"pay"})"));
        QCOMPARE(_lobby.sent, (QStringList{"old", "t1"}));
        QCOMPARE(_lobby.renewals, 1);
        // The renewed token was reported as passed: its own expiry later renews again.
        _lobby.valid = QStringLiteral("gone");
        _clock.advance(KvReloginGate::kRefusedAgainMs);
        withRelogin(QStringLiteral("t1"));
        QCOMPARE(_lobby.renewals, 2);
        QVERIFY(!KvRelogin::halted());
    }

    void entryExpiredWhenRenewalImpossible()
    {
        // No login held: no renewal is possible.
        const Answer answer = withRelogin(QStringLiteral("old"));
        QCOMPARE(dumped(answer), kExpiredMap);
        QCOMPARE(kvjson::stringOr(*answer, "error"), kExpired);
        QCOMPARE(_lobby.sent, QStringList{"old"});
    }

    void refusedAgainHalts()
    {
        beginWithRenewal(false);
        const Answer answer = withRelogin(QStringLiteral("old"));
        QCOMPARE(dumped(answer), kExpiredMap);
        QCOMPARE(_lobby.sent, (QStringList{"old", "t1"}));
        QVERIFY(KvRelogin::halted());
        QVERIFY(KvRelogin::giveUp322());
        // From now on every need-login answer is the entry-expired map, without renewal.
        QCOMPARE(dumped(withRelogin(QStringLiteral("old"))), kExpiredMap);
        QCOMPARE(_lobby.renewals, 1);
    }

    void noAnswerIsNone()
    {
        beginWithRenewal();
        const auto outcome = awaitOutcome(relogin_322::kvWithRelogin(
            this, QStringLiteral("t0"), [](const Token&) { return Pending<Answer>::failed(Failure::timeout()); }));
        QVERIFY(outcome && outcome->ok());
        QCOMPARE(dumped(outcome->value()), QByteArray("<none>"));
    }

    void stateRenewsOnNeedLogin()
    {
        beginWithRenewal();
        _lobby.needLoginSeen = true;  // stale, from an earlier request: dropped first
        QCOMPARE(stateWithRelogin(QStringLiteral("t0")), 30);
        QCOMPARE(_lobby.renewals, 0);

        QCOMPARE(stateWithRelogin(QStringLiteral("old")), 30);
        QCOMPARE(_lobby.sent, (QStringList{"t0", "old", "t1"}));
        QCOMPARE(_lobby.renewals, 1);
    }

    void stateFailureWithoutNeedLoginIsNone()
    {
        beginWithRenewal();
        const auto outcome = awaitOutcome(relogin_322::kvStateWithRelogin<int>(
            this, QStringLiteral("t0"), [](const Token&) { return Pending<std::optional<int>>::resolved(std::nullopt); },
            [] { return false; }));
        QVERIFY(outcome && outcome->ok());
        QCOMPARE(outcome->value(), std::optional<int>());
        QCOMPARE(_lobby.renewals, 0);
    }

    void stateRefusedAgainHalts()
    {
        beginWithRenewal(false);
        QCOMPARE(stateWithRelogin(QStringLiteral("old")), std::optional<int>());
        QCOMPARE(_lobby.sent, (QStringList{"old", "t1"}));
        QVERIFY(KvRelogin::halted());
    }

    void statePassesTheCurrentToken()
    {
        beginWithRenewal();
        QCOMPARE(stateWithRelogin(QStringLiteral("old")), 30);
        // A later request with the login token goes out with the renewed one.
        QCOMPARE(stateWithRelogin(QStringLiteral("old")), 30);
        QCOMPARE(_lobby.sent, (QStringList{"old", "t1", "t1"}));
    }
};

KORVANE_TEST(TestRelogin322)
#include "test_relogin_322.moc"
