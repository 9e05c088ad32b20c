/*
 * Tables of turns, mostly in whole seconds, pin the rules of a mail game's clock: the time a move
 * may take, the periods it uses up, the time reported for a start, the spoken state and the
 * panel's texts. Most rows call one plain function with main time, byo-yomi, extra time and a
 * method, and compare a number or a flattened text. The voice test goes further and feeds the
 * steps through a real announcer under a manual clock, recording the clips. Two methods differ
 * throughout: mochi spends main time and then periods, while nhk gives each move its own time
 * before the first period.
 */
#include "net/mail/mail_clock.h"
#include "net/mail/mail_info_314.h"
#include "net/sound/announce_service.h"
#include "net/sound/kv_sound.h"
#include "support/sound_recorder.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A step as one text, so a table row reads as the spoken state.
QString stepText(const std::optional<MailVoiceStep>& s)
{
    // The order matters: an expired step shows nothing else, and a step in main time shows only
    // the main time left. Periods, "last" and "nhk" appear in byo-yomi alone, as in "byo 50s 0p
    // last nhk".
    if (!s)
        return u"none"_s;
    if (s->expired)
        return u"expired"_s;
    if (!s->inByoyomi)
        return u"main %1"_s.arg(s->mainLeft);
    return u"byo %1s %2p%3%4"_s.arg(s->periodLeft)
        .arg(s->periodsLeft)
        .arg(s->lastPeriod ? u" last"_s : QString())
        .arg(s->nhk ? u" nhk"_s : QString());
}

// The parts stand in a fixed order: main time, byo-yomi, thinking time, periods. "urgent" is added
// only when set, so a row without it also checks that the flag is off.
QString clockText(const MailInfoClock314& c)
{
    return c.main + u" | "_s + c.byoyomi + u" | "_s + c.thinking + u" | "_s + c.periods
           + (c.urgent ? u" | urgent"_s : QString());
}

}  // namespace

