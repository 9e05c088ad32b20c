#pragma once

#include <QObject>

// The application's lifecycle as the window system reports it, for code below the
// screens: the platform publishes every change of the application's state here, and
// observers listen to `changed`. Qt::ApplicationActive is the window in the foreground.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle& instance();

    void publish(Qt::ApplicationState state);

signals:
    void changed(Qt::ApplicationState state);

private:
    AppLifecycle() = default;
};
