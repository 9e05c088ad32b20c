/*
 * Sends JSON requests to the mail service and turns each reply into a value or a Failure, renewing
 * the token once when it is refused. A call such as beat goes through _post into _retry401, which
 * sends it with _postOnce, and _decode judges the reply. On a 401, _relogin gets a new token
 * through _gate and the request is sent again. login supplies the token and the credentials that
 * renewals use; a halted KvRelogin or a second 401 wipes those credentials.
 */
#include "net/mail/mail_anticipation_client.h"

#include "net/api/kv_relogin.h"
#include "net/api/web_api.h"
#include "net/mail/mail_bounds.h"
#include "util/json/json.h"
#include "util/text/net_error_text_322.h"

#include <QUrl>

namespace {

const QLatin1String kLoginPath("/api/mail/auth/login");

// The kind is tested as well as the status, so only a refusal by the mail service can start a
// renewal.
bool isMail401(const Failure& failure)
{
    return failure.kind == Failure::Kind::mailApi && failure.status == 401;
}

Json loginBody(const QString& loginId, const QString& password)
{
    Json body = Json::object();
    body["login_id"] = kvjson::fromQString(loginId);
    body["password"] = kvjson::fromQString(password);
    return body;
}

}  // namespace

Failure MailApiException(int status, const QString& text)
{
    return Failure::mailApi(status, text);
}

MailAnticipationClient::MailAnticipationClient(const QString& baseUrl, QObject* parent)
    : QObject(parent), _baseUrl(baseUrl)
{
}

// Built anew for each send, which is how a repeated request comes to carry the renewed token.
http_call::Headers MailAnticipationClient::_h() const
{
    return web_api::jsonHeaders(_token);
}

Outcome<Json> MailAnticipationClient::_decode(const http_call::Reply& reply)
{
    std::optional<Json> map = web_api::replyObject(reply, true);
    // A missing map counts as a refusal too, so the map is known to be set when it is moved out
    // below.
    if (const std::optional<Failure> refused = _refusal(reply.status, map))
        return Outcome<Json>::failed(*refused);
    return Outcome<Json>::success(std::move(*map));
}

std::optional<Failure> MailAnticipationClient::_refusal(int status, const std::optional<Json>& map)
{
    // This comes before the status: a 401 whose body gives no map is a decode failure and so
    // starts no renewal.
    if (!map)
        return Failure::decode(QStringLiteral("reply is not a JSON object"));
    const Json* ok = kvjson::member(*map, "ok");
    // Only a boolean false refuses; without "ok", or with another kind in it, the status alone
    // decides. Status 200 with "ok": false becomes a mail failure that carries status 200.
    const bool refused = ok && ok->is_boolean() && !ok->get<bool>();
    if (status < 400 && !refused)
        return std::nullopt;
    const Json* reason = kvjson::member(*map, "reason");
    const QString text = net_error_text_322::kvServerText(reason ? *reason : Json());
    return MailApiException(status, text);
}

Pending<Json> MailAnticipationClient::_decoded(const Pending<http_call::Reply>& sent)
{
    return sent.flatMap(this, [](const http_call::Reply& reply) {
        const Outcome<Json> map = _decode(reply);
        return map.ok() ? Pending<Json>::resolved(map.value()) : Pending<Json>::failed(map.failure());
    });
}

Pending<Json> MailAnticipationClient::_getOnce(const QString& path)
{
    return _decoded(http_call::get(_nam, QUrl(_baseUrl + path), _h(), http_call::kDefaultLimitMs));
}

Pending<Json> MailAnticipationClient::_postOnce(const QString& path, const QByteArray& body)
{
    return _decoded(http_call::post(_nam, QUrl(_baseUrl + path), _h(), body, http_call::kDefaultLimitMs));
}

Pending<Json> MailAnticipationClient::_getJson(const QString& path)
{
    // _retry401 gets a function rather than a request under way, because it may have to send a
    // second time.
    return _retry401<Json>(path, [this, path] { return _getOnce(path); });
}

Pending<Json> MailAnticipationClient::_post(const QString& path, const Json& body)
{
    // The body is serialised once, before any sending, so a repeat carries the same bytes.
    return _postBytes(path, kvjson::dumpBytes(body));
}

