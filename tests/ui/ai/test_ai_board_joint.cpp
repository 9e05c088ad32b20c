#include "localservice/local_service.h"
#include "net/ai/kv_ai_pro_kentou.h"
#include "net/study/kentou_client.h"
#include "support/await_outcome.h"
#include "support/json_compare.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_screen_state.h"
#include "util/json/json.h"

#include "ai_flow_rig.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kJointNotice = u"合同の AI の時間は、残り 40 分です。"_s;
const QString kOnlyPlayers = u"合同の AI 検討を始められますのは、この対局のお二人だけでございます（答えはご覧になれます）。"_s;
const QString kNoAnswer = u"部屋から返事がございませんでした（少し待って、もう一度お試しください）。"_s;

}  // namespace

// The board of a study room's joint jobs: a member of the room (a player or the watcher)
// on the room's link, the home and orders through the room, polls over HTTP.
struct AiJointRig {
    explicit AiJointRig(bool player)
    {
        f.gameId = f.rig.newGame();
        name = player ? f.rig.black.name : f.rig.watcher.name;
        token = player ? f.rig.blackToken : f.rig.watcherToken;
        StudyGrants grants;
        grants.aiPro = true;
        f.rig.service->studies().setGrants(f.gameId, name, grants);
        f.book().setPlayers(f.gameId, u"net"_s, {f.rig.black.name, f.rig.white.name});
        f.book().setNotice(kJointNotice);
        link = std::make_unique<KentouClient>(studyUrl(f.rig));
        probe = std::make_unique<StudyProbe>(*link);
        link->connect(f.gameId, QString(), token, name);
    }

    bool joined() { return waitUntil([&] { return !probe->events("joined").isEmpty(); }); }

    AiBoardArgs args()
    {
        AiBoardArgs a = f.args();
        a.token = token;
        a.joint = KvAiProKentou(link.get());
        return a;
    }

    // The study frames the room received of one type.
    QList<Json> sent(const char* type) const
    {
        QList<Json> out;
        for (const QString& frame : f.rig.service->studies().received(f.gameId)) {
            const Json message = kvjson::parse(frame);
            if (message.value("type", "") == type)
                out << message;
        }
        return out;
    }

    AiFlowRig f;
    QString name;
    QString token;
    std::unique_ptr<KentouClient> link;
    std::unique_ptr<StudyProbe> probe;
};

namespace {

bool jointLoaded(AiJointRig& j)
{
    return waitUntil([&] { return j.f.state->home().has_value(); });
}

}  // namespace

class TestAiBoardJoint : public QObject {
    Q_OBJECT
private slots:
    // A player orders through the room; the job is polled over HTTP to its end, the room
    // lists it, and the refreshed home adds the player's notice once.
    void player()
    {
        AiJointRig j(true);
        QVERIFY(j.joined());
        AiBoardScreenState& s = j.f.open(j.args());
        QVERIFY(jointLoaded(j));
        QCOMPARE(j.f.count(AiFlowRig::kHome), 0);
        QVERIFY(s.home()->isPlayer);
        QCOMPARE(s.message(), kJointNotice);

        s._start();
        QCOMPARE(j.f.asked.size(), 1);
        QVERIFY(j.f.asked[0].startsWith(u"振り返り（おまかせ）を始めます（合同）。\n"_s));
        QVERIFY(j.f.asked[0].endsWith(u"答えは、局後検討の部屋のみなさんがご覧になれます。"_s));
        j.f.answers[0].resolve(true);
        QVERIFY(waitUntil([&] { return s.watchedJob().has_value(); }));
        QCOMPARE(j.f.count(AiFlowRig::kStart), 0);
        const QList<Json> orders = j.sent("ai_pro_start");
        QCOMPARE(orders.size(), 1);
        KV_COMPARE_JSON(orders[0]["body"], kvjson::parse(QByteArrayView(R"({"type":"A","side":"B"})")));
        QCOMPARE(s.message(), u"AIに頼みました。そのままお待ちください（この画面を閉じても、読み終えた答えは残ります）。\n合同の AI 検討を受け付けました。"_s);

        QVERIFY(j.f.nextPoll());
        QVERIFY(j.f.nextPoll());
        QVERIFY(waitUntil([&] { return s.openResultId().has_value(); }));
        QCOMPARE(s.message(), u"読み終えました。時間の制限なく、ご覧いただけます。\n"_s + kJointNotice);
        QCOMPARE(j.sent("ai_pro_home").size(), 2);
        QCOMPARE(j.f.count(AiFlowRig::kHome), 0);
        QVERIFY(waitUntil([&] { return j.probe->events("ai_pro").size() >= 4; }));
        QVERIFY(j.probe->events("ai_pro").last().contains(uR"("status":"done")"_s));
    }

    // One who did not play sees who may start joint jobs; the line is added once.
    void notAPlayer()
    {
        AiJointRig j(false);
        QVERIFY(j.joined());
        AiBoardScreenState& s = j.f.open(j.args());
        QVERIFY(jointLoaded(j));
        const QString proNotice = kJointNotice + u'\n' + kOnlyPlayers;
        QCOMPARE(s.message(), proNotice);
        AWAIT_VALUE(refreshed, s._refreshSaved());
        QVERIFY(refreshed);
        QCOMPARE(s.message(), proNotice);
        QCOMPARE(s._withLeft(QString(), proNotice), proNotice);
        QCOMPARE(s._withLeft(u"x"_s, u"  "_s), u"x"_s);
    }

    // A room that never answers: after 30 s the message says so.
    void noReply()
    {
        AiJointRig j(true);
        QVERIFY(j.joined());
        j.f.rig.service->studies().faults(j.f.gameId).silentAiPro = 1;
        AiBoardScreenState& s = j.f.open(j.args());
        QVERIFY(waitUntil([&] { return j.sent("ai_pro_home").size() == 1; }));
        j.f.rig.clock->advance(KentouClient::kAiProLimitMs - 1);
        spinEvents();
        QCOMPARE(s.message(), u"読み込んでいます…"_s);
        j.f.rig.clock->advance(1);
        QVERIFY(waitUntil([&] { return s.message() == kNoAnswer; }));
        QVERIFY(!s.home());
    }

    // A refusal whose status is a text: the room's error, nothing watched.
    void refusal()
    {
        AiJointRig j(true);
        QVERIFY(j.joined());
        AiBoardScreenState& s = j.f.open(j.args());
        QVERIFY(jointLoaded(j));
        j.f.rig.service->studies().faults(j.f.gameId).aiProRefusal =
            kvjson::parse(QByteArrayView(R"({"status":"403","error":"ほかの方が操作中です。"})"));
        s._start();
        j.f.answers[0].resolve(true);
        QVERIFY(waitUntil([&] { return !s.busy() && s.message() == u"ほかの方が操作中です。"_s; }));
        QVERIFY(!s.watchedJobId());
        QVERIFY(!s.ordering());
    }
};

KORVANE_TEST(TestAiBoardJoint)
#include "test_ai_board_joint.moc"
