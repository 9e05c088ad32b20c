#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QWebSocket;
class QWebSocketServer;

// What the WebSocket sides of the local service do alike with their sockets.
namespace side_sockets {

// Listens on the port (0: a free one) and sets `url` to "ws://host:port" and `path`;
// answers the port, 0 when listening failed.
quint16 listen(QWebSocketServer& server, const QHostAddress& address, quint16 port, const QString& path,
               QString& url);
// An accepted socket: the side's, with its bound on incoming messages.
void take(QObject* side, QWebSocket* socket, qint64 maxMessageBytes);
// The side goes: each socket is cut off from it first, then ended and deleted.
void endAll(QObject* side, const QList<QWebSocket*>& sockets);
// As a failing network would end them.
void abortAll(const QList<QWebSocket*>& sockets);
// A received frame, kept with the newest few hundred of its list.
void keep(QStringList& frames, const QString& text);

}  // namespace side_sockets
