#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace endgame_side_test {

// A player's line to the local game server with what it received.
struct Player : ProbedLink {
    using ProbedLink::ProbedLink;
    const EndgameSnapshot& eg() const { return *probe.states.last().endgame; }
};

}  // namespace endgame_side_test

// The local service's endgame negotiation over two players' lines: every step, the marks
// each side may make, corrections, solo proposals, reopening, and the windows that run out
// on the program's clock.
class TestEndgameSide : public QObject {
    Q_OBJECT
private:
    using Player = endgame_side_test::Player;

    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<Player> _black;
    std::unique_ptr<Player> _white;

    // Both players seated on 9 lines; black 2-2 and white 6-6, both pass: joint marking.
    bool toEndgame(bool relay = false)
    {
        GameSetup setup;
        setup.size = 9;
        setup.komi = 6.5;
        setup.relay = relay;
        _game = _rig->newGame(setup);
        _black = std::make_unique<Player>(_rig->url());
        _white = std::make_unique<Player>(_rig->url());
        _black->client.connect(_game, 1, _rig->black.name, _rig->blackToken);
        _white->client.connect(_game, 2, _rig->white.name, _rig->whiteToken);
        if (!_black->online() || !_white->online())
            return false;
        _black->client.sendMove(2, 2, 0);
        if (!both([](const GameState& s) { return s.moveNo == 1; }))
            return false;
        _white->client.sendMove(6, 6, 0);
        if (!both([](const GameState& s) { return s.moveNo == 2; }))
            return false;
        _black->client.sendPass(1, 0);
        if (!both([](const GameState& s) { return s.moveNo == 3; }))
            return false;
        _white->client.sendPass(1, 0);
        return both([](const GameState& s) { return s.status == u"negotiation"_s; });
    }

    // Waits until both lines hold a state that `done` accepts.
    bool both(const std::function<bool(const GameState&)>& done)
    {
        return waitUntil([&] {
            return !_black->probe.states.isEmpty() && done(_black->last()) && !_white->probe.states.isEmpty()
                && done(_white->last());
        });
    }
    bool bothEg(const std::function<bool(const EndgameSnapshot&)>& done)
    {
        return both([&](const GameState& s) { return s.endgame && done(*s.endgame); });
    }
    bool bothAtStep(const QString& egState)
    {
        return bothEg([&](const EndgameSnapshot& e) { return e.egState == egState; });
    }
    // The next refusal the player's line gets.
    QString refusal(Player& p)
    {
        const qsizetype before = p.probe.errors.size();
        return waitUntil([&] { return p.probe.errors.size() > before; }) ? p.probe.errors.last() : QString();
    }
    QString resultOf(const Player& p) const { return kvjson::toQString(kvjson::dump(*p.last().result)); }

    // Both press 完了 on the marks made: the count.
    bool bothDone()
    {
        _black->client.egPropose();
        _white->client.egPropose();
        return bothAtStep(u"calculated"_s);
    }

    // Black presents the count, white denies it and presents a correction unchanged.
    bool whiteCorrectionProposed()
    {
        if (!bothDone())
            return false;
        _black->client.egConfirm();
        if (!bothAtStep(u"proposed"_s))
            return false;
        _white->client.egStartCorrect();
        if (!bothEg([](const EndgameSnapshot& e) { return e.correcting; }))
            return false;
        _white->client.egCorrect();
        if (!bothAtStep(u"calculated"_s))
            return false;
        _white->client.egConfirm();
        return bothEg([](const EndgameSnapshot& e) { return e.egState == u"proposed"_s && e.proposer == 2; });
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }
    void cleanup()
    {
        _black.reset();
        _white.reset();
    }

