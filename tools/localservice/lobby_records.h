#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The lobby's record search over a few stored game records: regular records, end-of-game
// figures with their dead and inserted stones, a study with its snapshot, a record whose
// root comment carries the note on an automatic decision after the period ran out, one
// whose SGF comes with the row, and one with no SGF at the service. Searches filter by
// kinds, names and the dates of "when"; a view answers a record by its game id.
namespace lobby_records {

Json kifuSearch(const Json& request);
Json kifuView(const Json& request);
// A stored record's board as {"size", "ab", "aw"} (setup stones as [x, y] pairs), read
// from its SGF; none for an unknown game id or a record without SGF.
std::optional<Json> boardOf(const QString& gid);

}  // namespace lobby_records
