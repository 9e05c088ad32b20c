#pragma once

#include <QString>

// The sentences before an event game with a fixed start; `t` is the time left as "mm:ss".
class StartMsg {
public:
    StartMsg() = delete;

    // An event game that starts by itself at its time, `t` ("mm:ss") from now.
    static QString eventAutoStart(const QString& t);
    // To players: both are here; press start within `t`.
    static QString eventStartReady(const QString& t);
    // To watchers: the players may press start within `t`.
    static QString eventStartReadyObserver(const QString& t);
    // To watchers: one player pressed start; play begins within `t`.
    static QString eventStartPressedObserver(const QString& t);
    // To a player: the opponent pressed start; press it too within `t`.
    static QString eventStartPressedOpp(const QString& t);
    // To a player: the member's start is taken; the opponent's awaited within `t`.
    static QString eventStartPressedSelf(const QString& t);
};
