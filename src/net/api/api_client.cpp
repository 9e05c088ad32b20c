/*
 * Talks to the mobile web API: it sends a request, reads the reply as a JSON object and turns that
 * into records. Both login() and standings() pass their reply through _decoded(), so HTTP errors
 * and unreadable bodies fail the same way before either looks at a member. The token is the state
 * they share: login() sets it and standings() sends it, so a login has to succeed first for the
 * standings request to carry one.
 */
#include "net/api/api_client.h"

#include "net/api/api_bounds.h"
#include "net/api/web_api.h"
#include "util/json/json.h"
#include "util/text/net_error_text_322.h"

Failure ApiException(int status, const QString& message)
{
    return Failure::api(status, message);
}

ApiClient::ApiClient(const QString& baseUrl, QObject* parent) : QObject(parent), _baseUrl(baseUrl) {}

QUrl ApiClient::_u(const QString& path) const
{
    return QUrl(_baseUrl + path);
}

http_call::Headers ApiClient::_headers(bool auth) const
{
    // The token goes out only on request; login() leaves it off, so an old token never travels
    // with a new login.
    return web_api::jsonHeaders(auth ? _token : std::nullopt);
}

Outcome<Json> ApiClient::_decode(const http_call::Reply& reply)
{
    // The body is read before the status is judged, because an error reply carries its message
    // there. A status of 500 with a body that is no JSON object is therefore a decode failure, not
    // an API one.
    std::optional<Json> map = web_api::replyObject(reply, true);
    if (!map)
        return Outcome<Json>::failed(Failure::decode(QStringLiteral("reply is not a JSON object")));
    if (reply.status >= 400) {
        const Json* error = kvjson::member(*map, "error");
        // Without an "error" member a JSON null is passed on, so the text is still chosen in one
        // place.
        const QString message = net_error_text_322::kvServerText(error ? *error : Json());
        return Outcome<Json>::failed(ApiException(reply.status, message));
    }
    return Outcome<Json>::success(std::move(*map));
}

Pending<Json> ApiClient::_decoded(const Pending<http_call::Reply>& sent)
{
    // With this object as the context, the decoding is tied to the client's life.
    return sent.flatMap(this, [](const http_call::Reply& reply) {
        const Outcome<Json> map = _decode(reply);
        return map.ok() ? Pending<Json>::resolved(map.value()) : Pending<Json>::failed(map.failure());
    });
}

Pending<ApiUser> ApiClient::login(const QString& name, const QString& password)
{
    Json body = Json::object();
    body["name"] = kvjson::fromQString(name);
    body["password"] = kvjson::fromQString(password);
    const auto sent = http_call::post(_nam, _u(QStringLiteral("/api/mobile/login")), _headers(), kvjson::dumpBytes(body),
                                      http_call::kDefaultLimitMs);
    return _decoded(sent).flatMap(this, [this](const Json& map) {
        const Json* token = kvjson::member(map, "token");
        // A missing or null token is accepted and leaves the client without one; a number or an
        // object fails the login.
        if (token && !token->is_string() && !token->is_null())
            return Pending<ApiUser>::failed(Failure::decode(QStringLiteral("login token is not a text")));
        const std::optional<ApiUser> user = ApiUser::fromJson(map);
        if (!user)
            return Pending<ApiUser>::failed(Failure::decode(QStringLiteral("login reply unreadable")));
        // Only a login that succeeds replaces the token: a failed one changes nothing.
        _token = token && token->is_string() ? std::optional(kvjson::textForm(*token)) : std::nullopt;
        // Reached only after both checks, so the token and the user handed out come from the same
        // reply.
        return Pending<ApiUser>::resolved(*user);
    });
}

Pending<QList<StandingRow>> ApiClient::standings()
{
    const auto sent = http_call::get(_nam, _u(QStringLiteral("/api/mobile/standings")), _headers(true),
                                     http_call::kDefaultLimitMs);
    return _decoded(sent).flatMap(this, [](const Json& map) {
        const Json* list = kvjson::member(map, "standings");
        // The length is checked before any row is made, so an oversized list is refused whole and
        // not cut short: 20,000 rows pass, 20,001 fail.
        if (!list || !list->is_array() || list->size() > std::size_t(api_bounds::kStandingRows))
            return Pending<QList<StandingRow>>::failed(Failure::decode(QStringLiteral("standings are not a list")));
        QList<StandingRow> rows;
        // The bound just checked also limits how much is reserved here.
        rows.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            rows.append(StandingRow::fromJson(item));
        return Pending<QList<StandingRow>>::resolved(rows);
    });
}
