/*
 * Drives a RealtimeClient against a listening test server and compares the exact JSON text that
 * the server receives. One rig serves the whole class, and a test keeps apart from the others by
 * making its own game, since frames are read back per game. Socket work runs in the event loop
 * after the client calls return, so the tests wait for a status, a count or a closing chat mark
 * before they judge the frames. Timed steps, such as a late join answer or a reconnect, happen
 * when a test advances the rig's clock.
 */
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct SendCase {
    std::function<void(RealtimeClient&)> send;
    const char* written;  // the frame, byte for byte; empty when nothing is written
};

// Has to equal what sendChat writes for "mark", since the wait looks for this text; a change to
// the chat format must be made here too.
const QString kSendsMark = uR"({"type":"chat","text":"mark"})"_s;

}  // namespace

class TestRealtimeSends : public QObject {
    Q_OBJECT
private:
    // Built once and shared, so a test must take a fresh game from newGame, or frames of an
    // earlier test would appear in its list.
    std::unique_ptr<GameLinkRig> _rig;

    // The frames written after the join, up to a closing chat mark.
    QStringList writtenUntilMark(RealtimeClient& client, const QString& game)
    {
        // A connection keeps its frames in order, so once the mark has arrived, whatever was
        // written before it has arrived too. This lets a caller assert that a frame is absent
        // rather than late. The link must be online by now, because a mark sent while the line is
        // down would be lost.
        client.sendChat(u"mark"_s);
        return framesUntilMark([&] { return _rig->frames(game); }, kSendsMark);
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }

