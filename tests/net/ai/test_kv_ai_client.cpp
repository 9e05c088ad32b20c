/*
 * Drives the AI client layers against servers running inside the test and checks both what goes
 * out and what comes back. Most tests start a local service, sign a member in, build a client from
 * its base address and token, then read the service's record of the request or the answer the
 * client returns. Replies can be scripted per path, so refusals, malformed bodies and silence can
 * be staged without touching the service's own logic. Time limits run on a test clock moved by
 * hand. State kept between calls is static and is therefore cleared before each test.
 */
#include "localservice/local_service.h"
#include "net/ai/kv_ai_client.h"
#include "net/ai/kv_ai_http.h"
#include "net/ai/kv_ai_state.h"
#include "support/json_compare.h"
#include "support/await_outcome.h"
#include "support/raw_http_peer.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "support/signed_in_rig.h"
#include "support/test_registry.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/ai/kv_ai_order.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Used both to build URLs and as the key for scripted replies and request counts, so the two uses
// have to agree on the exact text.
const QString kAiStatePath = QStringLiteral("/api/ai/state");
// The client's own error text, expected when a refusal carries no usable "error" or when no usable
// reply came. Tests compare it whole, so a change of wording in the client has to be made here
// too.
const QString kAiUnreachable = QStringLiteral("コルヴァンのサーバにつながりません。時間をおいて、もう一度お試しください。");

// The expected home body in requests_data() is written out by hand from this game, so the two must
// change together.
KvAiGameRef aiTestGame()
{
    KvAiGameRef game;
    game.gameId = QStringLiteral("g1");
    game.kind = QStringLiteral("net");
    // The second move has null coordinates, which must travel as nulls: it becomes ["W",null,null]
    // and is not dropped from the list.
    game.moves = {Json{{"color", "B"}, {"x", 3}, {"y", 3}}, Json{{"color", "W"}, {"x", nullptr}, {"y", nullptr}},
                  Json{{"color", "B"}, {"x", 15}, {"y", 15}}, Json{{"color", "W"}, {"x", 2}, {"y", 15}}};
    return game;
}

// Polls a job until the service says it ended.
std::optional<KvAiAnswer> aiPollToEnd(const KvAiClient& client, qint64 id)
{
    // Gives up after five polls with no pause between them, so a job that needs more requests than
    // that yields nullopt just as a failed poll does.
    for (int i = 0; i < 5; ++i) {
        // A free function has no test object to hand over, so the application object goes where
        // requests() passes this.
        const auto outcome =
            awaitOutcome(client.job(id, aiTestGame().moves.size(), QCoreApplication::instance()));
        // This is the outcome of waiting, not the "ok" of the reply: a wait that brought no value
        // ends the polling.
        if (!outcome || !outcome->ok())
            return std::nullopt;
        // A job without a status reads as an empty string, which matches neither end state and
        // leads to another poll.
        const std::string status = outcome->value().body["job"].value("status", "");
        // A failed job also counts as ended, so a caller that needs a finished one has to look at
        // the status itself.
        if (status == "done" || status == "failed")
            return outcome->value();
    }
    return std::nullopt;
}

}  // namespace

