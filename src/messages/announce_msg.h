#pragma once

#include <QString>

// The sentences of the time announcements. They go to the announcement service's speech
// step, which stays silent: the member hears the clips alone.
class AnnounceMsg {
public:
    AnnounceMsg() = delete;

    // n thinking-time units or periods left; 0 or less: the last one.
    static QString thinkCount(int n);
    // s seconds left: in whole minutes when s is a multiple of 60 from 60 on; below 1:
    // the time is up.
    static QString timeLeftSec(int s);
};
