/*
 * Drives a RealtimeClient over real sockets against a local game service and checks the life of
 * its connection: joining, losing the line, retrying on schedule, ending for good and renewing a
 * refused token. Delays run on the rig's clock, which a test moves with advance(), while the
 * sockets run in real time. So a test waits for a socket's effect with QTRY_COMPARE, moves the
 * clock, and settles before it checks that nothing more came. LinkProbe collects what the client
 * posts; the service side counts joins, lines and logins.
 */
#include "net/api/kv_relogin.h"
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kGaveUpText = QStringLiteral("再接続できませんでした。回線をご確認のうえアプリを入れ直してください");
// The client's own text for a no_game message that brings no error; noGame() expects it in that
// row.
const QString kGameOver = QStringLiteral("この対局は終了しました");

// Lets real socket events that would follow a wrong step arrive before the test looks.
void settleSockets()
{
    // These 40 ms are real time and leave the rig's clock where it is, so no retry delay or join
    // timer moves on meanwhile.
    QTest::qWait(40);
}

}  // namespace

class TestRealtimeClient : public QObject {
    Q_OBJECT
private:
    // Made anew for each test, so login counts and the clock start fresh;
    // reconnectScheduleAndGiveUp() relies on a clock that starts at zero.
    std::unique_ptr<RenewalRig> _rig;

private slots:
    void init()
    {
        _rig = std::make_unique<RenewalRig>();
        QVERIFY(_rig->listening);
    }
    void cleanup() { _rig.reset(); }

    void connectsThenGoesOnline()
    {
        const QString game = _rig->newGame();
        RealtimeClient client(_rig->url());
        LinkProbe probe(client);
        client.connect(game, 1, _rig->black.name, _rig->blackToken);
        // True before the event loop has run: joining spans the whole time from connect() to the
        // answer, not just the time after the join frame is sent.
        QVERIFY(client.joining());
        QTRY_COMPARE(probe.statuses, QStringList({"connecting", "online"}));
        QTRY_COMPARE(probe.states.size(), 1);
        // The state that comes with the join is posted last, after "online", so a listener knows
        // the line is up when the board arrives.
        QCOMPARE(probe.log.last(), QStringLiteral("state:0"));
        QCOMPARE(probe.states[0].size, 19);
        QCOMPARE(probe.states[0].blackPlayer->name, _rig->black.name);
        QVERIFY(!client.joining());
        QVERIFY(client.holdRelay());
        QVERIFY(client.movesSync());
        QCOMPARE(client.chatOkPlaying(), true);
        QCOMPARE(client.lastServerEpoch(), QStringLiteral("1"));
        QCOMPARE(client.lastJoinToken(), _rig->blackToken);
        QCOMPARE(_rig->games().lines(game), 1);
    }

