/*
 * Writes bytes through Qt's buffer, then has the system sync them to the disk.
 */
#include "util/store/flushed_write.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace flushed_write {

bool writeAll(QFile& file, const QByteArray& bytes)
{
    // The sync below covers only bytes that have already left Qt's buffer.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace flushed_write
