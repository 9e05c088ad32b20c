/*
 * Exercises the 9 by 9 practice board, whose cells hold 0 for empty, 1 for black and 2 for white.
 * Stones get there in two ways: applyMove places at once, while press, move, tick and release go
 * through a move attempt that must first rest for its lag. message() tells of captures, refusals
 * and cancelled presses. In alternate play a move hands over the turn and may set a ko point; free
 * placement uses the chosen colour and does neither. Tests that time a press advance a ManualClock
 * and then call tick.
 */
#include "engine/go_rules.h"
#include "engine/practice_board.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

namespace {

const QString kPracticeKo = QStringLiteral("コウ：すぐには取り返せません");

// Lays stones of one colour in free placement; the board goes back to alternate play.
void practiceLay(PracticeBoard& board, int colour, const QList<Pt>& points)
{
    const bool wasFree = board.freePlace();
    board.setFreePlace(true);
    board.setPlaceColor(colour);
    for (const Pt& p : points)
        board.applyMove(p.x, p.y);
    // Going back to alternate play leaves the message that koRefusedUntilAPass looks for. The laid
    // stones have not moved the turn, so black is still to play.
    board.setFreePlace(wasFree);
}

// A white stone at (1, 1) that black takes at (2, 1) in a ko.
void practiceKoShape(PracticeBoard& board)
{
    practiceLay(board, 1, {{1, 0}, {0, 1}, {1, 2}});
    // White's 1,1 keeps one liberty at 2,1, so it can be laid against three black stones; the
    // other white stones then close round 2,1.
    practiceLay(board, 2, {{1, 1}, {2, 0}, {3, 1}, {2, 2}});
}

int practiceAt(const PracticeBoard& board, int x, int y)
{
    // Rows lie one after another: 2,1 is index 2 + 9 * 1 = 11.
    return board.board().at(x + PracticeBoard::kSize * y);
}

}  // namespace

