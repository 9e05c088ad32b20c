#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The download folder and the writer of every saved record file.
namespace desktop_store_3093 {

// "Downloads" under USERPROFILE when that folder exists. Elsewhere than Windows, else the
// user's download folder, made for its owner alone when it is missing. Nullopt under the
// test runner, or when there is none and none can be made.
std::optional<QString> desktopDownloadDir();

// A file name that Windows accepts, never naming another folder: reserved characters
// and control characters become "_", blanks and trailing dots go, and an empty result
// becomes "korvane.sgf".
QString desktopSafeFileName(const QString& name);

// A path in `folder` for the safe form of `name` that is not taken yet: the name itself,
// else "base (n).ext" for n = 1, 2, 3 … (past 999 the numbers go on, so an existing file
// is never chosen).
QString desktopFreePath(const QString& folder, const QString& name);

// Writes `bytes` into a new file of `folder` under the free path for `name`, created with
// `permissions` when given, and flushed to the disk. A file that appears meanwhile under
// the chosen name is never overwritten. Answers the path written, or nullopt when any
// step fails (then no partial file is left).
std::optional<QString> desktopWriteFree(const QString& folder, const QString& name, const QByteArray& bytes,
                                        std::optional<QFile::Permissions> permissions = std::nullopt);

// Writes `text` as UTF-8 into a new file of the download folder under the free path for
// `fileName`, flushed to the disk. Answers the path written, or nullopt when there is no
// download folder or any step fails (then no partial file is left).
std::optional<QString> desktopWriteDownload(const QString& fileName, const QString& text);

}  // namespace desktop_store_3093
