#pragma once

#include "net/lobby/lobby_client.h"
#include "util/async/pending.h"

#include <QString>

#include <functional>
#include <optional>

// A short line to the lobby for one account request, without a login: a new client on
// the address, the request, its answer, and the line closed. The login flow asks for a
// WebSocket token this way, and the password reminder asks its two questions.
namespace lobby_member_line {

// The request's answer, or none when it gave none or failed. The client goes once its
// line has ended, or with its owner when that goes first (a dialog closed before the
// answer came): the answer is then a failure.
template <class T>
Pending<std::optional<T>> askOnce(QObject* owner, const QString& address,
                                  const std::function<Pending<std::optional<T>>(LobbyClient& lobby)>& request)
{
    auto* lobby = new LobbyClient(address, owner);
    Promise<std::optional<T>> answer;
    request(*lobby).onDone(lobby, [answer, lobby](const Outcome<std::optional<T>>& outcome) {
        answer.resolve(outcome.ok() ? outcome.value() : std::nullopt);
        lobby->close().onDone(lobby, [lobby](const Outcome<std::monostate>&) { lobby->deleteLater(); });
    });
    return answer.pending();
}

}  // namespace lobby_member_line
