/*
 * Checks how a game's state and move list become review moves, record headers, post information
 * and saved record files. Most cases parse a small JSON text with stateWithFields, stop if that
 * fails, and put the result in a RecordsCase, whose facts() gives the functions under test their
 * input. Some tests then change the case in place and ask for facts again, so one fixture covers
 * both sides of a rule. Expected values are written out literally, so key order, null coordinates
 * and name order are part of what is checked.
 */
#include "net/game/game_room_records.h"
#include "support/game_state_json.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace game_room_records;

// The facts of one game, made from a state's fields and the session's moves.
struct RecordsCase {
    GameState state;
    QList<SgfMove> moves;
    // Empty means there is no setup board at all, which differs from a board holding only zeros.
    std::optional<QList<int>> setup;

    // The result points into this object instead of copying state, moves and setup, so the
    // RecordsCase must outlive it. Edits to those three show through the pointers, but size is
    // copied at the time of the call.
    GameFacts facts(const QString& roomName = {}) const
    {
        GameFacts f;
        f.state = &state;
        f.moves = &moves;
        f.setupBoard = &setup;
        // A fixed start time keeps results independent of the day the test runs.
        f.startedAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
        f.roomName = roomName;
        f.black = u"黒石"_s;
        f.white = u"白石"_s;
        f.gameId = u"77"_s;
        f.size = state.size;
        return f;
    }
};

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the slot it is named after.
class TestGameRoomRecords : public QObject {
    Q_OBJECT
private slots:
    // A colour-only archive entry is a pass; the session's moves win once there are any.
    void movesForReviewTakesArchiveUntilMoves()
    {
        // The empty third entry is kept as a black pass rather than dropped, so three entries give
        // three moves.
        const std::optional<GameState> s = stateWithFields(uR"({"archive_moves":[["B",2,3],["W"],[]]})"_s);
        QVERIFY(s);
        const QList<Json> archived = movesForReview({}, s->archiveMoves);
        QCOMPARE(kvjson::dump(Json(archived)),
                 std::string(R"([{"color":"B","x":2,"y":3},{"color":"W","x":null,"y":null},{"color":"B","x":null,"y":null}])"));
        // In a session move 1 is black and 2 is white, and -1, -1 is a pass that becomes null
        // coordinates. The three archive entries are passed too but must leave no trace in the
        // result.
        const QList<Json> own = movesForReview({{2, 4, 4}, {1, -1, -1}}, s->archiveMoves);
        QCOMPARE(kvjson::dump(Json(own)), std::string(R"([{"color":"W","x":4,"y":4},{"color":"B","x":null,"y":null}])"));
    }

    void reviewWays_data()
    {
        QTest::addColumn<bool>("observer");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("launch");
        QTest::addColumn<QString>("phase");
        QTest::newRow("observer during play") << true << false << int(ReviewLaunch::observe) << u"live"_s;
        QTest::newRow("observer after the end") << true << true << int(ReviewLaunch::postgameObserve) << u"post"_s;
        // Only an observer during play gets the live phase; a player reviewing mid-game already
        // has "post".
        QTest::newRow("player during play") << false << false << int(ReviewLaunch::ingame) << u"post"_s;
        QTest::newRow("player after the end") << false << true << int(ReviewLaunch::postgameSelf) << u"post"_s;
    }
    void reviewWays()
    {
        QFETCH(bool, observer);
        QFETCH(bool, finished);
        QFETCH(int, launch);
        QFETCH(QString, phase);
        const ReviewWay way = reviewWay(observer, finished);
        QCOMPARE(int(way.launch), launch);
        QCOMPARE(way.phase, phase);
    }

