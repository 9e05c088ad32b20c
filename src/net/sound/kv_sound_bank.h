#pragma once

#include "util/async/pending.h"

#include <QString>

// The program's clips, prepared once per run and played by id. Process-wide.
class KvSoundBank {
public:
    KvSoundBank() = delete;

    // Copies every clip of KvSound::all from the built-in assets into the sound folder and
    // opens it, one clip per turn of the event loop, so the first screen is not held up.
    // Runs once per run and only while sound is on; answers the number of clips made
    // playable (0 when it does not run). A clip that cannot be prepared stays silent.
    static Pending<int> preload();

    // Plays the clip unless muted.
    static void play(const QString& id);

    // The recorder screen mutes every clip while it is open: raiseMute when it opens,
    // lowerMute when it closes (never below 0). Other silent alerts read muteCount.
    static int muteCount();
    static void raiseMute();
    static void lowerMute();

    // Forgets the preparation and the mute count, and the output's clips, as at the start
    // of a run (tests start from here).
    static void startOver();

private:
    static inline bool _prepared = false;
    static inline int _muteCount = 0;
};