    // Every operation writes exactly its message, keys in order.
    void eachOperationWritesItsMessage()
    {
        // Some rows pin how arguments become the message. Pass, resign and arbitration take
        // confirm_elapsed first, so sendPass(2, 30) gives elapsed 30 and confirm_elapsed 2.
        // sendHold takes think before cap, sendConfirmHold takes cap before think, and negative
        // times become 0. A hold that is switched off carries no times. recConsider keeps the sign
        // of delta, with 0 taken as positive: -7 gives -1 and 0 gives 1. Arguments not given, such
        // as winner, own or the x and y of recEg, leave their keys out, while egCorrect still
        // writes its empty lists.
        const QList<SendCase> cases{
            {[](RealtimeClient& c) { c.sendMove(3, 15, 12); }, R"({"type":"move","x":3,"y":15,"elapsed":12})"},
            {[](RealtimeClient& c) { c.sendPass(2, 30); }, R"({"type":"pass","elapsed":30,"confirm_elapsed":2})"},
            {[](RealtimeClient& c) { c.sendResign(4, 7); }, R"({"type":"resign","elapsed":7,"confirm_elapsed":4})"},
            {[](RealtimeClient& c) { c.sendArbitration(9, 1); },
             R"({"type":"request_arbitration","elapsed":1,"confirm_elapsed":9})"},
            {[](RealtimeClient& c) { c.sendTimeout(); }, R"({"type":"timeout"})"},
            {[](RealtimeClient& c) { c.requestMovesSync(); }, R"({"type":"moves_sync"})"},
            {[](RealtimeClient& c) { c.sendStartGame(); }, R"({"type":"start_game"})"},
            {[](RealtimeClient& c) { c.sendPlaceHandicap(15, 3); }, R"({"type":"place_handicap","x":15,"y":3})"},
            {[](RealtimeClient& c) { c.sendPlaceFixed(); }, R"({"type":"place_fixed"})"},
            {[](RealtimeClient& c) { c.sendHold(true, -20, 3500); },
             R"({"type":"hold","on":true,"think_ms":0,"cap_ms":3500})"},
            {[](RealtimeClient& c) { c.sendHold(true); }, R"({"type":"hold","on":true,"think_ms":0,"cap_ms":0})"},
            {[](RealtimeClient& c) { c.sendHold(false, 800, 3500); }, R"({"type":"hold","on":false})"},
            {[](RealtimeClient& c) { c.sendConfirmHold(10'500, 4200); },
             R"({"type":"hold","on":true,"confirm":true,"think_ms":4200,"cap_ms":10500})"},
            {[](RealtimeClient& c) { c.sendConfirmHold(-1, -1); },
             R"({"type":"hold","on":true,"confirm":true,"think_ms":0,"cap_ms":0})"},
            {[](RealtimeClient& c) { c.sendChat(u"よろしく"_s); }, R"({"type":"chat","text":"よろしく"})"},
            {[](RealtimeClient& c) { c.sendChat(u"どうも"_s, u"黒石太郎"_s, {u"観戦者"_s, u"a"_s}); },
             R"({"type":"chat","text":"どうも","name":"黒石太郎","to":["観戦者","a"]})"},
            {[](RealtimeClient& c) { c.sendNoResultOffer(); }, R"({"type":"no_result_offer"})"},
            {[](RealtimeClient& c) { c.sendNoResultAccept(); }, R"({"type":"no_result_accept"})"},
            {[](RealtimeClient& c) { c.sendNoResultDecline(); }, R"({"type":"no_result_decline"})"},
            {[](RealtimeClient& c) { c.egDead(2, 3, true); }, R"({"type":"dead","x":2,"y":3,"own":true})"},
            {[](RealtimeClient& c) { c.egTeire(4, 5, false); }, R"({"type":"teire","x":4,"y":5,"own":false})"},
            {[](RealtimeClient& c) { c.egEraseDead(false); }, R"({"type":"erase_dead","own":false})"},
            {[](RealtimeClient& c) { c.egPropose(); }, R"({"type":"propose"})"},
            {[](RealtimeClient& c) { c.egCorrect(); }, R"({"type":"correct","add":[],"remove":[]})"},
            {[](RealtimeClient& c) { c.egSoloStart(); }, R"({"type":"solo_start"})"},
            {[](RealtimeClient& c) { c.egConfirm(); }, R"({"type":"confirm"})"},
            {[](RealtimeClient& c) { c.egAssent(); }, R"({"type":"assent"})"},
            {[](RealtimeClient& c) { c.egAdmit(); }, R"({"type":"admit"})"},
            {[](RealtimeClient& c) { c.egStartCorrect(); }, R"({"type":"start_correct"})"},
            {[](RealtimeClient& c) { c.egDenyCalc(); }, R"({"type":"deny_calc"})"},
            {[](RealtimeClient& c) { c.egRevise(); }, R"({"type":"revise"})"},
            {[](RealtimeClient& c) { c.egReopen(); }, R"({"type":"reopen"})"},
            {[](RealtimeClient& c) { c.egDecline(); }, R"({"type":"decline_reopen"})"},
            {[](RealtimeClient& c) { c.recMove(3, 3); }, R"({"type":"rec","op":"move","x":3,"y":3})"},
            {[](RealtimeClient& c) { c.recFix(4, 3); }, R"({"type":"rec","op":"fix","x":4,"y":3})"},
            {[](RealtimeClient& c) { c.recPass(); }, R"({"type":"rec","op":"pass"})"},
            {[](RealtimeClient& c) { c.recConsider(2, -1); }, R"({"type":"rec","op":"consider","color":2,"delta":-1})"},
            {[](RealtimeClient& c) { c.recConsider(1, 0); }, R"({"type":"rec","op":"consider","color":1,"delta":1})"},
            {[](RealtimeClient& c) { c.recConsider(1, -7); }, R"({"type":"rec","op":"consider","color":1,"delta":-1})"},
            {[](RealtimeClient& c) { c.recResult(u"resign"_s, u"black"_s); },
             R"({"type":"rec","op":"result","how":"resign","winner":"black"})"},
            {[](RealtimeClient& c) { c.recResult(u"no_result"_s, std::nullopt); },
             R"({"type":"rec","op":"result","how":"no_result"})"},
            {[](RealtimeClient& c) { c.recEg(1, u"dead"_s, true, 5, 6); },
             R"({"type":"rec","op":"eg","as":1,"action":"dead","x":5,"y":6,"own":true})"},
            {[](RealtimeClient& c) { c.recEg(2, u"erase_dead"_s, false); },
             R"({"type":"rec","op":"eg","as":2,"action":"erase_dead","own":false})"},
            {[](RealtimeClient& c) { c.recEg(2, u"propose"_s); }, R"({"type":"rec","op":"eg","as":2,"action":"propose"})"},
            {[](RealtimeClient& c) { c.recUndo(); }, R"({"type":"rec","op":"undo"})"},
            {[](RealtimeClient& c) { c.recRestart(); }, R"({"type":"rec","op":"restart"})"},
            {[](RealtimeClient& c) { c.recStart(); }, R"({"type":"rec","op":"start"})"},
            {[](RealtimeClient& c) { c.recUnstart(); }, R"({"type":"rec","op":"unstart"})"},
            {[](RealtimeClient& c) { c.recPause(); }, R"({"type":"rec","op":"pause"})"},
            {[](RealtimeClient& c) { c.recUnpause(); }, R"({"type":"rec","op":"unpause"})"},
            {[](RealtimeClient& c) { c.recResume(); }, R"({"type":"rec","op":"resume"})"},
            {[](RealtimeClient& c) { c.recBack(); }, R"({"type":"rec","op":"back"})"},
            {[](RealtimeClient& c) { c.recConfirm(); }, R"({"type":"rec","op":"confirm"})"},
        };

        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        // This wait has to come before the loop: hold and moves_sync calls made before the join is
        // answered write nothing, and their frames would be missing from the comparison.
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "online"}));
        QStringList expected;
        for (const SendCase& c : cases) {
            c.send(link.client);
            expected << QString::fromUtf8(c.written);
        }
        QCOMPARE(writtenUntilMark(link.client, game), expected);
    }

    // Holds and move-list requests go out only after a "joined" that allowed them.
    void grantedOperationsWaitForJoined()
    {
        GameSetup setup;
        setup.holdRelay = false;
        setup.movesSync = false;
        const QString game = _rig->newGame(setup);
        // Has to be set before the link opens, since it delays the answer to the join. The client
        // then stays between join and "joined" until the test moves the clock by 1000 ms.
        _rig->games().faults(game).lateMs = 1000;
        BlackLink link(*_rig, game);
        // A chat or move made at this stage would be queued until the socket opens. These three
        // calls are dropped instead, as the permission they need has not come; if queued, they
        // would show up in the final list.
        link.client.sendHold(true, 100, 3500);
        link.client.sendConfirmHold(10'500, 0);
        link.client.requestMovesSync();
        // One join at the server means the request is out while its answer is still held back,
        // which is the state the next call needs.
        QTRY_COMPARE(_rig->games().joins(game), 1);
        link.client.sendHold(true, 100, 3500);  // joining: not granted yet
        _rig->clock->advance(1000);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        QVERIFY(!link.client.holdRelay());
        QVERIFY(!link.client.movesSync());
        // The permission covers switching a hold off as well as on, so this call is withheld too.
        link.client.sendHold(false);
        link.client.sendConfirmHold(10'500, 0);
        link.client.requestMovesSync();
        QCOMPARE(writtenUntilMark(link.client, game), QStringList());
    }

    void movesSyncIsAnswered()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        link.client.sendMove(3, 3, 1);
        // The first state comes with the join, the second with the move. Waiting for the second
        // makes sure the server has the move before the list is requested. The log is emptied
        // after that, so the "move" entry found next belongs to the request.
        QTRY_COMPARE(link.probe.states.size(), 2);
        link.probe.log.clear();
        link.client.requestMovesSync();
        QTRY_COMPARE(link.probe.of("move").size(), 1);
        QCOMPARE(link.probe.of("move")[0],
                 uR"({"honpu":{"moves":[["B",3,3]],"size":19,"setup_black":[],"setup_white":[]}})"_s);
    }

    // Written while the socket connects, they go out in order once it opens.
    void sendsWaitForTheConnectingSocket()
    {
        const QString game = _rig->newGame();
        RealtimeClient client(_rig->url());
        // The event loop does not run between connect and the three sends, so the socket is still
        // connecting when they are made.
        client.connect(game, 1, QString(), _rig->blackToken);
        client.sendChat(u"a"_s);
        client.sendMove(3, 3, 0);
        client.sendChat(u"b"_s);
        QTRY_COMPARE(_rig->frames(game).size(), 4);
        const QStringList frames = _rig->frames(game);
        // The join is written ahead of the queued sends, although they were called before the
        // socket opened. The four frames are this join and the three sends in call order.
        QVERIFY(frames[0].startsWith(uR"({"type":"join",)"_s));
        QCOMPARE(frames.mid(1), QStringList({R"({"type":"chat","text":"a"})", R"({"type":"move","x":3,"y":3,"elapsed":0})",
                                             R"({"type":"chat","text":"b"})"}));
    }

    // What waited for a socket goes with it when it is replaced.
    void waitingSendsGoWithAReplacedSocket()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        // Nothing is waited for before this call, so the chat is still queued for the first socket
        // when retryNow replaces it. The next chat is queued for the new one.
        link.client.sendChat(u"lost"_s);
        link.client.retryNow();
        link.client.sendChat(u"kept"_s);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "reconnecting", "online"}));
        const QStringList frames = _rig->frames(game);
        // The first socket went away before its join was sent, so the server counts one join, and
        // the two frames are that join and the kept chat.
        QCOMPARE(_rig->games().joins(game), 1);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1], uR"({"type":"chat","text":"kept"})"_s);
    }

    // While the line is down, messages are lost rather than kept for later.
    void nothingIsKeptWhileTheLineIsDown()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        _rig->games().dropLines(game);
        // The client has to notice the broken line first; a chat sent earlier could still be
        // handed to the old socket.
        QTRY_COMPARE(link.probe.statuses.last(), u"reconnecting"_s);
        link.client.sendChat(u"lost"_s);
        // The retry runs on the rig's clock, so the client would stay at "reconnecting" without
        // this step. 2000 ms is enough for the retry to fall due.
        _rig->clock->advance(2000);
        QTRY_COMPARE(link.probe.statuses.last(), u"online"_s);
        // Filtering for the lost text keeps other frames, such as the join of the new line, from
        // affecting the result.
        QCOMPARE(writtenUntilMark(link.client, game).filter(u"lost"_s), QStringList());
    }

    void nothingAfterClose()
    {
        const QString game = _rig->newGame();
        // A client that was not connected must take sends and close without failing. No frames are
        // compared for it, as it has no game to read them from.
        RealtimeClient never(_rig->url());
        never.sendMove(1, 1, 1);  // nothing opened yet
        never.close();
        never.sendChat(u"x"_s);

        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        link.client.close();
        link.client.sendMove(3, 3, 0);
        link.client.sendHold(true, 1, 1);
        link.client.egPropose();
        link.client.recUndo();
        link.client.requestMovesSync();
        // A mark is no use after close, since it would not be written either. Waiting until the
        // server has no line left takes its place, and the one frame counted below is the join.
        QTRY_COMPARE(_rig->games().lines(game), 0);
        QCOMPARE(_rig->frames(game).size(), 1);
    }
};

KORVANE_TEST(TestRealtimeSends)
#include "test_realtime_sends.moc"
