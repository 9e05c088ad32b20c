/*
 * Checks which clips and sentences come out when clock figures, game events and results go in. The
 * service remembers the last figure and reacts to the step from it to the new one, so the sequence
 * of values matters more than any single value. Clips are read back from a SoundRecorder,
 * sentences from the service's speech hook, and delayed sounds come due when a test advances the
 * ManualClock. init() builds these objects afresh for each case and cleanup() takes them down, so
 * no figure or pending sound carries over.
 */
#include "net/sound/announce_service.h"
#include "net/sound/kv_sound_bank.h"
#include "support/sound_recorder.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

// Wrapped in an optional because announceResult also accepts having no record at all.
std::optional<Json> announceTestResult(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

// Clips are read from the recorder; the sentences from the silent speech step.
class TestAnnounceService : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<SoundRecorder> rec;
    std::unique_ptr<AnnounceService> service;
    QStringList spoken;

private slots:
    void init()
    {
        // The clock and the recorder are not handed to the service, so they are put in place
        // before it is created.
        clock = std::make_unique<ManualClock>();
        rec = std::make_unique<SoundRecorder>();
        rec->prepareAll();
        service = std::make_unique<AnnounceService>();
        // Qt Test uses one object for all its slots, so this list would otherwise keep the
        // sentences of the previous case.
        spoken.clear();
        service->speech = [this](const QString& sentence) { spoken << sentence; };
    }
    void cleanup()
    {
        // The service goes first, while the clock that drives its delayed count still exists.
        service.reset();
        rec.reset();
        clock.reset();
    }

    void clockFigures_data()
    {
        // The figure name picks the call in clockFigures(), values go in from left to right, and
        // the clips and sentences are the total after the last one.
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QStringList>("clips");
        QTest::addColumn<QStringList>("sentences");
        // 58 lies below the one-minute mark, but with no earlier figure there is no step across
        // it.
        QTest::newRow("first value only records") << "time" << QList<int>{58} << QStringList{} << QStringList{};
        // The figure never equals 60; passing it between two calls is enough.
        QTest::newRow("62 then 58") << "time" << QList<int>{62, 58} << QStringList{"1-60"} << QStringList{"残り1分です。"};
        // This step passes 600, 300, 180 and 120 at once. Only the lowest is announced, as the
        // higher ones are out of date by then.
        QTest::newRow("700 then 100") << "time" << QList<int>{700, 100} << QStringList{"1-120"}
                                      << QStringList{"残り2分です。"};
        // 30 is passed here, but when byo-yomi follows, main time stays quiet below one minute.
        QTest::newRow("byo-yomi follows: 35 then 28") << "time, byo-yomi follows" << QList<int>{35, 28} << QStringList{}
                                                      << QStringList{};
        QTest::newRow("byo-yomi follows: 61 then 60") << "time, byo-yomi follows" << QList<int>{61, 60}
                                                      << QStringList{"1-60"} << QStringList{"残り1分です。"};
        QTest::newRow("byo-yomi follows: no beeps") << "time, byo-yomi follows" << QList<int>{5, 4} << QStringList{}
                                                    << QStringList{};
        // From 4 down, a beep without a sentence replaces the announcement; 5 itself still has its
        // own clip, as a row further down shows.
        QTest::newRow("5 then 4 beeps") << "time" << QList<int>{5, 4} << QStringList{"9-3"} << QStringList{};
        QTest::newRow("4 then 4") << "time" << QList<int>{4, 4} << QStringList{} << QStringList{};
        QTest::newRow("6 then 5") << "time" << QList<int>{6, 5} << QStringList{"1-5"} << QStringList{"残り5秒です。"};
        QTest::newRow("byo-yomi 11 then 10") << "byo-yomi" << QList<int>{11, 10} << QStringList{"1-10"}
                                             << QStringList{"残り10秒です。"};
        // Repeated figures are silent, so several calls within one second do not repeat the clip.
        QTest::newRow("byo-yomi: ticks of one second")
            << "byo-yomi" << QList<int>{11, 10, 10, 10} << QStringList{"1-10"} << QStringList{"残り10秒です。"};
        // A rising figure means a fresh period: 30 is taken in without a sound.
        QTest::newRow("byo-yomi: a new period") << "byo-yomi" << QList<int>{11, 10, 30} << QStringList{"1-10"}
                                                << QStringList{"残り10秒です。"};
        QTest::newRow("byo-yomi: between thresholds") << "byo-yomi" << QList<int>{25, 24} << QStringList{}
                                                      << QStringList{};
        // The closing beeps belong to the last period; the same step with that flag set gives 9-3.
        QTest::newRow("byo-yomi: 5 then 4 is no beep") << "byo-yomi" << QList<int>{5, 4} << QStringList{}
                                                       << QStringList{};
        // Outside the last period 2 has its own clip and sentence. In the last one, that second is
        // a beep.
        QTest::newRow("byo-yomi: 3 then 2") << "byo-yomi" << QList<int>{3, 2} << QStringList{"1-2"}
                                            << QStringList{"残り2秒です。"};
        QTest::newRow("byo-yomi: down to 0") << "byo-yomi" << QList<int>{1, 0} << QStringList{} << QStringList{};
        QTest::newRow("last period: 5 then 4") << "byo-yomi, last period" << QList<int>{5, 4} << QStringList{"9-3"}
                                               << QStringList{};
        // The beeps run down to and including 0, whereas an earlier period ends silently at 0.
        QTest::newRow("last period: 1 then 0") << "byo-yomi, last period" << QList<int>{1, 0} << QStringList{"9-3"}
                                               << QStringList{};
        QTest::newRow("last period: 6 then 5") << "byo-yomi, last period" << QList<int>{6, 5} << QStringList{"1-5"}
                                               << QStringList{"残り5秒です。"};
        // A drop that stays above 9 plays 9-1 and speaks no number; from 9 down the clip carries
        // the count, as in 10 then 9.
        QTest::newRow("count 12 then 11") << "count" << QList<int>{12, 11} << QStringList{"9-1"} << QStringList{};
        // A rising count is not a used one, so nothing sounds.
        QTest::newRow("count 11 then 12") << "count" << QList<int>{11, 12} << QStringList{} << QStringList{};
        QTest::newRow("count 4 then 3") << "count" << QList<int>{4, 3} << QStringList{"2-3"}
                                        << QStringList{"考慮時間、あと3回です。"};
        // Zero has a sentence of its own instead of the usual count.
        QTest::newRow("count 1 then 0") << "count" << QList<int>{1, 0} << QStringList{"2-0"}
                                        << QStringList{"最後の考慮時間です。残りはありません。"};
        QTest::newRow("count 3 then 3") << "count" << QList<int>{3, 3} << QStringList{} << QStringList{};
        QTest::newRow("count 10 then 9") << "count" << QList<int>{10, 9} << QStringList{"2-9"}
                                         << QStringList{"考慮時間、あと9回です。"};
        QTest::newRow("count first ever") << "count" << QList<int>{3} << QStringList{} << QStringList{};
    }
    void clockFigures()
    {
        QFETCH(QString, figure);
        QFETCH(QList<int>, values);
        QFETCH(QStringList, clips);
        QFETCH(QStringList, sentences);
        // Any figure name not matched below ends up in onThinkCount, so a misspelt name in a row
        // would test the wrong call.
        for (int value : values) {
            if (figure == "time")
                service->onTimeLeft(value);
            else if (figure == "time, byo-yomi follows")
                service->onTimeLeft(value, true);
            else if (figure == "byo-yomi")
                service->onByoyomi(value, false);
            else if (figure == "byo-yomi, last period")
                service->onByoyomi(value, true);
            else
                service->onThinkCount(value);
        }
        QCOMPARE(rec->clips(), clips);
        QCOMPARE(spoken, sentences);
    }

    // Main time running out second by second, without and with byo-yomi after it.
    void mainTimeStages_data()
    {
        QTest::addColumn<bool>("withByoyomi");
        QTest::addColumn<QStringList>("clips");
        // Nine marks from 600 to 5 sound once each, then 4, 3, 2, 1 and 0 beep, which makes
        // fourteen clips.
        QTest::newRow("sudden death") << false
                                      << QStringList{"1-600", "1-300", "1-180", "1-120", "1-60", "1-30", "1-20",
                                                     "1-10", "1-5", "9-3", "9-3", "9-3", "9-3", "9-3"};
        QTest::newRow("byo-yomi follows") << true << QStringList{"1-600", "1-300", "1-180", "1-120", "1-60"};
    }
    void mainTimeStages()
    {
        QFETCH(bool, withByoyomi);
        QFETCH(QStringList, clips);
        // Starting at 605 gives the service a figure above the highest mark, so the step onto 600
        // is seen as a crossing.
        for (int s = 605; s >= 0; --s)
            for (int tick = 0; tick < 10; ++tick)  // the clock's 100 ms ticks
                service->onTimeLeft(s, withByoyomi);
        QCOMPARE(rec->clips(), clips);
    }

    // One game's sounds after main time: byo-yomi entry, its count, the last seconds of
    // two periods, a count going down, the end of play and the result.
    void byoyomiStagesAndResult()
    {
        // Only the step from 61 to 60 sounds; the first figure is just recorded.
        service->onTimeLeft(61, true);
        service->onTimeLeft(60, true);
        service->announceByoyomiStart(2, true);
        // Lets the delayed 2-2 play before the countdown starts, which fixes its place ahead of
        // 1-20 in the expected list.
        clock->advance(2000);
        for (int s = 30; s >= 0; --s)
            service->onByoyomi(s, false);
        // The start above stored 2, so this is a drop from 2 to 1 and plays 2-1.
        service->onThinkCount(1);
        // The step from 0 back up to 30 is silent. The run then gives 1-20, 1-10 and 1-5 as
        // before, but five beeps in place of 1-2.
        for (int s = 30; s >= 0; --s)
            service->onByoyomi(s, true);
        service->announceStopped();
        // Two clips close the list: 1-0 for the timeout, then 6-2 for the winner.
        service->announceResult(announceTestResult(R"({"reason":"timeout","winner":"black"})"));
        QCOMPARE(rec->clips(), (QStringList{"1-60", "9-1", "2-2", "1-20", "1-10", "1-5", "1-2", "2-1", "1-20", "1-10",
                                            "1-5", "9-3", "9-3", "9-3", "9-3", "9-3", "4-1", "1-0", "6-2"}));
        QCOMPARE(spoken, (QStringList{"残り1分です。", "考慮時間、あと2回です。", "残り20秒です。", "残り10秒です。",
                                      "残り5秒です。", "残り2秒です。", "考慮時間、あと1回です。", "残り20秒です。",
                                      "残り10秒です。", "残り5秒です。"}));
    }

    void byoyomiStartCountFollowsTwoSecondsLater()
    {
        service->announceByoyomiStart(3, true);
        QCOMPARE(rec->clips(), QStringList{"9-1"});
        // The count is stored at once, not when it is spoken, so a later onThinkCount has the
        // right figure to compare with.
        QCOMPARE(service->lastThinkCount, std::optional<int>(3));
        QVERIFY(service->hasPending());
        // One millisecond short of two seconds nothing may follow; the next millisecond brings the
        // count.
        clock->advance(1999);
        QCOMPARE(rec->clips(), QStringList{"9-1"});
        clock->advance(1);
        QCOMPARE(rec->clips(), (QStringList{"9-1", "2-3"}));
        QCOMPARE(spoken, QStringList{"考慮時間、あと3回です。"});
        QVERIFY(!service->hasPending());
    }

    void newTurnCancelsTheCount()
    {
        service->announceByoyomiStart(3, true);
        clock->advance(1500);
        // Cancelling at 1.5 seconds drops the count but not the 9-1 that has already played.
        service->cancelPending();
        clock->advance(5000);
        QCOMPARE(rec->clips(), QStringList{"9-1"});
    }

    void onePendingCountPerService()
    {
        service->announceByoyomiStart(5, true);
        clock->advance(1000);
        // The second start replaces the waiting count: 2-5 would have been due at 2000 ms and
        // never plays, while 2-4 follows at 3000 ms. The entry clip itself plays both times.
        service->announceByoyomiStart(4, true);
        clock->advance(5000);
        QCOMPARE(rec->clips(), (QStringList{"9-1", "9-1", "2-4"}));
    }

    void byoyomiStartWithoutACount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("withCount");
        // The three rows skip the delayed count for different reasons: it was not asked for, or it
        // lies above or below what is announced.
        QTest::newRow("without count") << 3 << false;
        QTest::newRow("count above 9") << 10 << true;
        QTest::newRow("negative count") << -1 << true;
    }
    void byoyomiStartWithoutACount()
    {
        QFETCH(int, count);
        QFETCH(bool, withCount);
        service->announceByoyomiStart(count, withCount);
        QVERIFY(!service->hasPending());
        clock->advance(5000);
        QCOMPARE(rec->clips(), QStringList{"9-1"});
        // The figure is stored as given, even when it is not announced.
        QCOMPARE(service->lastThinkCount, std::optional<int>(count));
    }

    void countGoesWithItsService()
    {
        service->announceByoyomiStart(3, true);
        // Destroying the service must take its waiting count along, or the delayed call would
        // reach an object that is gone.
        service.reset();
        clock->advance(5000);
        QCOMPARE(rec->clips(), QStringList{"9-1"});
    }

    void disabledIsSilent()
    {
        // Switching off silences the output only. 62 then 58 would normally play 1-60, and the
        // start would leave a count pending.
        service->enabled = false;
        service->playMove();
        service->onTimeLeft(62);
        service->onTimeLeft(58);
        service->announceByoyomiStart(3, true);
        QVERIFY(!service->hasPending());
        service->announceResult(announceTestResult(R"({"reason":"resign","winner":"white"})"));
        clock->advance(5000);
        QVERIFY(rec->commands.isEmpty());
        // The figures are still followed.
        QCOMPARE(service->lastTimeLeft, std::optional<int>(58));
        QCOMPARE(service->lastThinkCount, std::optional<int>(3));
    }

    void disabledBeforeTheCountIsDue()
    {
        service->announceByoyomiStart(3, true);
        // The switch is read again when the count comes due, so turning it off during the two
        // seconds is enough to stop it.
        service->enabled = false;
        clock->advance(2000);
        QCOMPARE(rec->clips(), QStringList{"9-1"});
    }

    void mutedBankIsSilent()
    {
        // The mute is set on the bank's class, not on the service, so it must be lowered again or
        // it would outlast this case.
        KvSoundBank::raiseMute();
        service->playMove();
        service->announceStopped();
        KvSoundBank::lowerMute();
        // One 0-2 in the result shows that sounds asked for while muted are dropped, not played
        // later.
        service->playMove();
        QCOMPARE(rec->clips(), QStringList{"0-2"});
    }

    void eventClips()
    {
        service->playMove();
        service->announceSetting();
        service->announceStarted();
        service->announceStopped();
        service->announceTimeup();
        service->clipIfAny(QString());
        service->clip("6-9");
        // Seven calls give five clips: the empty name passed to clipIfAny plays nothing, and so
        // does one of announceSetting and announceStarted.
        QCOMPARE(rec->clips(), (QStringList{"0-2", "0-1", "4-1", "1-0", "6-9"}));
    }

    void results_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("clips");
        QTest::newRow("resign, white wins") << R"({"reason":"resign","winner":"white"})" << QStringList{"6-1"};
        // A timeout gives two clips, the reason before the winner, where a resignation gives the
        // winner's alone.
        QTest::newRow("timeout, black wins") << R"({"reason":"timeout","winner":"black"})"
                                             << QStringList{"1-0", "6-2"};
        QTest::newRow("held") << R"({"reason":"held"})" << QStringList{};
        // The Japanese reason is treated like "timeout"; without a winner the second clip is left
        // out.
        QTest::newRow("時間切れ without winner") << R"({"reason":"時間切れ"})" << QStringList{"1-0"};
        QTest::newRow("jigo") << R"({"reason":"jigo"})" << QStringList{"6-3"};
        QTest::newRow("no result") << R"({"reason":"no_result"})" << QStringList{"6-4"};
        // Text that is not complete JSON has to end in silence, not in a failure.
        QTest::newRow("broken record") << "{" << QStringList{};
    }
    void results()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, clips);
        // The helper takes a C string, so the UTF-8 bytes are kept in a local that outlives the
        // call.
        const QByteArray text = record.toUtf8();
        service->announceResult(announceTestResult(text.constData()));
        QCOMPARE(rec->clips(), clips);
    }

    void noResultRecord()
    {
        service->announceResult(std::nullopt);
        QVERIFY(rec->commands.isEmpty());
    }

    void resetsForgetTheFigures()
    {
        service->onThinkCount(4);
        // Without this reset the step from 4 to 3 would play 2-3. After it, 3 is a first figure
        // again, and the drop to 2 is the first to sound.
        service->resetThinkCount();
        service->onThinkCount(3);  // only records again
        QVERIFY(rec->commands.isEmpty());
        service->onThinkCount(2);
        QCOMPARE(rec->clips(), QStringList{"2-2"});
    }
};

KORVANE_TEST(TestAnnounceService)
#include "test_announce_service.moc"
