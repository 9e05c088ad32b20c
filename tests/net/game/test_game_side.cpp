/*
 * Runs players, watchers and a recorder as clients of one local service and checks the states,
 * events and refusals it sends back. A test seats its lines with seatBoth or by hand, sends a
 * request on one line and waits until a probe, often the other player's, holds the answer, since a
 * request returns before it is answered. Limits and countdowns follow the rig's clock, which the
 * tests move by hand; a short real wait or spinEvents goes before a check that nothing happened.
 * After a test cleanup drops the players' lines, while the service and its clock go on.
 */
#include "localservice/game_table.h"
#include "localservice/scripted_seat.h"
#include "net/game/realtime_client.h"
#include "net/lobby/lobby_client.h"
#include "support/await_outcome.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Tests share the service but make games of their own, so a fault or limit set on one game does
// not reach the next test. The clock runs on from test to test; the tests therefore advance it by
// amounts and do not rely on its value.
class TestGameSide : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    // Null between tests. Resetting one closes its line, which the service takes as a lost
    // connection.
    std::unique_ptr<ProbedLink> _black;
    std::unique_ptr<ProbedLink> _white;

    // Both players joined a game of 9 lines.
    bool seatBoth(GameSetup setup = {})
    {
        // Size and komi are set here whatever the caller asks for; its other settings are kept.
        setup.size = 9;
        setup.komi = 6.5;
        _game = _rig->newGame(setup);
        _black = std::make_unique<ProbedLink>(_rig->url());
        _white = std::make_unique<ProbedLink>(_rig->url());
        _black->client.connect(_game, 1, _rig->black.name, _rig->blackToken);
        _white->client.connect(_game, 2, _rig->white.name, _rig->whiteToken);
        // The state at move 0 is awaited too, so that last() has something to return in the tests.
        if (!_black->online() || !_white->online() || !bothAt(0))
            return false;
        // Events of the joining go, so a test can compare the whole log with what its own requests
        // caused. The states stay.
        _black->probe.log.clear();
        _white->probe.log.clear();
        return true;
    }

    // Waits until both players hold a state with `moveNo`.
    bool bothAt(int moveNo)
    {
        // The empty checks come first because last() needs a state. Both lines are looked at, as
        // one may get its state before the other.
        return waitUntil([&] {
            return !_black->probe.states.isEmpty() && _black->last().moveNo == moveNo
                && !_white->probe.states.isEmpty() && _white->last().moveNo == moveNo;
        });
    }

    // Both players joined a game of 9 lines that they start, with `handicap` stones
    // placed as `stoneMode` says.
    bool seatBothToStart(int handicap, const char* stoneMode = "free")
    {
        GameSetup setup;
        setup.handicap = handicap;
        setup.conds = Json{{"stone_mode", stoneMode}};
        // Holds the game in pregame until the players start it; without this it is ready for moves
        // as soon as they have joined.
        setup.startByPlayers = true;
        return seatBoth(setup);
    }
    // Waits until black's line shows the game in `status`.
    bool reaches(const QString& status)
    {
        return waitUntil([&] { return _black->last().status == status; });
    }
    // Both players press 開始: the game goes on to its setup or its play.
    bool bothStart()
    {
        _black->client.sendStartGame();
        // Black's press must be on record before white presses: the second press leaves pregame,
        // and the list with black alone might then be missed.
        if (!waitUntil([&] { return _black->last().startPressed == QList<int>{1}; }))
            return false;
        _white->client.sendStartGame();
        return waitUntil([&] { return _black->last().status != u"pregame"_s; });
    }
    // The points where black has stones, as "x,y".
    QStringList blackStones() const
    {
        QStringList points;
        const GameState& s = _black->last();
        // The board is stored row by row, so on 9 lines index 24 is x 6, y 2. The list comes out
        // in that order, which the expected lists have to follow.
        for (int p = 0; p < s.board.size(); ++p)
            if (s.board[p] == 1)
                points << u"%1,%2"_s.arg(p % s.size).arg(p / s.size);
        return points;
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }
    // Qt Test calls this after each test and each data row, also a failed one, so no player's line
    // is left on an old game.
    void cleanup()
    {
        _black.reset();
        _white.reset();
    }

    void movesReachEveryLine()
    {
        QVERIFY(seatBoth());
        ProbedLink watcher(_rig->url());
        watcher.client.connect(_game, 0, _rig->watcher.name, _rig->watcherToken);
        QVERIFY(watcher.online());
        // The last number is the seconds of thought: 600 of main time less 3 leaves the 597
        // checked below.
        _black->client.sendMove(2, 6, 3);
        QVERIFY(bothAt(1));
        QVERIFY(waitUntil([&] { return watcher.probe.states.size() >= 2; }));
        const GameState& s = watcher.last();
        QCOMPARE(s.stoneAt(2, 6), 1);
        QCOMPARE(s.turn, 2);
        QCOMPARE(s.blackMain, 597);
        QCOMPARE(s.observers.size(), 1);
        QCOMPARE(s.observers[0].name, _rig->watcher.name);
        QCOMPARE(s.whitePlayer->name, _rig->white.name);
        QCOMPARE(_white->probe.of("move"), QStringList({R"({"color":1,"x":2,"y":6,"no":1})"}));

        watcher.client.sendMove(3, 3, 0);
        QVERIFY(waitUntil([&] { return !watcher.probe.errors.isEmpty(); }));
        QCOMPARE(watcher.probe.errors, QStringList({"観戦中は打てません。"}));
    }

    void refusedMovesAnswerTheServiceText()
    {
        QVERIFY(seatBoth());
        // Black is to move first. The refused move changes nothing: black can play the same point
        // next, and then white is refused there because of the stone.
        _white->client.sendMove(4, 4, 0);
        QVERIFY(waitUntil([&] { return !_white->probe.errors.isEmpty(); }));
        QCOMPARE(_white->probe.errors, QStringList({"相手の手番です。"}));
        _black->client.sendMove(4, 4, 0);
        QVERIFY(bothAt(1));
        _white->client.sendMove(4, 4, 0);
        QVERIFY(waitUntil([&] { return _white->probe.errors.size() == 2; }));
        QCOMPARE(_white->probe.errors.last(), u"そこには打てません。"_s);
        QCOMPARE(_white->client.lastErrorCode(), u"refused"_s);
    }

    // Two passes open the endgame: joint marking, both 完了, the count presented by one
    // side and approved by the other ends it.
    void endgameReachesAResult()
    {
        QVERIFY(seatBoth());
        _black->client.sendMove(4, 4, 0);
        QVERIFY(bothAt(1));
        // This lone stone in the corner will be the dead one. Passes count as moves, so the two
        // below bring the number to 4.
        _white->client.sendMove(0, 0, 0);
        QVERIFY(bothAt(2));
        _black->client.sendPass(1, 0);
        QVERIFY(bothAt(3));
        _white->client.sendPass(1, 0);
        QVERIFY(bothAt(4));
        QCOMPARE(_black->last().status, u"negotiation"_s);
        QVERIFY(_black->last().endgame);
        QCOMPARE(_black->last().endgame->scene, u"共同終局案作成"_s);

        // Black marks and white's line is watched, which shows that the marking is shared. The
        // point 0,0 is index 0.
        _black->client.egDead(0, 0, true);
        QVERIFY(waitUntil([&] { return _white->last().endgame && !_white->last().endgame->dead.isEmpty(); }));
        QCOMPARE(_white->last().endgame->dead, QList<int>({0}));
        _black->client.egPropose();
        _white->client.egPropose();
        QVERIFY(waitUntil([&] { return _white->last().endgame->egState == u"calculated"_s; }));
        _black->client.egConfirm();
        QVERIFY(waitUntil([&] { return _white->last().endgame->egState == u"proposed"_s; }));
        // The proposal names black as 1. The marked stone is not yet a prisoner; that comes with
        // white's approval.
        QCOMPARE(_white->last().endgame->proposer, 1);
        QCOMPARE(_white->last().capBlack, 0);
        _white->client.egAdmit();
        // For the margin below: 81 points less black's one stone are 80, plus the prisoner 81,
        // less 6.5 komi 74.5.
        QVERIFY(waitUntil([&] { return _black->last().status == u"finished"_s; }));
        // Black holds all 80 empty points and a prisoner; white has 6.5 komi.
        QCOMPARE(kvjson::dump(*_black->last().result), R"({"reason":"score","winner":"black","margin":74.5})");
        // The dead stone taken off is among black's captures, as in its score.
        QCOMPARE(_black->last().capBlack, 1);
        QCOMPARE(_black->last().capWhite, 0);
        // The proposer's figure and the approving side's position stay with the endgame.
        const EndgameSnapshot& endgame = *_black->last().endgame;
        QVERIFY(endgame.threeSetFigBlack);
        QCOMPARE(endgame.threeSetFigBlack->board, _black->last().board);
        QCOMPARE(endgame.threeSetFigBlack->dead, QList<int>({0}));
        QCOMPARE(endgame.threeSetFigBlack->winner, u"black"_s);
        QCOMPARE(kvjson::dump(endgame.threeSetFigBlack->margin), "74.5");
        QCOMPARE(endgame.threeSetWhite, std::optional<QList<int>>(_black->last().board));
        // A side leaves either a figure or a plain position: black as proposer the first, white as
        // approver the second, so the other two stay empty.
        QVERIFY(!endgame.threeSetFigWhite);
        QVERIFY(!endgame.threeSetBlack);
    }

    void endingsDuringPlay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("blackMain");  // the resigner's think time counts; a time-out leaves none
        // 600 less the 5 s sent with the resignation.
        QTest::newRow("resign") << u"resign"_s << uR"({"reason":"resign","winner":"white"})"_s << 595;
        QTest::newRow("time-out") << u"timeout"_s << uR"({"reason":"timeout","winner":"white"})"_s << 0;
        // The 5 s sent here are not taken from the main time, and the result names who asked
        // instead of a winner.
        QTest::newRow("arbitration") << u"arbitration"_s << uR"({"reason":"held","arbitration_by":"black"})"_s
                                     << 600;
    }
    void endingsDuringPlay()
    {
        QFETCH(QString, how);
        QFETCH(QString, result);
        QFETCH(int, blackMain);
        QVERIFY(seatBoth());
        if (how == u"resign"_s)
            _black->client.sendResign(2, 5);
        else if (how == u"timeout"_s)
            _black->client.sendTimeout();
        else
            _black->client.sendArbitration(3, 5);
        QVERIFY(waitUntil([&] { return _white->last().status == u"finished"_s; }));
        QCOMPARE(kvjson::toQString(kvjson::dump(*_white->last().result)), result);
        QCOMPARE(_white->client.arbitrationBy(), how == u"arbitration"_s ? std::optional(1) : std::nullopt);
        QCOMPARE(_white->last().blackMain, blackMain);
    }

    void noResultByAgreement()
    {
        QVERIFY(seatBoth());
        _black->client.sendNoResultOffer();
        // The offer shows in the state under the colour of its sender. White accepts after seeing
        // it, as there is nothing to agree to before.
        QVERIFY(waitUntil([&] { return _white->last().noResultOffer == 1; }));
        _white->client.sendNoResultAccept();
        QVERIFY(waitUntil([&] { return _black->last().status == u"finished"_s; }));
        QCOMPARE(kvjson::dump(*_black->last().result), R"({"reason":"no_result","by_agreement":true})");
        QCOMPARE(_black->client.noResultEvent(), u"no_result"_s);
    }

    void chatToTheGameHoldsToTheOthers()
    {
        QVERIFY(seatBoth());
        _black->client.sendChat(u"よろしくお願いします"_s, _rig->black.name);
        const QString line = uR"({"name":"黒石太郎","text":"よろしくお願いします","scope":"all","by":1})"_s;
        // The chat goes back to its sender too, unlike the hold further down.
        QVERIFY(waitUntil([&] { return _white->probe.of("chat").size() == 1 && _black->probe.of("chat").size() == 1; }));
        QCOMPARE(_white->probe.of("chat"), QStringList({line}));

        _black->client.sendHold(true, 1200, 3500);
        // The second chat is a marker: a line delivers in order, so once it has arrived, a hold
        // sent before it has arrived too. That makes the empty list of holds on black's line a
        // proof and not a matter of timing.
        _black->client.sendChat(u"mark"_s);
        QVERIFY(waitUntil([&] { return _white->probe.of("chat").size() == 2; }));
        QCOMPARE(_white->probe.of("hold"), QStringList({R"({"by":1,"on":true,"think_ms":1200,"cap_ms":3500,"confirm":false})"}));
        QVERIFY(waitUntil([&] { return _black->probe.of("chat").size() == 2; }));
        QCOMPARE(_black->probe.of("hold"), QStringList());
    }

    // Scripted batches: an empty one leaves a gap for the next, a repeated one sends the
    // move before again.
    void batchesWithGapsAndRepeats()
    {
        QVERIFY(seatBoth());
        // The batch of the next move arrives empty. The states still come through, so bothAt(1)
        // holds although white gets no move event.
        _rig->games().faults(_game).skipBatches = 1;
        _black->client.sendMove(2, 2, 0);
        QVERIFY(bothAt(1));
        _white->client.sendMove(6, 6, 0);
        QVERIFY(bothAt(2));
        // The batch of move 3 brings move 2 again in front, so white's list reads 2, then 2 with
        // quiet set, then 3; number 1 does not appear.
        _rig->games().faults(_game).repeatBatches = 1;
        _black->client.sendMove(2, 6, 0);
        QVERIFY(bothAt(3));
        QCOMPARE(_white->probe.of("move"), QStringList({R"({"color":2,"x":6,"y":6,"no":2})",
                                                        R"({"color":2,"x":6,"y":6,"no":2,"quiet":true})",
                                                        R"({"color":1,"x":2,"y":6,"no":3})"}));
    }

    void lateAnswersWaitForTheClock()
    {
        GameSetup setup;
        const QString game = _rig->newGame(setup);
        // Holds back the service's answer on this game by 3000 ms of the rig's clock, not of real
        // time.
        _rig->games().faults(game).lateMs = 3000;
        ProbedLink black(_rig->url());
        black.client.connect(game, 1, QString(), _rig->blackToken);
        // The join has to reach the service before the clock moves, or the delay would begin after
        // the advance and not run out.
        QVERIFY(waitUntil([&] { return _rig->games().joins(game) == 1; }));
        QTest::qWait(30);
        QCOMPARE(black.probe.statuses, QStringList({"connecting"}));
        _rig->clock->advance(3000);
        QVERIFY(black.online());
    }

    void joinsThatAreRefused_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<bool>("knownGame");
        QTest::addColumn<QString>("error");
        QTest::newRow("not seated") << 1 << true << u"この対局の対局者ではありません。"_s;
        QTest::newRow("unknown game") << 2 << false << u"この対局は見つかりません。"_s;
    }
    void joinsThatAreRefused()
    {
        QFETCH(int, color);
        QFETCH(bool, knownGame);
        QFETCH(QString, error);
        // The second row relies on the service having no game 99.
        const QString game = knownGame ? _rig->newGame() : u"99"_s;
        ProbedLink white(_rig->url());
        white.client.connect(game, color, QString(), _rig->whiteToken);
        QVERIFY(waitUntil([&] { return !white.probe.errors.isEmpty(); }));
        QCOMPARE(white.probe.errors, QStringList({error}));
    }

    // A watcher who logged in by a name slot is listed and speaks under the slot's
    // public name.
    void slotWatcherIsShownUnderItsPublicName()
    {
        LobbyClient lobby(_rig->service->lobbyUrl());
        AWAIT_VALUE(first, lobby.login(u"見物好き"_s, u"pw"_s));
        QVERIFY(first);
        lobby.openForMember();
        // Slot 2 gets a login name and a public name; the login below uses the first, and the game
        // must show the second.
        AWAIT_VALUE(set, lobby.changeNames(first->token, 2, u"kenbutsu"_s, u"見物人"_s));
        QVERIFY(set);
        ApiClient api(_rig->service->generalBase());
        AWAIT_VALUE(slot, api.login(u"kenbutsu"_s, u"pw"_s));
        QVERIFY(slot.wsToken);

        QVERIFY(seatBoth());
        ProbedLink watcher(_rig->url());
        // No name is given, here or with the chat, so the one shown has to come from what the
        // service knows of the token.
        watcher.client.connect(_game, 0, QString(), *slot.wsToken);
        QVERIFY(watcher.online());
        _black->client.sendMove(2, 6, 3);
        QVERIFY(waitUntil([&] { return !watcher.probe.states.isEmpty() && watcher.last().moveNo == 1; }));
        QCOMPARE(watcher.last().observers.size(), 1);
        QCOMPARE(watcher.last().observers[0].name, u"見物人"_s);

        watcher.client.sendChat(u"拝見します"_s);
        QVERIFY(waitUntil([&] { return _black->probe.of("chat").size() == 1; }));
        QCOMPARE(_black->probe.of("chat"),
                 QStringList({uR"({"name":"見物人","text":"拝見します","scope":"all","by":0})"_s}));
    }

    // States are counted here: one when black joins, a second when white arrives, a third when
    // white leaves. The later waits ask for exact counts, so an extra state would fail them.
    void presenceFollowsTheLines()
    {
        const QString game = _rig->newGame();
        ProbedLink black(_rig->url());
        black.client.connect(game, 1, QString(), _rig->blackToken);
        QVERIFY(black.online());
        QVERIFY(waitUntil([&] { return !black.probe.states.isEmpty(); }));
        // notArrived means that white has not come yet; a player who came and left is disconnected
        // instead.
        QVERIFY(black.last().whitePresence->notArrived);
        {
            ProbedLink white(_rig->url());
            white.client.connect(game, 2, QString(), _rig->whiteToken);
            QVERIFY(waitUntil([&] { return black.probe.states.size() == 2; }));
            QVERIFY(!black.last().whitePresence->notArrived);
            QVERIFY(!black.last().whitePresence->disconnected);
        }
        QVERIFY(waitUntil([&] { return black.probe.states.size() == 3; }));
        QVERIFY(black.last().whitePresence->disconnected);
    }

    // A player's line may be lost for 300 s in all over the game: each state tells what is
    // left (300 less the whole seconds the line has been down so far), the loss by the line
    // falls when nothing is, and a line that comes back keeps what it had left.
    void aLostLineCountsDown_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("stays away") << false;
        QTest::newRow("comes back, then is lost again") << true;
    }
    void aLostLineCountsDown()
    {
        QFETCH(bool, comesBack);
        QVERIFY(seatBoth());
        // Empty while white's line stands, so has_value also tells that the loss has been noticed.
        const auto whiteLeft = [this] {
            const std::optional<PresenceInfo>& p = _black->last().whitePresence;
            return p && p->disconnected ? std::optional<int>(p->discRemaining) : std::nullopt;
        };
        _white.reset();
        QVERIFY(waitUntil([&] { return whiteLeft().has_value(); }));
        QCOMPARE(*whiteLeft(), 300);
        _rig->clock->advance(4500);
        // Whole seconds are taken off: 4.5 s down counts as 4, so 296 is left. The move is there
        // to bring black a new state to read it from.
        _black->client.sendMove(2, 6, 4);
        QVERIFY(waitUntil([&] { return _black->last().moveNo == 1; }));
        QCOMPARE(whiteLeft(), std::optional<int>(296));
        // A watcher who comes later reads the same clock.
        _rig->clock->advance(175'500);
        // 4.5 and 175.5 s make 180, which leaves 120.
        ProbedLink watcher(_rig->url());
        watcher.client.connect(_game, 0, _rig->watcher.name, _rig->watcherToken);
        QVERIFY(waitUntil([&] { return !watcher.probe.states.isEmpty(); }));
        QCOMPARE(watcher.last().whitePresence->discRemaining, 120);
        QVERIFY(watcher.last().whitePresence->disconnected);

        if (comesBack) {
            // A new link with the same token takes white's seat again and stops the count at 120.
            _white = std::make_unique<ProbedLink>(_rig->url());
            _white->client.connect(_game, 2, _rig->white.name, _rig->whiteToken);
            QVERIFY(waitUntil([&] { return _black->last().whitePresence && !_black->last().whitePresence->disconnected; }));
            QCOMPARE(_black->last().whitePresence->discRemaining, 120);
            // While the line stands, nothing more is spent.
            _rig->clock->advance(200'000);
            // Gives a loss that fell wrongly the chance to arrive before the status is checked.
            spinEvents();
            QCOMPARE(_black->last().status, u"playing"_s);
            // Brings a new state: 200 s with the line up must not have changed the 120.
            _white->client.sendMove(6, 2, 10);
            QVERIFY(waitUntil([&] { return _black->last().moveNo == 2; }));
            QCOMPARE(_black->last().whitePresence->discRemaining, 120);
            // Lost again: what was left counts down.
            _white.reset();
            QVERIFY(waitUntil([&] { return whiteLeft().has_value(); }));
            QCOMPARE(*whiteLeft(), 120);
            // One millisecond short of the 120 s that were left, then that millisecond.
            _rig->clock->advance(119'999);
            spinEvents();
            QCOMPARE(_black->last().status, u"playing"_s);
            _rig->clock->advance(1);
            QVERIFY(waitUntil([&] { return _black->last().status == u"finished"_s; }));
            return;
        }
        // Not a moment before the allowance runs out, and at once when it does.
        _rig->clock->advance(119'999);
        spinEvents();
        QCOMPARE(_black->last().status, u"playing"_s);
        // Down for 4.5, 175.5, 119.999 and 0.001 s, exactly 300 in sum.
        _rig->clock->advance(1);
        QVERIFY(waitUntil([&] { return _black->last().status == u"finished"_s; }));
        QVERIFY(_black->last().result);
        QCOMPARE(kvjson::stringOr(*_black->last().result, "reason"), u"disconnect"_s);
        QCOMPARE(kvjson::stringOr(*_black->last().result, "winner"), u"black"_s);
        QCOMPARE(whiteLeft(), std::optional<int>(0));
        // It stays at nothing once the game is over.
        _rig->clock->advance(60'000);
        // Joins after another 60 s: the value must be 0, not below.
        ProbedLink late(_rig->url());
        late.client.connect(_game, 0, QString(), _rig->watcherToken);
        QVERIFY(waitUntil([&] { return !late.probe.states.isEmpty(); }));
        QCOMPARE(late.last().whitePresence->discRemaining, 0);
    }

    void recorderEntersTheMoves()
    {
        GameSetup setup;
        setup.relay = true;
        setup.recorderId = _rig->watcher.id;
        const QString game = _rig->newGame(setup);
        ProbedLink recorder(_rig->url());
        // The recorder joins under colour 0 like a watcher; the last argument sets this join
        // apart, and setup.recorderId names the same account.
        recorder.client.connect(game, 0, QString(), _rig->watcherToken, true);
        QVERIFY(recorder.online());
        // The six requests go out without waits, as one line keeps their order. With the state
        // from joining they make the 7 awaited below.
        recorder.client.recStart();
        recorder.client.recMove(3, 3);
        recorder.client.recMove(15, 15);
        recorder.client.recUndo();
        recorder.client.recPass();
        recorder.client.recPause();
        QVERIFY(waitUntil([&] { return recorder.probe.states.size() == 7; }));
        // Two moves, less one undone, plus a pass.
        QCOMPARE(recorder.last().moveNo, 2);
        QVERIFY(recorder.last().isRelay);
        QVERIFY(recorder.last().relayPaused);
        QCOMPARE(recorder.last().stoneAt(15, 15), 0);
        // A recorder's result is first held as pending and needs a confirmation to end the game.
        recorder.client.recResult(u"resign"_s, u"white"_s);
        QVERIFY(waitUntil([&] { return recorder.last().relayRecPending.has_value(); }));
        recorder.client.recConfirm();
        QVERIFY(waitUntil([&] { return recorder.last().status == u"finished"_s; }));
        QCOMPARE(kvjson::dump(*recorder.last().result), R"({"reason":"resign","winner":"white"})");
    }

    // Nothing is played before the start; nobody's press, no limit; one press starts the
    // limit, and the second press or its end starts play.
    void theStart_data()
    {
        QTest::addColumn<bool>("secondPress");
        QTest::newRow("both press") << true;
        QTest::newRow("the limit runs out") << false;
    }
    void theStart()
    {
        QFETCH(bool, secondPress);
        QVERIFY(seatBothToStart(0));
        const GameState& first = _black->last();
        QCOMPARE(first.status, u"pregame"_s);
        QCOMPARE(first.startEnabled, std::optional<bool>(true));
        QVERIFY(first.startPressed.isEmpty());
        QCOMPARE(first.startRemain, std::nullopt);
        _black->client.sendMove(2, 2, 0);
        QVERIFY(waitUntil([&] { return _black->probe.errors.contains(u"いまはその操作はできません。"_s); }));
        // No limit runs while nobody has pressed, so two minutes must change nothing. The short
        // real wait lets a wrongly sent state arrive.
        _rig->clock->advance(120'000);
        QTest::qWait(50);
        QCOMPARE(_black->last().status, u"pregame"_s);

        _white->client.sendStartGame();
        QVERIFY(waitUntil([&] { return _black->last().startPressed == QList<int>{2}; }));
        QCOMPARE(_black->last().startRemain, std::optional<int>(GameTable::kStartLimitSec));
        // A second press of the same side changes nothing.
        _white->client.sendStartGame();
        QVERIFY(waitUntil([&] { return _white->probe.errors.contains(u"いまはその操作はできません。"_s); }));
        // Stops one second short of the limit. The rows part here: black's press or the last
        // second starts play.
        _rig->clock->advance(GameTable::kStartLimitSec * 1000 - 1000);
        QTest::qWait(50);
        QCOMPARE(_black->last().status, u"pregame"_s);
        if (secondPress)
            _black->client.sendStartGame();
        else
            _rig->clock->advance(1000);
        QVERIFY(reaches(u"playing"_s));
        QCOMPARE(_black->last().turn, 1);
        _black->client.sendMove(2, 2, 0);
        QVERIFY(waitUntil([&] { return _black->last().moveNo == 1; }));
    }

    // Where the terms ask for free placement black places its stones by hand (an occupied
    // point and white's try refused), or by 定型 after one stone, or the limit places
    // them; other terms place them at once. White moves first after them.
    void theHandicapSetup_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("stones");
        // In the order blackStones gives on 9 lines: indexes 24, 56 and 60.
        const QStringList fixed{u"6,2"_s, u"2,6"_s, u"6,6"_s};
        // None of these is among the fixed points, so the row shows that black's own choice
        // counts.
        QTest::newRow("by hand") << u"hand"_s << QStringList{u"0,0"_s, u"4,4"_s, u"8,8"_s};
        QTest::newRow("定型") << u"fixed"_s << fixed;
        QTest::newRow("the limit runs out") << u"limit"_s << fixed;
        QTest::newRow("terms of fixed stones") << u"terms"_s << fixed;
    }
    void theHandicapSetup()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, stones);
        QVERIFY(seatBothToStart(3, how == u"terms" ? "fixed" : "free"));
        QVERIFY(bothStart());
        // Such terms skip the setup, so play begins with the stones on the board and white to
        // move.
        if (how == u"terms") {
            QCOMPARE(_black->last().status, u"playing"_s);
            QCOMPARE(blackStones(), stones);
            QCOMPARE(_black->last().turn, 2);
            return;
        }
        QCOMPARE(_black->last().status, u"setup"_s);
        QCOMPARE(_black->last().setupRemain, std::optional<int>(GameTable::kSetupLimitSec));
        QVERIFY(blackStones().isEmpty());
        _white->client.sendPlaceHandicap(4, 4);
        QVERIFY(waitUntil([&] { return _white->probe.errors.contains(u"いまはその操作はできません。"_s); }));
        // One stone by hand comes first in the remaining rows. For 定型 and the limit it is missing
        // from the expected list, as the fixed stones replace it.
        _black->client.sendPlaceHandicap(0, 0);
        QVERIFY(waitUntil([&] { return blackStones() == QStringList{u"0,0"_s}; }));
        _black->client.sendPlaceHandicap(0, 0);
        QVERIFY(waitUntil([&] { return _black->probe.errors.contains(u"すでに石があります。"_s); }));
        if (how == u"hand") {
            _black->client.sendPlaceHandicap(4, 4);
            _black->client.sendPlaceHandicap(8, 8);
        } else if (how == u"fixed") {
            _black->client.sendPlaceFixed();
        } else {
            _rig->clock->advance(GameTable::kSetupLimitSec * 1000);
        }
        QVERIFY(reaches(u"playing"_s));
        QCOMPARE(blackStones(), stones);
        QCOMPARE(_black->last().turn, 2);
        // This becomes move number 1: handicap stones are not counted as moves.
        _white->client.sendMove(4, 2, 0);
        QVERIFY(waitUntil([&] { return _black->last().moveNo == 1; }));
    }

    // An event game: 開始 waits for the fixed start, and the game starts by itself when
    // nobody presses it within the grace; a game under way takes no fixed start.
    void anEventGamesFixedStart()
    {
        QVERIFY(seatBothToStart(0));
        // Accepted while the game waits in pregame; the same call at the end, in play, must return
        // false.
        QVERIFY(_rig->games().fixStart(_game, 60));
        QVERIFY(waitUntil([&] { return _black->last().hasLate; }));
        QCOMPARE(_black->last().lateStartRemain, std::optional<int>(60));
        QCOMPARE(_black->last().startEnabled, std::optional<bool>(false));
        QCOMPARE(_black->last().startGraceRemain, std::nullopt);
        _black->client.sendStartGame();
        QVERIFY(waitUntil([&] { return !_black->probe.errors.isEmpty(); }));
        QCOMPARE(_black->probe.errors.last(), u"定刻になりましたら、［開始］が押せるようになります。"_s);

        // The minute passing is enough: the service sends the state with 開始 opened without a
        // request.
        _rig->clock->advance(60'000);
        QVERIFY(waitUntil([&] { return _black->last().startEnabled == std::optional<bool>(true); }));
        QCOMPARE(_black->last().lateStartRemain, std::optional<int>(0));
        // The grace begins at the fixed time, which is why it was empty before.
        QCOMPARE(_black->last().startGraceRemain, std::optional<int>(GameTable::kEventGraceSec));
        QVERIFY(_black->last().startPressed.isEmpty());
        _rig->clock->advance(GameTable::kEventGraceSec * 1000);
        QVERIFY(reaches(u"playing"_s));
        QVERIFY(!_black->last().hasLate);
        QVERIFY(!_rig->games().fixStart(_game, 60));
    }

    // An event game without white: 開始 stays closed after the fixed start, the game
    // begins by itself after the grace and waits for white (nobody moves, white's presence
    // carries its main time running down after the allowance), and white, come 90 s late,
    // is charged three times the 30 s past the allowance.
    void anEventGameWaitsForALatePlayer()
    {
        GameSetup setup;
        setup.size = 9;
        setup.startByPlayers = true;
        // The fixed time is already here, so white's absence is what keeps 開始 closed. seatBoth
        // cannot serve, as it waits for both players.
        setup.fixedStartSec = 0;
        _game = _rig->newGame(setup);
        _black = std::make_unique<ProbedLink>(_rig->url());
        _black->client.connect(_game, 1, _rig->black.name, _rig->blackToken);
        QVERIFY(_black->online());
        const QString away = u"お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"_s;
        QVERIFY(waitUntil([&] {
            return !_black->probe.states.isEmpty() && _black->last().startWhy == std::optional<QString>(away);
        }));
        QCOMPARE(_black->last().startEnabled, std::optional<bool>(false));
        _black->client.sendStartGame();
        QVERIFY(waitUntil([&] { return _black->probe.errors.contains(away); }));
        _rig->clock->advance(GameTable::kEventGraceSec * 1000);
        QVERIFY(reaches(u"playing"_s));
        QVERIFY(_black->last().lateWaiting);
        QVERIFY(_black->last().whitePresence->notArrived);
        QCOMPARE(_black->last().whitePresence->lateMain, std::optional<int>(600));
        QCOMPARE(_black->last().whitePresence->lateWait, GameTable::kLateWaitSec);
        QVERIFY(!_black->last().blackPresence->lateMain);
        // Drops the refusal of the press, so the next wait sees the answer to the move.
        _black->probe.errors.clear();
        _black->client.sendMove(2, 2, 0);
        QVERIFY(waitUntil([&] { return !_black->probe.errors.isEmpty(); }));

        // 90 s late, of which 60 are allowed: the 30 too many cost 3 times 30, and 600 becomes
        // 510. Black loses nothing.
        _rig->clock->advance(90'000);
        _white = std::make_unique<ProbedLink>(_rig->url());
        _white->client.connect(_game, 2, _rig->white.name, _rig->whiteToken);
        QVERIFY(waitUntil([&] { return !_black->last().lateWaiting; }));
        QCOMPARE(_black->last().whiteMain, 600 - 3 * 30);
        QCOMPARE(_black->last().blackMain, 600);
        QVERIFY(!_black->last().whitePresence->lateMain);
        _black->client.sendMove(2, 2, 0);
        QVERIFY(waitUntil([&] { return _black->last().moveNo == 1; }));
    }

    // The scripted player is ready once its opponent has come: it presses 開始 and, as
    // black, takes 定型.
    void aScriptedPlayerIsReady()
    {
        GameSetup setup;
        setup.size = 9;
        setup.handicap = 2;
        setup.conds = Json{{"stone_mode", "free"}};
        setup.startByPlayers = true;
        _game = _rig->newGame(setup);
        ScriptedSeat seat(_rig->games(), _game, 1);
        // Time for the seat to press too early, which it must not do while white is away.
        QTest::qWait(20);
        QVERIFY(_rig->games().table(_game)->startPressed().isEmpty());
        _white = std::make_unique<ProbedLink>(_rig->url());
        _white->client.connect(_game, 2, QString(), _rig->whiteToken);
        QVERIFY(waitUntil([&] { return !_white->probe.states.isEmpty() && _white->last().startPressed == QList<int>{1}; }));
        _white->client.sendStartGame();
        // Two stones have to be placed first. The clock stands still here, so the setup limit
        // cannot have placed them: the seat did.
        QVERIFY(waitUntil([&] { return _white->last().status == u"playing"_s; }));
        QCOMPARE(_white->last().turn, 2);
        QVERIFY(seat.refusals().isEmpty());
    }
};

KORVANE_TEST(TestGameSide)
#include "test_game_side.moc"
