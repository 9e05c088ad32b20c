/*
 * Works out in seconds what a turn's clock still allows, and turns that into spoken announcements.
 * mailVoiceStep reduces the clock to a snapshot, and mailVoiceTick passes it to the announcer,
 * noting in the caller's MailVoiceTurn what the turn has been through. That object must therefore
 * persist across the ticks of one turn and start fresh for the next.
 */
#include "net/mail/mail_clock.h"

#include "net/sound/announce_service.h"

#include <algorithm>
#include <limits>

namespace {

// Stands in for a division by a period length below 1; mailPeriodsAfter finds it above an ordinary
// count and returns 0.
constexpr qint64 kClockNoPeriodsEnough = 1'000'000'000;

bool clockIsNhk(const QString& method)
{
    return method == QLatin1String("nhk");
}

QString clockTwo(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int clockSaturated(qint64 n)
{
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

namespace mail_game_core {

int mailMoveAllowance(int main, int periods, int consider, int extra, const QString& method)
{
    // Main time stays out of the nhk sum: consider 30, extra 0 and 10 periods give 30 + 10 * 30 =
    // 330.
    if (clockIsNhk(method))
        return clockSaturated(qint64(consider) + qint64(periods) * (extra > 0 ? extra : consider));
    return clockSaturated(qint64(std::max(main, 0)) + qint64(periods) * consider);
}

std::optional<double> mailTimeLeft(int consider, int extra, int main, int periods, const QString& method,
                                   double elapsed)
{
    if (main < 0 || method == QLatin1String("unlimited"))
        return std::nullopt;
    return mailMoveAllowance(main, periods, consider, extra, method) - elapsed;
}

QString formatHourMinSec(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    return clockTwo(s / 3600) + QStringLiteral("時間") + clockTwo(s % 3600 / 60) + QStringLiteral("分")
           + clockTwo(s % 60) + QStringLiteral("秒");
}

qint64 mailPeriodsNeeded(qint64 over, int considerSec, int extraSec, const QString& method)
{
    if (over < 0)
        return 0;
    const int extra = extraSec < 1 ? considerSec : extraSec;
    if (clockIsNhk(method)) {
        if (over < considerSec)
            return 0;
        return extra < 1 ? kClockNoPeriodsEnough : (over - considerSec) / extra + 1;
    }
    // Reaching the end of main time already enters a period: with periods of 60, an `over` of 0
    // needs 1 and 65 needs 2.
    return considerSec < 1 ? kClockNoPeriodsEnough : over / considerSec + 1;
}

int mailPeriodsAfter(int main, int periods, int considerSec, qint64 elapsed, int extraSec, const QString& method)
{
    if (main < 0 || elapsed < main)
        return periods;
    const qint64 n = mailPeriodsNeeded(elapsed - main, considerSec, extraSec, method);
    if (n > periods)
        return 0;
    // Outside nhk the period in use still counts as left, hence the + 1: with 3 periods, n = 2
    // leaves 2, but under nhk 1.
    return clockSaturated(clockIsNhk(method) ? periods - n : periods - n + 1);
}

int mailStartLimitSec(int allowance, int seconds, qint64 pressMs)
{
    if (pressMs >= qint64(allowance) * 1000 || seconds < allowance)
        return seconds;
    // With an allowance of 60, a press at 59,800 ms counted as 60 seconds becomes 59.
    return allowance < 1 ? 0 : allowance - 1;
}

std::optional<MailVoiceStep> mailVoiceStep(int consider, int elapsed, int extra, int main, int periods,
                                           const QString& method)
{
    if (main < 0 || method == QLatin1String("unlimited"))
        return std::nullopt;
    const bool nhk = clockIsNhk(method);
    const qint64 m = std::max(main, 0);
    const qint64 p = std::max(periods, 0);
    const qint64 c = std::max(consider, 0);
    const qint64 e = std::max(elapsed, 0);
    const qint64 length = nhk && extra >= 1 ? extra : c;
    const qint64 total = c == 0 ? m - e : m - e + (nhk ? c + p * length : p * c);
    MailVoiceStep step;
    step.hasByoyomi = c > 0;
    // hasByoyomi is set before this return because mailVoiceTick picks the expiry call by it.
    if (total < 1) {
        step.expired = true;
        step.inByoyomi = true;
        step.lastPeriod = true;
        return step;
    }
    if (m > 0 && e < m) {
        step.mainLeft = clockSaturated(m - e);
        return step;
    }
    const qint64 over = e - m;
    // Outside nhk, c = 60, p = 3 and over = 130 give used = 70 / 60 + 1 = 2: one period is left,
    // with 50 seconds in it.
    const qint64 used = c == 0 || over < c ? 0 : (over - c) / length + 1;
    qint64 periodLeft = 0;
    if (c == 0)
        periodLeft = 0;
    else if (over <= 0)
        periodLeft = c;
    else if (over < c)
        periodLeft = c - over;
    else
        periodLeft = length - (over - c) % length;
    const qint64 left = p - used;
    step.inByoyomi = true;
    step.periodLeft = clockSaturated(periodLeft);
    // Under nhk the `consider` stretch comes before the periods, so the last one runs at 0 left,
    // not 1.
    step.lastPeriod = nhk ? left <= 0 : left <= 1;
    step.periodsLeft = clockSaturated(left < 0 || (!nhk && left <= 1) ? 0 : left);
    step.nhk = nhk;
    return step;
}

void mailVoiceTick(AnnounceService& announcer, MailVoiceTurn& turn, const MailVoiceStep& step)
{
    if (step.expired) {
        if (step.hasByoyomi)
            announcer.onByoyomi(0, true);
        else
            announcer.onTimeLeft(0);
        return;
    }
    if (step.inByoyomi) {
        if (!turn.byoyomiEntered) {
            // Set even when nothing is said, so a turn first seen in byo-yomi without
            // mayAnnounceStart stays silent about the start on later ticks too.
            turn.byoyomiEntered = true;
            announcer.lastByoyomi.reset();
            if (step.hasByoyomi && (turn.seenInMain || turn.mayAnnounceStart)) {
                announcer.announceByoyomiStart(step.periodsLeft, !step.nhk);
                turn.startAnnounced = true;
            }
        }
        if (step.periodLeft >= 0)
            announcer.onByoyomi(step.periodLeft, step.lastPeriod);
        announcer.onThinkCount(step.periodsLeft);
        return;
    }
    turn.seenInMain = true;
    announcer.onTimeLeft(step.mainLeft, step.hasByoyomi);
}

}  // namespace mail_game_core
