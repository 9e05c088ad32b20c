#pragma once

#include "util/json/json.h"

#include <QByteArrayView>

// A one-pass reader of JSON texts that hands each value to a handler of the library's
// event interface, several times faster than the library's own event parser. It reads
// the texts that servers send: every such text gives the handler exactly the events that
// Json::sax_parse gives it. Whatever it does not read with certainty (an error of any
// kind, an integer beyond 64 bits, a real near or beyond the ends of the double range,
// a byte order mark, a null byte after the value) it leaves to the library: it stops
// and says so, and the caller reads the text again from the start with the library.
namespace kvjson {

enum class ScanEnd {
    read,     // the whole text went to the handler
    refused,  // the handler stopped the reading
    unsure,   // the library must read the text; what the handler took so far does not count
};

ScanEnd scan(QByteArrayView utf8, nlohmann::json_sax<Json>& handler);

}  // namespace kvjson
