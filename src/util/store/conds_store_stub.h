#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The correspondence match conditions in the local store, one map per owner and kind:
// "kv_mail_conds_" + owner + "_" + kind, kind "ranking", "friendly" or "free". The owner
// is "u" + the member's user id when it is 1 or more, else the member name. Before
// conditions were kept per kind, one set lay under "kv_mail_conds_" + owner. The store
// refuses no change (one it cannot write at once waits, in order), so a set moved
// elsewhere is removed right after its copy.
namespace conds_store_stub {

QString _key(const QString& owner, const QString& kind);
QString _legacyKey(const QString& owner);

// The map stored under the key; none when it is missing or empty, not JSON, or not a
// JSON object.
std::optional<Json> _read(const QString& key);

// Stores the map's JSON text under the owner's key of the kind, in one locked change.
void saveMailConds(const QString& owner, const QString& kind, const Json& map);

// Copies the legacy set to each kind of the owner that has none yet, then removes it.
void migrateMailConds(const QString& owner);

// Moves each kind's set of the old owner to the new one, unless the new owner has one
// already; the old owner's set goes either way.
void migrateMailCondsOwner(const QString& newOwner, const QString& oldOwner);

}  // namespace conds_store_stub
