#include "util/store/kifu_saved_store_stub.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"

namespace kifu_saved_store_stub {
namespace {

const QString& storeKey()
{
    static const QString key = QStringLiteral("kv_kifu_saved");
    return key;
}

QStringList keysOfText(const QString& text)
{
    QStringList keys;
    if (text.isEmpty())
        return keys;
    const Json list = kvjson::parse(text);
    if (!list.is_array())
        return keys;
    for (const Json& element : list) {
        QString key = kvjson::textFormOrNone(element).value_or(QString());
        if (!key.isEmpty())
            keys.append(std::move(key));
    }
    return keys;
}

}  // namespace

QStringList loadSavedKifuKeys()
{
    return keysOfText(DesktopLocalStorage::value(storeKey()).value_or(QString()));
}

std::optional<SavedKifuKeys> addSavedKifuKey(const QString& key, qsizetype kept)
{
    std::optional<SavedKifuKeys> result;
    desktop_store_3093::_update([&](Json& map) {
        const std::string name = kvjson::fromQString(storeKey());
        const auto it = map.find(name);
        SavedKifuKeys stored;
        if (it != map.end())
            stored.keys = keysOfText(kvjson::toQString(it->get_ref<const Json::string_t&>()));
        stored.keys.removeDuplicates();
        stored.known = stored.keys.contains(key);
        if (!stored.known)
            stored.keys.append(key);
        if (stored.keys.size() > kept)
            stored.keys.remove(0, stored.keys.size() - kept);
        Json list = Json::array();
        for (const QString& each : std::as_const(stored.keys))
            list.push_back(kvjson::fromQString(each));
        map[name] = kvjson::dump(list);
        result = std::move(stored);
    });
    return result;
}

}  // namespace kifu_saved_store_stub
