/*
 * Runs GameSession against the game service of a GameLinkRig, under a clock that the tests move
 * with advance(). For each test init() builds a rig and one game on a board of size 9; join()
 * opens a session on it, and whiteSeat() plays the other side through a bare RealtimeClient. Some
 * tests call handleState(), handleMoveEvent() or handleConnection() directly and check the effect
 * at once, others send over the link and wait with waitUntil(). Sessions and clients are locals of
 * a test, so they end before cleanup() destroys the rig and checks that no close reason is left.
 */
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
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

const QString kGoneNotice = u"この対局は終了しています。対局室へ戻ります。"_s;

// Both sides get main time, so a plain state is not in byoyomi. Tests that need the countdown set
// whiteMain to 0 and add periods.
GameState sessionState(const QString& status, int turn = 1, int moveNo = 0)
{
    GameState s;
    s.status = status;
    s.turn = turn;
    s.moveNo = moveNo;
    s.blackMain = 600;
    s.whiteMain = 600;
    return s;
}

// A full move list of `count` alternating moves along the first row.
Json honpuOf(int count)
{
    // A count of 3 gives B 0,0 then W 1,0 then B 2,0. Since x is the index, a board of size 19
    // holds up to 19 such moves.
    Json moves = Json::array();
    for (int i = 0; i < count; ++i)
        moves.push_back(Json::array({i % 2 == 0 ? "B" : "W", i, 0}));
    return Json{{"moves", moves}, {"size", 19}};
}

Json moveNo(int no, int x = 3, int y = 3)
{
    // Odd numbers are black, in step with honpuOf(), whose first move is black: number 11 after
    // ten moves gives colour 1.
    return Json{{"color", no % 2 == 1 ? 1 : 2}, {"x", x}, {"y", y}, {"no", no}};
}

// Passing the braces through a call puts their commas inside parentheses, so the QCOMPARE macro
// does not split them into several arguments.
QList<SgfMove> movesOf(std::initializer_list<SgfMove> moves)
{
    return QList<SgfMove>(moves);
}

}  // namespace

namespace QTest {
// Lets a failing QCOMPARE print the moves. QTest releases the text with delete[], hence qstrdup(),
// and the specialization must stand before the first comparison that uses it.
template <>
inline char* toString(const SgfMove& m)
{
    return qstrdup(QStringLiteral("(%1 %2,%3)").arg(m.color).arg(m.x).arg(m.y).toUtf8().constData());
}
}  // namespace QTest

class TestGameSession : public QObject {
    Q_OBJECT
private:
    // Holds the service, the clock and both members' names and tokens, which the sessions depend
    // on while they live.
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;

    void advance(qint64 ms) { _rig->clock->advance(ms); }

    // Colour 1 or 2 takes a seat and 0 watches; with no game given, the one from init() is joined.
    // Callers check the pointer before using it.
    std::unique_ptr<GameSession> join(int colour, const QString& game = {})
    {
        return joinedSession(*_rig, game.isEmpty() ? _game : game, colour);
    }

