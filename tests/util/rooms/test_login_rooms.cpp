/*
 * Pins down the name lists and choices of login_rooms: which texts count as mail categories or
 * selectable net rooms, which room a stored text presets, which room a member type starts with,
 * and which net room a mail result leads back to. Except for tenRooms, each test reads its rows
 * from the slot of the same name ending in _data, and Qt Test runs it once per row.
 */
#include "support/test_registry.h"
#include "util/rooms/login_rooms.h"

#include <QTest>

class TestLoginRooms : public QObject {
    Q_OBJECT
private slots:
    void tenRooms()
    {
        // Three categories and seven net rooms make the ten of the test's name, so adding or
        // dropping a room has to change these numbers too.
        QCOMPARE(login_rooms::mailCategories().size(), 3);
        QCOMPARE(login_rooms::netRoomsSelectable().size(), 7);
        QVERIFY(login_rooms::isMailCategory(QStringLiteral("交遊メール対局")));
        QVERIFY(!login_rooms::isMailCategory(QStringLiteral("交遊対局室")));
        QVERIFY(login_rooms::netRoomSelectable(QStringLiteral("タイトル棋戦")));
        // This room is no net room to select, though defaultByMemberType expects it as the default
        // of mail_member: a default need not pass netRoomSelectable.
        QVERIFY(!login_rooms::netRoomSelectable(QStringLiteral("ルカノランキング戦")));
        // Compared as texts: no trimming, no aliases.
        QVERIFY(!login_rooms::netRoomSelectable(QStringLiteral(" 公式対局室")));
    }

    void preset_data()
    {
        // Optional, so that nothing stored and an empty text stay two cases; both must end at
        // 公式対局室, as must a name no longer in use.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("room");
        QTest::newRow("nothing stored") << std::optional<QString>() << "公式対局室";
        QTest::newRow("a mail room") << std::optional<QString>("自由メール対局") << "自由メール対局";
        QTest::newRow("a real-time room") << std::optional<QString>("指導対局室") << "指導対局室";
        QTest::newRow("an older room name") << std::optional<QString>("メール対局室") << "公式対局室";
        QTest::newRow("empty") << std::optional<QString>("") << "公式対局室";
    }
    void preset()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, room);
        QCOMPARE(login_rooms::presetRoom(stored), room);
    }

    void defaultByMemberType_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("room");
        QTest::newRow("free") << std::optional<QString>("free") << "自由対局室";
        QTest::newRow("mail_member") << std::optional<QString>("mail_member") << "ルカノランキング戦";
        QTest::newRow("porume_member") << std::optional<QString>("porume_member") << "ぽるめ対局室";
        QTest::newRow("regular") << std::optional<QString>("regular") << "公式対局室";
        // A type without a room of its own gets the same room as no type at all.
        QTest::newRow("kids") << std::optional<QString>("kids") << "公式対局室";
        QTest::newRow("none") << std::optional<QString>() << "公式対局室";
    }
    void defaultByMemberType()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, room);
        QCOMPARE(login_rooms::defaultRoomOf(type), room);
    }

    void mailReturn_data()
    {
        QTest::addColumn<std::optional<QString>>("result");
        QTest::addColumn<std::optional<QString>>("room");
        QTest::newRow("a real-time room") << std::optional<QString>("交遊対局室") << std::optional<QString>("交遊対局室");
        // A mail room or an unknown text gives no room here, not the fallback that presetRoom
        // would give.
        QTest::newRow("a mail room") << std::optional<QString>("ルカノランキング戦") << std::optional<QString>();
        QTest::newRow("another text") << std::optional<QString>("どこか") << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    }
    void mailReturn()
    {
        QFETCH(std::optional<QString>, result);
        QFETCH(std::optional<QString>, room);
        QCOMPARE(login_rooms::mailReturnNetRoom(result), room);
    }
};

KORVANE_TEST(TestLoginRooms)
#include "test_login_rooms.moc"
