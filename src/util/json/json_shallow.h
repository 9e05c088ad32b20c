#pragma once

#include "util/json/json_fwd.h"

#include <QByteArrayView>

// Copying, comparing and dumping a JSON value recurse once per level of nesting, so a
// text from outside that nests lists thousands deep would exhaust the stack long after
// it parsed. Texts from servers go through here instead of kvjson::parse.
namespace kvjson {

// How deeply the text nests lists and objects (strings skipped); stops counting past
// `limit`, so the answer is at most limit + 1.
int nestingDepth(QByteArrayView utf8, int limit);

// kvjson::parse, or a discarded value when the text nests deeper than `maxDepth`.
Json parseShallow(QByteArrayView utf8, int maxDepth);

}  // namespace kvjson
