/*
 * Checks the exact text of the frames a KentouClient sends to a study room, which the rig's
 * service records for each game. One rig serves the whole class, and each test function takes a
 * new game from it, so the frames of one function don't show up in another. A client connects and
 * sends requests, and the recorded frames are then compared as text. Frames arrive some time after
 * the call that sends them, so the tests poll with waitUntil or send a closing mark before they
 * read the record.
 */
#include "net/study/kentou_client.h"
#include "support/study_rig.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One row of the table: a call to make on a client and the frame it must produce. The frame points
// to a string literal, which lives as long as the program.
struct StudySend {
    std::function<void(KentouClient&)> send;
    const char* written;  // the frame, byte for byte
};

// Must match what kaiwa writes for the text mark, key order included, or the wait for it cannot
// find its end.
const QString kStudyMark = uR"({"type":"kaiwa","text":"mark"})"_s;

}  // namespace

class TestKentouSends : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;

    // The frames the room received after the join, up to a closing chat mark.
    QStringList writtenUntilMark(KentouClient& client, const QString& game)
    {
        // The mark goes out last on the same link, so once it is recorded, the requests sent
        // before it have been recorded too.
        client.kaiwa(u"mark"_s);
        return framesUntilMark([&] { return _rig->service->studies().received(game); }, kStudyMark);
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        // QtTest runs none of the test functions when initTestCase fails, so they can count on a
        // listening rig.
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }

    // Every request writes exactly its message, keys in order.
    void eachRequestWritesItsMessage()
    {
        const Json view{{"act", "kt96"}, {"sub", "view"}, {"by", "観戦者"}, {"theme", "v2"}, {"cursor", 12},
                        {"trialActive", false}, {"trialParent", "R"}, {"trial", Json::array()},
                        {"selNums", Json::array({3, 4})}};
        // The rows share one client and run in this order. That matters for aiPro, whose req
        // counts 1, 2, 3 over the three calls: a call added or moved changes the numbers after it.
        // Optional parts differ in the frame: from_move is left out for nullopt but written for 0,
        // comment is written even when empty, and body is left out without an argument but written
        // as {} for an empty map. A line break is written as an escape, Japanese text as it is.
        const QList<StudySend> cases{
            {[](KentouClient& c) { c.op(Json{{"act", "mark"}, {"t", "TR"}, {"points", {{3, 3}}}, {"pos", "R:12"}}); },
             R"({"type":"op","op":{"act":"mark","t":"TR","points":[[3,3]],"pos":"R:12"}})"},
            {[view](KentouClient& c) { c.op(view); },
             R"({"type":"op","op":{"act":"kt96","sub":"view","by":"観戦者","theme":"v2","cursor":12,"trialActive":false,)"
             R"("trialParent":"R","trial":[],"selNums":[3,4]}})"},
            {[](KentouClient& c) { c.setComment(12, u"いい手\n次の一手"_s); },
             R"({"type":"set_comment","move_no":12,"text":"いい手\n次の一手"})"},
            {[](KentouClient& c) { c.setRefComment(u"v2"_s, u"変化"_s); },
             R"({"type":"set_ref_comment","ref_id":"v2","text":"変化"})"},
            {[](KentouClient& c) { c.addVariation(u"R"_s, {Json::array({"B", 3, 15}), Json::array({"W", 15, 3})}, 30); },
             R"({"type":"add_variation","parent":"R","moves":[["B",3,15],["W",15,3]],"comment":"","from_move":30})"},
            {[](KentouClient& c) { c.addVariation(u"v1"_s, {}, 0, u"案"_s); },
             R"({"type":"add_variation","parent":"v1","moves":[],"comment":"案","from_move":0})"},
            {[](KentouClient& c) { c.addVariation(u"R"_s, {Json::array({"B"})}, std::nullopt); },
             R"({"type":"add_variation","parent":"R","moves":[["B"]],"comment":""})"},
            {[](KentouClient& c) { c.deleteVariation(u"v3"_s, 2); }, R"({"type":"delete_variation","id":"v3","from_move":2})"},
            {[](KentouClient& c) { c.acquire(); }, R"({"type":"acquire"})"},
            {[](KentouClient& c) { c.touch(); }, R"({"type":"touch"})"},
            {[](KentouClient& c) { c.confirm(); }, R"({"type":"confirm"})"},
            {[](KentouClient& c) { c.kaiwa(u"よろしくお願いします"_s); }, R"({"type":"kaiwa","text":"よろしくお願いします"})"},
            {[](KentouClient& c) { (void)c.aiPro(u"ai_pro_home"_s); }, R"({"type":"ai_pro_home","req":1})"},
            {[](KentouClient& c) { (void)c.aiPro(u"ai_pro_start"_s, Json{{"type", "A"}, {"side", "B"}}); },
             R"({"type":"ai_pro_start","req":2,"body":{"type":"A","side":"B"}})"},
            {[](KentouClient& c) { (void)c.aiPro(u"ai_pro_home"_s, Json::object()); },
             R"({"type":"ai_pro_home","req":3,"body":{}})"},
        };

        const QString game = _rig->newGame();
        KentouClient client(studyUrl(*_rig));
        // Made before connect, so that the joined event cannot come before the probe watches for
        // it.
        StudyProbe probe(client);
        client.connect(game, u"post"_s, _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        QStringList expected;
        for (const StudySend& c : cases) {
            c.send(client);
            expected << QString::fromUtf8(c.written);
        }
        // Whole lists are compared, so a frame too many, one missing or two swapped fails the test
        // just as a wrong byte does.
        QCOMPARE(writtenUntilMark(client, game), expected);
    }

    // Written while the socket connects, requests go out after the join in order.
    void requestsWaitForTheConnectingSocket()
    {
        const QString game = _rig->newGame();
        KentouClient client(studyUrl(*_rig));
        client.acquire();  // before connect: lost
        client.connect(game, QString(), _rig->watcherToken, _rig->watcher.name);
        client.kaiwa(u"一"_s);
        client.acquire();
        client.kaiwa(u"二"_s);
        // Four frames are the join and the three requests made after connect. The list below has
        // one acquire, between the two chat lines, so the early one must not have been kept and
        // sent later.
        QVERIFY(waitUntil([&] { return _rig->service->studies().received(game).size() == 4; }));
        const QStringList frames = _rig->service->studies().received(game);
        QVERIFY(frames[0].startsWith(uR"({"type":"join",)"_s));
        QCOMPARE(frames.mid(1), QStringList({R"({"type":"kaiwa","text":"一"})", R"({"type":"acquire"})",
                                             R"({"type":"kaiwa","text":"二"})"}));
    }

    // Before connect and after close nothing is written.
    void nothingOutsideTheLink()
    {
        const QString game = _rig->newGame();
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        client.kaiwa(u"早すぎ"_s);
        client.connect(game, QString(), _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        client.close();
        // These two must be lost, and the connect that follows them must not open the link again.
        client.kaiwa(u"遅すぎ"_s);
        client.acquire();
        client.connect(game, QString(), _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return _rig->service->studies().lines(game) == 0; }));
        // The single frame is the join of the first connect; the join count of 1 shows that the
        // connect after close made no second one.
        QCOMPARE(_rig->service->studies().received(game).size(), 1);
        QCOMPARE(_rig->service->studies().joins(game), 1);
    }
};

KORVANE_TEST(TestKentouSends)
#include "test_kentou_sends.moc"
