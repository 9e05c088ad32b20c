#pragma once

#include "engine/board_point.h"
#include "net/game/recorder_state.h"
#include "util/async/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RealtimeClient;

// The recorder's board apart from its screen: it owns the game link, joined as the
// recorder, follows its four streams into the RecorderState it is, sends each action as
// one "rec" operation through the send gate, and keeps the clocks fresh on a 250 ms
// timer. While it runs, every clip of the program is muted.
//
// start() raises the mute count, subscribes, joins and starts the timer; dispose() (or
// destruction) cancels the timer and the subscriptions, closes the link and lowers the
// mute count. Nothing runs after it. changed() asks the screen to draw again: every event
// changes the state at once, but a burst of them (states streamed back to back) asks once,
// when the loop has taken them all (a zero-delay timer on the program's clock); the clock
// timer asks only when a shown second changed.
class RecorderRoom : public QObject, public RecorderState {
    Q_OBJECT
public:
    static constexpr qint64 kClockTickMs = 250;

    // What the lobby hands over, in its order.
    struct Args {
        QString gameUrl;
        QString gameId;
        QString token;
        std::optional<int> roomId;
        std::optional<QString> fallbackTitle;
    };

    explicit RecorderRoom(Args args, QObject* parent = nullptr);
    ~RecorderRoom() override;

    void start();
    void dispose();
    // Started and not disposed: work that finishes late tests this first.
    bool shown() const { return _started && !_disposed; }

    const Args& args() const { return _args; }
    RealtimeClient& client() const { return *_client; }
    bool clockRunning() const { return _clockTimer.isActive(); }

    // Board input: a press notes whether it used the secondary button; the release acts
    // on the board point under it (none off the board).
    void pointerDown(bool secondary);
    void pointerUp(std::optional<Pt> point);

    // A button that sends at once (the dialogs' buttons use the operations below).
    void press(recorder_screen::RecControl control);
    // The answer of the finish dialog, the cancelled pause and the final confirmation.
    void sendResult(const QString& how, const std::optional<QString>& winner);
    void sendUnpause();
    void sendConfirm();
    // An endgame button of the acting side (as the game room's button row names it); one
    // not shown or not enabled does nothing.
    void pressEg(realtime_game_screen::EgAction kind);
    // 自分方 (true) or 相手方 (false).
    void chooseOwnSide(bool own);

signals:
    void changed();

private:
    template <class Signal, class Handler>
    void _subscribe(Signal signal, Handler handler);
    // The send gate: nothing once another recorder took the game; else the error and
    // hint texts and 置き直す mode are cleared, the screen redrawn, and the operation sent.
    void _act(const std::function<void(RealtimeClient&)>& send);
    void _onClockTick();
    // One changed() for everything that changes until the loop is free again.
    void _touch();
    void _negTap(Pt at, bool right);
    QDateTime _now() const;

    Args _args;
    RealtimeClient* _client;
    bool _started = false;
    bool _disposed = false;
    std::vector<QMetaObject::Connection> _subscriptions;
    Timer _clockTimer;
    Timer _touchTimer;
    QString _clockKey;
    bool _rightDown = false;
    mutable qint64 _nowMs = 0;  // the monotonic millisecond of _nowRead
    mutable QDateTime _nowRead;
};
