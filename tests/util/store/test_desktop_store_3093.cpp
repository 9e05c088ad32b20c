#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace desktop_store_3093;

namespace {

QByteArray dumped(const std::optional<Json>& map)
{
    return map ? kvjson::dumpBytes(*map) : QByteArray("nullopt");
}

QString lockPath(const StoreSandbox& box)
{
    return box.storeFile() + QStringLiteral(".lock");
}

QByteArray probeLock(const StoreSandbox& box)
{
    QProcess probe;
    probe.start(StoreSandbox::helper(), {QStringLiteral("probe"), lockPath(box)});
    probe.waitForFinished(10000);
    return probe.readAllStandardOutput().trimmed();
}

// An append-only folder lets files be created and written but not renamed over: the one
// way to make the store's renames fail while a direct write still works.
bool setAppendOnly(const QString& dir, bool on)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

class TestDesktopStore3093 : public QObject {
    Q_OBJECT
private slots:
    void testRunnerSwitchesTheStoreOff()
    {
        StoreSandbox box;
        box.set("KORVANE_TEST_RUNNER", QByteArray("1"));
        QVERIFY(desktopUnderTest());
        QVERIFY(!desktopRealWindows());
        QVERIFY(!desktopStoreDir());
        QVERIFY(!desktopStoreEnabled());
        QCOMPARE(dumped(_readAllOrNull()), QByteArray("{}"));
        bool called = false;
        _update([&](Json&) { called = true; });
        QVERIFY(!called);
        QVERIFY(!QFileInfo::exists(box.storeDir()));

        box.set("KORVANE_TEST_RUNNER", std::nullopt);
        QVERIFY(desktopRealWindows());
        QVERIFY(desktopStoreEnabled());
    }

