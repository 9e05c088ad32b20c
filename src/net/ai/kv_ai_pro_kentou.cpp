#include "net/ai/kv_ai_pro_kentou.h"

#include "net/study/kentou_client.h"
#include "util/text/num_read.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

KvAiProKentou::KvAiProKentou(KentouClient* client) : _client(client) {}

KentouClient* KvAiProKentou::client() const
{
    return _client;
}

Pending<KvAiAnswer> KvAiProKentou::home() const
{
    return _ask(u"ai_pro_home"_s, std::nullopt);
}

Pending<KvAiAnswer> KvAiProKentou::start(const Json& body) const
{
    return _ask(u"ai_pro_start"_s, body);
}

Pending<KvAiAnswer> KvAiProKentou::_ask(const QString& type, const std::optional<Json>& body) const
{
    // Without the link (the study closed) the room cannot answer.
    if (!_client)
        return Pending<KvAiAnswer>::resolved(ai_pro_321::kvAiProAnswer(Json::object()));
    // Joint requests never fail: a link that goes away answers like a room that said
    // nothing. The conversion runs whatever becomes of the link, so it waits on the
    // application.
    QObject* app = QCoreApplication::instance();
    return _client->aiPro(type, body)
        .map(app, [](const Json& reply) { return ai_pro_321::kvAiProAnswer(reply); })
        .recover(app, [](const Failure&) { return ai_pro_321::kvAiProAnswer(Json::object()); });
}

namespace ai_pro_321 {

KvAiAnswer kvAiProAnswer(const Json& reply)
{
    KvAiAnswer answer;
    const Json* ok = kvjson::member(reply, "ok");
    const Json* body = kvjson::member(reply, "body");
    if (ok && ok->is_boolean() && ok->get<bool>() && body && body->is_object()) {
        answer.ok = true;
        answer.body = *body;
        answer.status = 200;
        return answer;
    }
    const Json* status = kvjson::member(reply, "status");
    if (status && status->is_number())
        answer.status = int(std::clamp<qint64>(num_read::asIntOr(*status, 0), INT_MIN, INT_MAX));
    answer.error = kvjson::textOrNone(reply, "error").value_or(QString());
    if (answer.error.isEmpty())
        answer.error = kvAiProNoAnswerText();
    return answer;
}

QString kvAiProNoAnswerText()
{
    return u"部屋から返事がございませんでした（少し待って、もう一度お試しください）。"_s;
}

}  // namespace ai_pro_321
