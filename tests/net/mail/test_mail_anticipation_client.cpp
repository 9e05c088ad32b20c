/*
 * Drives the mail client against a service listening on the local host and checks both ends of
 * each exchange: the value or failure the caller gets, and the headers, body and number of
 * requests that arrived. A test usually logs in, scripts a fault for one path, makes a call and
 * waits for its outcome. A path with no script gets the service's own answer. Renewal of a refused
 * token also goes through KvRelogin, whose state is static and outlives the client, so it is ended
 * before and after every test. The inbox cost test is the exception: it talks to a separate server
 * of crafted replies.
 */
#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/api/http_call.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "support/await_outcome.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"
#include "util/text/net_error_text_322.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {

// These paths are the keys under which faults are scripted and requests counted, so they must
// match what the client asks for exactly.
const QString kRoom = QStringLiteral("/api/mail/room");
const QString kBeat = QStringLiteral("/api/mail/beat");
const QString kInboxPath = QStringLiteral("/api/mail/inbox");
const QByteArray k401 = R"({"ok":false,"reason":"認証が必要です"})";

}  // namespace

// QtTest pairs slots by name: a slot ending in _data fills the rows, and its partner runs once per
// row, with init and cleanup around each run. State such as login counts therefore starts afresh
// for every row.
class TestMailAnticipationClient : public QObject {
    Q_OBJECT
private:
    // The order of these three matters: members are destroyed last to first, so the client goes
    // before the service it talks to, and the clock goes last.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<MailAnticipationClient> _mail;

    // The reference belongs to the current service, so it must not be kept across init or cleanup.
    FaultScript& faults() { return _service->faults(); }
    // Counts every request to the login path, refused ones and renewals included; after loggedIn()
    // the count is 1.
    int logins() { return faults().count(kMailLogin); }
    // Reads the token at the moment of the call. After a renewal it gives the new header, so a
    // comparison with it proves that the repeated request dropped the old token.
    QByteArray bearer() { return "Bearer " + _mail->token().value_or(QString()).toUtf8(); }

    // A logged-in client; its login is the first request to the login path.
    bool loggedIn()
    {
        const auto outcome = awaitOutcome(_mail->login(QStringLiteral("taro"), QStringLiteral("pw")));
        return outcome && outcome->ok();
    }

    // Turns success, or no outcome at all, into a transport failure with a marker text. The
    // caller's comparison then fails with a readable message instead of reading a failure that
    // isn't there.
    Failure failureOf(const Pending<QStringList>& pending)
    {
        const auto outcome = awaitOutcome(pending);
        return outcome && !outcome->ok() ? outcome->failure() : Failure::transport(QStringLiteral("<succeeded>"));
    }

private slots:
    void init()
    {
        // A halt left by an earlier test would stop renewals here, since KvRelogin is shared by
        // the whole process.
        KvRelogin::end();
        // The clock is handed to neither the service nor the client, yet silentServerTimesOut
        // relies on it to run out a request's time, so it has to exist before any request starts.
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        // A failed check in init makes QtTest skip the test function, so no test runs with a null
        // client.
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
        _mail = std::make_unique<MailAnticipationClient>(_service->mailBase());
    }
    void cleanup()
    {
        // Spells out the teardown order: client first, then the service it is connected to, then
        // the clock.
        _mail.reset();
        _service.reset();
        _clock.reset();
        KvRelogin::end();
    }

