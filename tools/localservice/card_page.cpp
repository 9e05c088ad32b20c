/*
 * Registers two routes that change the card state held in LobbyAccounts: a GET that spends a visit
 * on a ticket, and a POST that sets the state for a named member. The class keeps nothing itself;
 * its lambdas hold references to the member book and the accounts, which must outlive the routes.
 */
#include "localservice/card_page.h"

#include "util/json/json.h"

#include <QUrlQuery>

namespace {

LocalAnswer cardHtml(int status, const QString& text)
{
    LocalAnswer answer;
    answer.status = status;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>カードのご登録</title>"
                                 "</head><body><p>%1</p></body></html>")
                      .arg(text)
                      .toUtf8();
    return answer;
}

}  // namespace

CardPage::CardPage(HttpSide& side, MemberBook& members, LobbyAccounts& accounts)
{
    side.route(QLatin1String(LobbyAccounts::kCardPagePath), QHttpServerRequest::Method::Get,
               [&accounts](const LocalRequest& request) {
                   const QString ticket = QUrlQuery(request.query).queryItemValue(QStringLiteral("ticket"));
                   // visitCardPage decides and acts in one call; a false result gives the 404
                   // page.
                   if (!accounts.visitCardPage(ticket))
                       return cardHtml(404, QStringLiteral("このページは、もうお使いになれません。"
                                                           "もう一度、コルヴァンの画面からお開きください。"));
                   return cardHtml(200, QStringLiteral("カードのご登録が済みました。コルヴァンの画面にお戻りください。"));
               });
    side.route(QStringLiteral("/local/card"), QHttpServerRequest::Method::Post, [&members, &accounts](const LocalRequest& r) {
        const Json body = r.json();
        const MemberBook::Member* member = members.named(kvjson::stringOr(body, "member").trimmed());
        if (!member)
            return LocalAnswer::json(400, Json{{"ok", false}, {"error", "その会員はおりません。"}});
        const Json* registered = kvjson::member(body, "registered");
        // Only an explicit false removes the card: a missing "registered", or one that is not a
        // boolean such as "no", counts as true.
        accounts.setCardRegistered(member->id, !registered || !registered->is_boolean() || registered->get<bool>());
        return LocalAnswer::json(200, Json{{"ok", true}});
    });
}
