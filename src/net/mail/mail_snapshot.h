#pragma once

#include "engine/sgf_reader.h"
#include "net/mail/mail_endgame.h"
#include "util/json/json.h"

#include <QList>
#include <QString>

#include <optional>

// One side's clock: main seconds left (negative for a game without time limit) and the
// byo-yomi periods left.
struct MailClockSide {
    int main = 0;
    int periods = 0;

    static MailClockSide fromJson(const Json& object);
};

// The state of one correspondence game, as the server describes it to one viewer.
struct MailSnapshot {
    int size = 0;
    // The whole part of the komi, as the game's rules read it; komiExact keeps the number
    // as the server wrote it (6.5 stays 6.5) for record headers and SGF.
    int komi = 0;
    Json komiExact;
    int turn = 0;
    int moves = 0;  // 0 when the reply has no readable "moves", as the board reads it
    QList<int> board;  // index x + size × y; 0 empty, 1 black, 2 white
    QString status;    // "playing", "negotiation" or "finished"
    std::optional<Json> result;
    int capturesBlack = 0;
    int capturesWhite = 0;
    MailClockSide clockBlack;
    MailClockSide clockWhite;
    int considerSec = 0;
    QString timeMethod = QStringLiteral("mochi");  // "mochi", "nhk" or "unlimited"
    int extraSec = 0;
    int thinkNumber = 0;
    bool awaitingStart = false;
    std::optional<int> stopPassBy;
    std::optional<MailEndgame> endgame;
    int passStreak = 0;
    bool unlimited = false;
    std::optional<int> egMailPending;
    std::optional<int> egRemaining;
    int repeatCount = 0;
    int ko = -1;
    std::optional<int> lineDropBlack;
    std::optional<int> lineDropWhite;
    std::optional<int> lineDropLimit;
    std::optional<int> egReopenIntent;
    QList<SgfMove> history;
    std::optional<int> mainTimeAgreed;
    std::optional<int> periodsAgreed;
    // Whether the reply gave a readable "moves" and a "history": a count that fell back to
    // 0 says nothing of the game's record.
    bool movesGiven = false;
    bool historyGiven = false;

    // None when a required member is missing ("komi", "board", "status", "captures",
    // "clock" and its two sides, "time") or a strictly read value has another type.
    static std::optional<MailSnapshot> fromJson(const Json& object);
};
