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
    desktop_store_3093::_update([&](Json& map) { map[kvjson::fromQString(key)] = kvjson::fromQString(text); });
}

std::optional<QString> DesktopLocalStorage::remove(const QString& key)
{
    std::optional<QString> removed;
    desktop_store_3093::_update([&](Json& map) {
        const auto it = map.find(kvjson::fromQString(key));
        if (it == map.end())
            return;
        removed = kvjson::toQString(it->get_ref<const Json::string_t&>());
        map.erase(it);
    });
    return removed;
}
