/*
 * Drives the study room client over real local sockets, against the rig's study service or a bare
 * peer whose frames the test writes itself. The client sends a join, then turns incoming frames
 * into signals, events, refusals, errors and an end notice, which a probe logs in order as
 * prefixed strings. Limits on time run on the rig's clock, moved by hand with advance, while
 * socket traffic needs real waiting. A test that expects nothing to happen therefore advances the
 * clock, lets the sockets settle and only then looks.
 */
#include "localservice/study_member.h"
#include "net/api/kv_relogin.h"
#include "net/study/kentou_client.h"
#include "net/study/study_bounds.h"
#include "support/await_outcome.h"
#include "support/hostile_peer.h"
#include "support/spin_until.h"
#include "support/json_compare.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An address where nothing listens: the socket fails at once.
QString studyRefusedUrl()
{
    // Listening on port 0 makes the system pick a free port. Closing the probe frees it again, so
    // a connection to that address is refused at once instead of running into a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"ws://127.0.0.1:%1/kentou"_s.arg(port);
}

const QString kStudyLost = u"検討室との接続が切れました。検討を続けるには、画面を閉じて入り直してください。"_s;

// Lets socket events that would follow a wrong step arrive before the test looks.
void studySettle()
{
    // Real time, not the rig's clock: this gives the event loop a chance to deliver frames. Checks
    // that something did not happen would prove little without it.
    QTest::qWait(40);
}

// Expected events go through the JSON writer as well, so key order and spacing do not depend on
// how the test spells the object.
QString studyText(const Json& value)
{
    return kvjson::toQString(kvjson::dump(value));
}

}  // namespace

class TestKentouClient : public QObject {
    Q_OBJECT
private:
    // Built anew for each test, so tokens, rooms, logins and the clock's position do not carry
    // over.
    std::unique_ptr<RenewalRig> _rig;

    StudySide& studies() { return _rig->service->studies(); }

    // A client of the watcher in a new game's room, joined.
    bool joinedClient(KentouClient& client, StudyProbe& probe, QString& game)
    {
        // The game id is handed out through the reference because callers need it to look into the
        // room. The join is already the first received frame afterwards, which later frame counts
        // include.
        game = _rig->newGame();
        client.connect(game, u"post"_s, _rig->watcherToken, _rig->watcher.name);
        return waitUntil([&] { return !probe.events("joined").isEmpty(); });
    }

private slots:
    void init()
    {
        _rig = std::make_unique<RenewalRig>();
        QVERIFY(_rig->listening);
    }
    void cleanup() { _rig.reset(); }

