/*
 * Checks how a room's replies to the AI board become answers: first the reading of single JSON
 * texts, then home and start sent by a KentouClient to the local service of a GameLinkRig. The
 * second test is one chain, and its order counts: the grant, the join, two answered requests, one
 * left in silence until the manual clock passes the limit, and one after the link is closed.
 * Silence and a closed link both come back as an answer with the no-answer text, not as a failure
 * of the Pending.
 */
#include "localservice/local_service.h"
#include "net/ai/kv_ai_pro_kentou.h"
#include "net/study/kentou_client.h"
#include "support/await_outcome.h"
#include "support/game_link_rig.h"
#include "support/json_compare.h"
#include "support/settle.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestKvAiProKentou : public QObject {
    Q_OBJECT
private slots:
    // A room's reply as the AI board reads it.
    void answers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("body");
        const QString none = u"部屋から返事がございませんでした（少し待って、もう一度お試しください）。"_s;
        QTest::newRow("accepted") << R"({"type":"ai_pro_reply","req":1,"ok":true,"body":{"job_id":3}})" << true << 200
                                  << QString() << R"({"job_id":3})";
        // An ok stands only as the JSON value true beside a body that is an object. Here and in
        // the two rows below one of the two is wrong, and the answer becomes a refusal with status
        // 0, the no-answer text and an empty body.
        QTest::newRow("ok without body") << R"({"ok":true})" << false << 0 << none << "{}";
        QTest::newRow("ok as text") << R"({"ok":"true","body":{}})" << false << 0 << none << "{}";
        QTest::newRow("body not an object") << R"({"ok":true,"body":[1]})" << false << 0 << none << "{}";
        QTest::newRow("refused with a number") << R"({"ok":false,"status":403,"error":"できません"})" << false << 403
                                               << u"できません"_s << "{}";
        // A status in text form is not converted and reads as 0, but the refusal's own words are
        // kept.
        QTest::newRow("status as text") << R"({"ok":false,"status":"403","error":"拒否"})" << false << 0 << u"拒否"_s
                                        << "{}";
        QTest::newRow("no answer (time limit, closed link)") << R"({"ok":false,"status":0})" << false << 0 << none
                                                              << "{}";
        // The fraction is dropped, 502.9 to 502, and an empty error text gives way to the
        // no-answer text.
        QTest::newRow("real status") << R"({"ok":false,"status":502.9,"error":""})" << false << 502 << none << "{}";
        QTest::newRow("not an object") << R"([1,2])" << false << 0 << none << "{}";
    }
    void answers()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, body);
        const KvAiAnswer answer = ai_pro_321::kvAiProAnswer(kvjson::parse(reply));
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error, error);
        KV_COMPARE_JSON(answer.body, kvjson::parse(body));
    }

    // Home and order travel over the study link of the room and come back as answers; a
    // room that says nothing answers after the link's limit, a closed link at once.
    void throughTheRoom()
    {
        GameLinkRig rig;
        QVERIFY(rig.listening);
        const QString game = rig.newGame();
        StudyGrants grants;
        grants.aiPro = true;
        rig.service->studies().setGrants(game, rig.watcher.name, grants);
        KentouClient client(studyUrl(rig));
        StudyProbe probe(client);
        client.connect(game, QString(), rig.watcherToken, rig.watcher.name);
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        const KvAiProKentou joint(&client);

        AWAIT_VALUE(home, joint.home());
        QVERIFY(home.ok);
        KV_COMPARE_JSON(home.body["enabled"], Json(true));
        AWAIT_VALUE(started, joint.start(Json{{"type", "A"}, {"side", "B"}}));
        QVERIFY(started.ok);
        KV_COMPARE_JSON(started.body["job_id"], Json(1));
        QVERIFY(rig.service->studies().received(game).last().contains(u"\"type\":\"ai_pro_start\""_s));

        rig.service->studies().faults(game).silentAiPro = 1;
        const Pending<KvAiAnswer> silent = joint.home();
        // This test's three requests and one message before them make four. The clock is moved
        // only once the last has arrived, so the silence is the service's and not a message still
        // on its way.
        QVERIFY(waitUntil([&] { return rig.service->studies().received(game).size() == 4; }));
        rig.clock->advance(KentouClient::kAiProLimitMs);
        AWAIT_VALUE(late, silent);
        QVERIFY(!late.ok);
        QCOMPARE(late.status, 0);
        QCOMPARE(late.error, ai_pro_321::kvAiProNoAnswerText());

        client.close();
        // The clock is not moved again: the answer must come from the closed link itself, without
        // the limit running out.
        AWAIT_VALUE(closed, joint.start(Json::object()));
        QCOMPARE(closed.error, ai_pro_321::kvAiProNoAnswerText());
    }
};

KORVANE_TEST(TestKvAiProKentou)
#include "test_kv_ai_pro_kentou.moc"
