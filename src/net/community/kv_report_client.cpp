/*
 * Posts a ready-made report and boils the outcome down to one bool.
 */
#include "net/community/kv_report_client.h"

#include "net/api/http_call.h"
#include "net/api/web_api.h"
#include "util/json/json.h"

KvReportClient::KvReportClient(const QString& baseUrl, const std::optional<QString>& token, QObject* parent)
    : QObject(parent), _baseUrl(baseUrl), _token(token)
{
}

Pending<bool> KvReportClient::send(const Json& payload)
{
    // Past this check the token is known to be non-empty, so the request carries a bearer header.
    if (_baseUrl.isEmpty() || !_token || _token->isEmpty())
        return Pending<bool>::resolved(false);
    return http_call::post(_nam, QUrl(_baseUrl + QStringLiteral("/api/community/report")),
                           web_api::jsonHeaders(_token), kvjson::dumpBytes(payload), kLimitMs)
        .map(this,
             [](const http_call::Reply& reply) {
                 const std::optional<Json> answer = web_api::replyObject(reply);
                 // `ok` points into `answer`, which must stay alive until the value is read.
                 const Json* ok = answer ? kvjson::member(*answer, "ok") : nullptr;
                 // Both conditions are needed: status 201 with true reads as false, and so does
                 // status 200 with {"ok": 1}.
                 return reply.status == 200 && ok && ok->is_boolean() && ok->get<bool>();
             })
        .recover(this, [](const Failure&) { return false; });
}