class TestMailClock : public QObject {
    Q_OBJECT
private slots:
    void allowanceAndTimeLeft_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("consider");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("allowance");
        QTest::addColumn<double>("leftAfter10");  // -1e9 for none
        // mochi adds the periods to the main time: 3600 + 5 × 60 = 3900, and 10 seconds later 3890
        // are left.
        QTest::newRow("mochi") << 3600 << 5 << 60 << 0 << u"mochi"_s << 3900 << 3890.0;
        QTest::newRow("mochi, main used") << 0 << 5 << 60 << 0 << u"mochi"_s << 300 << 290.0;
        // A negative main means no limit. The allowance still counts it as 0 and gives 300, but
        // there is no time left to speak of.
        QTest::newRow("negative main counts as 0, no limit") << -1 << 5 << 60 << 0 << u"mochi"_s << 300 << -1e9;
        // nhk leaves main time out of the allowance, even 5000. It is one consider time plus the
        // periods: 30 + 3 × 30 = 120, where an extra below 1 is replaced by the consider time.
        // With an extra of 60 the next row gives 30 + 3 × 60 = 210.
        QTest::newRow("nhk, extra below 1") << 5000 << 3 << 30 << 0 << u"nhk"_s << 120 << 110.0;
        QTest::newRow("nhk with extra") << 0 << 3 << 30 << 60 << u"nhk"_s << 210 << 200.0;
        QTest::newRow("unlimited") << 600 << 0 << 0 << 0 << u"unlimited"_s << 600 << -1e9;
        // The time left isn't held at 0: 5 seconds allowed and 10 gone give -5, so a caller can
        // see by how much it ran over.
        QTest::newRow("run out") << 5 << 0 << 0 << 0 << u"mochi"_s << 5 << -5.0;
    }
    void allowanceAndTimeLeft()
    {
        QFETCH(int, main);
        QFETCH(int, periods);
        QFETCH(int, consider);
        QFETCH(int, extra);
        QFETCH(QString, method);
        QFETCH(int, allowance);
        QFETCH(double, leftAfter10);
        QCOMPARE(mail_game_core::mailMoveAllowance(main, periods, consider, extra, method), allowance);
        // A side without a limit returns nothing, which -1e9 stands for here because a real time
        // left can be negative too.
        QCOMPARE(mail_game_core::mailTimeLeft(consider, extra, main, periods, method, 10.0).value_or(-1e9), leftAfter10);
    }

    void hourMinSec()
    {
        // 3725 is 3600 + 2 × 60 + 5. The last case shows that hours neither wrap at 24 nor stop at
        // two digits, and the middle one that negative time reads as zero.
        QCOMPARE(mail_game_core::formatHourMinSec(3725), u"01時間02分05秒"_s);
        QCOMPARE(mail_game_core::formatHourMinSec(-40), u"00時間00分00秒"_s);
        QCOMPARE(mail_game_core::formatHourMinSec(360'059), u"100時間00分59秒"_s);
    }

    void periods_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("consider");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("method");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("needed");  // for elapsed − main
        QTest::addColumn<int>("after");
        const QString mochi = u"mochi"_s;
        const QString nhk = u"nhk"_s;
        // The qint64 is spelled out because Qt Test demands the column's exact type; a plain int
        // would stop the table.
        QTest::newRow("mochi, in main time") << 60 << 3 << 30 << 0 << mochi << qint64(59) << qint64(0) << 3;
        // In mochi the first period starts the moment main time is used up, so 0 seconds over
        // already needs 1. The period in use isn't spent yet, so 3 remain.
        QTest::newRow("mochi, first period") << 0 << 3 << 30 << 0 << mochi << qint64(0) << qint64(1) << 3;
        // 60 / 30 + 1 = 3 periods are needed; two are spent and the third is running, which leaves
        // 1.
        QTest::newRow("mochi, third period") << 0 << 3 << 30 << 0 << mochi << qint64(60) << qint64(3) << 1;
        QTest::newRow("mochi, all used") << 0 << 3 << 30 << 0 << mochi << qint64(90) << qint64(4) << 0;
        // Without a byo-yomi no number of periods would do, so a huge count is given instead of
        // dividing by zero.
        QTest::newRow("mochi, no byo-yomi") << 0 << 3 << 0 << 0 << mochi << qint64(0) << qint64(1'000'000'000) << 0;
        QTest::newRow("nhk, within the move's time") << 0 << 10 << 30 << 60 << nhk << qint64(29) << qint64(0) << 10;
        // In nhk the first 30 seconds are the move's own, and an extra period is spent as soon as
        // it begins: 10 falls to 9 here, and at 90 seconds (90 - 30) / 60 + 1 = 2 leaves 8.
        QTest::newRow("nhk, first extra period") << 0 << 10 << 30 << 60 << nhk << qint64(30) << qint64(1) << 9;
        QTest::newRow("nhk, second extra period") << 0 << 10 << 30 << 60 << nhk << qint64(90) << qint64(2) << 8;
        QTest::newRow("nhk, extra below 1 counts as consider") << 0 << 10 << 30 << 0 << nhk << qint64(60) << qint64(2)
                                                               << 8;
        QTest::newRow("nhk, neither") << 0 << 10 << 0 << 0 << nhk << qint64(0) << qint64(1'000'000'000) << 0;
        // Periods needed are still counted, 500 / 30 + 1 = 17, but a side without limit loses none
        // of its 4.
        QTest::newRow("no limit keeps the periods") << -1 << 4 << 30 << 0 << mochi << qint64(500) << qint64(17) << 4;
    }
    void periods()
    {
        QFETCH(int, main);
        QFETCH(int, periods);
        QFETCH(int, consider);
        QFETCH(int, extra);
        QFETCH(QString, method);
        QFETCH(qint64, elapsed);
        QFETCH(qint64, needed);
        QFETCH(int, after);
        // mailPeriodsNeeded takes the time past main, so main is subtracted here, with a negative
        // one as 0. mailPeriodsAfter gets the full elapsed time and main separately.
        QCOMPARE(mail_game_core::mailPeriodsNeeded(elapsed - std::max(main, 0), consider, extra, method), needed);
        QCOMPARE(mail_game_core::mailPeriodsAfter(main, periods, consider, elapsed, extra, method), after);
        // Time still within main needs no period, whatever the method, even when the row has no
        // byo-yomi at all.
        QCOMPARE(mail_game_core::mailPeriodsNeeded(-1, consider, extra, method), qint64(0));
    }

    void startLimit_data()
    {
        QTest::addColumn<int>("allowance");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("pressMs");
        QTest::addColumn<int>("reported");
        // A press before the allowance ran out must not be reported as late when the decision came
        // later. 60 seconds are held to allowance - 1 = 59.
        QTest::newRow("pressed in time, decided at the allowance") << 60 << 60 << qint64(59'000) << 59;
        QTest::newRow("pressed in time, decided past it") << 60 << 75 << qint64(59'999) << 59;
        // 60'000 ms is no longer in time, since the press must come before 60 × 1000, so the 61
        // seconds stand as they are.
        QTest::newRow("pressed when time was up") << 60 << 61 << qint64(60'000) << 61;
        QTest::newRow("below the allowance") << 60 << 59 << qint64(1'000) << 59;
        // One less than an allowance of 0 would be -1; the report stops at 0.
        QTest::newRow("allowance 0") << 0 << 3 << qint64(-1) << 0;
        QTest::newRow("negative allowance") << -5 << 3 << qint64(-9'000) << 0;
    }
    void startLimit()
    {
        QFETCH(int, allowance);
        QFETCH(int, seconds);
        QFETCH(qint64, pressMs);
        QFETCH(int, reported);
        QCOMPARE(mail_game_core::mailStartLimitSec(allowance, seconds, pressMs), reported);
    }

    void voiceSteps_data()
    {
        QTest::addColumn<int>("consider");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("step");
        const QString mochi = u"mochi"_s;
        const QString nhk = u"nhk"_s;
        // The columns follow mailVoiceStep's own order, with elapsed before extra and main after
        // both, unlike the periods table.
        QTest::newRow("mochi 0s") << 30 << 0 << 0 << 0 << 3 << mochi << u"byo 30s 3p"_s;
        QTest::newRow("mochi 30s") << 30 << 30 << 0 << 0 << 3 << mochi << u"byo 30s 2p"_s;
        // 45 seconds are one whole period of 30 and 15 of the next, so 15 seconds and 2 periods
        // are left.
        QTest::newRow("mochi 45s") << 30 << 45 << 0 << 0 << 3 << mochi << u"byo 15s 2p"_s;
        // The third and last period runs from 60 to 90 with its full 30 seconds, but is announced
        // as 0 periods left.
        QTest::newRow("mochi 60s: last, announced 0") << 30 << 60 << 0 << 0 << 3 << mochi << u"byo 30s 0p last"_s;
        QTest::newRow("mochi 90s") << 30 << 90 << 0 << 0 << 3 << mochi << u"expired"_s;
        QTest::newRow("nhk 29s") << 30 << 29 << 60 << 0 << 10 << nhk << u"byo 1s 10p nhk"_s;
        QTest::newRow("nhk 30s") << 30 << 30 << 60 << 0 << 10 << nhk << u"byo 60s 9p nhk"_s;
        // Unlike in the allowance, main time counts for nhk here: 300 - 100 = 200.
        QTest::newRow("nhk counts main time") << 30 << 100 << 60 << 300 << 1 << nhk << u"main 200"_s;
        // 40 seconds are the move's 30 and 10 of the only extra period, so 50 of its 60 are left.
        QTest::newRow("nhk last period") << 30 << 40 << 60 << 0 << 1 << nhk << u"byo 50s 0p last nhk"_s;
        QTest::newRow("main time") << 30 << 10 << 0 << 600 << 3 << mochi << u"main 590"_s;
        QTest::newRow("no byo-yomi, main left") << 0 << 10 << 0 << 60 << 0 << mochi << u"main 50"_s;
        // With no byo-yomi the 5 periods are worth nothing, and the clock expires as main reaches
        // 0.
        QTest::newRow("no byo-yomi, run out") << 0 << 60 << 0 << 60 << 5 << mochi << u"expired"_s;
        QTest::newRow("negative inputs count as 0") << -30 << -5 << -1 << 0 << -3 << mochi << u"expired"_s;
        QTest::newRow("negative elapsed") << 30 << -5 << 0 << 10 << 1 << mochi << u"main 10"_s;
        QTest::newRow("no limit") << 30 << 0 << 0 << -1 << 3 << mochi << u"none"_s;
        QTest::newRow("unlimited") << 30 << 0 << 0 << 600 << 3 << u"unlimited"_s << u"none"_s;
    }
    void voiceSteps()
    {
        QFETCH(int, consider);
        QFETCH(int, elapsed);
        QFETCH(int, extra);
        QFETCH(int, main);
        QFETCH(int, periods);
        QFETCH(QString, method);
        QFETCH(QString, step);
        QCOMPARE(stepText(mail_game_core::mailVoiceStep(consider, elapsed, extra, main, periods, method)), step);
    }

    // What the member hears over a turn, tick by tick, with the count 2 s after the start.
    void voiceOfTurns_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("main");
        QTest::addColumn<bool>("mayAnnounceStart");
        QTest::addColumn<QList<int>>("elapsed");
        QTest::addColumn<QStringList>("clips");
        // At 20 seconds 10 of the 30 are left, which is spoken; the steps at 1 and 21 stay silent.
        QTest::newRow("turn begun in byo-yomi, start heard with its count")
            << u"mochi"_s << 0 << true << QList<int>{0, 1, 20, 21}
            << QStringList{u"9-1"_s, KvSound::count(3), KvSound::time(10)};
        QTest::newRow("the same turn once announced: silent start")
            << u"mochi"_s << 0 << false << QList<int>{0, 1, 20} << QStringList{KvSound::time(10)};
        QTest::newRow("nhk: start without its count")
            << u"nhk"_s << 0 << true << QList<int>{0, 1} << QStringList{u"9-1"_s};
        // mayAnnounceStart is false, yet the start is heard: it holds back only a start found at
        // the beginning of a turn, not one reached from main time. 61 - 1 = 60 gives the first
        // clip.
        QTest::newRow("from main time into byo-yomi")
            << u"mochi"_s << 61 << false << QList<int>{0, 1, 61, 62}
            << QStringList{KvSound::time(60), u"9-1"_s, KvSound::count(3)};
        QTest::newRow("a period used: the count falls")
            << u"mochi"_s << 0 << false << QList<int>{25, 31} << QStringList{KvSound::count(2)};
    }
    void voiceOfTurns()
    {
        QFETCH(QString, method);
        QFETCH(int, main);
        QFETCH(bool, mayAnnounceStart);
        QFETCH(QList<int>, elapsed);
        QFETCH(QStringList, clips);
        ManualClock clock;
        SoundRecorder recorder;
        recorder.prepareAll();
        AnnounceService announcer;
        // One turn goes through the ticks of a row, because mailVoiceTick keeps in it whether the
        // start was announced.
        MailVoiceTurn turn;
        turn.mayAnnounceStart = mayAnnounceStart;
        for (int e : elapsed) {
            const std::optional<MailVoiceStep> step = mail_game_core::mailVoiceStep(30, e, 30, main, 3, method);
            QVERIFY(step);
            mail_game_core::mailVoiceTick(announcer, turn, *step);
            // The count follows its start after two seconds, so the clock moves that far after
            // each tick. This is apart from the row's elapsed values, which may jump from 1 to 61.
            clock.advance(1000);
            clock.advance(1000);
        }
        QCOMPARE(recorder.clips(), clips);
        // A start kept silent must not be marked as announced, so the flag follows the clips.
        QCOMPARE(turn.startAnnounced, clips.contains(u"9-1"_s));
    }

    // The information panel's clock of one side, by branch.
    void infoClocks_data()
    {
        QTest::addColumn<int>("consider");
        QTest::addColumn<int>("elapsed");  // -100 for none
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("timeless");
        QTest::addColumn<QString>("texts");
        const QString mochi = u"mochi"_s;
        const QString nhk = u"nhk"_s;
        QTest::newRow("timeless game") << 30 << -100 << 60 << 300 << 5 << mochi << true << u"無制限 | — | — | —"_s;
        QTest::newRow("a side without limit") << 30 << 10 << 60 << -1 << 5 << mochi << false << u"無制限 | — | — | —"_s;
        QTest::newRow("unlimited method") << 30 << 10 << 60 << 300 << 5 << u"unlimited"_s << false
                                          << u"無制限 | — | — | —"_s;
        // Without an elapsed time the full values are shown: 300 seconds as 05:00. At 100 elapsed
        // the next row shows 200, or 03:20.
        QTest::newRow("at rest") << 30 << -100 << 60 << 300 << 5 << mochi << false
                                 << u"05:00 分 | 30 秒 | 60 秒 | 5 回"_s;
        QTest::newRow("running in main time") << 30 << 100 << 60 << 300 << 5 << mochi << false
                                              << u"03:20 分 | 30 秒 | 60 秒 | 5 回"_s;
        QTest::newRow("negative elapsed") << 30 << -5 << 60 << 300 << 5 << mochi << false
                                          << u"05:00 分 | 30 秒 | 60 秒 | 5 回"_s;
        // 30 - 19 leaves 11 seconds, one too many for urgent; the next row has 10 and is urgent.
        QTest::newRow("byo-yomi, 11 s left") << 30 << 19 << 0 << 0 << 3 << mochi << false
                                             << u"00:00 分 | 11 秒 | 0 秒 | 3 回"_s;
        QTest::newRow("byo-yomi, 10 s left: urgent") << 30 << 20 << 0 << 0 << 3 << mochi << false
                                                     << u"00:00 分 | 10 秒 | 0 秒 | 3 回 | urgent"_s;
        QTest::newRow("nhk, within the move's time") << 30 << 20 << 60 << 0 << 3 << nhk << false
                                                     << u"00:00 分 | 10 秒 | 60 秒 | 3 回 | urgent"_s;
        // The move's 30 seconds are gone and show 0, while 10 of the extra 60 are used, so 50
        // remain. The spent byo-yomi alone doesn't make it urgent.
        QTest::newRow("nhk, past the first byo-yomi") << 30 << 40 << 60 << 0 << 3 << nhk << false
                                                      << u"00:00 分 | 0 秒 | 50 秒 | 2 回"_s;
        // mochi doesn't use the extra time, so 60 stays on show even when the periods are gone;
        // nhk brings it down to 0.
        QTest::newRow("used up") << 30 << 200 << 60 << 0 << 3 << mochi << false
                                 << u"00:00 分 | 0 秒 | 60 秒 | 0 回 | urgent"_s;
        QTest::newRow("nhk used up") << 30 << 500 << 60 << 0 << 3 << nhk << false
                                     << u"00:00 分 | 0 秒 | 0 秒 | 0 回 | urgent"_s;
        // A side that never had a byo-yomi runs out without the urgent mark.
        QTest::newRow("used up without byo-yomi") << 0 << 70 << 0 << 60 << 0 << mochi << false
                                                  << u"00:00 分 | 0 秒 | 0 秒 | 0 回"_s;
    }
    void infoClocks()
    {
        QFETCH(int, consider);
        QFETCH(int, elapsed);
        QFETCH(int, extra);
        QFETCH(int, main);
        QFETCH(int, periods);
        QFETCH(QString, method);
        QFETCH(bool, timeless);
        QFETCH(QString, texts);
        // -100 becomes "no elapsed time" here, while the -5 of another row goes through as a real
        // value and is counted as 0.
        const std::optional<int> e = elapsed == -100 ? std::nullopt : std::optional(elapsed);
        QCOMPARE(clockText(mail_info_314::mailInfoClock314(consider, e, extra, main, periods, method, timeless)), texts);
    }

    void mmss()
    {
        // Minutes pass 99 unshortened, 6'001 being 100 × 60 + 1, and negative time reads as 00:00.
        QCOMPARE(mail_info_314::mailInfoMmss314(59), u"00:59"_s);
        QCOMPARE(mail_info_314::mailInfoMmss314(-7), u"00:00"_s);
        QCOMPARE(mail_info_314::mailInfoMmss314(6'001), u"100:01"_s);
    }
};

KORVANE_TEST(TestMailClock)
#include "test_mail_clock.moc"
