#include "localservice/mail_api.h"

#include "util/json/json.h"

#include <QUrlQuery>

namespace {

LocalAnswer mailRefused(int status, const char* reason)
{
    Json reply = Json::object();
    reply["ok"] = false;
    reply["reason"] = reason;
    return LocalAnswer::json(status, reply);
}

}  // namespace

MailApi::MailApi(HttpSide& side, MemberBook& members) : _members(members)
{
    side.route(QStringLiteral("/api/mail/auth/login"), QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _login(r); });
    side.route(QStringLiteral("/api/mail/room"), QHttpServerRequest::Method::Get,
               [this](const LocalRequest& r) { return _room(r); });
    side.route(QStringLiteral("/api/mail/beat"), QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _beat(r); });
}

LocalAnswer MailApi::needLogin()
{
    return mailRefused(401, "認証が必要です");
}

LocalAnswer MailApi::_login(const LocalRequest& request)
{
    const Json body = request.json();
    const QString loginId = kvjson::stringOr(body, "login_id");
    const QString password = kvjson::stringOr(body, "password");
    if (loginId.trimmed().isEmpty() || password.isEmpty())
        return mailRefused(401, "ログインIDとパスワードをお確かめください。");
    const MemberBook::Member m = _members.enter(loginId);
    Json member = Json::object();
    member["userid"] = m.id;
    member["login_id"] = kvjson::fromQString(loginId);
    member["nickname"] = kvjson::fromQString(loginId);
    member["rank"] = m.rank;
    member["category"] = 1;
    member["rank_label"] = kvjson::fromQString(MemberBook::rankLabel(m.rank));
    member["fee_days"] = MemberBook::feeDaysLeft(m);
    Json reply = Json::object();
    reply["ok"] = true;
    reply["token"] = kvjson::fromQString(_members.issue(m, MemberBook::TokenKind::mail));
    reply["member"] = member;
    return LocalAnswer::json(200, reply);
}

LocalAnswer MailApi::_room(const LocalRequest& request) const
{
    if (!_members.holder(request.bearer(), MemberBook::TokenKind::mail))
        return needLogin();
    // Free members (category 0) play free games only.
    const bool free = QUrlQuery(request.query).queryItemValue(QStringLiteral("category")) == QLatin1String("0");
    Json reply = Json::object();
    reply["ok"] = true;
    reply["kinds"] = free ? Json::array({"free"}) : Json::array({"ranking", "friendly", "free"});
    return LocalAnswer::json(200, reply);
}

LocalAnswer MailApi::_beat(const LocalRequest& request) const
{
    if (!_members.holder(request.bearer(), MemberBook::TokenKind::mail))
        return needLogin();
    return LocalAnswer::json(200, Json{{"ok", true}});
}
