#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

// The exclusive system locks by which running copies of the program take turns to change
// the local store. The system drops a lock when its holder ends.
namespace store_lock {

// An exclusive system lock on one file, taken by polling.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool tryTake();
    // Keeps trying in steps of `stepMs` until `deadline` has passed on `clock`.
    bool takeBefore(const QElapsedTimer& clock, qint64 deadline, unsigned long stepMs);
    bool open() const { return _open; }
    bool locked() const { return _locked; }
    void release();

private:
    QFile _file;
    bool _open = false;
    bool _locked = false;
};

// The exclusive lock on the store's lock file for the length of one change. A copy of the
// program that holds it is running and writing: a change written without the lock would
// overwrite that copy's.
//
// Copies take turns for it. A copy that writes without pause frees the lock only for
// moments and takes it again at once, and one that tries now and then could wait in vain.
// So a change first takes the turn (the lock of a second file), then the store's lock,
// and passes the turn on once it holds it: while one copy waits, no other takes the
// store's lock before it. A copy that waits holds the turn until it has the lock.
class StoreLock {
public:
    // For the store file at `path`; an empty path gives a lock that can never be taken.
    explicit StoreLock(const QString& path);
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // One short try, without waiting: false while another copy holds the lock or waits
    // for it with the turn.
    bool tryTake();
    // Waits for the turn, then for the lock, in short steps: a lock held past 5 s in all
    // is given up, and the turn kept through the change made without it, so that two
    // copies never both write without it.
    bool takeWaiting();
    // Whether the lock file could be opened: without it a change goes on without the lock.
    bool fileOpen() const { return _file.open(); }
    bool locked() const { return _file.locked(); }
    // Whether no other copy writes meanwhile: the lock is held, or the turn through a change
    // made without it.
    bool exclusive() const { return _file.locked() || _turn.locked(); }

private:
    FileLock _turn;  // released after _file: a change without the lock keeps the turn
    FileLock _file;
};

}  // namespace store_lock
