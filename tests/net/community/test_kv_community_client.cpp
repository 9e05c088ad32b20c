/*
 * Runs KvCommunityClient against a local HTTP service and checks its two calls, fetching the board
 * list and posting a game record. init() gives every test a freshly started rig and a client with
 * its address and token, and the helpers form() and post() send one request and wait for the
 * outcome. The service's FaultScript has two roles: it can replace or withhold the reply for a
 * path, and it remembers the requests that came in, so method, headers and body can be inspected
 * afterwards. The time limits run on the rig's clock, which the test moves by hand.
 */
#include "localservice/local_service.h"
#include "net/community/kv_community_client.h"
#include "support/await_outcome.h"
#include "support/signed_in_rig.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

namespace {

// These paths are also the keys for scripting replies and for looking up requests, so they have to
// match what the client really calls.
const QString kBoards = QStringLiteral("/api/community/boards");
const QString kPost = QStringLiteral("/api/community/post");
// Spelled out here instead of taken from the client, so a change of wording is noticed;
// formListsTheBoards() compares it with failureText().
const QString kFailed = QStringLiteral("投稿できませんでした。通信の具合をお確かめください。");

}  // namespace

class TestKvCommunityClient : public QObject {
    Q_OBJECT
private:
    SignedInRig _rig;
    // Held by pointer so that a test can swap in a client with another token and cleanup() can
    // destroy it before the rig stops.
    std::unique_ptr<KvCommunityClient> _client;

    // Reaches through _rig.service, so call it only after init() has started the rig.
    FaultScript& faults() { return _rig.service->faults(); }

    // A missing or failed outcome becomes a form with the error "<failed>". No row expects that
    // text, so the comparison fails with a readable message and no empty outcome is dereferenced.
    KvCommunityForm form()
    {
        const auto outcome = awaitOutcome(_client->form());
        return outcome && outcome->ok() ? outcome->value() : KvCommunityForm{{}, false, QStringLiteral("<failed>")};
    }

    // The fallback says ok = true with the message "<failed>": a test that expects a refusal fails
    // on ok, and one that expects success fails on the message.
    KvCommunityPostResult post()
    {
        const auto outcome = awaitOutcome(_client->post(QStringLiteral("kifu"), QStringLiteral("黒：太郎"),
                                                        QStringLiteral(";SZ[19];B[pd]"), QStringLiteral("太郎 対 花子")));
        return outcome && outcome->ok() ? outcome->value()
                                        : KvCommunityPostResult{true, QStringLiteral("<failed>"), std::nullopt};
    }

private slots:
    void init()
    {
        // The client needs the rig's address and token, so the rig starts first. When this check
        // fails, QTest skips the test function.
        QVERIFY(_rig.start());
        _client = std::make_unique<KvCommunityClient>(_rig.service->generalBase(), _rig.wsToken);
    }
    void cleanup()
    {
        // The client goes first so that it does not outlive the service it was pointed at.
        _client.reset();
        _rig.stop();
    }

    void formListsTheBoards()
    {
        QCOMPARE(KvCommunityClient::failureText(), kFailed);
        const KvCommunityForm f = form();
        // The list comparison covers order, keys and names. The extra parentheses keep the macro
        // from splitting the braces at their commas.
        QCOMPARE(f.boards, (QList<KvCommunityBoard>{{QStringLiteral("kifu"), QStringLiteral("棋譜ひろば")},
                                                    {QStringLiteral("kentou"), QStringLiteral("検討ひろば")}}));
        QVERIFY(f.canPost);
        QVERIFY(!f.error);
        const std::optional<LocalRequest> request = faults().last(kBoards);
        QCOMPARE(request->method, QByteArray("GET"));
        QCOMPARE(request->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request->header("Authorization"), "Bearer " + _rig.wsToken.toUtf8());
    }

    void formWithoutTokenSendsNoBearer()
    {
        // Replaces the client from init() with one whose token is empty. The request still goes
        // out, as the lookup at the end of the test shows.
        _client = std::make_unique<KvCommunityClient>(_rig.service->generalBase(), QString());
        const KvCommunityForm f = form();
        QVERIFY(!f.canPost);
        QVERIFY(f.boards.isEmpty());
        QCOMPARE(f.error, QStringLiteral("ログインしてから投稿してください。"));
        // isNull() is stricter than isEmpty(): a header with an empty but non-null value would
        // fail here.
        QVERIFY(faults().last(kBoards)->header("Authorization").isNull());
    }

