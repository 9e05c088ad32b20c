/*
 * Answers login, room and heartbeat requests on the correspondence side, and builds the replies
 * and caller checks for its other paths. Login trades a name and password for a token of kind
 * mail; room and beat look up that token's holder before anything else and answer 401 without one.
 * The route handlers capture this object, so it must be alive whenever the side serves a request.
 */
#include "localservice/mail_api.h"

#include "util/json/json.h"

#include <QUrl>
#include <QUrlQuery>

const QString MailApi::kRankingCondsText =
    QStringLiteral("ルカノランキング戦：19路・互先（コミ6目半）、持ち時間7日・秒読み1日5回。対局は事務局が組み合わせます。");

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
    return refused(401, QStringLiteral("認証が必要です"));
}

LocalAnswer MailApi::refused(int status, const QString& reason)
{
    Json reply = Json::object();
    reply["ok"] = false;
    reply["reason"] = kvjson::fromQString(reason);
    return LocalAnswer::json(status, reply);
}

// `reply` must be an object, since array iterators have no key; its own "ok" would replace the
// true set first.
LocalAnswer MailApi::ok(const Json& reply)
{
    Json answer = Json::object();
    answer["ok"] = true;
    for (auto it = reply.begin(); it != reply.end(); ++it)
        answer[it.key()] = it.value();
    return LocalAnswer::json(200, answer);
}

QString MailApi::queryItem(const LocalRequest& request, const QString& key)
{
    // With "=" in the prefix, "user" does not match "username=x". The first match wins, and a
    // missing item reads like an empty one.
    const QString prefix = key + u'=';
    for (const QString& part : request.query.split(u'&')) {
        if (!part.startsWith(prefix))
            continue;
        QString value = part.mid(prefix.size());
        // Blanks come before percent decoding, so that an encoded plus survives: "a%2Bb+c" becomes
        // "a+b c".
        value.replace(u'+', u' ');
        return QUrl::fromPercentEncoding(value.toLatin1());
    }
    return {};
}

MailApi::Caller MailApi::caller(const MemberBook& members, const LocalRequest& request, const QString& user)
{
    Caller c;
    c.member = members.holder(request.bearer(), MemberBook::TokenKind::mail);
    // A missing holder is refused before the name is compared. On a 403 `member` is still set and
    // `user` stays empty, so test `refusal`, not `member`.
    if (!c.member)
        c.refusal = needLogin();
    else if (user != c.member->name && user != members.publicName(request.bearer(), MemberBook::TokenKind::mail))
        c.refusal = refused(403, QStringLiteral("ほかの会員のメールは扱えません。"));
    else
        c.user = c.member->name;
    return c;
}

LocalAnswer MailApi::_login(const LocalRequest& request)
{
    const Json body = request.json();
    const QString loginId = kvjson::stringOr(body, "login_id");
    const QString password = kvjson::stringOr(body, "password");
    // Only the name is trimmed for this test, so a password of blanks passes it. The answer equals
    // that for a wrong password and doesn't tell which was at fault.
    if (loginId.trimmed().isEmpty() || password.isEmpty())
        return refused(401, QStringLiteral("ログインIDとパスワードをお確かめください。"));
    const MemberBook::Entry entry = _members.logIn(loginId);
    // A reference into the local `entry`, valid until this method returns.
    const MemberBook::Member& m = entry.member;
    if (!MemberBook::passwordFits(m, password))
        return refused(401, QStringLiteral("ログインIDとパスワードをお確かめください。"));
    Json member = Json::object();
    member["userid"] = m.id;
    member["login_id"] = kvjson::fromQString(loginId);
    member["nickname"] = kvjson::fromQString(entry.names().nickname);
    member["rank"] = m.rank;
    member["category"] = 1;
    member["rank_label"] = kvjson::fromQString(MemberBook::rankLabel(m.rank));
    member["fee_days"] = MemberBook::feeDaysLeft(m);
    Json reply = Json::object();
    reply["ok"] = true;
    // Issued only once the password fits, and of the kind that `caller`, `_room` and `_beat` look
    // for.
    reply["token"] = kvjson::fromQString(_members.issue(entry, MemberBook::TokenKind::mail));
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
    reply["ranking_conds_text"] = kvjson::fromQString(_rankingCondsText);
    return LocalAnswer::json(200, reply);
}

LocalAnswer MailApi::_beat(const LocalRequest& request)
{
    const MemberBook::Member* member = _members.holder(request.bearer(), MemberBook::TokenKind::mail);
    if (!member)
        return needLogin();
    // A first beat starts from 0. It counts before the body is read, so a beat without a usable
    // game id counts too.
    ++_beats[member->name];
    if (onGameBeat) {
        const Json body = request.json();
        const Json* game = kvjson::member(body, "game_id");
        const Json* colour = kvjson::member(body, "color");
        // Only JSON integers are taken: a "game_id" of "12" (a string) or 1.5 is passed on as 0.
        onGameBeat(game && game->is_number_integer() ? game->get<qint64>() : 0,
                   colour && colour->is_number_integer() ? int(colour->get<qint64>()) : 0);
    }
    return LocalAnswer::json(200, Json{{"ok", true}});
}
