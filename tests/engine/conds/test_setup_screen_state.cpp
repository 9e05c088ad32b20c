/*
 * Checks SetupScreenState, which reads a conds map, a room name, a rank and a room kind into
 * fields and writes the fields back as a map through _buildConds. The data-driven tests feed JSON
 * to the constructor and compare the fields, while others change fields or call the choosing and
 * resetting methods and look at the map that comes out. The room matters in both directions: it
 * decides which keys are read and which are written or overruled. A round trip of the defaults
 * joins the two halves, and unusable maps must read like an empty one.
 */
#include "engine/conds/setup_conds.h"
#include "engine/conds/setup_screen_state.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

Json stateJson(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

// Keeps the places in order, so a comparison shows how the sizes were filled up and not just which
// occur.
QList<int> sizesOf(const SetupScreenState& s)
{
    return {s.sizeFirst, s.sizeSecond, s.sizeThird};
}

// Value, lowest and highest for play, then the same for eg, as the rows of absences_data list
// them: {5, 1, 5, 1, 1, 5} is play 5 within 1 to 5 and eg 1 within 1 to 5.
QList<qint64> absencesOf(const SetupScreenState& s)
{
    return {s.absentPlay, s.absentPlayMin, s.absentPlayMax, s.absentEg, s.absentEgMin, s.absentEgMax};
}

// An empty text in a data row means that no kind is given, which leaves the room name to tell what
// sort of room it is.
std::optional<QString> kindOf(const QString& kind)
{
    return kind.isEmpty() ? std::nullopt : std::optional<QString>(kind);
}

}  // namespace

class TestSetupScreenState : public QObject {
    Q_OBJECT
private slots:
    void sizes_data()
    {
        QTest::addColumn<int>("rank");  // 0 for none
        QTest::addColumn<QByteArray>("conds");
        QTest::addColumn<QList<int>>("sizes");
        // The last usable size fills the places left over, so a single 9 takes all three.
        QTest::newRow("one size") << 100 << QByteArray(R"({"size_priority":[9]})") << QList<int>{9, 9, 9};
        // The text drops out before the filling: 13 and 9 remain, and 9 is repeated.
        QTest::newRow("a text skipped") << 100 << QByteArray(R"({"size_priority":[13,"x",9]})") << QList<int>{13, 9, 9};
        // 7 and 11 are not accepted sizes, but the list is not empty, so size is not consulted
        // either. The order of rank 100 stays.
        QTest::newRow("none usable keeps the rank's")
            << 100 << QByteArray(R"({"size_priority":[7,11],"size":9})") << QList<int>{13, 19, 9};
        QTest::newRow("reals are not sizes") << 0 << QByteArray(R"({"size_priority":[9.0,13]})") << QList<int>{13, 13, 13};
        // Repeats are kept and the first three entries count, so 19 falls away.
        QTest::newRow("more than three") << 0 << QByteArray(R"({"size_priority":[9,9,13,19]})") << QList<int>{9, 9, 13};
        // With prefer, the chosen size comes first and the other two follow from large to small:
        // 13 gives 13, 19, 9.
        QTest::newRow("size preferred") << 0 << QByteArray(R"({"size":13,"size_mode":"prefer"})") << QList<int>{13, 19, 9};
        QTest::newRow("size designated") << 0 << QByteArray(R"({"size":13,"size_mode":"designate"})")
                                         << QList<int>{13, 13, 13};
        // A missing size_mode acts like prefer.
        QTest::newRow("nine preferred") << 0 << QByteArray(R"({"size":9})") << QList<int>{9, 19, 13};
        // An empty list lets size decide, unlike a list whose entries are all unusable.
        QTest::newRow("empty list reads size") << 0 << QByteArray(R"({"size_priority":[],"size":9,"size_mode":"designate"})")
                                               << QList<int>{9, 9, 9};
        QTest::newRow("not a list reads size") << 0 << QByteArray(R"({"size_priority":"9","size":13})")
                                               << QList<int>{13, 19, 9};
        // 15 is not an accepted size, so designate has nothing to repeat and the order of rank 120
        // stays.
        QTest::newRow("odd size ignored") << 120 << QByteArray(R"({"size":15,"size_mode":"designate"})")
                                          << QList<int>{9, 13, 19};
        QTest::newRow("mode of another kind") << 0 << QByteArray(R"({"size":9,"size_mode":1})") << QList<int>{9, 19, 13};
    }
    void sizes()
    {
        QFETCH(int, rank);
        QFETCH(QByteArray, conds);
        QFETCH(QList<int>, sizes);
        const SetupScreenState state(kvjson::parse(QByteArrayView(conds)), "自由対局室", rank ? std::optional<int>(rank) : std::nullopt,
                                     std::nullopt);
        QCOMPARE(sizesOf(state), sizes);
    }

