/*
 * Checks the short texts the lobby shows: room counts, roster state and fit, komi, time method and
 * fee days. The functions take plain values and return a finished text, so each test compares
 * whole strings, full-width spaces and colons included. A recurring rule is that an unknown value
 * shows － while a known zero shows 0, and several rows exist to keep those two apart.
 */
#include "support/test_registry.h"
#include "util/lobby/lobby_texts.h"
#include "util/rooms/korvane_rooms.h"

#include <QTest>

#include <limits>
#include <optional>

using CountsOrNone = std::optional<QHash<qint64, qint64>>;

namespace {

// The order here is the order in which the rooms must appear in the expected texts. The list is
// static, so the returned reference stays valid after the call.
const QStringList& textsMoveRooms()
{
    static const QStringList rooms{
        QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦"), QStringLiteral("公式対局室"),
        QStringLiteral("ぽるめ対局室"), QStringLiteral("交遊対局室"),  QStringLiteral("指導対局室"),
        QStringLiteral("自由対局室"),
    };
    return rooms;
}

}  // namespace

// Table rows and direct calls are mixed: cases with many inputs use a _data slot, and texts with
// few cases are compared in place.
class TestLobbyTexts : public QObject {
    Q_OBJECT
private slots:
    void infoCounts()
    {
        QCOMPARE(room_lobby_screen::infoCountsText(0, 0, 0), QStringLiteral("入室数：0　対局数：0　対局待ち数：0"));
        QCOMPARE(room_lobby_screen::infoCountsText(500, 37, 12),
                 QStringLiteral("入室数：500　対局数：37　対局待ち数：12"));
    }

