/*
 * Compares each clock figure with the one before it and turns the changes worth hearing into a
 * clip id, which goes to KvSoundBank::play when the service is enabled. Time and count
 * announcements hand their sentence to the speech step first, and that step does not look at the
 * switch. A byo-yomi entry can leave a one-shot timer behind that says the count later; a new
 * entry replaces it.
 */
#include "net/sound/announce_service.h"

#include "messages/announce_msg.h"
#include "net/sound/kv_sound.h"
#include "net/sound/kv_sound_bank.h"
#include "util/json/json.h"

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kAnnounceCountDelayMs = 2000;

// The last seconds are beeped; counts from 9 down have clips of their own.
bool announceInBeepRange(int seconds)
{
    return seconds >= 0 && seconds <= 4;
}

bool announceInCountRange(int count)
{
    return count >= 0 && count <= 9;
}

const QString kAnnounceByoyomiEntry = QStringLiteral("9-1");
const QString kAnnounceBeep = QStringLiteral("9-3");

}  // namespace

AnnounceService::AnnounceService(QObject* parent) : QObject(parent) {}

void AnnounceService::clip(const QString& id)
{
    if (enabled)
        KvSoundBank::play(id);
}

void AnnounceService::clipIfAny(const QString& id)
{
    if (!id.isEmpty())
        clip(id);
}

void AnnounceService::playMove()
{
    clip(QStringLiteral("0-2"));
}

void AnnounceService::announceSetting()
{
    clip(QStringLiteral("0-1"));
}

void AnnounceService::announceStarted()
{
    // The start of a game has no clip of its own.
    clipIfAny(QString());
}

void AnnounceService::announceStopped()
{
    clip(QStringLiteral("4-1"));
}

void AnnounceService::announceTimeup()
{
    clip(KvSound::time(0));
}

void AnnounceService::announceResult(const std::optional<Json>& result)
{
    // A loss on time with a known winner asks for two clips, the time-up clip and then the
    // winner's.
    if (kvIsTimeout(result))
        announceTimeup();
    if (const std::optional<QString> id = kvResultClip(result))
        clip(*id);
}

void AnnounceService::announceByoyomiStart(int count, bool withCount)
{
    cancelPending();
    clip(kAnnounceByoyomiEntry);
    // Recorded here so that the clock's next report of the same count is no change and does not
    // say it again.
    lastThinkCount = count;
    if (!withCount || !announceInCountRange(count) || !enabled)
        return;
    _pending = Clock::current().singleShot(kAnnounceCountDelayMs, this, [this, count] {
        _pending.detach();
        sayCount(count);
    });
}

void AnnounceService::onTimeLeft(int seconds, bool withByoyomi)
{
    const std::optional<int> before = std::exchange(lastTimeLeft, seconds);
    if (!before)
        return;
    // Without byo-yomi, 6 to 5 gives the clip for 5 seconds, and 4 down to 0 are beeps; the return
    // keeps the thresholds 2 and 0 from sounding as well.
    if (!withByoyomi && seconds != *before && announceInBeepRange(seconds)) {
        clip(kAnnounceBeep);
        return;
    }
    if (const std::optional<int> t = kvCrossedThreshold(*before, seconds, withByoyomi)) {
        speak(AnnounceMsg::timeLeftSec(*t));
        clip(KvSound::time(*t));
    }
}

void AnnounceService::onByoyomi(int seconds, bool lastPeriod)
{
    const std::optional<int> before = std::exchange(lastByoyomi, seconds);
    // Only a falling value counts: a rise is a new period.
    if (!before || seconds >= *before)
        return;
    if (lastPeriod && announceInBeepRange(seconds)) {
        clip(kAnnounceBeep);
        return;
    }
    // Unlike the main time, this needs the exact value: a step from 11 to 9 passes 10 in silence.
    // A period that is not the last ends silently at 0.
    if (seconds <= 0 || std::find(kvTimeThresholds.begin(), kvTimeThresholds.end(), seconds) == kvTimeThresholds.end())
        return;
    speak(AnnounceMsg::timeLeftSec(seconds));
    clip(KvSound::time(seconds));
}

void AnnounceService::onThinkCount(int count)
{
    const std::optional<int> before = std::exchange(lastThinkCount, count);
    if (!before || count == *before)
        return;
    // From 0 to 9 a rise is said as well as a fall; above 9 only a fall is heard, so 12 to 11
    // plays the entry clip.
    if (announceInCountRange(count))
        sayCount(count);
    else if (count < *before)
        clip(kAnnounceByoyomiEntry);
}

void AnnounceService::cancelPending()
{
    _pending.cancel();
}

bool AnnounceService::hasPending() const
{
    return _pending.isActive();
}

void AnnounceService::resetThinkCount()
{
    lastThinkCount.reset();
}

void AnnounceService::speak(const QString& sentence)
{
    if (speech)
        speech(sentence);
}

void AnnounceService::sayCount(int count)
{
    speak(AnnounceMsg::thinkCount(count));
    clip(KvSound::count(count));
}