    void time_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("conds");
        // Odd is nhk and even is mochi; 0 and 1 designate, 2 and 3 prefer. So nhk preferred is 3.
        QTest::addColumn<int>("timeChoice");
        // Even is unlimited and odd is limited, again with 2 and 3 for prefer. Outside mail rooms
        // it rests at 1.
        QTest::addColumn<int>("limitChoice");
        QTest::addColumn<qint64>("maxGames");
        QTest::newRow("nhk preferred") << "自由対局室" << "" << QByteArray(R"({"time_method":"nhk","time_mode":"prefer"})")
                                       << 3 << 1 << qint64(1);
        // A missing time_mode counts as prefer once the method is known, which makes mochi 2 and
        // not 0.
        QTest::newRow("mode missing") << "自由対局室" << "" << QByteArray(R"({"time_method":"mochi"})") << 2 << 1 << qint64(1);
        // Without a usable time_method the whole group is passed over: max_games 5 is not read,
        // and maxGames stays at 1 even in a friendly room.
        QTest::newRow("no method, nothing read")
            << "交遊メール対局" << "friendly" << QByteArray(R"({"time_mode":"designate","max_games":5})") << 0 << 1
            << qint64(1);
        QTest::newRow("method of another kind")
            << "交遊メール対局" << "friendly" << QByteArray(R"({"time_method":1,"max_games":5})") << 0 << 1 << qint64(1);
        // A free mail room holds a single game, so the 5 in the map has no effect.
        QTest::newRow("free mail always one")
            << "自由メール対局" << "free" << QByteArray(R"({"time_method":"mochi","max_games":5})") << 2 << 3 << qint64(1);
        QTest::newRow("friendly above 30") << "交遊メール対局" << "friendly"
                                           << QByteArray(R"({"time_method":"mochi","max_games":31})") << 2 << 3 << qint64(30);
        // With a method present, a missing max_games gives 30, not the 1 seen when nothing is
        // read.
        QTest::newRow("friendly missing") << "交遊メール対局" << "friendly"
                                          << QByteArray(R"({"time_method":"nhk","time_mode":"designate"})") << 1 << 1
                                          << qint64(30);
        QTest::newRow("friendly real truncated") << "交遊メール対局" << "friendly"
                                                 << QByteArray(R"({"time_method":"mochi","max_games":12.9})") << 2 << 3
                                                 << qint64(12);
        // Zero is not raised to 1; it gives 30, just like a missing number.
        QTest::newRow("friendly zero") << "交遊メール対局" << "friendly"
                                       << QByteArray(R"({"time_method":"mochi","max_games":0})") << 2 << 3 << qint64(30);
        // Converting a double that does not fit the integer type is undefined in C++, so the limit
        // of 30 has to be applied before the cast.
        QTest::newRow("friendly huge") << "交遊メール対局" << "friendly"
                                       << QByteArray(R"({"time_method":"mochi","max_games":1e300})") << 2 << 3 << qint64(30);
        QTest::newRow("friendly text") << "交遊メール対局" << "friendly"
                                       << QByteArray(R"({"time_method":"mochi","max_games":"5"})") << 2 << 3 << qint64(30);
        // Unlimited names neither nhk nor mochi, so timeChoice falls on the mochi side and takes
        // only the mode: 0 for designate here, 2 for prefer in the next row.
        QTest::newRow("unlimited designated")
            << "交遊メール対局" << "friendly" << QByteArray(R"({"time_method":"unlimited","time_mode":"designate"})") << 0
            << 0 << qint64(30);
        QTest::newRow("unlimited preferred") << "交遊メール対局" << "friendly"
                                             << QByteArray(R"({"time_method":"unlimited","time_mode":"prefer"})") << 2 << 2
                                             << qint64(30);
        // No kind is given, yet the name makes this a mail room, so the 7 is read. In the next row
        // the name also makes it a free one, and 7 becomes 1.
        QTest::newRow("mail lobby by name") << "メール対局室" << "" << QByteArray(R"({"time_method":"mochi","max_games":7})")
                                            << 2 << 3 << qint64(7);
        QTest::newRow("free mail lobby by name")
            << "自由メール対局室" << "" << QByteArray(R"({"time_method":"mochi","max_games":7})") << 2 << 3 << qint64(1);
    }
    void time()
    {
        QFETCH(QString, room);
        QFETCH(QString, kind);
        QFETCH(QByteArray, conds);
        QFETCH(int, timeChoice);
        QFETCH(int, limitChoice);
        QFETCH(qint64, maxGames);
        const SetupScreenState state(kvjson::parse(QByteArrayView(conds)), room, std::nullopt, kindOf(kind));
        QCOMPARE(state.timeChoice, timeChoice);
        QCOMPARE(state.limitChoice, limitChoice);
        QCOMPARE(state.maxGames, maxGames);
    }

    void maxGamesOfAFreeMailRoom()
    {
        const SetupScreenState state(stateJson(R"({"time_method":"mochi","max_games":5})"), "自由メール対局",
                                     std::nullopt, QStringLiteral("free"));
        // The single game must hold in the map that goes out too, not just in the field.
        KV_COMPARE_JSON(state._buildConds().at("max_games"), Json(1));
    }

    void handicapAndKomi_data()
    {
        QTest::addColumn<QByteArray>("conds");
        QTest::addColumn<int>("handiChoice");
        QTest::addColumn<bool>("allEven");
        QTest::addColumn<double>("komi");
        // handiChoice is odd for a free handicap and 2 or more for prefer. all_even counts as free
        // and sets allEven besides, which gives 3.
        QTest::newRow("all-even preferred")
            << QByteArray(R"({"handicap_mode":"all_even","handicap_pref":"prefer"})") << 3 << true << 6.0;
        QTest::newRow("free designated") << QByteArray(R"({"handicap_mode":"free","handicap_pref":"designate"})") << 1
                                         << false << 6.0;
        // A missing handicap_pref counts as prefer once the mode is read, so regular gives 2.
        QTest::newRow("regular preferred") << QByteArray(R"({"handicap_mode":"regular"})") << 2 << false << 6.0;
        QTest::newRow("null mode counts") << QByteArray(R"({"handicap_mode":null,"handicap_pref":"designate"})") << 0
                                          << false << 6.0;
        // A list is no mode, and then the preference is not derived either: the result is 0, not
        // the 2 that a regular mode without a preference gives.
        QTest::newRow("mode of another kind ignored") << QByteArray(R"({"handicap_mode":["free"]})") << 0 << false << 6.0;
        // Of the values tried here 6.5 replaces the default; 6.25 and the text "6.5" leave it at
        // 6.0.
        QTest::newRow("komi 6.5") << QByteArray(R"({"all_even_komi":6.5})") << 0 << false << 6.5;
        QTest::newRow("komi 6 integer") << QByteArray(R"({"all_even_komi":6})") << 0 << false << 6.0;
        QTest::newRow("komi 6.25 ignored") << QByteArray(R"({"all_even_komi":6.25})") << 0 << false << 6.0;
        QTest::newRow("komi text ignored") << QByteArray(R"({"all_even_komi":"6.5"})") << 0 << false << 6.0;
    }
    void handicapAndKomi()
    {
        QFETCH(QByteArray, conds);
        QFETCH(int, handiChoice);
        QFETCH(bool, allEven);
        QFETCH(double, komi);
        const SetupScreenState state(kvjson::parse(QByteArrayView(conds)), "自由対局室", std::nullopt, std::nullopt);
        QCOMPARE(state.handiChoice, handiChoice);
        QCOMPARE(state.allEven, allEven);
        // QCOMPARE allows doubles a tiny relative difference, far too small to take 6.25 for 6.0.
        QCOMPARE(state.allEvenKomi, komi);
    }

    void anOfficialRoomSendsTheRegularHandicap()
    {
        const Json conds = stateJson(R"({"handicap_mode":"all_even","handicap_pref":"prefer","all_even_komi":6.5})");
        const SetupScreenState official(conds, "公式対局室", std::nullopt, std::nullopt);
        QCOMPARE(official.handiChoice, 3);  // held, but neither shown nor sent
        QVERIFY(official._isOfficial());
        // The map asks for all-even and the held choice is 3, so it is the official room that
        // turns this off. The same map in a free room below turns it on.
        QVERIFY(!official._allEvenOn348());
        const Json out = official._buildConds();
        KV_COMPARE_JSON(out.at("handicap_mode"), Json("regular"));
        KV_COMPARE_JSON(out.at("handicap_pref"), Json("designate"));
        // The room overrules the mode and the preference, but the komi read from the map still
        // goes out.
        QCOMPARE(kvjson::dumpBytes(out.at("all_even_komi")), QByteArray("6.5"));

        const SetupScreenState free(conds, "自由対局室", std::nullopt, std::nullopt);
        QVERIFY(free._allEvenOn348());
        KV_COMPARE_JSON(free._buildConds().at("handicap_mode"), Json("all_even"));
        KV_COMPARE_JSON(free._buildConds().at("handicap_pref"), Json("prefer"));
    }

    void officialRooms_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("official");
        QTest::newRow("公式対局室") << "公式対局室" << true;
        QTest::newRow("ぽるめ対局室") << "ぽるめ対局室" << true;
        QTest::newRow("alias of ぽるめ") << "キッズ対局室" << true;
        QTest::newRow("プロ対局室") << "プロ対局室" << true;
        // The name need not be a full room name from the rows above; containing 公式 is enough.
        QTest::newRow("by the word") << "公式練習" << true;
        QTest::newRow("自由対局室") << "自由対局室" << false;
        QTest::newRow("交遊メール対局") << "交遊メール対局" << false;
        QTest::newRow("blank") << "" << false;
    }
    void officialRooms()
    {
        QFETCH(QString, room);
        QFETCH(bool, official);
        // The map is empty and neither rank nor kind is given, so the name alone makes the
        // difference.
        QCOMPARE(SetupScreenState(Json::object(), room, std::nullopt, std::nullopt)._isOfficial(), official);
    }

    void stones_data()
    {
        QTest::addColumn<QByteArray>("conds");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("free");
        QTest::newRow("fixed") << QByteArray(R"({"stone_mode":"fixed"})") << true << false;
        QTest::newRow("free") << QByteArray(R"({"stone_mode":"free"})") << false << true;
        // A stored any and a missing key end in the same two false flags; _buildConds writes any
        // for that state.
        QTest::newRow("any") << QByteArray(R"({"stone_mode":"any"})") << false << false;
        QTest::newRow("missing") << QByteArray(R"({})") << false << false;
    }
    void stones()
    {
        QFETCH(QByteArray, conds);
        QFETCH(bool, fixed);
        QFETCH(bool, free);
        const SetupScreenState state(kvjson::parse(QByteArrayView(conds)), "自由対局室", std::nullopt, std::nullopt);
        QCOMPARE(state.stoneFixed, fixed);
        QCOMPARE(state.stoneFree, free);
    }

    void stoneChoicesExcludeEachOther()
    {
        SetupScreenState state(stateJson(R"({"stone_mode":"free"})"), "自由対局室", std::nullopt, std::nullopt);
        // Choosing fixed must clear the free that came from the map, or both flags would be set at
        // once.
        state.setStoneFixed(true);
        QVERIFY(state.stoneFixed && !state.stoneFree);
        KV_COMPARE_JSON(state._buildConds().at("stone_mode"), Json("fixed"));
        // Switching fixed off does not bring back the earlier free; both flags stay off.
        state.setStoneFixed(false);
        QVERIFY(!state.stoneFixed && !state.stoneFree);
        state.setStoneFree(true);
        state.setStoneFree(false);
        KV_COMPARE_JSON(state._buildConds().at("stone_mode"), Json("any"));
    }

    void interval()
    {
        QCOMPARE(SetupScreenState(stateJson(R"({"interval":6})"), "", {}, {}).interval, 6);
        // No lower limit applies on reading, so a negative interval is kept.
        QCOMPARE(SetupScreenState(stateJson(R"({"interval":-3})"), "", {}, {}).interval, -3);
        // A real falls back to 0 here, although max_games and the absences accept reals and cut
        // off the fraction.
        QCOMPARE(SetupScreenState(stateJson(R"({"interval":6.0})"), "", {}, {}).interval, 0);
        KV_COMPARE_JSON(SetupScreenState(stateJson(R"({"interval":6})"), "", {}, {})._buildConds().at("interval"), Json(6));
    }

    void absences_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("conds");
        QTest::addColumn<QList<qint64>>("absences");
        QTest::newRow("defaults") << "friendly" << QByteArray("{}") << QList<qint64>{3, 1, 5, 3, 1, 5};
        // Each number is first brought into 1 to 5: 9 becomes 5, the lowest 0 becomes 1 and -2
        // becomes 1.
        QTest::newRow("clamped") << "friendly" << QByteArray(R"({"absent_play":9,"absent_play_min":0,"absent_eg":-2})")
                                 << QList<qint64>{5, 1, 5, 1, 1, 5};
        // The value wins over its bound: the highest rises from 1 to 2 instead of the value
        // dropping to 1.
        QTest::newRow("highest widened") << "friendly" << QByteArray(R"({"absent_play":2,"absent_play_max":1})")
                                         << QList<qint64>{2, 1, 2, 3, 1, 5};
        // The same rule from the other side: the lowest comes down from 4 to 2 to take in the
        // value.
        QTest::newRow("lowest widened") << "free" << QByteArray(R"({"absent_eg":2,"absent_eg_min":4})")
                                        << QList<qint64>{3, 1, 5, 2, 2, 5};
        // 4.9 is cut to 4, not rounded to 5, and 1e300 ends at the upper limit of 5.
        QTest::newRow("reals truncated") << "free" << QByteArray(R"({"absent_play":4.9,"absent_eg_max":1e300})")
                                         << QList<qint64>{4, 1, 5, 3, 1, 5};
        QTest::newRow("texts ignored") << "free" << QByteArray(R"({"absent_play":"1","absent_eg":true})")
                                       << QList<qint64>{3, 1, 5, 3, 1, 5};
        // In a ranking room the map has no say, and all six numbers are 1.
        QTest::newRow("ranking fixed at one") << "ranking" << QByteArray(R"({"absent_play":4,"absent_eg_max":5})")
                                              << QList<qint64>{1, 1, 1, 1, 1, 1};
    }
    void absences()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, conds);
        QFETCH(QList<qint64>, absences);
        const SetupScreenState state(kvjson::parse(QByteArrayView(conds)), "メール", std::nullopt, kind);
        QCOMPARE(absencesOf(state), absences);
        const Json out = state._buildConds();
        // Writing must not alter what reading has already put in range. The extra parentheses keep
        // the preprocessor from splitting the braced list at its commas.
        QCOMPARE((QList<qint64>{out.at("absent_play").get<qint64>(), out.at("absent_play_min").get<qint64>(),
                                out.at("absent_play_max").get<qint64>(), out.at("absent_eg").get<qint64>(),
                                out.at("absent_eg_min").get<qint64>(), out.at("absent_eg_max").get<qint64>()}),
                 absences);
    }

    void rankingChoicesAndResets()
    {
        SetupScreenState state(Json::object(), "ルカノランキング戦", std::nullopt, QStringLiteral("ranking"));
        QCOMPARE(state._absentDays(), QList<qint64>{1});
        // A ranking room does not take the longer mail byoyomi, so its 19-line default keeps 30
        // where mail rooms have 60.
        QVERIFY(!state._mailByo());
        QCOMPARE(state.boardDefault(19).byoyomi, 30);
        state.absentPlay = 3;  // whatever the state holds, the result says 1 day
        KV_COMPARE_JSON(state._buildConds().at("absent_play"), Json(1));
        // The reset leads to the ranking values, not to the 3 within 1 to 5 that other mail rooms
        // start from.
        state.resetAbsentPlay();
        QCOMPARE(absencesOf(state), (QList<qint64>{1, 1, 1, 1, 1, 1}));
    }

    void choosingAnAbsenceWidensItsRange()
    {
        SetupScreenState state(Json::object(), "交遊メール対局", std::nullopt, QStringLiteral("friendly"));
        state.absentPlayMin = 2;
        state.absentPlayMax = 3;
        // 5 is above the highest of 3, so the highest moves up to 5 and the lowest stays at 2.
        state.chooseAbsentPlay(5);
        QCOMPARE((QList<qint64>{state.absentPlay, state.absentPlayMin, state.absentPlayMax}), (QList<qint64>{5, 2, 5}));
        // 1 already lies within the default range of 1 to 5, so only the value changes.
        state.chooseAbsentEg(1);
        QCOMPARE((QList<qint64>{state.absentEg, state.absentEgMin, state.absentEgMax}), (QList<qint64>{1, 1, 5}));
    }

    void mailTimeLimit_data()
    {
        QTest::addColumn<int>("limitChoice");
        QTest::addColumn<int>("timeChoice");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("mode");
        // An unlimited choice replaces the method, and the mode comes from the limit as well: 2
        // gives prefer, although timeChoice 1 designates.
        QTest::newRow("unlimited preferred, nhk designated") << 2 << 1 << "unlimited" << "prefer";
        QTest::newRow("unlimited preferred, mochi preferred") << 2 << 2 << "unlimited" << "prefer";
        QTest::newRow("unlimited designated") << 0 << 3 << "unlimited" << "designate";
        // When the limit applies, timeChoice supplies just the method. Its 3 gives nhk, while its
        // prefer gives way to the designate of limitChoice 1.
        QTest::newRow("limited designated, nhk preferred") << 1 << 3 << "nhk" << "designate";
        QTest::newRow("limited preferred, mochi") << 3 << 0 << "mochi" << "prefer";
    }
    void mailTimeLimit()
    {
        QFETCH(int, limitChoice);
        QFETCH(int, timeChoice);
        QFETCH(QString, method);
        QFETCH(QString, mode);
        SetupScreenState state(Json::object(), "交遊メール対局", std::nullopt, QStringLiteral("friendly"));
        state.limitChoice = limitChoice;
        state.timeChoice = timeChoice;
        const Json out = state._buildConds();
        QCOMPARE(kvjson::toQString(out.at("time_method").get<std::string>()), method);
        QCOMPARE(kvjson::toQString(out.at("time_mode").get<std::string>()), mode);
    }

    void lobbyTimeChoice()
    {
        SetupScreenState state(Json::object(), "自由対局室", std::nullopt, std::nullopt);
        state.limitChoice = 0;  // not a mail room: the limit has no say
        state.timeChoice = 3;
        const Json out = state._buildConds();
        // Outside mail rooms both texts come from timeChoice, so 3 gives nhk with prefer. The
        // limit of 0 would have written unlimited in a mail room.
        KV_COMPARE_JSON(out.at("time_method"), Json("nhk"));
        KV_COMPARE_JSON(out.at("time_mode"), Json("prefer"));
        QVERIFY(!out.contains("max_games"));
        QVERIFY(!out.contains("absent_play"));
        QCOMPARE(out.size(), std::size_t(37));
    }

    void theMailLobbyBehavesAsAMailRoom()
    {
        const SetupScreenState state(setup_screen::defaultSetupConds(), "メール対局室", std::nullopt, std::nullopt);
        QVERIFY(state._isMailRoom());
        QVERIFY(state._mailByo());
        QVERIFY(!state._isFreeMailRoom());
        // The defaults passed in were made without mail, so the 60 comes from the room and not
        // from the map.
        QCOMPARE(state.boardDefault(9).byoyomi, 60);
        const Json out = state._buildConds();
        // The defaults hold no max_games but do name a method, which gives the 30 of a mail room
        // that is not free.
        KV_COMPARE_JSON(out.at("max_games"), Json(30));
        QStringList tail;
        // Starts behind the 37 keys shared with the plain defaults, so it needs a map at least
        // that long. The mail keys must follow them in this order.
        for (auto it = std::next(out.begin(), 37); it != out.end(); ++it)
            tail << QString::fromStdString(it.key());
        QCOMPARE(tail, QStringList({"max_games", "absent_play", "absent_play_min", "absent_play_max", "absent_eg",
                                    "absent_eg_min", "absent_eg_max"}));
    }

    void defaultsComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rank");
        QTest::addColumn<bool>("mail");
        QTest::newRow("lobby") << "自由対局室" << "" << 0 << false;
        // The defaults already say regular and designate, so what an official room enforces
        // changes nothing here.
        QTest::newRow("official lobby, rank 100") << "公式対局室" << "" << 100 << false;
        // mail has to match the room: the defaults then carry byoyomi 60, the same value the room
        // uses for its own boards.
        QTest::newRow("friendly, rank 50") << "交遊メール対局" << "friendly" << 50 << true;
        QTest::newRow("free, rank 120") << "自由メール対局" << "free" << 120 << true;
    }
    void defaultsComeBackUnchanged()
    {
        QFETCH(QString, room);
        QFETCH(QString, kind);
        QFETCH(int, rank);
        QFETCH(bool, mail);
        const std::optional<int> rankNumber = rank ? std::optional<int>(rank) : std::nullopt;
        // The same rank goes to the defaults and to the state.
        const Json defaults = setup_screen::defaultSetupConds({.rank = rankNumber, .mail = mail});
        const Json out = SetupScreenState(defaults, room, rankNumber, kindOf(kind))._buildConds();
        // A mail room adds its own keys at the end. Copying just the first 37 in order leaves a
        // map that can be compared with the defaults byte for byte.
        Json head = Json::object();
        for (auto it = out.begin(); it != std::next(out.begin(), 37); ++it)
            head[it.key()] = *it;
        QCOMPARE(kvjson::dumpBytes(head), kvjson::dumpBytes(defaults));
    }

    void resetCurrentTab()
    {
        SetupScreenState state(stateJson(R"({"size_priority":[13],"time_method":"nhk","interval":5,)"
                                         R"("stone_mode":"free","handicap_mode":"free","b9":{"range":2}})"),
                               "自由対局室", 120, std::nullopt);
        // Range 2 comes from b9 in the map and differs from the nine-line default, so it shows
        // later whether that board was reset.
        QCOMPARE(state.cfg9.range, 2);
        // resetSizes goes to 19, 13, 9 whatever the rank, while resetting the basic tab restores
        // the order of rank 120, which starts with 9.
        state.resetSizes();
        QCOMPARE(sizesOf(state), (QList<int>{19, 13, 9}));
        state._resetCurrentTab();
        QCOMPARE(sizesOf(state), (QList<int>{9, 13, 19}));
        QCOMPARE(state.timeChoice, 0);
        QCOMPARE(state.handiChoice, 0);
        QCOMPARE(state.interval, 0);
        QVERIFY(!state.stoneFree);
        // The reset sets 30 even in this lobby, where reading a map gives 1.
        QCOMPARE(state.maxGames, 30);
        QCOMPARE(state.cfg9.range, 2);  // the basic tab leaves the boards alone

        // Tab 3 holds the nine-line board. Changing the 19-line range first shows that the reset
        // does not reach the other boards.
        state.tab = 3;
        state.cfg19.range = 5;
        state._resetCurrentTab();
        QVERIFY(state.cfg9 == setup_screen::mailBoardDefault(9, false));
        QCOMPARE(state.cfg19.range, 5);
    }

    void boardsReadFromTheirObjectsOnly()
    {
        const SetupScreenState state(
            stateJson(R"({"think_time":10,"b19":{"think_time":25,"handi_desired":9,"range":20},"b13":"x","b9":null})"),
            "交遊メール対局", std::nullopt, QStringLiteral("friendly"));
        // The flat think_time 10 is passed over in favour of the 25 in b19.
        QCOMPARE(state.cfg19.thinkTime, 25);
        // b19 gives no minimum, and the default of 30 would lie above 25, so it comes down to the
        // value.
        QCOMPARE(state.cfg19.thinkTimeMin, 25);
        QCOMPARE(state.cfg19.handiDesired, 6);  // fitted to the stones of range 20
        // A text or a null in place of a board object leaves that board at its default, here the
        // mail one because the room is friendly.
        QVERIFY(state.cfg13 == setup_screen::mailBoardDefault(13, true));
        QVERIFY(state.cfg9 == setup_screen::mailBoardDefault(9, true));
    }

    void brokenMapsReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("conds");
        QTest::newRow("list") << QByteArray("[1,2,3]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("text") << QByteArray("\"x\"");
        // The text does not parse. The state must take the resulting value like an empty map,
        // without an exception on the way.
        QTest::newRow("discarded") << QByteArray("{broken");
        // Each key holds a type its reader cannot use, such as "19" for size or true for
        // stone_mode. One reader that converted instead of falling back could change the output.
        QTest::newRow("every key of the wrong kind")
            << QByteArray(R"({"size":"19","size_mode":[],"size_priority":{},"time_method":null,"time_mode":3,)"
                          R"("handicap_mode":{},"handicap_pref":1,"all_even_komi":"6","stone_mode":true,)"
                          R"("interval":"3","max_games":[],"absent_play":{},"b19":[],"b13":1,"b9":"x"})");
    }
    void brokenMapsReadAsDefaults()
    {
        QFETCH(QByteArray, conds);
        const SetupScreenState state(kvjson::parse(QByteArrayView(conds)), "交遊メール対局", std::nullopt, QStringLiteral("friendly"));
        const SetupScreenState fresh(Json::object(), "交遊メール対局", std::nullopt, QStringLiteral("friendly"));
        // A state made from an empty object serves as the measure, so the defaults need not be
        // listed again. The board check after it ties the result to known mail values.
        QCOMPARE(kvjson::dumpBytes(state._buildConds()), kvjson::dumpBytes(fresh._buildConds()));
        QVERIFY(state.cfg19 == setup_screen::mailBoardDefault(19, true));
    }
};

KORVANE_TEST(TestSetupScreenState)
#include "test_setup_screen_state.moc"
