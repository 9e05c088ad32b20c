#pragma once

#include "util/json/json_fwd.h"

// The lobby's record search over a few stored game records: regular records, end-of-game
// figures with their dead and inserted stones, a study with its snapshot, a record whose
// root comment carries the note on an automatic decision after the period ran out, one
// whose SGF comes with the row, and one with no SGF at the service. Searches filter by
// kinds, names and the dates of "when"; a view answers a record by its game id.
namespace lobby_records {

Json kifuSearch(const Json& request);
Json kifuView(const Json& request);

}  // namespace lobby_records
