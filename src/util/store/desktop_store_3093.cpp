#include "util/store/desktop_store_3093.h"

#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/store/desktop_download.h"
#include "util/store/flushed_write.h"
#include "util/store/store_change_kinds.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#include <sys/file.h>
#endif

namespace desktop_store_3093 {
namespace {

// Short waits for another copy of the program that holds the file for a moment.
constexpr int kReadTries = 3;
constexpr unsigned long kReadWaitMs = 40;
// A change that finds the lock taken waits in memory and tries again this often, on the
// clock: the screen never waits for another copy of the program.
constexpr qint64 kTryAgainMs = 30;
// Changes that could not be written (the file did not read, or the write failed) keep
// waiting and are tried again this often: each try may sleep the thread for the read's
// retries, so not as often as for a lock.
constexpr qint64 kUnwrittenTryAgainMs = 1000;
// Leaving the program writes what waits, waiting for the lock in short steps up to this
// long and then writing without it. Copies take turns (below), so the wait covers one
// change of one other copy: a copy that holds the lock this long is stuck.
constexpr qint64 kLockPatienceMs = 5000;
// The turn is held while its holder waits for the lock and, when it gives up, while it
// writes without it: a little over twice that wait.
constexpr qint64 kTurnPatienceMs = 12000;
constexpr unsigned long kLockStepMs = 1;
constexpr int kRenameTries = 3;
// A change made without the lock looks at the file again before its rename, and makes
// itself anew on what another copy wrote meanwhile, at most this many times.
constexpr int kUnlockedRounds = 4;
constexpr unsigned long kRenameWaitMs = 20;
// How long a change made without the lock waits after its rename before it reads the
// file back: long enough for another copy that was between its look and its rename.
constexpr unsigned long kSettleMs = 20;

// What the store remembers may include a login: only its owner reads the folder and files.
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

const QString kStoreName = QStringLiteral("korvane_store.json");
const QString kTempInfix = QStringLiteral(".tmp");
// Copies of store files that did not read, kept beside the store under free names
// ("korvane_store.json.damaged", "korvane_store.json (1).damaged", …): a few, the newest.
const QString kDamagedSuffix = QStringLiteral(".damaged");
const QString kDamagedName = kStoreName + kDamagedSuffix;
constexpr qsizetype kDamagedKept = 3;
// The changes that copies could not write when they left, waiting for the next copy that
// can; a kept file that does not read is kept aside under free names as the store is.
const QString kKeptName = kStoreName + QStringLiteral(".kept");
const QString kKeptDamagedName = kKeptName + kDamagedSuffix;

QString storeFilePath(const QString& dir)
{
    return QDir(dir).filePath(kStoreName);
}

QString keptFilePath(const QString& dir)
{
    return QDir(dir).filePath(kKeptName);
}

// The store folder, created for its owner alone when missing (its parents as usual).
bool makeStoreDir(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    return (QDir().mkpath(parent) && QDir().mkdir(dir, kOwnerFolder)) || QFileInfo(dir).isDir();
}

// The temporary file of this process: when a change goes on without the lock, two copies
// of the program must not write into one temporary file and rename a mix.
QString tempPath(const QString& dir)
{
    return storeFilePath(dir) + kTempInfix + QString::number(QCoreApplication::applicationPid());
}

bool processRuns(qint64 pid)
{
#ifdef Q_OS_WIN
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

// Removes the temporary files that copies of the program left when they ended in the
// middle of a write; those of running copies stay.
void removeStaleTemps(const QString& dir)
{
    const QString prefix = kStoreName + kTempInfix;
    const QStringList names = QDir(dir).entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QStringView suffix = QStringView(name).sliced(prefix.size());
        const bool digitsOnly = !suffix.isEmpty()
            && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool fits = false;
        const qint64 pid = suffix.toLongLong(&fits);
        if (digitsOnly && fits && pid != QCoreApplication::applicationPid() && !processRuns(pid))
            QFile::remove(QDir(dir).filePath(name));
    }
}

bool tryLockWhole(QFile& file)
{
#ifdef Q_OS_WIN
    OVERLAPPED whole{};
    return LockFileEx(HANDLE(_get_osfhandle(file.handle())), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                      0, MAXDWORD, MAXDWORD, &whole);
#else
    // flock, not fcntl: an fcntl lock does not exclude a second open in this process and
    // drops when any descriptor of the file closes.
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
#endif
}

void unlockWhole(QFile& file)
{
#ifdef Q_OS_WIN
    OVERLAPPED whole{};
    UnlockFileEx(HANDLE(_get_osfhandle(file.handle())), 0, MAXDWORD, MAXDWORD, &whole);
#else
    ::flock(file.handle(), LOCK_UN);
#endif
}

// An exclusive system lock on one file, taken by polling: the system drops it when its
// holder ends.
class FileLock {
public:
    explicit FileLock(const QString& path) : _file(path)
    {
        _open = !path.isEmpty() && _file.open(QIODevice::Append, kOwnerFile);
    }
    bool tryTake()
    {
        if (_open && !_locked)
            _locked = tryLockWhole(_file);
        return _locked;
    }
    // Keeps trying in steps of `stepMs` until `deadline` has passed on `clock`.
    bool takeBefore(const QElapsedTimer& clock, qint64 deadline, unsigned long stepMs)
    {
        while (!tryTake()) {
            if (!_open || clock.elapsed() >= deadline)
                return false;
            QThread::msleep(stepMs);
        }
        return true;
    }
    bool open() const { return _open; }
    bool locked() const { return _locked; }
    void release()
    {
        if (_locked)
            unlockWhole(_file);
        _locked = false;
    }
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    QFile _file;
    bool _open = false;
    bool _locked = false;
};

// The exclusive lock on the lock file for the length of one change. The system drops
// the lock when its holder ends, so a copy of the program that holds it is running and
// writing: a change written without the lock would overwrite that copy's.
//
// Copies take turns for it. A copy that writes without pause frees the lock only for
// moments and takes it again at once, and one that tries now and then could wait in vain.
// So a change first takes the turn (the lock of a second file), then the store's lock,
// and passes the turn on once it holds it: while one copy waits, no other takes the
// store's lock before it. A copy that waits holds the turn until it has the lock.
class StoreLock {
public:
    explicit StoreLock(const QString& path)
        : _turn(path.isEmpty() ? QString() : path + QStringLiteral(".turn")),
          _file(path.isEmpty() ? QString() : path + QStringLiteral(".lock"))
    {
    }
    // One short try, without waiting: false while another copy holds the lock or waits
    // for it with the turn.
    bool tryTake()
    {
        if (!_file.open() || (_turn.open() && !_turn.tryTake()))
            return false;
        if (!_file.tryTake())
            return false;
        _turn.release();
        return true;
    }
    // Waits for the turn, then for the lock, in short steps: a lock held past 5 s in all
    // is given up, and the turn kept through the change made without it, so that two
    // copies never both write without it.
    bool takeWaiting()
    {
        if (!_file.open())
            return false;
        QElapsedTimer waited;
        waited.start();
        _turn.takeBefore(waited, kTurnPatienceMs, kLockStepMs);
        QElapsedTimer held;
        held.start();
        if (!_file.takeBefore(held, kLockPatienceMs, kLockStepMs))
            return false;
        _turn.release();
        return true;
    }
    // Whether the lock file could be opened: without it a change goes on without the lock.
    bool fileOpen() const { return _file.open(); }
    bool locked() const { return _file.locked(); }
    // Whether no other copy writes meanwhile: the lock is held, or the turn through a change
    // made without it.
    bool exclusive() const { return _file.locked() || _turn.locked(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    FileLock _turn;  // released after _file: a change without the lock keeps the turn
    FileLock _file;
};

// What a read of the store found.
struct StoreRead {
    std::optional<Json> map;         // none: the file exists and cannot be read
    std::optional<QByteArray> lost;  // the content of a file that holds no JSON object
};

StoreRead storeMapOf(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const Json parsed = kvjson::parse(text);
    Json map = Json::object();
    if (!parsed.is_object()) {
        // It reads as empty, and the next change would replace it: what it held is
        // kept aside first (an empty file held nothing).
        return {map, text.trimmed().isEmpty() ? std::nullopt : std::optional(bytes)};
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        if (it.value().is_string())
            map[it.key()] = it.value();
    return {map, std::nullopt};
}

StoreRead readStore()
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return {Json::object(), std::nullopt};
    const QString path = storeFilePath(*dir);
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        if (!QFileInfo::exists(path))
            return {Json::object(), std::nullopt};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                return storeMapOf(bytes);
        }
        if (attempt < kReadTries)
            QThread::msleep(kReadWaitMs);
    }
    return {std::nullopt, std::nullopt};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerFile) && flushed_write::writeAll(file, bytes);
}

// Replaces `target` in one step, as the system's rename does (QFile::rename refuses an
// existing target).
bool replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFileInfo(source).filesystemFilePath(), QFileInfo(target).filesystemFilePath(), error);
    return !error;
}

