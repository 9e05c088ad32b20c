#pragma once

#include "net/api/http_call.h"
#include "util/json/json_bounded.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// What every client of the service's web APIs does around an HTTP exchange: JSON
// headers with the member's bearer token, and the reply read as one JSON object.
namespace web_api {

// "Content-Type: application/json", and "Authorization: Bearer <token>" when a token is
// given.
http_call::Headers jsonHeaders(const std::optional<QString>& bearer);

// The reply body (as UTF-8) when it is one JSON object within the bounds of a reply
// (api_bounds), else none. An empty body reads as an empty object where
// `emptyIsObject`, as not an object otherwise.
std::optional<Json> replyObject(const http_call::Reply& reply, bool emptyIsObject = false);
// The same within a line's own limits, for an API whose answers hold more.
std::optional<Json> replyObject(const http_call::Reply& reply, const kvjson::JsonLimits& limits,
                                bool emptyIsObject = false);
// The same read a share a turn on `context`'s thread (kvjson::kScanShareUnits), so that a
// reply of megabytes holds the loop for no longer than a frame; for a reply that may be
// long. `done` is handed the object, or none, once read; never once `context` is gone.
void replyObjectInTurns(const http_call::Reply& reply, const kvjson::JsonLimits& limits, bool emptyIsObject,
                        QObject* context, std::function<void(std::optional<Json>)> done);

}  // namespace web_api
