/*
 * Maps reads and changes of single keys onto the store's whole JSON map. A read takes the map
 * afresh and looks the key up; setting and removing both pass through _update as one kind of
 * change, kPut, told apart by whether the arguments carry a "value".
 */
#include "util/store/desktop_local_storage.h"

#include "util/json/json.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/store_json.h"

namespace {

// The functions below take args["key"] as a string without looking, so arguments read back from a
// kept file must pass here first.
bool putIsValid(const Json& args)
{
    const Json* key = kvjson::member(args, "key");
    const Json* value = kvjson::member(args, "value");
    return key && key->is_string() && !key->get_ref<const Json::string_t&>().empty()
           && (!value || value->is_string());
}

// Setting the same text or erasing a missing key again leaves the map as it was, so repeating a
// change does no harm.
void makePut(Json& map, const Json& args)
{
    const std::string& key = args["key"].get_ref<const Json::string_t&>();
    if (const Json* value = kvjson::member(args, "value"))
        map[key] = *value;
    else
        map.erase(key);
}

// Null stands for a missing key and stays distinct from a stored empty string, which comes back as
// "".
Json putDecides(const Json& map, const Json& args)
{
    const auto it = map.find(args["key"].get_ref<const Json::string_t&>());
    return it == map.end() ? Json() : *it;
}

std::string putPlace(const Json& args)
{
    return args["key"].get_ref<const Json::string_t&>();
}

constexpr desktop_store_3093::StoreChangeKind kPut{"put", &putIsValid, &makePut, &putDecides, &putPlace};

Json putArgs(const QString& key, const std::optional<QString>& text)
{
    Json args = Json::object();
    args["key"] = kvjson::fromQString(key);
    if (text)
        args["value"] = kvjson::fromQString(*text);
    return args;
}

}  // namespace

std::optional<QString> DesktopLocalStorage::value(const QString& key)
{
    const std::optional<Json> map = desktop_store_3093::_readAllOrNull();
    if (!map)
        return std::nullopt;
    const auto it = map->find(kvjson::fromQString(key));
    if (it == map->end())
        return std::nullopt;
    // get_ref throws on another type, so this relies on every member of the map being a string.
    return kvjson::toQString(it->get_ref<const Json::string_t&>());
}

std::optional<Json> DesktopLocalStorage::object(const QString& key)
{
    const std::optional<QString> text = value(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    Json map = store_json::parse(*text);
    if (!map.is_object())
        return std::nullopt;
    return map;
}

void DesktopLocalStorage::setValue(const QString& key, const QString& text)
{
    desktop_store_3093::_update(kPut, putArgs(key, text));
}

std::optional<QString> DesktopLocalStorage::remove(const QString& key)
{
    std::optional<Json> found;
    // The map handed back is the one from before the removal, so the old text can still be looked
    // up in it.
    desktop_store_3093::_update(kPut, putArgs(key, std::nullopt), &found);
    if (!found)
        return std::nullopt;
    const auto it = found->find(kvjson::fromQString(key));
    if (it == found->end())
        return std::nullopt;
    return kvjson::toQString(it->get_ref<const Json::string_t&>());
}

const desktop_store_3093::StoreChangeKind& DesktopLocalStorage::putKind()
{
    return kPut;
}