// Drops the oldest copies named after `name` (a "….damaged" name) beyond the few kept;
// the one just made always stays.
void dropOldDamaged(const QString& dir, const QString& name, const QString& newest)
{
    const QString base = name.chopped(kDamagedSuffix.size());
    const QRegularExpression copyName(QLatin1Char('^') + QRegularExpression::escape(base)
                                      + QStringLiteral(R"(( \(\d+\))?)") + QRegularExpression::escape(kDamagedSuffix)
                                      + QLatin1Char('$'));
    QFileInfoList older;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (copyName.match(info.fileName()).hasMatch() && info.absoluteFilePath() != newest)
            older.append(info);
    std::stable_sort(older.begin(), older.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    for (qsizetype i = 0; i + kDamagedKept <= older.size(); ++i)
        QFile::remove(older.at(i).absoluteFilePath());
}

// Keeps the content of a file that did not read beside it under a free form of `name`, so
// that it can still be recovered after later damage too.
bool keepDamaged(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const std::optional<QString> kept = desktopWriteFree(dir, name, bytes, kOwnerFile);
    if (!kept)
        return false;
    dropOldDamaged(dir, name, QFileInfo(*kept).absoluteFilePath());
    return true;
}

// Writes the new text to this process's temporary file, after removing those that ended
// copies left behind; none, and nothing left, when the write fails.
std::optional<QString> writeTemp(const QString& dir, const QByteArray& bytes)
{
    removeStaleTemps(dir);
    const QString temp = tempPath(dir);
    if (writeFile(temp, bytes))
        return temp;
    QFile::remove(temp);
    return std::nullopt;
}

// Renames the written temporary file over the store. The target may be held open by a
// reader that forbids replacing it; writing into it directly still gets the change stored.
// False when neither worked.
bool placeTemp(const QString& temp, const QString& target, const QByteArray& bytes)
{
    for (int attempt = 1; attempt <= kRenameTries; ++attempt) {
        if (replaceFile(temp, target))
            return true;
        if (attempt < kRenameTries)
            QThread::msleep(kRenameWaitMs);
    }
    const bool written = writeFile(target, bytes);
    QFile::remove(temp);
    return written;
}

// Replaces the store file of `dir` by the JSON text of `map`; false when it could not.
bool writeMap(const QString& dir, const Json& map)
{
    const QByteArray bytes = kvjson::dumpBytes(map);
    if (!makeStoreDir(dir))
        return false;
    const std::optional<QString> temp = writeTemp(dir, bytes);
    return temp && placeTemp(*temp, storeFilePath(dir), bytes);
}

// Makes a change on what the file holds and writes it back, under the lock when `locked`;
// false when it was not written: the file exists and cannot be read, or a file that did
// not read could not be kept beside it (then `mutator` is not made), or the write failed.
// `mutator` may be made more than once: on newer content, when a change made without the
// lock finds that another copy wrote meanwhile.
bool changeFile(const QString& dir, bool locked, const std::function<void(Json& map)>& mutator)
{
    StoreRead read = readStore();
    if (!read.map)
        return false;
    // A file that did not read is replaced only once its content is safe beside it.
    if (read.lost && !keepDamaged(dir, kDamagedName, *read.lost))
        return false;
    Json found = *read.map;
    mutator(*read.map);
    if (locked)
        return writeMap(dir, *read.map);
    // Without the lock another running copy may replace the file between this read and
    // this rename, and its change would be lost. So the file is looked at again once the
    // new text is safely written, just before the rename, and the change is made anew on
    // what that copy wrote. The changes are setting and removing keys, so making one
    // again on newer content is harmless, and a change that is missing from the file is
    // one the mutator still alters.
    if (!makeStoreDir(dir))
        return false;
    for (int round = 1;; ++round) {
        const QByteArray bytes = kvjson::dumpBytes(*read.map);
        const std::optional<QString> temp = writeTemp(dir, bytes);
        if (!temp)
            return false;
        const StoreRead now = readStore();
        if (round < kUnlockedRounds && now.map && !now.lost && *now.map != found) {
            found = *now.map;
            read.map = found;
            mutator(*read.map);
            continue;
        }
        if (!placeTemp(*temp, storeFilePath(dir), bytes))
            return false;
        if (round == kUnlockedRounds)
            return true;
        // A copy that looked at the file a moment before this rename still renames its
        // own text over it, without this change. After a pause the file is read back,
        // and the change is made again if it is no longer there.
        QThread::msleep(kSettleMs);
        const StoreRead after = readStore();
        if (!after.map || after.lost)
            return true;
        Json again = *after.map;
        mutator(again);
        if (again == *after.map)
            return true;
        found = *after.map;
        read.map = std::move(again);
    }
}

// What became of a change: made or waiting, and the map as it found it (none when it
// waits on a file that did not read).
struct KeptChange {
    bool kept = false;
    std::optional<Json> found;
};

// A change that is not in the file yet: one of this copy that waits, or one that a copy
// kept beside the store when it left.
struct Unwritten {
    StoreChange make;                        // a change of no kind
    const StoreChangeKind* kind = nullptr;   // else its kind and arguments
    Json args;
    std::optional<Json> base;  // what it decides, as the file held it when it was made; none: not known
    qint64 madeMs = 0;         // when it was made, by the system clock

    void makeOn(Json& map) const
    {
        if (kind)
            kind->make(map, args);
        else
            make(map);
    }
    std::optional<Json> decidedIn(const Json& map) const
    {
        return kind && kind->decides ? std::optional(kind->decides(map, args)) : std::nullopt;
    }
    // False when the file holds something else than what the change found where it decides:
    // another copy wrote there since, and that is the newer change.
    bool current(const Json& file) const { return !base || decidedIn(file) == base; }
};

// Makes `changes` on `map`, read from the file: the earlier made first (those of one copy
// in their order), each only while it is current.
void makeAll(Json& map, const QList<Unwritten>& changes)
{
    const Json file = map;
    QList<qsizetype> order(changes.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&changes](qsizetype a, qsizetype b) { return changes[a].madeMs < changes[b].madeMs; });
    for (const qsizetype i : order)
        if (changes[i].current(file))
            changes[i].makeOn(map);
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
    std::optional<QByteArray> damaged;  // the content of a file that is no kept file
};

