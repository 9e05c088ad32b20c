#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The running AI judgement of a watched game, as the game link's "ai_live" message
// carries it: after move m, black's win rate (0 to 1), black's lead in points when
// given, and whether the service stopped judging the game.
struct AiLive {
    int m = 0;
    double winRate = 0.5;
    std::optional<double> lead;
    bool off = false;

    static const AiLive kOff;

    // "off" true gives kOff; "wr" or "m" that is not a number (a text included) gives none.
    static std::optional<AiLive> fromJson(const Json& message);
};

// Texts and widths of the live AI bar; each rounding is half away from zero.
namespace ai_live_321 {

int aiLiveBlackPct(double winRate);
int aiLiveWhitePct(double winRate);
// "黒 50％　白 50％"
QString aiLiveRateText(double winRate);
// Black's part of the bar in thousandths, at least 1 and at most 999.
int aiLiveBlackFlex(double winRate);
int aiLiveWhiteFlex(double winRate);
// "黒 約2.5目リード", "ほぼ互角", or empty without a lead.
QString aiLiveLeadText(std::optional<double> lead);
// The lead's size to the nearest half: "3", "3.5".
QString aiLiveLeadNumber(double lead);
// "AI の判定（参考）・120手目"
QString aiLiveNoteText(const AiLive& live);

}  // namespace ai_live_321
