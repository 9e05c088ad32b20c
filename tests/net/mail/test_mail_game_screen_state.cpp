/*
 * Plays correspondence games between two members and checks what the board's state holds, which
 * requests it sends and which clips it plays. A test usually prepares the game on the service,
 * opens the state with openRead(), acts on it, and then reads data(), the request counts and the
 * calls the service recorded. Game time moves when a test advances the manual clock, while answers
 * come in through the event loop, so the tests step the clock and then wait. init() and cleanup()
 * renew the service, the sound recorder, the dialog script and the game around each row.
 */
#include "mail_clients_fixture.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/sound/kv_sound.h"
#include "support/await_outcome.h"
#include "support/sound_recorder.h"
#include "support/test_registry.h"
#include "util/close/close_guard_346.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Messages and clip names are written out here instead of being taken from the tested code, so a
// changed wording or clip shows up as a failure.
const QString kGsMe = u"太郎"_s;
const QString kGsOther = u"次郎"_s;
const QString kGsUnreachable = u"いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。"_s;
const QString kGsStone = u"0-2"_s;
const QString kGsByoyomiEntry = u"9-1"_s;
const QString kGsTimedOutLine = u"対局時間が超過しましたので、貴方様の時間切れ負けになりました。残念ですが、また頑張って下さい。"_s;
const QString kGsGiveUpLine = u"時間切れをサーバへお知らせできませんでした。盤をいったん閉じて、開き直してください。"_s;

}  // namespace

// The countdown dialog as the test answers it: each question waits for yes or no.
struct MailGameDialogScript {
    // asks keeps each question for inspection after it was answered, while answers holds just the
    // promises still open, oldest first.
    QList<confirm_actions::ConfirmAsk> asks;
    QList<Promise<ConfirmResult>> answers;

    // The routine captures this, so the script has to outlive the state that was given it.
    // cleanup() sees to that by dropping the state while the script is still there.
    MailGameScreenState::Dialog routine()
    {
        return [this](const confirm_actions::ConfirmAsk& ask) {
            asks << ask;
            answers << Promise<ConfirmResult>();
            return answers.last().pending();
        };
    }
    // Settles the oldest open question. One must be waiting, since taking from an empty list is
    // not allowed.
    void answer(bool yes) { answers.takeFirst().resolve(ConfirmResult{yes, 0}); }
};

// The correspondence board's state against the local service, on the manual clock: the
// reload, the member's actions, the think clock with its voice and time-out report, the
// beats and what the board hands back.
class TestMailGameScreenState : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;
    std::unique_ptr<MailGameScreenState> _state;
    std::unique_ptr<SoundRecorder> _sound;
    MailGameDialogScript _dialog;
    qint64 _game = 0;

    // Without a suffix this is the address of the game itself, which the state asks for both at
    // its opening and at each reload. count() without a suffix therefore counts the reads.
    QString path(const char* suffix = "") const
    {
        return u"/api/mail/games/%1"_s.arg(_game) + QString::fromLatin1(suffix);
    }
    int count(const char* suffix = "") const { return _mail.service->faults().count(path(suffix)); }
    MailGames& games() { return _mail.service->mailGames(); }
    const MailGameScreenState::Data& d() const { return _state->data(); }
    // Gives a null JSON when no such request has come, which equals none of the bodies the tests
    // expect.
    Json lastBody(const char* suffix) const
    {
        const std::optional<LocalRequest> request = _mail.service->faults().last(path(suffix));
        return request ? request->json() : Json();
    }

    // Fills in what a test left out. The opponent is derived from the colour, so a test that sets
    // colour gets the two names the right way round; the client is the first member's in any case.
    void open(MailGameArgs args = {})
    {
        args.client = _mail.me.get();
        args.gameId = _game;
        if (args.myName.isEmpty())
            args.myName = args.colour == 1 ? kGsMe : kGsOther;
        args.opponentName = args.colour == 1 ? kGsOther : kGsMe;
        if (args.roomKind.isEmpty())
            args.roomKind = u"friendly"_s;
        // On a second call the new state is built before the assignment destroys the old one.
        // voice() resets the pointer first so that the two do not overlap.
        _state = std::make_unique<MailGameScreenState>(args, _dialog.routine());
        _state->start();
    }
    // Opened and read to its end (the snapshot and the ranks).
    bool openRead(MailGameArgs args = {})
    {
        // Counting from the present number lets a test open the board again. The count goes up
        // when a request arrives and not when its answer has been read, so the rank labels, which
        // come with the second answer, are awaited as well.
        const int before = count();
        open(args);
        return QTest::qWaitFor([&] { return count() == before + 2 && !d().rankLabels.isEmpty(); });
    }
    bool reload()
    {
        // True only when the refresh came to an end, did not fail and itself reported success; the
        // failing reload rows rely on a false here.
        const auto done = awaitOutcome(_state->_refresh());
        return done && done->ok() && done->value();
    }
    // The member's started turn: black to play, start already pressed.
    bool started()
    {
        // Starts the turn through the client, behind the state's back. A state that is already
        // open learns of it at its next reload, which is why most tests call this before
        // openRead().
        const auto start = awaitOutcome(_mail.me->start(_game, 1));
        return start && start->ok();
    }
    // Changes the game on the service only, so it has to come before openRead() or be followed by
    // a reload. In a list of moves [-1,-1] is a pass.
    bool stage(const char* json) { return games().stage(_game, kvjson::parse(QByteArrayView(json))); }
    // White anticipates `lines` after its move (6, 6), answering black's (2, 2).
    bool whiteAnticipates(const MailLines& lines)
    {
        // Black has to play before white can answer, and after white's move it is black's turn
        // again, now with the prepared lines waiting.
        const auto black = awaitOutcome(_mail.me->play(_game, 1, 2, 2, {}, 1));
        const auto white = awaitOutcome(_mail.them->play(_game, 2, 6, 6, lines, 1));
        return black && black->ok() && white && white->ok();
    }
    // Waits until every answer the state waits for has come (nothing in flight).
    bool idle()
    {
        // One more request is sent and answered first. That runs the event loop, so answers
        // already under way can be delivered before the counters are read. Tests that expect no
        // further request call this before they count.
        const auto check = awaitOutcome(_mail.me->checkAnticipation(MailLines{{{0, 0}, {1, 1}}}));
        return check && check->ok() && QTest::qWaitFor([&] { return d().busy == 0 && !d().timeoutInFlight; });
    }
    // Moves the clock on in ticks, letting each report that a tick sends come back.
    bool advanceUntil(qint64 ms, const std::function<bool()>& done)
    {
        // Steps of 100 ms, so 5000 ms make 50 ticks. The condition is looked at only after the
        // last tick, so the whole time passes even if it holds earlier. Waiting out each report
        // keeps the next tick from running into one in flight; a single large step would not give
        // the answers that chance.
        for (qint64 t = 0; t < ms; t += 100) {
            _mail.clock->advance(100);
            if (!QTest::qWaitFor([&] { return !d().timeoutInFlight; }))
                return false;
        }
        return QTest::qWaitFor(done);
    }