class TestPracticeBoard : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyBlackToPlayWithThePen()
    {
        const PracticeBoard board(false);
        QCOMPARE(board.board(), QList<int>(81, 0));
        QCOMPARE(board.turn(), 1);
        QCOMPARE(board.koPoint(), -1);
        QCOMPARE(board.lastIndex(), -1);
        QCOMPARE(board.inputMode(), InputMode::pen);
        QCOMPARE(board.message(), QString());
    }

    void captureCountsForTheMover()
    {
        PracticeBoard board(false);
        board.applyMove(1, 0);
        board.applyMove(0, 0);
        QCOMPARE(board.message(), QString());
        // White's corner stone at 0,0 has two neighbours; this move fills the second and takes it.
        board.applyMove(0, 1);
        QCOMPARE(board.message(), QStringLiteral("1子 取りました"));
        QCOMPARE(board.capturesBlack(), 1);
        QCOMPARE(board.capturesWhite(), 0);
        QCOMPARE(practiceAt(board, 0, 0), 0);
        QCOMPARE(board.turn(), 2);
        QCOMPARE(board.lastIndex(), 9);
    }

    void koRefusedUntilAPass()
    {
        PracticeBoard board(false);
        practiceKoShape(board);
        QCOMPARE(board.message(), QStringLiteral("通常の交互着手に戻りました"));
        QCOMPARE(board.turn(), 1);
        board.applyMove(2, 1);
        QCOMPARE(board.message(), QStringLiteral("1子 取りました"));
        QCOMPARE(board.koPoint(), 1 + 9 * 1);
        // White may not take back at once.
        board.applyMove(1, 1);
        QCOMPARE(board.message(), kPracticeKo);
        QCOMPARE(board.turn(), 2);
        QCOMPARE(practiceAt(board, 1, 1), 0);
        // A pass clears the ko point.
        board.pass();
        QCOMPARE(board.message(), QStringLiteral("練習碁盤では終局協議へは進みません（パスは手番の受け渡しのみ）。"));
        QCOMPARE(board.koPoint(), -1);
        QCOMPARE(board.lastIndex(), -1);
        QCOMPARE(board.turn(), 1);
        // The first pass handed the turn from white to black. A second gives it back, so that
        // white can take on the former ko point.
        board.pass();
        board.applyMove(1, 1);
        QCOMPARE(board.message(), QStringLiteral("1子 取りました"));
        QCOMPARE(board.capturesWhite(), 1);
        QCOMPARE(practiceAt(board, 2, 1), 0);
    }

    void refusals()
    {
        PracticeBoard board(false);
        board.applyMove(4, 4);
        board.applyMove(4, 4);
        QCOMPARE(board.message(), QStringLiteral("すでに石があります"));
        QCOMPARE(board.turn(), 2);
        // 9 is one past the last column, as coordinates run from 0 to 8.
        board.applyMove(9, 0);
        QCOMPARE(board.message(), QStringLiteral("盤外"));
    }

    void freePlacement()
    {
        PracticeBoard board(false);
        board.setFreePlace(true);
        QCOMPARE(board.message(),
                 QStringLiteral("自由配置：手番を交互にせず、選んだ色の石を置けます（形を並べる練習用）。オフで通常の交互着手に戻ります。"));
        board.applyMove(0, 1);
        board.applyMove(1, 1);
        QCOMPARE(practiceAt(board, 0, 1), 1);
        QCOMPARE(practiceAt(board, 1, 1), 1);
        QCOMPARE(board.turn(), 1);
        // White's stone in the corner, then black's placement takes it and counts for black.
        board.setPlaceColor(2);
        board.applyMove(0, 0);
        board.setPlaceColor(1);
        board.applyMove(1, 0);
        QCOMPARE(board.message(), QStringLiteral("1子 取りました"));
        QCOMPARE(board.capturesBlack(), 1);
        QCOMPARE(board.koPoint(), -1);
        QCOMPARE(board.turn(), 1);
        // The ko shape laid out by hand leaves no ko point either.
        PracticeBoard ko(false);
        practiceKoShape(ko);
        ko.setFreePlace(true);
        ko.setPlaceColor(1);
        ko.applyMove(2, 1);
        // The same capture sets a ko point in alternate play. Here it sets none, so white may take
        // back with the very next placement.
        QCOMPARE(ko.koPoint(), -1);
        ko.setPlaceColor(2);
        ko.applyMove(1, 1);
        QCOMPARE(ko.message(), QStringLiteral("1子 取りました"));
    }

    void clearKeepsFreePlacement()
    {
        PracticeBoard board(false);
        board.applyMove(4, 4);
        board.applyMove(0, 0);
        board.setFreePlace(true);
        board.setPlaceColor(2);
        board.clear();
        QCOMPARE(board.message(), QStringLiteral("盤をクリアしました。"));
        QCOMPARE(board.board(), QList<int>(81, 0));
        QCOMPARE(board.turn(), 1);
        QCOMPARE(board.lastIndex(), -1);
        // Clearing resets the position and the turn, but not the mode or the chosen colour, which
        // belong to the way stones are entered.
        QVERIFY(board.freePlace());
        QCOMPARE(board.placeColor(), 2);
    }

    void heldThenReleased()
    {
        ManualClock clock;
        PracticeBoard board(false);
        board.press(1, Pt{4, 4}, 0.3);
        QCOMPARE(board.ghostOpacity(), 90);
        QCOMPARE(*board.ghost(), (Pt{4, 4}));
        // The attempt is armed by the tick after the lag, not by the passing of time alone. The
        // ghost goes from 90 to 50 once the point is armed.
        clock.advance(300);
        board.tick();
        QCOMPARE(board.ghostOpacity(), 50);
        board.release(1);
        QVERIFY(!board.attempt());
        QVERIFY(!board.pointerId());
        QCOMPARE(practiceAt(board, 4, 4), 1);
        QCOMPARE(board.turn(), 2);
        QCOMPARE(board.lastIndex(), 40);
    }

    void pressCases_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stone");
        QTest::newRow("released within the lag") << "p 4 4;w 100;u" << "着手キャンセル：タイムラグ未了（誤着防御）" << 0;
        QTest::newRow("held past the limit") << "p 4 4;w 3000" << "着手キャンセル：着手確認時間満了" << 0;
        QTest::newRow("released far away") << "p 4 4;w 100;m 7 7;w 400;u" << "着手キャンセル：周囲8点外でのアップ" << 0;
        QTest::newRow("moved next door") << "p 4 4;w 100;m 5 4;w 400;u" << "" << 1;
        QTest::newRow("moved off the board: nothing changes") << "p 4 4;w 100;m off;w 300;u" << "" << 1;
        QTest::newRow("the system cancelled") << "p 4 4;w 400;c" << "着手キャンセル（入力中断）" << 0;
        QTest::newRow("off the board: ignored") << "p off;w 400;u" << "" << 0;
    }
    void pressCases()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(int, stone);
        ManualClock clock;
        PracticeBoard board(false);
        for (const QString& step : script.split(u';')) {
            // "p 4 4" has three words and gives a point; "p off" has two and gives none, which
            // stands for a pointer beyond the board.
            const QStringList a = step.split(u' ');
            const std::optional<Pt> point =
                a.size() == 3 ? std::optional<Pt>(Pt{a[1].toInt(), a[2].toInt()}) : std::nullopt;
            if (a[0] == u"p")
                board.press(1, point, 0.3);
            else if (a[0] == u"m")
                board.move(1, point);
            else if (a[0] == u"u")
                board.release(1);
            else if (a[0] == u"c")
                board.cancel(1);
            else
                for (int left = a[1].toInt(); left > 0; left -= 16) {
                    // Waits in steps of at most 16 ms with a tick after each. The shorter last
                    // step makes the sum exact: 3000 is 187 * 16 + 8, so the final tick falls
                    // right on the confirmation limit.
                    clock.advance(std::min(16, left));
                    board.tick();
                }
        }
        QCOMPARE(board.message(), message);
        int stones = 0;
        for (int v : board.board())
            stones += v != 0;
        QCOMPARE(stones, stone);
        // Whether released, expired, interrupted or ignored, no press may leave an attempt behind.
        QVERIFY(!board.attempt());
    }

    void occupiedAndSecondPointer()
    {
        ManualClock clock;
        PracticeBoard board(false);
        board.applyMove(4, 4);
        board.press(1, Pt{4, 4}, 0.3);
        QCOMPARE(board.message(), QStringLiteral("すでに石があります"));
        QVERIFY(!board.attempt());
        // The refused press starts no attempt but still holds the pointer id until its release.
        QCOMPARE(board.pointerId(), 1);
        board.release(1);
        QVERIFY(!board.pointerId());

        board.press(1, Pt{2, 2}, 0.3);
        // While pointer 1 is down, the press, move and release of pointer 2 change nothing, and
        // the first attempt goes on.
        board.press(2, Pt{6, 6}, 0.3);
        board.move(2, Pt{6, 5});
        QCOMPARE(board.pointerId(), 1);
        QCOMPARE(board.attempt()->currentPt(), (Pt{2, 2}));
        clock.advance(400);
        board.tick();
        board.release(2);
        QVERIFY(board.attempt());
        board.release(1);
        // The stone is white, since black's move at 4,4 handed over the turn.
        QCOMPARE(practiceAt(board, 2, 2), 2);
        QCOMPARE(practiceAt(board, 6, 6), 0);
    }

    void freePlacementDropsThePress()
    {
        ManualClock clock;
        PracticeBoard board(false);
        board.press(1, Pt{3, 3}, 0.3);
        clock.advance(500);
        // The board gets no clock as an argument, yet its press time follows the ManualClock.
        QCOMPARE(board.pressMs(), 500);
        // Changing the mode drops the press, so a point held in alternate play is not placed under
        // the rules of free placement.
        board.setFreePlace(true);
        QVERIFY(!board.attempt());
        QCOMPARE(board.pressMs(), 0);
        QCOMPARE(board.colourToPlay(), 1);
        board.setPlaceColor(2);
        QCOMPARE(board.colourToPlay(), 2);
        // 3 is no colour, so the earlier choice stays.
        board.setPlaceColor(3);
        QCOMPARE(board.placeColor(), 2);
    }
};

KORVANE_TEST(TestPracticeBoard)
#include "test_practice_board.moc"
