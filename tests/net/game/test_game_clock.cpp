/*
 * Puts the turn clock of a game session through its cases with hand-made states and a manual
 * clock, so a time such as 216 s passes without waiting. Each test gets a fresh rig, game and
 * session with the member as black, hands the session a state to begin a turn, moves the clock and
 * compares what the session then shows, plays, reports or sends. Timers due within a step have
 * fired when the step returns, so shown times, notices and clips are compared directly; what goes
 * over the line to the server has to be waited for.
 */
#include "net/game/game_session.h"
#include "net/sound/announce_service.h"
#include "support/game_link_rig.h"
#include "support/session_rig.h"
#include "support/sound_recorder.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared word for word with the text the session's info signal carries when it reports the
// member's own time-out.
const QString kTimeoutNotice = u"最終考慮時間の満了：時間切れを申告しました"_s;

// A state of play: `turn` to move, both sides with the same periods.
GameState clockState(int turn, int blackMain, int whiteMain, int periods, int periodSec, int extraSec = 0,
                     bool nhk = false)
{
    // Fields not set here keep their defaults; tests about relay games, presence, late waiting or
    // unlimited time change them on the returned state.
    GameState s;
    s.status = u"playing"_s;
    s.turn = turn;
    s.blackMain = blackMain;
    s.whiteMain = whiteMain;
    s.blackPeriods = periods;
    s.whitePeriods = periods;
    s.periodSec = periodSec;
    s.extraSec = extraSec;
    // The method decides how byo-yomi is counted: with "mochi" every period lasts periodSec, with
    // "nhk" one period of periodSec is followed by units of extraSec.
    s.timeMethod = nhk ? u"nhk"_s : u"mochi"_s;
    return s;
}

// The defaults describe a side in main time, so clockView(300, 3) also demands that no byo-yomi
// seconds are shown and that the side has not run out.
ClockView clockView(int main, int periods, bool byoyomi = false, std::optional<int> left = std::nullopt,
                    bool past = false, bool expired = false)
{
    ClockView v;
    v.mainLeft = main;
    v.periodsLeft = periods;
    v.inByoyomi = byoyomi;
    v.byoyomiLeft = left;
    v.pastFirstPeriod = past;
    v.expired = expired;
    return v;
}

// The cap is passed as Json and not as a number, so a test can also send null or a number written
// as text.
Json holdOf(int by, qint64 thinkMs, const Json& capMs, bool confirm, bool on = true)
{
    return Json{{"by", by}, {"on", on}, {"think_ms", thinkMs}, {"cap_ms", capMs}, {"confirm", confirm}};
}

}  // namespace

