#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/local_post.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Named, as a member type of the test class.
namespace recorder_side_test {

// A recorder's line to the local game server with what it received.
struct Line : ProbedLink {
    using ProbedLink::ProbedLink;
    // Sends, then waits for the next state.
    bool step(const std::function<void(RealtimeClient&)>& send)
    {
        const qsizetype before = probe.states.size();
        send(client);
        return waitUntil([&] { return probe.states.size() > before; });
    }
    // Sends, then waits for the refusal.
    QString refusal(const std::function<void(RealtimeClient&)>& send)
    {
        const qsizetype before = probe.errors.size();
        send(client);
        return waitUntil([&] { return probe.errors.size() > before; }) ? probe.errors.last() : u"<none>"_s;
    }
    qint64 mainMs(int side) const
    {
        return (side == 1 ? last().relayBlackMainMs : last().relayWhiteMainMs).value_or(-1);
    }
    QString pending() const
    {
        return last().relayRecPending ? kvjson::toQString(kvjson::dump(*last().relayRecPending)) : u"-"_s;
    }
};

}  // namespace recorder_side_test

// The local service's recorded games: who may record, the venue's clocks as the recorder
// enters play and pauses, the consideration periods, and the result that waits for the
// recorder's confirmation.
class TestRecorderSide : public QObject {
    Q_OBJECT
private:
    using Line = recorder_side_test::Line;
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<Line> _rec;