KeptRead readKept(const QString& dir)
{
    const QString path = keptFilePath(dir);
    if (!QFileInfo::exists(path))
        return {QList<Unwritten>(), false, std::nullopt};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, true, std::nullopt};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, true, std::nullopt};
    if (bytes.trimmed().isEmpty())
        return {QList<Unwritten>(), true, std::nullopt};
    // One entry that does not read spoils the whole file: half of what a copy kept is
    // never made.
    const Json kept = kvjson::parse(QByteArrayView(bytes));
    const Json* entries = kvjson::member(kept, "changes");
    if (!entries || !entries->is_array())
        return {QList<Unwritten>(), true, bytes};
    QList<Unwritten> changes;
    for (const Json& entry : *entries) {
        std::optional<Unwritten> change = keptChangeOf(entry);
        if (!change)
            return {QList<Unwritten>(), true, bytes};
        changes.append(std::move(*change));
    }
    return {std::move(changes), true, std::nullopt};
}

// Replaces the kept file by `changes` (all of a kind); false when it could not.
bool writeKeptFile(const QString& dir, const QList<Unwritten>& changes)
{
    Json entries = Json::array();
    for (const Unwritten& change : changes)
        entries.push_back(keptEntry(change));
    Json kept = Json::object();
    kept["changes"] = std::move(entries);
    const QByteArray bytes = kvjson::dumpBytes(kept);
    if (!makeStoreDir(dir))
        return false;
    const std::optional<QString> temp = writeTemp(dir, bytes);
    return temp && placeTemp(*temp, keptFilePath(dir), bytes);
}

