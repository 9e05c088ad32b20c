#include "net/api/web_api.h"

#include "net/api/api_bounds.h"
#include "util/json/json.h"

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

}  // namespace web_api
