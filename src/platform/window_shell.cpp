/*
 * Holds back a window's close until the program agrees. The event filter swallows a close not yet
 * agreed to and askClose() puts the question; a yes sets _closeAgreed and closes the window again,
 * which passes through the same filter. The channel also carries the program's own requests to
 * answer().
 */
#include "platform/window_shell.h"

#include "util/close/close_channel_346.h"

#include <QEvent>

WindowShell::WindowShell(QWindow* window, MethodChannel& channel, QObject* parent)
    : QObject(parent), _window(window), _channel(channel)
{
    _window->installEventFilter(this);
    _channel.setShellHandler([this](const QString& method, const QVariant&) { return answer(method); });
}

WindowShell::~WindowShell()
{
    // The handler captures this, so it must be taken off before the object is gone.
    _channel.setShellHandler({});
    if (_window)
        _window->removeEventFilter(this);
}

bool WindowShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _window || event->type() != QEvent::Close)
        return false;
    if (_closeAgreed) {
        // The consent serves for one close; the next one asks again.
        _closeAgreed = false;
        return false;
    }
    event->ignore();
    askClose();
    return true;
}

void WindowShell::askClose()
{
    _channel.callFromShell(close_channel_346::askClose()).then(this, [this](const MethodResult& result) {
        if (!_window || !result.implemented || !result.value.toBool())
            return;
        _closeAgreed = true;
        _window->close();
        // A close that did not reach the filter (the window was already gone) must not
        // let a later one pass unasked.
        _closeAgreed = false;
    });
}

Pending<MethodResult> WindowShell::answer(const QString& method)
{
    if (method != close_channel_346::bringToFront())
        return Pending<MethodResult>::resolved(MethodResult::notImplemented());
    if (_window) {
        // Clears the minimized bit alone, so a maximized window stays maximized.
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
        _window->raise();
        _window->requestActivate();
    }
    return Pending<MethodResult>::resolved(MethodResult::success());
}