    // An empty token or phase leaves its key out of the frame altogether; it is not sent as an
    // empty string. The texts are compared whole, so the order of the keys is fixed too.
    void joinMessages_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("expected");  // %1 game, %2 token
        QTest::newRow("token and phase") << true << u"post"_s
                                         << R"({"type":"join","gid":"%1","uid":"観戦者","token":"%2","phase":"post"})";
        QTest::newRow("live") << true << u"live"_s
                              << R"({"type":"join","gid":"%1","uid":"観戦者","token":"%2","phase":"live"})";
        QTest::newRow("no phase") << true << QString() << R"({"type":"join","gid":"%1","uid":"観戦者","token":"%2"})";
        QTest::newRow("no token") << false << u"post"_s << R"({"type":"join","gid":"%1","uid":"観戦者","phase":"post"})";
        QTest::newRow("neither") << false << QString() << R"({"type":"join","gid":"%1","uid":"観戦者"})";
    }
    void joinMessages()
    {
        QFETCH(bool, withToken);
        QFETCH(QString, phase);
        QFETCH(QString, expected);
        const QString game = _rig->newGame();
        KentouClient client(studyUrl(*_rig));
        client.connect(game, phase, withToken ? _rig->watcherToken : QString(), _rig->watcher.name);
        QVERIFY(waitUntil([&] { return studies().received(game).size() == 1; }));
        // Plain replacement leaves a row without %2 as it is, so one line serves the rows with and
        // without a token.
        QCOMPARE(studies().received(game)[0], QString(expected).replace(u"%1"_s, game).replace(u"%2"_s, _rig->watcherToken));
    }

    // The room's answer becomes the edit-right signal and then the joined event with its
    // fixed keys; the member list follows.
    void joinedFromTheRoom()
    {
        const QString game = _rig->newGame();
        StudyGrants grants;
        grants.watchOnly = true;
        grants.textMenuOnly = true;
        grants.aiPro = true;
        grants.notice = u"ようこそ"_s;
        studies().setGrants(game, _rig->watcher.name, grants);
        // This member takes the edit right and talks before the client connects. The client must
        // then learn both from the answer to its join: the busy signal and the snapshot with one
        // line of talk.
        StudyMember holder(studies(), game, u"黒石太郎"_s);
        holder.hold();
        holder.send(Json{{"type", "kaiwa"}, {"text", "どうぞ"}});

        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        // Before the room has answered, the role reads "join"; the granted role replaces it once
        // "joined" arrives.
        QCOMPARE(client.role(), u"join"_s);
        client.connect(game, u"post"_s, _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return probe.log.size() == 3; }));
        QCOMPARE(probe.log[0], uR"(signal:{"state":"busy","holder":"黒石太郎","remaining":7})"_s);
        const Json snapshot = studies().table(game)->snapshot();
        const Json members = Json::array({Json{{"name", "黒石太郎"}, {"role", "join"}},
                                          Json{{"name", "観戦者"}, {"role", "watch"}}});
        // The grants set above show up here: watchOnly as the role "watch", textMenuOnly as
        // text_menu_only and aiPro as ai_pro. A watcher may still talk, so can_kaiwa is true and
        // there is no reason to give, hence the null.
        const Json joined{{"type", "joined"},  {"snapshot", snapshot}, {"role", "watch"},
                          {"members", members}, {"can_kaiwa", true},    {"kaiwa_why", nullptr},
                          {"text_menu_only", true}, {"can_text", true}, {"ai_pro", true},
                          {"notice", "ようこそ"}};
        QCOMPARE(probe.log[1], u"event:"_s + studyText(joined));
        QCOMPARE(probe.log[2], u"event:"_s + studyText(Json{{"type", "members"}, {"members", members}}));
        QCOMPARE(client.role(), u"watch"_s);
        // Guards the comparison above: an empty snapshot on both sides would also match, and would
        // prove nothing about the talk.
        QVERIFY(snapshot["kaiwa"].size() == 1);
    }

    // What a member of the room does reaches the link as events, in order.
    void scriptedMemberAsEvents()
    {
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        QString game;
        QVERIFY(joinedClient(client, probe, game));
        // Drops what the join itself logged, so that the list below starts with the second
        // member's entry.
        probe.log.clear();
        StudyMember member(studies(), game, u"白石花子"_s);
        member.hold();
        member.send(Json{{"type", "op"}, {"op", {{"act", "mark"}, {"t", "SQ"}, {"points", {{3, 3}, {4, 4}}}, {"pos", "R:0"}}}});
        // Sent without a label; the room picks the letter, and the event carries "label":"A".
        member.send(Json{{"type", "op"}, {"op", {{"act", "label"}, {"kind", "big"}, {"point", {5, 5}}, {"pos", "R:0"}}}});
        // A view is passed on as an op with the act "kt96", the member's name added, and not as a
        // message type of its own.
        member.view(Json{{"theme", "R"}, {"cursor", 0}});
        // The room gives the variation its id. As the first one it becomes "v1", which the
        // reference comment below relies on.
        member.send(Json{{"type", "add_variation"}, {"parent", "R"}, {"moves", {{"B", 3, 3}}}, {"comment", ""}});
        member.send(Json{{"type", "set_comment"}, {"move_no", 0}, {"text", "序盤"}});
        member.send(Json{{"type", "set_ref_comment"}, {"ref_id", "v1"}, {"text", "急所"}});
        member.send(Json{{"type", "kaiwa"}, {"text", "こんにちは"}});
        member.release();
        // The release is the member's last step and frames keep their order, so once the second
        // signal is in, what came before it has been logged too.
        QVERIFY(waitUntil([&] { return probe.of("signal").size() == 2; }));
        QCOMPARE(probe.log,
                 QStringList({
                     uR"(event:{"type":"members","members":[{"name":"観戦者","role":"join"},{"name":"白石花子","role":"join"}]})"_s,
                     uR"(signal:{"type":"signal","state":"busy","holder":"白石花子","remaining":7})"_s,
                     uR"(event:{"type":"op","op":{"act":"mark","t":"SQ","points":[[3,3],[4,4]],"pos":"R:0"}})"_s,
                     uR"(event:{"type":"op","op":{"act":"label","kind":"big","point":[5,5],"pos":"R:0","label":"A"}})"_s,
                     uR"(event:{"type":"op","op":{"act":"kt96","sub":"view","by":"白石花子","theme":"R","cursor":0}})"_s,
                     uR"(event:{"type":"variation_added","id":"v1","parent":"R","moves":[["B",3,3]],"comment":"","by":"白石花子"})"_s,
                     uR"(event:{"type":"comment_set","move_no":0,"text":"序盤"})"_s,
                     uR"(event:{"type":"ref_comment_set","ref_id":"v1","text":"急所"})"_s,
                     uR"(event:{"type":"kaiwa","by":"白石花子","text":"こんにちは"})"_s,
                     uR"(signal:{"type":"signal","state":"free","remaining":0})"_s,
                 }));
    }

    // A refused token is renewed once through the shared gate and the join goes again,
    // on the same socket, with the renewed token.
    void rejoinsWithTheRenewedToken()
    {
        // Gives the renewal a login to work with. Without one a refused token ends the entry at
        // once, as the "no login held" row further down shows.
        _rig->loginForRenewal(_rig->watcher.name);
        const QString game = _rig->newGame();
        // The token goes stale before the first join, so the client still offers it in good faith
        // and learns of it only from the room's refusal.
        studies().expireToken(_rig->watcherToken);
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        client.connect(game, u"post"_s, _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        QCOMPARE(_rig->logins(), 1);
        // Two joins over one line: the second join did not open a new socket.
        QCOMPARE(studies().joins(game), 2);
        QCOMPARE(studies().lines(game), 1);
        const QStringList frames = studies().received(game);
        QVERIFY(frames[0].contains(_rig->watcherToken));
        // Looked up by the old token, this gives the one that took its place. The inequality
        // matters, since an unchanged token would also make the frame comparison below pass.
        const std::optional<QString> fresh = KvRelogin::current(_rig->watcherToken);
        QVERIFY(fresh && *fresh != _rig->watcherToken);
        QCOMPARE(frames[1], uR"({"type":"join","gid":"%1","uid":"観戦者","token":"%2","phase":"post"})"_s.arg(game, *fresh));
        // The refusal was dealt with inside the client, so the user's side hears neither a denial
        // nor an error.
        QVERIFY(probe.of("denied").isEmpty());
        QVERIFY(probe.of("error").isEmpty());
        // "joined" proved the renewed token: a later refusal may renew again.
        QVERIFY(!KvRelogin::halted());
    }

    void refusalsThatEndTheEntry_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("joins");
        QTest::addColumn<int>("logins");
        // With a login, the first refusal leads to one renewal and a second join, and the second
        // refusal ends it: two refusals, two joins, one login. Without a login the first refusal
        // is final.
        QTest::newRow("the renewed token refused too") << true << 2 << 2 << 1;
        QTest::newRow("no login held") << false << 1 << 1 << 0;
    }
    void refusalsThatEndTheEntry()
    {
        QFETCH(bool, credentials);
        QFETCH(int, refusals);
        QFETCH(int, joins);
        QFETCH(int, logins);
        if (credentials)
            _rig->loginForRenewal(_rig->watcher.name);
        const QString game = _rig->newGame();
        // More refusals than the client should ever use up. A client that kept trying would show
        // as extra joins here instead of being let in.
        studies().faults(game).needLoginJoins = 5;
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        client.connect(game, QString(), _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return !probe.of("denied").isEmpty(); }));
        // The denial has arrived, but a further join would come after it; the wait gives such a
        // join time to be counted.
        studySettle();
        QCOMPARE(probe.log, QStringList({u"denied:"_s + kExpired}));
        QCOMPARE(studies().joins(game), joins);
        QCOMPARE(_rig->logins(), logins);
        // Each refused join takes one from the counter, so 5 becomes 3 in the first row and 4 in
        // the second.
        QCOMPARE(studies().faults(game).needLoginJoins, 5 - refusals);
        QVERIFY(KvRelogin::giveUp322());
    }

    // Without a token a refusal for want of a login is the refusal itself.
    void needLoginWithoutTokenIsRefused()
    {
        // A login is held on purpose: the zero logins below then show that the absent token, not
        // absent credentials, kept the renewal from starting.
        _rig->loginForRenewal(_rig->watcher.name);
        const QString game = _rig->newGame();
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        client.connect(game, QString(), QString(), _rig->watcher.name);
        QVERIFY(waitUntil([&] { return !probe.log.isEmpty(); }));
        // The text differs from the one for an expired login, because this member never offered a
        // token that could have run out.
        QCOMPARE(probe.log, QStringList({u"denied:検討に参加できません。"_s}));
        QCOMPARE(_rig->logins(), 0);
    }

    // Two requests answered apart, each by its own reply; a reply after the limit finds
    // nothing; the numbers only grow.
    void jointAiRequests()
    {
        const QString game = _rig->newGame();
        StudyGrants grants;
        grants.aiPro = true;
        studies().setGrants(game, _rig->watcher.name, grants);
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        client.connect(game, QString(), _rig->watcherToken, _rig->watcher.name);
        // Holds the room's answers back for 500 ms of the rig's clock, so that both requests are
        // waiting at the same moment.
        studies().faults(game).aiProLateMs = 500;
        // Called right after connect, without waiting for "joined". The requests still reach the
        // room behind the join, which makes three received frames.
        const Pending<Json> home = client.aiPro(u"ai_pro_home"_s);
        const Pending<Json> start = client.aiPro(u"ai_pro_start"_s, Json{{"type", "A"}, {"side", "B"}});
        QVERIFY(waitUntil([&] { return studies().received(game).size() == 3; }));
        QVERIFY(!home.isDone() && !start.isDone());
        _rig->clock->advance(500);
        AWAIT_VALUE(homeReply, home);
        AWAIT_VALUE(startReply, start);
        // The requests are numbered from 1 in the order they were made, and the number in the
        // reply decides which waiting caller gets it.
        KV_COMPARE_JSON(homeReply["req"], Json(1));
        KV_COMPARE_JSON(homeReply["body"]["enabled"], Json(true));
        KV_COMPARE_JSON(startReply, (Json{{"type", "ai_pro_reply"}, {"req", 2}, {"ok", true},
                                          {"body", {{"job_id", 1}, {"notice", "合同の AI 検討を受け付けました。"}}}}));
        QVERIFY(waitUntil([&] { return !probe.events("ai_pro").isEmpty(); }));

        // The answer is due at 40000 ms but the client waits 30000. At 29999 the request is still
        // open, one more millisecond ends it with ok false and status 0, and the last 10000 bring
        // the room's answer after that.
        studies().faults(game).aiProLateMs = 40000;
        const Pending<Json> late = client.aiPro(u"ai_pro_home"_s);
        QVERIFY(waitUntil([&] { return studies().received(game).size() == 4; }));
        _rig->clock->advance(29999);
        studySettle();
        QVERIFY(!late.isDone());
        _rig->clock->advance(1);
        AWAIT_VALUE(lateReply, late);
        KV_COMPARE_JSON(lateReply, (Json{{"ok", false}, {"status", 0}}));
        _rig->clock->advance(10000);  // the room's reply comes now, and finds nothing
        studies().faults(game).aiProLateMs = 0;
        const Pending<Json> next = client.aiPro(u"ai_pro_home"_s);
        AWAIT_VALUE(nextReply, next);
        // The request that ran out was number 3. Its number is not used again, so its late reply
        // cannot be taken for the answer to this one.
        KV_COMPARE_JSON(nextReply["req"], Json(4));
    }

    // Closing answers every waiting request, and nothing more reaches the streams.
    void closeEndsEverything()
    {
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        QString game;
        QVERIFY(joinedClient(client, probe, game));
        // Leaves two requests unanswered, so that both are still waiting when the link is closed.
        studies().faults(game).silentAiPro = 2;
        const Pending<Json> a = client.aiPro(u"ai_pro_home"_s);
        const Pending<Json> b = client.aiPro(u"ai_pro_home"_s);
        QVERIFY(waitUntil([&] { return studies().received(game).size() == 3; }));
        // Taken before the raw talk is sent. That frame is on its way when close is called, and
        // the equal size at the end shows that it was not passed on.
        const qsizetype seen = probe.log.size();
        studies().sendRaw(game, uR"({"type":"kaiwa","by":"x","text":"y"})"_s);
        client.close();
        QVERIFY(client.closed());
        AWAIT_VALUE(aReply, a);
        AWAIT_VALUE(bReply, b);
        KV_COMPARE_JSON(aReply, (Json{{"ok", false}, {"status", 0}}));
        KV_COMPARE_JSON(bReply, (Json{{"ok", false}, {"status", 0}}));
        // A request on a closed link is answered with the same failure as the waiting ones, so a
        // caller is not left hanging.
        const Pending<Json> after = client.aiPro(u"ai_pro_home"_s);
        AWAIT_VALUE(afterReply, after);
        KV_COMPARE_JSON(afterReply, (Json{{"ok", false}, {"status", 0}}));
        QVERIFY(waitUntil([&] { return studies().lines(game) == 0; }));
        // Goes past the 30000 ms limit of the two requests; a timer still running after the close
        // would have its chance to act here.
        _rig->clock->advance(60000);
        studySettle();
        QCOMPARE(probe.log.size(), seen);
    }

    // A room that never answers the join keeps the link however long it takes: nothing
    // reaches the streams, and the member's requests still reach the room.
    void silentRoomKeepsTheLink()
    {
        const QString game = _rig->newGame();
        studies().faults(game).silentJoins = 1;
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        client.connect(game, QString(), _rig->watcherToken, _rig->watcher.name);
        QVERIFY(waitUntil([&] { return studies().joins(game) == 1; }));
        // Ten minutes, far beyond the limit for a single request: there is no such limit on the
        // join.
        _rig->clock->advance(10 * 60000);
        studySettle();
        QVERIFY(probe.log.isEmpty());
        QVERIFY(!client.lineEnded());
        // Asking for the edit right before being let in is refused by the room, and that refusal
        // is the proof that the line still carries messages both ways.
        client.acquire();
        QVERIFY(waitUntil([&] { return !probe.log.isEmpty(); }));
        QCOMPARE(probe.log, QStringList({u"error:先に入室してください。"_s}));
    }

    // A room that answers the join 15 s late is joined, and what the member sends then
    // reaches it.
    void lateRoomIsJoined()
    {
        // A bare peer says only what the test tells it to, so the answer can be held back and cut
        // down to the few keys needed here.
        HostileWsPeer room;
        QVERIFY(room.listening());
        KentouClient client(room.url(u"/kentou"_s));
        StudyProbe probe(client);
        client.connect(u"1001"_s, QString(), QString(), u"観戦者"_s);
        QVERIFY(spinUntil([&] { return room.receivedCount() == 1; }));
        _rig->clock->advance(15000);
        studySettle();
        QVERIFY(probe.log.isEmpty());
        // Carries no snapshot, members or grants, and the client still counts itself as joined and
        // takes over the role.
        room.send(R"({"type":"joined","role":"watch"})");
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        QCOMPARE(client.role(), u"watch"_s);
        client.kaiwa(u"遅れて失礼"_s);
        // The join and the talk: the peer has no other frame from this client, so nothing was sent
        // again during the 15 seconds of silence.
        QVERIFY(spinUntil([&] { return room.receivedCount() == 2; }));
        QCOMPARE(room.received().last(), uR"({"type":"kaiwa","text":"遅れて失礼"})"_s);
        QCOMPARE(probe.of("error"), QStringList());
    }

    // However the room's socket ends, what the room sent before is read first, and then the
    // link says why it ended; later requests go nowhere.
    void endsAreTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        const QString again = u"検討を続けるには、画面を閉じて入り直してください。"_s;
        QTest::newRow("closed") << u"close"_s << kStudyLost;
        QTest::newRow("a frame that is not UTF-8")
            << u"utf8"_s << u"検討室から読めないデータが届いたため、接続が切れました。"_s + again;
        QTest::newRow("a frame beyond the limit")
            << u"huge"_s << u"検討室から大きすぎるデータが届いたため、接続が切れました。"_s + again;
        QTest::newRow("more than a room sends")
            << u"flood"_s << u"検討室から多すぎるデータが届いたため、接続を切りました。"_s + again;
    }
    void endsAreTold()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        HostileWsPeer room;
        QVERIFY(room.listening());
        KentouClient client(room.url(u"/kentou"_s));
        StudyProbe probe(client);
        client.connect(u"1001"_s, QString(), QString(), u"観戦者"_s);
        QVERIFY(spinUntil([&] { return room.receivedCount() == 1; }));
        // Two well-formed lines go ahead of each ending. They must be read before the end is told,
        // or the last words of a room would be lost.
        const QByteArray talk = R"({"type":"kaiwa","by":"a","text":"b"})";
        room.send(talk);
        room.send(talk);
        if (how == u"close") {
            room.closeWith(1000);
        } else if (how == u"utf8") {
            // The byte C3 opens a two-byte UTF-8 character and needs a second byte from 80 to BF.
            // Here 28 follows, so the frame cannot be decoded although its JSON shape is fine.
            room.send("{\"type\":\"kaiwa\",\"by\":\"a\",\"text\":\"\xc3\x28\"}");
        } else if (how == u"huge") {
            // One byte over the limit, and made of blanks, so that the size alone decides.
            room.send(QByteArray(study_bounds::kMaxFrameBytes + 1, ' '));
        } else {
            // Sent as fast as the socket takes them: far more wait than the link reads in a turn.
            room.stream(int(study_bounds::kMaxWaitingFrames) * 5, [talk](int) { return talk; });
        }
        // A longer limit than in the other waits, since the flood has to pass through the socket
        // first.
        QVERIFY(waitUntil([&] { return !probe.of("ended").isEmpty(); }, 20000));
        QVERIFY(client.lineEnded());
        QCOMPARE(probe.of("ended"), QStringList{text});
        // The end notice comes last: nothing that was read may be reported after it.
        QCOMPARE(probe.log.last(), u"ended:"_s + text);
        // In a flood the link is cut while frames are still waiting, so how many were read is not
        // fixed. The check below only asks that it was fewer than were streamed.
        if (how != u"flood")
            QCOMPARE(probe.events("kaiwa").size(), 2);
        QVERIFY(probe.events("kaiwa").size() < study_bounds::kMaxWaitingFrames * 5);
        client.kaiwa(u"届かない"_s);
        studySettle();
        // Still just the join: the talk sent after the end did not go out.
        QCOMPARE(room.receivedCount(), 1);
    }

    // A lost line is not joined again: later requests go nowhere, and the streams only
    // tell of the loss.
    void lostLineStaysLost()
    {
        KentouClient client(studyUrl(*_rig));
        StudyProbe probe(client);
        QString game;
        QVERIFY(joinedClient(client, probe, game));
        const qsizetype seen = probe.log.size();
        studies().dropLines(game);
        QVERIFY(waitUntil([&] { return studies().lines(game) == 0; }));
        // A minute passes on the rig's clock, so a rejoin planned for later would fall due and
        // show as a second join.
        _rig->clock->advance(60000);
        studySettle();
        client.acquire();
        client.kaiwa(u"誰もいない"_s);
        studySettle();
        QCOMPARE(studies().joins(game), 1);
        QCOMPARE(studies().received(game).size(), 1);
        // The log is read from the mark on, past the entries of the join. The loss gives one error
        // and then the end notice, and the two requests made afterwards add nothing.
        QCOMPARE(probe.log.mid(seen), QStringList({u"error:"_s + kUnreachable, u"ended:"_s + kStudyLost}));
        QVERIFY(client.lineEnded());
    }

    // A room that cannot be reached is said once.
    void unreachableRoom()
    {
        KentouClient client(studyRefusedUrl());
        StudyProbe probe(client);
        client.connect(u"1001"_s, QString(), u"t"_s, u"観戦者"_s);
        // Sent while the connection attempt is still open. It must not lead to a second error
        // beside the one for the failed connection.
        client.kaiwa(u"届かない"_s);
        QVERIFY(waitUntil([&] { return !probe.log.isEmpty(); }));
        _rig->clock->advance(60000);
        studySettle();
        // A room that was never reached gives the error alone. The end notice of the lost-line
        // test does not follow, yet lineEnded is true in both cases.
        QCOMPARE(probe.log, QStringList({u"error:"_s + kUnreachable}));
        QVERIFY(client.lineEnded());
    }
};

KORVANE_TEST(TestKentouClient)
#include "test_kentou_client.moc"
