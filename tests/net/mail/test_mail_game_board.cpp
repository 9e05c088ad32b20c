#include "mail_clients_fixture.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QSignalSpy>

using game_view_parts::GvMsgLine;
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kPrCancel = u"着手キャンセル："_s;
const QString kPrPendingMove = u"着手が決まりました。想定図を作成される場合は「想定図作成」ボタンを押して作成してください。"_s;
constexpr quint32 kPrRed = 0xFFF44336;
constexpr quint32 kPrBlue = 0xFF1565C0;
const QString kPrPendingPass = u"パスを送信待ちに保存します。[終了]で送信箱の「未送信」の行へ戻り、[送信]ボタンで相手方へ送られます。"_s;

}  // namespace

// The correspondence board's input and side texts against the local service, on the
// manual clock: press-and-hold (the guard's timing and cancels, the press's seconds
// reaching the move, one pointer at a time, the refusals in order, the routing of presses
// to the endgame and the editor, what the board shows), the progress strip's clock and
// the message box's lines in order and colour.
class TestMailGameBoard : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;
    std::unique_ptr<MailGameScreenState> _state;
    qint64 _game = 0;

    QString path(const char* suffix = "") const
    {
        return u"/api/mail/games/%1"_s.arg(_game) + QString::fromLatin1(suffix);
    }
    int count(const char* suffix = "") const { return _mail.service->faults().count(path(suffix)); }
    const MailGameScreenState::Data& d() const { return _state->data(); }
    bool stage(const char* json)
    {
        return _mail.service->mailGames().stage(_game, kvjson::parse(QByteArrayView(json)));
    }

    bool open(MailGameArgs args = {})
    {
        args.client = _mail.me.get();
        args.gameId = _game;
        args.myName = u"太郎"_s;
        args.opponentName = u"次郎"_s;
        args.roomKind = u"friendly"_s;
        _state = std::make_unique<MailGameScreenState>(args, [](const confirm_actions::ConfirmAsk&) {
            return Pending<ConfirmResult>::resolved(ConfirmResult{false, 0});
        });
        _state->start();
        return QTest::qWaitFor([&] { return d().snapshot && !d().rankLabels.isEmpty(); });
    }
    // Black's turn, started, the board open.
    bool openStarted()
    {
        const auto start = awaitOutcome(_mail.me->start(_game, 1));
        return start && start->ok() && open() && _state->thinkClock().isRunning();
    }
    // A press at `at` held `holdMs` (in 16 ms ticks), slid to `to` on the way, then let go.
    void hold(Pt at, qint64 holdMs, std::optional<Pt> to = std::nullopt, int pointer = 0)
    {
        _state->pointerDown(pointer, at);
        if (to)
            _state->pointerMove(pointer, to);
        for (qint64 t = 0; t < holdMs; t += MailGameScreenState::kPressLoopMs)
            _mail.clock->advance(std::min<qint64>(MailGameScreenState::kPressLoopMs, holdMs - t));
        _state->pointerUp(pointer);
    }
    bool settled() { return QTest::qWaitFor([&] { return d().busy == 0; }); }
    // A queued pass of black's, reopened: the editor opens with it.
    MailMoveDraft passRow() const { return MailMoveDraft{_game, 1, -1, -1, 0, true, false, std::nullopt, u"次郎"_s}; }

