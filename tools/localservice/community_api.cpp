/*
 * Serves three community routes to holders of a ws token. Each handler checks the token first and
 * the body after it, so a caller without login learns nothing about its body. Accepted reports and
 * posts are appended whole to lists in memory, which the accessors hand to tests.
 */
#include "localservice/community_api.h"

#include "util/json/json.h"

namespace {

struct Board {
    const char* key;
    const char* name;
};
// Both the list that _boards sends and the keys that _post accepts come from here, so a board
// added here is offered and accepted at once.
constexpr Board kBoards[] = {{"kifu", "棋譜ひろば"}, {"kentou", "検討ひろば"}};

// True when the body is an object and each key holds a string. Empty strings pass, and further
// keys are ignored.
bool hasTexts(const Json& body, std::initializer_list<const char*> keys)
{
    if (!body.is_object())
        return false;
    for (const char* key : keys) {
        const Json* v = kvjson::member(body, key);
        if (!v || !v->is_string())
            return false;
    }
    return true;
}

LocalAnswer communityRefused(int status, const char* error)
{
    Json reply = Json::object();
    reply["ok"] = false;
    reply["error"] = error;
    return LocalAnswer::json(status, reply);
}

}  // namespace

// The routes capture this, so the object must stay alive and in place as long as they can be
// called.
CommunityApi::CommunityApi(HttpSide& side, MemberBook& members) : _members(members)
{
    side.route(QStringLiteral("/api/community/report"), QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _report(r); });
    side.route(QStringLiteral("/api/community/boards"), QHttpServerRequest::Method::Get,
               [this](const LocalRequest& r) { return _boards(r); });
    side.route(QStringLiteral("/api/community/post"), QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _post(r); });
}

bool CommunityApi::_signedIn(const LocalRequest& request) const
{
    return _members.holder(request.bearer(), MemberBook::TokenKind::ws) != nullptr;
}

LocalAnswer CommunityApi::_report(const LocalRequest& request)
{
    if (!_signedIn(request))
        return communityRefused(401, "認証が必要です");
    const Json body = request.json();
    if (!hasTexts(body, {"place", "spot", "target", "text", "note"}))
        return communityRefused(400, "報告の内容を読み取れませんでした。");
    // Stored as received, with any keys beyond the five checked.
    _reports.append(body);
    return LocalAnswer::json(200, Json{{"ok", true}});
}

LocalAnswer CommunityApi::_boards(const LocalRequest& request) const
{
    Json boards = Json::array();
    for (const Board& b : kBoards) {
        Json board = Json::object();
        board["key"] = b.key;
        board["name"] = b.name;
        boards.push_back(board);
    }
    Json reply = Json::object();
    if (!_signedIn(request)) {
        // The refusal keeps the keys of the normal answer, with an empty list and posting off, so
        // a client can read both alike; the other two handlers refuse through communityRefused.
        reply["boards"] = Json::array();
        reply["can_post"] = false;
        reply["error"] = "ログインしてから投稿してください。";
        return LocalAnswer::json(401, reply);
    }
    reply["boards"] = boards;
    reply["can_post"] = true;
    return LocalAnswer::json(200, reply);
}

LocalAnswer CommunityApi::_post(const LocalRequest& request)
{
    if (!_signedIn(request))
        return communityRefused(401, "認証が必要です");
    const Json body = request.json();
    if (!hasTexts(body, {"board", "title", "body", "kifu"}))
        return communityRefused(400, "投稿の内容を読み取れませんでした。");
    const QString board = kvjson::stringOr(body, "board");
    const bool known = std::any_of(std::begin(kBoards), std::end(kBoards),
                                   [&](const Board& b) { return board == QLatin1String(b.key); });
    if (!known)
        return communityRefused(400, "その掲示板には投稿できません。");
    _posts.append(body);
    Json reply = Json::object();
    reply["ok"] = true;
    reply["message"] = "投稿しました。";
    // Counted after the append, so the first post is number 1 and its path /community/posts/1.
    reply["url"] = kvjson::fromQString(QStringLiteral("/community/posts/%1").arg(_posts.size()));
    return LocalAnswer::json(200, reply);
}
