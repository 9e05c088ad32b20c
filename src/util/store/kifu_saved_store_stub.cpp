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

// The keys stored under `name` in the store's map.
QStringList keysAt(const Json& map, const std::string& name)
{
    const auto it = map.find(name);
    return it == map.end() ? QStringList() : keysOfText(kvjson::toQString(it->get_ref<const Json::string_t&>()));
}

// `keys` once each with `key` added when new, the newest `kept` of them.
QStringList withKey(QStringList keys, const QString& key, qsizetype kept)
{
    keys.removeDuplicates();
    if (!keys.contains(key))
        keys.append(key);
    if (keys.size() > kept)
        keys.remove(0, keys.size() - kept);
    return keys;
}

}  // namespace

QStringList loadSavedKifuKeys()
{
    return keysOfText(DesktopLocalStorage::value(storeKey()).value_or(QString()));
}

std::optional<SavedKifuKeys> addSavedKifuKey(const QString& key, qsizetype kept)
{
    const std::string name = kvjson::fromQString(storeKey());
    const std::optional<Json> found = desktop_store_3093::_update([name, key, kept](Json& map) {
        const QStringList keys = withKey(keysAt(map, name), key, kept);
        Json list = Json::array();
        for (const QString& each : keys)
            list.push_back(kvjson::fromQString(each));
        map[name] = kvjson::dump(list);
    });
    if (!found)
        return std::nullopt;
    const QStringList before = keysAt(*found, name);
    return SavedKifuKeys{withKey(before, key, kept), before.contains(key)};
}

}  // namespace kifu_saved_store_stub
