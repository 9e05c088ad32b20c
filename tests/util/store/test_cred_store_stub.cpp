/*
 * Tests how login credentials are split: the name goes into the local store, the password only
 * into the vault, and a clear-text password left in the store by older data is moved or dropped. A
 * MemoryVault plays the keyring, and its fields let a test preset the password, switch the keyring
 * off and count writes. Saving, clearing and loading answer asynchronously, so settled waits for
 * each answer, and spinEvents lets work that follows an answer finish before the store is
 * inspected. The sandbox and the vault have to be set up before the first call.
 */
#include "support/memory_vault.h"
#include "support/settle.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/cred_store_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString kCredName = QStringLiteral("kv_login_name");
// The key of the old clear-text password; after a load, save or clear it should no longer be in
// the store.
const QString kCredLegacy = QStringLiteral("kv_login_pw");

// Folds two optionals into one: the outer is settled's own, the inner is the answer of loadCreds.
// Either being empty gives no credentials.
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
        // True says that the password reached the vault; the same call answers false when there is
        // no keyring, even though the name is saved.
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("秘密pw"))), true);
        QCOMPARE(DesktopLocalStorage::value(kCredName), QStringLiteral("太郎"));
        QCOMPARE(vault.password, QStringLiteral("秘密pw"));
        // Searches the whole file, not one key, so the password would be found under whatever key
        // it had been written.
        QVERIFY(!box.readStore().contains("秘密pw"));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("秘密pw")}));
    }

    void clearedEverywhere()
    {
        StoreSandbox box;
        MemoryVault vault;
        // The file is seeded directly with the name, the old password and a foreign key, to show
        // that clearing takes the first two and leaves kv_other.
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"old","kv_other":"x"})"));
        vault.password = QStringLiteral("pw");
        QCOMPARE(settled(cred_store_stub::clearCreds()), true);
        QVERIFY(!DesktopLocalStorage::value(kCredName));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_other")), QStringLiteral("x"));
        QVERIFY(!vault.password);
        QVERIFY(!loadedCreds());
    }

    // The name comes back whatever the vault does; the password only from the vault.
    void nameComesBackWhateverTheVault_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<bool>("keyring");
        QTest::addColumn<std::optional<QString>>("vaulted");
        QTest::addColumn<std::optional<KvCreds>>("loaded");
        const KvCreds nameOnly{QStringLiteral("太郎"), QString()};
        const QByteArray named = R"({"kv_login_name":"太郎"})";
        // An empty QByteArray means that no store file is written at all, unlike the "{}" row,
        // which has a file without keys.
        QTest::newRow("nothing") << QByteArray() << true << std::optional<QString>() << std::optional<KvCreds>();
        QTest::newRow("name and password") << named << true << std::optional<QString>("pw")
                                           << std::optional<KvCreds>(KvCreds{QStringLiteral("太郎"), "pw"});
        // An empty password and a missing vault entry load alike, as a name with an empty
        // password; QString counts a null and an empty text as equal.
        QTest::newRow("empty password") << named << true << std::optional<QString>("")
                                        << std::optional<KvCreds>(nameOnly);
        QTest::newRow("name, vault without entry") << named << true << std::optional<QString>()
                                                   << std::optional<KvCreds>(nameOnly);
        // The vault does hold "pw" here but is switched off, so the name has to come back without
        // it.
        QTest::newRow("name, no keyring") << named << false << std::optional<QString>("pw")
                                          << std::optional<KvCreds>(nameOnly);
        // A password alone is no login: without a name, or with an empty one, nothing is loaded,
        // whatever the vault holds.
        QTest::newRow("password without name") << QByteArray("{}") << true << std::optional<QString>("pw")
                                               << std::optional<KvCreds>();
        QTest::newRow("empty name") << QByteArray(R"({"kv_login_name":""})") << true << std::optional<QString>("pw")
                                    << std::optional<KvCreds>();
    }
    void nameComesBackWhateverTheVault()
    {
        QFETCH(QByteArray, store);
        QFETCH(bool, keyring);
        QFETCH(std::optional<QString>, vaulted);
        QFETCH(std::optional<KvCreds>, loaded);
        StoreSandbox box;
        MemoryVault vault;
        if (!store.isEmpty())
            QVERIFY(box.writeStore(store));
        vault.password = vaulted;
        vault.available = keyring;
        QCOMPARE(loadedCreds(), loaded);
    }

    void legacyPasswordMovesIntoTheVaultAtTheFirstRead()
    {
        StoreSandbox box;
        MemoryVault vault;
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"古いpw"})"));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("古いpw")}));
        // The load answers with the old password at once, while the move into the vault may still
        // be under way; the events have to run before the vault and the file are checked.
        spinEvents();
        QCOMPARE(vault.password, QStringLiteral("古いpw"));
        QVERIFY(!box.readStore().contains("kv_login_pw"));
        QVERIFY(!box.readStore().contains("古いpw"));
        // Read again: from the vault now.
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("古いpw")}));
    }

    // Without a keyring an old clear-text password cannot move: it leaves the store all
    // the same, at the first read or save, and is typed once more.
    void legacyPasswordLeavesTheStoreWithoutAKeyring_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<bool>("save");
        QTest::addColumn<std::optional<KvCreds>>("firstRead");
        const QByteArray both = R"({"kv_login_name":"太郎","kv_login_pw":"古いpw"})";
        // The old password is still handed out by this one read, though it cannot be kept; the
        // next read gives the name alone.
        QTest::newRow("read") << both << false
                              << std::optional<KvCreds>(KvCreds{QStringLiteral("太郎"), QStringLiteral("古いpw")});
        // Saving drops the old password and cannot keep the new one either, so the very first read
        // already has an empty password.
        QTest::newRow("saved before any read") << both << true
                                               << std::optional<KvCreds>(KvCreds{QStringLiteral("太郎"), QString()});
        // Nothing is loaded without a name, yet the old password must leave the file just the
        // same.
        QTest::newRow("read without a name") << QByteArray(R"({"kv_login_pw":"古いpw"})") << false
                                             << std::optional<KvCreds>();
    }
    void legacyPasswordLeavesTheStoreWithoutAKeyring()
    {
        QFETCH(QByteArray, store);
        QFETCH(bool, save);
        QFETCH(std::optional<KvCreds>, firstRead);
        StoreSandbox box;
        MemoryVault vault;
        vault.available = false;
        QVERIFY(box.writeStore(store));
        if (save)
            QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("新pw"))), false);
        QCOMPARE(loadedCreds(), firstRead);
        spinEvents();
        const QByteArray file = box.readStore();
        QVERIFY(!file.contains("kv_login_pw"));
        QVERIFY(!file.contains("古いpw") && !file.contains("新pw"));
        // With the old text gone and no vault to ask, a second read has only the name. The row
        // without a name has nothing to read again.
        if (firstRead)
            QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QString()}));
    }

    void withoutAKeyringOnlyTheNameIsRemembered()
    {
        StoreSandbox box;
        MemoryVault vault;
        vault.available = false;
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("pw"))), false);
        QCOMPARE(DesktopLocalStorage::value(kCredName), QStringLiteral("太郎"));
        // The quotes are part of the search, so it matches only a whole JSON text "pw" and not the
        // end of a key such as kv_login_pw.
        QVERIFY(!box.readStore().contains("\"pw\""));
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QString()}));
        // False because the vault could not be reached, but the name is forgotten all the same.
        QCOMPARE(settled(cred_store_stub::clearCreds()), false);
        QVERIFY(!DesktopLocalStorage::value(kCredName));
    }

    void aStaleClearTextCopyGoesWhenTheVaultHasThePassword()
    {
        StoreSandbox box;
        MemoryVault vault;
        vault.password = QStringLiteral("新pw");
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎","kv_login_pw":"古いpw"})"));
        // When both places hold a password the vault's wins, and the old copy is deleted rather
        // than moved.
        QCOMPARE(loadedCreds(), (KvCreds{QStringLiteral("太郎"), QStringLiteral("新pw")}));
        QVERIFY(!DesktopLocalStorage::value(kCredLegacy));
        // No write at all shows that the old text never replaced the newer password, not even for
        // a moment.
        QCOMPARE(vault.writes, 0);
    }

    // A name saved or forgotten while the store file cannot be read for a moment waits,
    // and is what the store holds once it reads again: the vault's password never goes
    // with the wrong name.
    void aNameChangedOnAnUnreadableStoreWaits_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<std::optional<KvCreds>>("loaded");
        QTest::newRow("saved") << false
                               << std::optional<KvCreds>(KvCreds{QStringLiteral("次郎"), QStringLiteral("pw")});
        QTest::newRow("forgotten") << true << std::optional<KvCreds>();
    }
    void aNameChangedOnAnUnreadableStoreWaits()
    {
        QFETCH(bool, clear);
        QFETCH(std::optional<KvCreds>, loaded);
        StoreSandbox box;
        MemoryVault vault;
        QVERIFY(box.writeStore(R"({"kv_login_name":"太郎"})"));
        vault.password = QStringLiteral("old");
        // From here the store cannot be read, while the vault still works. If the change of name
        // were lost, 太郎 would later be loaded with the password saved for 次郎.
        QVERIFY(box.blockStore());
        const std::optional<bool> answered = settled(
            clear ? cred_store_stub::clearCreds() : cred_store_stub::saveCreds(QStringLiteral("次郎"), QStringLiteral("pw")));
        QVERIFY(box.unblockStore());
        // The first read after unblocking must already show the waiting change: 次郎 when saved, no
        // name when forgotten, and in neither case the 太郎 still in the file.
        QCOMPARE(DesktopLocalStorage::value(kCredName).value_or(QStringLiteral("-")),
                 loaded ? loaded->name : QStringLiteral("-"));
        QCOMPARE(loadedCreds(), loaded);
        // The answer is true in both rows even though the store was blocked, since the vault took
        // its part and the name was only waiting.
        QCOMPARE(answered.value_or(false), true);
    }

    void withoutAnyVaultNothingIsWrittenInTheClear()
    {
        StoreSandbox box;
        // No MemoryVault is set up here, so the save answers false and the password must not fall
        // back to the store.
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("pw"))), false);
        QVERIFY(!box.readStore().contains("\"pw\""));
    }
};

KORVANE_TEST(TestCredStoreStub)
#include "test_cred_store_stub.moc"