    void joinMessages_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("recorder");
        QTest::addColumn<QString>("expected");  // %1 game, %2 token
        QTest::newRow("player") << 1 << QStringLiteral("黒石太郎") << true << false
                                << R"({"type":"join","game":"%1","color":1,"name":"黒石太郎","token":"%2"})";
        QTest::newRow("observer") << 0 << QStringLiteral("観戦者") << true << false
                                  << R"({"type":"join","game":"%1","color":0,"name":"観戦者","token":"%2"})";
        // An empty name leaves the field out instead of sending an empty text, and the colour 7
        // goes out unchanged.
        QTest::newRow("observer without name")
            << 7 << QString() << true << false << R"({"type":"join","game":"%1","color":7,"token":"%2"})";
        QTest::newRow("recorder") << 0 << QString() << true << true
                                  << R"({"type":"join","game":"%1","color":0,"token":"%2","recorder":true,"rec_ver":328})";
        // Without a token the field is missing altogether, so %2 does not occur here and replacing
        // it does nothing.
        QTest::newRow("no token") << 0 << QString() << false << false << R"({"type":"join","game":"%1","color":0})";
    }
    void joinMessages()
    {
        QFETCH(int, color);
        QFETCH(QString, name);
        QFETCH(bool, withToken);
        QFETCH(bool, recorder);
        QFETCH(QString, expected);
        const QString game = _rig->newGame();
        RealtimeClient client(_rig->url());
        const QString token = color == 1 ? _rig->blackToken : _rig->watcherToken;
        client.connect(game, color, name, withToken ? token : QString(), recorder);
        QTRY_COMPARE(_rig->frames(game).size(), 1);
        // The whole frame is compared as text, so the order of the fields counts as well as their
        // values.
        QCOMPARE(_rig->frames(game)[0], QString(expected).replace(u"%1"_s, game).replace(u"%2"_s, token));
    }

    void tokenSetBeforeConnectIsUsed()
    {
        const QString game = _rig->newGame();
        RealtimeClient client(_rig->url());
        LinkProbe probe(client);
        client.setToken(_rig->blackToken);
        // connect() gets no token here, and that must leave the one set before in place.
        client.connect(game, 1, _rig->black.name);
        QTRY_COMPARE(probe.statuses, QStringList({"connecting", "online"}));
        QCOMPARE(client.token(), _rig->blackToken);
    }

    // The epoch of the last "joined" goes back as text in every later join; a "joined"
    // without one keeps it.
    void epochComesBackAsText()
    {
        _rig->games().setEpoch(12);
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        QVERIFY(!_rig->frames(game)[0].contains(QStringLiteral("seen_epoch")));

        // The bare "joined" posts a third status. Waiting for it shows that the client has read
        // the message before the line is dropped.
        _rig->games().sendRaw(game, QStringLiteral(R"({"type":"joined"})"));
        QTRY_COMPARE(link.probe.statuses.size(), 3);
        _rig->games().dropLines(game);
        QTRY_COMPARE(link.probe.statuses.size(), 4);
        QCOMPARE(link.probe.statuses.last(), QStringLiteral("reconnecting"));
        _rig->clock->advance(2000);
        QTRY_COMPARE(_rig->games().joins(game), 2);
        QVERIFY(_rig->frames(game).last().endsWith(QStringLiteral(R"(,"seen_epoch":"12"})")));
        QTRY_COMPARE(link.probe.statuses.last(), QStringLiteral("online"));
        // A join that works clears the count, so the next loss starts again at the 2 s delay.
        QCOMPARE(link.client.reconnectAttempts(), 0);
    }

    // 2 s, 3 s, then 5 s between attempts; the 61st gives up; retryNow starts over.
    void reconnectScheduleAndGiveUp()
    {
        RealtimeClient client(refusedGameUrl());
        LinkProbe probe(client);
        client.connect(QStringLiteral("1001"), 1, QString(), QStringLiteral("t"));
        QTRY_COMPARE(probe.statuses, QStringList({"connecting", "reconnecting"}));
        QTRY_COMPARE(probe.errors.size(), 1);
        QCOMPARE(probe.errors[0], kUnreachable);

        // On entry the list holds "connecting" and one "reconnecting" per failure so far, attempt
        // + 1 entries; the next failure makes it attempt + 2. At attempt 60 that is 62 entries,
        // the last being "gave_up".
        for (int attempt = 1; attempt <= RealtimeClient::kMaxReconnects; ++attempt) {
            QCOMPARE(client.reconnectAttempts(), attempt);
            const qint64 delay = attempt == 1 ? 2000 : attempt == 2 ? 3000 : 5000;
            // The first three rounds also check that nothing happens 1 ms early, which covers each
            // of the three delays once; later rounds skip this and its real waiting time.
            if (attempt <= 3) {
                _rig->clock->advance(delay - 1);
                settleSockets();
                QCOMPARE(probe.statuses.size(), attempt + 1);
                _rig->clock->advance(1);
            } else {
                _rig->clock->advance(delay);
            }
            QTRY_COMPARE(probe.statuses.size(), attempt + 2);
        }
        // The first open and attempts 1 to 59 each end in "reconnecting"; attempt 60 ends in
        // "gave_up" instead.
        QCOMPARE(probe.statuses.count(QStringLiteral("reconnecting")), 60);
        QCOMPARE(probe.statuses.last(), QStringLiteral("gave_up"));
        QTRY_COMPARE(probe.errors.count(kGaveUpText), 1);
        // Each of the 61 failed opens posts the unreachable text once, before the status
        // its end brings, so a room shows "reconnecting" and not the failure.
        QCOMPARE(probe.errors.count(kUnreachable), 61);
        for (qsizetype i = 1; i < probe.log.size(); ++i)
            if (probe.log[i] == u"status:reconnecting"_s || probe.log[i] == u"status:gave_up"_s)
                QCOMPARE(probe.log[i - 1], u"error:"_s + kUnreachable);
        // Comes to 295,000 ms: the delays before attempts 1 and 2, then 58 equal ones before
        // attempts 3 to 60.
        QCOMPARE(_rig->clock->monotonicMs(), 2000 + 3000 + 58 * 5000);

        // Nothing more happens by itself.
        _rig->clock->advance(60'000);
        settleSockets();
        QCOMPARE(probe.statuses.size(), 62);

        client.retryNow();
        QTRY_COMPARE(probe.statuses.size(), 64);
        // retryNow posts the first of these, and the failure of the open it makes posts the
        // second. The count is back at 1, so the next delay is 2000 ms again.
        QCOMPARE(probe.statuses.mid(62), QStringList({"reconnecting", "reconnecting"}));
        QCOMPARE(client.reconnectAttempts(), 1);
        _rig->clock->advance(1999);
        settleSockets();
        QCOMPARE(probe.statuses.size(), 64);
        _rig->clock->advance(1);
        QTRY_COMPARE(probe.statuses.size(), 65);
        QCOMPARE(client.reconnectAttempts(), 2);
    }

    // No "joined" within 10 s: the socket is closed and the schedule runs.
    void joinTimerReconnects()
    {
        const QString game = _rig->newGame();
        // The service takes the first join without answering it, so only the join timer can move
        // the client on; the second join is answered.
        _rig->games().faults(game).silentJoins = 1;
        BlackLink link(*_rig, game);
        QTRY_COMPARE(_rig->games().joins(game), 1);
        _rig->clock->advance(9999);
        settleSockets();
        QCOMPARE(link.probe.statuses, QStringList({"connecting"}));
        _rig->clock->advance(1);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "reconnecting"}));
        settleSockets();
        QCOMPARE(link.probe.statuses.size(), 2);  // the closed socket's end counts once
        _rig->clock->advance(2000);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "reconnecting", "online"}));
        QCOMPARE(_rig->games().joins(game), 2);
        QTRY_COMPARE(_rig->games().lines(game), 1);
    }

    // retryNow replaces the socket and restarts the join timer; the replaced socket's end
    // never reaches the client.
    void retryNowReplacesTheLine()
    {
        const QString game = _rig->newGame();
        // Two joins stay unanswered: the one retryNow replaces and the one it sends. The third,
        // after the timer and the 2 s delay, is answered.
        _rig->games().faults(game).silentJoins = 2;
        BlackLink link(*_rig, game);
        QTRY_COMPARE(_rig->games().joins(game), 1);
        // Uses up half of the first join's 10 s. Had that timer run on, it would fire at 10,000
        // ms, inside the next step to 14,999, and post a third status too early.
        _rig->clock->advance(5000);
        link.client.retryNow();
        QTRY_COMPARE(_rig->games().joins(game), 2);
        _rig->clock->advance(9999);
        settleSockets();
        QCOMPARE(link.probe.statuses, QStringList({"connecting", "reconnecting"}));
        _rig->clock->advance(1);
        QTRY_COMPARE(link.probe.statuses.size(), 3);
        _rig->clock->advance(2000);
        QTRY_COMPARE(link.probe.statuses.last(), QStringLiteral("online"));
        QCOMPARE(link.probe.statuses, QStringList({"connecting", "reconnecting", "reconnecting", "online"}));
    }

    void replacedLineStaysSilent()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "online"}));
        link.client.retryNow();
        // Still joined on the server's side: this goes to the replaced line only.
        _rig->games().sendRaw(game, QStringLiteral(R"({"type":"chat","text":"before"})"));
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "online", "reconnecting", "online"}));
        // The service must have let go of the old line first; then "after" has just the new one to
        // go to.
        QTRY_COMPARE(_rig->games().lines(game), 1);
        _rig->games().sendRaw(game, QStringLiteral(R"({"type":"chat","text":"after"})"));
        // One chat in all: "after" came, and "before" was dropped with the socket it was sent on.
        QTRY_COMPARE(link.probe.of("chat").size(), 1);
        QCOMPARE(link.probe.of("chat")[0], QStringLiteral(R"({"name":"","text":"after","scope":"all","by":0})"));
        // Longer than the join timer and the longest retry delay, so a timer left from the
        // replaced line would show as a fifth status or a third join.
        _rig->clock->advance(30'000);
        settleSockets();
        QCOMPARE(link.probe.statuses.size(), 4);
        QCOMPARE(_rig->games().joins(game), 2);
    }

    void closeEndsEverything()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        _rig->games().dropLines(game);
        QTRY_COMPARE(link.probe.statuses.last(), QStringLiteral("reconnecting"));
        // Closed during the 2 s delay: the pending attempt is called off, a later retryNow is
        // ignored, and close() itself posts no status.
        link.client.close();
        QVERIFY(link.client.closed());
        _rig->clock->advance(60'000);
        link.client.retryNow();
        settleSockets();
        QCOMPARE(_rig->games().joins(game), 1);
        QCOMPARE(link.probe.statuses.size(), 3);
        QCOMPARE(_rig->games().lines(game), 0);
    }

    void closeWhileOnlineClosesTheSocket()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        // The end of a socket the client closed itself must not count as a loss, or "reconnecting"
        // would follow as a third status.
        link.client.close();
        QTRY_COMPARE(_rig->games().lines(game), 0);
        _rig->clock->advance(60'000);
        settleSockets();
        QCOMPARE(link.probe.statuses.size(), 2);
        QCOMPARE(_rig->games().joins(game), 1);
    }

    void noGame_data()
    {
        QTest::addColumn<QString>("error");  // empty: the message has none
        QTest::addColumn<bool>("seatDrop");
        QTest::newRow("with text") << QStringLiteral("この対局は終了しています。") << false;
        QTest::newRow("seat dropped") << QStringLiteral("席が外れました。") << true;
        QTest::newRow("without text") << QString() << false;
    }
    void noGame()
    {
        QFETCH(QString, error);
        QFETCH(bool, seatDrop);
        const QString game = _rig->newGame();
        _rig->games().faults(game).noGame = error;
        _rig->games().faults(game).seatDrop = seatDrop;
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "no_game"}));
        QCOMPARE(link.probe.errors, QStringList({error.isEmpty() ? kGameOver : error}));
        // The posted text falls back to kGameOver, but noGameError() then stays empty, so a caller
        // can tell the service's words from the client's.
        QCOMPARE(link.client.noGameError(), error.isEmpty() ? std::nullopt : std::optional(error));
        QCOMPARE(link.client.seatDrop(), seatDrop);
        QVERIFY(link.client.gameGone());
        QVERIFY(!link.client.joining());

        // Terminal: the socket's end schedules nothing, retryNow does nothing.
        _rig->games().dropLines(game);
        link.client.retryNow();
        _rig->clock->advance(30'000);
        settleSockets();
        QCOMPARE(link.probe.statuses.size(), 2);
        QCOMPARE(_rig->games().joins(game), 1);
    }

    void endedGameDuringJoin()
    {
        const QString game = _rig->newGame();
        const QString text = QStringLiteral("この対局はすでに終了しています。");
        // The join is answered with this text and the code game_over. The client treats that like
        // a no_game message: same status, text kept, no retry.
        _rig->games().faults(game).joinError = text;
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "no_game"}));
        QCOMPARE(link.probe.errors, QStringList({text}));
        QCOMPARE(link.client.noGameError(), text);
        QVERIFY(!link.client.seatDrop());
        QVERIFY(link.client.gameGone());
        QCOMPARE(link.client.lastErrorCode(), QStringLiteral("game_over"));
        _rig->clock->advance(30'000);
        settleSockets();
        QCOMPARE(_rig->games().joins(game), 1);
    }

    void endedTextAfterJoinIsOnlyShown()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        // The same text as in endedGameDuringJoin(), but the client is already joined and the
        // message has no code, so it is posted as a plain error and ends nothing.
        _rig->games().sendRaw(game, QStringLiteral(R"({"type":"error","error":"この対局はすでに終了しています。"})"));
        QTRY_COMPARE(link.probe.errors, QStringList({"この対局はすでに終了しています。"}));
        QCOMPARE(link.probe.statuses.size(), 2);
        QVERIFY(!link.client.gameGone());
        QCOMPARE(link.client.noGameError(), std::nullopt);
    }

    // Two links of one member meet the expired token together: one renewal serves both,
    // and each joins again on its own socket with the fresh token.
    void oneRenewalForSeveralLinks()
    {
        _rig->loginForRenewal(_rig->black.name);
        const QString gameA = _rig->newGame();
        const QString gameB = _rig->newGame();
        // The token is spent before either link joins, so both first joins are refused and both
        // links need the same renewal.
        _rig->games().expireToken(_rig->blackToken);
        RealtimeClient a(_rig->url());
        RealtimeClient b(_rig->url());
        LinkProbe probeA(a);
        LinkProbe probeB(b);
        a.connect(gameA, 1, QString(), _rig->blackToken);
        b.connect(gameB, 1, QString(), _rig->blackToken);
        QTRY_COMPARE(probeA.statuses, QStringList({"connecting", "online"}));
        QTRY_COMPARE(probeB.statuses, QStringList({"connecting", "online"}));
        QCOMPARE(_rig->logins(), 1);
        QVERIFY(probeA.errors.isEmpty());
        QVERIFY(probeB.errors.isEmpty());
        // One refused join and one with the fresh token. No "reconnecting" came between them, so
        // the second went out on the socket that was already open.
        QCOMPARE(_rig->games().joins(gameA), 2);
        QCOMPARE(_rig->games().joins(gameB), 2);
        const std::optional<QString> fresh = a.lastJoinToken();
        QVERIFY(fresh && *fresh != _rig->blackToken);
        QCOMPARE(b.lastJoinToken(), fresh);
        QVERIFY(_rig->frames(gameA)[1].contains(*fresh));
        // The refusal is handled without posting an error, yet its code stays readable after the
        // next join has worked.
        QCOMPARE(a.lastErrorCode(), QStringLiteral("need_login"));
        // The join timer ran on through the renewal and stopped at "joined".
        _rig->clock->advance(30'000);
        settleSockets();
        QCOMPARE(probeA.statuses.size(), 2);
        QVERIFY(!KvRelogin::giveUp322());
    }

    void renewalThatGivesUp_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::newRow("login refused") << true;
        QTest::newRow("no login held") << false;
    }
    void renewalThatGivesUp()
    {
        QFETCH(bool, credentials);
        if (credentials) {
            _rig->loginForRenewal(_rig->black.name);
            _rig->service->faults().script(kLogin, Fault::answerWith(401, R"({"error":"認証が必要です"})"));
        }
        const QString game = _rig->newGame();
        _rig->games().expireToken(_rig->blackToken);
        BlackLink link(*_rig, game);
        // Straight from "connecting" to "gave_up": retrying with a token that cannot be renewed
        // would only be refused again, so the reconnect schedule is not used.
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "gave_up"}));
        QCOMPARE(link.probe.errors, QStringList({kExpired}));
        QVERIFY(!link.client.joining());
        QVERIFY(KvRelogin::giveUp322());
        // No timer runs on.
        _rig->clock->advance(60'000);
        settleSockets();
        QCOMPARE(link.probe.statuses.size(), 2);
        QCOMPARE(_rig->games().joins(game), 1);
    }

    // The fresh token refused again before it ever worked: the gate halts, and the link
    // gives up with the entry-expired text.
    void freshTokenRefusedAgainGivesUp()
    {
        _rig->loginForRenewal(_rig->black.name);
        const QString game = _rig->newGame();
        // The first refusal meets the old token, the second the fresh one. The second starts no
        // further login; otherwise a service that refuses each new token would be asked for logins
        // without end.
        _rig->games().faults(game).needLoginJoins = 2;
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses, QStringList({"connecting", "gave_up"}));
        QCOMPARE(link.probe.errors, QStringList({kExpired}));
        QCOMPARE(_rig->games().joins(game), 2);
        QCOMPARE(_rig->logins(), 1);
        QVERIFY(KvRelogin::halted());
    }

    void needLoginWithoutTokenIsShown()
    {
        _rig->loginForRenewal(_rig->black.name);
        const QString game = _rig->newGame();
        RealtimeClient client(_rig->url());
        LinkProbe probe(client);
        // With no token there is nothing to renew, so need_login is posted as a plain error
        // although a login is held. The client is still joining afterwards, since the rig's clock
        // has not moved and the join timer has not run out.
        client.connect(game, 0);
        QTRY_COMPARE(probe.errors, QStringList({"認証が必要です"}));
        QCOMPARE(probe.statuses, QStringList({"connecting"}));
        QCOMPARE(_rig->logins(), 0);
        QVERIFY(client.joining());
    }

    void needLoginAfterJoinedIsShown()
    {
        _rig->loginForRenewal(_rig->black.name);
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.statuses.size(), 2);
        // A renewal answers a refused join. On a joined line the same code is kept and its text
        // shown, but the held login is not used.
        _rig->games().sendRaw(game, QStringLiteral(R"({"type":"error","code":"need_login","error":"認証が必要です"})"));
        QTRY_COMPARE(link.probe.errors, QStringList({"認証が必要です"}));
        QCOMPARE(_rig->logins(), 0);
        QCOMPARE(link.client.lastErrorCode(), QStringLiteral("need_login"));
    }

    // A frame beyond the socket's limit ends the line instead of being read; the state
    // stays as it was and the line comes back.
    void oversizedFrameEndsTheLine()
    {
        const QString game = _rig->newGame();
        BlackLink link(*_rig, game);
        QTRY_COMPARE(link.probe.states.size(), 1);
        // This JSON is never closed. A short broken frame would just be dropped, so the
        // "reconnecting" below shows that the size, over 10 MiB, ended the line.
        QString huge = QStringLiteral(R"({"type":"update","state":{"board":[)");
        huge += QString(10 * 1024 * 1024, u'0');
        _rig->games().sendRaw(game, huge);
        QTRY_COMPARE(link.probe.statuses.last(), QStringLiteral("reconnecting"));
        QCOMPARE(link.probe.states.size(), 1);
        _rig->clock->advance(2000);
        QTRY_COMPARE(link.probe.statuses.last(), QStringLiteral("online"));
        // The second join brings a complete state of 19 x 19 = 361 points, so nothing is needed
        // from the lost frame.
        QTRY_COMPARE(link.probe.states.size(), 2);
        QCOMPARE(link.probe.states[1].board.size(), 361);
    }
};

KORVANE_TEST(TestRealtimeClient)
#include "test_realtime_client.moc"