    // The current room is left out and the others keep their list order. No counts at all means
    // unknown for every room, whereas counts that merely lack a room's id mean 0 for that room.
    void otherRooms_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<CountsOrNone>("counts");
        QTest::addColumn<QString>("text");
        QTest::newRow("before any list: every count unknown")
            << QStringLiteral("公式対局室") << CountsOrNone()
            << QStringLiteral("イベント対局：－　タイトル棋戦：－　ぽるめ対局室：－　交遊対局室：－　指導対局室：－"
                              "　自由対局室：－");
        // Ids are matched through the name table: 0 is 公式対局室 with 12, 1 is 自由対局室 with 3, and 10 is
        // タイトル棋戦 with 40.
        QTest::newRow("counts, missing ids count 0")
            << QStringLiteral("交遊対局室") << CountsOrNone(QHash<qint64, qint64>{{0, 12}, {1, 3}, {10, 40}})
            << QStringLiteral("イベント対局：0　タイトル棋戦：40　公式対局室：12　ぽるめ対局室：0　指導対局室：0"
                              "　自由対局室：3");
        QTest::newRow("a room the list lacks shows every room")
            << QStringLiteral("どこか") << CountsOrNone(QHash<qint64, qint64>{})
            << QStringLiteral("イベント対局：0　タイトル棋戦：0　公式対局室：0　ぽるめ対局室：0　交遊対局室：0"
                              "　指導対局室：0　自由対局室：0");
    }
    void otherRooms()
    {
        QFETCH(QString, current);
        // The alias is needed here: the comma inside QHash<qint64, qint64> would otherwise split
        // the macro's arguments.
        QFETCH(CountsOrNone, counts);
        QFETCH(QString, text);
        QCOMPARE(room_lobby_screen::otherRoomsText(textsMoveRooms(), korvane_rooms::kvRoomIdsByName(), current,
                                                   counts),
                 text);
    }

    // 公式対局室 has id 0, which must count as a real id and find its 5. An empty current name leaves
    // no room out.
    void roomWithoutId()
    {
        // A name without an id keeps "－" even when counts are given.
        const QHash<QString, int> ids{{QStringLiteral("公式対局室"), 0}};
        QCOMPARE(room_lobby_screen::otherRoomsText({QStringLiteral("公式対局室"), QStringLiteral("どこか")}, ids,
                                                   QString(), QHash<qint64, qint64>{{0, 5}}),
                 QStringLiteral("公式対局室：5　どこか：－"));
    }

    // The state decides when it is not empty, and the status is only a fallback: in_game with
    // status online still shows 対局中. A word without a translation is passed through, so a new
    // state stays visible instead of vanishing.
    void stateLabel_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lobby") << QStringLiteral("lobby") << QString() << QStringLiteral("ロビー");
        QTest::newRow("online") << QStringLiteral("online") << QString() << QStringLiteral("ロビー");
        QTest::newRow("empty state, status seeking") << QString() << QStringLiteral("seeking")
                                                     << QStringLiteral("ロビー");
        QTest::newRow("in game") << QStringLiteral("in_game") << QStringLiteral("online")
                                 << QStringLiteral("対局中");
        QTest::newRow("observing") << QStringLiteral("observing") << QString() << QStringLiteral("観戦中");
        QTest::newRow("kentou") << QStringLiteral("kentou") << QString() << QStringLiteral("検討中");
        QTest::newRow("away from status") << QString() << QStringLiteral("away") << QStringLiteral("休憩中");
        QTest::newRow("unknown shown as it is") << QStringLiteral("recording") << QString()
                                                << QStringLiteral("recording");
        QTest::newRow("nothing") << QString() << QString() << QString();
    }
    void stateLabel()
    {
        QFETCH(QString, state);
        QFETCH(QString, status);
        QFETCH(QString, shown);
        QCOMPARE(room_lobby_screen::rosterStateLabel(state, status), shown);
    }

    // The mark ※ is added only when the player is seeking and the room is unrated, and only to 適合
    // or 不合. Any other condition gives a bare －, even while seeking.
    void condLabel_data()
    {
        QTest::addColumn<QString>("cond");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<bool>("seeking");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fit") << QStringLiteral("fit") << false << false << QStringLiteral("適合");
        QTest::newRow("fit, seeking, unrated room") << QStringLiteral("fit") << false << true
                                                    << QStringLiteral("適合※");
        QTest::newRow("fit, seeking, rated room: no mark") << QStringLiteral("fit") << true << true
                                                           << QStringLiteral("適合");
        QTest::newRow("unfit, seeking") << QStringLiteral("unfit") << false << true << QStringLiteral("不合※");
        QTest::newRow("unfit") << QStringLiteral("unfit") << true << false << QStringLiteral("不合");
        QTest::newRow("other, seeking") << QStringLiteral("maybe") << false << true << QStringLiteral("－");
        QTest::newRow("empty") << QString() << false << false << QStringLiteral("－");
    }
    void condLabel()
    {
        QFETCH(QString, cond);
        QFETCH(bool, rated);
        QFETCH(bool, seeking);
        QFETCH(QString, shown);
        QCOMPARE(room_lobby_screen::rosterCondLabel(cond, rated, seeking), shown);
    }

    // Whole values lose their decimals and halves keep them, with the sign preserved. 0 is a real
    // komi and must not be shown like an absent one.
    void komi_data()
    {
        QTest::addColumn<std::optional<double>>("komi");
        QTest::addColumn<QString>("shown");
        QTest::newRow("6.5") << std::optional<double>(6.5) << QStringLiteral("6.5");
        QTest::newRow("7") << std::optional<double>(7.0) << QStringLiteral("7");
        QTest::newRow("6") << std::optional<double>(6.0) << QStringLiteral("6");
        QTest::newRow("0.5") << std::optional<double>(0.5) << QStringLiteral("0.5");
        QTest::newRow("0") << std::optional<double>(0.0) << QStringLiteral("0");
        QTest::newRow("-6.5") << std::optional<double>(-6.5) << QStringLiteral("-6.5");
        QTest::newRow("absent") << std::optional<double>() << QStringLiteral("－");
        // Far beyond the range of a 64-bit integer, so it cannot be printed by converting a whole
        // number to an integer first; the exponent form is expected.
        QTest::newRow("huge whole number") << std::optional<double>(1e300) << QStringLiteral("1e+300");
        // Infinity is present but is no usable number, so it gets the same sign as an absent komi.
        QTest::newRow("infinite") << std::optional<double>(std::numeric_limits<double>::infinity())
                                  << QStringLiteral("－");
    }
    void komi()
    {
        QFETCH(std::optional<double>, komi);
        QFETCH(QString, shown);
        QCOMPARE(room_lobby_screen::komiText(komi), shown);
    }

    // Only methods with a label of their own are named. unlimited gives the same － as an empty
    // method.
    void timeMethod()
    {
        QCOMPARE(room_lobby_screen::timeText(QStringLiteral("mochi")), QStringLiteral("持ち"));
        QCOMPARE(room_lobby_screen::timeText(QStringLiteral("nhk")), QStringLiteral("NHK"));
        QCOMPARE(room_lobby_screen::timeText(QStringLiteral("unlimited")), QStringLiteral("－"));
        QCOMPARE(room_lobby_screen::timeText(QString()), QStringLiteral("－"));
    }

    // 0 days is a known value and is printed, while － is kept for a missing one.
    void feeDays()
    {
        QCOMPARE(room_lobby_screen::feeDaysText(std::nullopt), QStringLiteral("－"));
        QCOMPARE(room_lobby_screen::feeDaysText(0), QStringLiteral("0"));
        QCOMPARE(room_lobby_screen::feeDaysText(120), QStringLiteral("120"));
    }
};

KORVANE_TEST(TestLobbyTexts)
#include "test_lobby_texts.moc"