private slots:
    void init()
    {
        gEnvSettings() = GameEnvSettings();
        QVERIFY(_mail.start(u"太郎"_s));
        _game = _mail.service->mailGames().create(u"太郎"_s, u"次郎"_s, 9, 6.5, u"friendly"_s);
    }
    void cleanup()
    {
        _state.reset();
        _mail.stop();
        gEnvSettings() = GameEnvSettings();
    }

    // The guard's timing with the lag setting: too short a hold, a hold past the lag, a
    // hold past the confirm time (cancelled by the tick loop; the release then does
    // nothing) and a slide two lines away.
    void pressAndHold_data()
    {
        QTest::addColumn<double>("lag");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("slide");
        QTest::addColumn<QString>("message");
        QTest::newRow("released within the lag") << 0.3 << 200 << false << kPrCancel + u"タイムラグ未了（誤着防御）"_s;
        QTest::newRow("held past the lag") << 0.3 << 400 << false << QString();
        QTest::newRow("held to the confirm time") << 0.3 << 3200 << false << kPrCancel + u"着手確認時間満了"_s;
        QTest::newRow("slid two lines away") << 0.3 << 400 << true << kPrCancel + u"周囲8点外でのアップ"_s;
        QTest::newRow("lag 0 reads 300, short") << 0.0 << 250 << false << kPrCancel + u"タイムラグ未了（誤着防御）"_s;
        QTest::newRow("lag 0 reads 300, held") << 0.0 << 352 << false << QString();
        QTest::newRow("lag 5 reads 2500, short") << 5.0 << 2400 << false << kPrCancel + u"タイムラグ未了（誤着防御）"_s;
        QTest::newRow("lag 5 reads 2500, held") << 5.0 << 2600 << false << QString();
    }
    void pressAndHold()
    {
        QFETCH(double, lag);
        QFETCH(int, holdMs);
        QFETCH(bool, slide);
        QFETCH(QString, message);
        gEnvSettings().moveInvalidSec = lag;
        QVERIFY(openStarted());
        QSignalSpy board(_state.get(), &MailGameScreenState::boardChanged);
        hold(Pt{4, 4}, holdMs, slide ? std::optional<Pt>(Pt{6, 4}) : std::nullopt);
        QVERIFY(settled());
        QCOMPARE(d().message, message);
        QVERIFY(!_state->attempt());
        QVERIFY(!_state->tickLoopRunning());
        QVERIFY(!_state->pointerId());
        QVERIFY(!d().pressing);
        QCOMPARE(count("/play_if_hit"), message.isEmpty() ? 1 : 0);
        QCOMPARE(bool(d().pendingMove), message.isEmpty());
        if (message.isEmpty())
            QVERIFY(*d().pendingMove == (Pt{4, 4}));
        // The board repainted at the ticks of the held press.
        QVERIFY(board.size() >= std::min(holdMs, 2000) / 32);
    }

    // The decided point reaches the move with the seconds at the press, not at the release.
    void theMoveTakesThePressSeconds()
    {
        QVERIFY(openStarted());
        _mail.clock->advance(7'600);
        hold(Pt{6, 6}, 2'900);
        QVERIFY(settled());
        QCOMPARE(count("/play_if_hit"), 1);
        const std::optional<LocalRequest> sent = _mail.service->faults().last(path("/play_if_hit"));
        QVERIFY(sent);
        QVERIFY(sent->json()["seconds"] == Json(7));
        QVERIFY(sent->json()["x"] == Json(6));
    }

    // A second pointer is ignored, its release does not end the first press; a cancel of
    // the followed pointer drops the press with its message.
    void onePointerAtATime()
    {
        QVERIFY(openStarted());
        _state->pointerDown(1, Pt{3, 3});
        _state->pointerDown(2, Pt{5, 5});
        _mail.clock->advance(400);
        _state->pointerUp(2);
        _state->pointerCancel(2);
        QVERIFY(_state->attempt());
        QVERIFY(_state->attempt()->currentPt() == (Pt{3, 3}));
        QCOMPARE(_state->ghostOpacity(), std::optional<int>(50));
        _state->pointerCancel(1);
        QCOMPARE(d().message, u"着手キャンセル（入力中断）"_s);
        QVERIFY(!_state->attempt());
        QVERIFY(!_state->tickLoopRunning());
        QVERIFY(!_state->ghost());
        _state->pointerUp(1);
        QVERIFY(settled());
        QCOMPARE(count("/play_if_hit"), 0);
        // The next press is followed again; pressing shows the stone at 90 %.
        _state->pointerDown(2, Pt{5, 5});
        QCOMPARE(_state->pointerId(), std::optional<int>(2));
        QCOMPARE(_state->ghostOpacity(), std::optional<int>(90));
        QVERIFY(_state->ghost() == std::optional<Pt>(Pt{5, 5}));
    }

    // The guard refuses in its order, each with its text; an occupied point too, and a
    // press off the board says nothing.
    void theGuardRefuses_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("awaiting the start") << u"unstarted"_s << u"「対局開始」を押してください"_s;
        QTest::newRow("finished") << u"finished"_s << u"対局は終了しています"_s;
        QTest::newRow("the opponent's turn") << u"white"_s << u"貴方の手番ではありません"_s;
        QTest::newRow("a pass pending") << u"pass"_s << kPrPendingPass;
        QTest::newRow("a move pending") << u"move"_s << kPrPendingMove;
        QTest::newRow("an occupied point") << u"occupied"_s << u"すでに石があります"_s;
        QTest::newRow("off the board") << u"off"_s << QString();
    }
    void theGuardRefuses()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (setup == u"finished"_s)
            QVERIFY(stage(R"({"status":"finished","result":{"reason":"resign","winner":"white"}})"));
        if (setup == u"white"_s)
            QVERIFY(stage(R"({"moves":[[4,4]]})"));
        if (setup == u"occupied"_s)
            QVERIFY(stage(R"({"moves":[[4,4],[3,3]]})"));
        if (setup == u"unstarted"_s || setup == u"finished"_s || setup == u"white"_s) {
            QVERIFY(open());
        } else {
            MailGameArgs args;
            if (setup == u"pass"_s)
                args.draft = passRow();
            if (setup == u"move"_s)
                args.draft = MailMoveDraft{_game, 1, 2, 2, 0, false, false, std::nullopt, u"次郎"_s};
            const auto start = awaitOutcome(_mail.me->start(_game, 1));
            QVERIFY(start && start->ok());
            QVERIFY(open(args));
        }
        const bool editing = d().antEditing;
        if (editing) {
            // A restored row opens the editor; the guard itself still refuses.
            QVERIFY(!_state->_guardMoveInput());
        } else {
            _state->pointerDown(0, setup == u"off"_s ? std::nullopt : std::optional<Pt>(Pt{4, 4}));
        }
        QCOMPARE(d().message, message);
        QVERIFY(!_state->attempt());
        QVERIFY(!_state->tickLoopRunning());
    }

    // While negotiating a press goes to the endgame's tap (with the secondary button),
    // while the editor is open to the editor's; neither makes a move attempt, and the
    // pointer is followed to its release all the same.
    void pressesAreRouted_data()
    {
        QTest::addColumn<bool>("negotiating");
        QTest::newRow("negotiating") << true;
        QTest::newRow("editing") << false;
    }
    void pressesAreRouted()
    {
        QFETCH(bool, negotiating);
        MailGameArgs args;
        if (negotiating) {
            QVERIFY(stage(R"({"moves":[[4,4],[3,3]],"status":"negotiation"})"));
        } else {
            const auto start = awaitOutcome(_mail.me->start(_game, 1));
            QVERIFY(start && start->ok());
            args.draft = passRow();
        }
        QVERIFY(open(args));
        QCOMPARE(_state->_negotiating(), negotiating);
        QCOMPARE(d().antEditing, !negotiating);
        QList<std::pair<Pt, bool>> negTaps;
        QList<Pt> antTaps;
        MailGameScreenState::Hooks& hooks = _state->hooks();
        hooks.negTap = [&](Pt p, bool secondary) { negTaps.append({p, secondary}); };
        hooks.antTap = [&](Pt p) { antTaps.append(p); };
        hooks.antBoard = [] { return QList<int>(81, 2); };
        _state->pointerDown(0, Pt{4, 4}, true);
        _state->pointerDown(1, Pt{5, 5});
        _mail.clock->advance(500);
        _state->pointerUp(1);
        _state->pointerUp(0);
        _state->pointerDown(0, std::nullopt);
        _state->pointerUp(0);
        QVERIFY(!_state->attempt());
        QVERIFY(!_state->pointerId());
        if (negotiating) {
            QCOMPARE(negTaps.size(), 1);
            QVERIFY(negTaps.at(0).first == (Pt{4, 4}) && negTaps.at(0).second);
            QVERIFY(antTaps.isEmpty());
            QCOMPARE(_state->boardView().board, d().board);
        } else {
            QCOMPARE(antTaps, (QList<Pt>{Pt{4, 4}}));
            QVERIFY(negTaps.isEmpty());
            QCOMPARE(_state->boardView().board, QList<int>(81, 2));
            QCOMPARE(_state->_markerIndex(), -1);
        }
        // A figure of another length than the board's is not drawn: the game's board is.
        hooks.antBoard = [] { return QList<int>{2, 2}; };
        hooks.endgameView = [] { return realtime_game_screen::BoardView{9, QList<int>(80, 1), -1, {}, {}, {}}; };
        QCOMPARE(_state->boardView().board, d().pendingMove ? d().previewBoard : d().board);
        hooks.endgameView = [] { return realtime_game_screen::BoardView{9, QList<int>(81, 1), -1, {3}, {}, {}}; };
        QCOMPARE(_state->boardView().dead, (QSet<int>{3}));
    }

    // The image board only for 19 lines with the setting on, and never while editing.
    void theBoardViewChoice_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("stone");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("image");
        QTest::newRow("19 lines, image board") << 19 << 1 << false << true;
        QTest::newRow("13 lines, image board set") << 13 << 1 << false << false;
        QTest::newRow("19 lines, plain set") << 19 << 0 << false << false;
        QTest::newRow("19 lines, editing") << 19 << 1 << true << false;
    }
    void theBoardViewChoice()
    {
        QFETCH(int, size);
        QFETCH(int, stone);
        QFETCH(bool, editing);
        QFETCH(bool, image);
        gEnvSettings().boardStone = stone;
        QVERIFY(_mail.service->mailGames().stage(_game, Json{{"size", size}}));
        const auto start = awaitOutcome(_mail.me->start(_game, 1));
        QVERIFY(start && start->ok());
        MailGameArgs args;
        if (editing)
            args.draft = passRow();
        QVERIFY(open(args));
        QCOMPARE(d().boardSize, size);
        QCOMPARE(d().antEditing, editing);
        QCOMPARE(_state->_beauty(), image);
    }

    // The strip's clock: the think time on the member's started turn, 00:00 whenever
    // nothing runs for the member, a dash without time limit, the endgame's countdown.
    void theProgressClock_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        QTest::newRow("the member's turn running") << u"running"_s << u"01:05"_s;
        QTest::newRow("awaiting the start") << u"unstarted"_s << u"00:00"_s;
        QTest::newRow("the opponent's turn") << u"white"_s << u"00:00"_s;
        QTest::newRow("a move pending") << u"pending"_s << u"00:00"_s;
        QTest::newRow("no time limit") << u"timeless"_s << u"—"_s;
        QTest::newRow("negotiating, no countdown") << u"negotiation"_s << u"—"_s;
        QTest::newRow("negotiating, counting down") << u"countdown"_s << u"02:03"_s;
    }
    void theProgressClock()
    {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        if (setup == u"white"_s)
            QVERIFY(stage(R"({"moves":[[4,4]]})"));
        if (setup == u"timeless"_s)
            QVERIFY(stage(R"({"clock":{"black":{"main":-1,"periods":0},"time_method":"unlimited"}})"));
        if (setup == u"negotiation"_s || setup == u"countdown"_s)
            QVERIFY(stage(R"({"moves":[[-1,-1],[-1,-1]]})"));
        if (setup == u"countdown"_s)
            _mail.service->mailGames().script().setEgRemaining(_game, 125);
        if (setup == u"running"_s || setup == u"pending"_s || setup == u"timeless"_s)
            QVERIFY(openStarted());
        else
            QVERIFY(open());
        if (setup == u"negotiation"_s || setup == u"countdown"_s) {
            QVERIFY(_state->_negotiating());
            if (setup == u"countdown"_s)
                QVERIFY(QTest::qWaitFor([&] { return d().egRemaining == 125; }));
            _mail.clock->advance(2'000);
        } else {
            _mail.clock->advance(65'000);
        }
        if (setup == u"pending"_s) {
            hold(Pt{4, 4}, 400);
            QVERIFY(settled());
            QVERIFY(d().pendingMove);
        }
        QCOMPARE(_state->_progressTimer(), text);
    }

    // The message box's lines, in their order and colours.
    void theMessageLines_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<GvMsgLine>>("lines");
        const GvMsgLine thinking{u"黒の考慮中です。"_s, kPrRed, false};
        QTest::newRow("awaiting the start")
            << u"unstarted"_s << QList<GvMsgLine>{{u"対局開始ボタンを押して下さい"_s, 0xFF00695C, false}};
        QTest::newRow("the member thinking") << u"running"_s << QList<GvMsgLine>{thinking};
        QTest::newRow("the line dropping, a position repeated")
            << u"dropping"_s
            << QList<GvMsgLine>{{u"回線切れ 残り 01:40（使い切ると回線切れ負け）"_s, kPrBlue, false},
                                thinking,
                                {u"同じ局面が2回現れました。（三コウ・長生の可能性があります）"_s, kPrRed, true}};
        QTest::newRow("a move pending, then a refused press")
            << u"pending"_s
            << QList<GvMsgLine>{{kPrPendingMove, kPrBlue, false}, {kPrPendingMove, kPrRed, true}};
        QTest::newRow("the opponent's pass shown")
            << u"pass"_s
            << QList<GvMsgLine>{thinking, {u"相手方はパスしました（この間は考慮時間に入りません）"_s, kPrBlue, false}};
    }
    void theMessageLines()
    {
        QFETCH(QString, setup);
        QFETCH(QList<GvMsgLine>, lines);
        if (setup == u"dropping"_s)
            _mail.service->mailGames().script().overlay(
                _game, Json{{"line_drop", Json{{"black", 100}, {"limit", 120}}}, {"repeat", Json{{"count", 2}}}});
        if (setup == u"unstarted"_s)
            QVERIFY(open());
        else
            QVERIFY(openStarted());
        if (setup == u"pending"_s) {
            hold(Pt{4, 4}, 400);
            QVERIFY(settled());
            QVERIFY(d().pendingMove);
            _state->pointerDown(0, Pt{5, 5});
            _state->pointerUp(0);
        }
        if (setup == u"pass"_s)
            _state->_showPassNotice(2);
        QCOMPARE(_state->messageLines(), lines);
    }

    // A finished game's result comes first, red and bold, and the finished text stands in
    // for a result that has no sentence.
    void theResultLeadsTheLines_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("first");
        QTest::newRow("a result without a sentence")
            << QByteArray(R"({"status":"finished","result":{"reason":"odd","winner":"white","margin":2.5}})")
            << u"対局終了：odd　勝ち：白（2.5目）"_s;
        QTest::newRow("a resignation") << QByteArray(R"({"status":"finished","result":{"reason":"resign","winner":"white"}})")
                                       << QString();
    }
    void theResultLeadsTheLines()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, first);
        QVERIFY(_mail.service->mailGames().stage(_game, kvjson::parse(QByteArrayView(result))));
        QVERIFY(open());
        const QList<GvMsgLine> lines = _state->messageLines();
        QVERIFY(!lines.isEmpty());
        QVERIFY(!lines.first().text.isEmpty());
        if (!first.isEmpty())
            QCOMPARE(lines.first().text, first);
        else
            QVERIFY(!lines.first().text.startsWith(u"対局終了："_s));
        QCOMPARE(lines.first().color, std::optional<quint32>(kPrRed));
        QVERIFY(lines.first().bold);
    }
};

KORVANE_TEST(TestMailGameBoard)
#include "test_mail_game_board.moc"
