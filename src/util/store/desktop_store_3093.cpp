#include "util/store/desktop_store_3093.h"

#include "util/json/json.h"
#include "util/store/flushed_write.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace desktop_store_3093 {
namespace {

// Short waits for another copy of the program that holds the file for a moment.
constexpr int kReadTries = 3;
constexpr unsigned long kReadWaitMs = 40;
constexpr int kLockTries = 15;
constexpr unsigned long kLockWaitMs = 30;
constexpr int kRenameTries = 3;
constexpr unsigned long kRenameWaitMs = 20;

QString storeFilePath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("korvane_store.json"));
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

// The exclusive lock on the lock file for the length of one change. A copy of the
// program that keeps it too long only delays the change: after the last try the change
// goes on without it, so a stuck copy cannot stop this one from remembering.
class StoreLock {
public:
    explicit StoreLock(const QString& path) : _file(path)
    {
        if (path.isEmpty() || !_file.open(QIODevice::Append))
            return;
        for (int i = 0; i < kLockTries; ++i) {
            if (tryLockWhole(_file)) {
                _locked = true;
                return;
            }
            QThread::msleep(kLockWaitMs);
        }
        _file.close();
    }
    ~StoreLock()
    {
        if (_locked)
            unlockWhole(_file);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    QFile _file;
    bool _locked = false;
};

Json storeMapOf(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const Json parsed = kvjson::parse(text);
    Json map = Json::object();
    if (!parsed.is_object())
        return map;
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        if (it.value().is_string())
            map[it.key()] = it.value();
    return map;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && flushed_write::writeAll(file, bytes);
}

// Replaces `target` in one step, as the system's rename does (QFile::rename refuses an
// existing target).
bool replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFileInfo(source).filesystemFilePath(), QFileInfo(target).filesystemFilePath(), error);
    return !error;
}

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
    const QString path = storeFilePath(*dir);
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        if (!QFileInfo::exists(path))
            return Json::object();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                return storeMapOf(bytes);
        }
        if (attempt < kReadTries)
            QThread::msleep(kReadWaitMs);
    }
    return std::nullopt;
}

void _update(const std::function<void(Json& map)>& mutator)
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return;
    const bool haveDir = QDir().mkpath(*dir);
    const StoreLock lock(haveDir ? storeFilePath(*dir) + QStringLiteral(".lock") : QString());
    std::optional<Json> map = _readAllOrNull();
    if (!map)
        return;
    mutator(*map);
    _writeAll(*map);
}

void _writeAll(const Json& map)
{
    const std::optional<QString> dir = desktopStoreDir();
    if (!dir)
        return;
    const QByteArray bytes = kvjson::dumpBytes(map);
    if (!QDir().mkpath(*dir))
        return;
    const QString target = storeFilePath(*dir);
    // A temporary name of this process: when a change goes on without the lock, two
    // copies of the program must not write into one temporary file and rename a mix.
    const QString temp = target + QStringLiteral(".tmp") + QString::number(QCoreApplication::applicationPid());
    if (!writeFile(temp, bytes)) {
        QFile::remove(temp);
        return;
    }
    for (int attempt = 1; attempt <= kRenameTries; ++attempt) {
        if (replaceFile(temp, target))
            return;
        if (attempt < kRenameTries)
            QThread::msleep(kRenameWaitMs);
    }
    // The target may be held open by a reader that forbids replacing it; writing into it
    // directly still gets the change stored.
    writeFile(target, bytes);
    QFile::remove(temp);
}

}  // namespace desktop_store_3093
