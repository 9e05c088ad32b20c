#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/dialog_probe.h"
#include "support/pointer_ground.h"
#include "support/test_registry.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/game_room_board.h"
#include "ui/mail/mail_game_info_panel.h"
#include "ui/mail/mail_game_screen.h"
#include "ui/mail/mail_pass_notice.h"
#include "util/app/url_opener.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include "mail_page_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <cctype>
#include <memory>

using namespace Qt::StringLiterals;

// The board's page against the local service: its bar, its lines and buttons by the
// state of the turn, the countdown, and what [終了] and a back request hand back.
class TestMailGameScreen : public QObject {
    Q_OBJECT
private:
    MailPageFixture f;
    QPointer<MailGameScreen> _screen;
    std::optional<Pending<std::optional<MailMoveDraft>>> _result;

    QPushButton* button(const QString& name) const { return _screen->findChild<QPushButton*>(name); }
    const MailGameScreenState::Data& d() const { return _screen->state().data(); }
    bool stage(const char* json) { return f.service->mailGames().stage(f.game, kvjson::parse(QByteArrayView(json))); }
    bool started()
    {
        const auto start = awaitOutcome(f.client->start(f.game, 1));
        return start && start->ok();
    }
    // The body's size: the navigator less the title bar.
    void bodySize(QSize body)
    {
        f.navigator->resize(body.width(), body.height() + _screen->findChild<KvAppBar*>()->height());
        QApplication::processEvents();
    }
    // A press on the board's point held `ms` in the tick loop's steps, then let go.
    void holdOnBoard(Pt point, qint64 ms)
    {
        GameRoomBoard* board = _screen->board();
        const QPoint at = board->centreOf(point).toPoint();
        QTest::mousePress(board, Qt::LeftButton, {}, at);
        for (qint64 t = 0; t < ms; t += MailGameScreenState::kPressLoopMs)
            f.clock->advance(MailGameScreenState::kPressLoopMs);
        QTest::mouseRelease(board, Qt::LeftButton, {}, at);
    }
    bool open()
    {
        MailGameArgs args;
        args.client = f.client.get();
        args.gameId = f.game;
        args.myName = u"太郎"_s;
        args.opponentName = u"次郎"_s;
        args.roomKind = u"free"_s;
        _screen = new MailGameScreen(args);
        _result = f.navigator->push(static_cast<KvPageOf<MailMoveDraft>*>(_screen.data()));
        return QTest::qWaitFor([&] { return !_screen->state().data().rankLabels.isEmpty(); });
    }

private slots:
    void init() { QVERIFY(f.start(9, u"free"_s, {760, 560})); }
    void cleanup()
    {
        _result.reset();
        f.stop();
    }

