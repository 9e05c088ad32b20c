/*
 * Checks setting, reading and removing single keys through DesktopLocalStorage, each slot in a
 * StoreSandbox of its own whose stored JSON shows what was really written.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/desktop_local_storage.h"

#include <QFileInfo>
#include <QTest>

class TestDesktopLocalStorage : public QObject {
    Q_OBJECT
private slots:
    void setReadAndRemove()
    {
        StoreSandbox box;
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_login_name")));
        DesktopLocalStorage::setValue(QStringLiteral("kv_login_name"), QStringLiteral("太郎"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_chat_font"), QStringLiteral("大"));
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_login_name")), QStringLiteral("太郎"));
        // Removing gives back the value the key held, and nothing when there was none.
        QCOMPARE(DesktopLocalStorage::remove(QStringLiteral("kv_login_name")), QStringLiteral("太郎"));
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_login_name")));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_chat_font":"大"})"));
    }

    void removingAMissingKeyStillRewrites()
    {
        StoreSandbox box;
        // The number under kv_n is not a text and is dropped on reading, so its absence afterwards
        // shows that the store was written again though kv_missing was not in it.
        QVERIFY(box.writeStore(R"({"kv_n":7,"kv_a":"1"})"));
        QVERIFY(!DesktopLocalStorage::remove(QStringLiteral("kv_missing")));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
    }

    void noStoreUnderTheTestRunner()
    {
        StoreSandbox box;
        box.set("KORVANE_TEST_RUNNER", QByteArray("1"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        // The change is dropped rather than kept in memory, as the read below finds nothing.
        QVERIFY(!QFileInfo::exists(box.storeFile()));
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_a")));
        QVERIFY(!DesktopLocalStorage::remove(QStringLiteral("kv_a")));
    }
};

KORVANE_TEST(TestDesktopLocalStorage)
#include "test_desktop_local_storage.moc"