    // The recorder's line joined to a fresh recorded game of 9 lines.
    bool joined(GameSetup setup = {})
    {
        setup.size = 9;
        setup.mainSec = 600;
        setup.periods = 3;
        _game = _rig->recordedGame(setup);
        _rec = std::make_unique<Line>(_rig->url());
        _rec->client.connect(_game, 0, QString(), _rig->watcherToken, true);
        return _rec->online() && waitUntil([this] { return !_rec->probe.states.isEmpty(); });
    }
    bool started()
    {
        return joined() && _rec->step([](RealtimeClient& c) { c.recStart(); }) && _rec->last().status == u"playing"_s;
    }
    // Play stopped by two passes, black's stone at (2, 2) and white's at (6, 6).
    bool stopped()
    {
        if (!started())
            return false;
        for (const auto& [x, y] : {std::pair(2, 2), std::pair(6, 6)})
            if (!_rec->step([x, y](RealtimeClient& c) { c.recMove(x, y); }))
                return false;
        for (int k = 0; k < 2; ++k)
            if (!_rec->step([](RealtimeClient& c) { c.recPass(); }))
                return false;
        return _rec->last().status == u"negotiation"_s;
    }
    void advance(qint64 ms) { _rig->clock->advance(ms); }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }
    void cleanup() { _rec.reset(); }

    void onlyTheAppointedRecorderJoins()
    {
        QVERIFY(joined());
        const GameState& s = _rec->last();
        QCOMPARE(s.status, u"pregame"_s);
        QCOMPARE(s.eventTitle, u"【中継】コルヴァン名人戦 第一局"_s);
        QCOMPARE(s.room, 9);
        QCOMPARE(_rec->mainMs(1), 600'000);
        QVERIFY(!s.relayPaused);
        QVERIFY(!s.relayRecPending);

        Line player(_rig->url());
        player.client.connect(_game, 0, QString(), _rig->blackToken, true);
        QVERIFY(waitUntil([&] { return !player.probe.errors.isEmpty(); }));
        QCOMPARE(player.probe.errors, QStringList{u"この対局の記録係ではありません。"_s});
        QVERIFY(player.probe.states.isEmpty());
        QCOMPARE(player.client.lastErrorCode(), u"not_recorder"_s);
    }

    // The side to move's clock runs from the start; a move passes it on; a pause stops it
    // and counts only when cancelled as a mistake.
    void clocksFollowTheEntries()
    {
        QVERIFY(started());
        QCOMPARE(_rec->last().turn, 1);
        advance(5000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recMove(3, 3); }));
        QCOMPARE(_rec->mainMs(1), 595'000);
        QCOMPARE(_rec->mainMs(2), 600'000);
        QCOMPARE(_rec->last().blackMain, 595);
        advance(2500);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recPause(); }));
        QVERIFY(_rec->last().relayPaused);
        QCOMPARE(_rec->last().relayPausedMs, 0);
        QCOMPARE(_rec->last().relayTurnElapsed, 2);
        QCOMPARE(_rec->mainMs(2), 597'500);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recMove(4, 4); }),
                 u"休憩中です。［再開］を押してから入力してください。"_s);
        advance(30'000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recResume(); }));
        QCOMPARE(_rec->mainMs(2), 597'500);
        advance(1000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recPause(); }));
        advance(40'000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recUnpause(); }));
        QVERIFY(!_rec->last().relayPaused);
        QCOMPARE(_rec->mainMs(2), 556'500);
        advance(1500);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recPass(); }));
        QCOMPARE(_rec->last().relayLastPass, 2);
        QCOMPARE(_rec->mainMs(2), 555'000);
        QCOMPARE(_rec->last().turn, 1);
        // A fixed move keeps the clocks; a move taken back gives the turn back.
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recMove(5, 5); }));
        QVERIFY(!_rec->last().relayLastPass);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recFix(6, 5); }));
        QCOMPARE(_rec->last().stoneAt(6, 5), 1);
        QCOMPARE(_rec->last().stoneAt(5, 5), 0);
        QCOMPARE(_rec->last().turn, 2);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recUndo(); }));
        QCOMPARE(_rec->last().turn, 1);
        QCOMPARE(_rec->last().moveNo, 2);
    }

    void startAndPeriods()
    {
        QVERIFY(joined());
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recMove(3, 3); }), u"いまはその操作はできません。"_s);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recConsider(1, -1); }), u"いまはその操作はできません。"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recStart(); }));
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recUnstart(); }));
        QCOMPARE(_rec->last().status, u"pregame"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recStart(); }));
        QCOMPARE(_rec->last().relayPeriodsMax, 3);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recConsider(2, 1); }), u"考慮回数はこれ以上変えられません。"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recConsider(2, -1); }));
        QCOMPARE(_rec->last().whitePeriods, 2);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recMove(3, 3); }));
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recUnstart(); }), u"いまはその操作はできません。"_s);
        // The endgame's はじめから has no place in play.
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recRestart(); }), u"いまはその操作はできません。"_s);
    }

    // A result waits with the clocks stopped; 戻る goes on where play was, 確定 records it.
    void resultWaitsForTheRecorder()
    {
        QVERIFY(started());
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recPause(); }));
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recResult(u"resign"_s, std::nullopt); }),
                 u"勝った方を選んでください。"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recResult(u"resign"_s, u"white"_s); }));
        QCOMPARE(_rec->pending(), uR"({"result":{"reason":"resign","winner":"white"},"from":"rec","was_paused":true})"_s);
        QVERIFY(_rec->last().relayPaused);
        QVERIFY(_rec->last().relayRecChecking);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recPass(); }),
                 u"結果の確かめ中です。［確定］か［戻る］を押してください。"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recResult(u"abstain"_s, u"black"_s); }));
        QCOMPARE(_rec->pending(), uR"({"result":{"reason":"棄権","winner":"black"},"from":"rec","was_paused":true})"_s);
        advance(20'000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recBack(); }));
        QVERIFY(_rec->last().relayPaused);
        QCOMPARE(_rec->last().relayPausedMs, 0);
        QCOMPARE(_rec->mainMs(1), 600'000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recResume(); }));

        // A result entered during play stops the clocks too: the state says so, and black's
        // time stands while it waits. Back from it, the time it waited counts.
        QVERIFY(!_rec->last().relayPaused);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recResult(u"timeout"_s, u"white"_s); }));
        QCOMPARE(_rec->pending(), uR"({"result":{"reason":"timeout","winner":"white"},"from":"rec","was_paused":false})"_s);
        QVERIFY(_rec->last().relayPaused);
        QCOMPARE(_rec->mainMs(1), 600'000);
        advance(20'000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recBack(); }));
        QCOMPARE(_rec->mainMs(1), 580'000);
        QVERIFY(!_rec->last().relayPaused);
        QVERIFY(!_rec->last().relayRecChecking);

        QVERIFY(_rec->step([](RealtimeClient& c) { c.recResult(u"both_lose"_s, u"white"_s); }));
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recConfirm(); }));
        QCOMPARE(_rec->last().status, u"finished"_s);
        QCOMPARE(kvjson::dump(*_rec->last().result), R"({"reason":"both_lose"})");
        QVERIFY(!_rec->last().relayRecPending);
    }

    void endgameResultWaitsToo()
    {
        QVERIFY(stopped());
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(1, u"propose"_s); }));
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(2, u"propose"_s); }));
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(1, u"confirm"_s); }));
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(2, u"admit"_s); }));
        QVERIFY2(_rec->pending().contains(uR"("from":"eg")"_s), qPrintable(_rec->pending()));
        QCOMPARE(_rec->last().status, u"negotiation"_s);
        QCOMPARE(_rec->last().endgame->egState, u"settled"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recBack(); }));
        QCOMPARE(_rec->last().endgame->egState, u"negotiation"_s);
        QVERIFY(_rec->last().endgame->calcPressed.isEmpty());
        QVERIFY(!_rec->last().relayRecPending);
    }

    // The recorder's endgame: the acting sides follow the negotiation, the stop of play
    // may be taken back until the endgame is touched, はじめから starts it again, and an
    // agreement waits for the recorder as 双方合意.
    void recorderEndgame()
    {
        QVERIFY(stopped());
        QVERIFY(_rec->last().relayStopUndo);
        QCOMPARE(_rec->last().relayActors, QList<int>({1, 2}));

        // 1手戻す: white's pass goes, and the seconds play stood still are white's.
        advance(4000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recUndo(); }));
        QCOMPARE(_rec->last().status, u"playing"_s);
        QCOMPARE(_rec->last().turn, 2);
        QCOMPARE(_rec->last().moveNo, 3);
        QVERIFY(!_rec->last().endgame);
        QCOMPARE(_rec->mainMs(2), 596'000);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recPass(); }));
        QVERIFY(_rec->last().relayStopUndo);

        // A step touches the endgame; はじめから goes back to the stop.
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(1, u"dead"_s, true, 6, 6); }));
        QCOMPARE(_rec->last().endgame->dead, QList<int>{60});
        QVERIFY(!_rec->last().relayStopUndo);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recUndo(); }), u"いまはその操作はできません。"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recRestart(); }));
        QVERIFY(_rec->last().endgame->dead.isEmpty());
        QVERIFY(_rec->last().relayStopUndo);

        // The actors: the side still to press 完了, both for the count, the answering side.
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(1, u"propose"_s); }));
        QCOMPARE(_rec->last().endgame->calcPressed, QList<int>{1});
        QCOMPARE(_rec->last().relayActors, QList<int>{2});
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(2, u"propose"_s); }));
        QCOMPARE(_rec->last().endgame->egState, u"calculated"_s);
        QCOMPARE(_rec->last().relayActors, QList<int>({1, 2}));
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(1, u"confirm"_s); }));
        QCOMPARE(_rec->last().endgame->proposer, 1);
        QCOMPARE(_rec->last().relayActors, QList<int>{2});

        // Situations set by the test.
        GameTable& table = *_rig->games().table(_game);
        table.relayEndgame().setActors(QList<int>{1});
        table.endgame().setCanReopen(false);
        table.endgame().setDameLeft(3);
        table.endgame().setAssentRequired(true);
        table.endgame().setCorrecting(true);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recConsider(1, -1); }));
        QVERIFY(_rec->last().endgame->correcting);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(2, u"teire"_s, true, 4, 4); }));
        QCOMPARE(_rec->last().endgame->inserted, QList<int>{40});
        table.endgame().setCorrecting(false);
        QCOMPARE(_rec->last().relayActors, QList<int>{1});
        QVERIFY(!_rec->last().endgame->canReopen);
        QCOMPARE(_rec->last().endgame->proposalDameLeft, 3);
        QVERIFY(_rec->last().endgame->assentRequired);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recEg(2, u"reopen"_s); }), u"いまはその操作はできません。"_s);
        table.relayEndgame().setActors(std::nullopt);

        // The assent the proposal needed is the agreement.
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recEg(2, u"assent"_s); }));
        QCOMPARE(_rec->last().endgame->egState, u"settled"_s);
        QCOMPARE(_rec->pending(),
                 uR"({"result":{"reason":"双方合意","winner":"white","margin":6.5},"from":"eg","was_paused":false})"_s);
        QVERIFY(!_rec->last().relayStopUndo);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recConfirm(); }));
        QCOMPARE(_rec->last().status, u"finished"_s);
        QCOMPARE(kvjson::dump(*_rec->last().result), R"({"reason":"双方合意","winner":"white","margin":6.5})");
    }

    // Scripts: a refusal of the next entry, and another recorder appointed.
    void refusedAndReplaced()
    {
        QVERIFY(started());
        _rig->games().faults(_game).recRefusal = u"ただいま受け付けできません。"_s;
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recMove(3, 3); }), u"ただいま受け付けできません。"_s);
        QVERIFY(_rec->step([](RealtimeClient& c) { c.recMove(3, 3); }));

        const qsizetype errors = _rec->probe.errors.size();
        _rig->games().appointRecorder(_game, _rig->black.id);
        QVERIFY(waitUntil([&] { return _rec->probe.errors.size() > errors; }));
        QCOMPARE(_rec->probe.errors.last(), u"記録係が替わったため、この盤からは入力できません。"_s);
        QCOMPARE(_rec->client.lastErrorCode(), u"rec_changed"_s);
        QCOMPARE(_rec->refusal([](RealtimeClient& c) { c.recPass(); }),
                 u"記録係が替わったため、この盤からは入力できません。"_s);
        QCOMPARE(_rec->last().moveNo, 1);
    }

    // The local run's desk: a game for a member to record, and another recorder.
    void theDesk()
    {
        const QString base = _rig->service->generalBase();
        const auto [status, body] = postLocal(base + u"/local/recorded_game"_s, R"({"member":"観戦者","size":9})");
        QCOMPARE(status, 200);
        _game = kvjson::stringOr(kvjson::parse(QByteArrayView(body)), "game");
        _rec = std::make_unique<Line>(_rig->url());
        _rec->client.connect(_game, 0, QString(), _rig->watcherToken, true);
        QVERIFY(_rec->online() && waitUntil([this] { return !_rec->probe.states.isEmpty(); }));
        QCOMPARE(_rec->last().size, 9);
        QCOMPARE(_rec->last().room, 9);
        QCOMPARE(_rec->last().blackPlayer->name, u"会場の黒"_s);

        QCOMPARE(postLocal(base + u"/local/recorder"_s, uR"({"game":"%1","member":"黒石太郎"})"_s.arg(_game).toUtf8()).first,
                 200);
        QVERIFY(waitUntil([this] { return _rec->client.lastErrorCode() == u"rec_changed"_s; }));
        QCOMPARE(postLocal(base + u"/local/recorder"_s, R"({"game":"nope","member":"黒石太郎"})").first, 400);
        QCOMPARE(postLocal(base + u"/local/recorded_game"_s, R"({"member":" "})").first, 400);
    }
};

KORVANE_TEST(TestRecorderSide)
#include "test_recorder_side.moc"
