#pragma once

#include "util/json/json_fwd.h"

#include <QByteArrayView>
#include <QString>

// The JSON that the local store reads back: its files and the JSON texts kept under its
// keys, read within bounds fit for what the program keeps there, as a server's replies are
// read. Copying a value recurses once per level of nesting, so a file nested thousands deep
// would end the program at every start; beyond the bounds a text reads as discarded, like
// a text that is not JSON, and a file is then damaged and kept aside, never a crash.
namespace store_json {

// The most a store file or a kept file holds. What the program keeps stays far below: a
// member's 1,000 unanswered rows with their times take some 250 KB, the 300 saved-record
// keys a few KB, each member's settings and match conditions a few KB.
constexpr qsizetype kMaxFileBytes = 8 << 20;

Json parse(QByteArrayView utf8);
Json parse(const QString& text);

}  // namespace store_json
