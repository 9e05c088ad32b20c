/*
 * Fetches the boards a member may post to and sends a post, turning each reply into a plain
 * struct. Both calls take the same path: bearer headers, a request on the client's own network
 * manager, `map` to read the reply's JSON object, and `recover` to turn a failed request into the
 * same result that an unreadable reply gives.
 */
#include "net/community/kv_community_client.h"

#include "net/api/api_bounds.h"
#include "net/api/web_api.h"
#include "util/json/json.h"

namespace {

KvCommunityForm failedForm()
{
    return {{}, false, KvCommunityClient::failureText()};
}

// Strict about the boards, lenient about the rest: a "boards" that is no list, is too long or
// holds anything but objects voids the whole form, while a missing or null one leaves the list
// empty.
std::optional<KvCommunityForm> formFrom(const Json& answer)
{
    KvCommunityForm form;
    const Json* boards = kvjson::member(answer, "boards");
    if (boards && !boards->is_null()) {
        if (!boards->is_array() || boards->size() > std::size_t(api_bounds::kCommunityBoards))
            return std::nullopt;
        for (const Json& item : *boards) {
            if (!item.is_object())
                return std::nullopt;
            // A board without a key or a name is kept, with an empty text in its place.
            form.boards.append(
                {kvjson::textOrNone(item, "key").value_or(QString()), kvjson::textOrNone(item, "name").value_or(QString())});
        }
    }
    const Json* canPost = kvjson::member(answer, "can_post");
    // Only a JSON true allows posting; 1, "true" and a missing key all read as false.
    form.canPost = canPost && canPost->is_boolean() && canPost->get<bool>();
    form.error = kvjson::textOrNone(answer, "error");
    return form;
}

KvCommunityPostResult postResultFrom(const Json& answer)
{
    const Json* ok = kvjson::member(answer, "ok");
    // Anything but a JSON true counts as a refusal, which carries the server's error where there
    // is one.
    if (ok && ok->is_boolean() && ok->get<bool>())
        return {true, kvjson::textOrNone(answer, "message").value_or(QString()), kvjson::textOrNone(answer, "url")};
    return {false, kvjson::textOrNone(answer, "error").value_or(KvCommunityClient::failureText()), std::nullopt};
}

}  // namespace

KvCommunityClient::KvCommunityClient(const QString& baseUrl, const std::optional<QString>& token, QObject* parent)
    : QObject(parent), _baseUrl(baseUrl), _token(token)
{
}

QString KvCommunityClient::failureText()
{
    return QStringLiteral("投稿できませんでした。通信の具合をお確かめください。");
}

http_call::Headers KvCommunityClient::_headers() const
{
    // An empty token is treated as none, so that no "Bearer " header without a token goes out.
    return web_api::jsonHeaders(_token && !_token->isEmpty() ? _token : std::nullopt);
}

Pending<KvCommunityForm> KvCommunityClient::form()
{
    return http_call::get(_nam, QUrl(_baseUrl + QStringLiteral("/api/community/boards")), _headers(), kFormLimitMs)
        .map(this,
             [](const http_call::Reply& reply) {
                 const std::optional<Json> answer = web_api::replyObject(reply);
                 const std::optional<KvCommunityForm> form = answer ? formFrom(*answer) : std::nullopt;
                 return form ? *form : failedForm();
             })
        .recover(this, [](const Failure&) { return failedForm(); });
}

Pending<KvCommunityPostResult> KvCommunityClient::post(const QString& board, const QString& body, const QString& kifu,
                                                       const QString& title)
{
    Json payload = Json::object();
    payload["board"] = kvjson::fromQString(board);
    payload["title"] = kvjson::fromQString(title);
    payload["body"] = kvjson::fromQString(body);
    payload["kifu"] = kvjson::fromQString(kifu);
    // Made before the request and copied into both lambdas, so that an unreadable reply and a
    // failed request give the same result.
    const KvCommunityPostResult failed{false, failureText(), std::nullopt};
    return http_call::post(_nam, QUrl(_baseUrl + QStringLiteral("/api/community/post")), _headers(),
                           kvjson::dumpBytes(payload), kPostLimitMs)
        .map(this,
             [failed](const http_call::Reply& reply) {
                 const std::optional<Json> answer = web_api::replyObject(reply);
                 return answer ? postResultFrom(*answer) : failed;
             })
        .recover(this, [failed](const Failure&) { return failed; });
}
