#pragma once

#include <QObject>

// A change counter that others watch: its owner raises it after every change of what it
// counts, and each watcher learns of the change at once, in the raise.
class KvRevision : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int value() const { return _value; }
    void bump()
    {
        ++_value;
        emit changed(_value);
    }

signals:
    void changed(int value);

private:
    int _value = 0;
};
