#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/login_renewal.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QTest>

#include <memory>

class TestLoginRenewal : public QObject {
    Q_OBJECT
private slots:
    void answersTheNewWebSocketToken()
    {
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        ApiClient api(service.generalBase());
        AWAIT_VALUE(first, api.login(QStringLiteral("taro"), QStringLiteral("x")));
        const KvRelogin::Renew renew = login_renewal::renewThrough(&api);
        AWAIT_VALUE(token, renew(QStringLiteral("taro"), QStringLiteral("x")));
        QVERIFY(token);
        QVERIFY(!token->isEmpty());
        QVERIFY(token != first.wsToken);
        QCOMPARE(service.faults().count(kLogin), 2);
        // The same client: its bearer token is the new login's.
        QVERIFY(api.token());
    }

    void refusalFailsAsTheApiSaysAndNoTokenIsNone()
    {
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        ApiClient api(service.generalBase());
        const KvRelogin::Renew renew = login_renewal::renewThrough(&api);
        service.faults().script(kLogin, Fault::answerWith(401, R"({"error":"認証が必要です"})"));
        AWAIT_FAILURE(refused, renew(QStringLiteral("taro"), QStringLiteral("x")));
        QCOMPARE(refused.kind, Failure::Kind::api);
        QCOMPARE(refused.status, 401);
        service.faults().script(kLogin, Fault::answerWith(200, R"({"name":"taro"})"));
        AWAIT_VALUE(none, renew(QStringLiteral("taro"), QStringLiteral("x")));
        QVERIFY(!none);
    }

    void aGoneClientFails()
    {
        auto api = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:1"));
        const KvRelogin::Renew renew = login_renewal::renewThrough(api.get());
        api.reset();
        AWAIT_FAILURE(gone, renew(QStringLiteral("taro"), QStringLiteral("x")));
        QCOMPARE(gone.kind, Failure::Kind::transport);
    }
};

KORVANE_TEST(TestLoginRenewal)
#include "test_login_renewal.moc"
