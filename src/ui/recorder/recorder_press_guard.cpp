/*
 * Compares each new set of controls with the labels and holds remembered for each place. Buttons
 * whose label changed right after a press are disabled by placed, and _release enables them again
 * when their time is up, woken by one timer. pressed must be called before the placed that follows
 * from that press.
 */
#include "ui/recorder/recorder_press_guard.h"

#include <QPushButton>
#include <QWidget>

#include <algorithm>

RecorderPressGuard::RecorderPressGuard(QObject* parent) : QObject(parent) {}

void RecorderPressGuard::pressed()
{
    _pressedAt = Clock::current().monotonicMs();
}

void RecorderPressGuard::placed(QWidget* controls)
{
    const qint64 now = Clock::current().monotonicMs();
    // A press at 10000 and new controls at 10100 hold a changed button until 10700; made again at
    // 10300 with the same label, it still ends at 10700.
    const bool justPressed = now - _pressedAt < kHoldMs;
    QHash<QString, QString> labels;
    QHash<QString, qint64> until;
    const QList<QPushButton*> buttons = controls ? controls->findChildren<QPushButton*>() : QList<QPushButton*>();
    for (QPushButton* button : buttons) {
        const QString place = button->property("recSlot").toString();
        if (place.isEmpty())
            continue;
        labels.insert(place, button->text());
        const auto before = _labels.constFind(place);
        const bool same = before != _labels.constEnd() && *before == button->text();
        // A button that stays in its place keeps what remains of its hold.
        const qint64 end = same ? _until.value(place) : justPressed ? now + kHoldMs : 0;
        // A button disabled by its own state is not held, since the release would enable it.
        if (end <= now || !button->isEnabled())
            continue;
        until.insert(place, end);
        button->setEnabled(false);
        button->setProperty("recHeld", true);
        _held.append({button, end});
    }
    _labels = labels;
    _until = until;
    _release();
}

void RecorderPressGuard::_release()
{
    const qint64 now = Clock::current().monotonicMs();
    qint64 next = 0;
    // Runs backwards so that removeAt does not shift entries still to be visited.
    for (qsizetype i = _held.size() - 1; i >= 0; --i) {
        Held& held = _held[i];
        if (!held.button) {
            _held.removeAt(i);
        } else if (held.until <= now) {
            held.button->setProperty("recHeld", false);
            held.button->setEnabled(true);
            _held.removeAt(i);
        } else {
            next = next == 0 ? held.until : std::min(next, held.until);
        }
    }
    _timer.cancel();
    if (next > 0)
        _timer = Clock::current().singleShot(next - now, this, [this] { _release(); });
}
