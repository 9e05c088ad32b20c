/*
 * Runs a SignalService under a ManualClock and compares what an AttentionRecorder logged with the
 * rings expected for each app state and mute setting. The state arrives either through
 * AppLifecycle, which needs attach() first, or by a direct didChangeAppLifecycleState call. A ring
 * request then plays out only while signalRunOut spins the event loop and steps the clock.
 */
#include "net/lobby/signal_service.h"
#include "net/sound/kv_sound_bank.h"
#include "support/attention_recorder.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/app/app_lifecycle.h"
#include "util/async/manual_clock.h"

#include <QTest>

namespace {

// Lets the rings run to their end: each pause is one step of the clock.
void signalRunOut(ManualClock& clock)
{
    // Three rings need two pauses, so six steps leave room for an unwanted fourth ring to show up
    // in the counts.
    for (int step = 0; step < 6; ++step) {
        // Queued continuations run before the clock moves, so a pause they start is already
        // waiting on it.
        spinEvents();
        clock.advance(SignalService::kPauseMs);
    }
    spinEvents();
}

}  // namespace

class TestSignalService : public QObject {
    Q_OBJECT
private slots:
    // The mute in KvSoundBank outlives a test object, so it is reset on both sides, even after a
    // failed check.
    void init() { KvSoundBank::startOver(); }
    void cleanup() { KvSoundBank::startOver(); }

    void inTheBackgroundThreeRings()
    {
        ManualClock clock;
        AttentionRecorder rings;
        rings.failHaptic = true;
        SignalService signal;
        signal.attach();
        AppLifecycle::instance().publish(Qt::ApplicationInactive);
        spinEvents();
        QCOMPARE(signal.lastState(), Qt::ApplicationInactive);
        bool done = false;
        signal.designatedChat().then(&signal, [&done](std::monostate) { done = true; });
        signalRunOut(clock);
        // A pulse that fails does not stop the pause or the next ring.
        QCOMPARE(rings.events, (QStringList{"alert@0", "haptic@0", "alert@250", "haptic@250", "alert@500", "haptic@500"}));
        QVERIFY(done);
    }

    void inTheForegroundNothing()
    {
        ManualClock clock;
        AttentionRecorder rings;
        SignalService signal;
        signal.attach();
        AppLifecycle::instance().publish(Qt::ApplicationInactive);
        AppLifecycle::instance().publish(Qt::ApplicationActive);
        spinEvents();
        QVERIFY(settled(signal.designatedChat()));
        signalRunOut(clock);
        QCOMPARE(rings.alerts(), 0);
    }

    void mutedNothingWhateverTheState()
    {
        ManualClock clock;
        AttentionRecorder rings;
        SignalService signal;
        signal.didChangeAppLifecycleState(Qt::ApplicationHidden);
        KvSoundBank::raiseMute();
        QVERIFY(settled(signal.designatedChat()));
        QVERIFY(settled(signal.forceThree()));
        signalRunOut(clock);
        QCOMPARE(rings.alerts(), 0);
        KvSoundBank::lowerMute();
        // Exactly three alerts follow: the two muted requests above left nothing queued that would
        // ring once the mute is lowered.
        signal.designatedChat();
        signalRunOut(clock);
        QCOMPARE(rings.alerts(), 3);
    }

    void attachOnceDetachWhenAttached()
    {
        SignalService signal;
        signal.detach();
        QVERIFY(!signal.attached());
        // Detached: the state no longer follows.
        AppLifecycle::instance().publish(Qt::ApplicationInactive);
        QCOMPARE(signal.lastState(), Qt::ApplicationActive);
        signal.attach();
        // A second registration would survive the single detach below, and lastState would then
        // become Active.
        signal.attach();
        QVERIFY(signal.attached());
        AppLifecycle::instance().publish(Qt::ApplicationSuspended);
        // There is no spinEvents here: publish reaches an attached service before it returns.
        QCOMPARE(signal.lastState(), Qt::ApplicationSuspended);
        // One detach ends the one registration.
        signal.detach();
        AppLifecycle::instance().publish(Qt::ApplicationActive);
        QCOMPARE(signal.lastState(), Qt::ApplicationSuspended);
    }

    void twoLinesOverlap()
    {
        ManualClock clock;
        AttentionRecorder rings;
        SignalService signal;
        signal.didChangeAppLifecycleState(Qt::ApplicationInactive);
        signal.designatedChat();
        signal.designatedChat();
        signalRunOut(clock);
        QCOMPARE(rings.alerts(), 6);
        // Both calls alert before either pulses, so each runs its own sequence instead of joining
        // or replacing the other.
        QCOMPARE(rings.events.mid(0, 4), (QStringList{"alert@0", "alert@0", "haptic@0", "haptic@0"}));
    }
};

KORVANE_TEST(TestSignalService)
#include "test_signal_service.moc"
