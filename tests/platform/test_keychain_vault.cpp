#include "platform/keychain_vault.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

// The test run has no session bus, so no keyring answers: the vault must fail every call
// and leave nothing behind, never falling back to a file of its own. Nothing here reaches
// a real keychain.
class TestKeychainVault : public QObject {
    Q_OBJECT
private slots:
    void withoutAKeyringEveryCallFailsAndNothingIsWritten()
    {
        QVERIFY(qgetenv("DBUS_SESSION_BUS_ADDRESS").startsWith("disabled:"));
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());

        KeychainVault vault(QStringLiteral("KorVaneTest"), QStringLiteral("login_password"));
        const auto written = awaitOutcome(vault.writePassword(QStringLiteral("秘密のpw")));
        const auto read = awaitOutcome(vault.readPassword());
        const auto removed = awaitOutcome(vault.removePassword());

        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        qputenv("XDG_DATA_HOME", savedData);

        QVERIFY(written && !written->ok());
        QVERIFY(read && !read->ok());
        QVERIFY(removed && !removed->ok());
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
    }
};

KORVANE_TEST(TestKeychainVault)
#include "test_keychain_vault.moc"