    void storeDirFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("local");  // "-" leaves the variable unset
        QTest::addColumn<QByteArray>("roaming");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local app data first") << QByteArray("L") << QByteArray("R") << "L/KorVane";
        QTest::newRow("app data when local is empty") << QByteArray("") << QByteArray("R") << "R/KorVane";
        QTest::newRow("app data when local is unset") << QByteArray("-") << QByteArray("R") << "R/KorVane";
        QTest::newRow("user data folder without either") << QByteArray("") << QByteArray("-") << "data/KorVane";
    }
    void storeDirFollowsTheEnvironment()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, roaming);
        QFETCH(QString, expected);
        StoreSandbox box;
        const auto value = [&box](const QByteArray& v) -> std::optional<QByteArray> {
            if (v == "-")
                return std::nullopt;
            return v.isEmpty() ? v : box.path(QString::fromUtf8(v)).toLocal8Bit();
        };
        box.set("LOCALAPPDATA", value(local));
        box.set("APPDATA", value(roaming));
        QCOMPARE(desktopStoreDir(), std::optional<QString>(box.path(expected)));
    }

    void damagedContentReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("afterSet");  // the file after kv_new is set to "x"
        QTest::newRow("plain object") << QByteArray(R"({"kv_a":"1"})") << QByteArray(R"({"kv_a":"1"})")
                                      << QByteArray(R"({"kv_a":"1","kv_new":"x"})");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"kv_a\":\"1\"}") << QByteArray(R"({"kv_a":"1"})")
                                         << QByteArray(R"({"kv_a":"1","kv_new":"x"})");
        QTest::newRow("json list") << QByteArray(R"(["kv_a","1"])") << QByteArray("{}")
                                   << QByteArray(R"({"kv_new":"x"})");
        QTest::newRow("json null") << QByteArray("null") << QByteArray("{}") << QByteArray(R"({"kv_new":"x"})");
        QTest::newRow("empty text") << QByteArray() << QByteArray("{}") << QByteArray(R"({"kv_new":"x"})");
        QTest::newRow("broken json") << QByteArray(R"({"kv_a":"1",)") << QByteArray("{}")
                                     << QByteArray(R"({"kv_new":"x"})");
        QTest::newRow("members that are not texts")
            << QByteArray(R"({"kv_n":5,"kv_a":"1","kv_o":{"x":"y"},"kv_l":[],"kv_z":null,"kv_b":"2"})")
            << QByteArray(R"({"kv_a":"1","kv_b":"2"})") << QByteArray(R"({"kv_a":"1","kv_b":"2","kv_new":"x"})");
        QTest::newRow("key order of the file") << QByteArray(R"({"kv_z":"1","kv_new":"0","kv_a":"2"})")
                                               << QByteArray(R"({"kv_z":"1","kv_new":"0","kv_a":"2"})")
                                               << QByteArray(R"({"kv_z":"1","kv_new":"x","kv_a":"2"})");
        QTest::newRow("malformed utf-8 replaced") << QByteArray("{\"kv_a\":\"\xff\"}")
                                                  << QByteArray("{\"kv_a\":\"\xEF\xBF\xBD\"}")
                                                  << QByteArray("{\"kv_a\":\"\xEF\xBF\xBD\",\"kv_new\":\"x\"}");
        QTest::newRow("japanese kept as utf-8")
            << QByteArray(R"({"kv_last_room:\u592a\u90ce":"公式対局室"})")
            << QByteArray(R"({"kv_last_room:太郎":"公式対局室"})")
            << QByteArray(R"({"kv_last_room:太郎":"公式対局室","kv_new":"x"})");
    }
    void damagedContentReadsLeniently()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, afterSet);
        StoreSandbox box;
        QVERIFY(box.writeStore(file));
        QCOMPARE(dumped(_readAllOrNull()), read);
        DesktopLocalStorage::setValue(QStringLiteral("kv_new"), QStringLiteral("x"));
        QCOMPARE(box.readStore(), afterSet);
    }

    void unreadableFileReadsNullAfterRetries()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.storeFile()));  // exists, and cannot be read as a file
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!_readAllOrNull());
        QVERIFY2(timer.elapsed() >= 80, "two waits of 40 ms between three reads");
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_a")));
        bool called = false;
        _update([&](Json&) { called = true; });
        QVERIFY(!called);
        QVERIFY(!DesktopLocalStorage::remove(QStringLiteral("kv_a")));
        QVERIFY(QFileInfo(box.storeFile()).isDir());
    }

    void changeHoldsARealSystemLock()
    {
        StoreSandbox box;
        QByteArray during;
        _update([&](Json& map) {
            during = probeLock(box);
            map["kv_a"] = "1";
        });
        QCOMPARE(during, QByteArray("busy"));
        QCOMPARE(probeLock(box), QByteArray("free"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
        QCOMPARE(QFileInfo(lockPath(box)).size(), 0);
    }

    void lockHeldElsewhereDelaysTheChange()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.storeDir()));
        QProcess holder;
        holder.start(StoreSandbox::helper(), {QStringLiteral("hold"), lockPath(box), QStringLiteral("5000")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        const auto stop = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished();
        });

        QElapsedTimer timer;
        timer.start();
        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        const qint64 ms = timer.elapsed();
        QVERIFY2(ms >= 400 && ms < 2500, qPrintable(QStringLiteral("took %1 ms").arg(ms)));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
    }

    void twoProcessesKeepEveryKey()
    {
        StoreSandbox box;
        QProcess first;
        QProcess second;
        first.start(StoreSandbox::helper(), {QStringLiteral("set"), QStringLiteral("kv_a"), QStringLiteral("100"),
                                             QStringLiteral("10")});
        second.start(StoreSandbox::helper(), {QStringLiteral("set"), QStringLiteral("kv_b"), QStringLiteral("100"),
                                              QStringLiteral("10")});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        const std::optional<Json> map = _readAllOrNull();
        QVERIFY(map);
        QCOMPARE(map->size(), std::size_t(200));
        for (int i = 0; i < 100; ++i) {
            QVERIFY2(map->contains("kv_a" + std::to_string(i)), qPrintable(QString::number(i)));
            QVERIFY2(map->contains("kv_b" + std::to_string(i)), qPrintable(QString::number(i)));
        }
    }

    void writesThroughATemporaryNameOfItsOwn()
    {
        StoreSandbox box;
        const QString shared = box.storeFile() + QStringLiteral(".tmp");
        // Blocks the one shared temporary name, and leaves another process's file beside it
        // (4194305 is above every process id Linux gives).
        QVERIFY(QDir().mkpath(shared));
        QFile foreign(shared + QStringLiteral("4194305"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("half written");
        foreign.close();

        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
        QVERIFY(foreign.open(QIODevice::ReadOnly));
        QCOMPARE(foreign.readAll(), QByteArray("half written"));
        QVERIFY(!QFileInfo::exists(shared + QString::number(QCoreApplication::applicationPid())));
    }

    void failedRenamesWriteDirectly()
    {
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_a":"1"})"));
        if (!setAppendOnly(box.storeDir(), true))
            QSKIP("append-only folders need root on a file system that has them");
        const auto restore = qScopeGuard([&box] { setAppendOnly(box.storeDir(), false); });

        QElapsedTimer timer;
        timer.start();
        DesktopLocalStorage::setValue(QStringLiteral("kv_b"), QStringLiteral("2"));
        QVERIFY2(timer.elapsed() >= 40, "two waits of 20 ms between three renames");
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1","kv_b":"2"})"));
    }

    void failedWriteLeavesNothingBehind()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.storeFile()));  // neither renamed over nor written into
        Json map = Json::object();
        map["kv_a"] = "1";
        _writeAll(map);
        QVERIFY(QFileInfo(box.storeFile()).isDir());
        QCOMPARE(QDir(box.storeDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("korvane_store.json")});
    }
};

KORVANE_TEST(TestDesktopStore3093)
#include "test_desktop_store_3093.moc"
