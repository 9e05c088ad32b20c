/*
 * Checks the layout and result-view rules of game_view_parts with tables of edge values. Each test
 * slot has a partner ending in _data: Qt Test runs the partner first, then calls the slot once per
 * row, and QFETCH reads that row's columns by name. The rules get plain values, so no window is
 * built and no row depends on another. The rows sit on both sides of a threshold, or feed infinity
 * and NaN where a layout may have no finite size.
 */
#include "support/test_registry.h"
#include "util/game/game_view_rules.h"

#include <QTest>

#include <limits>

namespace {

// Infinity exceeds every finite threshold, so a "smaller than" rule must answer false for it.
constexpr qreal kUnbounded = std::numeric_limits<qreal>::infinity();
// Ordered comparisons with NaN are false. A rule written as width < 740 therefore gives false,
// while !(width >= 740) would give true and fail the row.
const qreal kNotANumber = std::numeric_limits<qreal>::quiet_NaN();

}  // namespace

class TestGameViewRules : public QObject {
    Q_OBJECT
private slots:
    // The threshold is exclusive and unrounded: 739.9 is still vertical, 740 is not. Compact
    // overrides the width, so even 300 gives false.
    void verticalLayout_data()
    {
        // Streamed values must have exactly the column's type: 739.0 fits qreal, while 739 would
        // be an int and stop the test.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("739") << 739.0 << false << true;
        QTest::newRow("739.9") << 739.9 << false << true;
        QTest::newRow("740") << 740.0 << false << false;
        QTest::newRow("unbounded") << kUnbounded << false << false;
        QTest::newRow("not a number") << kNotANumber << false << false;
        QTest::newRow("compact") << 300.0 << true << false;
    }
    void verticalLayout()
    {
        QFETCH(qreal, width);
        QFETCH(bool, compact);
        QFETCH(bool, vertical);
        QCOMPARE(game_view_parts::gvUseVerticalLayout348(width, compact), vertical);
    }

    void panelScroll_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("559") << 559.0 << false << true;
        QTest::newRow("560") << 560.0 << false << false;
        QTest::newRow("unbounded") << kUnbounded << false << false;
        QTest::newRow("compact") << 100.0 << true << false;
    }
    void panelScroll()
    {
        QFETCH(qreal, height);
        QFETCH(bool, compact);
        QFETCH(bool, scrolls);
        QCOMPARE(game_view_parts::gvPanelNeedsScroll348(height, compact), scrolls);
    }

    // A need of 0 never asks for scrolling, because no height of 0 or more lies below it.
    void chatScroll_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("need");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("below the need") << 599.0 << 600.0 << false << true;
        QTest::newRow("at the need") << 600.0 << 600.0 << false << false;
        QTest::newRow("no need noted") << 100.0 << 0.0 << false << false;
        QTest::newRow("unbounded") << kUnbounded << 600.0 << false << false;
        QTest::newRow("compact") << 100.0 << 600.0 << true << false;
    }
    void chatScroll()
    {
        QFETCH(qreal, height);
        QFETCH(qreal, need);
        QFETCH(bool, compact);
        QFETCH(bool, scrolls);
        QCOMPARE(game_view_parts::gvChatNeedsScroll3492(height, need, compact), scrolls);
    }

    // The rows fit min(width, max(200, height - 164)), with the result kept at 0 or more. For 400
    // by 500 that is 336; for 400 by 300 the 136 left is raised to 200. Width has the last word:
    // 150 by 100 gives 150, below the minimum of 200.
    void boardSide_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<bool>("extraBar");
        QTest::addColumn<qreal>("side");
        QTest::newRow("height decides") << 400.0 << 500.0 << false << 336.0;
        QTest::newRow("at least 200") << 400.0 << 300.0 << false << 200.0;
        QTest::newRow("narrow") << 150.0 << 100.0 << false << 150.0;
        QTest::newRow("600×500 less 16") << 584.0 << 484.0 << false << 320.0;
        QTest::newRow("600×300 less 16") << 584.0 << 284.0 << false << 200.0;
        QTest::newRow("width decides") << 300.0 << 900.0 << false << 300.0;
        QTest::newRow("unbounded height") << 400.0 << kUnbounded << false << 400.0;
        QTest::newRow("height not a number") << 400.0 << kNotANumber << false << 400.0;
        QTest::newRow("no width") << 0.0 << 500.0 << false << 0.0;
        QTest::newRow("negative width") << -5.0 << 500.0 << false << 0.0;
        // The extra bar takes another 104 from the height: 884 - 164 - 104 = 616, still under the
        // width of 684.
        QTest::newRow("extra bar") << 684.0 << 884.0 << true << 616.0;
        QTest::newRow("extra bar, at least 200") << 684.0 << 400.0 << true << 200.0;
        QTest::newRow("extra bar, unbounded height") << 400.0 << kUnbounded << true << 400.0;
    }
    void boardSide()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(bool, extraBar);
        QFETCH(qreal, side);
        QCOMPARE(game_view_parts::gvVerticalBoardSide348(width, height, extraBar), side);
        // Leaving out the third argument must mean the same as passing false.
        if (!extraBar)
            QCOMPARE(game_view_parts::gvVerticalBoardSide348(width, height), side);
    }

    // Both texts have to match: a settled game with another reason, or the right reason while
    // still proposed, gives false.
    void settledResultView_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("view");
        QTest::newRow("agreed") << "settled" << "双方合意" << true;
        QTest::newRow("settled otherwise") << "settled" << "時間切れ" << false;
        QTest::newRow("still proposed") << "proposed" << "双方合意" << false;
    }
    void settledResultView()
    {
        QFETCH(QString, state);
        QFETCH(QString, reason);
        QFETCH(bool, view);
        QCOMPARE(game_view_parts::egSettledResultView(state, reason), view);
    }
};

KORVANE_TEST(TestGameViewRules)
#include "test_game_view_rules.moc"