    void loginAndRoomKinds()
    {
        QVERIFY(!_mail->token() && !_mail->member());
        // The leading space in the password is deliberate: the body check below shows that it is
        // sent untrimmed.
        AWAIT_VALUE(member, _mail->login(QStringLiteral("taro"), QStringLiteral(" pw")));
        QCOMPARE(member.userid, 1);
        QCOMPARE(member.nickname, QStringLiteral("taro"));
        QCOMPARE(member.category, 1);
        QCOMPARE(member.rankLabel, QStringLiteral("初段"));
        QCOMPARE(member.feeDays, 120);
        QVERIFY(_mail->token() && !_mail->token()->isEmpty());
        QCOMPARE(_mail->member()->userid, 1);

        const std::optional<LocalRequest> login = faults().last(kMailLogin);
        // Compares raw bytes, so key order and the absence of spaces are fixed too.
        QCOMPARE(login->body, QByteArray(R"({"login_id":"taro","password":" pw"})"));
        QCOMPARE(login->header("Content-Type"), QByteArray("application/json"));
        // Null means that the header was not sent at all, which is stricter than an empty value.
        // There is no token yet at a first login.
        QVERIFY(login->header("Authorization").isNull());

        AWAIT_VALUE(kinds, _mail->roomKinds(member.category));
        QCOMPARE(kinds, (QStringList{"ranking", "friendly", "free"}));
        const std::optional<LocalRequest> room = faults().last(kRoom);
        QCOMPARE(room->method, QByteArray("GET"));
        QCOMPARE(room->query, QStringLiteral("category=1"));
        QCOMPARE(room->header("Authorization"), bearer());
        // The content type goes out even on a GET, which has no body to describe.
        QCOMPARE(room->header("Content-Type"), QByteArray("application/json"));
    }

    void heartbeats()
    {
        QVERIFY(loggedIn());
        AWAIT_VALUE(beat, _mail->beat(12, 1));
        Q_UNUSED(beat);
        // Both kinds of beat go to the same path, so each body has to be checked before the next
        // beat replaces it as the last request.
        QCOMPARE(faults().last(kBeat)->body, QByteArray(R"({"game_id":12,"color":1})"));
        QCOMPARE(faults().last(kBeat)->header("Authorization"), bearer());
        AWAIT_VALUE(user, _mail->beatUser(QStringLiteral("太郎")));
        Q_UNUSED(user);
        QCOMPARE(faults().last(kBeat)->body, QByteArray(R"({"user":"太郎"})"));
    }

