#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kPrCancel = u"着手キャンセル："_s;
const QString kPrPendingMove = u"着手が決まりました。想定図を作成される場合は「想定図作成」ボタンを押して作成してください。"_s;
const QString kPrPendingPass = u"パスを送信待ちに保存します。[終了]で送信箱の「未送信」の行へ戻り、[送信]ボタンで相手方へ送られます。"_s;

}  // namespace

// Press-and-hold on the correspondence board against the local service, on the manual
// clock: the guard's timing and cancels, the press's seconds reaching the move, one
// pointer at a time, the refusals in order, the routing of presses to the endgame and the
// editor, and what the board shows while a press is held.
class TestMailGamePress : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<MailAnticipationClient> _client;
    std::unique_ptr<MailGameScreenState> _state;
    qint64 _game = 0;

    QString path(const char* suffix = "") const
    {
        return u"/api/mail/games/%1"_s.arg(_game) + QString::fromLatin1(suffix);
    }
    int count(const char* suffix = "") const { return _service->faults().count(path(suffix)); }
    const MailGameScreenState::Data& d() const { return _state->data(); }
    bool stage(const char* json) { return _service->mailGames().stage(_game, kvjson::parse(QByteArrayView(json))); }

    bool open(MailGameArgs args = {})
    {
        args.client = _client.get();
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
        const auto start = awaitOutcome(_client->start(_game, 1));
        return start && start->ok() && open() && _state->thinkClock().isRunning();
    }
    // A press at `at` held `holdMs` (in 16 ms ticks), slid to `to` on the way, then let go.
    void hold(Pt at, qint64 holdMs, std::optional<Pt> to = std::nullopt, int pointer = 0)
    {
        _state->pointerDown(pointer, at);
        if (to)
            _state->pointerMove(pointer, to);
        for (qint64 t = 0; t < holdMs; t += MailGameScreenState::kPressLoopMs)
            _clock->advance(std::min<qint64>(MailGameScreenState::kPressLoopMs, holdMs - t));
        _state->pointerUp(pointer);
    }
    bool settled() { return QTest::qWaitFor([&] { return d().busy == 0; }); }

private slots:
    void init()
    {
        KvRelogin::end();
        gEnvSettings() = GameEnvSettings();
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
        _client = std::make_unique<MailAnticipationClient>(_service->mailBase());
        const auto login = awaitOutcome(_client->login(u"太郎"_s, u"pw"_s));
        QVERIFY(login && login->ok());
        _game = _service->mailGames().create(u"太郎"_s, u"次郎"_s, 9, 6.5, u"friendly"_s);
    }
    void cleanup()
    {
        _state.reset();
        _client.reset();
        _service.reset();
        _clock.reset();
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
        _clock->advance(7'600);
        hold(Pt{6, 6}, 2'900);
        QVERIFY(settled());
        QCOMPARE(count("/play_if_hit"), 1);
        const std::optional<LocalRequest> sent = _service->faults().last(path("/play_if_hit"));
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
        _clock->advance(400);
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
            if (setup == u"pass"_s || setup == u"move"_s) {
                MailMoveDraft row;
                row.gameId = _game;
                row.color = 1;
                row.pass = setup == u"pass"_s;
                row.x = row.pass ? -1 : 2;
                row.y = row.pass ? -1 : 2;
                args.draft = row;
            }
            const auto start = awaitOutcome(_client->start(_game, 1));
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
            const auto start = awaitOutcome(_client->start(_game, 1));
            QVERIFY(start && start->ok());
            MailMoveDraft row;
            row.gameId = _game;
            row.color = 1;
            row.pass = true;
            row.x = row.y = -1;
            args.draft = row;
        }
        QVERIFY(open(args));
        QCOMPARE(_state->_negotiating(), negotiating);
        QCOMPARE(d().antEditing, !negotiating);
        QList<std::pair<Pt, bool>> negTaps;
        QList<Pt> antTaps;
        MailGameScreenState::Hooks hooks;
        hooks.negTap = [&](Pt p, bool secondary) { negTaps.append({p, secondary}); };
        hooks.antTap = [&](Pt p) { antTaps.append(p); };
        hooks.antBoard = [] { return QList<int>(81, 2); };
        _state->setHooks(hooks);
        _state->pointerDown(0, Pt{4, 4}, true);
        _state->pointerDown(1, Pt{5, 5});
        _clock->advance(500);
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
        _state->setHooks(hooks);
        QCOMPARE(_state->boardView().board, d().pendingMove ? d().previewBoard : d().board);
        hooks.endgameView = [] { return realtime_game_screen::BoardView{9, QList<int>(81, 1), -1, {3}, {}, {}}; };
        _state->setHooks(hooks);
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
        QVERIFY(_service->mailGames().stage(_game, Json{{"size", size}}));
        const auto start = awaitOutcome(_client->start(_game, 1));
        QVERIFY(start && start->ok());
        MailGameArgs args;
        if (editing) {
            MailMoveDraft row;
            row.gameId = _game;
            row.color = 1;
            row.pass = true;
            row.x = row.y = -1;
            args.draft = row;
        }
        QVERIFY(open(args));
        QCOMPARE(d().boardSize, size);
        QCOMPARE(d().antEditing, editing);
        QCOMPARE(_state->_beauty(), image);
    }
};

KORVANE_TEST(TestMailGamePress)
#include "test_mail_game_press.moc"
