/*
 * Checks what a study passes on when the user leaves it for the AI board, the replay or an SGF
 * export. Most cases open a real review page on the navigator that init() builds anew, set it up
 * through its state or by clicks, then look at the navigator's current page or its open dialog.
 * The joint AI case needs no page: it builds bare states and catches the board's arguments in a
 * hook.
 */
#include "net/ai/kv_ai_pro_kentou.h"
#include "net/ai/kv_ai_state.h"
#include "review_fixture.h"
#include "study_page_fixture.h"
#include "support/dialog_probe.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/frame/kv_navigator.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "util/async/manual_clock.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Twelve moves on 9 lines in reading order from (0, 0), every other row.
QList<Json> handoffGame()
{
    // The row is 2 * (i / 9), so i = 0 to 8 fill row 0 and i = 9 to 11 land on (0, 2), (1, 2) and
    // (2, 2). No point repeats, and the rows from 3 down stay free for taps.
    QList<Json> maps;
    for (int i = 0; i < 12; ++i)
        maps.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", i % 9}, {"y", 2 * (i / 9)}});
    return maps;
}

// Id and kind differ from the "1001" and "net" of the joint AI rows, so a wrong choice between gid
// and reference shows up.
KvAiGameRef handoffRef()
{
    return KvAiGameRef{u"2002"_s, u"mail"_s, handoffGame(), 9};
}

}  // namespace

class TestReviewHandoffs : public QObject {
    Q_OBJECT
private:
    // Declared before the navigator, so it is also destroyed after it, in the same order as in
    // cleanup().
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<KvNavigator> _navigator;
    // Becomes null by itself once the page is deleted; study() needs a live page, so open() comes
    // first in a test.
    QPointer<ReviewScreen> _study;

    ReviewScreenState& study() { return _study->state(); }
    KvPage* top() { return _navigator->currentPage(); }

    // Size, board, moves and uid are overwritten here, so a caller sets only the other fields. The
    // 81 zeros are the 9 x 9 points.
    void open(ReviewScreenArgs args)
    {
        args.size = 9;
        args.board = QList<int>(81, 0);
        args.moves = handoffGame();
        args.uid = u"太郎"_s;
        _study = pushReview(*_navigator, *_clock, std::move(args));
        spinEvents();
    }

private slots:
    void init()
    {
        // The fixed time makes the exported file name predictable: 5 March 2026, 09:07 becomes
        // 2026_0305_0907.
        _clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
        KvAiState::reset();
        _navigator = reviewNavigator(QSize(1000, 760));
    }
    void cleanup()
    {
        // The navigator goes before the clock, because its page was opened with that clock.
        _navigator.reset();
        _clock.reset();
    }

