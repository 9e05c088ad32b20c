#include "net/game/game_room.h"
#include "net/game/realtime_client.h"
#include "support/room_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kQuick = u"着手キャンセル：タイムラグ未了（誤着防御）"_s;

GameRoom::Args roomArgs()
{
    GameRoom::Args args;
    args.myName = u"黒石太郎"_s;
    return args;
}

}  // namespace

class TestGameRoom : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RoomRig> _rig;
    std::unique_ptr<GameRoom> _room;

    bool open(int colour = 1)
    {
        _rig = std::make_unique<RoomRig>(colour);
        if (!_rig->ready())
            return false;
        _room = std::make_unique<GameRoom>(*_rig->session, roomArgs());
        _room->start();
        return true;
    }

    // The member leaves the board and comes back to it: a new room on the same session.
    void comeBack()
    {
        _room.reset();
        _room = std::make_unique<GameRoom>(*_rig->session, roomArgs());
        _room->start();
    }

    // Sends a negotiation state of `window` with `limit` seconds; true once the session,
    // and the room while one is open, hold it.
    bool negotiate(int limit, const char* window)
    {
        const qint64 now = _rig->link.clock->monotonicMs();
        _rig->pushState([&](Json& s) {
            s["status"] = "negotiation";
            s["endgame"] = Json{{"eg_state", "negotiation"}, {"time_limit", limit}, {"window_key", Json::array({window})}};
        });
        return waitUntil([&] { return _rig->session->stateAt() == now && (!_room || _room->_stateAt == now); });
    }

    // Presses a point, holds it past the lag and lets go: the move decided.
    void playHeld(Pt point)
    {
        _room->pointerDown(0, point);
        _rig->advance(320);
        _room->pointerUp(0);
    }

