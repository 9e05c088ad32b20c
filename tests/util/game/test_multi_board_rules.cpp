/*
 * Checks the rules behind a screen of several boards: which rooms qualify, when the spread display
 * is allowed and how its grid is sized, which board auto play turns to, and how remaining time is
 * counted. The rules are free functions over plain values, so the slots need no screen and run
 * independently. Only autoSwitch is driven by a table; its seconds are given directly rather than
 * computed through remainSeconds.
 */
#include "support/test_registry.h"
#include "util/game/multi_board_rules.h"

#include <QTest>

using multi_board_screen::autoPlaySwitchIndex;

class TestMultiBoardRules : public QObject {
    Q_OBJECT
private slots:
    void multiGameRooms()
    {
        // The id goes into the failure message because the loop shares one check. A failure leaves
        // the slot at once, so later ids are then not tried.
        for (const int id : {0, 2, 3, 5, 6})
            QVERIFY2(multi_board_screen::isMultiGameRoomId(id), qPrintable(QString::number(id)));
        for (const int id : {1, 4, 7, 8, 9, 10, 99})
            QVERIFY2(!multi_board_screen::isMultiGameRoomId(id), qPrintable(QString::number(id)));
        QVERIFY(!multi_board_screen::isMultiGameRoomId(std::nullopt));
    }

    // Three conditions must hold together: a first argument of 2 rather than 1, an accepted
    // membership, and a width of at least 900. Each refusal below breaks just one of them.
    void spread()
    {
        QVERIFY(multi_board_screen::spreadMemberOk("regular"));
        QVERIFY(multi_board_screen::spreadMemberOk("special"));
        QVERIFY(multi_board_screen::spreadMemberOk("pro"));
        QVERIFY(!multi_board_screen::spreadMemberOk("free"));
        QVERIFY(!multi_board_screen::spreadMemberOk("kids"));
        QVERIFY(multi_board_screen::spreadAllowed(2, "regular", 900));
        QVERIFY(!multi_board_screen::spreadAllowed(1, "regular", 1200));
        QVERIFY(!multi_board_screen::spreadAllowed(2, "regular", 899));
        QVERIFY(!multi_board_screen::spreadAllowed(2, "free", 1200));
        // The reason depends on membership and width alone. A missing reason therefore does not
        // prove that spreadAllowed is true, since that also looks at its first argument.
        QCOMPARE(multi_board_screen::spreadBlockReason("free", 1200),
                 std::optional<QString>(QStringLiteral("分散表示は正会員の機能です。")));
        QCOMPARE(multi_board_screen::spreadBlockReason("regular", 800),
                 std::optional<QString>(QStringLiteral("分散表示は横幅900ピクセル以上の画面で利用できます。")));
        QCOMPARE(multi_board_screen::spreadBlockReason("regular", 900), std::nullopt);
        // Boards fill two columns and rows round up, so 3 boards need 2 rows with one cell left
        // over.
        QCOMPARE(multi_board_screen::spreadColumns(1), 1);
        QCOMPARE(multi_board_screen::spreadColumns(2), 2);
        QCOMPARE(multi_board_screen::spreadRows(2), 1);
        QCOMPARE(multi_board_screen::spreadRows(3), 2);
        QCOMPARE(multi_board_screen::spreadRows(4), 2);
    }

    void autoSwitch_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<bool>>("myTurn");
        QTest::addColumn<QList<qint64>>("remaining");
        QTest::addColumn<int>("target");  // -1: none
        // A shown board that waits for the player is kept, even though the other has only 10
        // seconds against 500.
        QTest::newRow("shown board waits for me") << 0 << QList<bool>{true, true} << QList<qint64>{500, 10} << -1;
        // At 40 against 40 the first one found must stay, so only a strictly smaller time may
        // replace it.
        QTest::newRow("two others, equal time: lower index")
            << 0 << QList<bool>{false, true, true} << QList<qint64>{9, 40, 40} << 1;
        QTest::newRow("the one with less time") << 0 << QList<bool>{false, true, true} << QList<qint64>{9, 40, 39} << 2;
        QTest::newRow("no other turn") << 1 << QList<bool>{false, false} << QList<qint64>{1, 1} << -1;
        // Index 5 names no board in a list of two, so it cannot hold the view; the rule has to
        // check the range before reading the list.
        QTest::newRow("index out of range") << 5 << QList<bool>{false, true} << QList<qint64>{1, 1} << 1;
        QTest::newRow("a game without a state counts as long")
            << 2 << QList<bool>{true, true, false}
            << QList<qint64>{multi_board_screen::kNoStateSeconds, 100, 1} << 1;
    }
    void autoSwitch()
    {
        QFETCH(int, current);
        QFETCH(QList<bool>, myTurn);
        QFETCH(QList<qint64>, remaining);
        QFETCH(int, target);
        const std::optional<int> got = autoPlaySwitchIndex(current, myTurn, remaining);
        QCOMPARE(got.value_or(-1), target);
    }

    // The period count includes the running one, so 3 periods with 20 seconds left give 100 + 20 +
    // 60 = 180. With no periods, the count less one must stop at 0 instead of taking off 30. In
    // the NHK case the 30 plays no part: 10 + 180 = 190.
    void remaining()
    {
        // Main time, the running period's rest, and the periods after it.
        QCOMPARE(multi_board_screen::remainSeconds(100, 3, 20, false, 0, 30), 100 + 20 + 2 * 30);
        // No period below zero.
        QCOMPARE(multi_board_screen::remainSeconds(0, 0, std::nullopt, false, 0, 30), 0);
        // Under NHK every unit counts, of the thinking unit's length.
        QCOMPARE(multi_board_screen::remainSeconds(0, 3, 10, true, 60, 30), 10 + 3 * 60);
    }

    // With 1 as the last argument, 10'000 still holds and 10'001 does not, which are differences
    // of 9'999 and 10'000. If either optional is empty nothing is held, however small the number.
    void studyHold()
    {
        const std::optional<QString> target = QStringLiteral("12");
        QVERIFY(multi_board_screen::multiAutoSwitchHeld350(target, 10'000, 1));
        QVERIFY(!multi_board_screen::multiAutoSwitchHeld350(target, 10'001, 1));
        QVERIFY(!multi_board_screen::multiAutoSwitchHeld350(std::nullopt, 5, 1));
        QVERIFY(!multi_board_screen::multiAutoSwitchHeld350(target, 5, std::nullopt));
    }

    // Either a higher number (5 against 4) or a changed status is enough; equal numbers with equal
    // statuses are no activity.
    void activity()
    {
        QVERIFY(multi_board_screen::boardActivity(5, 4, "playing", "playing"));
        QVERIFY(!multi_board_screen::boardActivity(4, 4, "playing", "playing"));
        QVERIFY(multi_board_screen::boardActivity(4, 4, "playing", "finished"));
        QVERIFY(!multi_board_screen::boardActivity(4, 4, "finished", "finished"));
    }
};

KORVANE_TEST(TestMultiBoardRules)
#include "test_multi_board_rules.moc"
