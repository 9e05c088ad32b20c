#pragma once

#include <QPointer>

class QWebSocket;

// Ending the socket of a WebSocket link.
namespace line_socket {

// Closes its sending side: an open socket with the closing handshake, one still
// connecting at once (it has no side to send a close on).
void close(QWebSocket* socket);

// A socket taken out of its link: closed, and deleted once it has ended. One that never
// ends goes with its parent.
void dispose(const QPointer<QWebSocket>& socket);

}  // namespace line_socket