    // AI検討 starts at the cursor on the real game, at the last move elsewhere; without a
    // game reference or an API base nothing opens.
    void aiBoard_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("withRef");
        QTest::addColumn<bool>("withBase");
        QTest::addColumn<int>("start");  // -2: nothing opens
        QTest::newRow("real game at move 7") << "R" << true << true << 7;
        QTest::newRow("a reference line") << "v1" << true << true << -1;
        QTest::newRow("a trial line") << "trial" << true << true << -1;
        QTest::newRow("no game reference") << "R" << false << true << -2;
        QTest::newRow("no API base") << "R" << true << false << -2;
    }
    void aiBoard()
    {
        QFETCH(QString, shown);
        QFETCH(bool, withRef);
        QFETCH(bool, withBase);
        QFETCH(int, start);
        ReviewScreenArgs args;
        args.roomLabel = u"自由対局室"_s;
        args.loginToken = u"tok"_s;
        if (withRef)
            args.aiRef = handoffRef();
        if (withBase)
            args.apiBase = u"http://127.0.0.1:9"_s;
        open(args);
        // Set in every row, so the rows that expect -1 also prove that the cursor is not handed
        // over when a line or a trial is shown.
        study()._cursor = 7;
        study()._whiteView = true;
        if (shown == u"v1") {
            // The first variation of a fresh tree gets the id "v1", which the theme below selects.
            study()._sess.tree.addVariation(u"R"_s, {Json::array({"B", 8, 8})}, 3);
            study()._theme = u"v1"_s;
        } else if (shown == u"trial") {
            study()._trialActive = true;
        }
        study()._openAi();
        spinEvents();
        auto* board = qobject_cast<AiBoardScreen*>(top());
        // Both 7 and -1 are start moves the board receives; only -2 means that the study is still
        // the top page, where the cast gives null.
        QCOMPARE(board != nullptr, start > -2);
        if (!board)
            return;
        QCOMPARE(board->args().startMove, start);
        QCOMPARE(board->args().title, u"自由対局室"_s);
        QCOMPARE(board->args().game.gameId, u"2002"_s);
        QVERIFY(board->args().whiteView);
        QCOMPARE(board->args().token, std::optional<QString>(u"tok"_s));
        QVERIFY(!board->args().joint);
    }

    // AI（合同） offered by the room: a game of kind "net" named by the gid before "#"
    // without a game reference, the reference itself with one; the board gets the joint
    // AI on the study's link. The diagram page shows no AI（合同） and a disabled 再生.
    void jointAi_data()
    {
        QTest::addColumn<bool>("withRef");
        QTest::addColumn<QString>("gid");
        QTest::addColumn<QString>("wantId");
        QTest::addColumn<QString>("wantKind");
        QTest::newRow("no reference, gid with #") << false << "1001#2" << "1001" << "net";
        QTest::newRow("no reference, plain gid") << false << "1001" << "1001" << "net";
        QTest::newRow("the reference") << true << "1001#2" << "2002" << "mail";
    }
    void jointAi()
    {
        QFETCH(bool, withRef);
        QFETCH(QString, gid);
        QFETCH(QString, wantId);
        QFETCH(QString, wantKind);
        ReviewScreenArgs args;
        args.size = 9;
        args.moves = handoffGame();
        args.gid = gid;
        args.apiBase = u"http://127.0.0.1:9"_s;
        if (withRef)
            args.aiRef = handoffRef();
        // Stays empty until the hook runs, which tells "not opened" from "opened with some
        // arguments".
        std::optional<AiBoardArgs> pushed;
        ReviewScreenHooks hooks;
        hooks.openAi = [&pushed](AiBoardArgs board) { pushed = std::move(board); };
        // The state gets a copy of the arguments, so they can be changed and used again for the
        // diagram page below.
        ReviewScreenState state(args, hooks);
        state._openAiPro();
        QVERIFY(!pushed);  // no room
        state._client = std::make_unique<KentouClient>(u"ws://127.0.0.1:9/kentou"_s);
        state._aiProOn = true;
        // Buttons are found by position: 7 is AI（合同） and 5 is 再生, so a change in the row's order
        // must be followed here.
        QVERIFY(state._opsFirstLine()[7].shown);
        state._openAiPro();
        QVERIFY(pushed);
        QCOMPARE(pushed->game.gameId, wantId);
        QCOMPARE(pushed->game.kind, wantKind);
        QCOMPARE(pushed->game.moves.size(), 12);
        QCOMPARE(pushed->game.size, 9);
        // Compares pointers: the joint AI must use the study's own client, not a second one.
        QVERIFY(pushed->joint && pushed->joint->client() == state._client.get());

        args.diagramPage = true;
        ReviewScreenState page(args, hooks);
        page._aiProOn = true;
        const QList<KtOpsButton> buttons = page._opsFirstLine();
        QVERIFY(!buttons[7].shown);
        QCOMPARE(buttons[5].label, u"再生"_s);
        QVERIFY(!buttons[5].enabled);
        state.dispose();
    }

    // 再生 while a trial line is drawn: the replay shows the real game over the study's
    // own session, and nothing is posted.
    void replay()
    {
        ReviewScreenArgs args;
        args.roomLabel = u"自由対局室"_s;
        open(args);
        // Takes the right to play first, so that the two taps become trial moves.
        study()._acquire();
        study()._onTap(4, 5);
        study()._onTap(5, 5);
        QCOMPARE(study()._trial.size(), 2);
        QTest::mouseClick(studyButton(_study, u"再生"_s), Qt::LeftButton);
        auto* replay = qobject_cast<ReplayScreen*>(top());
        QVERIFY(replay);
        spinEvents();
        // The same session object and not a copy, hence the comparison of addresses.
        QCOMPARE(replay->state().args().session, &study()._sess);
        QVERIFY(!replay->state().args().client);
        QCOMPARE(replay->state().args().title, u"自由対局室"_s);
        QVERIFY(replay->state().args().canTransfer);
        // 12 and not 14: the two trial moves are left out of the replay.
        QCOMPARE(replay->state()._max(), 12);
        QCOMPARE(replay->state()._cursor, 12);
        // Only the root is in the tree, so the trial was not turned into a variation on the way.
        QCOMPARE(study()._sess.tree.nodes().size(), 1);
        QVERIFY(study()._trialActive);
        study().dispose();
    }

    // SGF: the dialog names the file after the time (no room label), shows the record and
    // writes it to the download folder under that name; without the folder only 了解 and
    // コピー show, and コピー puts the record on the clipboard.
    void sgfExport()
    {
        StoreSandbox sandbox;
        // The folder has to exist before the dialog opens, since ダウンロード is offered only with it.
        QVERIFY(QDir().mkpath(sandbox.downloads()));
        open(ReviewScreenArgs());
        // Text beyond ASCII, so the comparison with the file also checks that it was written as
        // UTF-8.
        study()._sess.comments.insert(3, u"好手"_s);
        QTest::mouseClick(studyButton(_study, u"SGF"_s), Qt::LeftButton);
        KvDialog* dialog = openDialog(_navigator.get());
        QVERIFY(dialog);
        QVERIFY(shownTexts(dialog).contains(u"検討の書き出し（SGF FF[4]）"_s));
        QVERIFY(shownTexts(dialog).contains(u"検討_2026_0305_0907.sgf"_s));
        const QString sgf = study().buildKentouSgf();
        QVERIFY(sgf.contains(u"C[好手]"_s));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>()->toPlainText(), sgf);
        QVERIFY(dialogButton(dialog, u"了解"_s) && dialogButton(dialog, u"コピー"_s));
        QVERIFY(pressDialogButton(_navigator.get(), u"ダウンロード"_s));
        const QString path = QDir(sandbox.downloads()).filePath(u"検討_2026_0305_0907.sgf"_s);
        // Waits for the file instead of expecting it as soon as the button is pressed.
        QVERIFY(waitUntil([&] { return QFile::exists(path); }));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), sgf);
        QVERIFY(!openDialog(_navigator.get()));
        study().dispose();
    }
    void sgfWithoutDownloads()
    {
        open(ReviewScreenArgs());
        QTest::mouseClick(studyButton(_study, u"SGF"_s), Qt::LeftButton);
        KvDialog* dialog = openDialog(_navigator.get());
        QVERIFY(dialog);
        QVERIFY(!dialogButton(dialog, u"ダウンロード"_s));
        // Emptied first, so that a record left by an earlier copy cannot satisfy the wait below.
        QGuiApplication::clipboard()->clear();
        QVERIFY(pressDialogButton(_navigator.get(), u"コピー"_s));
        QVERIFY(waitUntil([&] { return QGuiApplication::clipboard()->text() == study().buildKentouSgf(); }));
        QVERIFY(!openDialog(_navigator.get()));
        study().dispose();
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output is included after it.
KORVANE_TEST(TestReviewHandoffs)
#include "test_review_handoffs.moc"
