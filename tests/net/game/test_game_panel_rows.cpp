/*
 * Checks the game panel's lists: the lines of game conditions, the sorted observers with their
 * column headers, and the set of observers designated for chat. The condition lines are built from
 * a state given as JSON and flattened to one string, so a row fails on a wrong label, value, order
 * or number of lines. Sorting and headers are plain function calls, while the designation test
 * walks one object through a chain of changes in which each check depends on the steps before it.
 */
#include "net/game/game_panel_rows.h"
#include "net/game/game_state.h"
#include "support/game_state_json.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QStringList>
#include <QTest>

namespace {

// The lines as "label=value", joined by " | ".
QString rowsText(const QList<realtime_game_screen::CondLine>& lines)
{
    QStringList parts;
    for (const realtime_game_screen::CondLine& line : lines)
        parts << line.label + u'=' + line.value;
    return parts.join(QStringLiteral(" | "));
}

// The fields are filled by position, so this relies on PlayerInfo starting with name and rank; the
// third stays an empty string.
PlayerInfo rowsObserver(const QString& name, int rank)
{
    return PlayerInfo{name, rank, QString()};
}

QStringList rowsNames(const QList<PlayerInfo>& observers)
{
    QStringList names;
    for (const PlayerInfo& o : observers)
        names << o.name;
    return names;
}

}  // namespace

