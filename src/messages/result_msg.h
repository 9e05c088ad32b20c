#pragma once

#include <QString>

// The fixed sentences that tell a member how a real-time game ended when the result is
// no plain win or loss: a double loss, no result, a held result and the review board's
// ruling, and the time-outs as a player hears them. The sentences built from the result
// words are EndgameMsg's and PlayMsg's.
class ResultMsg {
public:
    ResultMsg() = delete;

    // The short forms of relay games.
    static QString relayBothLose();
    static QString relayNoResult();
    // A held result; also the short form of relay games and of the title room.
    static QString held();

    // A double loss because neither player came by the starting time.
    static QString bothLoseNoShow();
    // A double loss under the rules of play.
    static QString bothLoseByRule();
    static QString noResultAgreed();
    static QString noResultNoPlan();

    // The title room's held result that the review board will settle.
    static QString heldForRuling();
    // The review board rules because the players did not agree.
    static QString ruling();
    // The member asked for the ruling.
    static QString rulingAsked();
    // The opponent asked for it.
    static QString rulingAskedByOpponent();
    // To a watcher: one of the players asked for it.
    static QString rulingAskedByPlayer();

    static QString timeoutWin();
    static QString timeoutLose();

    // The closing words of a winner and of a loser.
    static QString congratulation();
    static QString regret();
    // The opponent, when the state names no player.
    static QString opponent();
};
