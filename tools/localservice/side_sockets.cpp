#include "localservice/side_sockets.h"

#include <QWebSocket>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;

namespace side_sockets {

quint16 listen(QWebSocketServer& server, const QHostAddress& address, quint16 port, const QString& path,
               QString& url)
{
    if (!server.listen(address, port))
        return 0;
    url = u"ws://%1:%2%3"_s.arg(address.toString()).arg(server.serverPort()).arg(path);
    return server.serverPort();
}

void take(QObject* side, QWebSocket* socket, qint64 maxMessageBytes)
{
    socket->setParent(side);
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
}

void endAll(QObject* side, const QList<QWebSocket*>& sockets)
{
    for (QWebSocket* socket : sockets) {
        socket->disconnect(side);
        socket->abort();
        delete socket;
    }
}

void abortAll(const QList<QWebSocket*>& sockets)
{
    // An abort tells of the loss at once, which the side answers by forgetting the line:
    // the callers gather the sockets before any of them goes.
    for (QWebSocket* socket : sockets)
        socket->abort();
}

void keep(QStringList& frames, const QString& text)
{
    frames.append(text);
    if (frames.size() > 500)
        frames.removeFirst();
}

}  // namespace side_sockets
