#pragma once

#include <QList>
#include <QString>

class QWebSocket;

// The frames a link writes to its socket: at once while it is open; held while it still
// connects, since Qt drops a frame written then, and written in order once it opens; lost
// when it has ended, as are the frames it held.
class HeldFrames {
public:
    // Frames beyond this many are dropped while the socket connects.
    explicit HeldFrames(int maxHeld) : _maxHeld(maxHeld) {}

    void write(QWebSocket* socket, const QString& text);
    // The socket opened: the held frames go out, the oldest first.
    void flush(QWebSocket* socket);
    // The held frames are lost with their socket.
    void clear() { _held.clear(); }

private:
    int _maxHeld;
    QList<QString> _held;
};
