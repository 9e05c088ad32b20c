#include "net/game/frame_pacer.h"

#include <QWebSocket>

FramePacer::FramePacer(Deliver deliver) : _deliver(std::move(deliver)) {}

void FramePacer::attach(QWebSocket* socket, qint64 maxMessageBytes)
{
    drop();
    _socket = socket;
    // A whole message must fit: the socket hands on no frame before all of it is read.
    _readBytes = maxMessageBytes + 64 * 1024;
    socket->setReadBufferSize(_readBytes);
}

void FramePacer::take(const QString& frame)
{
    if (!_waiting.isEmpty() || spent()) {
        _waiting.append(frame);
        hold(true);
        if (!std::exchange(_turnPosted, true))
            QMetaObject::invokeMethod(this, &FramePacer::nextTurn, Qt::QueuedConnection);
        return;
    }
    spend(frame);
    _deliver(frame);
}

void FramePacer::spend(const QString& frame)
{
    ++_frames;
    _chars += frame.size();
    // The budget renews once the event loop has had its turn: posted events that come
    // while others run wait for the next pass.
    if (!std::exchange(_turnPosted, true))
        QMetaObject::invokeMethod(this, &FramePacer::nextTurn, Qt::QueuedConnection);
}

void FramePacer::nextTurn()
{
    _turnPosted = false;
    _frames = 0;
    _chars = 0;
    // A frame handed on may drop or flush what waits (its link replaced or ended).
    while (!_waiting.isEmpty() && !spent()) {
        const QString frame = _waiting.takeFirst();
        spend(frame);
        _deliver(frame);
    }
    if (_waiting.isEmpty())
        hold(false);
}

void FramePacer::flush()
{
    while (!_waiting.isEmpty())
        _deliver(_waiting.takeFirst());
    hold(false);
}

void FramePacer::drop()
{
    _waiting.clear();
    hold(false);
    _socket = nullptr;
}

void FramePacer::hold(bool on)
{
    if (on == _held)
        return;
    _held = on;
    // A read buffer smaller than what it holds stops the socket reading: the system's
    // buffers fill and the server waits. Its size again lets it read on.
    if (_socket)
        _socket->setReadBufferSize(on ? 1 : _readBytes);
}
