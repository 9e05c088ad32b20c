/*
 * Checks the texts, colours and flags a player's column shows for main time, byo-yomi, thinking
 * time, connection and seat. The first tests call small free functions directly, several of them
 * through Qt data tables. The later ones go through a GameRoomState: applyState hands it a game
 * state with a time in milliseconds, and sideInfo then asks for one side, 1 for black or 2 for
 * white, at a later time. What has run off a countdown is the difference between those two times,
 * so the state has to be applied before the query.
 */
#include "net/game/game_info_rows.h"
#include "net/game/game_room_state.h"
#include "net/game/game_state.h"
#include "net/game/net_info_314.h"
#include "support/game_state_json.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

// The optional arguments go by position, so a call has to spell out the earlier ones to reach a
// later one: infoView(0, true, 42, true) is a view in byo-yomi with 42 s left, past the first
// period. No call here passes periods, so every view has 3 left.
ClockView infoView(int main, bool byoyomi = false, std::optional<int> left = std::nullopt, bool past = false,
                   bool expired = false, int periods = 3)
{
    ClockView v;
    v.mainLeft = main;
    v.inByoyomi = byoyomi;
    v.byoyomiLeft = left;
    v.pastFirstPeriod = past;
    v.expired = expired;
    v.periodsLeft = periods;
    return v;
}

}  // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot named before the suffix. Rename both together, or QFETCH finds no columns.
class TestGameInfoRows : public QObject {
    Q_OBJECT
private slots:
    void byoAndThinkCells_data()
    {
        QTest::addColumn<ClockView>("view");
        QTest::addColumn<bool>("nhk");
        QTest::addColumn<QString>("byo");
        QTest::addColumn<QString>("think");
        QTest::newRow("main time, unit 60") << infoView(300) << false << "30 秒" << "60 秒";
        QTest::newRow("byo-yomi with 8 left") << infoView(0, true, 8) << false << "8 秒" << "60 秒";
        // Expiry wins over the seconds left: the view still holds 3 s, yet both cells read 0.
        QTest::newRow("expired") << infoView(0, true, 3, false, true) << false << "0 秒" << "0 秒";
        // In the first NHK period the countdown belongs to the byo-yomi cell, and the thinking
        // cell shows its full unit: 8 and 60. Past that period the countdown moves over, so 42 s
        // left reads 0 and 42. When no seconds are given there, the thinking cell falls back to
        // its unit.
        QTest::newRow("NHK, first period, 8 left") << infoView(0, true, 8) << true << "8 秒" << "60 秒";
        QTest::newRow("NHK past the first period") << infoView(0, true, 42, true) << true << "0 秒" << "42 秒";
        QTest::newRow("NHK past the first period, no seconds") << infoView(0, true, std::nullopt, true) << true
                                                               << "0 秒" << "60 秒";
    }
    void byoAndThinkCells()
    {
        QFETCH(ClockView, view);
        QFETCH(bool, nhk);
        QFETCH(QString, byo);
        QFETCH(QString, think);
        // The units 30 and 60 passed here are what the cells show while nothing counts down in
        // them, so the table's 30 秒 and 60 秒 depend on these two arguments.
        QCOMPARE(net_info_314::netByoText(view, nhk, 30), byo);
        QCOMPARE(net_info_314::netThinkText(view, nhk, 60), think);
    }

    void thinkWithoutUnit()
    {
        QCOMPARE(net_info_314::netThinkText(infoView(300), true, std::nullopt), QStringLiteral("— 秒"));
        QCOMPARE(net_info_314::netThinkText(infoView(300), false, std::nullopt), QStringLiteral("— 秒"));
    }

    void disconnectionCell_data()
    {
        QTest::addColumn<int>("remaining");  // -1: none
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("text");
        QTest::newRow("connected") << 240 << 30 << false << "240 秒";
        QTest::newRow("connected, no allowance sent") << -1 << 30 << false << "300 秒";
        // Only a side that is away has the elapsed time taken off: 240 - 30 = 210, whereas the
        // connected row keeps 240. The result stops at 0 for 20 - 30, and a negative elapsed time
        // counts as 0, so it cannot lengthen the allowance.
        QTest::newRow("away") << 240 << 30 << true << "残り210秒";
        QTest::newRow("away, used up") << 20 << 30 << true << "残り0秒";
        QTest::newRow("away, negative elapsed") << 240 << -5 << true << "残り240秒";
        QTest::newRow("away, no allowance sent") << -1 << 0 << true << "残り300秒";
    }
    void disconnectionCell()
    {
        QFETCH(int, remaining);
        QFETCH(int, elapsed);
        QFETCH(bool, offline);
        QFETCH(QString, text);
        // The table's int column cannot hold a missing value, so -1 becomes nullopt here, and the
        // cell then starts from 300 s.
        QCOMPARE(realtime_game_screen::discCellValue(remaining < 0 ? std::nullopt : std::optional<qint64>(remaining),
                                                     elapsed, offline),
                 text);
    }