private slots:
    void cleanup()
    {
        _room.reset();
        _rig.reset();
    }

    void opensOnTheSessionsStateAndHooks()
    {
        QVERIFY(open());
        QCOMPARE(_room->_status, QString());
        QVERIFY(_room->myTurn());
        QVERIFY(_room->inputMode() == InputMode::pen);
        QVERIFY(_room->tickerRunning());
        GameSession& session = *_rig->session;
        QVERIFY(session.screenHolds && session.penDownAt && session.confirmOpenedAt);
        QVERIFY(!session.screenHolds());
        QCOMPARE(session.penDownAt(), std::nullopt);
        QCOMPARE(session.confirmOpenedAt(), std::nullopt);
    }

    void aPressHoldsTheClockWithTheThinkTimeSoFar()
    {
        QVERIFY(open());
        _rig->advance(5000);
        QSignalSpy changed(_room.get(), &GameRoom::changed);
        _room->pointerDown(0, Pt{2, 2});
        QVERIFY(_room->holdSent());
        QCOMPARE(_room->thinkMsAtPress(), qint64(5000));
        QVERIFY(_room->ghost() == (Pt{2, 2}));
        QVERIFY(_room->ghostOpacity() == 90);
        QVERIFY(_room->pressLoopRunning());
        QVERIFY(waitUntil([&] { return _rig->frames(u"hold"_s) == 1; }));
        const Json hold = _rig->lastFrame(u"hold"_s);
        QCOMPARE(kvjson::dump(hold), R"({"type":"hold","on":true,"think_ms":5000,"cap_ms":3500})");
        GameSession& session = *_rig->session;
        QVERIFY(session.screenHolds());
        QVERIFY(session.penDownAt() == _room->pressAt());
        _rig->advance(288);  // the loop's ticks come every 16 ms: none at 300 yet
        QCOMPARE(_room->attempt()->state(), MoveState::pressing);
        _rig->advance(16);
        QCOMPARE(_room->attempt()->state(), MoveState::armed);
        QVERIFY(_room->ghostOpacity() == 50);
        QVERIFY(changed.size() > 1);
    }

    void aQuickReleaseSendsNothingAndTheHoldGoes()
    {
        QVERIFY(open());
        _room->pointerDown(0, Pt{4, 4});
        _rig->advance(100);
        _room->pointerUp(0);
        QCOMPARE(_room->_status, kQuick);
        QVERIFY(!_room->attempt());
        QVERIFY(!_room->pressLoopRunning());
        QVERIFY(_room->holdSent());  // until the next tick
        _rig->advance(GameRoom::kTickMs);
        QVERIFY(!_room->holdSent());
        QVERIFY(waitUntil([&] { return _rig->frames(u"hold"_s) == 2; }));
        QCOMPARE(kvjson::dump(_rig->lastFrame(u"hold"_s)), R"({"type":"hold","on":false})");
        QCOMPARE(_rig->frames(u"move"_s), 0);
    }

    void aSlideOffThePointSendsNothing()
    {
        QVERIFY(open());
        _room->pointerDown(0, Pt{4, 4});
        _rig->advance(320);
        _room->pointerMove(0, Pt{6, 4});
        _room->pointerUp(0);
        QCOMPARE(_room->_status, u"着手キャンセル：周囲8点外でのアップ"_s);
        QCOMPARE(_rig->frames(u"move"_s), 0);
    }

    void aHeldStoneIsSentWithTheWholeSecondsAtThePress()
    {
        QVERIFY(open());
        _rig->advance(59'999);
        playHeld(Pt{2, 3});
        QCOMPARE(_room->_status, u"着手送信 (3,4)"_s);
        QVERIFY(waitUntil([&] { return _rig->frames(u"move"_s) == 1; }));
        QCOMPARE(kvjson::dump(_rig->lastFrame(u"move"_s)), R"({"type":"move","x":2,"y":3,"elapsed":59})");
        // The session's clock stops at the press.
        QVERIFY(_rig->session->clock().moveSentAt() == _room->pressAt());
        QVERIFY(_rig->at(1));
        QCOMPARE(_room->_status, QString());  // the state clears it
        QCOMPARE(_room->boardView().board[2 + 9 * 3], 1);
        QCOMPARE(_room->boardView().lastIndex, 2 + 9 * 3);
    }

    void holdingTooLongCancels()
    {
        QVERIFY(open());
        _room->pointerDown(0, Pt{4, 4});
        _rig->advance(2990);
        QVERIFY(_room->attempt());
        _rig->advance(20);
        QCOMPARE(_room->_status, u"着手キャンセル：着手確認時間満了"_s);
        QVERIFY(!_room->attempt());
        QVERIFY(!_room->pressLoopRunning());
        _room->pointerUp(0);
        QCOMPARE(_room->_status, u"着手キャンセル：着手確認時間満了"_s);
        QCOMPARE(_rig->frames(u"move"_s), 0);
    }

    void draggingOffTheBoardKeepsTheLastPoint()
    {
        QVERIFY(open());
        _room->pointerDown(0, Pt{4, 4});
        _room->pointerMove(0, Pt{5, 4});
        _room->pointerMove(0, std::nullopt);
        QVERIFY(_room->attempt()->currentPt() == (Pt{5, 4}));
        _room->pointerMove(1, Pt{3, 3});  // not the followed pointer
        QVERIFY(_room->attempt()->currentPt() == (Pt{5, 4}));
    }

    void aSecondPointerIsIgnored()
    {
        QVERIFY(open());
        _room->pointerDown(0, Pt{4, 4});
        _room->pointerDown(1, Pt{1, 1});
        QVERIFY(_room->pointerId() == 0);
        QVERIFY(_room->attempt()->startPt() == (Pt{4, 4}));
        _room->pointerUp(1);
        QVERIFY(_room->attempt());
        _room->pointerCancel(0);
        QCOMPARE(_room->_status, u"着手キャンセル（入力中断）"_s);
        QVERIFY(!_room->attempt());
        QVERIFY(!_room->pointerId());
    }

    void refusedPresses_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<QString>("status");
        QTest::newRow("observer") << 0 << false << "貴方の手番ではありません";
        QTest::newRow("occupied point") << 1 << true << "すでに石があります";
    }
    void refusedPresses()
    {
        QFETCH(int, colour);
        QFETCH(bool, occupied);
        QFETCH(QString, status);
        QVERIFY(open(colour));
        if (occupied) {
            // A black stone stands on (4, 4), and it is black's turn again.
            _rig->link.games().actFor(_rig->game, 1, Json{{"type", "move"}, {"x", 4}, {"y", 4}});
            QVERIFY(_rig->whiteSeat->play(0, 0) == std::nullopt);
            QVERIFY(_rig->at(2));
        }
        const int holds = _rig->frames(u"hold"_s);
        _room->pointerDown(0, Pt{4, 4});
        QCOMPARE(_room->_status, status);
        QVERIFY(!_room->attempt());
        QVERIFY(!_room->holdSent());
        QVERIFY(_room->pointerId() == 0);  // followed until its release all the same
        QTest::qWait(20);
        QCOMPARE(_rig->frames(u"hold"_s), holds);
    }

    void pregamePressesDoNothing()
    {
        QVERIFY(open());
        _rig->pushState([](Json& s) { s["status"] = "pregame"; });
        QVERIFY(waitUntil([&] { return _room->pregame(); }));
        _room->pointerDown(0, Pt{4, 4});
        QVERIFY(!_room->pointerId());
        QCOMPARE(_room->_status, QString());
    }

    // A handicap game with free placement: after the start black's taps place the stones
    // (an occupied point is said, a tap off the board does nothing), and play begins with
    // the last of them.
    void handicapSetupTaps()
    {
        GameSetup setup = RoomRig::nineLines();
        setup.handicap = 2;
        setup.conds = Json{{"stone_mode", "free"}};
        setup.startByPlayers = true;
        _rig = std::make_unique<RoomRig>(1, setup);
        QVERIFY(_rig->ready());
        _room = std::make_unique<GameRoom>(*_rig->session, roomArgs());
        _room->start();
        QVERIFY(waitUntil([&] { return _room->pregame(); }));
        _rig->session->client().sendStartGame();
        QVERIFY(waitUntil([&] { return _room->setupPhase(); }));
        _room->pointerDown(0, std::nullopt);
        _room->pointerDown(0, Pt{4, 4});
        QVERIFY(waitUntil([&] { return _rig->session->state()->board.value(4 + 9 * 4) == 1; }));
        QCOMPARE(kvjson::dump(_rig->lastFrame(u"place_handicap"_s)), R"({"type":"place_handicap","x":4,"y":4})");
        _room->pointerDown(0, Pt{4, 4});
        QCOMPARE(_room->_status, u"すでに石があります"_s);
        QCOMPARE(_rig->frames(u"place_handicap"_s), 1);
        _room->pointerDown(0, Pt{2, 6});
        QVERIFY(waitUntil([&] { return _room->playing(); }));
        QCOMPARE(_rig->session->state()->turn, 2);
        QCOMPARE(_rig->session->state()->board.value(2 + 9 * 6), 1);
        QVERIFY(!_room->myTurn());
    }

    void theClockTickRedrawsOnlyTheClocksOncePerSecond()
    {
        QVERIFY(open());
        QSignalSpy changed(_room.get(), &GameRoom::changed);
        _rig->advance(3000);
        QVERIFY(changed.size() >= 3 && changed.size() <= 4);
        for (const QList<QVariant>& call : changed)
            QCOMPARE(call.at(0).toInt(), int(GameRoom::clockPart));
    }

    // A watcher's press during the endgame goes out as a mark like a player's, for the
    // server to judge; one the room refuses itself shows its text and sends nothing.
    void aWatchersEndgamePressGoesToTheServer()
    {
        QVERIFY(open(0));
        _rig->pushState([](Json& s) {
            s["status"] = "negotiation";
            s["endgame"] = Json{{"eg_state", "negotiation"}, {"scene", "共同終局案作成"}};
        });
        QVERIFY(waitUntil([&] { return _room->negotiating(); }));
        const int marks = _rig->frames(u"teire"_s);
        _room->pointerDown(0, Pt{4, 4});
        QVERIFY(waitUntil([&] { return _rig->frames(u"teire"_s) == marks + 1; }));
        _room->pointerDown(0, Pt{4, 4}, true);
        QCOMPARE(_room->_status, u"共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s);
        QTest::qWait(20);
        QCOMPARE(_rig->frames(u"teire"_s), marks + 1);
    }

    void theEndgameCountdownFollowsItsWindow()
    {
        QVERIFY(open());
        const auto negotiate = [&](int limit, const char* window) {
            _rig->pushState([&](Json& s) {
                s["status"] = "negotiation";
                s["endgame"] = Json{{"eg_state", "negotiation"}, {"time_limit", limit}, {"window_key", Json::array({window})}};
            });
        };
        negotiate(120, "a");
        QVERIFY(waitUntil([&] { return _room->_egLeft == 120; }));
        QVERIFY(_room->countdownRunning());
        _rig->advance(3000);
        QVERIFY(_room->_egLeft == 117);
        QCOMPARE(_room->progressTimer(), u"01:57"_s);
        negotiate(120, "a");
        QVERIFY(waitUntil([&] { return _room->_state->endgame && _room->_state->endgame->timeLimit == 120; }));
        QTest::qWait(20);
        QVERIFY(_room->_egLeft == 117);  // the same window keeps its countdown
        negotiate(60, "b");
        QVERIFY(waitUntil([&] { return _room->_egLeft == 60; }));
        _rig->advance(61'000);
        QVERIFY(_room->_egLeft == 0);
        _rig->pushState([](Json& s) { s["status"] = "playing"; });
        QVERIFY(waitUntil([&] { return _room->playing(); }));
        QVERIFY(!_room->countdownRunning());
        QVERIFY(!_room->_egLeft);
    }

    // An endgame window opens and runs on, a later state of it repeats its limit, and the
    // member leaves the board and comes back: the countdown shows what is left of the
    // window, its seconds falling where they fell; a new window starts in full.
    void comingBackKeepsTheEndgameCountdown_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("awayAtTheOpening");
        QTest::newRow("playing, opened on the board") << 1 << false;
        QTest::newRow("watching, opened while away") << 0 << true;
    }
    void comingBackKeepsTheEndgameCountdown()
    {
        QFETCH(int, colour);
        QFETCH(bool, awayAtTheOpening);
        QVERIFY(open(colour));
        if (awayAtTheOpening)
            _room.reset();
        _rig->advance(1000);
        QVERIFY(negotiate(120, "a"));
        _rig->advance(30'000);
        QVERIFY(negotiate(120, "a"));
        _rig->advance(10'500);

        comeBack();
        QVERIFY(_room->countdownRunning());
        QCOMPARE(_room->progressTimer(), u"01:20"_s);
        _rig->advance(499);
        QCOMPARE(_room->progressTimer(), u"01:20"_s);
        _rig->advance(1);
        QCOMPARE(_room->progressTimer(), u"01:19"_s);
        _rig->advance(1000);
        QCOMPARE(_room->progressTimer(), u"01:18"_s);
        QVERIFY(negotiate(120, "a"));
        QCOMPARE(_room->progressTimer(), u"01:18"_s);
        _rig->advance(1000);
        QCOMPARE(_room->progressTimer(), u"01:17"_s);
        QVERIFY(negotiate(60, "b"));
        QCOMPARE(_room->progressTimer(), u"01:00"_s);
        _rig->advance(1000);
        QCOMPARE(_room->progressTimer(), u"00:59"_s);

        // Back after the window ran out: it shows 0.
        _rig->advance(70'000);
        comeBack();
        QCOMPARE(_room->progressTimer(), u"00:00"_s);
    }

    void theLineDropsAndComesBack()
    {
        QVERIFY(open());
        _rig->link.games().dropLines(_rig->game);
        QVERIFY(waitUntil([&] { return _room->_offline; }));
        QCOMPARE(_room->_status, GameRoomState::kReconnecting);
        _rig->advance(2000);
        QVERIFY(waitUntil([&] { return !_room->_offline; }));
        QVERIFY(waitUntil([&] { return _room->_status.isEmpty(); }));
        QVERIFY(_room->_state);
    }

    // A side's line is lost, 40 s pass, and the member leaves the board and comes back to
    // it: the allowance goes on from where it stood, the lost line is named, and nothing
    // is told a second time.
    void comingBackKeepsTheLostLine_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("away");
        QTest::addColumn<QString>("name");
        QTest::newRow("watching, black away") << 0 << 1 << u"黒石太郎"_s;
        QTest::newRow("playing, the opponent away") << 1 << 2 << u"白石花子"_s;
    }
    void comingBackKeepsTheLostLine()
    {
        QFETCH(int, colour);
        QFETCH(int, away);
        QFETCH(QString, name);
        const QString told = name + u" さんの回線が切れました。回線切れカウントは通算5分ですが、時間超過は回線切れ負けになります。"_s;
        const auto named = [&] {
            for (const game_view_parts::GvMsgLine& line : _room->messageLines())
                if (line.text == told)
                    return true;
            return false;
        };
        QVERIFY(open(colour));
        QSignalSpy infos(_rig->session.get(), &GameSession::info);
        (away == 1 ? _rig->blackSeat : _rig->whiteSeat)->leave();
        QVERIFY(waitUntil([&] { return _room->_status == told; }));
        _rig->advance(40'000);
        QCOMPARE(_room->sideInfoOf(away).discText, u"残り260秒"_s);

        _room.reset();
        _room = std::make_unique<GameRoom>(*_rig->session, roomArgs());
        QSignalSpy notices(_room.get(), &GameRoom::notice);
        _room->start();
        QCOMPARE(_room->sideInfoOf(away).discText, u"残り260秒"_s);
        QVERIFY(_room->sideInfoOf(away).offline);
        QCOMPARE(_room->progressTimer(), u"04:20"_s);
        QVERIFY(named());
        _rig->advance(5000);
        QCOMPARE(_room->sideInfoOf(away).discText, u"残り255秒"_s);

        // The next state, with the line still down, tells nothing again.
        _rig->pushState([](Json&) {});
        QVERIFY(waitUntil([&] { return _room->_status.isEmpty(); }));
        QVERIFY(!named());
        QCOMPARE(_room->sideInfoOf(away).discText, u"残り255秒"_s);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(infos.size(), 0);
    }

    // A watcher's board stays open while the players' lines go and come back, and a second
    // board opens on the session on the way (the member comes back to the game): from then
    // on both run the allowance of the same side and name the same lost line, also where
    // the order in which the lines went is not in the state the second board opened on.
    // Each step of the script is followed by 10 s: "B-" black's line goes, "B+" it comes
    // back (the same for "W"), "open" opens the second board, "~" only waits.
    void aBoardComingBackTakesTheOrderOfTheLostLines_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("progress");  // 10 s after the last step
        QTest::addColumn<int>("named");         // the side whose lost line the status names
        QTest::newRow("white, then black") << "W- B- open" << "04:40" << 1;
        QTest::newRow("black, then white") << "B- W- open" << "04:40" << 2;
        QTest::newRow("black again after white") << "B- ~ W- B+ B- open" << "04:10" << 1;
        QTest::newRow("black before the opening, white after") << "B- open W-" << "04:50" << 2;
        QTest::newRow("white back, then gone again") << "W- B- W+ open W-" << "04:30" << 2;
    }
    void aBoardComingBackTakesTheOrderOfTheLostLines()
    {
        QFETCH(QString, script);
        QFETCH(QString, progress);
        QFETCH(int, named);
        QVERIFY(open(0));
        std::unique_ptr<GameRoom> back;
        const auto lineGone = [](const GameRoom& room, int colour) {
            const std::optional<PresenceInfo>& presence =
                colour == 1 ? room._state->blackPresence : room._state->whitePresence;
            return presence && presence->disconnected;
        };
        for (const QString& step : script.split(u' ')) {
            if (step == u"open"_s) {
                back = std::make_unique<GameRoom>(*_rig->session, roomArgs());
                back->start();
            } else if (step != u"~"_s) {
                const int colour = step.startsWith(u'B') ? 1 : 2;
                const bool gone = step.endsWith(u'-');
                std::unique_ptr<ScriptedSeat>& seat = colour == 1 ? _rig->blackSeat : _rig->whiteSeat;
                if (gone)
                    seat->leave();
                else
                    seat = std::make_unique<ScriptedSeat>(_rig->link.games(), _rig->game, colour);
                QVERIFY(waitUntil([&] {
                    return lineGone(*_room, colour) == gone && (!back || lineGone(*back, colour) == gone);
                }));
            }
            _rig->advance(10'000);
        }
        QVERIFY(back);
        QCOMPARE(_room->progressTimer(), progress);
        QCOMPARE(back->progressTimer(), progress);
        for (const int colour : {1, 2})
            QCOMPARE(back->sideInfoOf(colour).discText, _room->sideInfoOf(colour).discText);
        const QString told = (named == 1 ? u"黒石太郎"_s : u"白石花子"_s)
                             + u" さんの回線が切れました。回線切れカウントは通算5分ですが、時間超過は回線切れ負けになります。"_s;
        QCOMPARE(_room->_status, told);
        QCOMPARE(back->_status, told);
    }

    // The member's own line drops, 10 s pass, and the member leaves the board and comes
    // back: the room shows the outage from its start, its own allowance counted from
    // then, and takes the line's return as a room open all along; nothing is told twice.
    void comingBackKeepsTheOwnOutage()
    {
        QVERIFY(open(1));
        QSignalSpy infos(_rig->session.get(), &GameSession::info);
        _rig->link.games().faults(_rig->game).silentJoins = 1;
        _rig->advance(1000);
        const qint64 since = _rig->link.clock->monotonicMs();
        _rig->link.games().dropLines(_rig->game);
        QVERIFY(waitUntil([&] { return _room->_offline; }));
        _rig->advance(2000);
        QVERIFY(waitUntil([&] { return _rig->link.games().joins(_rig->game) == 2; }));
        _rig->advance(8000);  // the join goes unanswered
        QCOMPARE(_room->sideInfoOf(1).discText, u"残り290秒"_s);

        comeBack();
        QSignalSpy notices(_room.get(), &GameRoom::notice);
        QVERIFY(_room->_offline);
        QCOMPARE(_room->_offlineSince, since);
        QCOMPARE(_room->_status, GameRoomState::kReconnecting);
        QVERIFY(_room->sideInfoOf(1).offline);
        QCOMPARE(_room->sideInfoOf(1).discText, u"残り290秒"_s);
        QCOMPARE(_room->progressTimer(), u"04:50"_s);
        _rig->advance(1000);
        QCOMPARE(_room->progressTimer(), u"04:49"_s);

        // The join times out 10 s after it went, and the next one, 3 s later, is answered.
        _rig->advance(1000);
        QVERIFY(waitUntil([&] { return _rig->session->client().reconnectAttempts() == 2; }));
        _rig->advance(3000);
        QVERIFY(waitUntil([&] { return !_room->_offline && _room->_status.isEmpty(); }));
        QVERIFY(!_room->_offlineSince);
        QVERIFY(!_room->sideInfoOf(1).offline);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(infos.size(), 0);
    }

    // The game goes while the member is away from the board: coming back says so, in the
    // server's words when it gave them, as a room open at the time did.
    void comingBackToAGoneGame_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("told");
        QTest::newRow("server's text") << u"この対局は見つかりません。"_s << u"この対局は見つかりません。"_s;
        QTest::newRow("no text") << QString() << GameRoomState::kGameGone;
    }
    void comingBackToAGoneGame()
    {
        QFETCH(QString, error);
        QFETCH(QString, told);
        QVERIFY(open(1));
        _room.reset();
        _rig->link.games().faults(_rig->game).noGame = error;
        _rig->link.games().dropLines(_rig->game);
        QVERIFY(waitUntil([&] { return !_rig->session->online(); }));
        _rig->advance(2000);
        QVERIFY(waitUntil([&] { return _rig->session->noGame(); }));

        comeBack();
        QCOMPARE(_room->_status, told);
    }

    // A watcher away from the board is sent a designated line: coming back, designated
    // chat is on, as it would have been had the board stayed open; a plain line alone
    // turns nothing on.
    void comingBackToADesignatedLine_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("on");
        QTest::newRow("designated") << u"designate"_s << true;
        QTest::newRow("to all") << u"all"_s << false;
    }
    void comingBackToADesignatedLine()
    {
        QFETCH(QString, scope);
        QFETCH(bool, on);
        QVERIFY(open(0));
        _room.reset();
        _rig->link.games().sendRaw(_rig->game,
                                   u"{\"type\":\"chat\",\"name\":\"見物A\",\"text\":\"内緒\",\"scope\":\""_s + scope + u"\"}"_s);
        QVERIFY(waitUntil([&] { return _rig->session->chatLog().size() == 1; }));

        comeBack();
        QCOMPARE(_room->designation().designateMode(), on);
    }

    // The link gives up while the member is away from the board: coming back shows the
    // outage since its start with the reconnect bar, and 再接続 tries again.
    void comingBackToALinkThatGaveUp()
    {
        ManualClock clock;
        GameSession session(u"1001"_s, false, 1, u"黒石太郎"_s, u"t"_s, refusedGameUrl());
        LinkProbe link(session.client());  // hears each status after the session
        QVERIFY(waitUntil([&] { return link.statuses.contains(u"reconnecting"_s); }));
        const qint64 since = clock.monotonicMs();
        for (int attempt = 1; attempt <= RealtimeClient::kMaxReconnects; ++attempt) {
            clock.advance(5000);
            QVERIFY(waitUntil([&] { return session.client().reconnectAttempts() == attempt + 1; }));
        }
        QVERIFY(waitUntil([&] { return link.statuses.contains(u"gave_up"_s); }));

        GameRoom room(session, roomArgs());
        room.start();
        QVERIFY(room._gaveUp);
        QVERIFY(room._offline);
        QCOMPARE(room._offlineSince, since);
        QCOMPARE(room._status, GameRoomState::kGaveUp);
        room.retryLine();
        QVERIFY(!room._gaveUp);
        QCOMPARE(room._status, GameRoomState::kReconnecting);
        QVERIFY(waitUntil([&] { return session.client().reconnectAttempts() == 1; }));
        QVERIFY(room._offline);
    }

    // While the game server is away every open is refused at once; the room goes on
    // saying that it reconnects and the game continues, not the failure of each open.
    void aRefusedOpenLeavesTheReconnectingLine()
    {
        ManualClock clock;
        GameSession session(u"1001"_s, false, 1, u"黒石太郎"_s, u"t"_s, refusedGameUrl());
        GameRoom room(session, roomArgs());
        room.start();
        QVERIFY(waitUntil([&] { return room._offline && session.client().reconnectAttempts() == 1; }));
        QTest::qWait(40);
        QCOMPARE(room._status, GameRoomState::kReconnecting);
        clock.advance(2000);
        QVERIFY(waitUntil([&] { return session.client().reconnectAttempts() == 2; }));
        QTest::qWait(40);
        QCOMPARE(room._status, GameRoomState::kReconnecting);
    }

    void giveUpAndRetry()
    {
        QVERIFY(open());
        emit _rig->session->client().status(u"gave_up"_s);
        QVERIFY(waitUntil([&] { return _room->_gaveUp; }));
        QCOMPARE(_room->_status, GameRoomState::kGaveUp);
        const int joins = _rig->link.games().joins(_rig->game);
        _room->retryLine();
        QVERIFY(!_room->_gaveUp);
        QCOMPARE(_room->_status, GameRoomState::kReconnecting);
        QVERIFY(waitUntil([&] { return _rig->link.games().joins(_rig->game) == joins + 1; }));
    }

    void errorsAndNoticesFillTheStatusLine()
    {
        QVERIFY(open());
        _rig->link.games().actFor(_rig->game, 1, Json{{"type", "move"}, {"x", 0}, {"y", 0}});
        QVERIFY(_rig->at(1));
        _rig->session->client().sendMove(1, 1, 0);  // white's turn: the server refuses
        QVERIFY(waitUntil([&] { return _room->_status == u"相手の手番です。"_s; }));
    }

    void invitationsOpenTheStudyUnlessOwnOrHeld()
    {
        QVERIFY(open());
        QSignalSpy asked(_room.get(), &GameRoom::reviewAsked);
        const auto invite = [&](const char* by, const char* phase) {
            _rig->link.games().sendRaw(_rig->game, kvjson::toQString(kvjson::dump(
                                                       Json{{"type", "review_invite"}, {"by", by}, {"phase", phase}})));
        };
        invite("黒石太郎", "post");
        invite("白石花子", "live");
        QVERIFY(waitUntil([&] { return asked.size() == 1; }));
        QTest::qWait(20);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), u"observe"_s);
        QCOMPARE(asked.at(0).at(1).toString(), u"live"_s);
        _room->_confirmOpen = true;
        invite("白石花子", "post");
        QTest::qWait(50);
        QCOMPARE(asked.size(), 1);
        _room->_confirmOpen = false;
        _room->confirmationsClosed();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).at(0).toString(), u"postgameOpp"_s);
    }

    void chatKeepsTheLastHundred()
    {
        QVERIFY(open());
        for (int i = 0; i < 105; ++i)
            _rig->session->client().sendChat(QString::number(i));
        QVERIFY(waitUntil([&] {
            return !_room->chatMessages().isEmpty() && _room->chatMessages().last()["text"] == "104";
        }));
        QCOMPARE(_room->chatMessages().size(), 100);
        QCOMPARE(_room->chatMessages().first()["text"].get<std::string>(), "5");
    }

    void closingEndsEverythingAndReleasesTheHold()
    {
        QVERIFY(open());
        _room->pointerDown(0, Pt{4, 4});
        QVERIFY(waitUntil([&] { return _rig->frames(u"hold"_s) == 1; }));
        QSignalSpy changed(_room.get(), &GameRoom::changed);
        _room->dispose();
        GameSession& session = *_rig->session;
        QVERIFY(!session.screenHolds && !session.penDownAt && !session.confirmOpenedAt);
        QVERIFY(!_room->tickerRunning());
        QVERIFY(!_room->pressLoopRunning());
        QVERIFY(!_room->countdownRunning());
        QVERIFY(waitUntil([&] { return _rig->frames(u"hold"_s) == 2; }));
        QCOMPARE(kvjson::dump(_rig->lastFrame(u"hold"_s)), R"({"type":"hold","on":false})");
        // Nothing reaches the room afterwards.
        _rig->link.games().actFor(_rig->game, 1, Json{{"type", "move"}, {"x", 0}, {"y", 0}});
        QVERIFY(_rig->at(1));
        _rig->advance(5000);
        QTest::qWait(20);
        QCOMPARE(changed.size(), 0);
        _room->dispose();
        QTest::qWait(20);
        QCOMPARE(_rig->frames(u"hold"_s), 2);
    }
};

KORVANE_TEST(TestGameRoom)
#include "test_game_room.moc"
