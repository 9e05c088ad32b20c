/*
 * Answers two requests of the general API from the member book. A login checks its input, finds or
 * makes the member and hands out one token for the API and one for the socket; the standings are
 * given only to a holder of the first kind. The routes capture this object, so it must live as
 * long as they can be called.
 */
#include "localservice/mobile_api.h"

#include "util/json/json.h"

namespace {

Json rankChoice(int normal, const char* label, const char* net)
{
    Json choice = Json::object();
    choice["normal"] = normal;
    choice["label"] = label;
    choice["net"] = net;
    return choice;
}

}  // namespace

MobileApi::MobileApi(HttpSide& side, MemberBook& members) : _members(members)
{
    side.route(QStringLiteral("/api/mobile/login"), QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _login(r); });
    side.route(QStringLiteral("/api/mobile/standings"), QHttpServerRequest::Method::Get,
               [this](const LocalRequest& r) { return _standings(r); });
}

LocalAnswer MobileApi::needLogin()
{
    return LocalAnswer::json(401, Json{{"error", "認証が必要です"}});
}

LocalAnswer MobileApi::_login(const LocalRequest& request)
{
    const Json body = request.json();
    const QString name = kvjson::stringOr(body, "name");
    const QString password = kvjson::stringOr(body, "password");
    // Tested before logIn(), which would make a member even of a blank name. The trimming is for
    // this test only; the name is looked up as sent.
    if (name.trimmed().isEmpty() || password.isEmpty())
        return LocalAnswer::json(401, Json{{"error", "会員名とパスワードをお確かめください。"}});

    const MemberBook::Entry entry = _members.logIn(name);
    // The member exists by now, even if the password is then refused.
    if (!MemberBook::passwordFits(entry.member, password))
        return LocalAnswer::json(401, Json{{"error", "会員名とパスワードをお確かめください。"}});
    Json desktop = Json::object();
    desktop["latest"] = 20261028;
    desktop["min"] = 20261028;
    Json reply = Json::object();
    reply["id"] = entry.member.id;
    // The name as typed, which may be that of slot 2 or 3; the nickname below comes from the same
    // slot.
    reply["name"] = kvjson::fromQString(name);
    reply["member_type"] = "regular";
    reply["nickname"] = kvjson::fromQString(entry.names().nickname);
    reply["token"] = kvjson::fromQString(_members.issue(entry, MemberBook::TokenKind::api));
    reply["ws_token"] = kvjson::fromQString(_members.issue(entry, MemberBook::TokenKind::ws));
    reply["must_change_password"] = false;
    reply["desktop"] = desktop;
    reply["must_declare_rank"] = false;
    // The numbers follow the book's rank scale: 10級 is 30 less 10, so 20.
    reply["declare_rank_choices"] = Json::array({rankChoice(20, "10級", "10級"), rankChoice(29, "1級", "1級"),
                                                 rankChoice(30, "初段", "1級")});
    return LocalAnswer::json(200, reply);
}

LocalAnswer MobileApi::_standings(const LocalRequest& request) const
{
    // A missing token, an unknown one and one of another kind all end here.
    if (!_members.holder(request.bearer(), MemberBook::TokenKind::api))
        return needLogin();
    Json rows = Json::array();
    for (const MemberBook::Member& m : _members.members()) {
        Json row = Json::object();
        row["user_id"] = m.id;
        row["wins"] = m.wins;
        row["losses"] = m.losses;
        row["draws"] = m.draws;
        rows.push_back(row);
    }
    return LocalAnswer::json(200, Json{{"standings", rows}});
}