    // White's seat, played by a bare link.
    std::unique_ptr<RealtimeClient> whiteSeat()
    {
        // Returns right after connect(), before the link is known to be up. Tests that send
        // through it first wait until the service counts two lines.
        auto white = std::make_unique<RealtimeClient>(_rig->url());
        white->connect(_game, 2, _rig->white.name, _rig->whiteToken);
        return white;
    }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        GameSetup setup;
        setup.size = 9;
        _game = _rig->newGame(setup);
    }
    void cleanup()
    {
        // Close reasons are kept outside the sessions, so one left behind would carry over into
        // the next test.
        _rig.reset();
        QVERIFY(CloseGuard::reasons().isEmpty());
    }

    void joinsWithItsColourNameAndToken()
    {
        auto session = join(1);
        QVERIFY(session);
        // The frame is matched as raw text, so the order of color, name and token matters as well
        // as their values.
        const QString join = _rig->frames(_game).first();
        QVERIFY(join.contains(uR"("color":1,"name":"黒石太郎","token":")"_s + _rig->blackToken + u'"'));
        QVERIFY(session->online());
        QVERIFY(session->started());
        QCOMPARE(session->state()->status, u"playing"_s);
        QVERIFY(session->announce().enabled);
        QCOMPARE(session->lastTurn(), 1);
        QCOMPARE(session->lastStatus(), u"playing"_s);
    }

    void playing346_data()
    {
        // The answer is true for a player in an open game that is not gone, with a status that is
        // neither empty nor "finished". Negotiation therefore still counts as playing, and each
        // blocking flag is tried on its own against a status that would otherwise pass.
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("status");  // "-": none
        QTest::addColumn<bool>("expected");
        QTest::newRow("playing") << false << false << true << "playing" << true;
        QTest::newRow("negotiation") << false << false << true << "negotiation" << true;
        QTest::newRow("finished") << false << false << true << "finished" << false;
        QTest::newRow("no status") << false << false << true << "-" << false;
        QTest::newRow("empty status") << false << false << true << "" << false;
        QTest::newRow("closed") << true << false << true << "playing" << false;
        QTest::newRow("gone") << false << true << true << "playing" << false;
        QTest::newRow("watching") << false << false << false << "playing" << false;
    }
    void playing346()
    {
        QFETCH(bool, closed);
        QFETCH(bool, gone);
        QFETCH(bool, player);
        QFETCH(QString, status);
        QFETCH(bool, expected);
        // "-" becomes an empty optional, which keeps "no status" apart from the empty status in
        // the row after it.
        const std::optional<QString> s = status == u"-"_s ? std::nullopt : std::optional<QString>(status);
        QCOMPARE(GameSession::gameSessionPlaying346(closed, gone, player, s), expected);
    }

    void closeGuardWhileTheMemberPlays()
    {
        // The watcher stays joined throughout, so the checks below also show that watching adds no
        // reason of its own.
        auto watcher = join(0);
        QVERIFY(watcher);
        QVERIFY(CloseGuard::reasons().isEmpty());
        QVERIFY(!watcher->closeReason346());
        auto player = join(1);
        QVERIFY(player);
        QCOMPARE(CloseGuard::reasons(), QList<CloseReason>({CloseReason::playing}));
        // The reason follows the state both ways: finished removes it and negotiation brings it
        // back. close() is then called while it is set and has to remove it.
        player->handleState(sessionState(u"finished"_s));
        QVERIFY(CloseGuard::reasons().isEmpty());
        player->handleState(sessionState(u"negotiation"_s));
        QCOMPARE(player->closeReason346(), CloseReason::playing);
        player->close();
        QVERIFY(CloseGuard::reasons().isEmpty());
    }

    // Timers, the announcement to come, the close guard and the line go with close().
    void closeEndsEverything()
    {
        SoundRecorder rec;
        rec.prepareAll();
        auto session = join(1);
        QVERIFY(session);
        QSignalSpy notices(session.get(), &GameSession::info);
        // It is white's turn with no main time left, so a countdown is running. That gives close()
        // a pending announcement and a ticking clock to stop.
        GameState byoyomi = sessionState(u"playing"_s, 2);
        byoyomi.whiteMain = 0;
        byoyomi.whitePeriods = 3;
        byoyomi.periodSec = 30;
        session->handleState(byoyomi);
        QVERIFY(session->announce().hasPending());
        QVERIFY(session->clock().ticking());

        // The returned Pending is already done, so callers need not wait for the service. A second
        // close() is harmless and done at once as well.
        Pending<std::monostate> closing = session->close();
        QVERIFY(closing.isDone());
        QVERIFY(session->closed());
        QVERIFY(session->client().closed());
        QVERIFY(!session->announce().hasPending());
        QVERIFY(!session->clock().ticking());
        QVERIFY(!session->closeReason346());
        QVERIFY(session->close().isDone());

        // Nothing more is taken in or heard.
        session->handleMoveEvent(moveNo(1));
        // The status checked below is still "playing", because a closed session ignores this
        // state. The no_game after it raises no notice either.
        session->handleState(sessionState(u"negotiation"_s));
        session->handleConnection(u"no_game"_s);
        session->keepChat349(Json{{"text", "x"}});
        advance(10'000);
        QVERIFY(session->moves().isEmpty());
        QCOMPARE(session->state()->status, u"playing"_s);
        QVERIFY(session->chatLog().isEmpty());
        QCOMPARE(notices.count(), 0);
        // "9-1" was heard before the close. Ten seconds later it is still the sole clip, so the
        // pending announcement did not sound.
        QCOMPARE(rec.clips(), QStringList({"9-1"}));
        // The service notices the closed line some time later, so this has to be waited for.
        QVERIFY(waitUntil([this] { return _rig->games().lines(_game) == 0; }));
    }

    void destroyingAnOpenSessionEndsItToo()
    {
        SoundRecorder rec;
        rec.prepareAll();
        // Counted before joining, so that timers which do not belong to the session are left out
        // of the comparison after its end.
        const int timersBefore = _rig->clock->pendingTimers();
        auto session = join(1);
        QVERIFY(session);
        GameState byoyomi = sessionState(u"playing"_s, 2);
        byoyomi.whiteMain = 0;
        byoyomi.whitePeriods = 3;
        byoyomi.periodSec = 30;
        session->handleState(byoyomi);
        QVERIFY(_rig->clock->pendingTimers() > timersBefore);
        // Destroyed without close(): the destructor alone has to drop the timers, the close
        // reason, the announcement and the line.
        session.reset();
        QCOMPARE(_rig->clock->pendingTimers(), timersBefore);
        QVERIFY(CloseGuard::reasons().isEmpty());
        advance(10'000);
        QCOMPARE(rec.clips(), QStringList({"9-1"}));
        QVERIFY(waitUntil([this] { return _rig->games().lines(_game) == 0; }));
    }

    // With 10 moves known: 10 is a repeat, 11 the next, 13 a gap that asks for the full
    // list, at most once every 2 s.
    void moveNumbers()
    {
        auto session = join(1);
        QVERIFY(session);
        session->applyHonpu(honpuOf(10));
        QCOMPARE(session->moves().size(), 10);
        // The address is kept to show further down that a full list replaces the contents and not
        // the list object, so references to moves() stay valid.
        const QList<SgfMove>* list = &session->moves();
        // Number 10 is dropped although its point differs from the known tenth move: the number
        // decides, not the coordinates.
        session->handleMoveEvent(moveNo(10, 5, 5));
        QCOMPARE(session->moves().size(), 10);
        session->handleMoveEvent(moveNo(11, 5, 5));
        QCOMPARE(session->moves().size(), 11);
        QCOMPARE(session->moves().last(), (SgfMove{1, 5, 5}));
        // With 11 moves known, 12 is missing. Move 13 is not appended, and the time of the request
        // is noted in lastSyncAsk().
        session->handleMoveEvent(moveNo(13));
        QCOMPARE(session->moves().size(), 11);
        const std::optional<qint64> asked = session->lastSyncAsk();
        QVERIFY(asked);
        // 1999 ms after the first request a new gap sends nothing. One more millisecond makes it
        // exactly 2000, and the next gap asks again.
        advance(1999);
        session->handleMoveEvent(moveNo(14));
        QCOMPARE(session->lastSyncAsk(), asked);
        advance(1);
        session->handleMoveEvent(moveNo(14));
        QCOMPARE(*session->lastSyncAsk(), *asked + 2000);
        // Events without a number are taken as they come.
        session->handleMoveEvent(Json{{"color", 1}, {"x", 4}, {"y", 4}, {"no", nullptr}});
        session->handleMoveEvent(Json{{"color", 2}, {"pass", true}});
        // A null number and an absent one are both appended without a gap check: 11 + 2 = 13. The
        // pass is stored with -1 for both coordinates.
        QCOMPARE(session->moves().size(), 13);
        QCOMPARE(session->moves().last(), (SgfMove{2, -1, -1}));

        // The server answers each request with its whole list, which replaces ours.
        QVERIFY(waitUntil([&] { return framesOfType(*_rig, _game, u"moves_sync"_s) == 2; }));
        // Nothing was played on the service in this game, so its list is empty and the 13 local
        // moves go. The answer also clears lastSyncAsk(), so the next gap, move 3 with none known,
        // may ask at once.
        QVERIFY(waitUntil([&] { return session->moves().isEmpty(); }));
        QCOMPARE(&session->moves(), list);
        QVERIFY(!session->lastSyncAsk());
        session->handleMoveEvent(moveNo(3));
        QVERIFY(session->lastSyncAsk());
    }

    void movesRepairedAgainstTheService()
    {
        SoundRecorder rec;
        rec.prepareAll();
        auto session = join(1);
        QVERIFY(session);
        auto white = whiteSeat();
        QVERIFY(waitUntil([&] { return _rig->games().lines(_game) == 2; }));
        // Waits for the state and not for the move list, because the test needs to see the two
        // disagree.
        const auto at = [&session](int moveNo) {
            return waitUntil([&] { return session->state()->moveNo == moveNo; });
        };

        // An update without its move leaves a gap that the next one shows.
        _rig->games().faults(_game).skipBatches = 1;
        // The state reaches move number 1 while the list stays empty. White's reply is number 2
        // with no move known, which is a gap, and a single moves_sync brings both moves.
        session->client().sendMove(2, 2, 1);
        QVERIFY(at(1));
        QVERIFY(session->moves().isEmpty());
        white->sendMove(6, 6, 1);
        QVERIFY(at(2));
        QVERIFY(waitUntil([&] { return session->moves().size() == 2; }));
        QCOMPARE(framesOfType(*_rig, _game, u"moves_sync"_s), 1);
        // A batch that repeats the move before: the repeat is dropped.
        _rig->games().faults(_game).repeatBatches = 1;
        session->client().sendMove(2, 6, 1);
        QVERIFY(at(3));
        // Two moves from the repaired list and the third one once, although its batch also
        // repeated the move before it.
        QCOMPARE(session->moves(), movesOf({{1, 2, 2}, {2, 6, 6}, {1, 2, 6}}));
        // Only a move that arrives on its own sounds; a full list is silent.
        QCOMPARE(rec.clips(), QStringList({"0-2"}));
    }

    void fullList_data()
    {
        QTest::addColumn<QString>("honpu");
        QTest::addColumn<QString>("moves");  // "colour x y" per move
        QTest::addColumn<QString>("setup");  // "colour x y" per stone, "-" for none
        // A colour without two coordinates is a pass, so ["W"] and ["W",5] both give 2 -1 -1. The
        // empty entry and the bare string "B3" are skipped, coordinates given as strings are read
        // as numbers, and a small "w" is white.
        QTest::newRow("entries") << R"({"moves":[["B",3,4],["W"],[],["W",5],["B","7","8"],"B3",["w",1,1]]})"
                                 << "1 3 4,2 -1 -1,2 -1 -1,1 7 8,2 1 1" << "-";
        // Of the six black entries just [2,2] survives: 9 and -1 lie off a board of size 9, and
        // the others are not pairs of numbers. The expected stones are in board order, row by row,
        // so white's 6,2 comes before 6,6.
        QTest::newRow("setup stones")
            << R"({"moves":[],"size":9,"setup_black":[[2,2],[9,1],[-1,0],["a",3],[4],"x"],"setup_white":[[6,6],["6","2"]]})"
            << "" << "1 2 2,2 6 2,2 6 6";
        QTest::newRow("empty setup") << R"({"moves":[["B",0,0]],"size":9,"setup_black":[],"setup_white":[]})"
                                     << "1 0 0" << "-";
        // Without a size the stone cannot be placed and is left out. A size of 100000 in the next
        // row is refused in the same way.
        QTest::newRow("no size") << R"({"moves":[],"setup_black":[[2,2]]})" << "" << "-";
        QTest::newRow("size beyond any board") << R"({"moves":[],"size":100000,"setup_black":[[2,2]]})" << ""
                                               << "-";
    }
    void fullList()
    {
        QFETCH(QString, honpu);
        QFETCH(QString, moves);
        QFETCH(QString, setup);
        auto session = join(0);
        QVERIFY(session);
        session->applyHonpu(kvjson::parse(honpu));
        QStringList got;
        for (const SgfMove& m : session->moves())
            got << u"%1 %2 %3"_s.arg(m.color).arg(m.x).arg(m.y);
        QCOMPARE(got.join(u','), moves);
        QStringList stones;
        // The board is stored row by row, so index 24 on width 9 is x 6, y 2. The 9 is written out
        // here, so a row with stones must use that size.
        if (const auto& board = session->setupBoard())
            for (qsizetype i = 0; i < board->size(); ++i)
                if (board->at(i) != 0)
                    stones << u"%1 %2 %3"_s.arg(board->at(i)).arg(i % 9).arg(i / 9);
        QCOMPARE(stones.isEmpty() ? u"-"_s : stones.join(u','), setup);
    }

    void fullListThatIsNoListChangesNothing()
    {
        auto session = join(0);
        QVERIFY(session);
        session->applyHonpu(honpuOf(3));
        // "moves" is not an array, so the message is dropped as a whole: the three moves stay, and
        // the setup stone is not taken over even though it is valid for size 9.
        session->applyHonpu(Json{{"moves", "none"}, {"size", 9}, {"setup_black", Json::array({Json::array({1, 1})})}});
        QCOMPARE(session->moves().size(), 3);
        QVERIFY(!session->setupBoard());
    }

    void handicapStonesAreKept()
    {
        GameSetup setup;
        setup.size = 9;
        setup.handicap = 2;
        const QString game = _rig->newGame(setup);
        auto session = join(1, game);
        QVERIFY(session);
        QVERIFY(session->setupBoard());
        // Both handicap stones are black, and the setup equals the board of the state. They do not
        // count as moves, so startedAt() is still empty.
        QCOMPARE(std::count(session->setupBoard()->cbegin(), session->setupBoard()->cend(), 1), 2);
        QCOMPARE(*session->setupBoard(), session->state()->board);
        QVERIFY(!session->startedAt());
        // An even game has none.
        auto even = join(1);
        QVERIFY(even);
        QVERIFY(!even->setupBoard());
    }

    void startedAtIsTheFirstMoveSeen()
    {
        auto session = join(0);
        QVERIFY(session);
        advance(61'000);
        // A pass is enough to set the start time. The move a minute later must not shift it: the
        // rig's clock begins at 9:05:00, and 61 s on gives 9:06:01.
        session->handleMoveEvent(Json{{"color", 1}, {"pass", true}});
        QCOMPARE(session->startedAt(), _rig->clock->now());
        advance(60'000);
        session->handleMoveEvent(moveNo(2));
        QCOMPARE(session->startedAt()->time(), QTime(9, 6, 1));
    }

    void stoneClips()
    {
        SoundRecorder rec;
        rec.prepareAll();
        auto session = join(0);
        QVERIFY(session);
        // Four events but two clips: the pass and the quiet move are silent. The last event has
        // strings for numbers and no y, and is stored as 2 4,0. With announcements disabled a
        // further stone adds no clip.
        session->handleMoveEvent(Json{{"color", 1}, {"x", 2}, {"y", 2}});
        session->handleMoveEvent(Json{{"color", 2}, {"pass", true}});
        session->handleMoveEvent(Json{{"color", 1}, {"x", 3}, {"y", 2}, {"quiet", true}});
        session->handleMoveEvent(Json{{"color", "2"}, {"x", "4"}});
        QCOMPARE(rec.clips(), QStringList({"0-2", "0-2"}));
        QCOMPARE(session->moves(), movesOf({{1, 2, 2}, {2, -1, -1}, {1, 3, 2}, {2, 4, 0}}));
        session->announce().enabled = false;
        session->handleMoveEvent(Json{{"color", 1}, {"x", 5}, {"y", 5}});
        QCOMPARE(rec.clips().size(), 2);
    }

    void stopAndResultAreHeardOnce()
    {
        SoundRecorder rec;
        rec.prepareAll();
        auto session = join(1);
        QVERIFY(session);
        // The clip belongs to entering negotiation. The second state in a row is silent, and the
        // return to playing arms it again, so three negotiation states give two clips.
        for (const char* status : {"negotiation", "negotiation", "playing", "negotiation"})
            session->handleState(sessionState(QString::fromLatin1(status)));
        QCOMPARE(rec.clips(), QStringList({"4-1", "4-1"}));
        rec.commands.clear();
        // A finished state may arrive before its result. It must not use up the announcement,
        // which sounds when the result follows and stays silent when the same state is repeated.
        GameState over = sessionState(u"finished"_s);
        session->handleState(over);
        QVERIFY(!session->resultAnnounced());
        over.result = Json{{"reason", "resign"}, {"winner", "white"}};
        session->handleState(over);
        session->handleState(over);
        QCOMPARE(rec.clips(), QStringList({"6-1"}));
        QVERIFY(session->finished());
        // No download folder under the test runner: handed to the save, nothing written.
        QVERIFY(session->autoSaved());
    }

    void chatKeepsTheLast100()
    {
        auto session = join(1);
        QVERIFY(session);
        auto white = whiteSeat();
        QVERIFY(waitUntil([&] { return _rig->games().lines(_game) == 2; }));
        white->sendChat(u"よろしくお願いします"_s, _rig->white.name);
        QVERIFY(waitUntil([&] { return session->chatLog().size() == 1; }));
        // Compared as dumped text, so the order of the fields counts too. "by" holds the sender's
        // colour, 2 for white.
        QCOMPARE(kvjson::dump(session->chatLog().first()),
                 R"({"name":"白石花子","text":"よろしくお願いします","scope":"all","by":2})");
        // White's greeting plus these 100 makes 101 entries. The oldest is dropped, so the list
        // begins with text 1.
        for (int i = 1; i <= 100; ++i)
            session->keepChat349(Json{{"text", i}});
        QCOMPARE(session->chatLog().size(), 100);
        QCOMPARE(kvjson::dump(session->chatLog().first()), R"({"text":1})");
        QCOMPARE(kvjson::dump(session->chatLog().last()), R"({"text":100})");
    }

    void goneGame_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addColumn<QString>("notice");
        QTest::newRow("server's text") << true << "この対局は見つかりません。";
        QTest::newRow("no text") << false << "この対局は終了しています。対局室へ戻ります。";
    }
    void goneGame()
    {
        QFETCH(bool, withText);
        QFETCH(QString, notice);
        // Game 9999 was not created on this rig, so the service refuses it with its own text. The
        // other row makes it refuse an existing game, and the session has to supply the sentence.
        const QString game = withText ? u"9999"_s : _game;
        if (!withText)
            _rig->games().faults(_game).noGame = QString();
        // Built directly instead of through join(), which is for sessions that do get in. The
        // refusal comes back over the link, so a spy attached after the constructor still catches
        // it.
        GameSession session(game, false, 1, _rig->black.name, _rig->blackToken, _rig->url());
        QSignalSpy notices(&session, &GameSession::info);
        QVERIFY(waitUntil([&] { return session.noGame(); }));
        // The notice may follow the noGame() flag a little later, hence the extra wait of up to
        // 2000 ms.
        QVERIFY(notices.count() == 1 || notices.wait(2000));
        QCOMPARE(notices.at(0).at(0).toString(), notice);
        QVERIFY(!session.closeReason346());
        QVERIFY(!session.clock().ticking());
    }

    // After a rejoin on the member's turn: the same move number keeps the turn running,
    // another voids it.
    void rejoinOnTheMembersTurn()
    {
        auto session = join(1);
        QVERIFY(session);
        session->handleState(sessionState(u"playing"_s, 1, 4));
        // The turn starts at this value; the member thinks for 5 s and is then offline for 3 s.
        // Going online moves the start to start + 3000, so the offline time is not charged and the
        // 5 s still are.
        const qint64 start = *session->clock().turnStartAt();
        advance(5000);
        session->markMoveSent();
        session->handleConnection(u"reconnecting"_s);
        advance(3000);
        session->handleConnection(u"online"_s);
        QVERIFY(session->rejoined());
        QCOMPARE(*session->clock().turnStartAt(), start + 3000);
        // Move number 4 is unchanged, so the shifted start stays. The state also ends the rejoin
        // and clears the mark of the sent move, so the member can move again.
        session->handleState(sessionState(u"playing"_s, 1, 4));
        QVERIFY(!session->rejoined());
        QVERIFY(!session->clock().moveSentAt());
        QCOMPARE(*session->clock().turnStartAt(), start + 3000);

        session->handleConnection(u"reconnecting"_s);
        session->handleConnection(u"online"_s);
        // Number 6 instead of 4 means that moves were made in between: this is a new turn, and its
        // time starts now.
        session->handleState(sessionState(u"playing"_s, 1, 6));
        QCOMPARE(*session->clock().turnStartAt(), _rig->clock->monotonicMs());
    }

    void errorsClearTheSentMove()
    {
        auto session = join(1);
        QVERIFY(session);
        session->markMoveSent();
        QVERIFY(session->clock().moveSentAt());
        // The point is off the board, so the service answers with an error. That error has to
        // clear the mark, or the session would go on treating the move as sent.
        session->client().sendMove(-5, 0, 0);
        QVERIFY(waitUntil([&] { return !session->clock().moveSentAt(); }));
    }

    void holdOfTheOpponentOverTheLine()
    {
        auto session = join(1);
        QVERIFY(session);
        auto white = whiteSeat();
        QVERIFY(waitUntil([&] { return _rig->games().lines(_game) == 2; }));
        // Black moves first so that the turn passes to white, whose hold is then announced to
        // black's session.
        session->client().sendMove(4, 4, 0);
        QVERIFY(waitUntil([&] { return session->state()->turn == 2; }));
        white->sendHold(true, 1200, 0);
        QVERIFY(waitUntil([&] { return session->clock().remoteHoldStart().has_value(); }));
        // The end of the hold is in the clock's monotonic milliseconds. That clock stands still
        // during the wait, which is why the difference can be compared exactly.
        QCOMPARE(*session->clock().remoteHoldUntil() - _rig->clock->monotonicMs(), qint64(3500));
        QCOMPARE(session->clock().remoteHoldBy(), 2);
        white->sendHold(false);
        QVERIFY(waitUntil([&] { return !session->clock().remoteHoldStart(); }));
    }

    // The facts the link kept word the ruling for each side and for a watcher.
    void resultSentenceOverTheLine()
    {
        auto black = join(1);
        auto white = join(2);
        auto watcher = join(0);
        QVERIFY(black && white && watcher);
        // Black asks for the ruling. The same result is then worded by three sessions: as the
        // member's own request, as the opponent's request, and for the watcher as a request by a
        // player. The result is copied out first so that each session gets identical input.
        black->client().sendArbitration(3, 5);
        QVERIFY(waitUntil([&] { return black->finished() && white->finished() && watcher->finished(); }));
        const Json result = *black->state()->result;
        QCOMPARE(black->resultMessage(result),
                 u"対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s);
        QCOMPARE(white->resultMessage(result),
                 u"当対局は相手方の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s);
        QCOMPARE(watcher->resultMessage(result),
                 u"当対局は対局者の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s);
        // The arbitration ended the game straight from play, with no endgame phase before it, and
        // the clock must have stopped with it.
        QVERIFY(black->_endedWithoutEndgame332());
        QVERIFY(!black->clock().ticking());
    }
};

KORVANE_TEST(TestGameSession)
#include "test_game_session.moc"