    void lateMainTime_data()
    {
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<double>("mult");
        QTest::addColumn<int>("wait");
        QTest::addColumn<qint64>("left");
        // The cast is needed because Qt Test checks each value against the exact type of its
        // column, and a plain int does not match qint64.
        QTest::newRow("within the allowance") << 600 << 50 << 3.0 << 60 << qint64(600);
        // Time past the wait costs main time at the multiplier: 600 - (80 - 60) * 3 = 540.
        QTest::newRow("20 s past the allowance at 3 times") << 600 << 80 << 3.0 << 60 << qint64(540);
        // Rounding applies to the time left, not to the deduction: 600 - 1 * 1.5 = 598.5 gives
        // 599, while rounding 1.5 to 2 first would give 598.
        QTest::newRow("halves round away from zero") << 600 << 61 << 1.5 << 60 << qint64(599);
        QTest::newRow("never below 0") << 60 << 1000 << 3.0 << 0 << qint64(0);
        QTest::newRow("negative wait counts as 0") << 600 << 10 << 2.0 << -5 << qint64(580);
    }
    void lateMainTime()
    {
        QFETCH(int, main);
        QFETCH(int, elapsed);
        QFETCH(double, mult);
        QFETCH(int, wait);
        QFETCH(qint64, left);
        QCOMPARE(realtime_game_screen::lateProjectedMain(main, elapsed, mult, wait), left);
    }

    void ranksAndUnits()
    {
        const std::optional<GameState> s = stateWithFields(
            R"({"players":{"black":{"rank_label":"三段"},"white":{}},"clock":{"extra_sec":30},"conds":{"think_time":60}})");
        QCOMPARE(realtime_game_screen::rankFor(*s, 1), QStringLiteral("三段"));
        QCOMPARE(realtime_game_screen::rankFor(*s, 2), QStringLiteral("—"));
        // The think_time of the conditions goes before the clock's extra_sec, which is 30 here and
        // serves only as the fallback in the next check. A think_time sent as a string is not
        // converted and leaves no unit.
        QCOMPARE(realtime_game_screen::thinkUnitOf(*s), 60);
        QCOMPARE(realtime_game_screen::thinkUnitOf(*stateWithFields(R"({"clock":{"extra_sec":30}})")), 30);
        QCOMPARE(realtime_game_screen::thinkUnitOf(*stateWithFields(R"({"conds":{"think_time":"60"}})")), std::nullopt);
    }

