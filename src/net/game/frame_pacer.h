#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWebSocket;

// Hands a link's text frames on in the order they came, no more than a turn's budget of
// them in one turn of the event loop. A socket reads what the system holds for it at
// once (here at most one message's bound), and a burst of small messages can fill that
// with tens of thousands: those beyond the budget wait for the next turns, and while any
// wait the socket reads no further, so what waits stays within one read and a server
// that sends faster is held back by the line itself.
class FramePacer : public QObject {
public:
    // A turn's budget: this many frames, or frames of this many characters (a frame
    // larger than that goes alone).
    static constexpr int kFramesPerTurn = 1'000;
    static constexpr qsizetype kCharsPerTurn = 256 * 1024;

    using Deliver = std::function<void(const QString& frame)>;
    explicit FramePacer(Deliver deliver);

    // The socket whose frames come next: it reads at most a message of `maxMessageBytes`
    // and a little more at once.
    void attach(QWebSocket* socket, qint64 maxMessageBytes);
    // A frame of the attached socket.
    void take(const QString& frame);
    // Hands on every frame still waiting, now: the socket ended, and what it sent comes
    // before its end.
    void flush();
    // The socket's frames still waiting are dropped with it, and its reading is let go so
    // it can finish closing.
    void drop();

    qsizetype waiting() const { return _waiting.size(); }

private:
    void spend(const QString& frame);
    bool spent() const { return _frames >= kFramesPerTurn || _chars >= kCharsPerTurn; }
    void nextTurn();
    void hold(bool on);

    Deliver _deliver;
    QPointer<QWebSocket> _socket;
    qint64 _readBytes = 0;
    QList<QString> _waiting;
    int _frames = 0;
    qsizetype _chars = 0;
    bool _turnPosted = false;
    bool _held = false;
};
