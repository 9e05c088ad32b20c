/*
 * Drives a scripted opponent in a local game and checks what black, joined over a real game link,
 * sees of it. Each test starts from a fresh rig; all but the desk test then join black and put a
 * seat on colour 2 of the same table. Black's moves travel through the client, while the seat acts
 * on the rig's tables directly, so results are awaited in the states black's probe has received.
 * Think times run on the rig's clock, which moves when a test advances it, so a step falls due at
 * an exact millisecond.
 */
#include "localservice/scripted_seat.h"
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/local_post.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Named, as a member type of the test class.
namespace scripted_seat_test {

// Black's line to the game, with what it received.
struct Line {
    explicit Line(const QString& url) : client(url), probe(client) {}
    // Looks at the newest state alone, so a wait for a number that has already been passed fails
    // at its time limit.
    bool holds(int moveNo)
    {
        return waitUntil([&] { return !probe.states.isEmpty() && probe.states.last().moveNo == moveNo; });
    }
    // Declared before the probe because members are built in this order and the probe is
    // constructed from the client; destruction runs the other way, so the probe goes first.
    RealtimeClient client;
    LinkProbe probe;
};

}  // namespace scripted_seat_test

class TestScriptedSeat : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<scripted_seat_test::Line> _black;

    // Takes colour 1 and waits for the state at move 0. After it succeeds the probe holds at least
    // one state, which the tests rely on when they call states.last() without checking for an
    // empty list.
    bool joinBlack()
    {
        _black = std::make_unique<scripted_seat_test::Line>(_rig->url());
        _black->client.connect(_game, 1, _rig->black.name, _rig->blackToken);
        return _black->holds(0);
    }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        GameSetup setup;
        // On 9 lines a point (x, y) is board index x + 9 * y, the form used by the board checks
        // below.
        setup.size = 9;
        _game = _rig->newGame(setup);
    }
    void cleanup()
    {
        // The line goes before the rig, since it is connected to the service the rig owns.
        _black.reset();
        _rig.reset();
    }

    // The seat lives in an inner block: constructing it makes white arrive, and leaving the block
    // destroys it, which black must see as a lost connection.
    void takesItsSeatAndLeavesIt()
    {
        QVERIFY(joinBlack());
        {
            ScriptedSeat seat(_rig->games(), _game, 2);
            QVERIFY(waitUntil([&] {
                const GameState& s = _black->probe.states.last();
                return s.whitePresence && !s.whitePresence->notArrived && !s.whitePresence->disconnected;
            }));
        }
        QVERIFY(waitUntil([&] {
            const GameState& s = _black->probe.states.last();
            return s.whitePresence && s.whitePresence->disconnected;
        }));
    }

    // Two queued steps answer black's two moves, one step for each turn, the wait counted from the
    // turn's start and not from when the step was queued.
    void answersEachTurnAfterItsThinkTime()
    {
        QVERIFY(joinBlack());
        ScriptedSeat seat(_rig->games(), _game, 2);
        seat.queue(ScriptedSeat::Step::play(4, 4, 3000));
        seat.queue(ScriptedSeat::Step::pass(1500));
        _black->client.sendMove(2, 2, 5);
        QVERIFY(_black->holds(1));
        // One millisecond short of the 3000 the step asks for, so the move must still be missing.
        _rig->clock->advance(2999);
        // Real time for a move sent too early to reach black; without it the check could pass
        // merely because the message was still under way.
        QTest::qWait(20);
        QCOMPARE(_black->probe.states.last().moveNo, 1);
        _rig->clock->advance(1);
        QVERIFY(_black->holds(2));
        QCOMPARE(_black->probe.states.last().board[4 + 9 * 4], 2);
        // The 3000 ms of thinking are charged to white's main time: 600 - 3 = 597 seconds.
        QCOMPARE(_rig->games().table(_game)->state()["clock"]["white"]["main"].get<int>(), 597);
        _black->client.sendMove(6, 6, 1);
        QVERIFY(_black->holds(3));
        _rig->clock->advance(1500);
        QVERIFY(_black->holds(4));
        // The whole message is compared as text, so the order of its keys counts too.
        QCOMPARE(_black->probe.of("move").last(), uR"({"color":2,"pass":true,"no":4})"_s);
        QCOMPARE(seat.queued(), 0);
        QVERIFY(seat.refusals().isEmpty());
    }

    void resignsWhenTold()
    {
        QVERIFY(joinBlack());
        ScriptedSeat seat(_rig->games(), _game, 2);
        // An empty optional means the action was accepted; a refusal would come back as its text.
        QCOMPARE(seat.resign(), std::nullopt);
        QVERIFY(waitUntil([&] { return _black->probe.states.last().status == u"finished"_s; }));
        const Json result = *_black->probe.states.last().result;
        QCOMPARE(result["reason"].get<std::string>(), "resign");
        QCOMPARE(result["winner"].get<std::string>(), "black");
    }

    // Covers both ways a refusal shows: returned at once by a direct play() out of turn, and kept
    // in refusals() when a queued step fails, as nobody is there to receive its return value.
    void refusalsAreKept()
    {
        QVERIFY(joinBlack());
        ScriptedSeat seat(_rig->games(), _game, 2);
        QCOMPARE(seat.play(0, 0), u"相手の手番です。"_s);
        // Black is about to take this same point, so the step is bound to be refused when its turn
        // comes.
        seat.queue(ScriptedSeat::Step::play(2, 2));
        _black->client.sendMove(2, 2, 0);
        QVERIFY(_black->holds(1));
        // Moves no time, but lets a step that is already due run.
        _rig->clock->advance(0);
        QVERIFY(waitUntil([&] { return !seat.refusals().isEmpty(); }));
        QCOMPARE(seat.refusals().last(), u"そこには打てません。"_s);
    }

    // The automatic step serves turn after turn without being queued again. Black stays on row 8,
    // clear of the low board indexes the seat fills.
    void playsAFreePointOnItsOwn()
    {
        QVERIFY(joinBlack());
        ScriptedSeat seat(_rig->games(), _game, 2);
        seat.setAutoStep(ScriptedSeat::Step::any(100));
        for (int k = 0; k < 3; ++k) {
            _black->client.sendMove(k, 8, 0);
            // Each round adds two moves: for k = 1 black's is move 3 and the seat's is move 4.
            QVERIFY(_black->holds(2 * k + 1));
            _rig->clock->advance(100);
            QVERIFY(_black->holds(2 * k + 2));
        }
        const QList<int>& board = _black->probe.states.last().board;
        // The seat takes free points from index 0 upwards, so three answers fill 0, 1 and 2.
        QCOMPARE(board[0], 2);
        QCOMPARE(board[1], 2);
        QCOMPARE(board[2], 2);
    }

    // Goes through the service's HTTP desk instead of building a seat by hand: the member named in
    // the request gets black and the scripted seat colour 2. The table is read right after the
    // post returns, with no wait.
    void theDeskMakesAGameAgainstASeat()
    {
        LocalService& service = *_rig->service;
        const auto post = postLocal;
        const auto [status, body] =
            post(service.generalBase() + u"/local/scripted_game"_s, R"({"member":"一人","size":9,"auto":false})");
        QCOMPARE(status, 200);
        const Json answer = kvjson::parse(QByteArrayView(body));
        const QString game = kvjson::stringOr(answer, "game");
        QVERIFY(!game.isEmpty());
        QCOMPARE(answer["seat"].get<int>(), 2);
        QVERIFY(service.seats().seat(game));
        QCOMPARE(service.games().table(game)->setup().blackName, u"一人"_s);
        const QByteArray resign = "{\"game\":\"" + game.toUtf8() + "\",\"do\":\"resign\"}";
        QCOMPARE(post(service.generalBase() + u"/local/scripted_seat"_s, resign).first, 200);
        QCOMPARE(service.games().table(game)->status(), u"finished"_s);
        // An unknown game is answered with 400.
        QCOMPARE(post(service.generalBase() + u"/local/scripted_seat"_s, R"({"game":"nope","do":"pass"})").first, 400);

        // A handicap game that its players start, with the stones left to black.
        const QString started = kvjson::stringOr(
            kvjson::parse(QByteArrayView(post(service.generalBase() + u"/local/scripted_game"_s,
                                              R"({"member":"一人","handicap":3,"stone_mode":"free","start":true})")
                                             .second)),
            "game");
        const GameTable* table = service.games().table(started);
        QVERIFY(table);
        QCOMPARE(table->setup().handicap, 3);
        QCOMPARE(table->status(), u"pregame"_s);
        QCOMPARE(kvjson::stringOr(table->setup().conds, "stone_mode"), u"free"_s);
    }

    // In the endgame the seat answers each step as told, in order and after its think
    // time, and tries an answer the service refused again at the next update.
    void answersTheEndgameAsTold()
    {
        QVERIFY(joinBlack());
        ScriptedSeat seat(_rig->games(), _game, 2);
        seat.queue(ScriptedSeat::Step::play(6, 6));
        seat.queue(ScriptedSeat::Step::pass());
        seat.answerEndgame(u"negotiation"_s, Json{{"type", "propose"}}, 5000);
        seat.answerEndgame(u"calculated"_s, Json{{"type", "confirm"}});
        // The seat's steps run on the program's clock.
        const auto until = [this](auto done) {
            return waitUntil([&] {
                _rig->clock->advance(0);
                return done();
            }, 5000) || done();
        };
        _black->client.sendMove(2, 2, 0);
        QVERIFY(until([&] { return _black->probe.states.last().moveNo == 2; }));
        // Black's pass followed by the seat's queued one ends play and opens the negotiation.
        _black->client.sendPass(1, 0);
        QVERIFY(until([&] { return _black->probe.states.last().status == u"negotiation"_s; }));
        _black->client.egPropose();
        // Black alone has pressed: the seat's answer still waits for its 5000 ms, so both answers
        // remain.
        QVERIFY(until([&] { return _black->probe.states.last().endgame->calcPressed == QList<int>({1}); }));
        QCOMPARE(seat.endgameAnswersLeft(), 2);
        _rig->clock->advance(5000);
        // One advance uses up both answers: the seat's propose completes the calculation, and its
        // confirm, which has no wait, then makes it the proposer.
        QVERIFY(until([&] { return _black->probe.states.last().endgame->egState == u"proposed"_s; }));
        QCOMPARE(_black->probe.states.last().endgame->proposer, 2);
        QCOMPARE(seat.endgameAnswersLeft(), 0);

        // An approval while black corrects: refused, kept, and tried again until it holds.
        _black->client.egStartCorrect();
        QVERIFY(until([&] { return _black->probe.states.last().endgame->correcting; }));
        _black->client.egCorrect();
        QVERIFY(until([&] { return _black->probe.states.last().endgame->egState == u"calculated"_s; }));
        _black->client.egRevise();
        QVERIFY(until([&] { return _black->probe.states.last().endgame->correcting; }));
        QVERIFY(seat.refusals().isEmpty());
        seat.answerEndgame(u"proposed"_s, Json{{"type", "admit"}});
        QVERIFY(until([&] { return !seat.refusals().isEmpty(); }));
        // A refused answer is not used up; it stays in the queue for the next update.
        QCOMPARE(seat.endgameAnswersLeft(), 1);
        _black->client.egCorrect();
        QVERIFY(until([&] { return _black->probe.states.last().endgame->egState == u"calculated"_s; }));
        _black->client.egConfirm();
        QVERIFY(until([&] { return _black->probe.states.last().endgame->proposer == 1; }));
        QVERIFY(until([&] { return seat.refusals().size() >= 2; }));  // the correction needs assent first
        // The assent is given directly, past the queue. With it in place the kept approval goes
        // through on its next try and finishes the game.
        QCOMPARE(seat.act(Json{{"type", "assent"}}), std::nullopt);
        QVERIFY(until([&] { return _black->probe.states.last().status == u"finished"_s; }));
        QCOMPARE(seat.endgameAnswersLeft(), 0);
    }
};

KORVANE_TEST(TestScriptedSeat)
#include "test_scripted_seat.moc"
