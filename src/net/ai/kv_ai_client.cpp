/*
 * Turns each AI request into a URL, headers and, for a POST, a JSON body, and hands them to the
 * sender, which does the network work and makes the answer. The request methods all build their
 * address with urlOf() and their headers with headers(), so base and token apply alike. Nothing
 * changes in the client between calls.
 */
#include "net/ai/kv_ai_client.h"

#include "net/api/web_api.h"
#include "util/json/json.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/ai/kv_ai_order.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A "+" in the text is itself escaped, so it cannot be mistaken for a blank: "a b+c" gives
// "a+b%2Bc".
QString aiQueryComponent(const QString& text)
{
    // Unreserved characters stay; the blank, escaped as %20 first, becomes "+".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" ").replace(' ', '+'));
}

}  // namespace

KvAiClient::KvAiClient(QString baseUrl, std::optional<QString> token, KvAiHttp sender)
    : _baseUrl(std::move(baseUrl)), _token(std::move(token)), _sender(sender)
{
}

QString KvAiClient::urlOf(const QString& path, const Query& query) const
{
    // One slash is dropped because the paths passed here begin with their own.
    QString url = (_baseUrl.endsWith(u'/') ? _baseUrl.chopped(1) : _baseUrl) + path;
    if (query.isEmpty())
        return url;
    QStringList pairs;
    for (const auto& [key, value] : query)
        pairs << aiQueryComponent(key) + u'=' + aiQueryComponent(value);
    return url + u'?' + pairs.join(u'&');
}

http_call::Headers KvAiClient::headers() const
{
    // An empty token counts as none, so no bearer header without a value is sent.
    return web_api::jsonHeaders(_token && !_token->isEmpty() ? _token : std::nullopt);
}

Pending<bool> KvAiClient::enabled() const
{
    // The application outlives every request, so the answer arrives whoever asked.
    return _sender.send(QStringLiteral("GET"), urlOf(QStringLiteral("/api/ai/state")), headers())
        .map(QCoreApplication::instance(), [](const KvAiAnswer& answer) {
            // The type is tested before get<bool>(), which would throw on a number or text.
            const Json* on = kvjson::member(answer.body, "enabled");
            return answer.ok && on && on->is_boolean() && on->get<bool>();
        });
}

Pending<KvAiAnswer> KvAiClient::home(const KvAiGameRef& game) const
{
    const Json body{{"gid", kvjson::fromQString(game.gameId)},
                    {"kind", kvjson::fromQString(game.kind)},
                    {"moves", game.wireMoves()}};
    return _sender.send(u"POST"_s, urlOf(u"/api/ai/home"_s), headers(), body);
}

Pending<KvAiAnswer> KvAiClient::start(qint64 infoId, const KvAiOrder& order) const
{
    return _sender.send(u"POST"_s, urlOf(u"/api/ai/start"_s), headers(), order.toJson(infoId));
}

Pending<KvAiAnswer> KvAiClient::job(qint64 id, qsizetype gameMoves, QObject* context) const
{
    return _sender.getJob(urlOf(u"/api/ai/job"_s, {{u"id"_s, QString::number(id)}}), headers(), gameMoves, context);
}
