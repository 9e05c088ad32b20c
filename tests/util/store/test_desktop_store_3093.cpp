#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "support/unanswered_as_before.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/env_settings_global.h"
#include "util/store/mail_unanswered_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace desktop_store_3093;
using namespace Qt::StringLiterals;

namespace {

QByteArray dumped(const std::optional<Json>& map)
{
    return map ? kvjson::dumpBytes(*map) : QByteArray("nullopt");
}

QString lockPath(const StoreSandbox& box)
{
    return box.storeFile() + QStringLiteral(".lock");
}

// The access bits of a file or folder, as the system keeps them.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Holds the store's lock in a second process for `ms`, from when it says so.
bool holdLock(QProcess& holder, const StoreSandbox& box, int ms)
{
    QDir().mkpath(box.storeDir());
    holder.start(StoreSandbox::helper(), {QStringLiteral("hold"), box.storeFile() + QStringLiteral(".lock"),
                                          QString::number(ms)});
    return holder.waitForReadyRead(10000) && holder.readLine().trimmed() == "locked";
}

QStringList storeFolder(const StoreSandbox& box)
{
    return QDir(box.storeDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray probeLockAt(const QString& lock)
{
    QProcess probe;
    probe.start(StoreSandbox::helper(), {QStringLiteral("probe"), lock});
    probe.waitForFinished(10000);
    return probe.readAllStandardOutput().trimmed();
}

QByteArray probeLock(const StoreSandbox& box)
{
    return probeLockAt(lockPath(box));
}

// Changes of the tests' own kinds, which tell how often and what they did while made.
int gMade = 0;
QByteArray gProbed;

bool anyArgs(const Json&)
{
    return true;
}

Json keyValue(const Json& map, const Json& args)
{
    const auto it = map.find(args["key"].get_ref<const Json::string_t&>());
    return it == map.end() ? Json() : *it;
}

std::string keyPlace(const Json& args)
{
    return args["key"].get_ref<const Json::string_t&>();
}

// {"key", "value"}: sets the key as a put does, counted.
void makeCounted(Json& map, const Json& args)
{
    ++gMade;
    map[args["key"].get_ref<const Json::string_t&>()] = args["value"];
}

// {"letter"}: adds the letter to "kv_log", so that a change made twice shows twice.
void makeLogged(Json& map, const Json& args)
{
    map["kv_log"] = map.value("kv_log", std::string()) + args["letter"].get<std::string>();
}

// {"lock"}: looks whether the lock file is held while the change is made, and sets kv_a.
void makeProbing(Json& map, const Json& args)
{
    gProbed = probeLockAt(kvjson::toQString(args["lock"].get_ref<const Json::string_t&>()));
    map["kv_a"] = "1";
}

constexpr StoreChangeKind kCounted{"test_counted", &anyArgs, &makeCounted, &keyValue, &keyPlace};
constexpr StoreChangeKind kLogged{"test_logged", &anyArgs, &makeLogged, nullptr, nullptr};
constexpr StoreChangeKind kProbing{"test_probing", &anyArgs, &makeProbing, nullptr, nullptr};

bool counted(const char* key, const char* value)
{
    return _update(kCounted, Json{{"key", key}, {"value", value}});
}

// An append-only folder lets files be created and written but not renamed over: the one
// way to make the store's renames fail while a direct write still works. In an immutable
// folder nothing can be created at all.
bool setFolderFlag(const QString& dir, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | flag) : (flags & ~flag);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// What the event loop did while a case ran: its longest turn that ended within its first
// `windowMs`, its longest turn in all, and whether the case ended.
struct LoopTurns {
    double windowMs = 0;
    double longestMs = 0;
    bool done = false;
};

using TimedActions = QList<QPair<int, std::function<void()>>>;

// Runs the event loop, making `actions` at their times (ms from the start), until `done`
// holds from `fromMs` on (looked at every 20 ms), or 20 s later; its turns are timed on
// the wall clock by a tick every millisecond.
LoopTurns loopTurnsUntil(const std::function<bool()>& done, int fromMs, const TimedActions& actions, int windowMs)
{
    LoopTurns turns;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double turn = double(now - last) / 1e6;
        turns.longestMs = std::max(turns.longestMs, turn);
        if (now <= qint64(windowMs) * 1'000'000)
            turns.windowMs = std::max(turns.windowMs, turn);
        last = now;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (clock.elapsed() < fromMs)
            return;
        turns.done = done();
        if (turns.done || clock.elapsed() > fromMs + 20000)
            loop.quit();
    });
    for (const auto& [at, action] : actions)
        QTimer::singleShot(at, Qt::PreciseTimer, &loop, action);
    ticker.start(1);
    watch.start(20);
    loop.exec();
    return turns;
}

// Another copy of the program holds the store's lock until the holder goes.
class HeldLock {
public:
    explicit HeldLock(const StoreSandbox& box) { _held = holdLock(_holder, box, 120000); }
    ~HeldLock() { letGo(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return _held; }
    void letGo()
    {
        _holder.kill();
        _holder.waitForFinished();
    }

private:
    QProcess _holder;
    bool _held = false;
};

QString keptPath(const StoreSandbox& box)
{
    return box.storeFile() + QStringLiteral(".kept");
}

QString rowFingerprint(int n)
{
    return QString::number(n, 16).rightJustified(64, u'0');
}

// A copy of the program that sets `key` to `value` while another holds the lock, and leaves
// when told.
class LeavingCopy {
public:
    LeavingCopy(const QString& key, const QString& value)
    {
        _process.start(StoreSandbox::helper(), {QStringLiteral("leave"), key, value});
    }
    ~LeavingCopy()
    {
        _process.kill();
        _process.waitForFinished();
    }
    LeavingCopy(const LeavingCopy&) = delete;
    LeavingCopy& operator=(const LeavingCopy&) = delete;

    bool made() { return _process.waitForReadyRead(10000) && _process.readLine().trimmed() == "made"; }
    void leave() { _process.write("\n"); }
    // How many changes it lost, once it has left.
    QByteArray lost()
    {
        _process.waitForFinished(30000);
        return _process.readAllStandardOutput().trimmed();
    }

private:
    QProcess _process;
};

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
        gMade = 0;
        QVERIFY(!counted("kv_a", "1"));
        QCOMPARE(gMade, 0);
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

