#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>
#include <string_view>

// One game under way or just finished in the room (an element of "games").
struct OngoingGame {
    qint64 game = 0;
    QString black;
    QString white;
    qint64 size = 9;
    qint64 observers = 0;
    bool blackLeft = false;
    bool whiteLeft = false;
    bool blackConn = true;
    bool whiteConn = true;
    QString blackRank;
    QString whiteRank;
    std::optional<qint64> handicap;
    std::optional<double> komi;
    QString timeMethod;  // "mochi" or "nhk"
    std::optional<qint64> moves;
    std::optional<qint64> kentou;  // the study count of the game
    bool blackNotArrived = false;
    bool whiteNotArrived = false;
    QString eventTitle;
    bool finished = false;
    QString blackMark;
    QString whiteMark;
    bool relayBefore = false;
    bool youRecord = false;

    // None when a number field holds another kind (the message is then dropped).
    static std::optional<OngoingGame> fromJson(const Json& element);

    friend bool operator==(const OngoingGame&, const OngoingGame&) = default;
};

// Reads an element's members one by one, in any order (a key met twice counts
// once, the last time): what fromJson and the one-pass message reader share.
class OngoingGameReading {
public:
    OngoingGameReading();
    void take(std::string_view key, const Json& value);
    std::optional<OngoingGame> finish();

private:
    OngoingGame _game;
    bool _broken = false;
};
