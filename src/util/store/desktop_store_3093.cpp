#include "util/store/desktop_store_3093.h"

#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/store/store_change_kinds.h"
#include "util/store/store_file.h"
#include "util/store/store_json.h"
#include "util/store/store_lock.h"
#include "util/store/store_times.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

namespace desktop_store_3093 {
namespace {

// A change that finds the lock taken waits in memory and tries again this often, on the
// clock: the screen never waits for another copy of the program.
constexpr qint64 kTryAgainMs = 30;
// Changes that could not be written (the file did not read, or the write failed) keep
// waiting and are tried again this often: each try may sleep the thread for the read's
// retries, so not as often as for a lock.
constexpr qint64 kUnwrittenTryAgainMs = 1000;

// The changes that copies could not write when they left, waiting for the next copy that
// can; a kept file that does not read is kept aside under free names as the store is.
const QString kKeptName = QStringLiteral("korvane_store.json.kept");
const QString kKeptDamagedName = kKeptName + QStringLiteral(".damaged");

QString keptFilePath(const QString& dir)
{
    return QDir(dir).filePath(kKeptName);
}

// A change that is not in the file yet: one of this copy that waits, or one that a copy
// kept beside the store when it left.
struct Unwritten {
    const StoreChangeKind* kind = nullptr;
    Json args;
    std::optional<Json> base;  // what it decides, as the file held it when it was made; none: not known
    qint64 madeMs = 0;         // when it was made, by the system clock

    std::string place() const { return kind->place(args); }

    // Whether it is to be made on `map`, whose times are `times`: where the file keeps a
    // time for its place, when it is at least as new; else when the file holds what the
    // change found there, or that is not known.
    bool current(const Json& map, const StoreTimes& times) const
    {
        if (!kind->decides)
            return true;
        if (const std::optional<qint64> at = times.at(place()))
            return madeMs >= *at;
        return !base || kind->decides(map, args) == *base;
    }

    // Makes it on `map`, and keeps in `times` that its place was decided at `ms`.
    void makeOn(Json& map, StoreTimes& times, qint64 ms) const
    {
        kind->make(map, args);
        if (kind->decides)
            times.note(place(), ms, !kind->decides(map, args).is_null());
    }