    // Each side's column as the panel shows it.
    void nhkRunnerInHerFirstPeriod()
    {
        GameRoomState room(2);
        room.applyState(*stateWithFields(R"({"status":"playing","turn":1,"time_method":"nhk","clock":{"period_sec":30},
                                     "conds":{"think_time":60}})"),
                        0);
        const GameRoomState::SideInfo black = room.sideInfo(1, infoView(0, true, 8));
        QVERIFY(black.running);
        QVERIFY(black.warn);
        QCOMPARE(black.byoText, QStringLiteral("8 秒"));
        QCOMPARE(black.thinkText, QStringLiteral("60 秒"));
        // Past the first period 50 s fall to the thinking cell, and the warning goes out.
        const GameRoomState::SideInfo past = room.sideInfo(1, infoView(0, true, 50, true));
        QCOMPARE(past.byoText, QStringLiteral("0 秒"));
        QCOMPARE(past.thinkText, QStringLiteral("50 秒"));
        QVERIFY(!past.warn);
    }

    void anOpponentWhoDroppedOff()
    {
        GameRoomState room(1);
        room.applyState(*stateWithFields(R"({"status":"playing","turn":2,
            "presence":{"white":{"disconnected":true,"disc_remaining":240}}})"),
                        0);
        // The state came at 0 ms and the query is at 30 s, so 240 - 30 = 210 remain.
        const GameRoomState::SideInfo white = room.sideInfo(2, infoView(500), 30'000);
        QVERIFY(white.offline);
        QCOMPARE(white.discText, QStringLiteral("残り210秒"));
        QCOMPARE(white.nameColor, GameRoomState::kSideRed);
        QVERIFY(white.seatText.isEmpty());
        const GameRoomState::SideInfo black = room.sideInfo(1, infoView(500), 30'000);
        QVERIFY(!black.offline);
        QCOMPARE(black.discText, QStringLiteral("300 秒"));
        QCOMPARE(black.nameColor, std::nullopt);

        // After the game: blue, "退席中", and the plain allowance.
        room.applyState(*stateWithFields(R"({"status":"finished",
            "presence":{"white":{"disconnected":true,"disc_remaining":240}}})"),
                        40'000);
        // Another 10 s pass between state and query, but a finished game no longer counts them
        // off.
        const GameRoomState::SideInfo after = room.sideInfo(2, infoView(500), 50'000);
        QVERIFY(!after.offline);
        QCOMPARE(after.nameColor, GameRoomState::kSideBlue);
        QCOMPARE(after.seatText, QStringLiteral("退席中"));
        QCOMPARE(after.seatColor, GameRoomState::kSideBlue);
        QCOMPARE(after.discText, QStringLiteral("240 秒"));
    }

    void theMembersOwnLineDown()
    {
        GameRoomState room(1);
        room.applyState(*stateWithFields(R"({"status":"playing","turn":2})"), 0);
        // The state says nothing of a disconnection; the member's own side, 1, goes offline
        // through this call alone. Its count starts at 10 s, not at the state's 0: by 25 s, 15 s
        // are gone and 300 - 15 = 285 remain.
        room.applyConnection(QStringLiteral("reconnecting"), std::nullopt, 10'000);
        const GameRoomState::SideInfo own = room.sideInfo(1, infoView(500), 25'000);
        QVERIFY(own.offline);
        QCOMPARE(own.nameColor, GameRoomState::kSideRed);
        QCOMPARE(own.discText, QStringLiteral("残り285秒"));
        const GameRoomState::SideInfo other = room.sideInfo(2, infoView(500), 25'000);
        QVERIFY(!other.offline);
    }

    void aPlayerNotYetSeated()
    {
        GameRoomState room(1);
        room.applyState(*stateWithFields(R"({"status":"pregame","turn":1,
            "presence":{"white":{"not_arrived":true,"late_main":600,"late_mult":3,"late_wait":60}}})"),
                        0);
        // At 80 s the player is 20 s past the wait of 60, which costs 20 * 3 = 60 s: 600 - 60 =
        // 540, or 09:00.
        const GameRoomState::SideInfo white = room.sideInfo(2, infoView(600), 80'000);
        QCOMPARE(white.mainText, QStringLiteral("09:00 分"));
        QCOMPARE(white.nameColor, GameRoomState::kSideGrey);
        QCOMPARE(white.seatText, QStringLiteral("未着席"));
        QCOMPARE(white.seatColor, GameRoomState::kSideGrey);
    }

    void mainTimeTexts()
    {
        GameRoomState room(1);
        room.applyState(*stateWithFields(R"({"status":"playing","turn":1,"clock":{"unlimited":{"white":true}}})"), 0);
        QCOMPARE(room.sideInfo(1, infoView(0, true, 20)).mainText, QStringLiteral("00:00 分"));
        QCOMPARE(room.sideInfo(1, infoView(307)).mainText, QStringLiteral("05:07 分"));
        // Minutes run on past 59 instead of turning into hours.
        QCOMPARE(room.sideInfo(1, infoView(6000)).mainText, QStringLiteral("100:00 分"));
        QCOMPARE(room.sideInfo(2, infoView(307)).mainText, QStringLiteral("無制限"));
        // 11 s left in byo-yomi is no warning, 10 s is.
        QVERIFY(!room.sideInfo(1, infoView(0, true, 11)).warn);
        QVERIFY(room.sideInfo(1, infoView(0, true, 10)).warn);
        QVERIFY(!room.sideInfo(2, infoView(0, true, 10)).warn);
    }

    void relayGames()
    {
        GameRoomState room(0);
        room.applyState(*stateWithFields(R"({"status":"playing","turn":1,"clock":{"period_sec":60},
            "relay":{"paused":true},"presence":{"black":{"disconnected":true}}})"),
                        0);
        // Relays write main time in hours and minutes, 3900 s being 1時間5分, with the pause put in
        // front. The disconnection in the state is left out: no offline flag, no red name, and a
        // bare dash for the allowance.
        const GameRoomState::SideInfo black = room.sideInfo(1, infoView(3900));
        QCOMPARE(black.mainText, QStringLiteral("休憩中 1時間5分"));
        QCOMPARE(black.byoText, QStringLiteral("60 秒"));
        QCOMPARE(black.discText, QStringLiteral("－"));
        QCOMPARE(black.thinkText, QStringLiteral("— 秒"));
        QVERIFY(!black.offline);
        QVERIFY(!black.warn);
        QCOMPARE(black.nameColor, std::nullopt);
        // A relay names the byo-yomi phase where a room with a seated member shows 00:00 分.
        const GameRoomState::SideInfo white = room.sideInfo(2, infoView(0, true, 5));
        QCOMPARE(white.mainText, QStringLiteral("秒読み"));
    }
};

// The .moc include below is required because a class with Q_OBJECT is defined in this source file;
// without it the meta-object code is not linked in.
KORVANE_TEST(TestGameInfoRows)
#include "test_game_info_rows.moc"
