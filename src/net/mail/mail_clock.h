#pragma once

#include <QString>

#include <optional>

class AnnounceService;

// What the voice needs to know of a correspondence clock at one instant.
struct MailVoiceStep {
    bool expired = false;
    bool inByoyomi = false;
    int mainLeft = 0;  // in main time only
    bool hasByoyomi = false;
    int periodLeft = 0;  // seconds left in the byo-yomi period
    bool lastPeriod = false;
    int periodsLeft = 0;  // as announced
    bool nhk = false;     // in byo-yomi only
    friend bool operator==(const MailVoiceStep&, const MailVoiceStep&) = default;
};

// The voice of one turn.
struct MailVoiceTurn {
    bool mayAnnounceStart = false;
    bool seenInMain = false;
    bool byoyomiEntered = false;
    bool startAnnounced = false;
};

// The time rules of a correspondence move, in whole seconds: "mochi" counts the main time
// then byo-yomi periods of `consider`; "nhk" gives `consider` a move and then periods of
// `extra`; "unlimited", or a main time below 0, has no limit.
namespace mail_game_core {

// The seconds the current move may use from the start of the turn.
int mailMoveAllowance(int main, int periods, int consider, int extra, const QString& method);
// The allowance less the seconds spent; none for a game without limit.
std::optional<double> mailTimeLeft(int consider, int extra, int main, int periods, const QString& method,
                                   double elapsed);
// 00時間00分00秒; negative counts as 0.
QString formatHourMinSec(qint64 seconds);
// The periods used by thinking `over` seconds beyond the main time.
qint64 mailPeriodsNeeded(qint64 over, int considerSec, int extraSec, const QString& method);
// The periods left after thinking `elapsed` seconds.
int mailPeriodsAfter(int main, int periods, int considerSec, qint64 elapsed, int extraSec, const QString& method);
// A press made while time was left is never reported with the whole allowance.
int mailStartLimitSec(int allowance, int seconds, qint64 pressMs);
// None for a game without limit.
std::optional<MailVoiceStep> mailVoiceStep(int consider, int elapsed, int extra, int main, int periods,
                                           const QString& method);
// Says what the step deserves: the byo-yomi start once per turn (its count only outside
// "nhk"), the period's seconds and count, or the main time's thresholds.
void mailVoiceTick(AnnounceService& announcer, MailVoiceTurn& turn, const MailVoiceStep& step);

}  // namespace mail_game_core