class TestGamePanelRows : public QObject {
    Q_OBJECT
private slots:
    void conditions_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("lines");
        // Main time is cut to whole minutes, so 90 s reads 1分, and the count is padded to two
        // digits, 05回. The rank difference is 15 - 12 = 3.
        QTest::newRow("hold-time method")
            << R"({"handicap":2,"komi":6.5,"clock":{"period_sec":30},
                  "players":{"black":{"rank":12},"white":{"rank":15}},
                  "conds":{"time_method":"mochi","main_time":90,"byoyomi":30,"byoyomi_periods":5}})"
            << "階級差=3 | 手合い=2 | コ　ミ=6.5 | 対局時間=持ち時間方式 | 持ち時間=1分 | 秒読み=30秒 | "
               "考慮回数=05回 | 断線時間=通算300秒";
        // A main time of 0 reads なし, unlike a missing one, which gets a dash in the next row. A
        // rank of 0 counts as not given, so there is no difference to show, and the byo-yomi falls
        // back to the clock's period_sec.
        QTest::newRow("no main time, integral komi")
            << R"({"komi":6,"clock":{"period_sec":20},"players":{"black":{"rank":3},"white":{"rank":0}},
                  "conds":{"main_time":0,"byoyomi_periods":12}})"
            << "階級差=— | 手合い=0 | コ　ミ=6 | 対局時間=持ち時間方式 | 持ち時間=なし | 秒読み=20秒 | "
               "考慮回数=12回 | 断線時間=通算300秒";
        QTest::newRow("nothing given")
            << R"({"komi":0,"clock":{"period_sec":10}})"
            << "階級差=— | 手合い=0 | コ　ミ=0 | 対局時間=持ち時間方式 | 持ち時間=— | 秒読み=10秒 | "
               "考慮回数=— | 断線時間=通算300秒";
        // Even 30.0 is refused as an integer, so the byo-yomi comes from period_sec, 10, and not
        // from the conditions.
        QTest::newRow("values that are no integers are not given")
            << R"({"komi":0.5,"clock":{"period_sec":10},"conds":{"main_time":"600","byoyomi":30.0,"byoyomi_periods":"5"}})"
            << "階級差=— | 手合い=0 | コ　ミ=0.5 | 対局時間=持ち時間方式 | 持ち時間=— | 秒読み=10秒 | "
               "考慮回数=— | 断線時間=通算300秒";
        // The method in the conditions overrides the state's own mochi. NHK drops the main time
        // line, adds one for thinking time and takes the count from think_number. The rank
        // difference has no sign: 20 against 18 gives 2.
        QTest::newRow("NHK method from the conditions")
            << R"({"time_method":"mochi","komi":6.5,"clock":{"period_sec":30},
                  "players":{"black":{"rank":20},"white":{"rank":18}},
                  "conds":{"time_method":"nhk","main_time":600,"byoyomi":30,"think_time":60,"think_number":10}})"
            << "階級差=2 | 手合い=0 | コ　ミ=6.5 | 対局時間=ＮＨＫ方式 | 秒読み=30秒 | 考慮時間=60秒 | "
               "考慮回数=10回 | 断線時間=通算300秒";
        // A state without komi shows 6, whereas an explicit 0 above stays 0.
        QTest::newRow("NHK method of the state, no thinking time")
            << R"({"time_method":"nhk","clock":{"period_sec":30}})"
            << "階級差=— | 手合い=0 | コ　ミ=6 | 対局時間=ＮＨＫ方式 | 秒読み=30秒 | 考慮時間=— | "
               "考慮回数=— | 断線時間=通算300秒";
    }
    void conditions()
    {
        QFETCH(QString, state);
        QFETCH(QString, lines);
        const std::optional<GameState> game = stateWithFields(state);
        // Leaves the test on a state that failed to build, before the next line dereferences it.
        QVERIFY(game);
        QCOMPARE(rowsText(realtime_game_screen::condLines(*game)), lines);
    }

    void observersSort()
    {
        const QList<PlayerInfo> observers{rowsObserver(QStringLiteral("b"), 30), rowsObserver(QStringLiteral("a"), 5),
                                          rowsObserver(QStringLiteral("c"), 12), rowsObserver(QStringLiteral("B"), 1)};
        // Names compare by character code, with case counting: B comes before a, where an order
        // blind to case would put a first. Column 1 sorts by rank as a number, so 5 comes before
        // 12.
        QCOMPARE(rowsNames(realtime_game_screen::sortObservers(observers, 0, true)), (QStringList{"B", "a", "b", "c"}));
        QCOMPARE(rowsNames(realtime_game_screen::sortObservers(observers, 0, false)),
                 (QStringList{"c", "b", "a", "B"}));
        QCOMPARE(rowsNames(realtime_game_screen::sortObservers(observers, 1, true)), (QStringList{"B", "a", "c", "b"}));
        QCOMPARE(rowsNames(realtime_game_screen::sortObservers(observers, 1, false)),
                 (QStringList{"b", "c", "a", "B"}));
        // The list itself is left as it was.
        QCOMPARE(rowsNames(observers), (QStringList{"b", "a", "c", "B"}));
    }

    void headers()
    {
        // The first argument is the column being labelled, the second the one sorted by; the arrow
        // appears only where they agree.
        QCOMPARE(realtime_game_screen::observerHeader(0, 0, true), QStringLiteral("公開名 ▲"));
        QCOMPARE(realtime_game_screen::observerHeader(1, 0, true), QStringLiteral("段級位"));
        QCOMPARE(realtime_game_screen::observerHeader(1, 1, false), QStringLiteral("段級位 ▼"));
    }

    void designation()
    {
        GameChatDesignation d;
        QVERIFY(!d.designateMode());
        // Toggling a name also switches designated chat on, and toggling it again takes the name
        // out.
        d.toggle(QStringLiteral("花子"));
        QCOMPARE(d.names(), QStringList{"花子"});
        QVERIFY(d.designateMode());
        d.toggle(QStringLiteral("次郎"));
        d.toggle(QStringLiteral("花子"));
        QCOMPARE(d.names(), QStringList{"次郎"});
        // Emptying the set keeps the choice of designated chat.
        d.toggle(QStringLiteral("次郎"));
        QVERIFY(d.names().isEmpty());
        QVERIFY(d.designateMode());
        d.toggle(QStringLiteral("花子"));
        // Empties the set but stays in designated chat, whereas setMode(false) below ends both.
        d.clearNames();
        QVERIFY(d.names().isEmpty());
        QVERIFY(d.designateMode());
        // "全員" lets every name go.
        d.toggle(QStringLiteral("花子"));
        d.setMode(false);
        QVERIFY(!d.designateMode());
        QVERIFY(d.names().isEmpty());
        // Observers who left the game leave the set at the next state.
        d.toggle(QStringLiteral("花子"));
        d.toggle(QStringLiteral("次郎"));
        // 次郎 is on the list and stays; 花子 is not and goes.
        d.keepObservers({rowsObserver(QStringLiteral("次郎"), 3)});
        QCOMPARE(d.names(), QStringList{"次郎"});
    }
};

KORVANE_TEST(TestGamePanelRows)
#include "test_game_panel_rows.moc"