    // A change on a file that cannot be read is not made on it: it waits (below).
    void unreadableFileReadsNullAfterRetries()
    {
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.storeFile()));  // exists, and cannot be read as a file
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!_readAllOrNull());
        QVERIFY2(timer.elapsed() >= 80, "two waits of 40 ms between three reads");
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_a")));
        gMade = 0;
        QVERIFY(counted("kv_a", "1"));
        QCOMPARE(gMade, 0);
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_a")));
        QVERIFY(!DesktopLocalStorage::remove(QStringLiteral("kv_a")));
        QVERIFY(QFileInfo(box.storeFile()).isDir());
    }

    void changeHoldsARealSystemLock()
    {
        StoreSandbox box;
        gProbed.clear();
        QVERIFY(_update(kProbing, Json{{"lock", kvjson::fromQString(lockPath(box))}}));
        QCOMPARE(gProbed, QByteArray("busy"));
        QCOMPARE(probeLock(box), QByteArray("free"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
        QCOMPARE(QFileInfo(lockPath(box)).size(), 0);
    }

    // A copy of the program in the middle of a change holds the lock for 8 s (it has read
    // the store and writes its own key when let go) while this one makes three changes:
    // the screen never waits for it. Each change is read at once; none is written while
    // the other copy holds the lock (it would overwrite them); all three are written in
    // order, on what the other copy wrote, as soon as the lock is free.
    //
    // The loop's turns over those 8 s are timed on the wall clock, as the fault was a sleep,
    // which no processor time counts, against the same three changes made over as long a
    // time while no other copy holds the lock (each written at once, through the disk),
    // timed the same way in the same run: a machine that holds the thread off for a while
    // does so in both. A change that waited for the lock (5 s before giving up) breaks the
    // multiple unless a turn took half a second without the other copy.
    void aLockHeldElsewhereNeverHoldsTheScreen()
    {
        constexpr int kHoldMs = 8000;
        constexpr double kTurnMultiple = 10;
        StoreSandbox box;
        const QByteArray start = R"({"kv_x":"0"})";
        QVERIFY(box.writeStore(start));
        const TimedActions changes{
            {100, [] { DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1")); }},
            {200, [] { DesktopLocalStorage::setValue(QStringLiteral("kv_b"), QStringLiteral("2")); }},
            {300, [] { DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("3")); }},
        };
        const QByteArray alone = R"({"kv_x":"0","kv_a":"3","kv_b":"2"})";
        const LoopTurns yardstick = loopTurnsUntil([&box, &alone] { return box.readStore() == alone; }, kHoldMs + 100,
                                                   changes, kHoldMs);
        QVERIFY2(yardstick.done, box.readStore().constData());

        QVERIFY(box.writeStore(start));
        StoreOtherCopy other(box, QStringLiteral("kv_other"));
        QVERIFY(other.holding());

        QStringList seen;
        TimedActions held = changes;
        held.append({400, [&seen, &box] {
                          seen << DesktopLocalStorage::value(QStringLiteral("kv_a")).value_or(u"-"_s)
                               << DesktopLocalStorage::value(QStringLiteral("kv_b")).value_or(u"-"_s)
                               << QString::fromUtf8(box.readStore());
                      }});
        held.append({kHoldMs, [&other] { other.letGo(); }});
        const QByteArray landed = R"({"kv_x":"0","kv_other":"v","kv_a":"3","kv_b":"2"})";
        const LoopTurns turns = loopTurnsUntil([&box, &landed] { return box.readStore() == landed; }, kHoldMs + 100,
                                               held, kHoldMs);
        qInfo("longest turn over the 8 s: %.1f ms with the lock held elsewhere (%.1f ms in all, the changes "
              "written included), %.1f ms without (at most %.0f times)",
              turns.windowMs, turns.longestMs, yardstick.windowMs, kTurnMultiple);
        QCOMPARE(seen, (QStringList{u"3"_s, u"2"_s, QString::fromUtf8(start)}));
        QVERIFY2(turns.done, box.readStore().constData());
        QVERIFY(other.finished());
        QVERIFY2(turns.windowMs <= kTurnMultiple * yardstick.windowMs,
                 qPrintable(QStringLiteral("%1 ms").arg(turns.windowMs)));
    }

    // Leaving the program writes the changes that still wait, once the other copy lets the
    // lock go: a change read at once is not lost.
    void leavingWritesWhatWaits()
    {
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_x":"0"})"));
        QProcess holder;
        QVERIFY(holdLock(holder, box, 1500));
        const auto stop = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished();
        });
        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(DesktopLocalStorage::remove(QStringLiteral("kv_x")), std::optional<QString>(u"0"_s));
        QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_a":"1"})"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_x":"0"})"));
        _writePending();
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
    }

    // Changes that waited for another copy's lock, and were read as made at once, are not
    // lost when the store cannot be read or written at the moment the lock frees: its name
    // taken by a folder; a damaged file that cannot be kept beside it; a folder in which
    // nothing can be made. They wait on, are tried again on the clock, and land in order,
    // each once, when the store can be written again.
    void waitingChangesOutlastAStoreThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QByteArray>("landed");
        const QByteArray onTheOther = R"({"kv_log":"-ab","kv_other":"v","kv_a":"1"})";
        QTest::newRow("a folder in the file's place") << "folder" << onTheOther;
        QTest::newRow("damage that cannot be kept beside") << "damaged" << QByteArray(R"({"kv_log":"ab","kv_a":"1"})");
        QTest::newRow("nothing can be made in the folder") << "fixed" << onTheOther;
    }
    void waitingChangesOutlastAStoreThatCannotBeWritten()
    {
        QFETCH(QString, obstacle);
        QFETCH(QByteArray, landed);
        ManualClock clock;
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_x":"0","kv_log":"-"})"));
        StoreOtherCopy other(box, QStringLiteral("kv_other"));
        QVERIFY(other.holding());

        // Each made once adds its letter; made twice, the letter would show twice.
        const auto log = [](const char* letter) { _update(kLogged, Json{{"letter", letter}}); };
        log("a");
        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(DesktopLocalStorage::remove(QStringLiteral("kv_x")), std::optional<QString>(u"0"_s));
        log("b");
        QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_log":"-ab","kv_a":"1"})"));

        QVERIFY(other.letGo());
        QVERIFY(other.finished());
        const QByteArray written = R"({"kv_x":"0","kv_log":"-","kv_other":"v"})";
        QCOMPARE(box.readStore(), written);

        const QString aside = box.path(QStringLiteral("aside"));
        if (obstacle == u"folder") {
            QVERIFY(QFile::rename(box.storeFile(), aside));
            QVERIFY(QDir().mkdir(box.storeFile()));
        } else if (obstacle == u"damaged") {
            QVERIFY(box.writeStore("{broken"));
        }
        const bool fixed = obstacle != u"folder";
        if (fixed && !setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, true))
            QSKIP("immutable folders need root on a file system that has them");
        const auto unfix = qScopeGuard([&box, fixed] {
            if (fixed)
                setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false);
        });
        // The lock is free: the changes are tried, and tried again, in vain.
        clock.advance(30);
        clock.advance(5000);
        if (fixed)
            QVERIFY(setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false));
        if (obstacle == u"folder") {
            QVERIFY(QDir().rmdir(box.storeFile()));
            QVERIFY(QFile::rename(aside, box.storeFile()));
        }
        QCOMPARE(box.readStore(), obstacle == u"damaged" ? QByteArray("{broken") : written);
        QCOMPARE(dumped(_readAllOrNull()), landed);

        clock.advance(60000);
        QCOMPARE(box.readStore(), landed);
        QCOMPARE(dumped(_readAllOrNull()), landed);
    }

    // With the lock free, a change is made on what the file holds, and when it cannot be
    // written then (nothing can be made in the folder) it waits like one that found the
    // lock taken: read as made, and written once the folder takes files again. A change
    // that finds the file unreadable waits as well, and is made on the file once it reads.
    void aChangeThatCouldNotBeWrittenWaits_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("nothing can be made in the folder") << true;
        QTest::newRow("a folder in the file's place") << false;
    }
    void aChangeThatCouldNotBeWrittenWaits()
    {
        QFETCH(bool, readable);
        ManualClock clock;
        StoreSandbox box;
        const QByteArray start = R"({"kv_x":"0"})";
        QVERIFY(box.writeStore(start));
        const QString aside = box.path(QStringLiteral("aside"));
        if (!readable) {
            QVERIFY(QFile::rename(box.storeFile(), aside));
            QVERIFY(QDir().mkdir(box.storeFile()));
        } else if (!setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, true)) {
            QSKIP("immutable folders need root on a file system that has them");
        }
        const auto unfix = qScopeGuard([&box, readable] {
            if (readable)
                setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false);
        });
        gMade = 0;
        std::optional<Json> found;
        QVERIFY(_update(kCounted, Json{{"key", "kv_a"}, {"value", "1"}}, &found));
        QCOMPARE(gMade > 0, readable);
        QCOMPARE(dumped(found), readable ? start : QByteArray("nullopt"));
        clock.advance(5000);
        if (readable) {
            QCOMPARE(box.readStore(), start);
            QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_x":"0","kv_a":"1"})"));
            QVERIFY(setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false));
        } else {
            QVERIFY(QDir().rmdir(box.storeFile()));
            QVERIFY(QFile::rename(aside, box.storeFile()));
        }
        clock.advance(60000);
        const QByteArray landed = R"({"kv_x":"0","kv_a":"1"})";
        QCOMPARE(box.readStore(), landed);
        QCOMPARE(dumped(_readAllOrNull()), landed);
    }

    // Two copies of the program that change the store at once keep every key either
    // wrote: with a pause between changes; without pause, each change taking a few
    // milliseconds as on a slow disk, where each must wait its turn for the other's lock
    // rather than write without it; and with the lock kept by a third copy past every
    // wait, 300 ms from each change's read to its write, where each, leaving, writes
    // without the lock in its turn and looks at the file again before its rename.
    void twoWritersKeepEveryKey_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("changeMs");
        QTest::addColumn<bool>("lockedElsewhere");
        QTest::newRow("a change every 10 ms") << 100 << 10 << 0 << false;
        QTest::newRow("without pause on a slow disk") << 300 << 0 << 3 << false;
        QTest::newRow("without the lock") << 1 << 0 << 300 << true;
    }
    void twoWritersKeepEveryKey()
    {
        QFETCH(int, count);
        QFETCH(int, pauseMs);
        QFETCH(int, changeMs);
        QFETCH(bool, lockedElsewhere);
        StoreSandbox box;
        QProcess holder;
        if (lockedElsewhere)
            QVERIFY(holdLock(holder, box, 120000));
        const auto stop = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished();
        });
        const QStringList args{QString::number(count), QString::number(pauseMs), QString::number(changeMs)};
        QProcess first;
        QProcess second;
        first.start(StoreSandbox::helper(), QStringList{QStringLiteral("set"), QStringLiteral("kv_a")} + args);
        second.start(StoreSandbox::helper(), QStringList{QStringLiteral("set"), QStringLiteral("kv_b")} + args);
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        const std::optional<Json> map = _readAllOrNull();
        QVERIFY(map);
        QStringList lost;
        for (int i = 0; i < count; ++i)
            for (const char* prefix : {"kv_a", "kv_b"})
                if (!map->contains(prefix + std::to_string(i)))
                    lost << QLatin1String(prefix) + QString::number(i);
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u' ')));
        QCOMPARE(map->size(), std::size_t(2 * count));
    }

    // A copy that leaves while another copy is in the middle of a slow change (held here
    // between its read and its write for longer than a loaded machine might take) waits
    // until that change is written, and its change is made on top of it: it is not
    // written meanwhile without the lock, to be overwritten by the other's write.
    void aWaitingChangeIsMadeOnTheOtherCopysChange()
    {
        StoreSandbox box;
        StoreOtherCopy slow(box, QStringLiteral("kv_a"));
        QVERIFY(slow.holding());

        QProcess waiting;
        waiting.start(StoreSandbox::helper(), {QStringLiteral("set"), QStringLiteral("kv_b"), QStringLiteral("1"),
                                               QStringLiteral("0")});
        const bool doneBeforeTheOther = waiting.waitForFinished(3000);
        QVERIFY(slow.letGo());
        QVERIFY(slow.finished());
        QVERIFY(waiting.state() == QProcess::NotRunning || waiting.waitForFinished(10000));

        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"v","kv_b0":"v"})"));
        QVERIFY(!doneBeforeTheOther);
    }

    // A change that waited for the lock gives way where another copy wrote after it was
    // made, and is read so at once; where that copy left its key alone, it lands.
    void aWaitingChangeGivesWayToANewerWriteOfAnotherCopy_data()
    {
        QTest::addColumn<bool>("removal");  // this copy removes kv_k, else sets it to "1"
        QTest::addColumn<QByteArray>("written");  // the file as the other copy leaves it
        QTest::addColumn<QByteArray>("landed");
        QTest::newRow("a value over a newer value")
            << false << QByteArray(R"({"kv_k":"3","kv_j":"0"})") << QByteArray(R"({"kv_k":"3","kv_j":"1"})");
        QTest::newRow("a value over a newer removal")
            << false << QByteArray(R"({"kv_j":"0"})") << QByteArray(R"({"kv_j":"1"})");
        QTest::newRow("a removal over a newer value")
            << true << QByteArray(R"({"kv_k":"3","kv_j":"0"})") << QByteArray(R"({"kv_k":"3","kv_j":"1"})");
        QTest::newRow("the key left alone") << false << QByteArray(R"({"kv_k":"0","kv_j":"0","kv_o":"v"})")
                                            << QByteArray(R"({"kv_k":"1","kv_j":"1","kv_o":"v"})");
    }
    void aWaitingChangeGivesWayToANewerWriteOfAnotherCopy()
    {
        QFETCH(bool, removal);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, landed);
        ManualClock clock;
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_k":"0","kv_j":"0"})"));
        HeldLock lock(box);
        QVERIFY(lock.held());
        if (removal)
            DesktopLocalStorage::remove(u"kv_k"_s);
        else
            DesktopLocalStorage::setValue(u"kv_k"_s, u"1"_s);
        DesktopLocalStorage::setValue(u"kv_j"_s, u"1"_s);
        QCOMPARE(DesktopLocalStorage::value(u"kv_k"_s), removal ? std::nullopt : std::optional(u"1"_s));

        // Another copy takes the lock as it frees, and writes first.
        lock.letGo();
        QVERIFY(box.writeStore(written));
        QCOMPARE(dumped(_readAllOrNull()), landed);
        clock.advance(30);
        QCOMPARE(box.readStore(), landed);
    }

    // The member's change waits for the lock; later changes find the file unreadable for a
    // moment. They wait too, behind it, are read as made once the file reads, and land in
    // the order made once the lock frees.
    void changesOnAnUnreadableFileWaitBehindAnOlderOne()
    {
        ManualClock clock;
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_k":"0","kv_j":"0"})"));
        StoreOtherCopy other(box, u"kv_other"_s);
        QVERIFY(other.holding());
        DesktopLocalStorage::setValue(u"kv_k"_s, u"1"_s);

        QVERIFY(box.blockStore());
        DesktopLocalStorage::setValue(u"kv_k"_s, u"2"_s);
        QVERIFY(!DesktopLocalStorage::remove(u"kv_j"_s));
        QVERIFY(!DesktopLocalStorage::value(u"kv_k"_s));
        QVERIFY(box.unblockStore());

        QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_k":"2"})"));
        QVERIFY(other.letGo());
        QVERIFY(other.finished());
        clock.advance(30);
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_k":"2","kv_other":"v"})"));
        QCOMPARE(DesktopLocalStorage::remove(u"kv_k"_s), u"2"_s);
    }

    // Leaving while the file cannot be read: what this copy showed as made is kept beside
    // the store, read as made by the next start, and written there once, in order; a
    // change another copy wrote in between stands. A lock held at that start is waited
    // for on the clock.
    void leavingKeepsWhatCannotBeWritten_data()
    {
        QTest::addColumn<QByteArray>("between");  // written by another copy before the next start
        QTest::addColumn<bool>("lockedAtStart");
        QTest::addColumn<QString>("landedA");  // kv_a once the kept changes are written
        QTest::newRow("the next start") << QByteArray() << false << u"3"_s;
        QTest::newRow("a newer change in between") << QByteArray(R"({"kv_x":"0","kv_a":"9"})") << false << u"9"_s;
        QTest::newRow("the lock held at the next start") << QByteArray() << true << u"3"_s;
    }
    void leavingKeepsWhatCannotBeWritten()
    {
        QFETCH(QByteArray, between);
        QFETCH(bool, lockedAtStart);
        QFETCH(QString, landedA);
        Json rows = Json::array();
        rows.push_back(Json{{"row", kvjson::fromQString(rowFingerprint(1))}, {"moves", 5}});
        const QByteArray landed = kvjson::dumpBytes(Json{{"kv_a", kvjson::fromQString(landedA)},
                                                         {"kv_b", "2"},
                                                         {"kv_mail_unanswered:太郎", kvjson::dump(rows)}});
        ManualClock clock;
        StoreSandbox box;
        const QByteArray start = R"({"kv_x":"0","kv_a":"0"})";
        QVERIFY(box.writeStore(start));
        {
            HeldLock lock(box);
            QVERIFY(lock.held());
            DesktopLocalStorage::setValue(u"kv_a"_s, u"1"_s);
            DesktopLocalStorage::setValue(u"kv_b"_s, u"2"_s);
            DesktopLocalStorage::remove(u"kv_x"_s);
            DesktopLocalStorage::setValue(u"kv_a"_s, u"3"_s);
            QVERIFY(unanswered_as_before::remember(u"太郎"_s, {rowFingerprint(1), 5}));
            QVERIFY(box.blockStore());
        }
        QCOMPARE(_writePending(), 0);
        QCOMPARE(modeOf(keptPath(box)), 0600);
        QVERIFY(box.unblockStore());
        QCOMPARE(box.readStore(), start);

        // The next start.
        if (!between.isEmpty())
            QVERIFY(box.writeStore(between));
        const QByteArray before = box.readStore();
        QCOMPARE(dumped(_readAllOrNull()), landed);
        {
            HeldLock lock(box);
            if (lockedAtStart) {
                QVERIFY(lock.held());
                _writeKept();
                QCOMPARE(box.readStore(), before);
                QCOMPARE(dumped(_readAllOrNull()), landed);
            }
        }
        if (!lockedAtStart)
            _writeKept();
        clock.advance(30);
        QCOMPARE(box.readStore(), landed);
        QVERIFY(!QFileInfo::exists(keptPath(box)));
        clock.advance(60000);
        QCOMPARE(box.readStore(), landed);
    }

    // Two copies that leave at once while the file cannot be read both keep their changes:
    // neither overwrites the other's.
    void twoCopiesLeavingAtOnceKeepBoth()
    {
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_x":"0"})"));
        HeldLock lock(box);
        QVERIFY(lock.held());
        LeavingCopy first(u"kv_a"_s, u"1"_s);
        LeavingCopy second(u"kv_b"_s, u"2"_s);
        QVERIFY(first.made());
        QVERIFY(second.made());
        QVERIFY(box.blockStore());
        lock.letGo();
        first.leave();
        second.leave();
        QCOMPARE(first.lost(), QByteArray("0"));
        QCOMPARE(second.lost(), QByteArray("0"));

        QVERIFY(box.unblockStore());
        _writeKept();
        const std::optional<Json> map = _readAllOrNull();
        QVERIFY(map);
        QCOMPARE(map->size(), std::size_t(3));
        QCOMPARE(map->value("kv_a", std::string()), std::string("1"));
        QCOMPARE(map->value("kv_b", std::string()), std::string("2"));
        QVERIFY(!QFileInfo::exists(keptPath(box)));
    }

    // Of two changes of one key that neither copy has written, one kept by a copy that
    // left and one waiting here, the later made by the system clock lands last.
    void theLaterMadeOfTwoUnwrittenChangesWins_data()
    {
        QTest::addColumn<int>("clockMinutes");  // this copy's clock against the system's
        QTest::addColumn<QByteArray>("landed");
        QTest::newRow("the other copy's made later") << -10 << QByteArray(R"({"kv_k":"theirs"})");
        QTest::newRow("this copy's made later") << 10 << QByteArray(R"({"kv_k":"mine"})");
    }
    void theLaterMadeOfTwoUnwrittenChangesWins()
    {
        QFETCH(int, clockMinutes);
        QFETCH(QByteArray, landed);
        ManualClock clock(QDateTime::currentDateTime().addSecs(60 * clockMinutes));
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_k":"0"})"));
        HeldLock lock(box);
        QVERIFY(lock.held());
        LeavingCopy other(u"kv_k"_s, u"theirs"_s);
        QVERIFY(other.made());
        DesktopLocalStorage::setValue(u"kv_k"_s, u"mine"_s);
        QVERIFY(box.blockStore());
        lock.letGo();
        other.leave();
        QCOMPARE(other.lost(), QByteArray("0"));
        QVERIFY(box.unblockStore());
        QCOMPARE(dumped(_readAllOrNull()), landed);
        clock.advance(30);
        QCOMPARE(box.readStore(), landed);
    }

    // A copy left with its change of kv_k kept beside the store (the file did not read).
    // A third copy, in the middle of a change, writes that kept change with its own; this
    // copy changed kv_k meanwhile, after the one kept, and its change waits for the lock:
    // the later made, it is still made when its turn comes.
    void aKeptChangeWrittenByAThirdCopyGivesWayToALaterOne()
    {
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_k":"0"})"));
        {
            HeldLock lock(box);
            QVERIFY(lock.held());
            LeavingCopy first(u"kv_k"_s, u"theirs"_s);
            QVERIFY(first.made());
            QVERIFY(box.blockStore());
            lock.letGo();
            first.leave();
            QCOMPARE(first.lost(), QByteArray("0"));
            QVERIFY(box.unblockStore());
        }
        QVERIFY(QFileInfo::exists(keptPath(box)));

        StoreOtherCopy third(box, u"kv_other"_s);
        QVERIFY(third.holding());
        // This copy's clock is the system's, as the other copies' are; it moves only here.
        ManualClock clock(QDateTime::currentDateTime());
        DesktopLocalStorage::setValue(u"kv_k"_s, u"mine"_s);
        QCOMPARE(DesktopLocalStorage::value(u"kv_k"_s).value_or(QString()), u"mine"_s);
        QVERIFY(third.letGo());
        QVERIFY(third.finished());
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_k":"theirs","kv_other":"v"})"));
        QVERIFY(!QFileInfo::exists(keptPath(box)));
        QCOMPARE(DesktopLocalStorage::value(u"kv_k"_s).value_or(QString()), u"mine"_s);

        clock.advance(30);
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_k":"mine","kv_other":"v"})"));
    }

    // Two copies changed kv_k while a third held the lock, one after the other, and leave:
    // whichever writes first, the later made is what the store holds, and neither lost
    // anything.
    void twoCopiesLeavingTheLaterMadeWins_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("the earlier made leaves first") << u"earlier"_s;
        QTest::newRow("the later made leaves first") << u"later"_s;
        QTest::newRow("both at once") << u"both"_s;
    }
    void twoCopiesLeavingTheLaterMadeWins()
    {
        QFETCH(QString, order);
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_k":"0"})"));
        HeldLock lock(box);
        QVERIFY(lock.held());
        LeavingCopy earlier(u"kv_k"_s, u"earlier"_s);
        QVERIFY(earlier.made());
        LeavingCopy later(u"kv_k"_s, u"later"_s);
        QVERIFY(later.made());
        lock.letGo();
        QByteArray lost;
        if (order == u"earlier") {
            earlier.leave();
            lost = earlier.lost();
            later.leave();
            lost += later.lost();
        } else if (order == u"later") {
            later.leave();
            lost = later.lost();
            earlier.leave();
            lost += earlier.lost();
        } else {
            earlier.leave();
            later.leave();
            lost = earlier.lost() + later.lost();
        }
        QCOMPARE(lost, QByteArray("00"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_k":"later"})"));
    }

    // Another copy wrote kv_k with its clock a day ahead. A change this copy makes after
    // reading that, at once or waiting for the lock, is the newer and is made; the time
    // kept never goes back.
    void aChangeMadeAfterWhatItFoundWinsWhateverTheOtherClock_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::newRow("made at once") << false;
        QTest::newRow("waiting for the lock") << true;
    }
    void aChangeMadeAfterWhatItFoundWinsWhateverTheOtherClock()
    {
        QFETCH(bool, waits);
        ManualClock clock;
        StoreSandbox box;
        const qint64 ahead = clock.now().addDays(1).toMSecsSinceEpoch();
        const Json times{{"held", {{"kv_k", ahead}}}, {"gone", Json::object()}};
        QVERIFY(box.writeStore(kvjson::dumpBytes(Json{{"kv_k", "theirs"}, {"kv_store_times", kvjson::dump(times)}})));
        if (waits) {
            HeldLock lock(box);
            QVERIFY(lock.held());
            DesktopLocalStorage::setValue(u"kv_k"_s, u"mine"_s);
            lock.letGo();
            clock.advance(30);
        } else {
            DesktopLocalStorage::setValue(u"kv_k"_s, u"mine"_s);
        }
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_k":"mine"})"));
        const Json file = kvjson::parse(QByteArrayView(box.readStoreFile()));
        const Json kept = kvjson::parse(file.value("kv_store_times", std::string()));
        QVERIFY(kept["held"]["kv_k"].get<qint64>() >= ahead);
    }

    // The store keeps the times of the places that hold a value, and of the newest 300
    // emptied; the times are in the file only, never in what is read.
    void theTimesKeptAreBounded()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(u"kv_keep"_s, u"1"_s);
        for (int i = 0; i < 400; ++i) {
            DesktopLocalStorage::setValue(u"kv_g%1"_s.arg(i), u"1"_s);
            DesktopLocalStorage::remove(u"kv_g%1"_s.arg(i));
        }
        DesktopLocalStorage::setValue(u"kv_last"_s, u"1"_s);
        const Json file = kvjson::parse(QByteArrayView(box.readStoreFile()));
        const Json times = kvjson::parse(file.value("kv_store_times", std::string()));
        QCOMPARE(times["held"].size(), std::size_t(2));
        QVERIFY(times["held"].contains("kv_keep") && times["held"].contains("kv_last"));
        QCOMPARE(times["gone"].size(), std::size_t(300));
        QVERIFY(times["gone"].contains("kv_g100") && times["gone"].contains("kv_g399"));
        QVERIFY(!times["gone"].contains("kv_g99"));
        QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_keep":"1","kv_last":"1"})"));
        QVERIFY(!DesktopLocalStorage::value(u"kv_store_times"_s));
    }

    // A store file or a kept file of valid JSON nested some 200,000 deep, in a value of the
    // store, in a kept change's arguments or its base, is damaged; so is a settings text
    // nested as deep. A start reads the store without them (the member's settings as their
    // defaults) and does not end; the kept file is kept aside at once, the store file by
    // its next change.
    void aDeeplyNestedFileIsNoCrash_data()
    {
        QTest::addColumn<QString>("where");  // "store", "text" (a settings text in it) or "kept"
        QTest::addColumn<QByteArray>("content");
        constexpr int kDeep = 200000;
        const QByteArray list = QByteArray(kDeep, '[') + QByteArray(kDeep, ']');
        const QByteArray object = QByteArray(R"({"a":)").repeated(kDeep) + '1' + QByteArray(kDeep, '}');
        // The JSON text of a text, as the store keeps a settings object.
        const auto text = [](const QByteArray& json) { return kvjson::dumpBytes(Json(json.toStdString())); };
        const QByteArray put = "\"kind\":\"put\",\"args\":{\"key\":\"kv_a\",\"value\":\"1\"";
        QTest::newRow("a value of the store")
            << u"store"_s << R"({"kv_a":)" + list + R"(,"kv_env_settings:太郎":)" + text(R"({"mode":3})") + '}';
        QTest::newRow("a settings text")
            << u"text"_s << R"({"kv_env_settings:太郎":)" + text(R"({"mode":3,"x":)" + object + R"(,"y":1})")
                   + R"(,"kv_b":"1"})";
        QTest::newRow("a kept change's arguments")
            << u"kept"_s << R"({"changes":[{)" + put + R"(,"x":)" + list + R"(},"made":1}]})";
        QTest::newRow("a kept change's base")
            << u"kept"_s << R"({"changes":[{)" + put + R"(},"made":1,"base":)" + list + R"(}]})";
    }
    void aDeeplyNestedFileIsNoCrash()
    {
        QFETCH(QString, where);
        QFETCH(QByteArray, content);
        StoreSandbox box;
        const bool kept = where == u"kept";
        QVERIFY(box.writeStore(kept ? QByteArray(R"({"kv_x":"0"})") : content));
        if (kept) {
            QFile file(keptPath(box));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        QProcess start;
        start.start(StoreSandbox::helper(), {u"start"_s, u"太郎"_s});
        QVERIFY(start.waitForFinished(30000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
        QCOMPARE(start.readAllStandardOutput().trimmed(), kvjson::dumpBytes(envSettingsToSave(GameEnvSettings())));

        const QString aside = (kept ? keptPath(box) : box.storeFile()) + u".damaged"_s;
        if (where == u"store") {
            QCOMPARE(dumped(_readAllOrNull()), QByteArray("{}"));
            DesktopLocalStorage::setValue(u"kv_new"_s, u"x"_s);
            QCOMPARE(box.readStore(), QByteArray(R"({"kv_new":"x"})"));
        } else if (where == u"text") {
            QCOMPARE(DesktopLocalStorage::value(u"kv_b"_s), u"1"_s);
            QVERIFY(!DesktopLocalStorage::object(u"kv_env_settings:太郎"_s));
            DesktopLocalStorage::setValue(u"kv_new"_s, u"x"_s);
            QVERIFY(!QFileInfo::exists(aside));
            return;
        } else {
            QVERIFY(!QFileInfo::exists(keptPath(box)));
            QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_x":"0"})"));
        }
        QFile damaged(aside);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QVERIFY(damaged.readAll() == content);
    }

    // A file larger than a store file may be is damaged, not read: the store reads as
    // empty, and the next change moves the file aside whole, for its owner alone.
    void aFileBeyondTheSizeBoundIsMovedAside()
    {
        StoreSandbox box;
        const QByteArray content = "{\"kv_a\":\"" + QByteArray(8 << 20, 'x') + "\"}";
        QVERIFY(box.writeStore(content));
        QCOMPARE(dumped(_readAllOrNull()), QByteArray("{}"));
        DesktopLocalStorage::setValue(u"kv_new"_s, u"x"_s);
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_new":"x"})"));
        const QString aside = box.storeFile() + u".damaged"_s;
        QFile damaged(aside);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QVERIFY(damaged.readAll() == content);
        QCOMPARE(modeOf(aside), 0600);
    }

    // A kept file that does not read as one is kept aside like a damaged store, and none
    // of its changes is made, nor read as made.
    void aKeptFileThatDoesNotReadIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("kept");
        const QByteArray good = R"({"kind":"put","args":{"key":"kv_a","value":"1"},"made":1})";
        QTest::newRow("not json") << QByteArray(R"({"changes":[)");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("a change of no known kind")
            << R"({"changes":[)" + good + R"(,{"kind":"nothing","args":{},"made":2}]})";
        QTest::newRow("arguments that do not fit")
            << R"({"changes":[)" + good + R"(,{"kind":"put","args":{"key":5},"made":2}]})";
        QTest::newRow("no time") << QByteArray(R"({"changes":[{"kind":"put","args":{"key":"kv_a","value":"1"}}]})");
    }
    void aKeptFileThatDoesNotReadIsKeptAside()
    {
        QFETCH(QByteArray, kept);
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_x":"0"})"));
        QFile file(keptPath(box));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kept), kept.size());
        file.close();

        QCOMPARE(dumped(_readAllOrNull()), QByteArray(R"({"kv_x":"0"})"));
        _writeKept();
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_x":"0"})"));
        QVERIFY(!QFileInfo::exists(keptPath(box)));
        QFile aside(keptPath(box) + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), kept);
        QCOMPARE(modeOf(aside.fileName()), 0600);
    }

    // What can be neither written nor kept at leaving is counted, for the member to be
    // told: every change when nothing can be made in the folder; none when only the file
    // does not read, as every change is kept.
    void leavingCountsWhatIsLost_data()
    {
        QTest::addColumn<bool>("fixed");  // nothing can be made in the folder, else the file does not read
        QTest::addColumn<int>("lost");
        QTest::newRow("the file does not read") << false << 0;
        QTest::newRow("nothing can be made in the folder") << true << 2;
    }
    void leavingCountsWhatIsLost()
    {
        QFETCH(bool, fixed);
        QFETCH(int, lost);
        ManualClock clock;
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_x":"0"})"));
        {
            HeldLock lock(box);
            QVERIFY(lock.held());
            DesktopLocalStorage::setValue(u"kv_a"_s, u"1"_s);
            DesktopLocalStorage::setValue(u"kv_c"_s, u"1"_s);
            if (fixed && !setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, true))
                QSKIP("immutable folders need root on a file system that has them");
            if (!fixed)
                QVERIFY(box.blockStore());
        }
        const auto unfix = qScopeGuard([&box, fixed] {
            if (fixed)
                setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false);
        });
        QCOMPARE(_writePending(), lost);
        if (fixed) {
            QVERIFY(setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false));
            QVERIFY(!QFileInfo::exists(keptPath(box)));
            return;
        }
        QVERIFY(box.unblockStore());
        _writeKept();
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_x":"0","kv_a":"1","kv_c":"1"})"));
    }

    void writesThroughATemporaryNameOfItsOwn()
    {
        StoreSandbox box;
        const QString shared = box.storeFile() + QStringLiteral(".tmp");
        // Blocks the one shared temporary name, and leaves beside it the file of another
        // copy of the program that is running (the process that started this test).
        QVERIFY(QDir().mkpath(shared));
        QFile foreign(shared + QString::number(::getppid()));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("half written");
        foreign.close();

        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
        QVERIFY(foreign.open(QIODevice::ReadOnly));
        QCOMPARE(foreign.readAll(), QByteArray("half written"));
        QVERIFY(!QFileInfo::exists(shared + QString::number(QCoreApplication::applicationPid())));
    }

    // A copy of the program that ended in the middle of a write leaves its temporary
    // file; the next write removes it. Files of running copies, and other names, stay.
    void temporaryFilesOfEndedCopiesAreRemoved()
    {
        StoreSandbox box;
        QProcess ended;
        ended.start(StoreSandbox::helper(), {QStringLiteral("probe"), box.path(QStringLiteral("lock"))});
        QVERIFY(ended.waitForFinished(10000));
        QVERIFY(QDir().mkpath(box.storeDir()));
        const QString temp = box.storeFile() + QStringLiteral(".tmp");
        const QStringList names{QString::number(ended.processId()), QStringLiteral("4194305"),
                                QString::number(::getppid()), QString(), QStringLiteral("x1"),
                                QStringLiteral("12x")};
        for (const QString& name : names) {
            QFile file(temp + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half written");
        }

        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_a":"1"})"));
        QVERIFY(!QFileInfo::exists(temp + names[0]));
        QVERIFY(!QFileInfo::exists(temp + names[1]));
        for (const QString& name : names.sliced(2))
            QVERIFY2(QFileInfo::exists(temp + name), qPrintable(name));
    }

    // A file that does not read as a JSON object reads as an empty store, as before; its
    // content is kept beside the store before the next change replaces it.
    void damagedFileIsKeptBeside_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("kept");
        QTest::newRow("broken json") << QByteArray(R"({"kv_login_name":"太郎","kv_a":)") << true;
        QTest::newRow("json list") << QByteArray(R"(["kv_a","1"])") << true;
        QTest::newRow("json null") << QByteArray("null") << true;
        QTest::newRow("not json at all") << QByteArray("garbage\x01\xff") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blanks and a byte-order mark") << QByteArray("\xEF\xBB\xBF \n") << false;
        QTest::newRow("object with wrong members") << QByteArray(R"({"kv_n":5,"kv_a":"1"})") << false;
    }
    void damagedFileIsKeptBeside()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, kept);
        StoreSandbox box;
        QVERIFY(box.writeStore(file));
        const QString damaged = box.storeFile() + QStringLiteral(".damaged");

        DesktopLocalStorage::setValue(QStringLiteral("kv_new"), QStringLiteral("x"));
        QVERIFY(box.readStore().endsWith(R"("kv_new":"x"})"));
        QCOMPARE(QFileInfo::exists(damaged), kept);
        if (!kept)
            return;
        QFile copy(damaged);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), file);
        QCOMPARE(modeOf(damaged), 0600);

        // Only a file that did not read is kept: the next change leaves the copy alone, and
        // a later damaged file is kept under a free name beside it.
        DesktopLocalStorage::setValue(QStringLiteral("kv_b"), QStringLiteral("y"));
        copy.seek(0);
        QCOMPARE(copy.readAll(), file);
        QVERIFY(box.writeStore("{broken again"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_c"), QStringLiteral("z"));
        copy.seek(0);
        QCOMPARE(copy.readAll(), file);
        const QString second = QDir(box.storeDir()).filePath(QStringLiteral("korvane_store.json (1).damaged"));
        QFile newest(second);
        QVERIFY(newest.open(QIODevice::ReadOnly));
        QCOMPARE(newest.readAll(), QByteArray("{broken again"));
        QCOMPARE(modeOf(second), 0600);
        QCOMPARE(box.readStore(), QByteArray(R"({"kv_c":"z"})"));
        QCOMPARE(storeFolder(box), (QStringList{QStringLiteral("korvane_store.json"),
                                                QStringLiteral("korvane_store.json (1).damaged"),
                                                QStringLiteral("korvane_store.json.damaged"),
                                                QStringLiteral("korvane_store.json.lock"),
                                                QStringLiteral("korvane_store.json.turn")}));
    }

    // Three damaged copies are kept at most: a new one drops the oldest, whatever its name.
    void onlyTheNewestDamagedCopiesStay()
    {
        StoreSandbox box;
        const QDir dir(box.storeDir());
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QList<QPair<QString, int>> copies{{QStringLiteral("korvane_store.json.damaged"), 2},
                                                {QStringLiteral("korvane_store.json (1).damaged"), 3},
                                                {QStringLiteral("korvane_store.json (2).damaged"), 1}};
        for (const auto& [name, hoursOld] : copies) {
            QFile copy(dir.filePath(name));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            QVERIFY(copy.write(name.toUtf8()) > 0 && copy.flush());
            QVERIFY(copy.setFileTime(now.addSecs(-3600 * hoursOld), QFileDevice::FileModificationTime));
        }
        QVERIFY(box.writeStore("{newest damage"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(storeFolder(box), (QStringList{QStringLiteral("korvane_store.json"),
                                                QStringLiteral("korvane_store.json (2).damaged"),
                                                QStringLiteral("korvane_store.json (3).damaged"),
                                                QStringLiteral("korvane_store.json.damaged"),
                                                QStringLiteral("korvane_store.json.lock"),
                                                QStringLiteral("korvane_store.json.turn")}));
        QFile newest(dir.filePath(QStringLiteral("korvane_store.json (3).damaged")));
        QVERIFY(newest.open(QIODevice::ReadOnly));
        QCOMPARE(newest.readAll(), QByteArray("{newest damage"));

        // The next damage takes the name freed by the oldest and drops the next oldest.
        QVERIFY(box.writeStore("{again"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_b"), QStringLiteral("2"));
        QCOMPARE(storeFolder(box), (QStringList{QStringLiteral("korvane_store.json"),
                                                QStringLiteral("korvane_store.json (1).damaged"),
                                                QStringLiteral("korvane_store.json (2).damaged"),
                                                QStringLiteral("korvane_store.json (3).damaged"),
                                                QStringLiteral("korvane_store.json.lock"),
                                                QStringLiteral("korvane_store.json.turn")}));
        QFile again(dir.filePath(QStringLiteral("korvane_store.json (1).damaged")));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("{again"));
    }

    // When the copy cannot be made, the damaged file is not replaced either.
    void damagedFileThatCannotBeKeptStays()
    {
        StoreSandbox box;
        QVERIFY(box.writeStore("{broken"));
        QFile lock(lockPath(box));
        QVERIFY(lock.open(QIODevice::Append));
        lock.close();
        // Nothing new can be made in the folder; the files in it can still be opened.
        if (!setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, true))
            QSKIP("immutable folders need root on a file system that has them");
        const auto restore = qScopeGuard([&box] { setFolderFlag(box.storeDir(), FS_IMMUTABLE_FL, false); });
        gMade = 0;
        QVERIFY(counted("kv_a", "1"));
        QCOMPARE(gMade, 0);
        QCOMPARE(box.readStore(), QByteArray("{broken"));
        QVERIFY(!storeFolder(box).join(u' ').contains(QStringLiteral(".tmp")));
    }

    // What the store remembers is readable by its owner alone.
    void createdForItsOwnerAlone()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(QStringLiteral("kv_login_name"), QStringLiteral("太郎"));
        QCOMPARE(modeOf(box.storeDir()), 0700);
        QCOMPARE(modeOf(box.storeFile()), 0600);
        QCOMPARE(modeOf(lockPath(box)), 0600);

        // A store file written before with wider access is narrowed by the next change.
        QVERIFY(QFile::setPermissions(box.storeFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                           | QFile::ReadOther));
        DesktopLocalStorage::setValue(QStringLiteral("kv_a"), QStringLiteral("1"));
        QCOMPARE(modeOf(box.storeFile()), 0600);
    }

    void failedRenamesWriteDirectly()
    {
        StoreSandbox box;
        QVERIFY(box.writeStore(R"({"kv_a":"1"})"));
        if (!setFolderFlag(box.storeDir(), FS_APPEND_FL, true))
            QSKIP("append-only folders need root on a file system that has them");
        const auto restore = qScopeGuard([&box] { setFolderFlag(box.storeDir(), FS_APPEND_FL, false); });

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