    void jointMarkingAsEachSideMayMarkIt()
    {
        QVERIFY(toEndgame());
        const EndgameSnapshot& eg = _black->eg();
        QCOMPARE(eg.scene, u"共同終局案作成"_s);
        QCOMPARE(eg.timeLimit, 120);
        QCOMPARE(eg.windowKey, u"eg/1"_s);
        QVERIFY(eg.canReopen);
        QVERIFY(!eg.endIfIdle);

        // Only the member's own side, and never the member's own stones dead.
        _black->client.egDead(6, 6, false);
        QCOMPARE(refusal(*_black), u"共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s);
        _black->client.egDead(2, 2, true);
        QCOMPARE(refusal(*_black), u"共同終局案作成では、自分方の死に石指定／解除は出来ません。"_s);
        // Black's teire point, which white may not take back.
        _black->client.egTeire(0, 0, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.inserted == QList<int>({0}); }));
        _white->client.egTeire(0, 0, true);
        QCOMPARE(refusal(*_white), u"相手方の挿入石は取り消せません。"_s);
        _black->client.egTeire(0, 0, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.inserted.isEmpty(); }));

        // 完了 pressed, then the other side's mark: the 完了 counts no more.
        _white->client.egPropose();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.calcPressed == QList<int>({2}); }));
        _white->client.egDead(2, 2, true);
        QCOMPARE(refusal(*_white), u"［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s);
        _black->client.egDead(6, 6, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.dead == QList<int>({60}) && e.calcPressed.isEmpty(); }));
        // 訂正 takes a 完了 back; marks keep the window.
        _black->client.egPropose();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.calcPressed == QList<int>({1}); }));
        _black->client.egRevise();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.calcPressed.isEmpty(); }));
        QCOMPARE(_white->eg().windowKey, u"eg/1"_s);
        // ×印全消去 of the chosen side.
        _black->client.egEraseDead(true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.dead.isEmpty(); }));
    }

    // The figures mark seki as the correspondence service does: with both stones alive,
    // every empty point is dame, and each stone, touching only dame, stands in seki (△) in
    // the count and in the proposal; with white's stone dead nothing does.
    void figuresMarkTheirSeki()
    {
        QVERIFY(toEndgame());
        QVERIFY(bothDone());
        QCOMPARE(_black->eg().calcSeki, QList<int>({20, 60}));
        QCOMPARE(_black->eg().calcDameLeft, 79);
        _black->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        QCOMPARE(_white->eg().proposalSeki, QList<int>({20, 60}));

        cleanup();
        QVERIFY(toEndgame());
        _black->client.egDead(6, 6, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.dead == QList<int>({60}); }));
        QVERIFY(bothDone());
        QVERIFY(_white->eg().calcSeki.isEmpty());
    }

    // Both 完了 → count → presented → approved: the game ends with the count.
    void jointProposalApproved()
    {
        QVERIFY(toEndgame());
        _black->client.egDead(6, 6, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return !e.dead.isEmpty(); }));
        QVERIFY(bothDone());
        const EndgameSnapshot& calc = _white->eg();
        QCOMPARE(calc.windowKey, u"eg/2"_s);
        QVERIFY(!calc.calcBy);
        QVERIFY(!calc.calcCorrect);
        QCOMPARE(calc.calcDead, QList<int>({60}));
        QCOMPARE(calc.calcBoard.value(60), 0);
        QCOMPARE(calc.calcDameLeft, 0);
        QCOMPARE(kvjson::dump(calc.calc->at("margin")), "74.5");

        _white->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        const EndgameSnapshot& proposed = _black->eg();
        QCOMPARE(proposed.proposer, 2);
        QVERIFY(!proposed.assentRequired);
        QCOMPARE(kvjson::dump(*proposed.proposal),
                 R"({"reason":"score","winner":"black","margin":74.5,"blackScore":81,"whiteScore":6.5})");
        QCOMPARE(proposed.proposalDead, QList<int>({60}));
        // The proposer cannot approve its own proposal.
        _white->client.egAdmit();
        QCOMPARE(refusal(*_white), u"いまはその操作はできません。"_s);
        _black->client.egAdmit();
        QVERIFY(both([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(resultOf(*_black), uR"({"reason":"score","winner":"black","margin":74.5})"_s);
        QCOMPARE(_black->eg().egState, u"settled"_s);
        QVERIFY(!_black->eg().timeLimit);
    }

    // The first proposal denied: the other side corrects it, presents the correction,
    // which needs the proposer's assent before approval.
    void correctionAssentedAndApproved()
    {
        QVERIFY(toEndgame());
        QVERIFY(bothDone());
        _black->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        _white->client.egStartCorrect();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.correcting; }));
        QCOMPARE(_white->eg().disagreements, 1);
        // The corrector marks for either side; the proposer may not mark.
        _black->client.egDead(6, 6, true);
        QCOMPARE(refusal(*_black), u"いまはその操作はできません。"_s);
        _white->client.egDead(2, 2, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.dead == QList<int>({20}); }));
        _white->client.egCorrect();
        QVERIFY(bothAtStep(u"calculated"_s));
        QVERIFY(_black->eg().calcCorrect);
        QCOMPARE(_black->eg().calcBy, 2);
        // 訂正 goes back to the correction, 完了 counts again.
        _white->client.egRevise();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.egState == u"proposed"_s && e.correcting; }));
        _white->client.egCorrect();
        QVERIFY(bothAtStep(u"calculated"_s));
        _white->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        const EndgameSnapshot& corrected = _black->eg();
        QCOMPARE(corrected.proposer, 2);
        QVERIFY(corrected.assentRequired);
        QVERIFY(!corrected.assented);
        _black->client.egAdmit();
        QCOMPARE(refusal(*_black), u"いまはその操作はできません。"_s);
        _black->client.egAssent();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.assented; }));
        _black->client.egAdmit();
        QVERIFY(both([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(resultOf(*_white), uR"({"reason":"score","winner":"white","margin":87.5})"_s);
    }

    // A correction denied: both sides are asked to resume play; both pressing 再開 resumes
    // it, the side that asked first moving second, and the marks are gone.
    void correctionDeniedThenPlayResumes()
    {
        QVERIFY(toEndgame());
        QVERIFY(whiteCorrectionProposed());
        _black->client.egAssent();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.assented; }));
        _black->client.egStartCorrect();
        QVERIFY(bothAtStep(u"reopen_request"_s));
        const EndgameSnapshot& asked = _white->eg();
        QCOMPARE(asked.timeLimit, 180);
        QCOMPARE(kvjson::dump(*asked.endIfIdle), R"({"reason":"both_lose"})");

        _white->client.egReopen();
        QVERIFY(waitUntil([&] { return _rig->frames(_game).last() == uR"({"type":"reopen"})"_s; }));
        _black->client.egReopen();
        QVERIFY(both([](const GameState& s) { return s.status == u"playing"_s; }));
        QVERIFY(!_black->last().endgame);
        QCOMPARE(_black->last().turn, 1);  // white pressed first
        _black->client.sendMove(4, 4, 0);
        QVERIFY(both([](const GameState& s) { return s.moveNo == 5; }));
    }

    // White's own proposal: black waits, then assents, and may deny at once (不合意) to
    // correct it.
    void soloProposalAndItsAssent()
    {
        QVERIFY(toEndgame());
        _white->client.egSoloStart();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.scene == u"白方独自終局案作成"_s; }));
        QCOMPARE(_black->eg().soloOrder, QList<int>({2, 1}));
        _black->client.egDead(6, 6, true);
        QCOMPARE(refusal(*_black), u"相手方の独自終局案作成中です。暫くお待ち下さい。"_s);
        _black->client.egPropose();
        QCOMPARE(refusal(*_black), u"相手方の独自終局案作成中です。暫くお待ち下さい。"_s);
        // White marks its own stone with the other side's mode, not with its own.
        _white->client.egDead(6, 6, true);
        QCOMPARE(refusal(*_white), u"その石の死に石指定／解除は、［自分方］と［相手方］を切り替えて行って下さい。"_s);
        _white->client.egDead(2, 2, true);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.dead == QList<int>({20}); }));
        _white->client.egPropose();
        QVERIFY(bothAtStep(u"calculated"_s));
        QCOMPARE(_black->eg().calcBy, 2);
        _black->client.egConfirm();
        QCOMPARE(refusal(*_black), u"いまはその操作はできません。"_s);
        _white->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        QVERIFY(_black->eg().assentRequired);
        _black->client.egStartCorrect();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.correcting && e.disagreements == 1; }));
    }

    // Nobody acts: joint marking gives way to white's own, then black's, then the request
    // to resume play, whose running out makes both lose.
    void windowsRunOutInTurn()
    {
        QVERIFY(toEndgame());
        _rig->clock->advance(119'000);
        QTest::qWait(20);
        QCOMPARE(_black->eg().scene, u"共同終局案作成"_s);
        _rig->clock->advance(1000);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.scene == u"白方独自終局案作成"_s; }));
        QCOMPARE(_white->eg().soloOrder, QList<int>({2, 1}));
        QCOMPARE(_white->eg().windowKey, u"eg/2"_s);
        _rig->clock->advance(120'000);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.scene == u"黒方独自終局案作成"_s; }));
        _rig->clock->advance(120'000);
        QVERIFY(bothAtStep(u"reopen_request"_s));
        QVERIFY(_black->eg().declined.isEmpty());
        _rig->clock->advance(180'000);
        QVERIFY(both([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(resultOf(*_white), uR"({"reason":"both_lose"})"_s);
        QVERIFY(_rig->frames(_game).last().contains(u"pass"_s));  // nothing was sent meanwhile
    }

    // A side that presented a proposal wins against one that let the request run out.
    void theSideWithoutAProposalLoses()
    {
        QVERIFY(toEndgame());
        QVERIFY(bothDone());
        _black->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        // White never answers.
        _rig->clock->advance(120'000);
        QVERIFY(bothAtStep(u"reopen_request"_s));
        QCOMPARE(kvjson::dump(*_white->eg().endIfIdle), R"({"reason":"no_plan","winner":"black","by_no_plan":true})");
        _rig->clock->advance(180'000);
        QVERIFY(both([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(resultOf(*_black), uR"({"reason":"no_plan","winner":"black","by_no_plan":true})"_s);
    }

    // A side asks to resume play in the middle of the marking; the other declines, then
    // both decline: a final round whose running out ends the game without result.
    void reopenInTheMiddleDeclinedByBoth()
    {
        QVERIFY(toEndgame());
        _white->client.egReopen();
        QVERIFY(bothAtStep(u"reopen_request"_s));
        _black->client.egDecline();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.declined == QList<int>({1}); }));
        _black->client.egReopen();
        QCOMPARE(refusal(*_black), u"対局再開の拒否を行いました。"_s);
        _white->client.egDecline();
        QVERIFY(bothAtStep(u"negotiation"_s));
        const EndgameSnapshot& last = _black->eg();
        QCOMPARE(last.scene, u"共同終局案作成"_s);
        QVERIFY(!last.canReopen);
        QCOMPARE(kvjson::dump(*last.endIfIdle), R"({"reason":"no_result"})");
        _black->client.egReopen();
        QCOMPARE(refusal(*_black), u"いまはその操作はできません。"_s);
        _rig->clock->advance(120'000);
        QVERIFY(both([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(resultOf(*_white), uR"({"reason":"no_result"})"_s);
    }

    // In the final round a denied correction goes to the review board when both sides
    // presented a proposal.
    void finalRoundDenialIsHeld()
    {
        QVERIFY(toEndgame());
        QVERIFY(whiteCorrectionProposed());
        _black->client.egReopen();
        QVERIFY(bothAtStep(u"reopen_request"_s));
        QCOMPARE(kvjson::dump(*_white->eg().endIfIdle), R"({"reason":"both_lose"})");
        _black->client.egDecline();
        _white->client.egDecline();
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.egState == u"negotiation"_s && !e.canReopen; }));
        QCOMPARE(kvjson::dump(*_white->eg().endIfIdle), R"({"reason":"held"})");
        QVERIFY(bothDone());
        _black->client.egConfirm();
        QVERIFY(bothAtStep(u"proposed"_s));
        QCOMPARE(_white->eg().disagreements, 1);
        _white->client.egStartCorrect();
        QVERIFY(both([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(resultOf(*_black), uR"({"reason":"held"})"_s);
    }

    // A window that closed before its time ran out leaves no time-out behind.
    void aClosedWindowDoesNotRunOut()
    {
        QVERIFY(toEndgame());
        _rig->clock->advance(100'000);
        QVERIFY(bothDone());
        _rig->clock->advance(30'000);
        QTest::qWait(20);
        QCOMPARE(_black->eg().egState, u"calculated"_s);
        _rig->clock->advance(90'000);
        QVERIFY(bothEg([](const EndgameSnapshot& e) { return e.scene == u"白方独自終局案作成"_s; }));
        QCOMPARE(_black->eg().egState, u"negotiation"_s);
    }

    // The recorder's relay games have no time limits.
    void relayEndgamesDoNotRunOut()
    {
        QVERIFY(toEndgame(true));
        QVERIFY(!_black->eg().timeLimit);
        QVERIFY(_black->eg().windowKey.isEmpty());
        _rig->clock->advance(600'000);
        QTest::qWait(20);
        QCOMPARE(_black->eg().scene, u"共同終局案作成"_s);
    }
};

KORVANE_TEST(TestEndgameSide)
#include "test_endgame_side.moc"
