#include "net/community/kv_report_client.h"

#include "net/api/http_call.h"

KvReportClient::KvReportClient(const QString& baseUrl, const std::optional<QString>& token, QObject* parent)
    : QObject(parent), _baseUrl(baseUrl), _token(token)
{
}

Pending<bool> KvReportClient::send(const Json& payload)
{
    if (_baseUrl.isEmpty() || !_token || _token->isEmpty())
        return Pending<bool>::resolved(false);
    const http_call::Headers headers{{"Content-Type", "application/json"},
                                     {"Authorization", "Bearer " + _token->toUtf8()}};
    return http_call::post(_nam, QUrl(_baseUrl + QStringLiteral("/api/community/report")), headers,
                           kvjson::dumpBytes(payload), kLimitMs)
        .map(this,
             [](const http_call::Reply& reply) {
                 const Json answer = kvjson::parse(QByteArrayView(http_call::utf8Body(reply)));
                 const Json* ok = kvjson::member(answer, "ok");
                 return reply.status == 200 && ok && ok->is_boolean() && ok->get<bool>();
             })
        .recover(this, [](const Failure&) { return false; });
}
