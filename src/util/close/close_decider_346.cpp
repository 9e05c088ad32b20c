/*
 * Answers each close request by checks in a fixed order: an earlier agreement, a screen's back
 * action, then the reasons held in CloseGuard. The opener runs only when reasons remain and no
 * question is open.
 */
#include "util/close/close_decider_346.h"

CloseDecider346::CloseDecider346(Opener opener, QObject* parent) : QObject(parent), _opener(std::move(opener)) {}

Pending<bool> CloseDecider346::decide()
{
    // The agreement is used up by one request; the one after it goes through all checks again.
    if (_approved) {
        _approved = false;
        return Pending<bool>::resolved(true);
    }
    if (!_asking && CloseBack348::tryBack())
        return Pending<bool>::resolved(false);
    const QList<CloseReason> reasons = CloseGuard::reasons();
    if (reasons.isEmpty())
        return Pending<bool>::resolved(true);
    if (_asking)
        return Pending<bool>::resolved(false);

    // Set before the opener runs, so a request made from within it does not open a second
    // question.
    _asking = true;
    Promise<bool> answer;
    _opener(reasons).onDone(this, [this, answer](const Outcome<bool>& asked) {
        _asking = false;
        // A question that could not be shown lets the window close.
        const bool close = !asked.ok() || asked.value();
        if (asked.ok() && asked.value())
            _approved = true;
        answer.resolve(close);
    });
    return answer.pending();
}
