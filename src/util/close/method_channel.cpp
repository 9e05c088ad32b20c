/*
 * Links the program and the window shell through two handlers, one for each direction:
 * invokeMethod() runs the shell's and callFromShell() the program's. Both go through call(), and
 * setting a handler replaces the one before it.
 */
#include "util/close/method_channel.h"

MethodChannel::MethodChannel(const QString& name, QObject* parent) : QObject(parent), _name(name) {}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    _programHandler = std::move(handler);
}

Pending<MethodResult> MethodChannel::invokeMethod(const QString& method, const QVariant& arguments)
{
    return call(_shellHandler, method, arguments);
}

void MethodChannel::setShellHandler(Handler handler)
{
    _shellHandler = std::move(handler);
}

Pending<MethodResult> MethodChannel::callFromShell(const QString& method, const QVariant& arguments)
{
    return call(_programHandler, method, arguments);
}

Pending<MethodResult> MethodChannel::call(const Handler& handler, const QString& method, const QVariant& arguments)
{
    // A missing handler gives a successful Pending that holds notImplemented, not a Failure, so a
    // caller has to look at the result itself.
    if (!handler)
        return Pending<MethodResult>::resolved(MethodResult::notImplemented());
    // A copy: the handler may replace itself while it runs.
    const Handler run = handler;
    return run(method, arguments);
}
