#pragma once

#include "util/close/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

// The window shell around the program: before the window closes it asks the program
// over the close channel ("askClose") and closes only on the answer true; it brings the
// window to the front when the program asks ("bringToFront"). It watches the native
// close requests of the window (its close button, the system's close, the application's
// quit, which closes every window first).
class WindowShell : public QObject {
    Q_OBJECT
public:
    WindowShell(QWindow* window, MethodChannel& channel, QObject* parent = nullptr);
    ~WindowShell() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Pending<MethodResult> answer(const QString& method);
    void askClose();

    QPointer<QWindow> _window;
    MethodChannel& _channel;
    bool _closeAgreed = false;  // the next close passes: the program said yes
};
