/*
 * Checks that the last room is remembered per member under the trimmed name, and that blank names
 * and empty rooms are neither stored nor returned.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/room_store_stub.h"

#include <QTest>

class TestRoomStoreStub : public QObject {
    Q_OBJECT
private slots:
    void roomUnderTheTrimmedName()
    {
        StoreSandbox box;
        QVERIFY(!room_store_stub::loadLastRoom(QStringLiteral("太郎")));
        room_store_stub::saveLastRoom(QStringLiteral(" 太郎  "), QStringLiteral("交遊メール対局"));
        // Reading the raw key shows that the name was trimmed on saving; the loads below show the
        // same for reading.
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_last_room:太郎")), QStringLiteral("交遊メール対局"));
        QCOMPARE(room_store_stub::loadLastRoom(QStringLiteral("太郎")), QStringLiteral("交遊メール対局"));
        QCOMPARE(room_store_stub::loadLastRoom(QStringLiteral("  太郎")), QStringLiteral("交遊メール対局"));
        QVERIFY(!room_store_stub::loadLastRoom(QStringLiteral("花子")));
    }

    void blankNamesAndEmptyRoomsAreNotKept()
    {
        StoreSandbox box;
        room_store_stub::saveLastRoom(QStringLiteral("   "), QStringLiteral("公式対局室"));
        room_store_stub::saveLastRoom(QStringLiteral("太郎"), QString());
        // Neither call may leave anything in the store file, not even an empty entry.
        QCOMPARE(box.readStore(), QByteArray());
        QVERIFY(!room_store_stub::loadLastRoom(QStringLiteral("  ")));
    }

    void emptyStoredValueReadsAsNone()
    {
        StoreSandbox box;
        // Written straight to the file, because saveLastRoom does not store an empty room.
        QVERIFY(box.writeStore(R"({"kv_last_room:太郎":""})"));
        QVERIFY(!room_store_stub::loadLastRoom(QStringLiteral("太郎")));
    }
};

KORVANE_TEST(TestRoomStoreStub)
#include "test_room_store_stub.moc"
