#pragma once

#include "util/async/clock.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Turns the events of one game (or the lobby's offers, or a correspondence clock) into
// clips: the stone, the end of play, the result, the time left, the byo-yomi seconds and
// the periods or thinking-time units left. The clock may feed its figures ten times a
// second: the service keeps the last value of each and plays a clip only when a figure
// changes in the way that deserves one. The first figure after a reset only records.
class AnnounceService : public QObject {
public:
    // Receives the sentence of each time announcement. The program speaks none of them
    // (the clips are what the member hears); the step is there to be watched.
    using SpeechStep = std::function<void(const QString& sentence)>;

    explicit AnnounceService(QObject* parent = nullptr);

    // While false nothing is heard; the game room switches it.
    bool enabled = true;
    // The last figures given by the clock; it clears them at each new turn.
    std::optional<int> lastTimeLeft;
    std::optional<int> lastByoyomi;
    std::optional<int> lastThinkCount;
    SpeechStep speech;

    // The clip, when enabled.
    void clip(const QString& id);
    // The clip, when there is one.
    void clipIfAny(const QString& id);

    void playMove();         // a stone is placed
    void announceSetting();  // the lobby shows a game offer
    void announceStarted();  // a player's game starts: silent
    void announceStopped();  // play stops for the endgame negotiation
    void announceTimeup();
    // The time-up clip when the game was lost on time, then the result's clip.
    void announceResult(const std::optional<Json>& result);
    // Entry into byo-yomi; with a count of 0 to 9, the count follows 2 s later.
    void announceByoyomiStart(int count, bool withCount);

    // Main time left, in seconds; `withByoyomi` when byo-yomi follows it.
    void onTimeLeft(int seconds, bool withByoyomi = false);
    // Seconds left of the byo-yomi period; `lastPeriod` when no other follows.
    void onByoyomi(int seconds, bool lastPeriod);
    // Periods or thinking-time units left.
    void onThinkCount(int count);

    // Drops the count still to come after a byo-yomi entry.
    void cancelPending();
    bool hasPending() const;
    void resetThinkCount();

private:
    void speak(const QString& sentence);
    void sayCount(int count);

    Timer _pending;
};
