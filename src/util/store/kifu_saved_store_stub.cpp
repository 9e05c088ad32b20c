/*
 * Keeps a list of keys as JSON array text in one store entry. An addition is packed into an
 * argument object and passed with kAdd to _update, with addIsValid and makeAdd as its check and
 * its edit. addSavedKifuKey then works out the resulting list from the map handed back, using the
 * same withKey as makeAdd so that both follow one rule.
 */
#include "util/store/kifu_saved_store_stub.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/store_json.h"

#include <cstdint>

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
    const Json list = store_json::parse(text);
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
    // With a, b, c stored and `kept` 3, adding d gives b, c, d. Adding b again changes nothing: a
    // known key is not moved to the newest end.
    keys.removeDuplicates();
    if (!keys.contains(key))
        keys.append(key);
    if (keys.size() > kept)
        keys.remove(0, keys.size() - kept);
    return keys;
}

bool addIsValid(const Json& args)
{
    const Json* key = kvjson::member(args, "key");
    const Json* kept = kvjson::member(args, "kept");
    // makeAdd reads both members without testing them, so it relies on this check: a non-empty
    // text and an unsigned count from 1 to 100,000.
    return key && key->is_string() && !key->get_ref<const Json::string_t&>().empty() && kept
           && kept->is_number_unsigned() && kept->get<std::uint64_t>() >= 1 && kept->get<std::uint64_t>() <= 100'000;
}

void makeAdd(Json& map, const Json& args)
{
    const std::string name = kvjson::fromQString(storeKey());
    const QStringList keys = withKey(keysAt(map, name), kvjson::toQString(args["key"].get_ref<const Json::string_t&>()),
                                     qsizetype(args["kept"].get<std::uint64_t>()));
    Json list = Json::array();
    for (const QString& each : keys)
        list.push_back(kvjson::fromQString(each));
    map[name] = kvjson::dump(list);
}

// Adding a key never makes another copy's newer change stale: it decides nothing alone.
constexpr desktop_store_3093::StoreChangeKind kAdd{"kifu_saved_add", &addIsValid, &makeAdd, nullptr, nullptr};

}  // namespace

QStringList loadSavedKifuKeys()
{
    return keysOfText(DesktopLocalStorage::value(storeKey()).value_or(QString()));
}

std::optional<SavedKifuKeys> addSavedKifuKey(const QString& key, qsizetype kept)
{
    if (key.isEmpty() || kept < 1)
        return std::nullopt;
    Json args = Json::object();
    args["key"] = kvjson::fromQString(key);
    // Stored as unsigned because addIsValid refuses signed numbers; the test for kept < 1 above
    // stops a negative count from wrapping into a huge one.
    args["kept"] = std::uint64_t(kept);
    std::optional<Json> found;
    if (!desktop_store_3093::_update(kAdd, args, &found))
        return std::nullopt;
    // No map came back, so `known` stays false and KifuSaveOnce::markIfFirst counts the key as a
    // first save.
    if (!found)
        return SavedKifuKeys{};
    // `found` is read as the map without this addition; otherwise `known` would be true for every
    // key.
    const QStringList before = keysAt(*found, kvjson::fromQString(storeKey()));
    return SavedKifuKeys{withKey(before, key, kept), before.contains(key)};
}

const desktop_store_3093::StoreChangeKind& addKind()
{
    return kAdd;
}

}  // namespace kifu_saved_store_stub
