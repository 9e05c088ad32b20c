/*
 * Picks how to end a socket from the state it is in.
 */
#include "net/game/line_socket.h"

#include <QWebSocket>

namespace line_socket {

void close(QWebSocket* socket)
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
}

void dispose(const QPointer<QWebSocket>& socket)
{
    if (!socket)
        return;
    // Connected before the close, since an abort can end the socket within that call.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    close(socket);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

}  // namespace line_socket
