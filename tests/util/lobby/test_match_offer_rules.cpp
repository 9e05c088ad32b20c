/*
 * Checks the rules behind a match offer: the countdown and its extensions, the values offered for
 * a time row or for komi, and how loosely typed JSON conditions are read. Slots ending in _data
 * fill a table, and QTest runs the slot of the same name once for each row. The other slots call
 * the rules directly. No state passes from one slot to another, so they hold in any order.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lobby/match_offer_rules.h"

#include <QTest>

class TestMatchOfferRules : public QObject {
    Q_OBJECT
private slots:
    void countdown()
    {
        QCOMPARE(room_lobby_screen::offerStartSeconds(60), 60);
        QCOMPARE(room_lobby_screen::offerStartSeconds(1), 1);
        // Zero and negative lengths fall back to 15 seconds, so a countdown never starts already
        // expired.
        QCOMPARE(room_lobby_screen::offerStartSeconds(0), 15);
        QCOMPARE(room_lobby_screen::offerStartSeconds(-5), 15);
        // Padded to two digits but never cut: 9 gives "09" and 120 stays "120".
        QCOMPARE(room_lobby_screen::offerSecondsText(1), QStringLiteral("01"));
        QCOMPARE(room_lobby_screen::offerSecondsText(9), QStringLiteral("09"));
        QCOMPARE(room_lobby_screen::offerSecondsText(60), QStringLiteral("60"));
        QCOMPARE(room_lobby_screen::offerSecondsText(120), QStringLiteral("120"));
        QVERIFY(!room_lobby_screen::offerSecondsUrgent(6));
        // The urgent stage includes 5 itself; 6 is still calm.
        QVERIFY(room_lobby_screen::offerSecondsUrgent(5));
        QCOMPARE(room_lobby_screen::offerExtensionsLeft(true, 2), 2);
        // A negative count is held at 0, and without the permission in the first argument the
        // count is ignored.
        QCOMPARE(room_lobby_screen::offerExtensionsLeft(true, -1), 0);
        QCOMPARE(room_lobby_screen::offerExtensionsLeft(false, 3), 0);
        QCOMPARE(room_lobby_screen::offerExtendLabel(1), QStringLiteral("制限時間延長(60秒)（残1回）"));
    }

    void rowOptions_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QList<qint64>>("options");
        const QList<qint64> mains{600, 900, 1200, 1500, 1800, 2400, 3000, 3600};
        QTest::newRow("no limits") << qint64(600) << QByteArray() << mains;
        QTest::newRow("empty limits") << qint64(600) << QByteArray("[]") << mains;
        // The bounds keep 900 to 1800, and the current 2400 is added although it lies outside, so
        // the present value can still be chosen.
        QTest::newRow("between, current outside")
            << qint64(2400) << QByteArray("[900,1800]") << QList<qint64>{900, 1200, 1500, 1800, 2400};
        QTest::newRow("lower bound only") << qint64(3600) << QByteArray("[3000]") << QList<qint64>{3000, 3600};
        // No listed value lies between 700 and 800, which leaves only the current 700.
        QTest::newRow("to the current alone") << qint64(700) << QByteArray("[700,800]") << QList<qint64>{700};
        // Bounds that are not numbers count as no bounds.
        QTest::newRow("unreadable bounds") << qint64(600) << QByteArray("[null,\"x\"]") << mains;
    }
    void rowOptions()
    {
        QFETCH(qint64, current);
        QFETCH(QByteArray, limits);
        QFETCH(QList<qint64>, options);
        // Empty bytes stand for a missing limits value, passed as a null pointer; "[]" is parsed
        // and passed as a real, empty array.
        const Json parsed = limits.isEmpty() ? Json() : kvjson::parse(QByteArrayView(limits));
        QCOMPARE(room_lobby_screen::offerRowOptions(current, limits.isEmpty() ? nullptr : &parsed,
                                                    {600, 900, 1200, 1500, 1800, 2400, 3000, 3600}),
                 options);
    }

    void rowCurrent()
    {
        const Json conds{{"main_time", 1200}, {"byoyomi", 30.7}, {"think_number", "3"}};
        QCOMPARE(room_lobby_screen::offerRowCurrent(conds, "main_time"), std::optional<qint64>(1200));
        // The fraction is cut off, not rounded: 30.7 gives 30.
        QCOMPARE(room_lobby_screen::offerRowCurrent(conds, "byoyomi"), std::optional<qint64>(30));
        // Without a number the row is left out.
        QCOMPARE(room_lobby_screen::offerRowCurrent(conds, "think_number"), std::nullopt);
        QCOMPARE(room_lobby_screen::offerRowCurrent(conds, "think_time"), std::nullopt);
    }

    void komi()
    {
        // Options run from high to low, and a komi already in the list is not repeated.
        QCOMPARE(room_lobby_screen::offerKomiOptions(6.0),
                 (QList<double>{6.5, 6.0, 3.0, 0.0, -3.0, -6.0, -9.0, -12.0, -15.0}));
        QCOMPARE(room_lobby_screen::offerKomiOptions(7.5).first(), 7.5);
        QCOMPARE(room_lobby_screen::offerKomiOptions(7.5).size(), 10);
        // A komi not in the list goes in at its sorted place: 0.5 follows 6.5, 6.0 and 3.0, so its
        // index is 3.
        QCOMPARE(room_lobby_screen::offerKomiOptions(0.5).indexOf(0.5), 3);
        QCOMPARE(room_lobby_screen::offerKomiText(6.0), QStringLiteral("6.0"));
        QCOMPARE(room_lobby_screen::offerKomiText(-3.0), QStringLiteral("-3.0"));
        QCOMPARE(room_lobby_screen::offerKomiText(6.5), QStringLiteral("6.5"));
        // At least one decimal is shown, and a second one is kept when needed.
        QCOMPARE(room_lobby_screen::offerKomiText(7.25), QStringLiteral("7.25"));
        QCOMPARE(room_lobby_screen::offerKomiText(0.0), QStringLiteral("0.0"));
    }

    void handiDown_data()
    {
        QTest::addColumn<QByteArray>("conds");
        QTest::addColumn<qint64>("down");
        QTest::newRow("absent") << QByteArray("{}") << qint64(0);
        QTest::newRow("integer") << QByteArray(R"({"handi_down":2})") << qint64(2);
        QTest::newRow("real") << QByteArray(R"({"handi_down":2.9})") << qint64(2);
        // Unlike offerRowCurrent, this rule accepts a number written as text, with blanks around
        // it.
        QTest::newRow("text") << QByteArray(R"({"handi_down":" 3 "})") << qint64(3);
        QTest::newRow("bad text") << QByteArray(R"({"handi_down":"two"})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"handi_down":null})") << qint64(0);
        // 1e300 does not fit in a qint64, so it gives 0 instead of being converted.
        QTest::newRow("huge real") << QByteArray(R"({"handi_down":1e300})") << qint64(0);
    }
    void handiDown()
    {
        QFETCH(QByteArray, conds);
        QFETCH(qint64, down);
        QCOMPARE(room_lobby_screen::offerHandiDown(kvjson::parse(QByteArrayView(conds))), down);
    }
};

KORVANE_TEST(TestMatchOfferRules)
#include "test_match_offer_rules.moc"
