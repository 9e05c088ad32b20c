/*
 * Formats one side's clock for the information panel. The timing itself comes from mailVoiceStep
 * and mailPeriodsAfter, and this code chooses which column counts down and when the display is
 * urgent. Without an elapsed time it shows the snapshot's figures unchanged.
 */
#include "net/mail/mail_info_314.h"

#include "net/mail/mail_clock.h"

#include <algorithm>

namespace {

constexpr int kInfoUrgentSeconds = 10;

QString infoSeconds(qint64 n)
{
    return QString::number(n) + QStringLiteral(" 秒");
}

QString infoTimes(qint64 n)
{
    return QString::number(n) + QStringLiteral(" 回");
}

}  // namespace

namespace mail_info_314 {

MailInfoClock314 mailInfoClock314(int considerSec, std::optional<int> elapsed, int extraSec, int main, int periods,
                                  const QString& method, bool timeless)
{
    const QString dash = QStringLiteral("—");
    if (timeless || main < 0 || method == QLatin1String("unlimited"))
        return {QStringLiteral("無制限"), dash, dash, dash, false};
    const bool nhk = method == QLatin1String("nhk");
    const QString byoyomi = infoSeconds(considerSec);
    const QString thinking = infoSeconds(extraSec);
    const QString used = QStringLiteral("00:00 分");
    int mainShown = main;
    if (elapsed) {
        const int e = std::max(*elapsed, 0);
        const std::optional<MailVoiceStep> step =
            mail_game_core::mailVoiceStep(considerSec, e, extraSec, main, periods, method);
        // Expiry is tested before byo-yomi because its texts are fixed at zero. It is not urgent
        // when considerSec is 0.
        if (step && step->expired)
            return {used, infoSeconds(0), nhk && periods > 0 ? infoSeconds(0) : thinking, infoTimes(0),
                    considerSec > 0};
        if (step && step->inByoyomi) {
            const int left = mail_game_core::mailPeriodsAfter(main, periods, considerSec, e, extraSec, method);
            const int s = step->periodLeft;
            const bool urgent = s <= kInfoUrgentSeconds;
            // Under "nhk" the byo-yomi column runs first and the thinking column after it. With
            // main 600 and considerSec 30, 620 s elapsed is 20 s in and counts in byo-yomi; 640 s
            // is 40 s in, so byo-yomi shows 0 and thinking counts down.
            if (!nhk || considerSec < 1 || e - std::max(main, 0) < considerSec)
                return {used, infoSeconds(s), thinking, infoTimes(left), urgent};
            return {used, infoSeconds(0), infoSeconds(s), infoTimes(left), urgent};
        }
        if (step)
            mainShown = step->mainLeft;
    }
    return {mailInfoMmss314(mainShown) + QStringLiteral(" 分"), byoyomi, thinking, infoTimes(periods), false};
}

QString mailInfoMmss314(qint64 seconds)
{
    // Minutes are not folded into hours: 3725 gives 62:05.
    const qint64 s = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace mail_info_314
