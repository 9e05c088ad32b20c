#include "net/ai/kv_ai_client.h"

#include "net/api/web_api.h"

#include <QCoreApplication>

KvAiClient::KvAiClient(QString baseUrl, std::optional<QString> token, KvAiHttp sender)
    : _baseUrl(std::move(baseUrl)), _token(std::move(token)), _sender(sender)
{
}

QString KvAiClient::urlOf(const QString& path) const
{
    return (_baseUrl.endsWith(u'/') ? _baseUrl.chopped(1) : _baseUrl) + path;
}

http_call::Headers KvAiClient::headers() const
{
    return web_api::jsonHeaders(_token && !_token->isEmpty() ? _token : std::nullopt);
}

Pending<bool> KvAiClient::enabled() const
{
    // The application outlives every request, so the answer arrives whoever asked.
    return _sender.send(QStringLiteral("GET"), urlOf(QStringLiteral("/api/ai/state")), headers())
        .map(QCoreApplication::instance(), [](const KvAiAnswer& answer) {
            const Json* on = kvjson::member(answer.body, "enabled");
            return answer.ok && on && on->is_boolean() && on->get<bool>();
        });
}
