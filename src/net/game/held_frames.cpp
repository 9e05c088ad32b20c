/*
 * Sends a frame, queues it or drops it, depending on the socket's state at the moment of the call.
 */
#include "net/game/held_frames.h"

#include <QWebSocket>

#include <utility>

void HeldFrames::write(QWebSocket* socket, const QString& text)
{
    switch (socket->state()) {
    case QAbstractSocket::ConnectedState:
        socket->sendTextMessage(text);
        break;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        if (_held.size() < _maxHeld)
            _held.append(text);
        break;
    default:
        break;  // the socket has ended
    }
}

void HeldFrames::flush(QWebSocket* socket)
{
    // The queue is emptied before the first send, so nothing done during the loop can alter the
    // list being walked.
    const QList<QString> held = std::exchange(_held, {});
    for (const QString& text : held)
        socket->sendTextMessage(text);
}
