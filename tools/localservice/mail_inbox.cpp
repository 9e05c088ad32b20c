#include "localservice/mail_inbox.h"

#include "localservice/mail_api.h"
#include "util/json/json.h"

#include <QUrlQuery>

MailInbox::MailInbox(HttpSide& side, MemberBook& members) : _members(members)
{
    side.route(QStringLiteral("/api/mail/inbox"), QHttpServerRequest::Method::Get,
               [this](const LocalRequest& r) { return _inbox(r); });
}

void MailInbox::deliver(const QString& user, const QString& from, const QString& title, bool unread, bool personal)
{
    Json mail = Json::object();
    mail["id"] = _nextId++;
    mail["game_id"] = 0;
    mail["from"] = kvjson::fromQString(from);
    mail["to"] = kvjson::fromQString(user);
    mail["title"] = kvjson::fromQString(title);
    mail["unread"] = unread;
    mail["personal"] = personal;
    _boxes[user].prepend(mail);
}

void MailInbox::readAll(const QString& user)
{
    for (Json& mail : _boxes[user])
        mail["unread"] = false;
}

LocalAnswer MailInbox::_inbox(const LocalRequest& request) const
{
    if (!_members.holder(request.bearer(), MemberBook::TokenKind::mail))
        return MailApi::needLogin();
    const QString user = QUrlQuery(request.query).queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    Json messages = Json::array();
    qint64 unread = 0;
    for (const Json& mail : _boxes.value(user)) {
        messages.push_back(mail);
        if (mail["unread"] == true)
            ++unread;
    }
    Json reply = Json::object();
    reply["ok"] = true;
    reply["messages"] = messages;
    reply["unread"] = unread;
    return LocalAnswer::json(200, reply);
}
