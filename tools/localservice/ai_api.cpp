/*
 * Serves four AI routes over HTTP. Every handler first turns the request's bearer token into a
 * member and answers 401 if there is none; then it checks what it needs of the input, asks the
 * AiBook and wraps the result as JSON with an "ok" field. The switch per member is kept here,
 * while games and jobs live in the book.
 */
#include "localservice/ai_api.h"

#include "util/json/json.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

LocalAnswer aiRefusal(int status, const QString& error)
{
    return LocalAnswer::json(status, Json{{"ok", false}, {"error", kvjson::fromQString(error)}});
}

LocalAnswer aiExpired()
{
    return aiRefusal(401, u"ログインの有効期限が切れました。"_s);
}

}  // namespace

// The handlers capture this, so the object must stay at its address for as long as the side can
// call them. The member and AI books are held by reference and must outlive it as well.
AiApi::AiApi(HttpSide& side, MemberBook& members, AiBook& book) : _members(members), _book(book)
{
    side.route(u"/api/ai/state"_s, QHttpServerRequest::Method::Get,
               [this](const LocalRequest& request) { return _state(request); });
    side.route(u"/api/ai/home"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& request) { return _home(request); });
    side.route(u"/api/ai/start"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& request) { return _start(request); });
    side.route(u"/api/ai/job"_s, QHttpServerRequest::Method::Get,
               [this](const LocalRequest& request) { return _job(request); });
}

const MemberBook::Member* AiApi::_caller(const LocalRequest& request) const
{
    // Null if no member holds the token as a ws token, so callers must test the result before
    // using it.
    return _members.holder(request.bearer(), MemberBook::TokenKind::ws);
}

LocalAnswer AiApi::_state(const LocalRequest& request) const
{
    const MemberBook::Member* member = _caller(request);
    if (!member)
        return aiExpired();
    Json reply = Json::object();
    reply["ok"] = true;
    reply["enabled"] = enabled(member->id);
    return LocalAnswer::json(200, reply);
}

LocalAnswer AiApi::_home(const LocalRequest& request)
{
    const MemberBook::Member* member = _caller(request);
    if (!member)
        return aiExpired();
    const Json body = request.json();
    const QString gid = kvjson::stringOr(body, "gid");
    const QString kind = kvjson::stringOr(body, "kind");
    // Checked before the book is asked, because home() creates an entry for whatever key it is
    // given.
    if (gid.isEmpty() || (kind != u"net" && kind != u"mail"))
        return aiRefusal(400, u"棋譜が読めません。"_s);
    const Json* moves = kvjson::member(body, "moves");
    // Missing moves are passed as null, which the book ignores, so the moves it already holds
    // stay.
    Json home = _book.home(gid, kind, moves ? *moves : Json(), member->name);
    // The member's switch can only turn the answer off; otherwise the book's own "enabled" value
    // stands.
    if (!enabled(member->id))
        home["enabled"] = false;
    return LocalAnswer::json(200, home);
}

LocalAnswer AiApi::_start(const LocalRequest& request)
{
    const MemberBook::Member* member = _caller(request);
    if (!member)
        return aiExpired();
    const Json body = request.json();
    if (!body.is_object())
        return aiRefusal(400, u"注文が読めません。"_s);
    qint64 id = 0;
    // The false marks an order of the member's own, not a joint one. The id is set only if the
    // order is accepted.
    if (const std::optional<QString> refused = _book.start(body, member->name, false, &id))
        return aiRefusal(400, *refused);
    return LocalAnswer::json(200, Json{{"ok", true}, {"job_id", id}, {"notice", "残りの AI 時間は 57 分です。"}});
}

LocalAnswer AiApi::_job(const LocalRequest& request)
{
    if (!_caller(request))
        return aiExpired();
    bool number = false;
    // A missing or non-numeric id leaves number false and gets the same 404 as an unknown job.
    const qint64 id = QUrlQuery(request.query).queryItemValue(u"id"_s).toLongLong(&number);
    // Polling moves the job on by one step, so this GET changes state.
    const std::optional<Json> job = number ? _book.poll(id) : std::nullopt;
    if (!job)
        return aiRefusal(404, u"その AI 検討は見つかりません。"_s);
    return LocalAnswer::json(200, Json{{"ok", true}, {"job", *job}});
}
