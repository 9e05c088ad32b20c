#pragma once

#include "util/async/pending.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <variant>

// One seat dialog per text at a time: while a dialog with a text is open, showing the same
// text again answers the open dialog's end instead of opening a second one.
class SeatWindowOnce : public QObject {
    Q_OBJECT
public:
    using ShowRoutine = std::function<Pending<std::monostate>(const QString& text)>;

    using QObject::QObject;

    // The end of the dialog that shows `text`: the open one, else one that `show` opens.
    Pending<std::monostate> show(const QString& text, const ShowRoutine& show);
    // The texts whose dialogs are open.
    QList<QString> pending() const { return _pending.keys(); }

private:
    QHash<QString, Pending<std::monostate>> _pending;
};