    // Made now on the file: it is the newest change of its place, whatever the clock of a
    // copy that decided the place before says.
    void makeNow(Json& map, StoreTimes& times) const
    {
        const std::optional<qint64> at = kind->decides ? times.at(place()) : std::nullopt;
        makeOn(map, times, std::max(madeMs, at.value_or(madeMs)));
    }
};

// Makes `changes` on `map`, read from the file: the earlier made first (those of one copy
// in their order), each only where it is current.
void makeAll(Json& map, StoreTimes& times, const QList<Unwritten>& changes)
{
    QList<qsizetype> order(changes.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&changes](qsizetype a, qsizetype b) { return changes[a].madeMs < changes[b].madeMs; });
    for (const qsizetype i : order)
        if (changes[i].current(map, times))
            changes[i].makeOn(map, times, changes[i].madeMs);
}

// The kept file: {"changes":[{"kind":…,"args":{…},"made":ms,"base":…}, …]}, in the order the
// changes were kept; "base" is missing when it was not known.
Json keptEntry(const Unwritten& change)
{
    Json entry = Json::object();
    entry["kind"] = change.kind->name;
    entry["args"] = change.args;
    entry["made"] = change.madeMs;
    if (change.base)
        entry["base"] = *change.base;
    return entry;
}

std::optional<Unwritten> keptChangeOf(const Json& entry)
{
    const Json* kind = kvjson::member(entry, "kind");
    const Json* args = kvjson::member(entry, "args");
    const Json* made = kvjson::member(entry, "made");
    if (!kind || !kind->is_string() || !args || !made || !made->is_number_integer())
        return std::nullopt;
    Unwritten change;
    change.kind = store_change_kinds::find(kind->get_ref<const Json::string_t&>());
    if (!change.kind || !change.kind->valid(*args))
        return std::nullopt;
    change.args = *args;
    change.madeMs = made->is_number_unsigned()
                        ? qint64(std::min<std::uint64_t>(made->get<std::uint64_t>(), std::numeric_limits<qint64>::max()))
                        : made->get<qint64>();
    if (const Json* base = kvjson::member(entry, "base"))
        change.base = *base;
    return change;
}

// What a read of the kept file found.
struct KeptRead {
    std::optional<QList<Unwritten>> changes;  // none: the file exists and cannot be read now
    bool exists = false;
    std::optional<store_file::FileContent> damaged;  // a file that is no kept file
};

KeptRead readKept(const QString& dir)
{
    const store_file::FileContent content = store_file::readFile(keptFilePath(dir));
    if (!content.exists)
        return {QList<Unwritten>(), false, std::nullopt};
    if (!content.read)
        return {std::nullopt, true, std::nullopt};
    if (content.oversized)
        return {QList<Unwritten>(), true, content};
    if (content.bytes.trimmed().isEmpty())
        return {QList<Unwritten>(), true, std::nullopt};
    // One entry that does not read spoils the whole file: half of what a copy kept is
    // never made.
    const Json kept = store_json::parse(QByteArrayView(content.bytes));
    const Json* entries = kvjson::member(kept, "changes");
    if (!entries || !entries->is_array())
        return {QList<Unwritten>(), true, content};
    QList<Unwritten> changes;
    for (const Json& entry : *entries) {
        std::optional<Unwritten> change = keptChangeOf(entry);
        if (!change)
            return {QList<Unwritten>(), true, content};
        changes.append(std::move(*change));
    }
    return {std::move(changes), true, std::nullopt};
}

// Replaces the kept file by `changes`; false when it could not.
bool writeKeptFile(const QString& dir, const QList<Unwritten>& changes)
{
    Json entries = Json::array();
    for (const Unwritten& change : changes)
        entries.push_back(keptEntry(change));
    Json kept = Json::object();
    kept["changes"] = std::move(entries);
    return store_file::replace(dir, keptFilePath(dir), kvjson::dumpBytes(kept));
}

// The changes of this copy of the program that are not in the file yet, in the order they
// were made: those that found the store's lock taken by another copy, and those that could
// not be written (the file did not read, or could not be written). This copy reads them as
// made at once, so none is let go while it runs: they are made on the file's content as
// soon as the lock is free and the file can be read and written (tried again on the
// clock), or when the program ends, when those it cannot write are kept beside the store.
// The changes that copies kept there are made by the first write under the lock.
class WaitingChanges final : public QObject {
public:
    static WaitingChanges& instance()
    {
        static WaitingChanges waiting;
        return waiting;
    }

    // Makes the change on the file now when the lock is free, together with the changes
    // that wait; else it waits. `*found` as `_update` tells it.
    void update(const QString& dir, const StoreChangeKind& kind, const Json& args, std::optional<Json>* found)
    {
        if (dir != _dir)
            moveTo(dir);
        Unwritten change{&kind, args, std::nullopt, stamp()};
        store_lock::StoreLock& lock = storeLock();
        std::optional<Json> seen;
        // Without a lock file the change goes on without the lock.
        if (lock.tryTake() || !lock.fileOpen()) {
            seen = writeNow(std::move(change));
        } else {
            store_file::StoreRead read = store_file::readStore(dir);
            if (read.map) {
                settle(change, *read.map);
                seen = std::move(read.map);
                madeOn(*seen, dir);
            }
            _changes.append(std::move(change));
            if (!_retry.isActive())
                tryAgainIn(kTryAgainMs);
        }
        if (found)
            *found = std::move(seen);
    }

