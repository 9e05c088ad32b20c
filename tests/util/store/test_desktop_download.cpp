/*
 * Tests how a record's name and text become a file in the user's download folder: the name is
 * cleaned, a free path is found, the folder is chosen or made, and the text is written as UTF-8.
 * Each _data slot fills a table, and Qt Test runs the slot of the same name once per row. Every
 * slot that touches files builds a StoreSandbox first, since the folder is chosen from environment
 * variables that the sandbox controls. The race test runs its saves in two helper processes, which
 * it steps through ready, armed and a failure count over their standard streams.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/store/desktop_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace desktop_store_3093;

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so the tests compare
// against non-empty bytes, which proves that the file exists as well.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder made by the program is its owner's alone.
constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Permissions are masked with kOwner | kOthers before they are compared, because Qt also reports
// the ReadUser, WriteUser and ExeUser flags for the current user, which would upset an exact match
// with kOwner.
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;

// Replaces the content of a file already there, and makes no folders: the parent must exist. A
// short or failed write gives false, as write() then returns fewer bytes or -1.
bool touch(const QString& path, const QByteArray& bytes = "old")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class TestDesktopDownload : public QObject {
    Q_OBJECT
private slots:
    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain record name") << "白_黒_20261028_0905.sgf" << "白_黒_20261028_0905.sgf";
        QTest::newRow("slash colon question mark") << "a/b:c?d.sgf" << "a_b_c_d.sgf";
        // Nine reserved characters give nine underscores: each is replaced on its own, and runs
        // are not merged.
        QTest::newRow("every reserved character") << "<>:\"/\\|?*x" << "_________x";
        // The 0x1F is joined as a QChar because in a literal the c after \x1F would be read as
        // another hex digit.
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01") + QChar(0x1F) + "c" << "a_b__c";
        QTest::newRow("trailing dots and blanks") << "record. . .." << "record";
        QTest::newRow("blanks around") << "  record.sgf  " << "record.sgf";
        // Blanks and trailing dots are cut before the check for an empty name, so a name made of
        // them alone gets the fallback korvane.sgf.
        QTest::newRow("blanks only") << "    " << "korvane.sgf";
        QTest::newRow("empty") << "" << "korvane.sgf";
        QTest::newRow("dots only") << "..." << "korvane.sgf";
        // Leading dots stay; with both slashes turned into underscores, the name can no longer
        // climb out of the folder.
        QTest::newRow("parent folders") << "../../x" << ".._.._x";
        QTest::newRow("drive path") << "C:\\x" << "C__x";
        QTest::newRow("slashes only") << "///" << "___";
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(desktopSafeFileName(name), safe);
    }

    void freePath_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free name") << QStringList{} << "a.sgf" << "a.sgf";
        QTest::newRow("taken name") << QStringList{"a.sgf"} << "a.sgf" << "a (1).sgf";
        QTest::newRow("name and first twin taken") << QStringList{"a.sgf", "a (1).sgf"} << "a.sgf" << "a (2).sgf";
        // A dot in first place starts no extension, so the number goes after the whole name rather
        // than in front of .sgf.
        QTest::newRow("only a dot and an extension") << QStringList{".sgf"} << ".sgf" << ".sgf (1)";
        QTest::newRow("no extension") << QStringList{"rec"} << "rec" << "rec (1)";
        QTest::newRow("last dot starts the extension") << QStringList{"a.b.sgf"} << "a.b.sgf" << "a.b (1).sgf";
        // The name is cleaned before the search: a/b.sgf becomes a_b.sgf, which is taken, so the
        // number is added to the cleaned form.
        QTest::newRow("safe form of the name") << QStringList{"a_b.sgf"} << "a/b.sgf" << "a_b (1).sgf";
        // A name used as part of a QString::arg pattern would have its %1 replaced by the number;
        // it has to come through literally.
        QTest::newRow("percent signs kept") << QStringList{"%1.sgf"} << "%1.sgf" << "%1 (1).sgf";
        QTest::newRow("parent folders stay inside") << QStringList{} << "../../x" << ".._.._x";
        QTest::newRow("drive path stays inside") << QStringList{} << "C:\\x" << "C__x";
        QTest::newRow("dots only stay inside") << QStringList{"korvane.sgf"} << ".." << "korvane (1).sgf";
    }
    void freePath()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        StoreSandbox box;
        const QString folder = box.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& file : existing)
            QVERIFY(touch(QDir(folder).filePath(file)));
        const QString path = desktopFreePath(folder, name);
        QCOMPARE(path, QDir(folder).filePath(expected));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }

    void pastNineHundredNinetyNineTheNumbersGoOn()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.downloads()));
        const QDir dir(box.downloads());
        QVERIFY(touch(dir.filePath(QStringLiteral("a.sgf"))));
        for (int n = 1; n <= 999; ++n)
            QVERIFY(touch(dir.filePath(QStringLiteral("a (%1).sgf").arg(n))));
        // a.sgf and the numbers 1 to 999 are taken, so 1000 files stand in the way and the search
        // has to reach a (1000).sgf.
        const std::optional<QString> written = desktopWriteDownload(QStringLiteral("a.sgf"), QStringLiteral("new"));
        QCOMPARE(written, std::optional<QString>(dir.filePath(QStringLiteral("a (1000).sgf"))));
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("a (999).sgf"))), QByteArray("old"));
        QCOMPARE(contentOf(*written), QByteArray("new"));
    }

    void writesUtf8UnderAFreeName()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.downloads()));
        QCOMPARE(desktopDownloadDir(), std::optional<QString>(box.downloads()));
        const QString sgf = QStringLiteral("(;GM[1]PB[黒]PW[白])");
        const std::optional<QString> first = desktopWriteDownload(QStringLiteral("白_黒.sgf"), sgf);
        const std::optional<QString> second = desktopWriteDownload(QStringLiteral("白_黒.sgf"), QStringLiteral("2"));
        QCOMPARE(first, std::optional<QString>(QDir(box.downloads()).filePath(QStringLiteral("白_黒.sgf"))));
        QCOMPARE(second, std::optional<QString>(QDir(box.downloads()).filePath(QStringLiteral("白_黒 (1).sgf"))));
        QCOMPARE(contentOf(*first), sgf.toUtf8());
        QCOMPARE(contentOf(*second), QByteArray("2"));
    }

    void neverWritesThroughADanglingLink()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.downloads()));
        const QString outside = box.path(QStringLiteral("outside.sgf"));
        // QFileInfo::exists follows links and says false for one whose target is missing, so an
        // existence check alone would take a.sgf for free, and opening it for writing would create
        // outside.sgf.
        QVERIFY(QFile::link(outside, QDir(box.downloads()).filePath(QStringLiteral("a.sgf"))));
        const std::optional<QString> written = desktopWriteDownload(QStringLiteral("a.sgf"), QStringLiteral("x"));
        QCOMPARE(written, std::optional<QString>(QDir(box.downloads()).filePath(QStringLiteral("a (1).sgf"))));
        QVERIFY(!QFileInfo::exists(outside));
    }

    void downloadFolder_data()
    {
        QTest::addColumn<QString>("create");  // folder made under the sandbox, or empty
        QTest::addColumn<QString>("file");    // file made under the sandbox, or empty
        QTest::addColumn<bool>("profileSet");
        QTest::addColumn<bool>("underTest");
        QTest::addColumn<QString>("expected");  // empty: no download folder
        // The profile's folder is used only if it exists already; the one under home is the
        // fallback, and it alone is made when missing.
        QTest::newRow("downloads of the profile") << "profile/Downloads" << "" << true << false << "profile/Downloads";
        QTest::newRow("user's downloads without a profile")
            << "home/Downloads" << "" << false << false << "home/Downloads";
        QTest::newRow("user's downloads when the profile has none")
            << "home/Downloads" << "" << true << false << "home/Downloads";
        QTest::newRow("user's downloads made when missing") << "" << "" << true << false << "home/Downloads";
        QTest::newRow("a file where the user's downloads would be")
            << "" << "home/Downloads" << true << false << "";
        // The runner variable wins even over a download folder that exists.
        QTest::newRow("off under the test runner") << "profile/Downloads" << "" << true << true << "";
    }
    void downloadFolder()
    {
        QFETCH(QString, create);
        QFETCH(QString, file);
        QFETCH(bool, profileSet);
        QFETCH(bool, underTest);
        QFETCH(QString, expected);
        StoreSandbox box;
        if (!create.isEmpty())
            QVERIFY(QDir().mkpath(box.path(create)));
        if (!file.isEmpty())
            QVERIFY(touch(box.path(file)));
        if (!profileSet)
            box.set("USERPROFILE", QByteArray());
        if (underTest)
            box.set("KORVANE_TEST_RUNNER", QByteArray("1"));
        // No folder is std::nullopt, not an empty path, so the empty table entry is translated
        // before the comparison.
        QCOMPARE(desktopDownloadDir(), expected.isEmpty() ? std::nullopt : std::optional<QString>(box.path(expected)));
        if (!expected.isEmpty())
            QVERIFY(QFileInfo(box.path(expected)).isDir());
    }

    // A fresh home has no download folder yet: the first record makes it, for its owner.
    void firstRecordMakesTheUsersFolder()
    {
        StoreSandbox box;
        const QString folder = box.path(QStringLiteral("home/Downloads"));
        const std::optional<QString> written = desktopWriteDownload(QStringLiteral("a.sgf"), QStringLiteral("x"));
        QCOMPARE(written, std::optional<QString>(QDir(folder).filePath(QStringLiteral("a.sgf"))));
        QCOMPARE(contentOf(*written), QByteArray("x"));
        QCOMPARE(QFileInfo(folder).permissions() & (kOwner | kOthers), kOwner);
        QCOMPARE(QDir(box.path(QStringLiteral("profile"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // Two copies of the program save records at the same moment into a download folder
    // that does not exist yet, and both make it: the one whose make comes second finds
    // the folder made, and saves too. The race is narrow, so it is run many times, each
    // run starting both copies' saves at once; the home lies in memory where the system
    // has such a folder, so that a run costs no flushes to the disk (on the disk a run
    // takes about half a second, and fewer are run).
    void twoCopiesMakeTheMissingFolderAtOnce()
    {
        constexpr int kRecords = 40;
        // How the system places a pair of copies decides much of how often they meet:
        // a fresh pair every few runs.
        constexpr int kRunsPerPair = 10;
        StoreSandbox box;
        QTemporaryDir memory(QStringLiteral("/dev/shm/korvane-XXXXXX"));
        // Child processes inherit the environment, so HOME has to point at the memory folder
        // before the copies start.
        if (memory.isValid())
            box.set("HOME", QFile::encodeName(memory.path()));
        const int runs = memory.isValid() ? 120 : 10;
        const QString folder = QDir(memory.isValid() ? memory.path() : box.path(QStringLiteral("home")))
                                   .filePath(QStringLiteral("Downloads"));
        std::array<QProcess, 2> copies;
        // Declared after copies, so it runs before they are destroyed and ends both processes on
        // each early return of a failed check as well.
        const auto stop = qScopeGuard([&copies] {
            for (QProcess& copy : copies) {
                copy.kill();
                copy.waitForFinished();
            }
        });
        const auto startCopies = [&copies] {
            for (QProcess& copy : copies) {
                if (copy.state() != QProcess::NotRunning) {
                    // Closing its input tells a copy of the previous pair that no more runs
                    // follow, so it can end before its QProcess is started again.
                    copy.closeWriteChannel();
                    copy.waitForFinished();
                }
                copy.start(StoreSandbox::helper(),
                           {QStringLiteral("export"), QStringLiteral("a.sgf"), QString::number(kRecords)});
            }
            for (QProcess& copy : copies)
                if (!copy.waitForReadyRead(10000) || copy.readLine().trimmed() != "ready")
                    return false;
            return true;
        };
        QStringList failures;
        for (int run = 0; run < runs; ++run) {
            if (run % kRunsPerPair == 0)
                QVERIFY(startCopies());
            QVERIFY(!QFileInfo::exists(folder));
            // A new name for each run: the file of an earlier run is still there and would release
            // the copies at once.
            const QString start = box.path(QStringLiteral("start%1").arg(run));
            for (QProcess& copy : copies) {
                copy.write(QFile::encodeName(start) + '\n');
                QVERIFY(copy.waitForBytesWritten(10000));
            }
            for (QProcess& copy : copies) {
                // The line may be in the buffer already; waiting for new data would then run into
                // the timeout.
                QVERIFY(copy.canReadLine() || copy.waitForReadyRead(10000));
                QCOMPARE(copy.readLine().trimmed(), QByteArray("armed"));
            }
            // Both copies have said armed by now, so the appearance of this file releases them
            // together.
            QVERIFY(touch(start));
            QStringList failed;
            for (std::size_t i = 0; i < copies.size(); ++i) {
                QVERIFY(copies[i].canReadLine() || copies[i].waitForReadyRead(60000));
                const QByteArray count = copies[i].readLine().trimmed();
                if (count != "0")
                    failed << QStringLiteral("copy %1 failed %2 of %3")
                                  .arg(i)
                                  .arg(QString::fromUtf8(count))
                                  .arg(kRecords);
            }
            // Both copies save under a.sgf, so two times 40 saves must leave 80 files; fewer means
            // that a save was lost or overwritten, even if both counts are 0.
            const qsizetype saved = QDir(folder).entryList(QDir::Files).size();
            // Failures are collected rather than checked at once, so that the last message can
            // tell how many of the runs lost a save.
            if (!failed.isEmpty() || saved != 2 * kRecords)
                failures << QStringLiteral("run %1 (%2; %3 records saved)").arg(run).arg(failed.join(u", ")).arg(saved);
            QCOMPARE(QFileInfo(folder).permissions() & (kOwner | kOthers), kOwner);
            QVERIFY(QDir(folder).removeRecursively());
        }
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs lost a save: %3")
                                                     .arg(failures.size())
                                                     .arg(runs)
                                                     .arg(failures.join(u"; "))));
    }

    void noFolderWritesNothing()
    {
        StoreSandbox box;
        QVERIFY(touch(box.path(QStringLiteral("home/Downloads")), "in the way"));
        QVERIFY(!desktopWriteDownload(QStringLiteral("a.sgf"), QStringLiteral("x")));
        QCOMPARE(contentOf(box.path(QStringLiteral("home/Downloads"))), QByteArray("in the way"));
        QCOMPARE(QDir(box.path(QStringLiteral("profile"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // Only the blocking file is left under home: no partial file and no folder under another
        // name.
        QCOMPARE(QDir(box.path(QStringLiteral("home"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Downloads")});
    }
};

KORVANE_TEST(TestDesktopDownload)
#include "test_desktop_download.moc"
