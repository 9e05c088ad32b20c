/*
 * Checks small lobby rules: the user id to fall back on, the board sizes preferred for a kaikyu
 * value, how match conditions take over such a list, and how often a lesson seat notice may
 * repeat. The size list is the thread between them: sizePriorityFor picks it, and withSizePriority
 * writes it into the conditions or reports that nothing changed. The tests call both separately,
 * with fixed lists.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lobby/lobby_rules.h"

#include <QTest>


class TestLobbyRules : public QObject {
    Q_OBJECT
private slots:
    // An empty id counts as missing, so both cases build the id from the letter u and the number.
    void selfUid()
    {
        QCOMPARE(room_lobby_screen::selfUid(std::nullopt, 42), QStringLiteral("u42"));
        QCOMPARE(room_lobby_screen::selfUid(QString(), 42), QStringLiteral("u42"));
        QCOMPARE(room_lobby_screen::selfUid(QStringLiteral("x9"), 42), QStringLiteral("x9"));
    }

    // The rows stand on both sides of each boundary: 1 to 72, 73 to 108 and 109 to 144 have their
    // own order. 0, 145 and a missing value share the default.
    void sizePriority_data()
    {
        QTest::addColumn<std::optional<qint64>>("kaikyu");
        QTest::addColumn<QList<int>>("priority");
        QTest::newRow("not on the roster") << std::optional<qint64>() << QList<int>{19, 13, 9};
        QTest::newRow("0") << std::optional<qint64>(0) << QList<int>{19, 13, 9};
        QTest::newRow("1") << std::optional<qint64>(1) << QList<int>{19, 19, 19};
        QTest::newRow("72") << std::optional<qint64>(72) << QList<int>{19, 19, 19};
        QTest::newRow("73") << std::optional<qint64>(73) << QList<int>{13, 19, 9};
        QTest::newRow("108") << std::optional<qint64>(108) << QList<int>{13, 19, 9};
        QTest::newRow("109") << std::optional<qint64>(109) << QList<int>{9, 13, 19};
        QTest::newRow("144") << std::optional<qint64>(144) << QList<int>{9, 13, 19};
        QTest::newRow("145") << std::optional<qint64>(145) << QList<int>{19, 13, 9};
    }
    void sizePriority()
    {
        QFETCH(std::optional<qint64>, kaikyu);
        QFETCH(QList<int>, priority);
        QCOMPARE(room_lobby_screen::sizePriorityFor(kaikyu), priority);
    }

    // The first size becomes size, and three equal sizes mean designate while differing ones mean
    // prefer. Unrelated keys such as komi are kept, and the exact dump also fixes the key order.
    void conditionsTakeThePriority()
    {
        const Json conds = Json{{"size", 19}, {"size_mode", "prefer"}, {"size_priority", {19, 13, 9}}, {"komi", 6}};
        const std::optional<Json> designate = room_lobby_screen::withSizePriority(conds, {19, 19, 19});
        QVERIFY(designate);
        QCOMPARE(kvjson::dump(*designate),
                 std::string(R"({"size":19,"size_mode":"designate","size_priority":[19,19,19],"komi":6})"));
        const std::optional<Json> prefer = room_lobby_screen::withSizePriority(conds, {13, 19, 9});
        QVERIFY(prefer);
        QCOMPARE(kvjson::dump(*prefer),
                 std::string(R"({"size":13,"size_mode":"prefer","size_priority":[13,19,9],"komi":6})"));
        // The same sizes in the same order: nothing to change or send.
        QVERIFY(!room_lobby_screen::withSizePriority(conds, {19, 13, 9}));
        // Applying the same list to its own result gives nullopt, so repeating the call cannot
        // cause endless updates.
        QVERIFY(!room_lobby_screen::withSizePriority(*prefer, {13, 19, 9}));
        // Sizes written as reals count as the same numbers.
        QVERIFY(!room_lobby_screen::withSizePriority(Json{{"size_priority", {19.0, 13.0, 9.0}}}, {19, 13, 9}));
    }

    // Each held value differs from a list of exactly three numbers, so it has to be replaced. The
    // four entries begin with the right three, which catches a comparison that ignores the length.
    void brokenPrioritiesAreReplaced_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("missing") << QByteArray("{}");
        QTest::newRow("two entries") << QByteArray(R"({"size_priority":[19,13]})");
        QTest::newRow("four entries") << QByteArray(R"({"size_priority":[19,13,9,9]})");
        QTest::newRow("texts") << QByteArray(R"({"size_priority":["19","13","9"]})");
        QTest::newRow("not a list") << QByteArray(R"({"size_priority":19})");
    }
    void brokenPrioritiesAreReplaced()
    {
        QFETCH(QByteArray, held);
        const std::optional<Json> changed = room_lobby_screen::withSizePriority(kvjson::parse(QByteArrayView(held)), {19, 13, 9});
        QVERIFY(changed);
        QCOMPARE(kvjson::dump((*changed)["size_priority"]), std::string("[19,13,9]"));
        QCOMPARE(kvjson::dump((*changed)["size"]), std::string("19"));
        QCOMPARE(kvjson::dump((*changed)["size_mode"]), std::string(R"("prefer")"));
    }

    // The first notice is always due. After one at 1000 the next has to wait a full 30000: 30999
    // is 29999 later and too early, 31000 is just enough.
    void lessonSeatNotices()
    {
        QVERIFY(room_lobby_screen::lessonSeatNoticeDue(std::nullopt, 0));
        QVERIFY(!room_lobby_screen::lessonSeatNoticeDue(1000, 11000));
        QVERIFY(!room_lobby_screen::lessonSeatNoticeDue(1000, 30999));
        QVERIFY(room_lobby_screen::lessonSeatNoticeDue(1000, 31000));
    }
};

KORVANE_TEST(TestLobbyRules)
#include "test_lobby_rules.moc"
