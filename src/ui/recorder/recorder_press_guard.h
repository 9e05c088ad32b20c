#pragma once

#include "util/async/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <limits>

class QPushButton;
class QWidget;

// Keeps the recorder's controls from putting a step under a click meant for another: a
// press changes the state, the controls are made anew, and a button may then stand where
// the pressed one stood (休憩 becomes 再開, 提示 makes way for 承認). Such a button, one
// whose place held another label a moment before, is held (disabled) for a moment after
// it appears when a press came just before, so the second click of a double click lands
// on nothing. A place is a button's "recSlot" property; a held button has "recHeld" set.
class RecorderPressGuard : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kHoldMs = 600;

    explicit RecorderPressGuard(QObject* parent = nullptr);

    // A control of the panel was pressed now.
    void pressed();
    // The controls were made anew as `controls` (null: none shown).
    void placed(QWidget* controls);

private:
    void _release();

    struct Held {
        QPointer<QPushButton> button;
        qint64 until = 0;
    };
    qint64 _pressedAt = std::numeric_limits<qint64>::min() / 2;
    QHash<QString, QString> _labels;  // place → label, as last made
    QHash<QString, qint64> _until;    // place → end of its hold
    QList<Held> _held;
    Timer _timer;
};
