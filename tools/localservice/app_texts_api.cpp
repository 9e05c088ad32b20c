/*
 * Answers one GET route with fixed texts for two boxes, left and right. The reply is built afresh
 * from guideLine entries at each call and depends neither on the request nor on any stored state.
 */
#include "localservice/app_texts_api.h"

#include "util/json/json.h"

namespace {

Json guideLine(const char* text, const char* url = "", bool center = false)
{
    Json line = Json::object();
    line["text"] = text;
    line["url"] = url;
    // Only centred lines carry the key; "url" is there even when empty.
    if (center)
        line["center"] = true;
    return line;
}

}  // namespace

AppTextsApi::AppTextsApi(HttpSide& side)
{
    // The handler is static and the lambda captures nothing, so the route does not need this
    // object.
    side.route(QStringLiteral("/api/mail/app_texts"), QHttpServerRequest::Method::Get,
               [](const LocalRequest& r) { return _appTexts(r); });
}

LocalAnswer AppTextsApi::_appTexts(const LocalRequest&)
{
    Json login = Json::object();
    login["left"] = Json::array({
        guideLine("【試験用のサービス】", "", true),
        guideLine("●入室名はお好きなもので、パスワードは空でなければ入れます。"),
        guideLine("●対局も記録も、このサービスを止めると消えます。"),
    });
    login["right"] = Json::array({
        guideLine("ルカノランキング戦　参加募集", "", true),
        guideLine(""),
        guideLine("・メール対局室は「ルカノランキング戦」から"),
    });
    Json reply = Json::object();
    reply["ok"] = true;
    reply["login"] = login;
    return LocalAnswer::json(200, reply);
}