    // `map`, read from the store folder `dir`, with the changes kept beside it and those
    // of this copy that wait made on it, and without the store's times.
    void madeOn(Json& map, const QString& dir) const
    {
        QList<Unwritten> changes = readKept(dir).changes.value_or(QList<Unwritten>());
        if (dir == _dir)
            changes += _changes;
        if (!changes.isEmpty()) {
            StoreTimes times = StoreTimes::of(map);
            makeAll(map, times, changes);
        }
        map.erase(StoreTimes::key());
    }

    // Writes what waits, waiting for the lock as long as a change of another copy takes,
    // and keeps beside the store what cannot be written: for leaving, so nothing is tried
    // again after. Answers how many changes were neither written nor kept.
    int writeAll()
    {
        _keptToWrite = false;
        if (_changes.isEmpty())
            return 0;
        _retry.cancel();
        storeLock().takeWaiting();
        write(std::nullopt);
        _retry.cancel();
        const int lost = keepBeside();
        _lock.reset();
        return lost;
    }

    // Makes the changes kept beside the store of `dir` as soon as it can.
    void writeKept(const QString& dir)
    {
        if (dir != _dir)
            moveTo(dir);
        if (!QFileInfo::exists(keptFilePath(dir)))
            return;
        _keptToWrite = true;
        tryAgain();
    }

private:
    bool waiting() const { return !_changes.isEmpty() || _keptToWrite; }

    // When a change is made, by the system clock; never before the one made before it, so
    // that this copy's changes keep their order whatever the clock does.
    qint64 stamp()
    {
        _lastMadeMs = std::max(_lastMadeMs, Clock::current().now().toMSecsSinceEpoch());
        return _lastMadeMs;
    }

    // A change that waits, made on what `file` held: what it found at its place, and a
    // time no earlier than the file's there (made after what it found, whatever the clock
    // of the copy that wrote that says).
    void settle(Unwritten& change, const Json& file)
    {
        if (!change.kind->decides)
            return;
        change.base = change.kind->decides(file, change.args);
        if (const std::optional<qint64> at = StoreTimes::of(file).at(change.place()))
            change.madeMs = std::max(change.madeMs, *at);
        _lastMadeMs = std::max(_lastMadeMs, change.madeMs);
    }

    // The lock of the store folder, its folder made when missing; without it (the folder
    // or the lock file cannot be made) changes go on without the lock.
    store_lock::StoreLock& storeLock()
    {
        if (!_lock)
            _lock = std::make_unique<store_lock::StoreLock>(
                store_file::makeStoreDir(_dir) ? store_file::storeFilePath(_dir) : QString());
        return *_lock;
    }

    // The store folder changed (tests point the program elsewhere): what waits belongs to
    // the former folder, and is written there as on leaving.
    void moveTo(const QString& dir)
    {
        writeAll();
        _changes.clear();
        _lock.reset();
        _dir = dir;
    }

    void tryAgainIn(qint64 ms)
    {
        _retry = Clock::current().singleShot(ms, this, [this] { tryAgain(); });
    }

    void tryAgain()
    {
        if (!waiting())
            return;
        store_lock::StoreLock& lock = storeLock();
        if (lock.tryTake() || !lock.fileOpen())
            writeNow(std::nullopt);
        else
            tryAgainIn(kTryAgainMs);
    }

    std::optional<Json> writeNow(std::optional<Unwritten> last)
    {
        std::optional<Json> found = write(std::move(last));
        _lock.reset();
        return found;
    }

