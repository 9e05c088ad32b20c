#include "util/store/store_lock.h"

#include <QThread>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace store_lock {
namespace {

// Leaving the program writes what waits, waiting for the lock in short steps up to this
// long and then writing without it. Copies take turns, so the wait covers one change of
// one other copy: a copy that holds the lock this long is stuck.
constexpr qint64 kLockPatienceMs = 5000;
// The turn is held while its holder waits for the lock and, when it gives up, while it
// writes without it: a little over twice that wait.
constexpr qint64 kTurnPatienceMs = 12000;
constexpr unsigned long kLockStepMs = 1;

// The lock files are never written; only their owner opens them.
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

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

QString beside(const QString& path, const char* suffix)
{
    return path.isEmpty() ? QString() : path + QLatin1String(suffix);
}

}  // namespace

FileLock::FileLock(const QString& path) : _file(path)
{
    _open = !path.isEmpty() && _file.open(QIODevice::Append, kOwnerFile);
}

FileLock::~FileLock()
{
    release();
}

bool FileLock::tryTake()
{
    if (_open && !_locked)
        _locked = tryLockWhole(_file);
    return _locked;
}

bool FileLock::takeBefore(const QElapsedTimer& clock, qint64 deadline, unsigned long stepMs)
{
    while (!tryTake()) {
        if (!_open || clock.elapsed() >= deadline)
            return false;
        QThread::msleep(stepMs);
    }
    return true;
}

void FileLock::release()
{
    if (_locked)
        unlockWhole(_file);
    _locked = false;
}

StoreLock::StoreLock(const QString& path) : _turn(beside(path, ".turn")), _file(beside(path, ".lock")) {}

bool StoreLock::tryTake()
{
    if (!_file.open() || (_turn.open() && !_turn.tryTake()))
        return false;
    if (!_file.tryTake())
        return false;
    _turn.release();
    return true;
}

bool StoreLock::takeWaiting()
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

}  // namespace store_lock