    // Awaiting the start: 対局開始 alone; pressed, the turn's actions, 裁定 never in a free
    // game; a decided move: [終了] hands it back, a back request does nothing before.
    void aTurnHandedBack()
    {
        QVERIFY(open());
        QCOMPARE(_screen->findChild<KvAppBar*>()->title(), u"コルヴァン － メール対局：太郎（黒番）"_s);
        QVERIFY(button(u"対局開始"_s)->isEnabled());
        QVERIFY(!button(u"パス"_s));
        f.shot("mail_game_awaiting_start.png");
        button(u"対局開始"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return d().message == u"開始しました"_s; }));
        QVERIFY(!button(u"対局開始"_s));
        QVERIFY(button(u"パス"_s)->isEnabled());
        QVERIFY(!button(u"裁定"_s)->isEnabled());
        QVERIFY(!button(u"終了"_s)->isEnabled());
        QVERIFY(!f.navigator->maybePop());

        _screen->state()._decideMove(Pt{4, 4}, 0, std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return bool(_screen->state().data().pendingMove); }));
        QVERIFY(button(u"終了"_s)->isEnabled());
        QVERIFY(!button(u"パス"_s)->isEnabled());
        QVERIFY(!f.navigator->maybePop());
        f.shot("mail_game_pending_move.png");
        button(u"終了"_s)->click();
        const auto row = awaitOutcome(*_result);
        QVERIFY(row && row->ok() && row->value());
        QCOMPARE(row->value()->kind(), u"move"_s);
        QCOMPARE(row->value()->x, 4);
        QCOMPARE(f.navigator->pages().size(), 1);
    }

    // The pass's countdown sits in the window; いいえ sends nothing.
    void passCountdown()
    {
        QVERIFY(f.service->mailGames().stage(f.game, Json::object()));
        QVERIFY(awaitOutcome(f.client->start(f.game, 1)));
        QVERIFY(open());
        button(u"パス"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return openDialog(f.navigator.get()); }));
        QVERIFY(shownTexts(openDialog(f.navigator.get())).contains(u"着手パスになります。よろしいですか？"_s));
        QVERIFY(pressDialogButton(f.navigator.get(), u"いいえ(N)"_s));
        QVERIFY(QTest::qWaitFor([&] { return !_screen->state().data().frozenThinkMs; }));
        QCOMPARE(f.service->faults().count(u"/api/mail/games/%1/pass_if_hit"_s.arg(f.game)), 0);
        QVERIFY(!_screen->state().data().pendingPass);
    }

    // The voice switch flips the announcer.
    void voiceSwitch()
    {
        QVERIFY(open());
        auto* voice = _screen->findChild<KvAppBar*>()->findChildren<QToolButton*>().first();
        QCOMPARE(voice->toolTip(), u"音声"_s);
        voice->click();
        QVERIFY(!_screen->state().announcer().enabled);
        voice->click();
        QVERIFY(_screen->state().announcer().enabled);
    }

    // The bar's white buttons stay on a dark ground under the pointer, where a light
    // panel would hide them.
    void barButtonsReadUnderThePointer()
    {
        QVERIFY(open());
        auto* bar = _screen->findChild<KvAppBar*>();
        const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 2);
        for (QToolButton* button : buttons) {
            const QColor ground = groundUnderPointer(bar, button);
            QVERIFY2(ground.isValid() && ground.lightnessF() < 0.3, qPrintable(button->toolTip() + u" "_s + ground.name()));
        }
    }

    // A held press on the board reaches the move through the real board: the stone shows
    // under the press, and the decided move is pending after the release.
    void aHeldPressDecidesTheMove()
    {
        QVERIFY(started());
        QVERIFY(open());
        GameRoomBoard* board = _screen->board();
        const QPoint at = board->centreOf(Pt{4, 4}).toPoint();
        QTest::mousePress(board, Qt::LeftButton, {}, at);
        f.clock->advance(400);
        QVERIFY(board->scene().ghost == std::optional<Pt>(Pt{4, 4}));
        QCOMPARE(board->scene().ghostOpacity, std::optional<int>(50));
        f.shot("mail_game_held_press.png");
        QTest::mouseRelease(board, Qt::LeftButton, {}, at);
        QVERIFY(!board->scene().ghost);
        QVERIFY(QTest::qWaitFor([&] { return bool(d().pendingMove); }));
        QCOMPARE(board->scene().view.board.at(4 + 9 * 4), 1);
        QCOMPARE(board->scene().view.lastIndex, 4 + 9 * 4);
        QVERIFY(button(u"終了"_s)->isEnabled());
    }

    // Mounted, the editor opens from its panel, presses on the board build its line and
    // its numbers stand over the board, wide and narrow.
    void theEditorMounted()
    {
        QVERIFY(started());
        QVERIFY(open());
        holdOnBoard({4, 4}, 400);
        QVERIFY(QTest::qWaitFor([&] { return bool(d().pendingMove); }));
        QTest::mouseClick(button(u"ant:想定図作成"_s), Qt::LeftButton);
        QVERIFY(d().antEditing);
        GameRoomBoard* board = _screen->board();
        const QList<Pt> line{{3, 3}, {5, 5}, {3, 5}, {5, 3}};
        for (const Pt& p : line)
            QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(p).toPoint());
        QCOMPARE(d().currentLine, line);
        QCOMPARE(board->scene().view.board.at(3 + 9 * 5), 2);
        QVERIFY(board->overlayShown());
        QTest::mouseClick(button(u"ant:保存"_s), Qt::LeftButton);
        QCOMPARE(d().antSlots.size(), 1);
        f.shot("mail_game_wide_editor.png");
        bodySize(QSize(600, 700));
        f.shot("mail_game_narrow_editor.png");
    }

    // Mounted, the negotiation tools show while negotiating, a press on the board marks a
    // stone, and the computed figure shows with its seki.
    void theEndgameMounted()
    {
        QVERIFY(stage(R"({"board":[1,0,2,0,0,0,0,0,0, 0,2,0,0,0,0,0,0,0, 2,0,0,0,0,0,0,0,0,)"
                      R"(0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,)"
                      R"(0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],"status":"negotiation"})"));
        QVERIFY(open());
        QTRY_VERIFY(!_screen->findChild<QWidget*>(u"mailNegotiationSlot"_s)->isHidden());
        GameRoomBoard* board = _screen->board();
        QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(Pt{1, 1}).toPoint());
        QTRY_COMPARE(board->scene().view.dead, QSet<int>{10});
        QTest::mouseClick(board, Qt::LeftButton, {}, board->centreOf(Pt{1, 1}).toPoint());
        QTRY_COMPARE(board->scene().view.dead, QSet<int>{});
        QVERIFY(awaitOutcome(_screen->state()._egAct(u"propose"_s)));
        MailAnticipationClient other(f.service->mailBase());
        QVERIFY(awaitOutcome(other.login(u"次郎"_s, u"pw"_s)));
        QVERIFY(awaitOutcome(other.endgame(f.game, u"propose"_s, 2)));
        QVERIFY(awaitOutcome(_screen->state()._refresh()));
        QTRY_COMPARE(board->scene().view.seki, QSet<int>{0});
        f.shot("mail_game_wide_endgame.png");
        bodySize(QSize(600, 700));
        f.shot("mail_game_narrow_endgame.png");
    }

    // The pass notice covers the board and takes its presses: a tap hides it and starts
    // no move.
    void thePassNoticeTakesThePresses()
    {
        QVERIFY(started());
        QVERIFY(open());
        _screen->state()._showPassNotice(2);
        QApplication::processEvents();
        MailPassNotice* notice = _screen->passNotice();
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->colour(), 2);
        GameRoomBoard* board = _screen->board();
        const QPoint at = board->centreOf(Pt{4, 4}).toPoint();
        QCOMPARE(board->childAt(at), notice);
        QCOMPARE(_screen->shownLines().value(1).text, u"相手方はパスしました（この間は考慮時間に入りません）"_s);
        f.shot("mail_game_pass_notice.png");
        QTest::mousePress(notice, Qt::LeftButton, {}, at);
        QTest::mouseRelease(notice, Qt::LeftButton, {}, at);
        QVERIFY(!notice->isVisible());
        QVERIFY(!_screen->state().attempt());
        QVERIFY(!_screen->state().pointerId());
    }

    // Wide: the board on the left, the side panel 36 % wide within 300..560 with its parts
    // top to bottom; below 740: the board square on top (its side from the body less 16
    // each way: the larger of the height less 164 and 200, at most the width) and the
    // parts in the vertical order under it.
    void theLayouts_data()
    {
        QTest::addColumn<QSize>("body");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("order");
        // The anticipation panel stands last in either column.
        const QStringList wide{u"mailTopSlot"_s, u"mailProgressSlot"_s, u"mailMessageSlot"_s, u"mailToolSlot"_s,
                               u"mailAnticipationSlot"_s};
        const QStringList narrow{u"mailToolSlot"_s, u"mailMessageSlot"_s, u"mailProgressSlot"_s, u"mailTopSlot"_s,
                                 u"mailAnticipationSlot"_s};
        QTest::newRow("wide, 760") << QSize(760, 520) << false << 300 << wide;
        QTest::newRow("wide, 740") << QSize(740, 600) << false << 300 << wide;
        QTest::newRow("wide, 1800") << QSize(1800, 700) << false << 560 << wide;
        QTest::newRow("narrow, 739") << QSize(739, 600) << true << 420 << narrow;
        QTest::newRow("narrow, 600 × 500") << QSize(600, 500) << true << 320 << narrow;
        QTest::newRow("narrow, 600 × 300") << QSize(600, 300) << true << 200 << narrow;
        QTest::newRow("narrow, 700 × 704") << QSize(700, 704) << true << 524 << narrow;
        QTest::newRow("narrow and tall, 600 × 1100") << QSize(600, 1100) << true << 584 << narrow;
    }
    void theLayouts()
    {
        QFETCH(QSize, body);
        QFETCH(bool, vertical);
        QFETCH(int, side);
        QFETCH(QStringList, order);
        QVERIFY(started());
        QVERIFY(open());
        bodySize(body);
        QCOMPARE(_screen->vertical(), vertical);
        auto* scroll = _screen->findChild<QScrollArea*>();
        QRect board = _screen->board()->geometry();
        if (vertical) {
            QCOMPARE(board, QRect((body.width() - side) / 2, 8, side, side));
            QCOMPARE(scroll->geometry(), QRect(8, 8 + side + 4, body.width() - 16, body.height() - 8 - side - 4 - 8));
        } else {
            QCOMPARE(scroll->width(), side);
            QCOMPARE(board.left(), 8);
            QVERIFY(board.right() < scroll->geometry().left() - 8);
        }
        QStringList shown;
        QList<QWidget*> parts;
        for (const QString& name : order)
            parts << _screen->findChild<QWidget*>(name);
        std::sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* part : parts)
            shown << part->objectName();
        QCOMPARE(shown, order);
        QVERIFY(_screen->findChild<QWidget*>(u"mailNegotiationSlot"_s)->isHidden());
        QVERIFY(!_screen->findChild<QWidget*>(u"mailAnticipationSlot"_s)->isHidden());
        QByteArray tag = QTest::currentDataTag();
        for (char& c : tag)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        f.shot(("mail_game_turn_" + tag + ".png").constData());
    }

    // On the member's turn only the member's column and the strip's clock run; each
    // second changes cells in place; the message box says who thinks, in red.
    void thePanelsDuringATurn()
    {
        QVERIFY(stage(R"({"clock":{"black":{"main":600,"periods":5},"white":{"main":600,"periods":5},)"
                      R"("consider_sec":30}})"));
        QVERIFY(started());
        QVERIFY(open());
        MailGameInfoPanel* info = _screen->infoPanel();
        QCOMPARE(info->cell(u"持時間"_s, 1)->text(), u"10:00 分"_s);
        const int builds = info->builds();
        for (int i = 0; i < 65; ++i)
            f.clock->advance(1000);
        QCOMPARE(info->cell(u"持時間"_s, 1)->text(), u"08:55 分"_s);
        QCOMPARE(info->cell(u"持時間"_s, 2)->text(), u"10:00 分"_s);
        QCOMPARE(info->builds(), builds);
        QCOMPARE(_screen->progressText(), u"01:05"_s);
        QCOMPARE(_screen->shownLines().value(0),
                 (game_view_parts::GvMsgLine{u"黒の考慮中です。"_s, 0xFFF44336, false}));
        _screen->selectTopTab(1);
        QApplication::processEvents();
        QVERIFY(_screen->condPanel()->isVisible());
        QCOMPARE(_screen->condPanel()->rows().value(1).value, u"6.5"_s);
        _screen->selectTopTab(0);
        QApplication::processEvents();
        QVERIFY(info->isVisible());
    }

    // The support mail: nothing shown after a launch, the address in a snack when the
    // mail program cannot be started.
    void theSupportMailSnack()
    {
        QVERIFY(open());
        bool answer = true;
        int asked = 0;
        const BrowserLauncher before = setBrowserLauncher([&](const QUrl&) {
            ++asked;
            return Pending<bool>::resolved(answer);
        });
        button(u"〒"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return asked == 1; }));
        QApplication::processEvents();
        QVERIFY(f.navigator->snackBar()->currentText().isEmpty());
        answer = false;
        button(u"〒"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.navigator->snackBar()->currentText().isEmpty(); }));
        QCOMPARE(f.navigator->snackBar()->currentText(), u"メールソフトを起動できませんでした。宛先：support@localhost"_s);
        setBrowserLauncher(before);
        QVERIFY(!button(u"収納"_s)->isEnabled());
        QVERIFY(!button(u"↑↓"_s)->isEnabled());
    }

    // Back from the settings the board is painted anew: the image board chosen there
    // shows on a 19-line game.
    void repaintedAfterTheSettings()
    {
        QVERIFY(stage(R"({"size":19})"));
        QVERIFY(open());
        QVERIFY(!_screen->board()->scene().image);
        button(u"設定"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return f.navigator->pages().size() == 3; }));
        gEnvSettings().boardStone = 1;
        f.navigator->pop();
        QVERIFY(QTest::qWaitFor([&] { return _screen->board()->scene().image; }));
        gEnvSettings() = GameEnvSettings();
    }
};

KORVANE_TEST(TestMailGameScreen)
#include "test_mail_game_screen.moc"