Pending<Json> MailAnticipationClient::_postBytes(const QString& path, const QByteArray& body)
{
    return _retry401<Json>(path, [this, path, body] { return _postOnce(path, body); });
}

// Runs the request and, on a mail 401, renews the token and runs it once more, never a third time.
// Failures other than a 401 reach the caller unchanged; a failed renewal and a second 401 both
// arrive as a 401 with the entry-expired text.
template <class T>
Pending<T> MailAnticipationClient::_retry401(const QString& path, const std::function<Pending<T>()>& request)
{
    Promise<T> promise;
    // Taken before the request goes out, because another request may replace _token while this one
    // waits. The gate has to hear about the token that was really sent.
    const std::optional<QString> t0 = _token;
    request().onDone(this, [this, promise, path, request, t0](const Outcome<T>& first) {
        if (first.ok()) {
            _gate.passed(t0);
            return promise.resolve(first.value());
        }
        // A refused login is final: renewing it would only repeat the refusal.
        if (!isMail401(first.failure()) || path == kLoginPath)
            return promise.reject(first.failure());
        _relogin(t0).then(this, [this, promise, request](bool renewed) {
            if (!renewed)
                return promise.reject(MailApiException(401, net_error_text_322::kvEntryExpiredText()));
            // Read again, since the repeat goes out under the renewed token.
            const std::optional<QString> t1 = _token;
            request().onDone(this, [this, promise, t1](const Outcome<T>& second) {
                if (second.ok()) {
                    _gate.passed(t1);
                    return promise.resolve(second.value());
                }
                if (!isMail401(second.failure()))
                    return promise.reject(second.failure());
                // Even the new token was refused, so the credentials are dropped and further
                // renewals halted before the caller hears of it.
                _reStop322();
                promise.reject(MailApiException(401, net_error_text_322::kvEntryExpiredText()));
            });
        });
    });
    return promise.pending();
}

// The template's body is in this source file, so a result type used from another one needs its
// instantiation here; without it the program does not link.
template Pending<Json> MailAnticipationClient::_retry401<Json>(const QString&, const std::function<Pending<Json>()>&);
template Pending<MailBoxData> MailAnticipationClient::_retry401<MailBoxData>(
    const QString&, const std::function<Pending<MailBoxData>()>&);
template Pending<MailFinishedData> MailAnticipationClient::_retry401<MailFinishedData>(
    const QString&, const std::function<Pending<MailFinishedData>()>&);
template Pending<MailQueueData> MailAnticipationClient::_retry401<MailQueueData>(
    const QString&, const std::function<Pending<MailQueueData>()>&);

// Resolves true only once _token holds a renewed, non-empty token. t0 is the token that was
// refused, which the gate needs along with the login to run.
Pending<bool> MailAnticipationClient::_relogin(const std::optional<QString>& t0)
{
    // The halt is kept outside this object and may have been set elsewhere, so this client's own
    // credentials are dropped here as well.
    if (KvRelogin::halted()) {
        _forgetCredentials();
        return Pending<bool>::resolved(false);
    }
    const std::optional<QString> loginId = _loginId;
    // The shared state may hold a newer password for the same name (a forced change).
    std::optional<QString> password = KvRelogin::passwordFor(loginId);
    if (!password)
        password = _password;
    if (!loginId || loginId->isEmpty() || !password || password->isEmpty())
        return Pending<bool>::resolved(false);

    // Calls _postOnce directly, not _post, so that a 401 from the login cannot start a renewal
    // inside a renewal. The name and password are copied in, so a change of the members meanwhile
    // does not alter this login.
    const auto loginOnce = [this, id = *loginId, pw = *password] {
        Promise<std::optional<QString>> token;
        _postOnce(kLoginPath, kvjson::dumpBytes(loginBody(id, pw))).onDone(this, [token](const Outcome<Json>& reply) {
            if (!reply.ok()) {
                const Failure& f = reply.failure();
                // A 4xx answer means that the login itself was turned down and becomes
                // KvReloginRefused. Others keep their own failure: a 503, for example, says
                // nothing about the password.
                const bool refused = f.kind == Failure::Kind::mailApi && f.status >= 400 && f.status <= 499;
                return token.reject(refused ? KvReloginRefused() : f);
            }
            const QString t = kvjson::stringOr(reply.value(), "token");
            // An empty or missing token becomes nullopt, which the check after the renewal treats
            // as not renewed.
            token.resolve(t.isEmpty() ? std::nullopt : std::optional(t));
        });
        return token.pending();
    };
    return _gate.renew(t0, loginOnce).map(this, [this, password](const std::optional<QString>& renewed) {
        if (renewed && !renewed->isEmpty()) {
            _token = renewed;
            // Keeps the password that worked, which may be the shared one rather than the one
            // given to login.
            _password = password;
            return true;
        }
        // Asked a second time, because the state may have been halted while the renewal ran.
        if (KvRelogin::halted())
            _forgetCredentials();
        return false;
    });
}

