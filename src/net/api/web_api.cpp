/*
 * Builds JSON request headers and reads a reply body as one JSON object, either in one go or a
 * share per turn of the event loop. Both ways first take the body as UTF-8 and settle the empty
 * case, then parse within the limits and accept nothing but an object.
 */
#include "net/api/web_api.h"

#include "net/api/api_bounds.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"
#include "util/json/json_scan.h"

#include <memory>

namespace web_api {

http_call::Headers jsonHeaders(const std::optional<QString>& bearer)
{
    http_call::Headers headers{{"Content-Type", "application/json"}};
    if (bearer)
        headers.append({"Authorization", "Bearer " + bearer->toUtf8()});
    return headers;
}

std::optional<Json> replyObject(const http_call::Reply& reply, bool emptyIsObject)
{
    return replyObject(reply, api_bounds::kReply, emptyIsObject);
}

std::optional<Json> replyObject(const http_call::Reply& reply, const kvjson::JsonLimits& limits, bool emptyIsObject)
{
    const QByteArray body = http_call::utf8Body(reply);
    if (body.isEmpty() && emptyIsObject)
        return Json::object();
    Json map = kvjson::parseBounded(QByteArrayView(body), limits);
    if (map.is_discarded() || !map.is_object())
        return std::nullopt;
    return map;
}

void replyObjectInTurns(const http_call::Reply& reply, const kvjson::JsonLimits& limits, bool emptyIsObject,
                        QObject* context, std::function<void(std::optional<Json>)> done)
{
    QByteArray body = http_call::utf8Body(reply);
    // An empty body calls `done` before this function returns, so a caller must be ready for the
    // answer at once.
    if (body.isEmpty() && emptyIsObject)
        return done(Json::object());
    // The parser takes over the body and is held by the lambda, so both outlast this call and
    // `reply`.
    auto steps = std::make_shared<kvjson::BoundedParseSteps>(std::move(body), limits);
    inTurns(context, [steps, done = std::move(done)] {
        // False asks for another turn; true ends the run once `done` has been called.
        if (!steps->step(kvjson::kScanShareUnits))
            return false;
        Json map = steps->take();
        done(map.is_object() ? std::optional<Json>(std::move(map)) : std::nullopt);
        return true;
    });
}

}  // namespace web_api
