/*
 * Reads, writes and moves match conditions in DesktopLocalStorage as JSON text. Both migrations
 * copy a set before removing its source, and fill only keys that hold nothing yet, so conditions
 * already kept win over moved ones.
 */
#include "util/store/conds_store_stub.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"

#include <array>

namespace conds_store_stub {
namespace {

const std::array<QString, 3>& condsKinds()
{
    static const std::array<QString, 3> kinds{QStringLiteral("ranking"), QStringLiteral("friendly"),
                                              QStringLiteral("free")};
    return kinds;
}

// Asks for the raw text, not a readable map: a value that is no JSON object still counts as
// stored, and no migration overwrites it.
bool condsStored(const QString& key)
{
    return DesktopLocalStorage::value(key).has_value();
}

}  // namespace

QString _key(const QString& owner, const QString& kind)
{
    return _legacyKey(owner) + u'_' + kind;
}

QString _legacyKey(const QString& owner)
{
    return QStringLiteral("kv_mail_conds_") + owner;
}

std::optional<Json> _read(const QString& key)
{
    return DesktopLocalStorage::object(key);
}

void saveMailConds(const QString& owner, const QString& kind, const Json& map)
{
    DesktopLocalStorage::setValue(_key(owner, kind), kvjson::toQString(kvjson::dump(map)));
}

void migrateMailConds(const QString& owner)
{
    // A legacy value that is no JSON object ends the migration here and stays in the store.
    const std::optional<Json> legacy = _read(_legacyKey(owner));
    if (!legacy)
        return;
    for (const QString& kind : condsKinds())
        if (!condsStored(_key(owner, kind)))
            saveMailConds(owner, kind, *legacy);
    DesktopLocalStorage::remove(_legacyKey(owner));
}

void migrateMailCondsOwner(const QString& newOwner, const QString& oldOwner)
{
    // Without this return, the set would count as already there and then be removed, losing it.
    if (newOwner == oldOwner)
        return;
    for (const QString& kind : condsKinds()) {
        const std::optional<Json> old = _read(_key(oldOwner, kind));
        if (!old)
            continue;
        if (!condsStored(_key(newOwner, kind)))
            saveMailConds(newOwner, kind, *old);
        DesktopLocalStorage::remove(_key(oldOwner, kind));
    }
}

}  // namespace conds_store_stub