    // The body decides, not the status. A reply that can't be read as a form gives kFailed, no
    // boards and no right to post, whatever can_post says.
    void formReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("boards");
        QTest::addColumn<bool>("canPost");
        // An optional lets a row tell "no error", E(), from an error text. QTest wants the
        // streamed value to have exactly the column's type, hence the wrapping in E(...).
        QTest::addColumn<std::optional<QString>>("error");
        using E = std::optional<QString>;
        // Even under status 500 the service's own reason is passed on in place of kFailed.
        QTest::newRow("500 with reason") << 500 << QByteArray(R"({"error":"ただいま投稿できません","can_post":false})") << 0
                                         << false << E(QStringLiteral("ただいま投稿できません"));
        QTest::newRow("html page") << 200 << QByteArray("<html></html>") << 0 << false << E(kFailed);
        // One malformed entry spoils the whole reply, so canPost comes out false although the
        // reply says true.
        QTest::newRow("board not an object") << 200 << QByteArray(R"({"boards":["kifu"],"can_post":true})") << 0
                                             << false << E(kFailed);
        QTest::newRow("boards not a list") << 200 << QByteArray(R"({"boards":"kifu","can_post":true})") << 0 << false
                                           << E(kFailed);
        // A null list means no boards and is no error, and the text "true" is not taken for the
        // boolean.
        QTest::newRow("boards null, can_post text")
            << 200 << QByteArray(R"({"boards":null,"can_post":"true"})") << 0 << false << E();
        QTest::newRow("board without keys") << 200 << QByteArray(R"({"boards":[{}],"can_post":true,"error":null})") << 1
                                            << true << E();
        // Lists and maps where a text belongs count as missing.
        QTest::newRow("keys and error as lists and maps")
            << 200 << QByteArray(R"({"boards":[{"key":{"id":"kifu"},"name":["棋譜"]}],"can_post":false,"error":{"ja":"不可"}})")
            << 1 << false << E();
    }
    void formReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, boards);
        QFETCH(bool, canPost);
        QFETCH(std::optional<QString>, error);
        // Has to be scripted before form() sends its request.
        faults().script(kBoards, Fault::answerWith(status, reply));
        const KvCommunityForm f = form();
        QCOMPARE(f.boards.size(), boards);
        QCOMPARE(f.canPost, canPost);
        QCOMPARE(f.error, error);
        // Both rows with one board have unusable keys, so the entry is kept but equals a
        // default-built board.
        if (boards == 1)
            QCOMPARE(f.boards[0], KvCommunityBoard());
    }

    void postSendsTheRecord()
    {
        const KvCommunityPostResult result = post();
        QVERIFY(result.ok);
        QCOMPARE(result.message, QStringLiteral("投稿しました。"));
        QCOMPARE(result.url, QStringLiteral("/community/posts/1"));
        const std::optional<LocalRequest> request = faults().last(kPost);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->header("Authorization"), "Bearer " + _rig.wsToken.toUtf8());
        QCOMPARE(request->body,
                 QByteArray(R"({"board":"kifu","title":"太郎 対 花子","body":"黒：太郎","kifu":";SZ[19];B[pd]"})"));
    }

    // Success depends on "ok" being the boolean true, whatever the status. A refusal shows the
    // service's error text, or kFailed when there is none that can be used.
    void postReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("url");
        using U = std::optional<QString>;
        QTest::newRow("refused with error") << 400 << QByteArray(R"({"ok":false,"error":"その掲示板には投稿できません。"})")
                                            << false << QStringLiteral("その掲示板には投稿できません。") << U();
        QTest::newRow("refused without error") << 200 << QByteArray(R"({"ok":false})") << false << kFailed << U();
        // "ok" as text is a refusal, and the message beside it is ignored.
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true","message":"x"})") << false << kFailed << U();
        // Counts as posted despite status 500. The missing message stays empty and is not filled
        // with kFailed.
        QTest::newRow("ok without message") << 500 << QByteArray(R"({"ok":true})") << true << QString() << U();
        QTest::newRow("html") << 200 << QByteArray("<html>") << false << kFailed << U();
        QTest::newRow("message and url as map and list")
            << 200 << QByteArray(R"({"ok":true,"message":{"ja":"投稿しました。"},"url":["/community/posts/1"]})") << true
            << QString() << U();
        QTest::newRow("error as a map") << 200 << QByteArray(R"({"ok":false,"error":{"ja":"投稿できません"}})") << false
                                        << kFailed << U();
        // Numbers are turned into text, 7 into "7" and 12 into "12", whereas the lists and maps
        // above count as missing.
        QTest::newRow("numbers keep their text form") << 200 << QByteArray(R"({"ok":true,"message":7,"url":12})") << true
                                                      << QStringLiteral("7") << U(QStringLiteral("12"));
    }
    void postReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, url);
        faults().script(kPost, Fault::answerWith(status, reply));
        const KvCommunityPostResult result = post();
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.message, message);
        QCOMPARE(result.url, url);
    }

    // Both calls start at the same clock time but have different limits: the form gives up after
    // 15,000 ms, the post after 15,000 + 4,999 + 1 = 20,000 ms.
    void timeLimits()
    {
        faults().script(kBoards, Fault::never());
        faults().script(kPost, Fault::never());
        std::optional<Outcome<KvCommunityForm>> formed;
        std::optional<Outcome<KvCommunityPostResult>> posted;
        // Bypasses form() and post(), because those wait for the outcome while this test has to
        // move the clock in between.
        _client->form().onDone(this, [&](const Outcome<KvCommunityForm>& o) { formed = o; });
        _client->post(QStringLiteral("kifu"), QString(), QString(), QString())
            .onDone(this, [&](const Outcome<KvCommunityPostResult>& o) { posted = o; });
        // Both requests must have reached the service before the clock moves, so that the limits
        // are measured on requests under way.
        QTRY_VERIFY(faults().count(kBoards) == 1 && faults().count(kPost) == 1);

        _rig.clock->advance(15'000);
        QTRY_VERIFY(formed);
        QVERIFY(!posted);
        // A timeout arrives as an ordinary form carrying the failure text, so callers find it in
        // error.
        QCOMPARE(formed->value().error, kFailed);
        _rig.clock->advance(4'999);
        // Lets the event loop run for a moment. Without it, posted could be empty merely because
        // no callback had had a chance to run.
        QTest::qWait(20);
        QVERIFY(!posted);
        _rig.clock->advance(1);
        QTRY_VERIFY(posted);
        QVERIFY(!posted->value().ok);
        QCOMPARE(posted->value().message, kFailed);
    }
};

KORVANE_TEST(TestKvCommunityClient)
#include "test_kv_community_client.moc"
