#pragma once

#include "util/async/pending.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The answer to one call over a method channel.
struct MethodResult {
    bool implemented = false;  // false: the side called has no such method
    QVariant value;

    static MethodResult success(const QVariant& value = {}) { return {true, value}; }
    static MethodResult notImplemented() { return {false, {}}; }
};

// A named channel of method calls between the program and the window shell that hosts
// it. Each side installs a handler for the calls it answers; a call to a side without a
// handler is answered as not implemented. Calls and answers stay on the UI thread.
class MethodChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Pending<MethodResult>(const QString& method, const QVariant& arguments)>;

    explicit MethodChannel(const QString& name, QObject* parent = nullptr);

    QString name() const { return _name; }

    // The program's side: answers the shell's calls; an empty handler removes it.
    void setMethodCallHandler(Handler handler);
    // A call from the program to the shell.
    Pending<MethodResult> invokeMethod(const QString& method, const QVariant& arguments = {});

    // The shell's side: answers the program's calls; an empty handler removes it.
    void setShellHandler(Handler handler);
    // A call from the shell to the program.
    Pending<MethodResult> callFromShell(const QString& method, const QVariant& arguments = {});

private:
    static Pending<MethodResult> call(const Handler& handler, const QString& method, const QVariant& arguments);

    QString _name;
    Handler _programHandler;
    Handler _shellHandler;
};
