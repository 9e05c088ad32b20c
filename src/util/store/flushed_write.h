#pragma once

#include <QByteArray>
#include <QFile>

// Writing a file so that its bytes are on the disk when the call returns: the store and
// saved records must survive a crash or power loss right after a save.
namespace flushed_write {

// Writes all of `bytes` to the open `file`, flushes Qt's buffer and the system's cache
// to the disk. False when any step fails.
bool writeAll(QFile& file, const QByteArray& bytes);

}  // namespace flushed_write