    void fixedStance_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("colour");
        // 0 is a real stance, so a missing one needs a value outside the range.
        QTest::addColumn<int>("expected");  // -1 none
        const QString lesson = uR"({"conds":{"review_stance":"lesson","lesson_pro":"black"}})"_s;
        QTest::newRow("teacher") << lesson << 1 << 0;
        QTest::newRow("student") << lesson << 2 << 2;
        QTest::newRow("observer of a lesson") << lesson << 0 << 2;
        // The lesson_pro entry alone fixes nothing: with this stance even the colour it names gets
        // none.
        QTest::newRow("kenkai") << uR"({"conds":{"review_stance":"kenkai","lesson_pro":"black"}})"_s << 1 << -1;
        QTest::newRow("no stance") << u"{}"_s << 1 << -1;
    }
    void fixedStance()
    {
        QFETCH(QString, fields);
        QFETCH(int, colour);
        QFETCH(int, expected);
        const std::optional<GameState> s = stateWithFields(fields);
        QVERIFY(s);
        // The qualifier is required, because inside the class the plain name finds the test slot
        // of the same name.
        const std::optional<int> stance = game_room_records::fixedStance(*s, 0, colour);
        QCOMPARE(stance.value_or(-1), expected);
    }

    // The header counts archive entries with a point while no move was seen; the AI
    // reference comes only with the end.
    void headerAndAiReference()
    {
        std::optional<GameState> s =
            stateWithFields(uR"({"status":"playing","room":2,"komi":6.5,"archive_moves":[["B",2,3],["W"],["B",null]]})"_s);
        QVERIFY(s);
        // One stone on the setup board must still give a handicap of 0.
        RecordsCase c{*s, {}, QList<int>(81, 0)};
        (*c.setup)[0] = 1;
        kentou_sgf::KtKifuHeader h = kifuHeaderOf(c.facts());
        QCOMPARE(h.roomLabel, u"交遊対局室"_s);
        QCOMPARE(h.moveCount, 1);
        QCOMPARE(h.handicap, 0);
        QVERIFY(!h.reText);
        QVERIFY(!aiRef(c.facts()));
        c.state.status = u"finished"_s;
        c.state.result = kvjson::parse(u"{\"winner\":\"black\",\"reason\":\"resign\"}"_s);
        // One point and one pass: the header counts 1 move, while the AI reference below keeps
        // both.
        c.moves = {{1, 2, 2}, {2, -1, -1}};
        h = kifuHeaderOf(c.facts());
        QCOMPARE(h.moveCount, 1);
        QVERIFY(h.reText);
        const std::optional<KvAiGameRef> ref = aiRef(c.facts());
        QVERIFY(ref);
        QCOMPARE(ref->gameId, u"77"_s);
        QCOMPARE(ref->kind, u"net"_s);
        QCOMPARE(ref->moves.size(), 2);
    }

    // The post's information map in its order; one setup stone is no handicap, two are.
    void postInformation()
    {
        const std::optional<GameState> s = stateWithFields(
            uR"({"komi":0.5,"time_method":" nhk ","result":{"winner":"white","reason":"resign"},
                 "players":{"black":{"name":"a","rank_label":"三段"}}})"_s);
        QVERIFY(s);
        // Two of the three moves have a point, so the information map must report 2.
        RecordsCase c{*s, {{1, 0, 0}, {2, -1, -1}, {1, 1, 1}}, QList<int>(81, 0)};
        (*c.setup)[3] = 1;
        Json info = kifuInfo(c.facts(u"自前の部屋"_s), u"2026-03-07"_s);
        QStringList keys;
        // Keys are collected in iteration order, so a Json type that sorted its keys would fail
        // the comparison below.
        for (auto it = info.begin(); it != info.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({u"event"_s, u"room"_s, u"date"_s, u"black"_s, u"black_rank"_s, u"white"_s,
                                    u"white_rank"_s, u"result"_s, u"komi"_s, u"handicap"_s, u"time_method"_s,
                                    u"moves"_s, u"size"_s}));
        QVERIFY(info["room"] == Json("自前の部屋"));
        QVERIFY(info["handicap"] == Json(0));
        QVERIFY(info["moves"] == Json(2));
        QVERIFY(info["time_method"] == Json("ＮＨＫ方式"));
        // The state names no white player, yet the key must be present with empty text.
        QVERIFY(info["white_rank"] == Json(""));
        QVERIFY(!info["result"].get<std::string>().empty());
        (*c.setup)[5] = 1;
        QVERIFY(kifuInfo(c.facts(), u"x"_s)["handicap"] == Json(2));
        QCOMPARE(timeMethodText(u"mochi"_s), u"持ち時間方式"_s);
        QCOMPARE(timeMethodText(u"other"_s), QString());
    }

    // The game record first, then white's figure and black's; end positions only in the
    // session's own save.
    void saveFilesInOrder()
    {
        const QString figure = uR"({"board":[0,1,2,0],"dead":[1],"inserted":[],"score":{"winner":"black","margin":2.5}})"_s;
        // arg replaces both %1 marks, so black and white share the same figure and only the file
        // names tell them apart.
        const std::optional<GameState> s = stateWithFields(
            uR"({"status":"finished","room":0,"endgame":{"three_set_figs":{"black":%1,"white":%1}}})"_s.arg(figure));
        QVERIFY(s && s->endgame);
        RecordsCase c{*s, {{1, 2, 2}}, std::nullopt};
        const QList<KifuFile> files = saveFiles(c.facts(), QDateTime::currentDateTime());
        QCOMPARE(files.size(), 3);
        QVERIFY(files[0].first.startsWith(u"白石_黒石_2026"_s));
        // Coordinates count from zero, so the move at 2, 2 is written with the third letter twice.
        QVERIFY(files[0].second.contains(u"B[cc]"_s));
        QVERIFY(files[1].first.endsWith(u"_白終局案"_s));
        QVERIFY(files[2].first.endsWith(u"_黒終局案"_s));
        // A named variable keeps the state alive while saveFiles reads it through the pointers.
        // Without moves or endgame figures there is still one file.
        RecordsCase none{*stateWithFields(u"{}"_s), {}, std::nullopt};
        QCOMPARE(saveFiles(none.facts(), QDateTime::currentDateTime()).size(), 1);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
KORVANE_TEST(TestGameRoomRecords)
#include "test_game_room_records.moc"
