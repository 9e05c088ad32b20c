#include "support/memory_vault.h"
#include "support/settle.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/cred_store_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QTest>

namespace {

const QString kCredName = QStringLiteral("kv_login_name");
const QString kCredLegacy = QStringLiteral("kv_login_pw");

std::optional<KvCreds> loadedCreds()
{
    std::optional<std::optional<KvCreds>> loaded = settled(cred_store_stub::loadCreds());
    return loaded ? *loaded : std::nullopt;
}

}  // namespace

class TestCredStoreStub : public QObject {
    Q_OBJECT
private slots:
    void savedNameInTheStorePasswordInTheVault()
    {
        StoreSandbox box;
        MemoryVault vault;
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("秘密pw"))), true);
        QCOMPARE(DesktopLocalStorage::value(kCredName), QStringLiteral("太郎"));
        QCOMPARE(vault.password, QStringLiteral("秘密pw"));
        QVERIFY(!box.readStore().contains("秘密pw"));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("秘密pw")}));
    }

    void clearedEverywhere()
    {
        StoreSandbox box;
        MemoryVault vault;
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"old","kv_other":"x"})"));
        vault.password = QStringLiteral("pw");
        QCOMPARE(settled(cred_store_stub::clearCreds()), true);
        QVERIFY(!DesktopLocalStorage::value(kCredName));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_other")), QStringLiteral("x"));
        QVERIFY(!vault.password);
        QVERIFY(!loadedCreds());
    }

    void pairOnlyWithNameAndPassword_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<std::optional<QString>>("vaulted");
        QTest::addColumn<bool>("found");
        QTest::newRow("nothing") << QByteArray() << std::optional<QString>() << false;
        QTest::newRow("name without password") << QByteArray(R"({"kv_login_name":"太郎"})") << std::optional<QString>()
                                               << false;
        QTest::newRow("password without name") << QByteArray("{}") << std::optional<QString>("pw") << false;
        QTest::newRow("empty name") << QByteArray(R"({"kv_login_name":""})") << std::optional<QString>("pw") << false;
        QTest::newRow("empty password counts") << QByteArray(R"({"kv_login_name":"太郎"})") << std::optional<QString>("")
                                               << true;
    }
    void pairOnlyWithNameAndPassword()
    {
        QFETCH(QByteArray, store);
        QFETCH(std::optional<QString>, vaulted);
        QFETCH(bool, found);
        StoreSandbox box;
        MemoryVault vault;
        if (!store.isEmpty())
            QVERIFY(box.writeStore(store));
        vault.password = vaulted;
        QCOMPARE(loadedCreds().has_value(), found);
    }

    void legacyPasswordMovesIntoTheVaultAtTheFirstRead()
    {
        StoreSandbox box;
        MemoryVault vault;
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"古いpw"})"));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("古いpw")}));
        spinEvents();
        QCOMPARE(vault.password, QStringLiteral("古いpw"));
        QVERIFY(!box.readStore().contains("kv_login_pw"));
        QVERIFY(!box.readStore().contains("古いpw"));
        // Read again: from the vault now.
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("古いpw")}));
    }

    void legacyPasswordStaysWithoutAKeyring()
    {
        StoreSandbox box;
        MemoryVault vault;
        vault.available = false;
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"古いpw"})"));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("古いpw")}));
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("新pw"))), false);
        spinEvents();
        QCOMPARE(DesktopLocalStorage::value(kCredLegacy), QStringLiteral("古いpw"));
        QVERIFY(!box.readStore().contains("新pw"));

        // A keyring answers: the next save moves the password in and the key goes.
        vault.available = true;
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("新pw"))), true);
        QCOMPARE(vault.password, QStringLiteral("新pw"));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
    }

    void withoutAKeyringOnlyTheNameIsRemembered()
    {
        StoreSandbox box;
        MemoryVault vault;
        vault.available = false;
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("pw"))), false);
        QCOMPARE(DesktopLocalStorage::value(kCredName), QStringLiteral("太郎"));
        QVERIFY(!box.readStore().contains("\"pw\""));
        QVERIFY(!loadedCreds());
        QCOMPARE(settled(cred_store_stub::clearCreds()), false);
        QVERIFY(!DesktopLocalStorage::value(kCredName));
    }

    void aStaleClearTextCopyGoesWhenTheVaultHasThePassword()
    {
        StoreSandbox box;
        MemoryVault vault;
        vault.password = QStringLiteral("新pw");
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"古いpw"})"));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("新pw")}));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
        QCOMPARE(vault.writes, 0);
    }

    void withoutAnyVaultNothingIsWrittenInTheClear()
    {
        StoreSandbox box;
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("pw"))), false);
        QVERIFY(!box.readStore().contains("\"pw\""));
    }
};

KORVANE_TEST(TestCredStoreStub)
#include "test_cred_store_stub.moc"
