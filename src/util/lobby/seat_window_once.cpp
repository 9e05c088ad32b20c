/*
 * Shares one pending result among callers that show the same text, keyed by that exact text until
 * it is done.
 */
#include "util/lobby/seat_window_once.h"

Pending<std::monostate> SeatWindowOnce::show(const QString& text, const ShowRoutine& show)
{
    if (const auto open = _pending.constFind(text); open != _pending.cend())
        return *open;
    Pending<std::monostate> shown = show(text);
    // Stored before the handler is attached, so that the removal finds its entry even if it runs
    // at once.
    _pending.insert(text, shown);
    shown.onDone(this, [this, text](const Outcome<std::monostate>&) { _pending.remove(text); });
    return shown;
}
