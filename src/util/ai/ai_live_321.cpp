/*
 * Reads a live judgement message into an AiLive and turns its values into the texts and widths of
 * a bar. fromJson bounds the win rate, and the helpers round and then clamp again, so they also
 * hold for a rate from elsewhere. Black's figure is the one computed; white's is what remains of
 * the total, so the two sides add up exactly.
 */
#include "util/ai/ai_live_321.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

const AiLive AiLive::kOff{0, 0.5, std::nullopt, true};

namespace {

// A whole number that may be a huge real: saturated to the range of int.
int aiLiveWhole(const Json& value)
{
    // With no whole number to be had, only the sign of the real decides which end of int is taken.
    const std::optional<qint64> whole = num_read::asIntOrNull(value);
    if (whole)
        return int(std::clamp<qint64>(*whole, INT_MIN, INT_MAX));
    const double real = num_read::asDoubleOr(value, 0);
    return real < 0 ? INT_MIN : INT_MAX;
}

// value × scale rounded half away from zero as its decimal product would round.
double aiLiveRound(double value, double scale)
{
    // A product held as 14.499999999999998 prints as 14.5 at twelve digits and so rounds to 15,
    // not 14.
    return std::round(QString::number(value * scale, 'g', 12).toDouble());
}

}  // namespace

std::optional<AiLive> AiLive::fromJson(const Json& message)
{
    const Json* off = kvjson::member(message, "off");
    // Tested before "wr" and "m", so an off message needs neither of them.
    if (off && off->is_boolean() && off->get<bool>())
        return kOff;
    const Json* wr = kvjson::member(message, "wr");
    const Json* m = kvjson::member(message, "m");
    if (!wr || !m || !wr->is_number() || !m->is_number())
        return std::nullopt;
    const std::optional<double> rate = num_read::asDoubleOrNull(*wr);
    if (!rate)
        return std::nullopt;
    AiLive live;
    live.m = aiLiveWhole(*m);
    live.winRate = std::clamp(*rate, 0.0, 1.0);
    const Json* lead = kvjson::member(message, "lead");
    // An unusable lead does not reject the message; the judgement just goes without one.
    if (lead && lead->is_number())
        live.lead = num_read::asDoubleOrNull(*lead);
    return live;
}

namespace ai_live_321 {

int aiLiveBlackPct(double winRate)
{
    return int(std::clamp(aiLiveRound(winRate, 100), 0.0, 100.0));
}

int aiLiveWhitePct(double winRate)
{
    // Rounding both sides apart could give 101: at 0.505 black is 51 and white's 49.5 would become
    // 50.
    return 100 - aiLiveBlackPct(winRate);
}

QString aiLiveRateText(double winRate)
{
    return u"黒 %1％　白 %2％"_s.arg(aiLiveBlackPct(winRate)).arg(aiLiveWhitePct(winRate));
}

int aiLiveBlackFlex(double winRate)
{
    // A rate of 0 still leaves black 1 of 1000, and a rate of 1 leaves white 1.
    return int(std::clamp(aiLiveRound(winRate, 1000), 1.0, 999.0));
}

int aiLiveWhiteFlex(double winRate)
{
    return 1000 - aiLiveBlackFlex(winRate);
}

QString aiLiveLeadText(std::optional<double> lead)
{
    if (!lead)
        return {};
    // Tested on the unrounded lead: 0.49 counts as even although it would round to 0.5.
    if (std::abs(*lead) < 0.5)
        return u"ほぼ互角"_s;
    return (*lead > 0 ? u"黒"_s : u"白"_s) + u" 約"_s + aiLiveLeadNumber(*lead) + u"目リード"_s;
}

QString aiLiveLeadNumber(double lead)
{
    // Doubling makes halves whole for the rounding: 2.7 gives 5.4, then 5, then 2.5, while 2.8
    // gives 5.6, then 6, then 3.
    const double half = aiLiveRound(std::abs(lead), 2) / 2;
    return half == std::floor(half) ? QString::number(half, 'f', 0) : QString::number(half, 'f', 1);
}

QString aiLiveNoteText(const AiLive& live)
{
    return u"AI の判定（参考）・%1手目"_s.arg(live.m);
}

}  // namespace ai_live_321
