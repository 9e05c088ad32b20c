/*
 * Reads and writes one flag per login name through a shared key function, so that " kim " and
 * "kim" reach the same entry.
 */
#include "util/store/notice_store_stub.h"

#include "util/store/desktop_local_storage.h"

namespace notice_store_stub {
namespace {

QString keyOf(const QString& loginName)
{
    const QString name = loginName.trimmed();
    return QStringLiteral("kv_hide_play_request:") + (name.isEmpty() ? QStringLiteral("_") : name);
}

}  // namespace

bool loadHidePlayRequest(const QString& loginName)
{
    // A missing value, or a text other than "1", reads as not hidden.
    return DesktopLocalStorage::value(keyOf(loginName)) == QStringLiteral("1");
}

void saveHidePlayRequest(const QString& loginName, bool hide)
{
    if (hide)
        DesktopLocalStorage::setValue(keyOf(loginName), QStringLiteral("1"));
    else
        DesktopLocalStorage::remove(keyOf(loginName));
}

}  // namespace notice_store_stub