// Qt Test pairs a slot X with X_data and runs X once per row, with QFETCH reading the columns by
// name and type. A renamed or retyped column must therefore be changed in both slots.
class TestKvAiClient : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. KvAiState keeps a true
    // answer in static storage, so without the reset an earlier answer could leave a later request
    // count short.
    void init() { KvAiState::reset(); }

    // Pure string work with no server: the base loses at most one trailing slash before the path
    // is appended.
    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://k.example" << "https://k.example/api/ai/state";
        QTest::newRow("one slash") << "https://k.example/" << "https://k.example/api/ai/state";
        QTest::newRow("two slashes lose one") << "https://k.example//" << "https://k.example//api/ai/state";
    }
    void addresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QCOMPARE(KvAiClient(base, std::nullopt).urlOf(kAiStatePath), url);
    }

    // Query components as forms encode them, entries in the order given.
    void queries()
    {
        // The trailing slash of the base must be gone here too, or the expected URLs would hold a
        // double slash.
        const KvAiClient client(QStringLiteral("https://k.example/"), std::nullopt);
        QCOMPARE(client.urlOf(QStringLiteral("/api/ai/job"), {{QStringLiteral("id"), QStringLiteral("5")}}),
                 QStringLiteral("https://k.example/api/ai/job?id=5"));
        // A space turns into "+", a real "+" into %2B, and é into its two UTF-8 bytes %C3%A9,
        // while ~ - . _ stay as they are. The key "z k" comes before "a", so sorting would fail
        // the row, and a null value still writes "a=".
        QCOMPARE(client.urlOf(QStringLiteral("/p"), {{QStringLiteral("z k"), QStringLiteral("a b+c/é~-._&=")},
                                                     {QStringLiteral("a"), QString()}}),
                 QStringLiteral("https://k.example/p?z+k=a+b%2Bc%2F%C3%A9~-._%26%3D&a="));
        // An empty list adds no "?" at all.
        QCOMPARE(client.urlOf(QStringLiteral("/p"), {}), QStringLiteral("https://k.example/p"));
    }

    // What each operation sends: method, path and query, the body key for key, and the
    // bearer only with a token.
    void requests_data()
    {
        // The op column picks the call in requests(): "home" and "job" have their own, and any
        // other value is the type letter of an order.
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");  // %1 the info id, %2 the done job's id
        // Bodies are compared as bytes and not as parsed JSON, so the order of the keys and the
        // lack of spaces are part of the expectation.
        const QString home = R"({"gid":"g1","kind":"net","moves":[["B",3,3],["W",null,null],["B",15,15],["W",2,15]]})";
        // Both rounds expect the same method, path, query and body. Only the Authorization header
        // and the success of the call differ.
        for (const bool token : {true, false}) {
            const char* t = token ? ", token" : ", no token";
            QTest::addRow("home%s", t) << "home" << token << QByteArray("POST") << "/api/ai/home" << "" << home;
            QTest::addRow("start A%s", t) << "A" << token << QByteArray("POST") << "/api/ai/start" << ""
                                          << R"({"info_id":%1,"type":"A","side":"B"})";
            QTest::addRow("start B%s", t) << "B" << token << QByteArray("POST") << "/api/ai/start" << ""
                                          << R"({"info_id":%1,"type":"B","side":"W","turns":[0,2]})";
            QTest::addRow("start C%s", t) << "C" << token << QByteArray("POST") << "/api/ai/start" << ""
                                          << R"({"info_id":%1,"type":"C","side":"B","stage":2})";
            // The parent is the id of a job that requests() has already run to its end, filled in
            // for %2.
            QTest::addRow("start Q%s", t)
                << "Q" << token << QByteArray("POST") << "/api/ai/start" << ""
                << R"({"info_id":%1,"type":"Q","side":"W","parent":%2,"questions":[{"t":1,"line":-1,"k":0,"move":[9,9]},{"t":2,"line":0,"k":1,"move":[4,5]}]})";
            // The body column is empty because only POST bodies are compared; the job id travels
            // in the query.
            QTest::addRow("poll%s", t) << "job" << token << QByteArray("GET") << "/api/ai/job" << "id=%2" << "";
        }
    }
    // Two clients are at work: a signed-in one prepares an info id and an ended job, then a second
    // one, perhaps without a token, sends the request being checked.
    void requests()
    {
        QFETCH(QString, op);
        QFETCH(bool, withToken);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, body);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        // A game with one answer ready to be questioned.
        const KvAiClient member(service.generalBase(), token);
        AWAIT_VALUE(loaded, member.home(aiTestGame()));
        QVERIFY(loaded.ok);
        // Starting a job needs the info id that home returned for the game, so home has to come
        // first.
        const qint64 info = loaded.body["info_id"].get<qint64>();
        AWAIT_VALUE(first, member.start(info, KvAiOrder(QStringLiteral("A"), QStringLiteral("B"))));
        QVERIFY2(first.ok, qPrintable(first.error));
        const qint64 done = first.body["job_id"].get<qint64>();
        // The job must have ended before the "Q" row can name it as parent and before the "job"
        // row can expect the status "done".
        QVERIFY(aiPollToEnd(member, done));

        // Without a token the service refuses the call but still records it, so the request can be
        // examined in both cases.
        const KvAiClient client(service.generalBase(), withToken ? token : std::nullopt);
        // For "home" and "job" this order is built but not sent.
        KvAiOrder order(op, QStringLiteral("B"));
        if (op == u"B") {
            order.side = QStringLiteral("W");
            // Only the fields that belong to the type are filled in. The expected bodies show that
            // unset ones must not appear: type A sends just info_id, type and side.
            order.turns = QList<int>{0, 2};
        } else if (op == u"C") {
            order.stage = 2;
        } else if (op == u"Q") {
            order.side = QStringLiteral("W");
            order.parent = done;
            // The first draft is expected on the wire as {"t":1,"line":-1,"k":0,"move":[9,9]}, so
            // the point becomes a pair with x first.
            order.questions = QList<KvAiQDraft>{{1, -1, 0, QPoint(9, 9)}, {2, 0, 1, QPoint(4, 5)}};
        }
        const Pending<KvAiAnswer> sent = op == u"home" ? client.home(aiTestGame())
                                       : op == u"job"  ? client.job(done, aiTestGame().moves.size(), this)
                                                       : client.start(info, order);
        AWAIT_VALUE(answer, sent);
        QVERIFY2(answer.ok == withToken, qPrintable(answer.error));
        // The preparation already used the home, start and job paths, so the latest request on the
        // path is the one to check.
        const std::optional<LocalRequest> seen = service.faults().last(path);
        QVERIFY(seen);
        QCOMPARE(seen->method, method);
        // QString::arg fills the lowest numbered marker present, so a single call puts the job id
        // into "id=%2" even though there is no %1.
        QCOMPARE(seen->query, query.arg(done));
        // A header that was not sent is expected to read as an empty byte array.
        QCOMPARE(seen->header("Authorization"), withToken ? "Bearer " + token->toUtf8() : QByteArray());
        // The JSON content type is expected on the GET as well, although it has no body to
        // describe.
        QCOMPARE(seen->header("Content-Type"), QByteArray("application/json"));
        // The first arg fills %1 with the info id and the second fills %2 with the job id. The
        // order matters, because each call takes the lowest marker left.
        if (method == "POST")
            QCOMPARE(seen->body, body.arg(info).arg(done).toUtf8());
        if (op == u"job" && withToken)
            KV_COMPARE_JSON(answer.body["job"]["status"], Json("done"));
    }

    // A refused POST shows the service's error, else the client's own text, with the
    // reply's status; a POST that gets no answer gives up after 20 s of the program's clock.
    void postAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused with an error") << QByteArray(R"({"ok":false,"error":"カードをご登録ください。"})")
                                               << QStringLiteral("カードをご登録ください。");
        // With no "error" key in the reply, the client has to supply its own text.
        QTest::newRow("refused without") << QByteArray(R"({"ok":false})") << kAiUnreachable;
    }
    void postAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const KvAiClient client(service.generalBase(), token);
        // The scripted reply answers this start, so the info id 100 below needs no earlier home
        // call.
        service.faults().script(QStringLiteral("/api/ai/start"), Fault::answerWith(402, reply));
        AWAIT_VALUE(answer, client.start(100, KvAiOrder(QStringLiteral("A"), QStringLiteral("B"))));
        QVERIFY(!answer.ok);
        QCOMPARE(answer.error, error);
        QCOMPARE(answer.status, 402);
        // A refused reply is still handed over whole, so a caller can read further keys from it.
        KV_COMPARE_JSON(answer.body, kvjson::parse(QByteArrayView(reply)));
    }

    // Checks the POST limit through KvAiClient itself, while noAnswerInTime() checks the limits on
    // KvAiHttp directly.
    void postLimit()
    {
        SignedInRig rig;
        QVERIFY(rig.start());
        const KvAiClient client(rig.service->generalBase(), rig.wsToken);
        rig.service->faults().script(QStringLiteral("/api/ai/home"), Fault::never());
        const Pending<KvAiAnswer> pending = client.home(aiTestGame());
        // The clock may move only once the request has reached the service; otherwise the time
        // could pass before the call was under way. The 5000 ms here are real time, not the test
        // clock's.
        QVERIFY(QTest::qWaitFor([&] { return rig.service->faults().count(QStringLiteral("/api/ai/home")) == 1; }, 5000));
        // One millisecond short of the limit the call must still be open, and the single
        // millisecond added afterwards must end it.
        rig.clock->advance(KvAiHttp::kPostLimitMs - 1);
        // Lets a timer that fired too early deliver its result, so that the next check can notice
        // it.
        spinEvents();
        QVERIFY(!pending.outcome());
        rig.clock->advance(1);
        AWAIT_VALUE(answer, pending);
        QVERIFY(!answer.ok);
        // Status 0 stands for no reply at all, in contrast to a refusal, which keeps its HTTP
        // status.
        QCOMPARE(answer.status, 0);
        QCOMPARE(answer.error, kAiUnreachable);
    }

    // What a test scripts of the AI book: the setup stones and size the home echoes, the
    // charge and the fixture a done job carries.
    void serviceScripts()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const KvAiClient client(service.generalBase(), token);
        // The id and kind equal those of aiTestGame(), which ties the script to the game that home
        // sends below.
        service.aiBook().setSetup(QStringLiteral("g1"), QStringLiteral("net"), 9, Json::array({Json::array({2, 2})}),
                                  Json::array());
        // The fixture says side W while the order below asks for B, so a result put together from
        // the order would not match.
        const Json fixture{{"type", "A"}, {"side", "W"}, {"bad", Json::array({3})}};
        service.aiBook().setResult(QStringLiteral("g1"), QStringLiteral("net"), fixture);
        // Set before the start call, since the charge belongs to the next job and is read back
        // once that job has ended.
        service.aiBook().chargeNext(QStringLiteral("charged"));
        AWAIT_VALUE(home, client.home(aiTestGame()));
        KV_COMPARE_JSON(home.body["game"]["size"], Json(9));
        KV_COMPARE_JSON(home.body["game"]["ab"], Json::array({Json::array({2, 2})}));
        // The setup is scripted, but the moves still have to be those the client sent, in their
        // wire form.
        KV_COMPARE_JSON(home.body["game"]["moves"], aiTestGame().wireMoves());
        AWAIT_VALUE(started, client.start(home.body["info_id"].get<qint64>(),
                                          KvAiOrder(QStringLiteral("A"), QStringLiteral("B"))));
        const std::optional<KvAiAnswer> done = aiPollToEnd(client, started.body["job_id"].get<qint64>());
        QVERIFY(done);
        KV_COMPARE_JSON(done->body["job"]["charge"], Json("charged"));
        KV_COMPARE_JSON(done->body["job"]["result"], fixture);
    }

    // The home shows a game as the service holds it: the board and the setup stones of a
    // real-time game, a correspondence game or a stored record; 19 lines for a game it
    // does not know.
    void homeKnowsTheGame_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("ab");
        // The stones follow from the handicap of 2 that homeKnowsTheGame() sets on a 9-line game;
        // their order in the list matters to the comparison.
        QTest::newRow("real-time, 9 lines, two stones") << "net" << 9 << QByteArray("[[6,2],[2,6]]");
        QTest::newRow("correspondence, 13 lines") << "mail" << 13 << QByteArray("[]");
        QTest::newRow("stored record with stones") << "record" << 19 << QByteArray("[[3,3],[15,15]]");
        QTest::newRow("unknown game") << "unknown" << 19 << QByteArray("[]");
    }
    void homeKnowsTheGame()
    {
        QFETCH(QString, which);
        QFETCH(int, size);
        QFETCH(QByteArray, ab);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const KvAiClient client(service.generalBase(), token);
        KvAiGameRef game = aiTestGame();
        // With no moves sent, only the id and kind tell the service which game is meant.
        game.moves.clear();
        if (which == u"net") {
            GameSetup setup;
            setup.size = 9;
            setup.handicap = 2;
            // The kind stays "net" from aiTestGame(), and the id comes from the service, so the
            // game is certain to be one it holds.
            game.gameId = service.games().createGame(setup);
        } else if (which == u"mail") {
            game.kind = QStringLiteral("mail");
            // This id is a number in the service but text in the game reference, hence the
            // conversion.
            game.gameId = QString::number(service.mailGames().create(QStringLiteral("太郎"), QStringLiteral("花子"), 13));
        } else if (which == u"record") {
            // A record the service already holds, asked for under the kind "net" like a real-time
            // game.
            game.gameId = QStringLiteral("9002");
        }
        // The "unknown" row passes through the branches untouched and keeps the id "g1", for which
        // no game was created, so it gets 19 lines and no stones.
        AWAIT_VALUE(home, client.home(game));
        KV_COMPARE_JSON(home.body["game"]["size"], Json(size));
        KV_COMPARE_JSON(home.body["game"]["ab"], kvjson::parse(QByteArrayView(ab)));
    }

    // The service refuses an order whose keys do not fit its type.
    void serviceChecksKeys_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("B without turns") << R"({"info_id":%1,"type":"B","side":"B"})";
        QTest::newRow("A with a stage") << R"({"info_id":%1,"type":"A","side":"B","stage":1})";
        QTest::newRow("C beyond the stages") << R"({"info_id":%1,"type":"C","side":"B","stage":4})";
        QTest::newRow("Q on no answer") << R"({"info_id":%1,"type":"Q","side":"B","parent":77,"questions":[]})";
        QTest::newRow("an unknown type") << R"({"info_id":%1,"type":"Z","side":"B"})";
        // This body has no %1, so the info id from home is not used and 9999 is sent as written.
        QTest::newRow("an unknown game") << R"({"info_id":9999,"type":"A","side":"B"})";
    }
    void serviceChecksKeys()
    {
        QFETCH(QString, body);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const KvAiClient client(service.generalBase(), token);
        AWAIT_VALUE(home, client.home(aiTestGame()));
        // A valid info id is taken from home first, so in the rows that use it the refusal must
        // come from the other keys.
        const qint64 info = home.body["info_id"].get<qint64>();
        // Sent through KvAiHttp with a handwritten body, so the key set reaches the service as the
        // row states it and is not shaped by KvAiOrder.
        AWAIT_VALUE(answer, KvAiHttp().send(QStringLiteral("POST"), client.urlOf(QStringLiteral("/api/ai/start")),
                                            client.headers(), kvjson::parse(body.arg(info))));
        QVERIFY(!answer.ok);
        QCOMPARE(answer.status, 400);
        QVERIFY(!answer.error.isEmpty());
    }

    void headers_data()
    {
        QTest::addColumn<QString>("given");  // a null text: no token
        QTest::addColumn<QByteArray>("bearer");
        QTest::newRow("token") << QStringLiteral("t1") << QByteArray("Bearer t1");
        // An empty token counts as none: no Authorization header is expected, not a bare "Bearer
        // ".
        QTest::newRow("empty token") << QStringLiteral("") << QByteArray();
        QTest::newRow("no token") << QString() << QByteArray();
    }
    void headers()
    {
        QFETCH(QString, given);
        QFETCH(QByteArray, bearer);
        // isNull() tells QString() from an empty text, so the "empty token" row really hands the
        // client an optional that holds "".
        const std::optional<QString> token = given.isNull() ? std::nullopt : std::optional(given);
        LocalService service;
        // The member's token is not used; the call gets the service running, and the client
        // carries the token of the row.
        QVERIFY(startSignedIn(service));
        const KvAiClient client(service.generalBase(), token);
        AWAIT_VALUE(on, client.enabled());
        // The service need not know the token "t1", so the answer itself is of no interest, only
        // the request that was recorded.
        Q_UNUSED(on);
        const std::optional<LocalRequest> sent = service.faults().last(kAiStatePath);
        QVERIFY(sent);
        QCOMPARE(sent->method, QByteArray("GET"));
        QCOMPARE(sent->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent->header("Authorization"), bearer);
    }

    // Every reply of the service judged by its "ok" alone, whatever its status.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("answerStatus");
        QTest::addColumn<bool>("kept");  // the reply object is the body
        QTest::addColumn<bool>("enabled");
        const QByteArray json = "application/json";
        QTest::newRow("ok true") << 200 << QByteArray(R"({"ok":true,"enabled":true})") << json << true << QString()
                                 << 200 << true << true;
        QTest::newRow("ok, enabled false") << 200 << QByteArray(R"({"ok":true,"enabled":false})") << json << true
                                           << QString() << 200 << true << false;
        // "enabled" must be the JSON value true; the text "true" reads as not enabled although the
        // call itself succeeded.
        QTest::newRow("ok, enabled as text") << 200 << QByteArray(R"({"ok":true,"enabled":"true"})") << json << true
                                             << QString() << 200 << true << false;
        // The same strictness holds for "ok": neither the text "true" nor the number 1 passes, yet
        // the status and body are still kept.
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true","enabled":true})") << json << false
                                    << kAiUnreachable << 200 << true << false;
        QTest::newRow("ok as 1") << 200 << QByteArray(R"({"ok":1,"enabled":true})") << json << false << kAiUnreachable
                                 << 200 << true << false;
        QTest::newRow("500 with ok true") << 500 << QByteArray(R"({"ok":true,"enabled":true})") << json << true
                                          << QString() << 500 << true << true;
        QTest::newRow("404 with an error") << 404 << QByteArray(R"({"ok":false,"error":"ありません"})") << json
                                           << false << QStringLiteral("ありません") << 404 << true << false;
        QTest::newRow("403 without an error") << 403 << QByteArray(R"({"ok":false})") << json << false << kAiUnreachable
                                              << 403 << true << false;
        QTest::newRow("503 with an error") << 503 << QByteArray(R"({"ok":false,"error":"混雑中"})") << json << false
                                           << QStringLiteral("混雑中") << 503 << true << false;
        // There is no "ok" here, which counts as a refusal, and a null error is treated like a
        // missing one.
        QTest::newRow("502 without an error") << 502 << QByteArray(R"({"error":null})") << json << false
                                              << kAiUnreachable << 502 << true << false;
        // An error that is present but empty is passed on as it is, and the client's own text does
        // not replace it.
        QTest::newRow("empty error") << 200 << QByteArray(R"({"ok":false,"error":""})") << json << false << QString()
                                     << 200 << true << false;
        // An error that is not text is shown in its JSON form, so 7 becomes "7".
        QTest::newRow("error as a number") << 400 << QByteArray(R"({"ok":false,"error":7})") << json << false
                                           << QStringLiteral("7") << 400 << true << false;
        // A reply that is not a JSON object is treated as no answer: status 0 in spite of the 200,
        // an empty body and the client's own text.
        QTest::newRow("html") << 200 << QByteArray("<html><body>ok</body></html>") << QByteArray("text/html") << false
                              << kAiUnreachable << 0 << false << false;
        // Valid JSON is not enough. The list holds an object with "ok" true, but only an object at
        // the top level counts.
        QTest::newRow("a list") << 200 << QByteArray(R"([{"ok":true}])") << json << false << kAiUnreachable << 0 << false
                                << false;
        QTest::newRow("empty body") << 200 << QByteArray() << json << false << kAiUnreachable << 0 << false << false;
        QTest::newRow("broken json") << 200 << QByteArray(R"({"ok":true,)") << json << false << kAiUnreachable << 0
                                     << false << false;
        // Decoded as UTF-8 whatever the reply names: the Japanese error comes through.
        QTest::newRow("charset named otherwise") << 200 << QByteArray(R"({"ok":false,"error":"ありません"})")
                                                 << QByteArray("application/json; charset=shift_jis") << false
                                                 << QStringLiteral("ありません") << 200 << true << false;
        // The byte 82 cannot begin a UTF-8 character, so the whole reply is dropped even though
        // its "ok" is true.
        QTest::newRow("not UTF-8") << 200 << QByteArray("{\"ok\":true,\"error\":\"\x82\xa0\"}") << json << false
                                   << kAiUnreachable << 0 << false << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, answerStatus);
        QFETCH(bool, kept);
        QFETCH(bool, enabled);
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        // Scripted for two requests: the plain GET below takes the first and enabled() the second.
        service.faults().script(kAiStatePath, Fault::answerWith(status, reply, contentType), 2);
        const KvAiClient client(service.generalBase(), token);
        AWAIT_VALUE(answer, KvAiHttp().send(QStringLiteral("GET"), client.urlOf(kAiStatePath), client.headers()));
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.error, error);
        QCOMPARE(answer.status, answerStatus);
        // The body is an object even when nothing usable came, so the "kept" column can be checked
        // by emptiness alone.
        QVERIFY(answer.body.is_object());
        QCOMPARE(answer.body.empty(), !kept);
        // enabled() reduces everything to a bool, so refusals and unusable replies both come out
        // as false.
        AWAIT_VALUE(on, client.enabled());
        QCOMPARE(on, enabled);
    }

    void postSendsTheBody_data()
    {
        QTest::addColumn<QByteArray>("given");  // empty: no body
        QTest::addColumn<QByteArray>("sent");
        // A POST without a body still sends an empty JSON object and not zero bytes.
        QTest::newRow("no body") << QByteArray() << QByteArray("{}");
        QTest::newRow("a body") << QByteArray(R"({"gid":"12","kind":"net"})") << QByteArray(R"({"gid":"12","kind":"net"})");
    }
    // Uses a bare HTTP peer, so the request line and body are checked as received and the
    // service's own rules play no part.
    void postSendsTheBody()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, sent);
        const std::optional<Json> body =
            given.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(given.toStdString()));
        // Declared before the peer because the handler writes to it by reference, so it has to
        // outlive the peer.
        QList<RawHttpPeer::Request> seen;
        RawHttpPeer peer([&](const RawHttpPeer::Request& r) {
            seen << r;
            // Status 201 shows that success depends on "ok" and not on the code being exactly 200.
            return RawHttpPeer::Answer::json(201, R"({"ok":true,"job_id":5})");
        });
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        const KvAiClient client(QString::fromLatin1(peer.base()), QStringLiteral("t"));
        AWAIT_VALUE(answer, KvAiHttp().send(QStringLiteral("POST"), client.urlOf(QStringLiteral("/api/ai/start")),
                                            client.headers(), body));
        QVERIFY(answer.ok);
        QCOMPARE(answer.status, 201);
        // One call must make exactly one request, with no repeat.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].line(), QByteArray("POST /api/ai/start HTTP/1.1"));
        QCOMPARE(seen[0].body, sent);
    }

    void noAnswerInTime_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<qint64>("limitMs");
        QTest::newRow("GET, 15 s") << false << KvAiHttp::kGetLimitMs;
        QTest::newRow("POST, 20 s") << true << KvAiHttp::kPostLimitMs;
    }
    void noAnswerInTime()
    {
        QFETCH(bool, post);
        QFETCH(qint64, limitMs);
        SignedInRig rig;
        QVERIFY(rig.start());
        // The service holds the GET; a socket that accepts and never answers holds the POST.
        rig.service->faults().script(kAiStatePath, Fault::never());
        QTcpServer silent;
        // Port 0 lets the system pick a free port, which is then read back for the URL.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const QString url = post ? QStringLiteral("http://127.0.0.1:%1/api/ai/start").arg(silent.serverPort())
                                 : rig.service->generalBase() + kAiStatePath;
        const Pending<KvAiAnswer> pending =
            KvAiHttp().send(post ? QStringLiteral("POST") : QStringLiteral("GET"), url, {});
        // A pending connection is enough to show that the POST is under way; it is left
        // unaccepted, so nothing reads or replies.
        if (post)
            QVERIFY(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 5000));
        else
            QVERIFY(QTest::qWaitFor([&] { return rig.service->faults().count(kAiStatePath) == 1; }, 5000));
        // For the 15 s row this means 14999 ms with the call still open, then one more millisecond
        // to end it.
        rig.clock->advance(limitMs - 1);
        spinEvents();
        QVERIFY(!pending.outcome());
        rig.clock->advance(1);
        AWAIT_VALUE(answer, pending);
        QVERIFY(!answer.ok);
        QCOMPARE(answer.error, kAiUnreachable);
        QCOMPARE(answer.status, 0);
        QVERIFY(answer.body.empty());
    }

    void noServer()
    {
        // Listening and then closing yields a port number on which nothing answers any more, so
        // the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        // Besides the closed port this tries a host with a space in it and an empty base, which
        // leaves a bare path with no scheme or host. Such addresses must end in the same answer as
        // a dead server.
        for (const QString& address : {base, QStringLiteral("http://exa mple"), QString()}) {
            AWAIT_VALUE(answer, KvAiHttp().send(QStringLiteral("GET"), address + kAiStatePath, {}));
            QVERIFY(!answer.ok);
            QCOMPARE(answer.error, kAiUnreachable);
            QCOMPARE(answer.status, 0);
        }
    }

    // The service's own answer per member; a caller it does not know is refused.
    void servicePerMember()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const KvAiClient client(service.generalBase(), token);
        AWAIT_VALUE(first, client.enabled());
        QVERIFY(first);
        // Switched off while the client stays the same: the second call must ask the service
        // again, since the client itself keeps no answer.
        service.ai().setEnabled(service.members().named(QStringLiteral("taro"))->id, false);
        AWAIT_VALUE(second, client.enabled());
        QVERIFY(!second);
        // An unknown token leads to false and not to an error the caller would have to handle.
        AWAIT_VALUE(stranger, KvAiClient(service.generalBase(), QStringLiteral("nobody")).enabled());
        QVERIFY(!stranger);
    }

    void stateSharesOneQuestion()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const KvAiClient client(service.generalBase(), token);
        const Pending<bool> a = KvAiState::enabledFor(client);
        // Asked before the first answer has been awaited, and through a separate client object, so
        // sharing must depend on equal base and token and not on the same object.
        const Pending<bool> b = KvAiState::enabledFor(KvAiClient(service.generalBase(), token));
        AWAIT_VALUE(first, a);
        AWAIT_VALUE(second, b);
        QVERIFY(first && second);
        // Two questions, one request: the second caller joined the one already under way.
        QCOMPARE(service.faults().count(kAiStatePath), 1);
        // A true answer stays for the run; another token or base asks on its own.
        AWAIT_VALUE(kept, KvAiState::enabledFor(client));
        QVERIFY(kept);
        QCOMPARE(service.faults().count(kAiStatePath), 1);
        // Both bases lead to the same URL, but the base text differs by a slash, so the kept
        // answer does not apply and the count rises to 2.
        AWAIT_VALUE(other, KvAiState::enabledFor(KvAiClient(service.generalBase() + u'/', token)));
        QVERIFY(other);
        QCOMPARE(service.faults().count(kAiStatePath), 2);
    }

    void stateAsksAgainAfterFalse()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        // Scripted without a count, this covers just the first request; the second gets the
        // service's own answer, which is true.
        service.faults().script(kAiStatePath, Fault::answerWith(200, R"({"ok":true,"enabled":false})"));
        const KvAiClient client(service.generalBase(), token);
        AWAIT_VALUE(first, KvAiState::enabledFor(client));
        QVERIFY(!first);
        AWAIT_VALUE(second, KvAiState::enabledFor(client));
        QVERIFY(second);
        // A kept false would have left the count at 1. Asking again lets a member who gains access
        // later see it within the same run.
        QCOMPARE(service.faults().count(kAiStatePath), 2);
    }
};

KORVANE_TEST(TestKvAiClient)

#include "test_kv_ai_client.moc"
