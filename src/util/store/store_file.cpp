#include "util/store/store_file.h"

#include "util/json/json.h"
#include "util/store/desktop_download.h"
#include "util/store/flushed_write.h"
#include "util/store/store_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

namespace store_file {
namespace {

// Short waits for another copy of the program that holds the file for a moment.
constexpr int kReadTries = 3;
constexpr unsigned long kReadWaitMs = 40;
constexpr int kRenameTries = 3;
constexpr unsigned long kRenameWaitMs = 20;
// A change made without the lock looks at the file again before its rename, and makes
// itself anew on what another copy wrote meanwhile, at most this many times.
constexpr int kUnlockedRounds = 4;
// How long a change made without the lock waits after its rename before it reads the
// file back: long enough for another copy that was between its look and its rename.
constexpr unsigned long kSettleMs = 20;

// What the store remembers may include a login: only its owner reads the folder and files.
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

const QString kStoreName = QStringLiteral("korvane_store.json");
const QString kTempInfix = QStringLiteral(".tmp");
const QString kDamagedSuffix = QStringLiteral(".damaged");
const QString kDamagedName = kStoreName + kDamagedSuffix;
constexpr qsizetype kDamagedKept = 3;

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

// The store as its file holds it: a JSON object within the store's bounds, of which the
// members that are texts count; anything else is damage.
StoreRead storeMapOf(const FileContent& content)
{
    if (content.oversized)
        return {Json::object(), content};
    QString text = QString::fromUtf8(content.bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Json parsed = store_json::parse(text);
    if (!parsed.is_object()) {
        // It reads as empty, and the next change would replace it: what it held is
        // kept aside first (an empty file held nothing).
        return {Json::object(), text.trimmed().isEmpty() ? std::nullopt : std::optional(content)};
    }
    // The reading kept each key once, so the texts are taken over in order without a
    // search for each.
    Json map = Json::object();
    Json::object_t& members = map.get_ref<Json::object_t&>();
    for (auto& [key, value] : parsed.get_ref<Json::object_t&>())
        if (value.is_string())
            members.emplace_back(key, std::move(value));
    return {std::move(map), std::nullopt};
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

// Moves a file too large to read to a free form of `name`, never over another file.
std::optional<QString> moveAside(const QString& dir, const QString& name, const QString& path)
{
    const QString target = desktop_store_3093::desktopFreePath(dir, name);
    if (!QFile::rename(path, target))
        return std::nullopt;
    QFile::setPermissions(target, kOwnerFile);
    return target;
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

// Renames the written temporary file over the target. The target may be held open by a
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

}  // namespace

QString storeFilePath(const QString& dir)
{
    return QDir(dir).filePath(kStoreName);
}

bool makeStoreDir(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    return (QDir().mkpath(parent) && QDir().mkdir(dir, kOwnerFolder)) || QFileInfo(dir).isDir();
}

FileContent readFile(const QString& path)
{
    FileContent content;
    content.exists = QFileInfo::exists(path);
    if (!content.exists)
        return content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    // A larger file than a store file may be is not read at all.
    if (file.size() <= store_json::kMaxFileBytes)
        content.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        content.bytes.clear();
        return content;
    }
    content.read = true;
    content.oversized = file.size() > store_json::kMaxFileBytes || content.bytes.size() > store_json::kMaxFileBytes;
    if (content.oversized)
        content.bytes.clear();
    return content;
}

bool keepAside(const QString& dir, const QString& name, const QString& path, const FileContent& content)
{
    const std::optional<QString> kept = content.oversized
                                            ? moveAside(dir, name, path)
                                            : desktop_store_3093::desktopWriteFree(dir, name, content.bytes, kOwnerFile);
    if (!kept)
        return false;
    dropOldDamaged(dir, name, QFileInfo(*kept).absoluteFilePath());
    return true;
}

StoreRead readStore(const QString& dir)
{
    const QString path = storeFilePath(dir);
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        const FileContent content = readFile(path);
        if (!content.exists)
            return {Json::object(), std::nullopt};
        if (content.read)
            return storeMapOf(content);
        if (attempt < kReadTries)
            QThread::msleep(kReadWaitMs);
    }
    return {std::nullopt, std::nullopt};
}

bool replace(const QString& dir, const QString& target, const QByteArray& bytes)
{
    if (bytes.size() > store_json::kMaxFileBytes || !makeStoreDir(dir))
        return false;
    const std::optional<QString> temp = writeTemp(dir, bytes);
    return temp && placeTemp(*temp, target, bytes);
}

bool writeMap(const QString& dir, const Json& map)
{
    return replace(dir, storeFilePath(dir), kvjson::dumpBytes(map));
}

bool changeFile(const QString& dir, bool locked, const std::function<void(Json& map)>& mutator)
{
    StoreRead read = readStore(dir);
    if (!read.map)
        return false;
    // A file that did not read is replaced only once its content is safe beside it.
    if (read.damaged && !keepAside(dir, kDamagedName, storeFilePath(dir), *read.damaged))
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
        const StoreRead now = readStore(dir);
        if (round < kUnlockedRounds && now.map && !now.damaged && *now.map != found) {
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
        const StoreRead after = readStore(dir);
        if (!after.map || after.damaged)
            return true;
        Json again = *after.map;
        mutator(again);
        if (again == *after.map)
            return true;
        found = *after.map;
        read.map = std::move(again);
    }
}

}  // namespace store_file