void MailAnticipationClient::_reStop322()
{
    _forgetCredentials();
    _gate.clear();
    KvRelogin::halt();
}

// The token and the member stay. Requests still go out, but without a name the next 401 cannot be
// renewed and ends in the entry-expired text.
void MailAnticipationClient::_forgetCredentials()
{
    _loginId.reset();
    _password.reset();
}

// Each check comes before the first assignment, so a malformed reply leaves the earlier token,
// member and credentials as they were.
Pending<MailMember> MailAnticipationClient::login(const QString& loginId, const QString& password)
{
    return _post(kLoginPath, loginBody(loginId, password))
        .flatMap(this, [this, loginId, password](const Json& reply) {
            const Json* token = kvjson::member(reply, "token");
            // A missing or null token is accepted and leaves _token unset; a number or an object
            // fails the login.
            if (token && !token->is_string() && !token->is_null())
                return Pending<MailMember>::failed(Failure::decode(QStringLiteral("login token is not a text")));
            const Json* member = kvjson::member(reply, "member");
            const std::optional<MailMember> m =
                member && member->is_object() ? MailMember::fromJson(*member) : std::nullopt;
            if (!m)
                return Pending<MailMember>::failed(Failure::decode(QStringLiteral("login reply has no member")));
            _token = token && token->is_string() ? std::optional(kvjson::textForm(*token)) : std::nullopt;
            _member = m;
            _loginId = loginId;
            _password = password;
            _gate.clear();
            return Pending<MailMember>::resolved(*m);
        });
}

Pending<QStringList> MailAnticipationClient::roomKinds(qint64 category)
{
    return _getJson(QStringLiteral("/api/mail/room?category=") + QString::number(category))
        .flatMap(this, [](const Json& reply) {
            const Json* kinds = kvjson::member(reply, "kinds");
            // A list that is too long fails the whole call instead of being cut; a missing or null
            // one leads to the default kinds below.
            if (kinds && !kinds->is_null()
                && (!kinds->is_array() || kinds->size() > std::size_t(mail_bounds::kRoomKinds)))
                return Pending<QStringList>::failed(Failure::decode(QStringLiteral("kinds are not a list")));
            QStringList list;
            if (kinds && kinds->is_array())
                for (const Json& kind : *kinds)
                    if (const std::optional<QString> text = kvjson::textFormOrNone(kind))
                        list.append(*text);
            // Also reached when the list was empty or no entry had a text form, so a successful
            // answer is never empty.
            if (list.isEmpty())
                list = {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
            return Pending<QStringList>::resolved(list);
        });
}

Pending<std::monostate> MailAnticipationClient::beat(qint64 gameId, qint64 colour)
{
    Json body = Json::object();
    body["game_id"] = gameId;
    body["color"] = colour;
    // The reply's content is dropped, but a refusal still comes through as a failure. beatUser
    // posts to the same path, and only the members of the body tell the two apart.
    return _post(QStringLiteral("/api/mail/beat"), body).map(this, [](const Json&) { return std::monostate{}; });
}

Pending<std::monostate> MailAnticipationClient::beatUser(const QString& user)
{
    Json body = Json::object();
    body["user"] = kvjson::fromQString(user);
    return _post(QStringLiteral("/api/mail/beat"), body).map(this, [](const Json&) { return std::monostate{}; });
}