    // The rule behind the rows: entries that can be read as text are kept in order, others are
    // dropped, and if nothing is left the full list of three kinds is used. A caller thus never
    // gets an empty list from these replies.
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("kinds");
        const QStringList all{"ranking", "friendly", "free"};
        QTest::newRow("empty list") << QByteArray(R"({"ok":true,"kinds":[]})") << all;
        QTest::newRow("missing") << QByteArray(R"({"ok":true})") << all;
        // A 200 with no body counts as a reply without kinds, not as a decoding failure.
        QTest::newRow("empty body") << QByteArray() << all;
        QTest::newRow("one kind") << QByteArray(R"({"kinds":["free"]})") << QStringList{"free"};
        QTest::newRow("numbers as text") << QByteArray(R"({"kinds":[3,"free"]})") << QStringList{"3", "free"};
        QTest::newRow("lists and maps skipped")
            << QByteArray(R"({"kinds":[{"kind":"free"},["ranking"],"friendly"]})") << QStringList{"friendly"};
        // The single map is dropped first and leaves an empty list, which then falls back to all
        // kinds, just as in the first row.
        QTest::newRow("only maps") << QByteArray(R"({"kinds":[{}]})") << all;
    }
    void kinds()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, kinds);
        QVERIFY(loggedIn());
        faults().script(kRoom, Fault::answerWith(200, reply));
        AWAIT_VALUE(got, _mail->roomKinds(1));
        QCOMPARE(got, kinds);
    }

    // Each row gives a status and body, and the text that the member ends up reading. The status
    // is kept as it came, while the text depends on the reason.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // An HTTP 200 is still a refusal when ok is false, and the failure carries 200 as its
        // status. The Japanese reason is passed on word for word.
        QTest::newRow("200 ok false japanese") << 200 << QByteArray(R"({"ok":false,"reason":"対局が見つかりません"})")
                                               << QStringLiteral("対局が見つかりません");
        QTest::newRow("500 empty body") << 500 << QByteArray() << kUnreachable;
        // This one reason code has its own text, although it is Latin like the reason in the 404
        // row, which gives kUnreachable.
        QTest::newRow("400 unknown_op") << 400 << QByteArray(R"({"reason":"unknown_op"})") << kUpdate;
        // The status decides here: ok being true does not rescue a 404, and the Latin reason is
        // not shown.
        QTest::newRow("404 latin reason") << 404 << QByteArray(R"({"ok":true,"reason":"no such room"})") << kUnreachable;
        // The Japanese text inside the map is not dug out; a reason that is no text counts as
        // none.
        QTest::newRow("reason as a map") << 400 << QByteArray(R"({"ok":false,"reason":{"ja":"対局が見つかりません"}})")
                                         << kUnreachable;
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QVERIFY(loggedIn());
        faults().script(kRoom, Fault::answerWith(status, reply));
        const Failure failure = failureOf(_mail->roomKinds(1));
        // The same failure is checked in three forms: as a value, as a log-style string with the
        // status, such as "MailApi(400): ...", and as the bare text for display.
        QCOMPARE(failure, MailApiException(status, text));
        QCOMPARE(failure.toString(), QStringLiteral("MailApi(%1): %2").arg(status).arg(text));
        QCOMPARE(net_error_text_322::netErrorText(failure), text);
    }

    // Replies with status 200 whose shape is wrong. A missing kinds field falls back to all kinds,
    // but one that is present and not a list is a decoding failure.
    void unreadableReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("html") << QByteArray("<html></html>");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("kinds not a list") << QByteArray(R"({"kinds":"free"})");
    }
    void unreadableReplies()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(loggedIn());
        faults().script(kRoom, Fault::answerWith(200, reply));
        QCOMPARE(failureOf(_mail->roomKinds(1)).kind, Failure::Kind::decode);
    }

    // Every row has ok true, so only the shape of the token or member makes the login fail. The
    // userid must be a JSON number: neither the text "7" nor true is converted.
    void loginReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no member") << QByteArray(R"({"ok":true,"token":"t"})");
        QTest::newRow("member not an object") << QByteArray(R"({"ok":true,"token":"t","member":"taro"})");
        QTest::newRow("member without userid") << QByteArray(R"({"ok":true,"token":"t","member":{"nickname":"a"}})");
        QTest::newRow("token not text") << QByteArray(R"({"ok":true,"token":1,"member":{"userid":1}})");
        QTest::newRow("userid as text") << QByteArray(R"({"ok":true,"token":"t","member":{"userid":"7"}})");
        QTest::newRow("userid true") << QByteArray(R"({"ok":true,"token":"t","member":{"userid":true}})");
    }
    void loginReplies()
    {
        QFETCH(QByteArray, reply);
        faults().script(kMailLogin, Fault::answerWith(200, reply));
        AWAIT_FAILURE(failure, _mail->login(QStringLiteral("taro"), QStringLiteral("pw")));
        QCOMPARE(failure.kind, Failure::Kind::decode);
        // Several rows hold a readable token, yet none is kept: token and member are stored
        // together or not at all.
        QVERIFY(!_mail->token() && !_mail->member());
    }

    // Lists and maps where a text belongs read as missing; a number keeps its text form.
    void memberTextsThatAreListsOrMaps()
    {
        // The reply has no token and the login still succeeds, so a missing token is allowed where
        // a token of the wrong type is not.
        faults().script(kMailLogin, Fault::answerWith(200, R"({"ok":true,"member":{"userid":7,"login_id":["taro"],)"
                                                           R"("nickname":{"ja":"太郎"},"rank_label":5}})"));
        AWAIT_VALUE(member, _mail->login(QStringLiteral("taro"), QStringLiteral("pw")));
        QCOMPARE(member.loginId, QString());
        QCOMPARE(member.nickname, QString());
        QCOMPARE(member.rankLabel, QStringLiteral("5"));
    }

    void memberWithoutNickname()
    {
        // The userid 7.9 is cut to 7, not rounded to 8. Fields left out read as an empty text, 0
        // or no value, and only the userid is given here.
        faults().script(kMailLogin, Fault::answerWith(200, R"({"ok":true,"member":{"userid":7.9}})"));
        AWAIT_VALUE(member, _mail->login(QStringLiteral("taro"), QStringLiteral("pw")));
        QCOMPARE(member.userid, 7);
        QCOMPARE(member.nickname, QString());
        QCOMPARE(member.category, 0);
        QVERIFY(!member.feeDays);
        QVERIFY(!_mail->token());
    }

    void refusedLoginIsNeverRenewed()
    {
        // The empty password makes the service answer 401. On the login path that must not start a
        // renewal, which would send the same credentials again: one login is counted, the
        // service's own Japanese reason is kept, and re-login is not halted.
        AWAIT_FAILURE(failure, _mail->login(QStringLiteral("taro"), QString()));
        QCOMPARE(failure.kind, Failure::Kind::mailApi);
        QCOMPARE(failure.status, 401);
        QVERIFY(net_error_text_322::kvHasJapanese(failure.text));
        QVERIFY(failure.text != kExpired);
        QCOMPARE(logins(), 1);
        QVERIFY(!KvRelogin::halted());
    }

    void expiredTokenRenewsOnceAndRepeats()
    {
        QVERIFY(loggedIn());
        const QString old = *_mail->token();
        // Only the service forgets the token; the client still holds it and learns of the expiry
        // from the 401.
        faults().expireToken(old);
        AWAIT_VALUE(kinds, _mail->roomKinds(1));
        QCOMPARE(kinds.size(), 3);
        // Two logins are the member's own and the renewal; two room requests are the refused one
        // and its repeat.
        QCOMPARE(logins(), 2);
        QCOMPARE(faults().count(kRoom), 2);
        QVERIFY(_mail->token() && *_mail->token() != old);
        QCOMPARE(faults().last(kRoom)->header("Authorization"), bearer());
        QCOMPARE(faults().last(kMailLogin)->body, QByteArray(R"({"login_id":"taro","password":"pw"})"));
        // Unlike the first login, a renewal carries a bearer header, and it is still the old
        // token, because the new one only arrives with this reply.
        QCOMPARE(faults().last(kMailLogin)->header("Authorization"), "Bearer " + old.toUtf8());
        QVERIFY(!KvRelogin::halted());
        // The gate's fresh token is the one the client now uses, and it no longer counts as
        // unproven once the repeated room request has been accepted.
        QCOMPARE(_mail->gate().fresh(), _mail->token());
        QVERIFY(!_mail->gate().freshUnproven());
    }

    void secondRefusalHalts()
    {
        QVERIFY(loggedIn());
        // The 2 scripts two refusals: the first meets the original request, the second meets the
        // repeat made with the renewed token.
        faults().script(kRoom, Fault::answerWith(401, k401), 2);
        const Failure failure = failureOf(_mail->roomKinds(1));
        QCOMPARE(failure, MailApiException(401, kExpired));
        // The expired text stands alone: kvPrefixed does not put the given prefix before it.
        QCOMPARE(net_error_text_322::kvPrefixed(QStringLiteral("メール対局室に接続できません："), failure), kExpired);
        QCOMPARE(logins(), 2);
        QVERIFY(KvRelogin::halted());

        // The credentials are gone: a later 401 fails at once, without a login.
        faults().script(kRoom, Fault::answerWith(401, k401));
        QCOMPARE(failureOf(_mail->roomKinds(1)), MailApiException(401, kExpired));
        QCOMPARE(logins(), 2);
    }

    // A server that takes each token once and refuses it after: one renewal login, not
    // one per call. The renewed token refused again so soon halts re-login, and every
    // later call fails with the entry-expired text without a login.
    void refusedEveryTimeLogsInOnce()
    {
        QVERIFY(loggedIn());
        QList<bool> passed;
        for (int i = 0; i < 10; ++i) {
            // Call 0 passes with the login's token. Call 1 is refused, renews and passes on the
            // repeat. Call 2 finds the renewed token refused and halts, so calls 2 to 9 fail.
            const auto outcome = awaitOutcome(_mail->beatUser(QStringLiteral("taro")));
            QVERIFY(outcome);
            passed << outcome->ok();
            if (!outcome->ok())
                QCOMPARE(outcome->failure(), MailApiException(401, kExpired));
            // Expires whatever token the client holds now, so the next call always starts with a
            // refused one. After the halt there may be none, hence the empty default.
            faults().expireToken(_mail->token().value_or(QString()));
        }
        QCOMPARE(passed, QList<bool>({true, true}) + QList<bool>(8, false));
        QCOMPARE(logins(), 2);  // the member's own and one renewal
        QVERIFY(KvRelogin::halted());
    }

    void twoRefusalsShareOneLogin()
    {
        QVERIFY(loggedIn());
        faults().script(kRoom, Fault::answerWith(401, k401));
        faults().script(kBeat, Fault::answerWith(401, k401));
        // Both calls start before either is awaited, so both leave with the first token and both
        // are refused. Awaiting one before starting the other would let the renewal finish in
        // between and test something else.
        const Pending<QStringList> kinds = _mail->roomKinds(1);
        const Pending<std::monostate> beat = _mail->beatUser(QStringLiteral("taro"));
        AWAIT_VALUE(gotKinds, kinds);
        AWAIT_VALUE(gotBeat, beat);
        Q_UNUSED(gotKinds);
        Q_UNUSED(gotBeat);
        // One login for the member and one renewal for the pair; the header checks below show that
        // both repeats carry the renewed token.
        QCOMPARE(logins(), 2);
        QCOMPARE(faults().last(kRoom)->header("Authorization"), bearer());
        QCOMPARE(faults().last(kBeat)->header("Authorization"), bearer());
    }

    void haltedStateRenewsNothing()
    {
        QVERIFY(loggedIn());
        // Halting by hand stands for a halt raised by any other user of KvRelogin. The client
        // still has its credentials from loggedIn(), and must not use them.
        KvRelogin::halt();
        faults().script(kRoom, Fault::answerWith(401, k401));
        QCOMPARE(failureOf(_mail->roomKinds(1)), MailApiException(401, kExpired));
        QCOMPARE(logins(), 1);
    }

    void renewalTakesTheSharedNewerPassword()
    {
        QVERIFY(loggedIn());
        // Replaces the shared credentials after the mail login used "pw". The callback yields no
        // token and only fills the parameter; what matters is that the renewal sends "changed".
        KvRelogin::begin([](const QString&, const QString&) { return Pending<std::optional<QString>>::resolved(std::nullopt); },
                         QStringLiteral("taro"), QStringLiteral("changed"));
        faults().expireToken(*_mail->token());
        AWAIT_VALUE(kinds, _mail->roomKinds(1));
        Q_UNUSED(kinds);
        QCOMPARE(faults().last(kMailLogin)->body, QByteArray(R"({"login_id":"taro","password":"changed"})"));
    }

    void refusedRenewalHaltsEveryLink()
    {
        QVERIFY(loggedIn());
        faults().expireToken(*_mail->token());
        faults().script(kMailLogin, Fault::answerWith(403, R"({"ok":false,"reason":"停止中の会員です"})"));
        // The caller sees the 401 of its own request with the expired text, not the 403 or the
        // reason of the failed renewal. The halt is shared, so it holds beyond this client.
        QCOMPARE(failureOf(_mail->roomKinds(1)), MailApiException(401, kExpired));
        QVERIFY(KvRelogin::halted());
    }

    void silentServerTimesOut()
    {
        QVERIFY(loggedIn());
        faults().script(kRoom, Fault::never());
        std::optional<Outcome<QStringList>> outcome;
        _mail->roomKinds(1).onDone(this, [&](const Outcome<QStringList>& o) { outcome = o; });
        // The clock may only move once the request has arrived; moved earlier, the time would not
        // count against this request.
        QTRY_COMPARE(faults().count(kRoom), 1);
        // 59,999 leaves the request pending and 1 more ends it, which places the limit at exactly
        // 60,000.
        _clock->advance(59'999);
        // Lets the event loop run, so that a timeout fired too early would be delivered and seen
        // by the next check.
        QTest::qWait(20);
        QVERIFY(!outcome);
        _clock->advance(1);
        QTRY_VERIFY(outcome);
        QCOMPARE(outcome->failure().kind, Failure::Kind::timeout);
        QCOMPARE(net_error_text_322::netErrorText(outcome->failure()), kUnreachable);
    }

    void theMembersInbox()
    {
        AWAIT_VALUE(member, _mail->login(QStringLiteral("太郎 花"), QStringLiteral("pw")));
        QCOMPARE(member.nickname, QStringLiteral("太郎 花"));
        MailInbox& inbox = _service->mailInbox();
        // The first argument is the recipient and the second the sender. The two mails for this
        // member differ in both flags, so a mix-up between mails would show.
        inbox.deliver(QStringLiteral("太郎 花"), QStringLiteral("事務局"), QStringLiteral("お知らせ"), true, true);
        inbox.deliver(QStringLiteral("太郎 花"), QStringLiteral("次郎"), QStringLiteral("対局#3"), false, false);
        // Addressed to someone else: it must add neither to the two messages nor to the unread
        // count of 1.
        inbox.deliver(QStringLiteral("次郎"), QStringLiteral("事務局"), QStringLiteral("よそ"), true, true);

        AWAIT_VALUE(box, _mail->inboxData(QStringLiteral("太郎 花")));
        QCOMPARE(box.unread, 1);
        QCOMPARE(box.messages.size(), 2);
        // The newest mail comes first: the one delivered second is at index 0.
        QCOMPARE(box.messages.at(0).from, QStringLiteral("次郎"));
        QVERIFY(!box.messages.at(0).unread && !box.messages.at(0).personal);
        QCOMPARE(box.messages.at(1).from, QStringLiteral("事務局"));
        QVERIFY(box.messages.at(1).unread && box.messages.at(1).personal);

        // The name travels encoded as one query component, with the bearer token.
        const std::optional<LocalRequest> sent = _service->faults().last(kInboxPath);
        QCOMPARE(sent->method, QByteArray("GET"));
        // The space becomes %20, not a plus sign, and each Japanese character becomes its three
        // UTF-8 bytes.
        QCOMPARE(sent->query, QStringLiteral("user=%E5%A4%AA%E9%83%8E%20%E8%8A%B1"));
        QCOMPARE(sent->header("Authorization"), "Bearer " + _mail->token().value_or(QString()).toUtf8());
    }

    // Contents that are odd but still usable. The office column counts mails from 事務局 that are
    // both unread and personal.
    void readsLeniently_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("messages");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<int>("office");
        QTest::newRow("empty object") << QByteArray("{}") << 0 << qint64(0) << 0;
        // A number given as text is accepted and the spaces around it are ignored: " 4 " reads as
        // 4.
        QTest::newRow("unread as text") << QByteArray(R"({"unread":" 4 "})") << 0 << qint64(4) << 0;
        QTest::newRow("unread unreadable") << QByteArray(R"({"unread":"多い"})") << 0 << qint64(0) << 0;
        QTest::newRow("an office mail") << QByteArray(R"({"messages":[{"from":"事務局","unread":true,"personal":true}],"unread":1})")
                                        << 1 << qint64(1) << 1;
        // Only a JSON true counts as set, so 1 and "true" both read as false. The mail itself is
        // kept, hence one message and no office mail.
        QTest::newRow("flags that are no truth values")
            << QByteArray(R"({"messages":[{"from":"事務局","unread":1,"personal":"true"}]})") << 1 << qint64(0) << 0;
    }
    void readsLeniently()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, messages);
        QFETCH(qint64, unread);
        QFETCH(int, office);
        QVERIFY(loggedIn());
        _service->faults().script(kInboxPath, Fault::answerWith(200, reply));
        AWAIT_VALUE(box, _mail->inboxData(QStringLiteral("taro")));
        QCOMPARE(box.messages.size(), messages);
        QCOMPARE(box.unread, unread);
        int fromOffice = 0;
        for (const MailMessage& m : box.messages)
            fromOffice += m.unread && m.personal && m.from == QStringLiteral("事務局");
        QCOMPARE(fromOffice, office);
    }

    // Here one bad entry fails the whole inbox, even with a good mail beside it, whereas roomKinds
    // just skips entries it cannot use. A sender that is a map is also an error, though a member's
    // nickname of that shape reads as empty.
    void unreadableInboxes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("messages no list") << QByteArray(R"({"messages":{"from":"事務局"}})");
        QTest::newRow("an entry that is no object") << QByteArray(R"({"messages":[1,{"from":"事務局"}]})");
        QTest::newRow("sender as a map") << QByteArray(R"({"messages":[{"from":{"n":1},"unread":true}]})");
    }
    void unreadableInboxes()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(loggedIn());
        _service->faults().script(kInboxPath, Fault::answerWith(200, reply));
        AWAIT_FAILURE(failure, _mail->inboxData(QStringLiteral("taro")));
        QCOMPARE(failure.kind, Failure::Kind::decode);
    }

    // Replies of the greatest size taken, filled with as many mails as fit: the mails past
    // a box's bound are counted and not kept, at little cost; a full box reads whole.
    void inboxCostsLittle_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mails");  // -1: a decoding failure
        QTest::addColumn<int>("dropped");  // -1: some
        const int bound = int(mail_bounds::kBoxMessages);
        const qsizetype bytes = http_call::kMaxReplyBytes - 1024;
        // How many mails fit depends on the byte limit, so this row only asks for some to be
        // dropped. The next two rows pin the bound itself: a full box drops 0, and one more drops
        // exactly 1.
        QTest::newRow("flood of empty mails") << floodMessage(R"({"messages":[)", "{}", "]}", bytes) << bound << -1;
        QTest::newRow("a full box") << listMessage(R"({"messages":[)", "{}", bound, "]}") << bound << 0;
        QTest::newRow("one mail past") << listMessage(R"({"messages":[)", "{}", bound + 1, "]}") << bound << 1;
    }
    void inboxCostsLittle()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, mails);
        QFETCH(int, dropped);
        HostileReplies replies;
        QVERIFY(replies.listening());
        // A client of its own, pointed at the crafted replies and never logged in; the fixture's
        // client and service take no part.
        MailAnticipationClient mail(replies.base());
        const auto ask = [&mail] { return mail.inboxData(QStringLiteral("taro")); };
        // The text around the filler is 22 bytes, so this body is 1066 below the limit, 42 bytes
        // less than the size asked of the flood. Plain and crafted replies are thus compared at
        // nearly equal size.
        const QByteArray plainBody =
            "{\"messages\":[],\"x\":\"" + QByteArray(http_call::kMaxReplyBytes - 1088, 'x') + "\"}";
        Yardstick turns("a plain reply of the bound's size", Yardstick::kPlainMessage);
        decltype(replies.serve(body, ask)) outcome;
        // Each round measures a plain reply and then the crafted one, so a slow machine weighs on
        // both. The cost must be read straight after its own serve, before the next one.
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            const auto plain = replies.serve(plainBody, ask);
            QVERIFY(plain && plain->ok());
            turns.yardstick(replies.cost().longestTurnMs());
            outcome = replies.serve(body, ask);
            turns.work(replies.cost().longestTurnMs());
            QVERIFY2(replies.cost().grewWithinLimit(), replies.cost().figures());
        }
        QVERIFY2(turns.holds(), turns.figures());
        QVERIFY(outcome);
        // A failure is mapped to -1, the value the mails column uses for it, so one comparison
        // covers both cases.
        QCOMPARE(outcome->ok() ? int(outcome->value().messages.size()) : -1, mails);
        if (!outcome->ok())
            QCOMPARE(outcome->failure().kind, Failure::Kind::decode);
        else if (dropped >= 0)
            QCOMPARE(outcome->value().dropped, dropped);
        else
            QVERIFY(outcome->value().dropped > 0);
    }

    void withoutLoginTheServiceRefuses()
    {
        // With no login there are neither a token nor credentials to renew with, so the service's
        // 401 comes back as the failure.
        AWAIT_FAILURE(failure, _mail->inboxData(QStringLiteral("taro")));
        QCOMPARE(failure.kind, Failure::Kind::mailApi);
        QCOMPARE(failure.status, 401);
    }
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a source file,
// not in a header.
KORVANE_TEST(TestMailAnticipationClient)
#include "test_mail_anticipation_client.moc"