private slots:
    void init()
    {
        // The record of voices already started outlives a state, so an entry from one test could
        // silence the next.
        MailGameScreenState::resetVoiceStartDone();
        QVERIFY(_mail.start(kGsMe, kGsOther));
        // Made and dropped within the clock's lifetime: announcements wait on its timers.
        _sound = std::make_unique<SoundRecorder>();
        _sound->prepareAll();
        _game = games().create(kGsMe, kGsOther, 9, 6.5, u"friendly"_s);
        // Drops questions and open promises left by the row before, so asks.first() and answer()
        // refer to this row.
        _dialog = {};
    }
    void cleanup()
    {
        // The state goes first, because it holds the client, the dialog routine and timers that
        // depend on what is taken down after it. The check at the end wants the state to have
        // withdrawn its close reasons.
        _state.reset();
        _sound.reset();
        _mail.stop();
        QVERIFY(CloseGuard::reasons().isEmpty());
    }

    // Opening asks for the snapshot, then the ranks; a notice plays the stone once.
    void opening()
    {
        QVERIFY(stage(R"({"moves":[[2,2]]})"));
        MailGameArgs args;
        args.notice = MailGameScreenState::kHitNotice;
        QVERIFY(openRead(args));
        // Two requests were answered, yet the stone is heard once: the clip belongs to the notice
        // and not to each answer.
        QCOMPARE(_sound->clips(), QStringList{kGsStone});
        QCOMPARE(d().notice, MailGameScreenState::kHitNotice);
        QCOMPARE(d().message, QString());
        QCOMPARE(d().boardSize, 9);
        QCOMPARE(d().board.count(1), 1);
        QCOMPARE(d().rankLabels.value(1), u"初段"_s);
        // The filter matches by substring, so a request to any address below the game's would be
        // counted too. Two therefore means the opening sent nothing else for this game.
        QCOMPARE(_mail.service->faults().order().filter(path()).size(), 2);
    }

    // A failing reload keeps the board and shows the prefixed failure.
    void failingReload_data()
    {
        // The times column says how many requests in a row get the scripted answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("message");
        QTest::newRow("a refusal") << 503 << QByteArray(R"({"ok":false,"reason":"ただいま混み合っております。"})") << 1
                                   << u"同期失敗：ただいま混み合っております。"_s;
        QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << 1 << u"同期失敗："_s + kGsUnreachable;
        // Size 19 calls for 361 cells and the board has one. The snapshot must not replace the
        // good board, and the member sees the same text as for an answer that is not JSON.
        QTest::newRow("a board of another length")
            << 200
            << QByteArray(R"({"ok":true,"snapshot":{"size":19,"komi":6,"board":[0],"status":"playing",)"
                          R"("captures":{},"clock":{"black":{},"white":{}},"time":{}}})")
            << 1 << u"同期失敗："_s + kGsUnreachable;
        // The 401 is given twice, so a repeated request meets it as well. Its message stands
        // alone, without the prefix the other rows have.
        QTest::newRow("the entry expired") << 401 << QByteArray(R"({"ok":false,"reason":"認証が必要です"})") << 2
                                           << u"入室の有効期限が切れました。いったんログインの画面に戻って、もう一度お入りください。"_s;
    }
    void failingReload()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, times);
        QFETCH(QString, message);
        QVERIFY(stage(R"({"moves":[[2,2],[3,3]]})"));
        QVERIFY(openRead());
        const QList<int> board = d().board;
        // Scripted only after the opening, which asks the same address and would otherwise use the
        // answer up.
        _mail.service->faults().script(path(), Fault::answerWith(status, body), times);
        QVERIFY(!reload());
        QCOMPARE(d().message, message);
        QCOMPARE(d().board, board);
        QVERIFY(d().snapshot);
    }

    // A move the rules refuse, one not met, one failing and one met.
    void moves_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("message");
        QTest::newRow("occupied") << u"occupied"_s << false << u"着手できません：すでに石があります"_s;
        // A move not met, a 503 and an answer that does not come all end alike: the move stays
        // pending as a draft and no message is shown.
        QTest::newRow("not met") << u"not met"_s << true << QString();
        QTest::newRow("503") << u"503"_s << true << QString();
        QTest::newRow("no answer") << u"never"_s << true << QString();
        QTest::newRow("met") << u"met"_s << false << QString();
        QTest::newRow("committed without hit")
            << u"plain"_s << false << u"着手を送信しました（相手の返し手が打てない形のため、通常の送信になりました）"_s;
    }
    void moves()
    {
        QFETCH(QString, how);
        QFETCH(bool, pending);
        QFETCH(QString, message);
        // Leaves black to move with stones on (2,2) and (6,6) and one prepared line, in which
        // (4,4) is answered by (5,5). So (2,2) is occupied, (4,4) is met and (7,7) is not.
        QVERIFY(whiteAnticipates({{{4, 4}, {5, 5}}}));
        QVERIFY(started());
        QVERIFY(openRead());
        QVERIFY(d().thinkGeneration);
        QVERIFY(!_state->_exitOn());
        // Pressed at 7 s and let go at 8 s. The seconds at the press are what counts, so the
        // request and the draft row both carry 7.
        _mail.clock->advance(7'000);
        _state->notePress();
        _mail.clock->advance(1'000);
        _state->endPress();
        if (how == u"503"_s)
            _mail.service->faults().script(path("/play_if_hit"), Fault::answerWith(503, "{}"));
        if (how == u"never"_s)
            _mail.service->faults().script(path("/play_if_hit"), Fault::never());
        if (how == u"plain"_s)
            games().script().commitWithoutHit(_game);
        const Pt point = how == u"occupied"_s ? Pt{2, 2} : how == u"met"_s ? Pt{4, 4} : Pt{7, 7};
        _sound->commands.clear();
        _state->_decideMove(point, _state->_thinkSecAtDown(), d().pressMs);
        if (how == u"never"_s) {
            // The request has to be under way before the clock moves; only then do the 60 s run
            // out its waiting time. Advancing first would leave it waiting for an answer with
            // nothing to end it.
            QVERIFY(QTest::qWaitFor([&] { return count("/play_if_hit") == 1; }));
            _mail.clock->advance(60'000);
        }
        QVERIFY(idle());
        QCOMPARE(d().message, message);
        QCOMPARE(bool(d().pendingMove), pending);
        QCOMPARE(d().busy, 0);
        // The rules refuse the point on the spot, so no request goes out.
        if (how == u"occupied"_s) {
            QCOMPARE(count("/play_if_hit"), 0);
            return;
        }
        QVERIFY(lastBody("/play_if_hit")["seconds"] == Json(7));
        if (pending) {
            // Points are indexed as x + size * y, here 7 + 9 * 7 = 70. The stone shows on the
            // preview board while the move is pending.
            QCOMPARE(d().previewBoard.at(7 + 9 * 7), 1);
            QCOMPARE(d().lastMove, 7 + 9 * 7);
            QVERIFY(!_state->thinkClock().isRunning());
            QCOMPARE(_sound->clips(), QStringList{kGsStone});
            QVERIFY(_state->_exitOn());
            // A draft exists only in this state, so a plain back request is refused and closing
            // the window is guarded. The exit is the way out, because it hands the draft back as a
            // row.
            QVERIFY(!_state->_backPopAllowed());
            QCOMPARE(CloseGuard::reasons(), QList<CloseReason>{CloseReason::mailDraft});
            const MailGameScreenState::Exit exit = _state->_exitScreen();
            QVERIFY(exit.leave && exit.row);
            QCOMPARE(exit.row->kind(), u"move"_s);
            QCOMPARE((QList<int>{exit.row->x, exit.row->y, exit.row->seconds}), (QList<int>{7, 7, 7}));
            QCOMPARE(exit.row->opponent, kGsOther);
            return;
        }
        // Both remaining cases commit the move, so no preview is left. Only the met one has an
        // answer from white to announce; the plain one explains itself by its message.
        QCOMPARE(d().notice, how == u"met"_s ? MailGameScreenState::kHitNotice : QString());
        QVERIFY(d().previewBoard.isEmpty());
        if (how == u"met"_s) {
            QCOMPARE(d().lastMove, 5 + 9 * 5);  // white's prepared answer
            QCOMPARE(_sound->clips(), QStringList{kGsStone});
            // White has answered at once, so black is to move again and the clock runs without
            // another start.
            QVERIFY(_state->_myTurn());
            QVERIFY(_state->thinkClock().isRunning());
        }
    }

    // Closed while a move waits for its answer: the busy count falls, nothing is kept and
    // nothing more is asked.
    void closedWhileAMoveIsInFlight()
    {
        QVERIFY(started());
        QVERIFY(openRead());
        // The answer is held back for 2 s of clock time, which leaves room to dispose of the state
        // in between. The object itself is kept, so its data can still be read afterwards.
        _mail.service->faults().script(path("/play_if_hit"), Fault::late(2'000));
        _state->_decideMove(Pt{4, 4}, 0, std::nullopt);
        QCOMPARE(d().busy, 1);
        QVERIFY(QTest::qWaitFor([&] { return count("/play_if_hit") == 1; }));
        // Taken after the opening. An equal number at the end shows that the late answer did not
        // set off a reload.
        const int reads = count();
        _state->dispose();
        _mail.clock->advance(2'000);
        QVERIFY(QTest::qWaitFor([&] { return d().busy == 0; }));
        QVERIFY(idle());
        QVERIFY(!d().pendingMove);
        QCOMPARE(count(), reads);
    }

    // The first pass is conditional and stays pending with the seconds of the dialog's
    // opening; a pass answering the opponent's goes out at once; no changes nothing.
    void passes()
    {
        QVERIFY(started());
        QVERIFY(openRead());
        _mail.clock->advance(8'000);
        _state->_doPass();
        QCOMPARE(_dialog.asks.size(), 1);
        QCOMPARE(_dialog.asks.first().seconds, 10);
        QVERIFY(_dialog.asks.first().atTop);
        QCOMPARE(d().frozenThinkMs, std::optional<qint64>(8'000));
        // The clock stands at 13 s now, but the display stays at the 8 s frozen when the dialog
        // opened. The clock keeps running underneath, so after a no the member is back at 13 and
        // the time spent in the dialog counts.
        _mail.clock->advance(5'000);
        QCOMPARE(_state->_shownThinkSec(), 8);
        _dialog.answer(false);
        QVERIFY(QTest::qWaitFor([&] { return !d().frozenThinkMs; }));
        QVERIFY(_state->thinkClock().isRunning());
        QCOMPARE(_state->_thinkSec(), 13);
        QCOMPARE(count("/pass_if_hit") + count("/pass"), 0);

        // This dialog opens at 13 s and is answered at 19 s. The request and the row must both
        // carry 13.
        _state->_doPass();
        _mail.clock->advance(6'000);
        _dialog.answer(true);
        QVERIFY(QTest::qWaitFor([&] { return d().pendingPass; }));
        QVERIFY(idle());
        QVERIFY(lastBody("/pass_if_hit")["seconds"] == Json(13));
        QCOMPARE(count("/pass"), 0);
        const MailGameScreenState::Exit exit = _state->_exitScreen();
        QVERIFY(exit.row && exit.row->pass);
        QCOMPARE(exit.row->seconds, 13);
    }
    void passAfterThePass()
    {
        // Black played and white passed, so black is to move with a pass streak of 1. A second
        // pass starts the negotiation, so it goes to /pass and is not held as a conditional one.
        QVERIFY(stage(R"({"moves":[[2,2],[-1,-1]]})"));
        QVERIFY(started());
        QVERIFY(openRead());
        QCOMPARE(d().snapshot->passStreak, 1);
        _mail.clock->advance(4'000);
        _state->_doPass();
        _dialog.answer(true);
        QVERIFY(QTest::qWaitFor([&] { return _state->_negotiating(); }));
        QVERIFY(idle());
        QCOMPARE(count("/pass_if_hit"), 0);
        // The whole body is compared, so a member added to the request fails here.
        QVERIFY(lastBody("/pass") == (Json{{"color", 1}, {"seconds", 4}}));
        QVERIFY(!d().pendingPass);
        QVERIFY(!d().frozenThinkMs);
    }

    // Resignation and arbitration: their countdowns, the seconds frozen at the opening
    // and the lines after the answer; the guidance the room opened the board with goes
    // once either is done, and stays when it is refused.
    void resignAndArbitration_data()
    {
        QTest::addColumn<bool>("resign");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // An empty answer leaves the request to the service, which really ends the game. Any other
        // answer replaces the service's own, so the game there goes on even when the answer says
        // ok.
        QTest::newRow("resign with a result") << true << QByteArray() << QString();
        QTest::newRow("resign without a result") << true << QByteArray(R"({"ok":true})") << u"投了しました"_s;
        QTest::newRow("resign refused") << true << QByteArray(R"({"ok":false,"reason":"投了できません。"})")
                                        << u"投了できません。"_s;
        QTest::newRow("arbitration") << false << QByteArray() << QString();
        QTest::newRow("arbitration refused") << false << QByteArray(R"({"ok":false,"reason":"裁定はできません。"})")
                                             << u"裁定はできません。"_s;
    }
    void resignAndArbitration()
    {
        QFETCH(bool, resign);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QVERIFY(started());
        MailGameArgs args;
        args.notice = MailGameScreenState::kHitNotice;
        QVERIFY(openRead(args));
        const char* suffix = resign ? "/resign" : "/arbitration";
        // A refusal is recognised by the word false in its body and sent with 409; the other
        // scripted answer goes out with 200.
        if (!answer.isEmpty())
            _mail.service->faults().script(path(suffix),
                                           Fault::answerWith(answer.contains("false") ? 409 : 200, answer));
        _mail.clock->advance(3'000);
        resign ? _state->_doResign() : _state->_doArbitration();
        QCOMPARE(_dialog.asks.last().seconds, resign ? 10 : 30);
        // Twenty seconds go by in the open dialog, longer than the 10 s shown for a resignation,
        // and still the 3 s from its opening are reported. The scripted dialog does not answer by
        // itself when the countdown is over.
        _mail.clock->advance(20'000);
        _dialog.answer(true);
        QVERIFY(QTest::qWaitFor([&] { return count(suffix) == 1 && !d().frozenThinkMs; }));
        QVERIFY(idle());
        QVERIFY(lastBody(suffix) == (Json{{"color", 1}, {"seconds", 3}}));
        QCOMPARE(d().message, message);
        // Only the rows answered by the service carry a result, and without one the board must not
        // count as finished.
        QCOMPARE(_state->_finished(), answer.isEmpty());
        QCOMPARE(d().notice, answer.contains("false") ? MailGameScreenState::kHitNotice : QString());
    }

    // The start's message counts every revealed move and the automatic ones; the stones
    // choose the sentence, and a point off the board marks nothing.
    void startMessages_data()
    {
        // The revealed column holds a list of moves when scripted is true and otherwise a complete
        // reply. The point off the board is sent as a reply, past the service's own script.
        QTest::addColumn<QByteArray>("revealed");
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("passNotice");
        QTest::newRow("one move") << QByteArray(R"([{"color":2,"x":3,"y":3}])") << true
                                  << u"相手の着手を公開（1手）。考慮時間開始。"_s << 0;
        QTest::newRow("three with one automatic")
            << QByteArray(R"([{"color":2,"x":3,"y":3},{"color":1,"x":4,"y":4,"auto":true},{"color":2,"x":5,"y":5}])")
            << true << u"相手の着手を公開（3手・うち自動応手1手）。考慮時間開始。"_s << 0;
        // The sentence about revealed moves needs a stone. A pass alone gives the plain one and
        // sets the notice for colour 2, while 0 in this column stands for no notice.
        QTest::newRow("only a pass") << QByteArray(R"([{"color":2,"x":null,"y":null}])") << true << u"開始しました"_s
                                     << 2;
        // x = 40 lies outside the 9 by 9 board, so the move gives neither a mark nor a clip and is
        // not counted in the message.
        QTest::newRow("off the board") << QByteArray(R"({"ok":true,"revealed":[{"color":2,"x":40,"y":3}]})") << false
                                       << u"開始しました"_s << 0;
    }
    void startMessages()
    {
        QFETCH(QByteArray, revealed);
        QFETCH(bool, scripted);
        QFETCH(QString, message);
        QFETCH(int, passNotice);
        if (scripted)
            games().script().revealOnStart(_game, kvjson::parse(QByteArrayView(revealed)));
        else
            _mail.service->faults().script(path("/start"), Fault::answerWith(200, revealed));
        QVERIFY(openRead());
        _sound->commands.clear();
        _state->_start();
        QVERIFY(QTest::qWaitFor([&] { return !d().message.isEmpty(); }));
        QCOMPARE(d().message, message);
        QCOMPARE(d().passNoticeColour.value_or(0), passNotice);
        // One clip sounds for any number of revealed stones. The beginning of the message tells
        // the rows with stones from the others.
        QCOMPARE(_sound->clips().size(), message.startsWith(u"相手"_s) ? 1 : 0);
        // The notice holds the think clock back for 3 s. It then starts from 0, so the time spent
        // reading the notice is not charged to the member.
        if (passNotice) {
            QVERIFY(!_state->thinkClock().isRunning());
            _mail.clock->advance(3'000);
            QVERIFY(!d().passNoticeColour);
            QVERIFY(_state->thinkClock().isRunning());
            QCOMPARE(_state->thinkClock().elapsedMs(), 0);
        }
    }

    // [終了] and a back request by the board's state.
    void exits_data()
    {
        QTest::addColumn<QByteArray>("stage");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("exitOn");
        QTest::addColumn<bool>("backAllowed");
        QTest::addColumn<QString>("row");
        QTest::newRow("awaiting the start") << QByteArray("{}") << false << true << true << QString();
        // The one row that holds the member: the turn was started and its time is running, so
        // neither the exit nor a back request is open until a decision is made.
        QTest::newRow("the started turn") << QByteArray("{}") << true << false << false << QString();
        QTest::newRow("the opponent's turn") << QByteArray(R"({"moves":[[2,2]]})") << false << true << true << QString();
        QTest::newRow("finished") << QByteArray(R"({"status":"finished","result":{"reason":"resign","winner":"white"}})")
                                  << false << true << true << QString();
        QTest::newRow("negotiating") << QByteArray(R"({"moves":[[-1,-1],[-1,-1]]})") << false << true << true
                                     << QString();
    }
    void exits()
    {
        QFETCH(QByteArray, stage);
        QFETCH(bool, start);
        QFETCH(bool, exitOn);
        QFETCH(bool, backAllowed);
        QVERIFY(games().stage(_game, kvjson::parse(QByteArrayView(stage))));
        if (start)
            QVERIFY(started());
        QVERIFY(openRead());
        QCOMPARE(_state->_exitOn(), exitOn);
        QCOMPARE(_state->_backPopAllowed(), backAllowed);
        QVERIFY(CloseGuard::reasons().isEmpty());
        // With nothing decided there is nothing to queue, so the board may be left but hands back
        // no row.
        if (exitOn) {
            const MailGameScreenState::Exit exit = _state->_exitScreen();
            QVERIFY(exit.leave);
            QVERIFY(!exit.row);
        }
    }
    // A confirmed endgame proposal: [終了] closes the endgame clock and hands back its row;
    // the window close asks meanwhile.
    void confirmedProposal()
    {
        QVERIFY(stage(R"({"moves":[[-1,-1],[-1,-1]]})"));
        // Laid over the snapshot the service sends. Two passes alone give a plain negotiation,
        // which the exits rows allow to be left without a row; this member turns it into a
        // proposal that must be handed back.
        games().script().overlay(_game, Json{{"eg_mail_pending", 1}});
        QVERIFY(openRead());
        QVERIFY(_state->_negotiating());
        QVERIFY(!_state->_backPopAllowed());
        QCOMPARE(CloseGuard::reasons(), QList<CloseReason>{CloseReason::mailDraft});
        const MailGameScreenState::Exit exit = _state->_exitScreen();
        QVERIFY(exit.leave && exit.row && exit.row->endgame);
        QCOMPARE(exit.row->seconds, 0);
        QVERIFY(!exit.row->anticipation);
        QVERIFY(QTest::qWaitFor([&] { return count("/endgame_close") == 1; }));
        // Leaving by the exit has already closed the endgame clock once, and dispose() sends the
        // close again, which makes two requests. It also withdraws the close reason that held the
        // window.
        _state->dispose();
        QVERIFY(QTest::qWaitFor([&] { return count("/endgame_close") == 2; }));
        QVERIFY(CloseGuard::reasons().isEmpty());
    }

    // A queued row restored at the first snapshot, once.
    void rowRestore_data()
    {
        QTest::addColumn<QByteArray>("stage");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("message");
        QTest::newRow("a pass row") << QByteArray("{}") << true << -1 << true << QString();
        QTest::newRow("a move row") << QByteArray("{}") << false << 4 << true << QString();
        // After two moves it is black's turn, but (4,4) is taken. In the next row the point is
        // free and it is white's turn. Either way the row no longer fits and is dropped with the
        // same message.
        QTest::newRow("an occupied point") << QByteArray(R"({"moves":[[4,4],[5,5]]})") << false << 4 << false
                                           << MailGameScreenState::kChangedRow;
        QTest::newRow("the opponent's turn") << QByteArray(R"({"moves":[[2,2]]})") << false << 4 << false
                                             << MailGameScreenState::kChangedRow;
    }
    void rowRestore()
    {
        QFETCH(QByteArray, stage);
        QFETCH(bool, pass);
        QFETCH(int, x);
        QFETCH(bool, pending);
        QFETCH(QString, message);
        QVERIFY(games().stage(_game, kvjson::parse(QByteArrayView(stage))));
        // x serves as both coordinates, so 4 means the point (4,4). The 42 are the seconds the row
        // was queued with, and its two lines have to come back unchanged.
        MailMoveDraft row{_game, 1, x, x, 42, pass, false, MailLines{{{3, 3}, {5, 3}}, {{6, 6}, {2, 6}}}, kGsOther};
        MailGameArgs args;
        args.draft = row;
        QVERIFY(openRead(args));
        QCOMPARE(d().message, message);
        // Set even when the row was dropped, so a row that did not fit is not tried again at a
        // later reload.
        QVERIFY(d().rowRestored);
        QCOMPARE(d().pendingPass || d().pendingMove, pending);
        QCOMPARE(d().antEditing, pending);
        if (!pending)
            return;
        QCOMPARE(d().pendingSeconds, 42);
        QCOMPARE(d().pendingLines, row.anticipation);
        QCOMPARE(d().antSlots.size(), 2);
        // The seconds of a restored decision are settled, so the clock must not run while it is
        // pending.
        QVERIFY(!_state->thinkClock().isRunning());
        // While the lines are being edited the exit is refused and its message points to the
        // panel; otherwise unfinished lines could leave with the row.
        QCOMPARE(_state->_exitScreen().leave, false);  // the editor is open
        QCOMPARE(d().message, u"想定図の作成中です（パネルの[終了]で作成を終えてください）"_s);
        QVERIFY(reload());
        QCOMPARE(d().pendingSeconds, 42);  // dealt with once
    }

    // The line-drop note shows after a reload in which the allowance went down.
    void lineDrop()
    {
        QVERIFY(openRead());
        QVERIFY(!d().lineDropShown);
        // The first reload with 100 shows the note, the second finds 100 again and hides it, and
        // 90 brings it back. The comparison is with the reload before and not with the limit: at
        // the second step 100 is still below 120.
        const QList<std::pair<int, bool>> steps{{100, true}, {100, false}, {90, true}};
        for (const auto& [left, shown] : steps) {
            games().script().overlay(_game, Json{{"line_drop", Json{{"black", left}, {"white", 120}, {"limit", 120}}}});
            QVERIFY(reload());
            QCOMPARE(d().lineDropShown, shown);
        }
    }

    // The think clock: from 0 at the started turn, on across reloads, stopped while a
    // decision is pending; the shown seconds and the press's seconds.
    void thinkClock()
    {
        QVERIFY(openRead());
        QVERIFY(!_state->thinkClock().isRunning());  // the start is awaited
        QVERIFY(started());
        QVERIFY(reload());
        QCOMPARE(d().thinkGeneration, std::optional<int>(0));
        // The reload after 2.5 s must not restart the clock. Fractions are dropped, so 2 is shown.
        _mail.clock->advance(2'500);
        QVERIFY(reload());
        QCOMPARE(_state->_thinkSec(), 2);
        QCOMPARE(_state->_shownThinkSec(), 2);
        _state->notePress();
        // The clock reaches 6.0 s and the press, made at 2.5 s, is 3500 ms old. That still counts
        // as fresh, so 2 stays. One more millisecond makes it stale, and the seconds at the
        // release become 6, while the display follows only once the press has ended.
        _mail.clock->advance(3'500);
        QCOMPARE(_state->_thinkSecAtDown(), 2);  // fresh: the seconds at the press
        QCOMPARE(_state->_shownThinkSec(), 2);
        _mail.clock->advance(1);
        QCOMPARE(_state->_thinkSecAtDown(), 6);  // stale: the seconds now
        _state->endPress();
        QCOMPARE(_state->_shownThinkSec(), 6);
    }
    // The press limit: a move pressed while time was left is never reported with the
    // whole allowance.
    void pressLimit_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("pressMs");
        QTest::addColumn<int>("reported");
        QTest::newRow("within the allowance") << 25 << qint64(20'000) << 25;
        // No main time and one period of 30 s give an allowance of 30. The press at 29.0 s came in
        // time, so 30 is brought down to 29. In the next row the press came at 30.0 s with nothing
        // left, and 31 stands.
        QTest::newRow("reached after the press") << 30 << qint64(29'000) << 29;
        QTest::newRow("pressed after the allowance") << 31 << qint64(30'000) << 31;
    }
    void pressLimit()
    {
        QFETCH(int, seconds);
        QFETCH(qint64, pressMs);
        QFETCH(int, reported);
        QVERIFY(stage(R"({"clock":{"black":{"main":0,"periods":1},"consider_sec":30}})"));
        QVERIFY(openRead());
        QCOMPARE(_state->_limitAtStart(seconds, pressMs), reported);
        // Without a press there is nothing to measure against, and the seconds pass through
        // unchanged.
        QCOMPARE(_state->_limitAtStart(seconds, std::nullopt), seconds);
    }

    // The byo-yomi start is heard once per game and colour in a run; an unlimited game is
    // silent and reports nothing.
    void voice()
    {
        // Main time 0 puts black into the periods at once, so the entry is due within the first
        // 200 ms.
        QVERIFY(stage(R"({"clock":{"black":{"main":0,"periods":3},"consider_sec":30}})"));
        QVERIFY(started());
        QVERIFY(openRead());
        _mail.clock->advance(200);
        const QStringList first = _sound->clips();
        QVERIFY2(first.contains(kGsByoyomiEntry), qPrintable(first.join(u',')));
        // The new state knows nothing of the old one, yet the entry stays silent, because the
        // record is kept outside the states. init() clears it between tests.
        _state.reset();
        _sound->commands.clear();
        QVERIFY(openRead());
        _mail.clock->advance(200);
        QVERIFY(!_sound->clips().contains(kGsByoyomiEntry));
        // Twenty seconds into the period the seconds are heard.
        _mail.clock->advance(20'000);
        QVERIFY(!_sound->clips().isEmpty());
    }
    void unlimitedSilence()
    {
        QVERIFY(stage(R"({"clock":{"black":{"main":-1,"periods":0},"consider_sec":30,"time_method":"unlimited"}})"));
        QVERIFY(started());
        QVERIFY(openRead());
        _sound->commands.clear();
        // The condition is always true, so this simply lets 40 s pass. A timed game would have
        // sent four line beats in that time.
        QVERIFY(advanceUntil(40'000, [] { return true; }));
        QVERIFY(idle());
        QVERIFY(_sound->clips().isEmpty());
        QCOMPARE(count("/timeout"), 0);
        QVERIFY(games().script().calls(_game, u"beat"_s).isEmpty());
    }

    // The time-out report: its success, a refusal after the server ended the game on
    // time, silent retries of lost answers, and giving up after ten refusals.
    void timeout_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("reported") << u"ok"_s;
        QTest::newRow("ended on time meanwhile") << u"ended"_s;
        QTest::newRow("no answer") << u"dropped"_s;
        QTest::newRow("ten refusals") << u"refused"_s;
    }
    void timeout()
    {
        QFETCH(QString, how);
        // Five seconds of main time with no periods and no extra seconds: the time is up at
        // exactly 5 s.
        QVERIFY(stage(R"({"clock":{"black":{"main":5,"periods":0},"consider_sec":0}})"));
        QVERIFY(started());
        if (how == u"ended"_s)
            games().script().refuseTimeout(_game, u"時間切れの処理は済んでいます。"_s, 1, true);
        if (how == u"refused"_s)
            games().script().refuseTimeout(_game, u"まだ時間があります。"_s, 10);
        // Three answers that are not JSON are lost on the way, so the fourth report is the first
        // to get through.
        if (how == u"dropped"_s)
            _mail.service->faults().script(path("/timeout"), Fault::answerWith(200, "<html/>"), 3);
        QVERIFY(openRead());
        _sound->commands.clear();
        if (how == u"refused"_s) {
            // The first report goes out at 5 s and the refusals are followed by one try per
            // second. Nine more seconds bring the count to ten, after which the state gives up and
            // says so.
            QVERIFY(advanceUntil(5'000, [&] { return count("/timeout") == 1; }));
            QVERIFY(advanceUntil(9'000, [&] { return d().message == kGsGiveUpLine; }));
            QCOMPARE(count("/timeout"), 10);
            QVERIFY(advanceUntil(5'000, [&] { return idle(); }));
            QCOMPARE(count("/timeout"), 10);  // nothing more this turn
            QVERIFY(!_state->_finished());
            return;
        }
        // Each lost answer costs one second before the next try, so three of them move the end
        // from 5 s to 8 s. Nothing is shown about them in between.
        QVERIFY(advanceUntil(5'000 + (how == u"dropped"_s ? 3'000 : 0), [&] { return d().message == kGsTimedOutLine; }));
        QVERIFY(idle());
        QCOMPARE(count("/timeout"), how == u"dropped"_s ? 4 : 1);
        QCOMPARE(lastBody("/timeout")["seconds"].get<int>() >= 5, true);
        QVERIFY(_state->_finished());
        QVERIFY(d().timeoutSettled);
        const QStringList heard = _sound->clips();
        QVERIFY(heard.contains(KvSound::time(0)));
        // Three more seconds are enough for further tries. Neither a new report nor a new clip may
        // come once the matter is settled.
        QVERIFY(advanceUntil(3'000, [&] { return idle(); }));
        QCOMPARE(count("/timeout"), how == u"dropped"_s ? 4 : 1);
        QCOMPARE(_sound->clips(), heard);  // announced once
    }

    // The line beat every 10 s of a timed game in play; the endgame beat every 30 s and
    // endgame_open at every reload while negotiating a timed game; the countdown stops at 0.
    void beats()
    {
        QVERIFY(openRead());
        // Stops 100 ms short of the first beat to show that none comes early. The clock has not
        // moved before, so the recorded times are exactly 10,000 and 20,000 ms.
        _mail.clock->advance(9'900);
        QVERIFY(idle());
        QVERIFY(games().script().calls(_game, u"beat"_s).isEmpty());
        _mail.clock->advance(100);
        QVERIFY(QTest::qWaitFor([&] { return games().script().calls(_game, u"beat"_s).size() == 1; }));
        _mail.clock->advance(10'000);
        QVERIFY(QTest::qWaitFor([&] { return games().script().calls(_game, u"beat"_s).size() == 2; }));
        const QList<MailGameScript::Call> beats = games().script().calls(_game, u"beat"_s);
        QCOMPARE(beats.first().ms, 10'000);
        QCOMPARE(beats.last().ms, 20'000);
        QCOMPARE(beats.first().colour, 1);
    }
    void endgameClock()
    {
        QVERIFY(stage(R"({"moves":[[-1,-1],[-1,-1]]})"));
        games().script().setEgRemaining(_game, 3);
        QVERIFY(openRead());
        QCOMPARE(count("/endgame_open"), 1);
        QCOMPARE(d().egRemaining, std::optional<int>(3));
        QVERIFY(!d().egWindowKey.isEmpty());
        QVERIFY(reload());
        QCOMPARE(count("/endgame_open"), 2);
        // Five seconds pass with three remaining, and the countdown must stay at 0 and not go to
        // -2.
        _mail.clock->advance(5'000);
        QCOMPARE(d().egRemaining, std::optional<int>(0));
        // The new value reaches the state only with the next answer. The 5 s and these 25 s make
        // up the 30 s of the endgame beat, which sends the third request after those of the
        // opening and the reload.
        games().script().setEgRemaining(_game, 100);
        _mail.clock->advance(25'000);
        QVERIFY(QTest::qWaitFor([&] { return count("/endgame_open") == 3; }));
        QCOMPARE(games().script().calls(_game, u"endgame_open"_s).last().ms, 30'000);
        QVERIFY(QTest::qWaitFor([&] { return d().egRemaining == 100; }));
        QVERIFY(idle());
        QVERIFY(games().script().calls(_game, u"beat"_s).isEmpty());  // no line beat while negotiating
        _state->dispose();
        QVERIFY(QTest::qWaitFor([&] { return count("/endgame_close") == 1; }));
    }
    void untimedEndgame()
    {
        QVERIFY(stage(R"({"moves":[[-1,-1],[-1,-1]],"clock":{"time_method":"unlimited"}})"));
        QVERIFY(openRead());
        // Sixty seconds would hold two endgame beats in a timed game. The count of 0 also shows
        // that the opening sent no request for the endgame clock.
        _mail.clock->advance(60'000);
        QVERIFY(idle());
        QCOMPARE(count("/endgame_open"), 0);
    }

    // The stop-pass notice once, for the opponent's stopping pass.
    void stopPassNotice()
    {
        QVERIFY(stage(R"({"moves":[[-1,-1],[-1,-1]]})"));
        games().script().overlay(_game, Json{{"stop_pass_by", 2}});
        QVERIFY(openRead());
        QCOMPARE(d().passNoticeColour, std::optional<int>(2));
        QVERIFY(_state->passNoticeTimerRunning());
        _mail.clock->advance(3'000);
        QVERIFY(!d().passNoticeColour);
        // The service still names the stopping pass in the new snapshot, but the notice was
        // already shown and must not come back.
        QVERIFY(reload());
        QVERIFY(!d().passNoticeColour);
    }
};

KORVANE_TEST(TestMailGameScreenState)
#include "test_mail_game_screen_state.moc"