namespace QTest {
// With this specialization QCOMPARE prints both clocks field by field when they differ. The text
// must be allocated with qstrdup, because QTest frees it with delete[].
template <>
inline char* toString(const ClockView& v)
{
    return qstrdup(QStringLiteral("main %1, periods %2, byoyomi %3, left %4, past %5, expired %6")
                       .arg(v.mainLeft)
                       .arg(v.periodsLeft)
                       .arg(v.inByoyomi)
                       .arg(v.byoyomiLeft ? QString::number(*v.byoyomiLeft) : u"-"_s)
                       .arg(v.pastFirstPeriod)
                       .arg(v.expired)
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

// The member plays black in a game of the local service; the tests hand the session the
// states of the turns they need and move the manual clock.
class TestGameClock : public QObject {
    Q_OBJECT
private:
    // Owns the manual clock and the local game server that the session works against, so it has to
    // outlive the session.
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<GameSession> _session;

    // Moves the only clock the session measures by; real time spent in waitUntil or qWait adds
    // nothing to a turn.
    void advance(qint64 ms) { _rig->clock->advance(ms); }

    // Starts a fresh turn with `state`, whoever moved before.
    void beginTurn(const GameState& state)
    {
        // A second playing state with the same side to move would count as the same turn and keep
        // its start. The pregame state in between ends that turn, so the next one starts at the
        // present clock time.
        GameState between = state;
        between.status = u"pregame"_s;
        _session->handleState(between);
        _session->handleState(state);
    }

private slots:
    // Runs before every test and every data row. If a check fails here, QTest skips the test
    // itself, so the tests may use the session without checking it.
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        _game = _rig->newGame();
        _session = joinedSession(*_rig, _game, 1);
        QVERIFY(_session);
    }
    void cleanup()
    {
        // The session goes first because it still uses the rig's clock and line.
        _session.reset();
        _rig.reset();
    }

    // 3 periods of 30 s, the turn begun without main time, 75 s into it.
    void ordinaryByoyomi()
    {
        // After 75 s two periods of 30 s are used up and the third has run 15 s, leaving 15 s. The
        // running period counts as left, hence 1. After 89.9 s the remaining 0.1 s is rounded up
        // to 1, and at 90 s the side has run out.
        beginTurn(clockState(2, 300, 0, 3, 30));
        advance(75'000);
        QCOMPARE(_session->displayClock(2), clockView(0, 1, true, 15, true));
        QCOMPARE(_session->displayClock(1), clockView(300, 3));
        advance(14'900);
        QCOMPARE(_session->displayClock(2), clockView(0, 1, true, 1, true));
        advance(100);
        QVERIFY(_session->displayClock(2).expired);
    }

    void ordinaryByoyomiAfterMainTime()
    {
        // The second in which main time reaches 0 already belongs to byo-yomi: after 20 s all 3
        // periods are left with 30 s on the first. After 50 s the first is gone, which sets the
        // past-first-period mark.
        beginTurn(clockState(2, 300, 20, 3, 30));
        advance(19'000);
        QCOMPARE(_session->displayClock(2), clockView(1, 3));
        advance(1000);
        QCOMPARE(_session->displayClock(2), clockView(0, 3, true, 30));
        QVERIFY(_session->clock().inByoyomi());
        advance(30'000);
        QCOMPARE(_session->displayClock(2), clockView(0, 2, true, 30, true));
    }

    // A 30 s period, then 5 units of 60 s; 100 s into byo-yomi.
    void nhkUnits_data()
    {
        // Both rows expect the same figures, as the test adds the main time to the 100 s: byo-yomi
        // must count alike whether the turn began in it or came to it.
        QTest::addColumn<int>("main");
        QTest::newRow("begun in byo-yomi") << 0;
        QTest::newRow("after main time") << 20;
    }
    void nhkUnits()
    {
        QFETCH(int, main);
        beginTurn(clockState(2, 300, main, 5, 30, 60, true));
        QVERIFY(_session->clock().turnNhk());
        // Of the 100 s, 30 go to the first period and 60 to one unit; the next has run 10 s and
        // has 50 left. Unlike an ordinary period, a running unit is already taken off, so 3 of 5
        // are left.
        advance(qint64(main + 100) * 1000);
        QCOMPARE(_session->displayClock(2), clockView(0, 3, true, 50, true));
        // 30 s and 5 × 60 s in all.
        advance(229'000);
        // 329 s into byo-yomi: 30 s, four units of 60 s and 59 s of the fifth, so no unit is left
        // besides the running one and it shows 1 s.
        QCOMPARE(_session->displayClock(2), clockView(0, 0, true, 1, true));
        advance(1000);
        QVERIFY(_session->displayClock(2).expired);
    }

    // Main time, then each period of byo-yomi, then the result, as the member hears them.
    void clipsOfTheTimeStagesAndTheResult()
    {
        // The recorder is set up before the turn begins, so that the clips of the turn's first
        // second are caught too.
        SoundRecorder rec;
        rec.prepareAll();
        beginTurn(clockState(2, 300, 125, 3, 30));
        // 125 s of main time and three periods of 30 s make 215 s; one second more puts the clock
        // past the end. Main time starts at 125 so that the 120 s mark is crossed during the turn.
        advance(216'000);
        QCOMPARE(rec.clips(), QStringList({"1-120", "1-60",                      // main time
                                           "9-1", "2-3",                         // byo-yomi, 3 periods
                                           "1-20", "1-10", "1-5", "1-2", "2-2",  // the first period
                                           "1-20", "1-10", "1-5", "1-2", "2-0",  // the second
                                           "1-20", "1-10", "1-5", "9-3", "9-3", "9-3", "9-3", "9-3"}));
        QVERIFY(_session->displayClock(2).expired);
        // Leaves just the clips of the result for the next comparison.
        rec.commands.clear();
        GameState over = clockState(2, 300, 0, 0, 30);
        over.status = u"finished"_s;
        over.result = Json{{"reason", "timeout"}, {"winner", "black"}};
        _session->handleState(over);
        QCOMPARE(rec.clips(), QStringList({"1-0", "6-2"}));
        // A finished game has no turn to measure, so the tick must have stopped.
        QVERIFY(!_session->clock().ticking());
    }

    void nhkEntryHasNoCountClip()
    {
        SoundRecorder rec;
        rec.prepareAll();
        beginTurn(clockState(2, 300, 0, 5, 30, 60, true));
        // In ordinary byo-yomi the clip with the number of periods follows the entry clip within
        // about 2 s; 3 s are enough to show that it does not come here.
        advance(3000);
        QCOMPARE(rec.clips(), QStringList({"9-1"}));
    }

    void byoyomiEntryIsAnnouncedOncePerSide()
    {
        SoundRecorder rec;
        rec.prepareAll();
        // White enters byo-yomi at once. The later waits are 5 s each, short of the 10 s after
        // which a 30 s period gets its first countdown clip, so a repeated entry clip would be the
        // only thing to show up.
        beginTurn(clockState(2, 300, 0, 3, 30));
        advance(1000);
        // A new turn within 2 s drops the count still to come.
        _session->handleState(clockState(1, 300, 0, 3, 30));
        advance(5000);
        _session->handleState(clockState(2, 300, 0, 3, 30));
        advance(5000);
        QCOMPARE(rec.clips(), QStringList({"9-1"}));
        // The mark is kept for each side and outlasts the turn: white's is still set after black
        // has moved, while black, with 300 s of main time, has none.
        QVERIFY(_session->clock().byoyomiAnnounced(2));
        QVERIFY(!_session->clock().byoyomiAnnounced(1));
    }

    // The tick sees the member's time at 0 ten times a second; the server hears it once
    // per turn.
    void ownTimeoutIsReportedOncePerTurn()
    {
        QSignalSpy notices(_session.get(), &GameSession::info);
        // Without periods the end of main time is the time-out itself, here after exactly 3 s.
        beginTurn(clockState(1, 3, 300, 0, 0));
        advance(2900);
        QCOMPARE(notices.count(), 0);
        advance(100);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), kTimeoutNotice);
        advance(5000);
        QCOMPARE(notices.count(), 1);
        QVERIFY(_session->clock().timeoutSent());
        // The opponent's time-out is not the member's to report.
        _session->handleState(clockState(2, 0, 0, 0, 0));
        advance(5000);
        QCOMPARE(notices.count(), 1);
        // The report is tied to the turn, not to the game: a new turn of the member that begins
        // with no time left is reported again.
        _session->handleState(clockState(1, 0, 0, 0, 0));
        advance(5000);
        QCOMPARE(notices.count(), 2);
        QVERIFY(waitUntil([this] { return framesOfType(*_rig, _game, u"timeout"_s) == 2; }));
        // Reaching 2 does not show that the count stays there; the short real wait lets a surplus
        // frame arrive before the last check.
        QTest::qWait(40);
        QCOMPARE(framesOfType(*_rig, _game, u"timeout"_s), 2);
    }

    // Main time added during the turn (a lesson's ＋10分) counts at once: the member, in
    // byo-yomi or about to run out, plays on with it and no time-out is reported.
    void timeAddedDuringTheTurn_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("shownAfter");
        // The turn keeps its start, so the seconds already used come off the enlarged main time:
        // 120 + 600 - 100 = 620. In the second row the 10 s spent in byo-yomi are charged to main
        // time as well, 600 - 10 = 590, and all 3 periods are back.
        QTest::newRow("two minutes left") << 120 << 100'000 << 620;
        QTest::newRow("in byo-yomi") << 0 << 10'000 << 590;
    }
    void timeAddedDuringTheTurn()
    {
        QFETCH(int, main);
        QFETCH(int, elapsedMs);
        QFETCH(int, shownAfter);
        QSignalSpy notices(_session.get(), &GameSession::info);
        beginTurn(clockState(1, main, 300, 3, 30));
        advance(elapsedMs);
        // A state of the same turn, as the server sends after the extension.
        _session->handleState(clockState(1, main + 600, 300, 3, 30));
        QCOMPARE(_session->displayClock(1), clockView(shownAfter, 3));
        QVERIFY(!_session->clock().inByoyomi());
        // A state that changes nothing of the clock changes nothing shown.
        _session->handleState(clockState(1, main + 600, 300, 3, 30));
        QCOMPARE(_session->displayClock(1), clockView(shownAfter, 3));
        // Runs to one second before the new main time ends, past the moment at which the old time
        // would have run out.
        advance(qint64(shownAfter) * 1000 - 1000);
        QCOMPARE(_session->displayClock(1), clockView(1, 3));
        QCOMPARE(notices.count(), 0);
        QVERIFY(!_session->clock().timeoutSent());
    }

    void noReportWhileTheScreenHoldsOrTheLineIsDown()
    {
        QSignalSpy notices(_session.get(), &GameSession::info);
        bool holding = true;
        // The hook reads the local variable by reference, so changing it below releases the screen
        // without setting the hook again.
        _session->screenHolds = [&holding] { return holding; };
        // Time is up after 2 s, first with the screen holding and then with the line down; each
        // alone must keep back the report.
        beginTurn(clockState(1, 2, 300, 0, 0));
        advance(5000);
        _session->handleConnection(u"reconnecting"_s);
        holding = false;
        advance(5000);
        QCOMPARE(notices.count(), 0);
        QVERIFY(!_session->clock().timeoutSent());
        _session->handleConnection(u"online"_s);
        // The 5 s of the outage are taken off again, but 5 s had passed before it and the limit is
        // 2 s, so the first tick after the return reports.
        advance(100);
        QCOMPARE(notices.count(), 1);
    }

    void unlimitedSideNeverRunsOut()
    {
        QSignalSpy notices(_session.get(), &GameSession::info);
        // With no main time and no periods, a limited side would be reported at once; the
        // unlimited mark alone prevents it.
        GameState s = clockState(1, 0, 300, 0, 0);
        s.blackUnlimited = true;
        beginTurn(s);
        advance(5000);
        QCOMPARE(notices.count(), 0);
        QCOMPARE(_session->displayClock(1), clockView(0, 0));
        // A negative main time is shown as 0, and periods do not bring an unlimited side into
        // byo-yomi.
        s.blackMain = -5;
        s.blackPeriods = 2;
        _session->handleState(s);
        QCOMPARE(_session->displayClock(1), clockView(0, 2));
    }

    void sideNotToMove_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("periodSec");
        QTest::addColumn<bool>("byoyomi");
        QTest::newRow("main time") << 40 << 30 << false;
        QTest::newRow("byo-yomi") << 0 << 30 << true;
        // Without main time but with a period length of 0 there is no byo-yomi to be in, so the
        // mark stays off although 2 periods are given.
        QTest::newRow("no periods") << -3 << 0 << false;
    }
    void sideNotToMove()
    {
        QFETCH(int, main);
        QFETCH(int, periodSec);
        QFETCH(bool, byoyomi);
        beginTurn(clockState(1, 100, main, 2, periodSec));
        advance(7000);
        // The 7 s are charged to the mover alone, 100 - 7 = 93. The waiting side may stand in
        // byo-yomi, but no period of it is running, so no seconds are shown.
        QCOMPARE(_session->displayClock(2), clockView(std::max(main, 0), 2, byoyomi));
        QCOMPARE(_session->displayClock(1), clockView(93, 2));
    }

    // A line lost for 20 s moves the turn's start 20 s later, never into the future.
    void outageMovesTheTurnStart()
    {
        beginTurn(clockState(1, 600, 600, 0, 0));
        advance(10'000);
        _session->handleConnection(u"reconnecting"_s);
        advance(20'000);
        // While the line is down the clock runs on, 600 - 30 = 570; the 20 s are given back in one
        // step when the line returns.
        QCOMPARE(_session->displayClock(1).mainLeft, 570);
        _session->handleConnection(u"online"_s);
        QCOMPARE(_session->displayClock(1).mainLeft, 590);
        QVERIFY(!_session->outageStart());
        // The arguments are the turn's start, the outage's start and now. The outage lasted 4000
        // ms, so 1000 becomes 5000; 8000 would become 12000 and is held at 9000.
        QCOMPARE(GameSession::advanceTurnStartForOutage(1000, 5000, 9000), qint64(5000));
        QCOMPARE(GameSession::advanceTurnStartForOutage(8000, 5000, 9000), qint64(9000));
    }

    void outageOfTheRealLine()
    {
        // This test uses the turn the server's own state began on joining, with black to move and
        // 600 s of main time.
        advance(10'000);
        QCOMPARE(_session->displayClock(1).mainLeft, 590);
        _rig->games().dropLines(_game);
        // The session learns of the loss in real time while the manual clock stands still, so the
        // wait adds nothing to the outage.
        QVERIFY(waitUntil([this] { return !_session->online(); }));
        // The link tries again after 2 s.
        advance(2000);
        // 10 s before the loss and 2 s since make 588; after the reconnection the 2 s come back
        // and 590 is shown.
        QCOMPARE(_session->displayClock(1).mainLeft, 588);
        QVERIFY(waitUntil([this] { return _session->online(); }));
        QCOMPARE(_session->displayClock(1).mainLeft, 590);
        advance(1000);
        QCOMPARE(_session->displayClock(1).mainLeft, 589);
    }

    // Away for 40 s: the elapsed seconds stand still, and the start moves when the
    // mover is back.
    void awayMoverPausesTheTurn()
    {
        GameState s = clockState(2, 300, 200, 0, 0);
        beginTurn(s);
        advance(5000);
        // The pause depends on the presence of the side to move, which is white here.
        PresenceInfo gone;
        gone.disconnected = true;
        s.whitePresence = gone;
        _session->handleState(s);
        QVERIFY(_session->clock().pauseStart());
        advance(40'000);
        QCOMPARE(_session->displayClock(2).mainLeft, 195);
        // The progress seconds do not stop for the absence: 5 s before it and 40 s during it.
        QCOMPARE(_session->progressElapsedSec(), 45);
        s.whitePresence.reset();
        _session->handleState(s);
        QVERIFY(!_session->clock().pauseStart());
        QCOMPARE(_session->displayClock(2).mainLeft, 195);
        advance(3000);
        QCOMPARE(_session->displayClock(2).mainLeft, 192);
    }

    void lateWaitPausesTheTurn()
    {
        GameState s = clockState(1, 300, 300, 0, 0);
        // Set before the turn begins, so the whole 30 s fall into the pause and none of them is
        // charged.
        s.lateWaiting = true;
        beginTurn(s);
        advance(30'000);
        QCOMPARE(_session->displayClock(1).mainLeft, 300);
        s.lateWaiting = false;
        _session->handleState(s);
        advance(1000);
        QCOMPARE(_session->displayClock(1).mainLeft, 299);
    }

    void remoteHoldCap_data()
    {
        QTest::addColumn<QString>("cap");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<qint64>("expected");
        // A cap that is 0, negative or null gives the default, 10.5 s for a confirmation and 3.5 s
        // for a plain hold. Larger caps are cut to 30.5 s and 5 s, and a number sent as text
        // counts as a number.
        QTest::newRow("confirmation, no cap") << "0" << true << qint64(10'500);
        QTest::newRow("confirmation, null") << "null" << true << qint64(10'500);
        QTest::newRow("confirmation, 20 s") << "20000" << true << qint64(20'000);
        QTest::newRow("confirmation, too long") << "40000" << true << qint64(30'500);
        QTest::newRow("plain, no cap") << "-4" << false << qint64(3500);
        QTest::newRow("plain, 2 s as text") << R"("2000")" << false << qint64(2000);
        QTest::newRow("plain, too long") << "60000" << false << qint64(5000);
    }
    void remoteHoldCap()
    {
        QFETCH(QString, cap);
        QFETCH(bool, confirm);
        QFETCH(qint64, expected);
        QCOMPARE(GameSession::remoteHoldCapMs(kvjson::parse(cap), confirm), expected);
        beginTurn(clockState(2, 300, 300, 0, 0));
        advance(5000);
        _session->handleHold(holdOf(2, 3000, kvjson::parse(cap), confirm));
        // The cap runs from the hold's arrival, not from the think time it names: the hold points
        // at 3 s, arrives at 5 s and, with a cap of 10.5 s, lasts until 15.5 s.
        QCOMPARE(*_session->clock().remoteHoldUntil() - _rig->clock->monotonicMs(), expected);
        // The opponent's clock shows the hold point for as long as the hold lasts.
        advance(expected);
        QCOMPARE(_session->displayClock(2).mainLeft, 297);
        advance(1);
        // The hold just hides the time that passes. One millisecond after a cap of 10.5 s the
        // elapsed time is 15.501 s, so the clock falls from 297 to 285.
        QCOMPARE(_session->displayClock(2).mainLeft, 300 - int((5000 + expected + 1) / 1000));
    }

    void holdsThatAreNotTaken_data()
    {
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("by");
        // A hold is taken from the opponent alone, and just while the opponent is to move; each
        // row breaks one of these conditions.
        QTest::newRow("the member's own") << 1 << 1;
        QTest::newRow("the side not to move") << 1 << 2;
        QTest::newRow("no side") << 2 << 0;
    }
    void holdsThatAreNotTaken()
    {
        QFETCH(int, turn);
        QFETCH(int, by);
        beginTurn(clockState(turn, 300, 300, 0, 0));
        _session->handleHold(holdOf(by, 0, 0, true));
        QVERIFY(!_session->clock().remoteHoldStart());
    }

    void holdEndsWhenReleased()
    {
        beginTurn(clockState(2, 300, 300, 0, 0));
        advance(4000);
        // A think time ahead of now holds from now; one beyond a day is bounded.
        _session->handleHold(holdOf(2, 1'000'000'000'000, 0, true));
        QVERIFY(_session->clock().remoteHoldStart());
        QCOMPARE(*_session->clock().remoteHoldStart(), _rig->clock->monotonicMs());
        // A confirmation without a cap holds for 10.5 s, so after 6 s the hold is still on and
        // shows 300 - 4 = 296.
        advance(6000);
        QCOMPARE(_session->displayClock(2).mainLeft, 296);
        _session->handleHold(Json{{"by", 2}, {"on", false}});
        QVERIFY(!_session->clock().remoteHoldStart());
        // Releasing a hold charges the whole time since the turn began, 10 s, unlike a pause,
        // which moves the start.
        QCOMPARE(_session->displayClock(2).mainLeft, 290);
        // A hold ends with its turn.
        _session->handleHold(holdOf(2, 2000, 0, true));
        _session->handleState(clockState(1, 300, 290, 0, 0));
        QVERIFY(!_session->clock().remoteHoldStart());
    }

    void openConfirmationStopsTheMembersClock()
    {
        QSignalSpy notices(_session.get(), &GameSession::info);
        beginTurn(clockState(1, 2, 300, 0, 0));
        const qint64 start = *_session->clock().turnStartAt();
        // An opponent's hold never holds the member's own turn; the screen's does.
        _session->handleHold(holdOf(2, 0, 0, true));
        QVERIFY(!_session->clock().remoteHoldStart());
        // The confirmation opened 0.5 s into the turn, which leaves 1.5 s, shown rounded up as 2.
        // The 2 s limit is thus not reached however long the confirmation stays open.
        _session->confirmOpenedAt = [start] { return std::optional<qint64>(start + 500); };
        advance(5000);
        QCOMPARE(_session->displayClock(1).mainLeft, 2);
        QCOMPARE(notices.count(), 0);
        _session->confirmOpenedAt = nullptr;
        // Without the hook the full 5.1 s count, so the next tick finds the time used up and
        // reports it.
        advance(100);
        QCOMPARE(notices.count(), 1);
    }

    void heldOpponentClockIsSilent()
    {
        SoundRecorder rec;
        rec.prepareAll();
        beginTurn(clockState(2, 300, 125, 0, 0));
        advance(3000);
        _session->handleHold(holdOf(2, 3000, 30'000, true));
        // 5 s into the turn the clock would cross 120 s and play its clip; the hold keeps it at
        // 122 s.
        advance(20'000);
        QVERIFY(rec.clips().isEmpty());
        QCOMPARE(_session->displayClock(2).mainLeft, 122);
        // Past its cap the hold ends and the clock catches up at once.
        advance(10'100);
        // The hold ended 33 s into the turn, leaving 92 s. The mark at 120 s is made up for late,
        // and the one at 60 s is not due yet.
        QCOMPARE(rec.clips(), QStringList({"1-120"}));
    }

    void screenHooksStopTheMembersClock()
    {
        beginTurn(clockState(1, 300, 300, 0, 0));
        const qint64 start = *_session->clock().turnStartAt();
        advance(3000);
        std::optional<qint64> penDown = start + 2000;
        _session->penDownAt = [&penDown] { return penDown; };
        advance(5000);
        // The clock stands at the moment the stone was picked up, 2 s into the turn, and the
        // progress seconds with it. The think time is the real time since the turn began and runs
        // on to 8 s.
        QCOMPARE(_session->displayClock(1).mainLeft, 298);
        QCOMPARE(_session->progressElapsedSec(), 2);
        QCOMPARE(_session->thinkElapsedMs(), qint64(8000));
        // A stone held before the turn began, or none, does not count.
        penDown = start - 1;
        // A moment before the turn's start is ignored, so all 8 s count again.
        QCOMPARE(_session->displayClock(1).mainLeft, 292);
        penDown.reset();
        std::optional<qint64> opened = start + 6000;
        _session->confirmOpenedAt = [&opened] { return opened; };
        QCOMPARE(_session->displayClock(1).mainLeft, 294);
        // On the opponent's turn the member's screen stops nothing.
        _session->handleState(clockState(2, 292, 300, 0, 0));
        advance(1000);
        QCOMPARE(_session->displayClock(2).mainLeft, 299);
    }

    void sentMoveStopsTheMeasure()
    {
        QCOMPARE(_session->clockSecondKey(), u"1/0/0"_s);
        beginTurn(clockState(1, 300, 300, 0, 0));
        advance(4000);
        // From here the shown clock, the progress seconds and the second key stand at 4 s while
        // the server's answer is awaited; the think time goes on.
        _session->markMoveSent();
        advance(5000);
        QCOMPARE(_session->displayClock(1).mainLeft, 296);
        QCOMPARE(_session->thinkElapsedMs(), qint64(9000));
        QCOMPARE(_session->progressElapsedSec(), 4);
        QCOMPARE(_session->clockSecondKey(), u"1/4/4"_s);
        // The next turn measures afresh.
        _session->handleState(clockState(2, 296, 300, 0, 0));
        // The sent mark must go with its turn, or the next turn would begin with a stopped clock.
        QVERIFY(!_session->clock().moveSentAt());
        QCOMPARE(_session->thinkElapsedMs(), qint64(0));
    }

    void noTurnOutsidePlay()
    {
        GameState s = clockState(1, 300, 300, 0, 0);
        s.status = u"negotiation"_s;
        _session->handleState(s);
        QVERIFY(!_session->clock().ticking());
        QVERIFY(!_session->clock().turnStartAt());
        // Without a turn the key is a plain dash, the measures give 0 and the clock shows the main
        // time just as the state has it.
        QCOMPARE(_session->clockSecondKey(), u"-"_s);
        QCOMPARE(_session->thinkElapsedMs(), qint64(0));
        QCOMPARE(_session->progressElapsedSec(), 0);
        QCOMPARE(_session->displayClock(1), clockView(300, 0));
        _session->handleState(clockState(1, 300, 300, 0, 0));
        QVERIFY(_session->clock().ticking());
        // Losing the game stops the tick even though the last state still says that play is on.
        _session->handleConnection(u"no_game"_s);
        QVERIFY(!_session->clock().ticking());
    }

    void relayTurnsFollowTheVenue()
    {
        SoundRecorder rec;
        rec.prepareAll();
        GameState s = clockState(1, 0, 300, 3, 60);
        s.isRelay = true;
        s.relayTurnElapsed = 25;
        beginTurn(s);
        // No byo-yomi clip in a relay game; the turn began 25 s ago at the venue.
        QCOMPARE(_session->progressElapsedSec(), 25);
        advance(5000);
        // 25 s at the venue and 5 s here make 30 s of a 60 s period.
        QCOMPARE(_session->displayClock(1), clockView(0, 3, true, 30));
        s.relayPaused = true;
        s.relayTurnElapsed = 40;
        _session->handleState(s);
        QCOMPARE(_session->progressElapsedSec(), 40);
        // In a break the seconds come from the state alone, and byo-yomi is shown without a
        // countdown.
        QCOMPARE(_session->displayClock(1), clockView(0, 3, true));
        s.blackMain = 100;
        _session->handleState(s);
        // Main time is still reduced by the elapsed time of the state: 100 - 40 = 60.
        QCOMPARE(_session->displayClock(1), clockView(60, 3));
        // A negative elapsed time counts as 0.
        s.relayTurnElapsed = -7;
        _session->handleState(s);
        QCOMPARE(_session->progressElapsedSec(), 0);
        s.relayPaused = false;
        s.relayRec = true;
        s.blackMain = 0;
        _session->handleState(s);
        // With the recorder's mark set the countdown is left out as well, although the game is no
        // longer paused.
        QCOMPARE(_session->displayClock(1), clockView(0, 3, true));
        QCOMPARE(_session->displayClock(2), clockView(300, 3));
        QVERIFY(rec.clips().isEmpty());
    }

    void relayNoticeText_data()
    {
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("rec");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("expected");  // empty: none
        // The rows also fix the precedence: the check of the result comes before the break, a
        // finished game shows nothing even with the check still marked, and the recorder's mark
        // chooses between the two pregame texts.
        QTest::newRow("no relay") << false << "pregame" << false << false << false << "";
        QTest::newRow("checking") << true << "playing" << true << true << true
                                  << "記録係が結果を確かめております。しばらくお待ちください。";
        QTest::newRow("checked") << true << "finished" << true << true << false << "";
        QTest::newRow("pregame, recorder")
            << true << "pregame" << true << false << false
            << "中継の対局でございます。立会人の合図で対局が始まります（始まりますと、会場の対局の手がここに出ます）。";
        QTest::newRow("pregame") << true << "pregame" << false << false << false
                                 << "中継の対局でございます。開始のお時刻になりますと、会場の対局の手がここに出ます。";
        QTest::newRow("break") << true << "playing" << false << false << true
                               << "休憩中でございます。時計は止まっております。";
        QTest::newRow("playing") << true << "playing" << false << false << false << "";
    }
    void relayNoticeText()
    {
        QFETCH(bool, relay);
        QFETCH(QString, status);
        QFETCH(bool, rec);
        QFETCH(bool, checking);
        QFETCH(bool, paused);
        QFETCH(QString, expected);
        GameState s;
        s.isRelay = relay;
        s.status = status;
        s.relayRec = rec;
        s.relayRecChecking = checking;
        s.relayPaused = paused;
        // No notice becomes an empty string here, to match the empty text in the table.
        QCOMPARE(GameSession::relayNoticeText(s).value_or(QString()), expected);
    }

    void relayMainText_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<bool>("byoyomi");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("expected");
        // Whole hours and minutes are shown and the seconds dropped: 3725 s are 1 h 2 min 5 s, and
        // 59 s give 0 minutes.
        QTest::newRow("hours") << 3725 << false << false << "1時間2分";
        QTest::newRow("seconds") << 59 << false << false << "0分";
        // At 0 the byo-yomi word appears even without the byo-yomi mark; with the mark it replaces
        // the minutes even if main time is given, as the 90 s of the next row show.
        QTest::newRow("none left") << 0 << false << false << "秒読み";
        QTest::newRow("paused in byo-yomi") << 90 << true << true << "休憩中 秒読み";
        QTest::newRow("paused") << 600 << false << true << "休憩中 10分";
    }
    void relayMainText()
    {
        QFETCH(int, main);
        QFETCH(bool, byoyomi);
        QFETCH(bool, paused);
        QFETCH(QString, expected);
        QCOMPARE(GameSession::relayMainText(clockView(main, 0, byoyomi), paused), expected);
    }
};

KORVANE_TEST(TestGameClock)
#include "test_game_clock.moc"
