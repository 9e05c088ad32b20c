/*
 * Keeps a number and a flag for each user id as short texts in the local store; only the number is
 * read back here.
 */
#include "util/store/handi_store_stub.h"

#include "util/store/desktop_local_storage.h"

namespace handi_store_stub {
namespace {

QString downKey(const QString& userId)
{
    return QStringLiteral("kv_handi_down_") + userId;
}

}  // namespace

void saveHandiDown(const QString& userId, int n)
{
    DesktopLocalStorage::setValue(downKey(userId), QString::number(n));
}

std::optional<int> loadHandiDown(const QString& userId)
{
    const std::optional<QString> text = DesktopLocalStorage::value(downKey(userId));
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text that is not decimal or overflows int leaves ok false and reads as missing, while a
    // stored "0" comes back as a real 0.
    const int n = text->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void saveHandiDownPro(const QString& userId, bool accepts)
{
    DesktopLocalStorage::setValue(QStringLiteral("kv_handi_down_pro_") + userId,
                                  accepts ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace handi_store_stub
