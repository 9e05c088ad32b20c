#include "util/store/desktop_local_storage.h"

#include "util/json/json.h"
#include "util/store/desktop_store_3093.h"

std::optional<QString> DesktopLocalStorage::value(const QString& key)
{
    const std::optional<Json> map = desktop_store_3093::_readAllOrNull();
    if (!map)
        return std::nullopt;
    const auto it = map->find(kvjson::fromQString(key));
    if (it == map->end())
        return std::nullopt;
    return kvjson::toQString(it->get_ref<const Json::string_t&>());
}

std::optional<Json> DesktopLocalStorage::object(const QString& key)
{
    const std::optional<QString> text = value(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    Json map = kvjson::parse(*text);
    if (!map.is_object())
        return std::nullopt;
    return map;
}

void DesktopLocalStorage::setValue(const QString& key, const QString& text)
{
    desktop_store_3093::_update(
        [name = kvjson::fromQString(key), value = kvjson::fromQString(text)](Json& map) { map[name] = value; });
}

std::optional<QString> DesktopLocalStorage::remove(const QString& key)
{
    const std::string name = kvjson::fromQString(key);
    const std::optional<Json> found = desktop_store_3093::_update([name](Json& map) { map.erase(name); });
    if (!found)
        return std::nullopt;
    const auto it = found->find(name);
    if (it == found->end())
        return std::nullopt;
    return kvjson::toQString(it->get_ref<const Json::string_t&>());
}
