#include "messages/result_msg.h"
#include "net/game/game_room.h"
#include "net/game/realtime_client.h"
#include "support/dialog_probe.h"
#include "support/room_rig.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/game/game_room_board.h"
#include "ui/game/realtime_game_screen.h"
#include "util/json/json.h"
#include "util/store/kifu_save_once.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

namespace {

const QString kEgJointGuide = u"両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s;
const QString kEgStopped = u"対局停止になりました。両者による共同終局案作成です。2分経過は、白方独自の終局案作成になります。"_s;
const QString kEgWaitOther = u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s;

}  // namespace

// The whole endgame in the real game room: the member (black) against the service's
// scripted seat in white's chair, which answers each step as the test tells it. The
// screen stands on a page, so its countdown dialogs open as they do in the program.
class TestRealtimeGameEndgame : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RoomRig> _rig;
    std::unique_ptr<KvNavigator> _navigator;
    RealtimeGameScreen* _screen = nullptr;

    bool open(const GameSetup& setup = RoomRig::nineLines())
    {
        _rig = std::make_unique<RoomRig>(1, setup);
        if (!_rig->ready())
            return false;
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(1100, 780);
        auto* page = new KvPage;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        RealtimeGameArgs args;
        args.gameId = _rig->game;
        args.color = 1;
        args.roomName = setup.room == 6 ? u"指導対局室"_s : u"公式対局室"_s;
        args.session = _rig->session.get();
        args.myName = _rig->link.black.name;
        _screen = new RealtimeGameScreen(args);
        layout->addWidget(_screen);
        _navigator->push(page);
        _navigator->show();
        if (!QTest::qWaitForWindowExposed(_navigator.get()))
            return false;
        return until([&] { return _screen->room()._state.has_value(); });
    }

    // Runs the program's clock at its moment and the event loop until `done` holds.
    template <class Predicate>
    bool until(Predicate done, int capMs = 5000)
    {
        QDeadlineTimer deadline(capMs);
        while (!deadline.hasExpired()) {
            _rig->advance(0);
            if (done())
                return true;
            QTest::qWait(5);
        }
        return done();
    }
    // Lets what is due run first (the seat schedules its answers on the next turn of the
    // event loop), then advances the program's clock.
    void advance(qint64 ms)
    {
        QTest::qWait(10);
        _rig->advance(ms);
        QTest::qWait(10);
    }

    const GameRoom& room() const { return _screen->room(); }
    const std::optional<GameState>& state() const { return room()._state; }
    bool egStepIs(const QString& step)
    {
        return until([&] { return state() && state()->endgame && state()->endgame->egState == step; });
    }

    QStringList lines() const
    {
        QStringList texts;
        for (const GvMsgLine& line : _screen->messageLines())
            texts << line.text;
        return texts;
    }
    // The negotiation tools' buttons, "(grey)" after those that may not be pressed.
    QStringList egButtons() const
    {
        QStringList shown;
        if (_screen->negotiationSlot()->isHidden())
            return shown;
        for (QPushButton* b : _screen->negotiationSlot()->findChildren<QPushButton*>())
            if (b->text() != u"自分方"_s && b->text() != u"相手方"_s)
                shown << b->text() + (b->isEnabled() ? QString() : u"(grey)"_s);
        return shown;
    }
    QPushButton* button(QWidget* under, const QString& text) const
    {
        for (QPushButton* b : under->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    // Clicks the button once it is shown and enabled (a rebuilt row shows on the next
    // turn of the event loop).
    bool click(QWidget* under, const QString& text)
    {
        QPushButton* b = nullptr;
        if (!until([&] {
                b = button(under, text);
                return b && b->isEnabled();
            }, 2000))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    bool tool(const QString& text) { return click(_screen->toolSlot(), text); }
    bool egButton(const QString& text) { return click(_screen->negotiationSlot(), text); }
    // The open countdown dialog's question, empty when none is open.
    QString dialogQuestion() const
    {
        KvDialog* dialog = openDialog(_navigator.get());
        if (!dialog)
            return {};
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().startsWith(u"残り "_s) && !label->text().isEmpty())
                return label->text();
        return {};
    }

    GameRoomBoard& board() const { return *_screen->boardArea(); }
    void mouse(QEvent::Type type, Pt point, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at = board().centreOf(point);
        const Qt::MouseButtons down = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, board().mapToGlobal(at), button, down, Qt::NoModifier);
        QApplication::sendEvent(&board(), &event);
    }
    // A stone placed with the press-and-hold guard.
    bool playStone(Pt point, int moveNo)
    {
        mouse(QEvent::MouseButtonPress, point);
        advance(320);
        mouse(QEvent::MouseButtonRelease, point);
        return until([&] { return state() && state()->moveNo == moveNo; });
    }
    // A press on the board during the endgame.
    void tap(Pt point, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, point, button);
        mouse(QEvent::MouseButtonRelease, point, button);
    }

    // Black 2-2, white 6-6, black passes through the confirmation, white passes: joint
    // marking.
    bool toEndgame()
    {
        _rig->whiteSeat->queue(ScriptedSeat::Step::play(6, 6, 1000));
        _rig->whiteSeat->queue(ScriptedSeat::Step::pass(1000));
        if (!playStone(Pt{2, 2}, 1))
            return false;
        advance(1000);
        if (!until([&] { return state()->moveNo == 2; }))
            return false;
        if (!tool(u"パス"_s) || dialogQuestion() != u"着手パスになります。よろしいですか？"_s)
            return false;
        if (!pressDialogButton(_navigator.get(), u"はい(Y)"_s))
            return false;
        if (!until([&] { return state()->moveNo == 3; }))
            return false;
        advance(1000);
        return until([&] { return state()->status == u"negotiation"_s; });
    }

