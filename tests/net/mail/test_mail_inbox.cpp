/*
 * Runs a mail client against a real service on the local host and checks how inbox replies become
 * counts and messages. A reply comes either from messages delivered into the service's own inbox
 * or from a body scripted for the inbox path. The inbox call needs the bearer token from a login,
 * so the tests log in first, except the one that expects a refusal. Clock, service and client are
 * rebuilt around every test and data row.
 */
#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <memory>

namespace {

const QString kInbox = QStringLiteral("/api/mail/inbox");

}  // namespace

class TestMailInbox : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<MailAnticipationClient> _mail;

    bool loggedIn()
    {
        // An empty outcome counts as a failed login, because it is tested before ok() is read.
        const auto outcome = awaitOutcome(_mail->login(QStringLiteral("taro"), QStringLiteral("pw")));
        return outcome && outcome->ok();
    }

private slots:
    void init()
    {
        // The relogin state is reached through the class, not through a member here, so resetting
        // the members would not clear it. It is ended on both sides of a test to keep one from
        // affecting the next.
        KvRelogin::end();
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        // Listening comes before the client is built, since the client takes its base address from
        // the service.
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
        _mail = std::make_unique<MailAnticipationClient>(_service->mailBase());
    }
    void cleanup()
    {
        // Torn down in reverse order of creation, so the client is gone before the service it
        // talks to.
        _mail.reset();
        _service.reset();
        _clock.reset();
        KvRelogin::end();
    }

    void theMembersInbox()
    {
        QVERIFY(loggedIn());
        MailInbox& inbox = _service->mailInbox();
        inbox.deliver(QStringLiteral("太郎 花"), QStringLiteral("事務局"), QStringLiteral("お知らせ"), true, true);
        inbox.deliver(QStringLiteral("太郎 花"), QStringLiteral("次郎"), QStringLiteral("対局#3"), false, false);
        // Addressed to another member, so it must add neither to the unread count nor to the list.
        inbox.deliver(QStringLiteral("次郎"), QStringLiteral("事務局"), QStringLiteral("よそ"), true, true);

        AWAIT_VALUE(box, _mail->inboxData(QStringLiteral("太郎 花")));
        QCOMPARE(box.unread, 1);
        QCOMPARE(box.messages.size(), 2);
        // Newest first: the message delivered second stands at index 0.
        QCOMPARE(box.messages.at(0).from, QStringLiteral("次郎"));
        QVERIFY(!box.messages.at(0).unread && !box.messages.at(0).personal);
        QCOMPARE(box.messages.at(1).from, QStringLiteral("事務局"));
        QVERIFY(box.messages.at(1).unread && box.messages.at(1).personal);

        // The name travels encoded as one query component, with the bearer token.
        const std::optional<LocalRequest> sent = _service->faults().last(kInbox);
        QCOMPARE(sent->method, QByteArray("GET"));
        // Three kanji of three UTF-8 bytes each give nine escapes, and the space becomes %20, not
        // a plus sign.
        QCOMPARE(sent->query, QStringLiteral("user=%E5%A4%AA%E9%83%8E%20%E8%8A%B1"));
        QCOMPARE(sent->header("Authorization"), "Bearer " + _mail->token().value_or(QString()).toUtf8());
    }

    void readsLeniently_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("messages");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<int>("office");
        QTest::newRow("empty object") << QByteArray("{}") << 0 << qint64(0) << 0;
        QTest::newRow("unread as text") << QByteArray(R"({"unread":" 4 "})") << 0 << qint64(4) << 0;
        QTest::newRow("unread unreadable") << QByteArray(R"({"unread":"多い"})") << 0 << qint64(0) << 0;
        // The number and the string are dropped and the one object stays, so one message is left
        // of three entries.
        QTest::newRow("entries that are no objects")
            << QByteArray(R"({"messages":[1,"a",{"from":"事務局","unread":true,"personal":true}],"unread":1})") << 1
            << qint64(1) << 1;
        QTest::newRow("flags that are no truth values")
            << QByteArray(R"({"messages":[{"from":"事務局","unread":1,"personal":"true"}]})") << 1 << qint64(0) << 0;
        // The message is flagged unread but the reply has no count of its own, so unread stays 0:
        // it is not worked out from the list.
        QTest::newRow("sender as a map") << QByteArray(R"({"messages":[{"from":{"n":1},"unread":true,"personal":true}]})")
                                         << 1 << qint64(0) << 0;
    }
    void readsLeniently()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, messages);
        QFETCH(qint64, unread);
        QFETCH(int, office);
        QVERIFY(loggedIn());
        // Scripted for the inbox path after the login has finished.
        _service->faults().script(kInbox, Fault::answerWith(200, reply));
        AWAIT_VALUE(box, _mail->inboxData(QStringLiteral("taro")));
        QCOMPARE(box.messages.size(), messages);
        QCOMPARE(box.unread, unread);
        int fromOffice = 0;
        for (const MailMessage& m : box.messages)
            fromOffice += m.unread && m.personal && m.from == QStringLiteral("事務局");
        QCOMPARE(fromOffice, office);
    }

    void messagesThatAreNoList()
    {
        QVERIFY(loggedIn());
        // Bad entries inside a list are skipped, but an object in place of the list fails the
        // whole call.
        _service->faults().script(kInbox, Fault::answerWith(200, R"({"messages":{"from":"事務局"}})"));
        AWAIT_FAILURE(failure, _mail->inboxData(QStringLiteral("taro")));
        QCOMPARE(failure.kind, Failure::Kind::decode);
    }

    void withoutLoginTheServiceRefuses()
    {
        AWAIT_FAILURE(failure, _mail->inboxData(QStringLiteral("taro")));
        QCOMPARE(failure.kind, Failure::Kind::mailApi);
        QCOMPARE(failure.status, 401);
    }
};

KORVANE_TEST(TestMailInbox)
#include "test_mail_inbox.moc"
