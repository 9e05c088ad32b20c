#pragma once

#include "util/async/pending.h"

#include <QMetaObject>
#include <QObject>

#include <variant>

// Draws the member's attention when a designated (private) chat line arrives while the
// program's window is not in the foreground: the system alert sound and a haptic pulse,
// three times. It follows the application's lifecycle while attached. The lobby owns one;
// its chat panel calls designatedChat for every incoming designated line that is not the
// member's own.
class SignalService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPauseMs = 250;

    explicit SignalService(QObject* parent = nullptr);
    ~SignalService() override;

    // Follows the application's lifecycle; a second call while attached does nothing.
    void attach();
    // Stops following it; nothing when not attached.
    void detach();
    bool attached() const { return _attached; }

    // Keeps the state (the lifecycle observer's one entry).
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    Qt::ApplicationState lastState() const { return _state; }

    // Rings forceThree when the window is not in the foreground and no screen mutes the
    // program's sounds; else nothing. Completes when the rings are over.
    Pending<std::monostate> designatedChat();
    // Unless muted: three times the alert sound (awaited), a haptic pulse (awaited, a
    // failure ignored) and a pause of 250 ms.
    Pending<std::monostate> forceThree();

private:
    void _ring(int left, Promise<std::monostate> done);

    Qt::ApplicationState _state = Qt::ApplicationActive;
    bool _attached = false;
    QMetaObject::Connection _observer;
};
