#include "util/store/kifu_saved_store_stub.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"

namespace kifu_saved_store_stub {
namespace {

const QString& storeKey()
{
    static const QString key = QStringLiteral("kv_kifu_saved");
    return key;
}

}  // namespace

QStringList loadSavedKifuKeys()
{
    QStringList keys;
    const std::optional<QString> text = DesktopLocalStorage::value(storeKey());
    if (!text || text->isEmpty())
        return keys;
    const Json list = kvjson::parse(*text);
    if (!list.is_array())
        return keys;
    for (const Json& element : list) {
        QString key = kvjson::textFormOrNone(element).value_or(QString());
        if (!key.isEmpty())
            keys.append(std::move(key));
    }
    return keys;
}

void saveSavedKifuKeys(const QStringList& keys)
{
    Json list = Json::array();
    for (const QString& key : keys)
        list.push_back(kvjson::fromQString(key));
    DesktopLocalStorage::setValue(storeKey(), kvjson::toQString(kvjson::dump(list)));
}

}  // namespace kifu_saved_store_stub
