#pragma once

#include "util/json/json_fwd.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The files of the local store: "korvane_store.json", read whole and replaced whole through
// a temporary file of this process and a rename, and the copies of files that did not read,
// kept beside them. Folder and files are made for their owner alone.
namespace store_file {

QString storeFilePath(const QString& dir);
// The store folder, made for its owner alone when missing (its parents as usual).
bool makeStoreDir(const QString& dir);

// A file of the store as read.
struct FileContent {
    bool exists = false;
    bool read = false;       // it exists and its bytes were read
    bool oversized = false;  // it holds more than a store file may: damaged, and not read
    QByteArray bytes;
};
FileContent readFile(const QString& path);

// Keeps what a damaged file holds beside it under a free form of `name` ("….damaged",
// "… (1).damaged", …; the newest three are kept), so that it can still be recovered after
// later damage too: its bytes as read, or the file itself when it was too large to read.
bool keepAside(const QString& dir, const QString& name, const QString& path, const FileContent& content);

// What a read of the store file found.
struct StoreRead {
    std::optional<Json> map;  // none: the file exists and cannot be read
    // The file holds no JSON object within the store's bounds: it reads as empty, and is
    // kept aside before a change replaces it (an empty file held nothing).
    std::optional<FileContent> damaged;
};
// The map of the store in `dir`: its members that are texts, in the file's order.
StoreRead readStore(const QString& dir);

// Replaces `target` in `dir` by `bytes` (written to a temporary file of this process,
// then renamed over it); false when it could not, or when they are more than a file of
// the store may hold (it would not read back). Removes the temporary files that copies
// of the program which no longer run left behind.
bool replace(const QString& dir, const QString& target, const QByteArray& bytes);
// Replaces the store file by the JSON text of `map`.
bool writeMap(const QString& dir, const Json& map);

// Makes a change on what the store file holds and writes it back, under the lock when
// `locked`; false when it was not written: the file exists and cannot be read, or a file
// that did not read could not be kept aside (then `mutator` is not made), or the write
// failed. `mutator` may be made more than once: on newer content, when a change made
// without the lock finds that another copy wrote meanwhile.
bool changeFile(const QString& dir, bool locked, const std::function<void(Json& map)>& mutator);

}  // namespace store_file