private slots:
    void cleanup()
    {
        _navigator.reset();
        _screen = nullptr;
        _rig.reset();
    }

    // Two passes, joint marking, 完了 from both, the member presents the count, the seat
    // approves it: the game ends and the member's record is saved once.
    void agreedResultSavedOnce()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.downloads()));
        QVERIFY(open());
        QSignalSpy notices(_rig->session.get(), &GameSession::info);
        QVERIFY(toEndgame());
        QCOMPARE(kvjson::toQString(kvjson::dump(_rig->lastFrame(u"pass"_s))),
                 uR"({"type":"pass","elapsed":0,"confirm_elapsed":0})"_s);
        QCOMPARE(lines(), (QStringList{kEgStopped, kEgJointGuide}));
        QCOMPARE(_screen->messageLines()[0].color, 0xFF006400u);
        QCOMPARE(_screen->messageLines()[1].color, 0xFFF44336u);
        QCOMPARE(egButtons(), (QStringList{u"完了"_s, u"独自案作成"_s, u"再開"_s}));
        QVERIFY(button(_screen->negotiationSlot(), u"自分方"_s)->isChecked());
        QVERIFY(!button(_screen->negotiationSlot(), u"相手方"_s)->isEnabled());
        QCOMPARE(_screen->progressText(), u"02:00"_s);

        // The member marks white's stone dead; a right click would act for the opponent.
        tap(Pt{6, 6}, Qt::RightButton);
        QVERIFY(until([&] { return lines().contains(u"共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s); }));
        tap(Pt{6, 6});
        QVERIFY(until([&] { return state()->endgame->dead == QList<int>({60}); }));
        QCOMPARE(kvjson::toQString(kvjson::dump(_rig->lastFrame(u"dead"_s))), uR"({"type":"dead","x":6,"y":6,"own":true})"_s);
        QCOMPARE(lines(), QStringList{kEgJointGuide});

        _rig->whiteSeat->answerEndgame(u"negotiation"_s, Json{{"type", "propose"}}, 3000);
        QVERIFY(egButton(u"完了"_s));
        QVERIFY(until([&] { return state()->endgame->calcPressed.contains(1); }));
        QCOMPARE(lines(), QStringList{kEgWaitOther});
        QCOMPARE(egButtons(), (QStringList{u"訂正"_s, u"独自案作成(grey)"_s, u"再開(grey)"_s}));
        tap(Pt{4, 4});
        QVERIFY(until([&] {
            return lines().contains(u"［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s);
        }));

        advance(3000);
        QVERIFY(egStepIs(u"calculated"_s));
        QCOMPARE(lines(), (QStringList{u"この終局案は黒74目半勝です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。"_s,
                                       u"終局案：黒74目半勝"_s}));
        QCOMPARE(egButtons(), (QStringList{u"再開"_s, u"訂正"_s, u"提示"_s, u"否認"_s}));

        _rig->whiteSeat->answerEndgame(u"proposed"_s, Json{{"type", "admit"}}, 2000);
        QVERIFY(egButton(u"提示"_s));
        QVERIFY(egStepIs(u"proposed"_s));
        QCOMPARE(lines(), (QStringList{u"黒方の終局案は黒74目半勝です。白方の承認または修正案作成です。最大2分間お待ち下さい。"_s,
                                       u"黒終局案：黒81目・白6目半 → 黒74目半勝"_s}));
        QVERIFY(egButtons().isEmpty());

        advance(2000);
        QVERIFY(until([&] { return state()->status == u"finished"_s; }));
        QVERIFY(until([&] { return _rig->session->autoSaved(); }));
        // The result above the session's notice of the saved record.
        QVERIFY(until([&] {
            return lines()
                == (QStringList{u"この対局は黒74目半勝です。おめでとうございます。"_s, u"対局棋譜を自動保存しました。"_s});
        }));
        QVERIFY(_screen->negotiationSlot()->isHidden());
        QVERIFY(KifuSaveOnce::saved(KifuSaveOnce::netKey(_rig->game)));
        const QStringList saved = QDir(box.downloads()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(saved.size(), 3);
        QVERIFY(saved[0].endsWith(u".sgf"_s) && saved[1].endsWith(u"_白終局案.sgf"_s)
                && saved[2].endsWith(u"_黒終局案.sgf"_s));
        advance(1000);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), u"対局棋譜を自動保存しました。"_s);
        QCOMPARE(QDir(box.downloads()).entryList(QDir::Files).size(), 3);
    }

    // The seat denies the member's proposal and corrects it; the member assents, then
    // denies the correction; both decline to resume play, and the final round runs out
    // to the review board.
    void disagreementToTheReviewBoard()
    {
        QVERIFY(open());
        QVERIFY(toEndgame());
        ScriptedSeat& seat = *_rig->whiteSeat;
        seat.answerEndgame(u"negotiation"_s, Json{{"type", "propose"}});
        seat.answerEndgame(u"proposed"_s, Json{{"type", "start_correct"}}, 1000);
        seat.answerEndgame(u"proposed"_s, Json{{"type", "dead"}, {"x", 2}, {"y", 2}, {"own", true}}, 1000);
        seat.answerEndgame(u"proposed"_s, Json{{"type", "correct"}}, 1000);
        seat.answerEndgame(u"calculated"_s, Json{{"type", "confirm"}}, 1000);
        QVERIFY(egButton(u"完了"_s));
        QVERIFY(egStepIs(u"calculated"_s));
        // Nothing marked: all 79 empty points are dame, both stones touch only dame and
        // stand in seki, and the member is told so.
        QCOMPARE(lines(), (QStringList{u"この終局案は白6目半勝です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。"_s,
                                       u"終局案：白6目半勝"_s,
                                       u"セキ石（▲△）が発生しております。間違いの場合は訂正ボタンを押され、関連石から「駄目詰め」、または「死に石指定」を行って下さい。"_s,
                                       u"駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、訂正ボタンを押して駄目詰めを行ってください。"_s}));
        QVERIFY(egButton(u"提示"_s));
        QVERIFY(egStepIs(u"proposed"_s));
        advance(1000);
        QVERIFY(until([&] { return state()->endgame->correcting; }));
        // The proposer still sees its own proposal while it is corrected.
        QCOMPARE(lines(), (QStringList{u"相手方の独自操作による修正案作成です。暫くお待ち下さい。"_s,
                                       u"黒終局案：黒0目・白6目半 → 白6目半勝"_s}));
        QVERIFY(egButtons().isEmpty());
        tap(Pt{4, 4});
        QVERIFY(until([&] { return lines().contains(u"相手方が終局案を確認しています。暫くお待ち下さい。"_s); }));

        advance(1000);
        QVERIFY(until([&] { return state()->endgame->dead == QList<int>({20}); }));
        advance(1000);
        QVERIFY(egStepIs(u"calculated"_s));
        QCOMPARE(lines(), QStringList{kEgWaitOther});
        tap(Pt{4, 4});
        QVERIFY(until([&] { return lines() == (QStringList{kEgWaitOther, kEgWaitOther}); }));
        advance(1000);
        QVERIFY(until([&] { return state()->endgame->egState == u"proposed"_s && state()->endgame->proposer == 2; }));
        QCOMPARE(lines(), QStringList{u"相手方の修正案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。"_s});
        QCOMPARE(egButtons(), (QStringList{u"再開"_s, u"合意"_s, u"不合意"_s}));

        QVERIFY(egButton(u"合意"_s));
        QVERIFY(until([&] { return state()->endgame->assented; }));
        QCOMPARE(lines(), (QStringList{u"この終局案は白87目半勝です。よろしければ承認ボタンを押して下さい。否認、または時間超過の場合は、両者に対し対局再開の要請になります。"_s,
                                       u"白終局案：黒0目・白87目半 → 白87目半勝"_s}));
        QCOMPARE(egButtons(), (QStringList{u"再開"_s, u"否認"_s, u"承認"_s}));

        seat.answerEndgame(u"reopen_request"_s, Json{{"type", "decline_reopen"}}, 5000);
        QVERIFY(egButton(u"否認"_s));
        QVERIFY(egStepIs(u"reopen_request"_s));
        const QString reopenGuide = u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s;
        QCOMPARE(lines(), QStringList{reopenGuide});
        QCOMPARE(_screen->progressText(), u"03:00"_s);
        QVERIFY(egButton(u"拒否"_s));
        QVERIFY(until([&] { return state()->endgame->declined == QList<int>({1}); }));
        QCOMPARE(lines(), (QStringList{reopenGuide, u"対局再開の拒否の意思表示を行いました。相手方の［再開］または［拒否］をお待ち下さい。"_s}));
        QCOMPARE(egButtons(), (QStringList{u"再開(grey)"_s, u"拒否(grey)"_s}));

        advance(5000);
        QVERIFY(egStepIs(u"negotiation"_s));
        QVERIFY(!state()->endgame->canReopen);
        QCOMPARE(egButtons(), (QStringList{u"完了"_s, u"独自案作成"_s}));
        QCOMPARE(_screen->progressText(), u"02:00"_s);
        advance(60'000);
        QCOMPARE(_screen->progressText(), u"01:00"_s);
        advance(60'000);
        QVERIFY(until([&] { return state()->status == u"finished"_s; }));
        QCOMPARE(lines(), QStringList{ResultMsg::ruling()});
    }

    // The seat asks to resume play in the middle of the marking and the member agrees:
    // play goes on with the member to move.
    void reopenInTheMiddle()
    {
        QVERIFY(open());
        QVERIFY(toEndgame());
        _rig->whiteSeat->answerEndgame(u"negotiation"_s, Json{{"type", "reopen"}}, 4000);
        advance(4000);
        QVERIFY(egStepIs(u"reopen_request"_s));
        QCOMPARE(egButtons(), (QStringList{u"再開"_s, u"拒否"_s}));
        QCOMPARE(_screen->messageLines()[0].color, 0xFFF44336u);
        QVERIFY(egButton(u"再開"_s));
        QVERIFY(until([&] { return state()->status == u"playing"_s; }));
        QCOMPARE(state()->turn, 1);
        QCOMPARE(lines(), QStringList{u"対局が再開されました。\n貴方の手番です。"_s});
        QVERIFY(_screen->messageLines()[0].bold);
        QVERIFY(_screen->negotiationSlot()->isHidden());
        QVERIFY(playStone(Pt{4, 4}, 5));
        QCOMPARE(lines(), QStringList{u"白の考慮中です。"_s});
    }

    // The seat offers a game without result: the member is asked in a 30 s countdown and
    // agrees.
    void noResultOfferAgreed()
    {
        GameSetup setup = RoomRig::nineLines();
        setup.room = 6;
        QVERIFY(open(setup));
        QCOMPARE(_rig->whiteSeat->act(Json{{"type", "no_result_offer"}}), std::nullopt);
        QVERIFY(until([&] { return !dialogQuestion().isEmpty(); }));
        QCOMPARE(dialogQuestion(), u"相手方から無勝負の申し出がありました。同意しますか？（同意しない場合は対局を続けます）"_s);
        QVERIFY(pressDialogButton(_navigator.get(), u"はい(Y)"_s));
        QVERIFY(until([&] { return state()->status == u"finished"_s; }));
        QCOMPARE(_rig->frames(u"no_result_accept"_s), 1);
        QCOMPARE(lines(), QStringList{u"この対局は、両者の合意により無勝負です。"_s});
    }

    // The member offers it with 無勝負 and the seat agrees.
    void ownNoResultOfferAgreed()
    {
        GameSetup setup = RoomRig::nineLines();
        setup.room = 6;
        QVERIFY(open(setup));
        QVERIFY(tool(u"無勝負"_s));
        QCOMPARE(dialogQuestion(), u"無勝負を申し出ます。よろしいですか？"_s);
        QVERIFY(pressDialogButton(_navigator.get(), u"はい(Y)"_s));
        QVERIFY(until([&] { return state()->noResultOffer == 1; }));
        QCOMPARE(lines(), QStringList{u"無勝負を申し出ました。相手方の返事を待っています。"_s});
        QVERIFY(std::find(_screen->toolButtons().cbegin(), _screen->toolButtons().cend(),
                          QPair<QString, bool>(u"無勝負"_s, false))
                != _screen->toolButtons().cend());
        QCOMPARE(_rig->whiteSeat->act(Json{{"type", "no_result_accept"}}), std::nullopt);
        QVERIFY(until([&] { return state()->status == u"finished"_s; }));
        QCOMPARE(lines(), QStringList{u"この対局は、両者の合意により無勝負です。"_s});
    }

    // The member's own resign countdown runs out: nothing is resigned, the clock was held
    // for at most 10.5 s and runs again.
    void resignCountdownRunsOut()
    {
        QVERIFY(open());
        advance(2000);
        QVERIFY(until([&] { return _screen->progressText() == u"00:02"_s; }));
        QVERIFY(tool(u"投了"_s));
        QCOMPARE(dialogQuestion(), u"投了になります。よろしいですか？"_s);
        QVERIFY(until([&] { return _rig->frames(u"hold"_s) == 1; }));
        QCOMPARE(kvjson::toQString(kvjson::dump(_rig->lastFrame(u"hold"_s))),
                 uR"({"type":"hold","on":true,"confirm":true,"think_ms":2000,"cap_ms":10500})"_s);
        for (int i = 0; i < 9; ++i)
            advance(1000);
        QCOMPARE(_screen->progressText(), u"00:02"_s);  // frozen while the question is open
        QVERIFY(openDialog(_navigator.get()));
        advance(1000);
        QVERIFY(until([&] { return !openDialog(_navigator.get()); }));
        advance(100);
        QVERIFY(until([&] { return _rig->frames(u"hold"_s) == 2; }));
        QCOMPARE(kvjson::toQString(kvjson::dump(_rig->lastFrame(u"hold"_s))), uR"({"type":"hold","on":false})"_s);
        QCOMPARE(_rig->frames(u"resign"_s), 0);
        QCOMPARE(state()->status, u"playing"_s);
        QVERIFY(until([&] { return _screen->progressText() == u"00:12"_s; }));
    }
};

KORVANE_TEST(TestRealtimeGameEndgame)
#include "test_realtime_game_endgame.moc"
