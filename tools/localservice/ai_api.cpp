#include "localservice/ai_api.h"

#include "util/json/json.h"

AiApi::AiApi(HttpSide& side, MemberBook& members) : _members(members)
{
    side.route(QStringLiteral("/api/ai/state"), QHttpServerRequest::Method::Get,
               [this](const LocalRequest& request) { return _state(request); });
}

LocalAnswer AiApi::_state(const LocalRequest& request) const
{
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::ws);
    Json reply = Json::object();
    if (!member) {
        reply["ok"] = false;
        reply["error"] = "ログインの有効期限が切れました。";
        return LocalAnswer::json(401, reply);
    }
    reply["ok"] = true;
    reply["enabled"] = enabled(member->id);
    return LocalAnswer::json(200, reply);
}
