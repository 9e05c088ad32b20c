/*
 * Checks how a game is turned into the texts of a community post: the record, the title and the
 * body. Records are built from a flat board, from moves with an optional starting position, or
 * from two stone lists, and all share the same notation. Title and body are made from names and
 * game info that may be blank, missing or of the wrong type, and are then cut to a fixed number of
 * code points.
 */
#include "net/community/web_goban_client.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/json/json.h"

#include <QTest>

using namespace web_goban_client;

namespace {


// Cells lie row by row at x + size * y, so on 19x19 the point (2, 3) is cell 2 + 19 * 3 = 59. The
// value 0 is empty, 1 black and 2 white. Points must lie on the board, as nothing checks them.
QList<int> boardWith(int size, const QList<std::pair<Pt, int>>& stones)
{
    QList<int> board(size * size, 0);
    for (const auto& [p, colour] : stones)
        board[p.x + size * p.y] = colour;
    return board;
}

// Repeats a whole string, which kFace needs: it takes two UTF-16 units, and QString(n, char)
// repeats only one.
QString repeated(const QString& unit, int times)
{
    return unit.repeated(times);
}

}  // namespace

class TestWebGobanClient : public QObject {
    Q_OBJECT
private slots:
    void kifuFromBoard_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("board");
        QTest::addColumn<QString>("kifu");
        QTest::newRow("empty 9x9") << 9 << boardWith(9, {}) << ";SZ[9]";
        // A point is written as column then row, with "a" for 0: (2, 3) becomes "cd".
        QTest::newRow("one of each") << 19 << boardWith(19, {{{2, 3}, 1}, {{3, 2}, 2}}) << ";SZ[19]AB[cd]AW[dc]";
        // Stones come out in cell order, not in the order given: (1, 0) is cell 1 and precedes (0,
        // 1), cell 19.
        QTest::newRow("index order, far corner")
            << 19 << boardWith(19, {{{18, 18}, 2}, {{0, 1}, 1}, {{1, 0}, 1}}) << ";SZ[19]AB[ba][ab]AW[ss]";
        // Values other than 1 and 2 are skipped, and a colour without stones leaves out its whole
        // property.
        QTest::newRow("white only, other values empty") << 9 << boardWith(9, {{{4, 4}, 2}, {{0, 0}, 3}, {{1, 1}, -1}})
                                                         << ";SZ[9]AW[ee]";
        // Only 2 of 81 cells are there. Cell 1 is still read as (1, 0), "ba".
        QTest::newRow("short board read as far as it goes") << 9 << QList<int>{0, 1} << ";SZ[9]AB[ba]";
        // With size 0 a cell number can't be turned into column and row, so the stones are left
        // out.
        QTest::newRow("no size") << 0 << QList<int>{1, 2} << ";SZ[0]";
    }
    void kifuFromBoard()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, board);
        QFETCH(QString, kifu);
        QCOMPARE(tavloKifuFromBoard(size, board), kifu);
    }

    void kifuFromGame_data()
    {
        QTest::addColumn<QList<TavloMove>>("moves");
        QTest::addColumn<bool>("withSetup");
        QTest::addColumn<QString>("kifu");
        // A move without a point is a pass and is written as "zz".
        const QList<TavloMove> moves{{QStringLiteral("B"), Pt{15, 3}}, {QStringLiteral("W"), std::nullopt}};
        QTest::newRow("moves and a pass") << moves << false << ";SZ[19];B[pd];W[zz]";
        QTest::newRow("setup, then moves") << moves << true << ";SZ[19]AB[dd][pp];B[pd];W[zz]";
        QTest::newRow("setup alone") << QList<TavloMove>() << true << ";SZ[19]AB[dd][pp]";
        // The colour comes from the move itself; White may start, and nothing enforces
        // alternation.
        QTest::newRow("colour as given") << QList<TavloMove>{{QStringLiteral("W"), Pt{16, 3}}} << false
                                         << ";SZ[19];W[qd]";
    }
    void kifuFromGame()
    {
        QFETCH(QList<TavloMove>, moves);
        QFETCH(bool, withSetup);
        QFETCH(QString, kifu);
        const std::optional<QList<int>> setup =
            withSetup ? std::optional(boardWith(19, {{{3, 3}, 1}, {{15, 15}, 1}})) : std::nullopt;
        QCOMPARE(tavloKifuFromGame(19, moves, setup), kifu);
    }

    void kifuOfStoneLists()
    {
        QCOMPARE(tavloKifu({{0, 0}, {18, 0}}, {{0, 18}}, 19), QStringLiteral(";SZ[19]AB[aa][sa]AW[as]"));
    }

    // A title holds at most 25 code points. The separator takes 3 and a suffix its length plus 2
    // for the brackets; the names share the rest. The longer name is shortened first, and on a tie
    // black gives way first.
    void title_data()
    {
        QTest::addColumn<QString>("black");
        QTest::addColumn<QString>("white");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("title");
        QTest::newRow("names and date fit") << " 山田 " << "佐藤" << " 2024/05/01 " << "山田 対 佐藤（2024/05/01）";
        // Blank names get a default, and a blank suffix drops its brackets too.
        QTest::newRow("blank names, no suffix") << "  " << "" << "\u3000" << "名無し 対 名無し";
        QTest::newRow("twelve and twelve: black first, then white")
            << "あいうえおかきくけこさし" << "たちつてとなにぬねのはひ" << ""
            << "あいうえおかきくけこさ 対 たちつてとなにぬねのは";
        // Room for names is 25 - 3 = 22. The short white name keeps its 2, so black is cut from 30
        // to 20.
        QTest::newRow("long black against a short white")
            << repeated(QStringLiteral("黒"), 30) << "佐藤" << "" << repeated(QStringLiteral("黒"), 20) + " 対 佐藤";
        QTest::newRow("long white against a short black")
            << "山" << repeated(QStringLiteral("白"), 30) << "" << "山 対 " + repeated(QStringLiteral("白"), 21);
        // The suffix takes 7, leaving 25 - 3 - 7 = 15 for the names. 15 is odd, and black gives up
        // the extra one: 7 and 8.
        QTest::newRow("odd room: black one shorter")
            << repeated(QStringLiteral("黒"), 12) << repeated(QStringLiteral("白"), 12) << "12345"
            << repeated(QStringLiteral("黒"), 7) + " 対 " + repeated(QStringLiteral("白"), 8) + "（12345）";
        QTest::newRow("suffix leaves room 2") << "山田" << "佐藤" << repeated(QStringLiteral("x"), 18)
                                              << "山 対 佐（" + repeated(QStringLiteral("x"), 18) + "）";
        // Brackets, suffix and separator alone need 23 + 3 = 26, so shortening names can't help.
        // The names stay whole and the finished title is cut: 8 characters up to the bracket plus
        // 17 of the suffix.
        QTest::newRow("suffix of 21: whole text cut")
            << "山田" << "佐藤" << repeated(QStringLiteral("x"), 21)
            << "山田 対 佐藤（" + repeated(QStringLiteral("x"), 17);
        QTest::newRow("code points, pairs kept whole")
            << repeated(kFace, 24) << "佐藤" << "" << repeated(kFace, 20) + " 対 佐藤";
        QTest::newRow("pairs that fit stay") << repeated(kFace, 20) << "佐藤" << ""
                                             << repeated(kFace, 20) + " 対 佐藤";
    }
    void title()
    {
        QFETCH(QString, black);
        QFETCH(QString, white);
        QFETCH(QString, suffix);
        QFETCH(QString, title);
        QCOMPARE(kvPostTitle(black, white, suffix), title);
    }

    // Parts within a line are joined by an ideographic space. Missing parts leave no gap, lines
    // without parts disappear, and a blank line separates the info from the note only when both
    // exist.
    void body_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("body");

        QTest::newRow("whole game")
            << QByteArray(R"({"event":"第一回大会","room":"公式対局室","date":"2024/05/01","size":19,"komi":6.5,)"
                          R"("handicap":0,"time_method":"持ち時間30分","black":"山田","black_rank":"5段",)"
                          R"("white":"佐藤","white_rank":"4段","result":"黒中押し勝ち","moves":212})")
            << " 良い碁でした "
            << "第一回大会　公式対局室\n2024/05/01　19路　コミ 6.5　置石 なし　持ち時間30分\n"
               "黒：山田（5段）\n白：佐藤（4段）\n結果：黒中押し勝ち（212手）\n\n良い碁でした";
        QTest::newRow("no info, no note") << QByteArray("{}") << " " << "";
        QTest::newRow("no info, a note") << QByteArray("{}") << " よろしく " << "よろしく";
        QTest::newRow("info not a map") << QByteArray("[1,2]") << "" << "";
        // Handicaps 0 and 1 both read as none.
        QTest::newRow("handicap 1") << QByteArray(R"({"handicap":1})") << "" << "置石 なし";
        QTest::newRow("handicap 4 as text") << QByteArray(R"({"handicap":" 4 "})") << "" << "置石 4子";
        // A boolean must not pass for the number 1, which would print a handicap of none.
        QTest::newRow("handicap true is missing") << QByteArray(R"({"handicap":true,"date":"d"})") << "" << "d";
        QTest::newRow("komi 6.50") << QByteArray(R"({"komi":6.50})") << "" << "コミ 6.5";
        QTest::newRow("komi 7.0") << QByteArray(R"({"komi":7.0})") << "" << "コミ 7";
        QTest::newRow("komi 0.75") << QByteArray(R"({"komi":0.75})") << "" << "コミ 0.75";
        QTest::newRow("komi as text") << QByteArray(R"({"komi":"6.50"})") << "" << "コミ 6.5";
        QTest::newRow("komi -0.0") << QByteArray(R"({"komi":-0.0})") << "" << "コミ 0";
        QTest::newRow("komi not a number") << QByteArray(R"({"komi":"six","date":"d"})") << "" << "d";
        QTest::newRow("real size") << QByteArray(R"({"size":13.0})") << "" << "13路";
        QTest::newRow("size as text") << QByteArray(R"({"size":"9"})") << "" << "9路";
        // Whole-number fields accept a real like 13.0 only as a JSON number, not as text. Komi is
        // looser and takes "6.50" as well.
        QTest::newRow("real as text is missing") << QByteArray(R"({"size":"13.5","moves":"212.0","date":"d"})") << ""
                                                 << "d";
        QTest::newRow("moves only") << QByteArray(R"({"moves":212})") << "" << "212手";
        QTest::newRow("result only") << QByteArray(R"({"result":"白3目半勝ち"})") << "" << "結果：白3目半勝ち";
        // A rank is shown only beside a name, so black's line vanishes altogether.
        QTest::newRow("rank without a name") << QByteArray(R"({"black_rank":"5段","white":"佐藤"})") << ""
                                             << "白：佐藤";
        QTest::newRow("blank and null count as missing")
            << QByteArray(R"({"event":"  ","room":"交遊対局室","date":null})") << "" << "交遊対局室";
        QTest::newRow("numbers in their text form") << QByteArray(R"({"event":2024})") << "" << "2024";
        QTest::newRow("lists and maps count as missing")
            << QByteArray(R"({"event":{"name":"大会"},"room":["公式対局室"],"black":{},"result":[],"date":"d"})") << ""
            << "d";
    }
    void body()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, note);
        QFETCH(QString, body);
        const Json parsed = kvjson::parse(QByteArrayView(info));
        // Stops a row whose JSON is itself broken, before it could be taken for info without
        // fields.
        QVERIFY(!parsed.is_discarded());
        QCOMPARE(kvPostBody(parsed, note), body);
    }

    void bodyCutByCodePoints()
    {
        const Json info = kvjson::parse(QByteArrayView(R"({"date":"2024/05/01"})"));
        // The limit is 1000 code points for the whole body: the date and two line breaks take 12,
        // which leaves 988 for the note.
        QCOMPARE(kvPostBody(info, repeated(kFace, 1100)), QStringLiteral("2024/05/01\n\n") + repeated(kFace, 988));
        // Exactly 1000 code points stay uncut, although they are 2000 UTF-16 units.
        QCOMPARE(kvPostBody(Json::object(), repeated(kFace, 1000)), repeated(kFace, 1000));
        QCOMPARE(kvPostBody(Json::object()), QString());
    }
};

KORVANE_TEST(TestWebGobanClient)
#include "test_web_goban_client.moc"
