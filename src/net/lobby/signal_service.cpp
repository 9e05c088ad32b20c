/*
 * Rings an alert and a haptic pulse three times, asynchronously, for chat lines that arrive while
 * the application is not active. The lifecycle observer stores the latest state, designatedChat
 * decides from it and from the mute count, and forceThree starts a chain of callbacks in which
 * each round begins the next. One promise travels along the chain and resolves at its end.
 */
#include "net/lobby/signal_service.h"

#include "net/sound/kv_sound_bank.h"
#include "util/app/app_lifecycle.h"
#include "util/app/attention_output.h"
#include "util/async/clock.h"

namespace {

constexpr int kSignalRings = 3;

// Without an output the result is already resolved, so the chain goes on in silence instead of
// stalling.
Pending<std::monostate> signalAlert()
{
    AttentionOutput* output = attention_output::current();
    return output ? output->alert() : Pending<std::monostate>::resolved({});
}

Pending<std::monostate> signalHaptic()
{
    AttentionOutput* output = attention_output::current();
    return output ? output->haptic() : Pending<std::monostate>::resolved({});
}

}  // namespace

SignalService::SignalService(QObject* parent) : QObject(parent) {}

SignalService::~SignalService()
{
    detach();
}

void SignalService::attach()
{
    if (_attached)
        return;
    _attached = true;
    _observer = connect(&AppLifecycle::instance(), &AppLifecycle::changed, this,
                        [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
}

// The last state stays in _state, so designatedChat goes on judging by it after detaching.
void SignalService::detach()
{
    if (!_attached)
        return;
    _attached = false;
    disconnect(_observer);
}

void SignalService::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    _state = state;
}

Pending<std::monostate> SignalService::designatedChat()
{
    if (_state == Qt::ApplicationActive || KvSoundBank::muteCount() > 0)
        return Pending<std::monostate>::resolved({});
    return forceThree();
}

Pending<std::monostate> SignalService::forceThree()
{
    Promise<std::monostate> done;
    if (KvSoundBank::muteCount() > 0)
        done.resolve({});
    else
        _ring(kSignalRings, done);
    return done.pending();
}

// One round, then itself with one fewer left. From 3 it runs at 3, 2 and 1 and resolves at 0; the
// last round has its pause too, so the pauses alone take 750 ms. The mute count is not looked at
// again between rounds.
void SignalService::_ring(int left, Promise<std::monostate> done)
{
    if (left <= 0)
        return done.resolve({});
    signalAlert().onDone(this, [this, left, done](const Outcome<std::monostate>&) {
        // A pulse the platform cannot give changes nothing: the pause and the rest follow.
        signalHaptic().onDone(this, [this, left, done](const Outcome<std::monostate>&) {
            Clock::current().singleShot(kPauseMs, this, [this, left, done] { _ring(left - 1, done); }).detach();
        });
    });
}