    // The changes kept beside the store when no other copy writes meanwhile, the changes
    // that wait and then `last`, made on the file, with or without the lock as it is held.
    // Answers the map as `last` found it, when the file was read. When they could not be
    // written, this copy's changes all wait on, `last` after them.
    std::optional<Json> write(std::optional<Unwritten> last)
    {
        QList<Unwritten> changes;
        bool keptFile = false;
        if (_lock->exclusive()) {
            KeptRead kept = readKept(_dir);
            if (kept.damaged && store_file::keepAside(_dir, kKeptDamagedName, keptFilePath(_dir), *kept.damaged))
                QFile::remove(keptFilePath(_dir));
            else if (kept.changes && !kept.damaged) {
                changes = std::move(*kept.changes);
                keptFile = kept.exists;
            }
        }
        const qsizetype ownFrom = changes.size();
        changes += std::exchange(_changes, {});
        _retry.cancel();
        if (!last && changes.isEmpty() && !keptFile) {
            _keptToWrite = false;
            return std::nullopt;
        }
        std::optional<Json> found;
        std::optional<Json> lastFile;
        const bool written = store_file::changeFile(_dir, _lock->locked(), [&](Json& map) {
            if (last)
                lastFile = map;
            StoreTimes times = StoreTimes::of(map);
            makeAll(map, times, changes);
            if (last) {
                if (!found) {
                    found = map;
                    found->erase(StoreTimes::key());
                }
                last->makeNow(map, times);
            }
            times.into(map);
        });
        if (written) {
            if (keptFile)
                QFile::remove(keptFilePath(_dir));
            _keptToWrite = false;
            return found;
        }
        // The kept changes stay in their file; this copy's wait on.
        _changes = changes.sliced(ownFrom);
        if (last) {
            if (lastFile)
                settle(*last, *lastFile);
            _changes.append(std::move(*last));
        }
        if (waiting())
            tryAgainIn(kUnwrittenTryAgainMs);
        return found;
    }

    // Leaving with changes that could not be written: they are added to the kept file,
    // after what other copies kept there. Answers how many were lost.
    int keepBeside()
    {
        const QList<Unwritten> keep = std::exchange(_changes, {});
        if (keep.isEmpty())
            return 0;
        KeptRead kept = readKept(_dir);
        // What the file holds is never overwritten: a damaged one is kept aside first.
        if (kept.damaged && !store_file::keepAside(_dir, kKeptDamagedName, keptFilePath(_dir), *kept.damaged))
            return int(keep.size());
        if (kept.damaged)
            kept.changes = QList<Unwritten>();
        if (!kept.changes || !writeKeptFile(_dir, *kept.changes + keep))
            return int(keep.size());
        return 0;
    }

    QString _dir;
    std::unique_ptr<store_lock::StoreLock> _lock;
    QList<Unwritten> _changes;
    bool _keptToWrite = false;  // the kept file is to be written as soon as the store can
    qint64 _lastMadeMs = 0;
    Timer _retry;
};

}  // namespace

bool desktopUnderTest()
{
    return qEnvironmentVariableIsSet("KORVANE_TEST_RUNNER");
}

bool desktopRealWindows()
{
    return !desktopUnderTest();
}

std::optional<QString> desktopStoreDir()
{
    if (desktopUnderTest())
        return std::nullopt;
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = qEnvironmentVariable("APPDATA");
#ifndef Q_OS_WIN
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    if (base.isEmpty())
        return std::nullopt;
    return QDir(base).filePath(QStringLiteral("KorVane"));
}

bool desktopStoreEnabled()
{
    return desktopStoreDir().has_value();
}

std::optional<Json> _readAllOrNull()
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return Json::object();
    std::optional<Json> map = store_file::readStore(*dir).map;
    if (map)
        WaitingChanges::instance().madeOn(*map, *dir);
    return map;
}

bool _update(const StoreChangeKind& kind, const Json& args, std::optional<Json>* found)
{
    if (found)
        found->reset();
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return false;
    WaitingChanges::instance().update(*dir, kind, args, found);
    return true;
}

int _writePending()
{
    return WaitingChanges::instance().writeAll();
}

void _writeKept()
{
    if (const std::optional<QString> dir = desktopStoreDir())
        WaitingChanges::instance().writeKept(*dir);
}

void _writeAll(const Json& map)
{
    if (const std::optional<QString> dir = desktopStoreDir())
        store_file::writeMap(*dir, map);
}

}  // namespace desktop_store_3093
