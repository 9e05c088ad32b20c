#include "util/store/desktop_download.h"

#include "util/store/desktop_store_3093.h"
#include "util/store/flushed_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringView>

namespace desktop_store_3093 {
namespace {

// The user's download folder, when the program makes it, is private as a browser's is.
constexpr QFile::Permissions kMadeDownloadsFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// How often a name may be lost to another writer that creates the same file between
// our look and our exclusive create, before the save gives up.
constexpr int kNameRaces = 100;

// A dangling link counts as taken: creating through it would write elsewhere.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

std::optional<QString> desktopDownloadDir()
{
    if (desktopUnderTest())
        return std::nullopt;
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        const QString downloads = QDir(profile).filePath(QStringLiteral("Downloads"));
        if (QFileInfo(downloads).isDir())
            return downloads;
    }
#ifndef Q_OS_WIN
    // The program chose this folder, not the member: a fresh home may lack it, and the
    // first finished game must be saved like every later one. Another copy of the program
    // may make it at the same moment; a folder that is there after the try serves as well.
    const QString userDownloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!userDownloads.isEmpty()
        && (QFileInfo(userDownloads).isDir() || QDir().mkdir(userDownloads, kMadeDownloadsFolder)
            || QFileInfo(userDownloads).isDir()))
        return userDownloads;
#endif
    return std::nullopt;
}

QString desktopSafeFileName(const QString& name)
{
    static constexpr QStringView reserved = u"<>:\"/\\|?*";
    QString safe = name;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || reserved.contains(c))
            c = u'_';
    safe = safe.trimmed();
    while (safe.endsWith(u'.') || safe.endsWith(u' '))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("korvane.sgf") : safe;
}

QString desktopFreePath(const QString& folder, const QString& name)
{
    const QString safe = desktopSafeFileName(name);
    // A leading dot starts no extension: ".sgf" is all base.
    const qsizetype dot = safe.lastIndexOf(u'.');
    const QString base = dot > 0 ? safe.left(dot) : safe;
    const QString extension = dot > 0 ? safe.mid(dot) : QString();
    const QDir dir(folder);
    QString candidate = dir.filePath(safe);
    for (qint64 n = 1; taken(candidate); ++n)
        candidate = dir.filePath(base + QStringLiteral(" (") + QString::number(n) + u')' + extension);
    return candidate;
}

std::optional<QString> desktopWriteFree(const QString& folder, const QString& name, const QByteArray& bytes,
                                        std::optional<QFile::Permissions> permissions)
{
    for (int race = 0; race < kNameRaces; ++race) {
        const QString path = desktopFreePath(folder, name);
        QFile file(path);
        // Exclusive create: a file that appeared since the look is never overwritten.
        constexpr QIODevice::OpenMode kCreate = QIODevice::WriteOnly | QIODevice::NewOnly;
        if (!(permissions ? file.open(kCreate, *permissions) : file.open(kCreate))) {
            if (taken(path))
                continue;
            return std::nullopt;
        }
        if (flushed_write::writeAll(file, bytes))
            return path;
        file.close();
        file.remove();
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> desktopWriteDownload(const QString& fileName, const QString& text)
{
    const std::optional<QString> dir = desktopDownloadDir();
    return dir ? desktopWriteFree(*dir, fileName, text.toUtf8()) : std::nullopt;
}

}  // namespace desktop_store_3093