// The changes of this copy of the program that are not in the file yet, in the order they
// were made: those that found the store's lock taken by another copy, and those whose
// write failed (the file did not read, or could not be written). This copy reads them as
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

    // Makes `change` on the file now when the lock is free, together with the changes
    // that wait; else on this copy's view of the store, and it waits. One that finds the
    // file unreadable is not made, unless `keepUnread`: then it waits as well.
    KeptChange update(const QString& dir, Unwritten change, bool keepUnread)
    {
        if (dir != _dir)
            moveTo(dir);
        change.madeMs = stamp();
        StoreLock& lock = storeLock();
        // Without a lock file the change goes on without the lock.
        if (lock.tryTake() || !lock.fileOpen())
            return writeNow(&change, keepUnread);
        StoreRead read = readStore();
        if (!read.map && !keepUnread) {
            // Not made, as on a file that cannot be read under the lock; nothing waits
            // for the turn either.
            if (!waiting())
                _lock.reset();
            return {};
        }
        std::optional<Json> found;
        if (read.map) {
            change.base = change.decidedIn(*read.map);
            found = std::move(*read.map);
            madeOn(*found, dir);
        }
        _changes.append(std::move(change));
        if (!_retry.isActive())
            tryAgainIn(kTryAgainMs);
        return {true, std::move(found)};
    }

    // `map`, read from the store folder `dir`, with the changes kept beside it and those
    // of this copy that wait made on it.
    void madeOn(Json& map, const QString& dir) const
    {
        QList<Unwritten> changes = readKept(dir).changes.value_or(QList<Unwritten>());
        if (dir == _dir)
            changes += _changes;
        if (!changes.isEmpty())
            makeAll(map, changes);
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
        write(nullptr, false);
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

    // The lock of the store folder, its folder made when missing; without it (the folder
    // or the lock file cannot be made) changes go on without the lock.
    StoreLock& storeLock()
    {
        if (!_lock)
            _lock = std::make_unique<StoreLock>(makeStoreDir(_dir) ? storeFilePath(_dir) : QString());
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
        StoreLock& lock = storeLock();
        if (lock.tryTake() || !lock.fileOpen())
            writeNow(nullptr, false);
        else
            tryAgainIn(kTryAgainMs);
    }

    KeptChange writeNow(Unwritten* last, bool keepUnread)
    {
        KeptChange made = write(last, keepUnread);
        _lock.reset();
        return made;
    }

    // The changes kept beside the store when no other copy writes meanwhile, the changes
    // that wait and then `last`, made on the file, with or without the lock as it is held.
    // What `last` found, when it was made. When they could not be written, this copy's
    // changes all wait on, `last` after them when it was made or `keepUnread`; else
    // `last` was not made, as without changes that wait.
    KeptChange write(Unwritten* last, bool keepUnread)
    {
        QList<Unwritten> changes;
        bool keptFile = false;
        if (_lock->exclusive()) {
            KeptRead kept = readKept(_dir);
            if (kept.damaged && keepDamaged(_dir, kKeptDamagedName, *kept.damaged))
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
            return {};
        }
        std::optional<Json> found;
        std::optional<Json> lastFile;
        const bool written = changeFile(_dir, _lock->locked(), [&changes, &found, &lastFile, last](Json& map) {
            if (last)
                lastFile = map;
            makeAll(map, changes);
            if (!last)
                return;
            if (!found)
                found = map;
            last->makeOn(map);
        });
        if (written) {
            if (keptFile)
                QFile::remove(keptFilePath(_dir));
            _keptToWrite = false;
            return {true, found};
        }
        // The kept changes stay in their file; this copy's wait on.
        _changes = changes.sliced(ownFrom);
        const bool waits = last && (found || keepUnread);
        if (waits) {
            if (found)
                last->base = last->decidedIn(*lastFile);
            _changes.append(std::move(*last));
        }
        if (waiting())
            tryAgainIn(kUnwrittenTryAgainMs);
        return {waits, found};
    }

    // Leaving with changes that could not be written: those of a kind are added to the
    // kept file, after what other copies kept there. Answers how many were lost.
    int keepBeside()
    {
        QList<Unwritten> keep;
        int lost = 0;
        for (Unwritten& change : std::exchange(_changes, {})) {
            if (change.kind)
                keep.append(std::move(change));
            else
                ++lost;
        }
        if (keep.isEmpty())
            return lost;
        KeptRead kept = readKept(_dir);
        // What the file holds is never overwritten: a damaged one is kept aside first.
        if (kept.damaged && !keepDamaged(_dir, kKeptDamagedName, *kept.damaged))
            return lost + int(keep.size());
        if (kept.damaged)
            kept.changes = QList<Unwritten>();
        if (!kept.changes || !writeKeptFile(_dir, *kept.changes + keep))
            return lost + int(keep.size());
        return lost;
    }

    QString _dir;
    std::unique_ptr<StoreLock> _lock;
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
    std::optional<Json> map = readStore().map;
    if (map && dir)
        WaitingChanges::instance().madeOn(*map, *dir);
    return map;
}

std::optional<Json> _update(const StoreChange& change)
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return std::nullopt;
    Unwritten unwritten;
    unwritten.make = change;
    return WaitingChanges::instance().update(*dir, std::move(unwritten), false).found;
}

namespace {

Unwritten unwrittenOf(const StoreChangeKind& kind, const Json& args)
{
    Unwritten change;
    change.kind = &kind;
    change.args = args;
    return change;
}

}  // namespace

std::optional<Json> _update(const StoreChangeKind& kind, const Json& args)
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return std::nullopt;
    return WaitingChanges::instance().update(*dir, unwrittenOf(kind, args), false).found;
}

bool _keep(const StoreChangeKind& kind, const Json& args, std::optional<Json>* found)
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return false;
    KeptChange made = WaitingChanges::instance().update(*dir, unwrittenOf(kind, args), true);
    if (found)
        *found = std::move(made.found);
    return made.kept;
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
        writeMap(*dir, map);
}

}  // namespace desktop_store_3093
