// The reference diagrams of a finished game: "/api/mail/games/<id>/refs".
#include "net/mail/mail_anticipation_client.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_reply.h"
#include "util/json/json.h"

namespace {

// Sending and loading share this path: sendRefs posts to it, while refsOf reads it with "?color="
// appended. Game 42 gives "/api/mail/games/42/refs".
QString refsPath(qint64 gameId)
{
    return QStringLiteral("/api/mail/games/%1/refs").arg(gameId);
}

}  // namespace

Pending<qint64> MailAnticipationClient::sendRefs(qint64 gameId, int colour, const QList<Json>& nodes,
                                                 const QString& text)
{
    Json body = Json::object();
    body["color"] = colour;
    Json list = Json::array();
    for (const Json& node : nodes)
        list.push_back(node);
    body["nodes"] = std::move(list);
    body["body"] = kvjson::fromQString(text);
    // A reply without a readable "figures" still counts as a success and answers 0; the `readable`
    // flag is required by the reader but not consulted.
    return _post(refsPath(gameId), body).map(this, [](const Json& reply) {
        bool readable = true;
        return StateFields(reply, readable).lenientInt64OrNone("figures").value_or(0);
    });
}

Pending<QList<MailRefSend>> MailAnticipationClient::refsOf(qint64 gameId, int colour)
{
    // Here an unreadable reply does fail the call, unlike the count in sendRefs.
    return mail_reply::read<QList<MailRefSend>>(
        this, _getJson(refsPath(gameId) + QStringLiteral("?color=") + QString::number(colour)), MailRefSend::listOf,
        "reference diagrams");
}
