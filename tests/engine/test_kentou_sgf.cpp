/*
 * Tests the writer that turns a study, meaning a main line plus a tree of variations, into SGF
 * text. Test data is written as compact JSON, which listOf and nodesOf turn into moves and
 * KtSgfNode values; tree then runs kentouSgf with everything else blank and cuts off the fixed
 * header, so expected strings hold just the moves. Variations name their parent by id, with R for
 * the main line, and the writer must order them, place them at their branch points and drop those
 * it cannot reach. Further slots cover figures, comments, setup stones, single moves, file names
 * and running time on long records.
 */
#include "engine/kentou_sgf.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kentou_sgf;

namespace {

// This opens the record's bracket without closing it, so an expected text ends with one more
// closing bracket than it opens. Size and komi are part of the text and must agree with the 19 and
// 6.5 passed to kentouSgf.
const QString kKentouHead = u"(;GM[1]FF[4]CA[UTF-8]AP[KorVaneGo]SZ[19]KM[6.5]"_s;

Json parsed(const QByteArray& text)
{
    const Json v = kvjson::parse(QByteArrayView(text));
    // Broken test data stops a debug build here; where Q_ASSERT is compiled out, the discarded
    // value is passed on.
    Q_ASSERT(!v.is_discarded());
    return v;
}

QList<Json> listOf(const QByteArray& text)
{
    const Json v = parsed(text);
    return QList<Json>(v.begin(), v.end());
}

// Variations written compactly as JSON: [{"id", "parent", "moves", "from", "comment"}].
QList<KtSgfNode> nodesOf(const QByteArray& text)
{
    QList<KtSgfNode> nodes;
    for (const Json& n : parsed(text)) {
        // A variation without a parent hangs from the main line. A missing "from" leaves fromMove
        // unset, which is not the same as 0: unset continues after the parent's last move, while 0
        // branches before its first.
        KtSgfNode node{kvjson::stringOr(n, "id"), kvjson::stringOr(n, "parent", u"R"_s), {}, {}, {}};
        if (const Json* moves = kvjson::member(n, "moves"))
            node.moves = QList<Json>(moves->begin(), moves->end());
        if (const Json* from = kvjson::member(n, "from"))
            node.fromMove = from->get<int>();
        if (const Json* comment = kvjson::member(n, "comment"))
            node.comment = kvjson::textForm(*comment);
        nodes.append(node);
    }
    return nodes;
}

// The study record without header, setup and root properties.
QString tree(const QList<Json>& moves, const QList<KtSgfNode>& nodes,
             const QMap<int, QString>& comments = {})
{
    // The arguments go by position: black's name, date, event, figures, game name, root text,
    // komi, comments, moves, variations, result, black and white setup stones, size and white's
    // name.
    const QString sgf = kentouSgf({}, {}, {}, {}, {}, {}, Json(6.5), comments, moves, nodes, {}, {},
                                  {}, 19, {});
    Q_ASSERT(sgf.startsWith(kKentouHead));
    return sgf.mid(kKentouHead.size());
}

}  // namespace

class TestKentouSgf : public QObject {
    Q_OBJECT
private slots:
    void branches_data()
    {
        QTest::addColumn<QByteArray>("moves");
        QTest::addColumn<QByteArray>("nodes");
        QTest::addColumn<QString>("expected");
        const QByteArray two = R"([["B",3,3],["W",15,15]])";
        // Coordinates become letters counted from a, so 3,3 is dd and 15,15 is pp. Where lines
        // part, each gets its own brackets, with the parent's own continuation first.
        QTest::newRow("branch after the first move")
            << two << QByteArray(R"([{"id":"v1","from":1,"moves":[["W",2,2]]}])")
            << u";B[dd](;W[pp])(;W[cc]))"_s;
        // Only one line continues from the end of the main line, so no brackets are opened and the
        // variation reads like more main line.
        QTest::newRow("single variation without branch point continues inline")
            << two << QByteArray(R"([{"id":"v1","moves":[["B",2,2]]}])")
            << u";B[dd];W[pp];B[cc])"_s;
        QTest::newRow("branch point past the end is held to the end")
            << two << QByteArray(R"([{"id":"v1","from":5,"moves":[["B",2,2]]}])")
            << u";B[dd];W[pp];B[cc])"_s;
        QTest::newRow("negative branch point is held to the start")
            << two << QByteArray(R"([{"id":"v1","from":-3,"moves":[["W",2,2]]}])")
            << u"(;B[dd];W[pp])(;W[cc]))"_s;
        // Plain text order would put v10 before v2. Ids made of v and digits go by number, giving
        // cc, aa, and the id x follows them.
        QTest::newRow("v2 before v10, other ids last")
            << QByteArray(R"([["B",3,3]])")
            << QByteArray(R"([{"id":"v10","from":0,"moves":[["B",0,0]]},)"
                          R"({"id":"x","from":0,"moves":[["B",1,1]]},)"
                          R"({"id":"v2","from":0,"moves":[["B",2,2]]}])")
            << u"(;B[dd])(;B[cc])(;B[aa])(;B[bb]))"_s;
        // Digits are padded with zeros to eight and then compared as text. The ten-digit
        // 0000000010 meets 00000002 and is smaller at the eighth digit, so it comes first although
        // its number is 10.
        QTest::newRow("numbers beyond eight digits sort as their padded text")
            << QByteArray(R"([["B",3,3]])")
            << QByteArray(R"([{"id":"v10","from":0,"moves":[["B",0,0]]},)"
                          R"({"id":"v0000000010","from":0,"moves":[["B",1,1]]},)"
                          R"({"id":"v2","from":0,"moves":[["B",2,2]]}])")
            << u"(;B[dd])(;B[bb])(;B[cc])(;B[aa]))"_s;
        // v7 and v007 both pad to 00000007, so the sort has to be stable to keep v7 ahead; v06 is
        // smaller and goes before them.
        QTest::newRow("leading zeros: the same number keeps the order given")
            << QByteArray(R"([["B",3,3]])")
            << QByteArray(R"([{"id":"v7","from":0,"moves":[["B",0,0]]},)"
                          R"({"id":"v007","from":0,"moves":[["B",1,1]]},)"
                          R"({"id":"v06","from":0,"moves":[["B",2,2]]}])")
            << u"(;B[dd])(;B[cc])(;B[aa])(;B[bb]))"_s;
        // In a Perl-style pattern a closing $ also matches before a final line feed, which would
        // let this id pass as v2 and sort ahead of v10. As another form it follows v10, and it
        // precedes x by text order.
        QTest::newRow("an id with a line feed after the digits is another form")
            << QByteArray(R"([["B",3,3]])")
            << QByteArray(R"([{"id":"x","from":0,"moves":[["B",1,1]]},)"
                          R"({"id":"v2\n","from":0,"moves":[["B",2,2]]},)"
                          R"({"id":"v10","from":0,"moves":[["B",0,0]]}])")
            << u"(;B[dd])(;B[aa])(;B[cc])(;B[bb]))"_s;
        // The branch point of a nested variation counts within its parent's own moves: v2 leaves
        // v1 after W[cc], not after the first move of the game.
        QTest::newRow("nested variation")
            << two
            << QByteArray(R"([{"id":"v1","from":1,"moves":[["W",2,2],["B",4,4]]},)"
                          R"({"id":"v2","parent":"v1","from":1,"moves":[["B",5,5]]}])")
            << u";B[dd](;W[pp])(;W[cc](;B[ee])(;B[ff])))"_s;
        QTest::newRow("unknown parent left out with its children")
            << two
            << QByteArray(R"([{"id":"v1","parent":"v9","from":1,"moves":[["W",2,2]]},)"
                          R"({"id":"v2","parent":"v1","moves":[["B",5,5]]}])")
            << u";B[dd];W[pp])"_s;
        // v1 and v2 name each other and v3 names itself, so none of them can be reached from R. A
        // walk up the parent links would not end here.
        QTest::newRow("cycles left out, the rest written")
            << two
            << QByteArray(R"([{"id":"v1","parent":"v2","moves":[["W",2,2]]},)"
                          R"({"id":"v2","parent":"v1","moves":[["B",5,5]]},)"
                          R"({"id":"v3","parent":"v3","moves":[["B",6,6]]},)"
                          R"({"id":"v4","from":1,"moves":[["W",7,7]]}])")
            << u";B[dd](;W[pp])(;W[hh]))"_s;
        // The first v1 is kept and the second ignored. R is reserved for the main line, so a
        // variation with that id must not replace it.
        QTest::newRow("repeated, empty and main-line ids passed over")
            << QByteArray(R"([["B",3,3]])")
            << QByteArray(R"([{"id":"v1","moves":[["W",0,0]]},)"
                          R"({"id":"v1","moves":[["W",1,1]]},)"
                          R"({"id":"R","moves":[["W",2,2]]},)"
                          R"({"id":"","moves":[["W",3,3]]}])")
            << u";B[dd];W[aa])"_s;
        QTest::newRow("variation without moves or children left out")
            << QByteArray(R"([["B",3,3]])") << QByteArray(R"([{"id":"v1","from":0,"moves":[]}])")
            << u";B[dd])"_s;
        // v1 has nothing to write, so v2 and v3 take its place beside the main line. A bracket
        // with no move in it would give two opening brackets in a row, and SGF needs a node after
        // each one.
        QTest::newRow("variation without moves hands on its children, never (( ")
            << QByteArray(R"([["B",3,3]])")
            << QByteArray(R"([{"id":"v1","from":0,"moves":[]},)"
                          R"({"id":"v2","parent":"v1","moves":[["B",0,0]]},)"
                          R"({"id":"v3","parent":"v1","moves":[["B",1,1]]}])")
            << u"(;B[dd])(;B[aa])(;B[bb]))"_s;
        QTest::newRow("empty main line with two variations")
            << QByteArray("[]")
            << QByteArray(R"([{"id":"v1","moves":[["B",0,0]]},)"
                          R"({"id":"v2","moves":[["B",1,1]]}])")
            << u"(;B[aa])(;B[bb]))"_s;
        // The colour decides whether a move is written, the coordinates whether it has a point. B,
        // b and 1 are black, and W, w and 2 white; x, 3 and an empty list write nothing. Points
        // that are off the board, missing or not whole-number typed, such as 2.0, become passes.
        QTest::newRow("study move forms")
            << QByteArray(R"([["B",-1,-1],["w",19,0],[1,2.0,3],[2],["b",1,1],[],["x",1,1],[3,1,1]])")
            << QByteArray("[]") << u";B[];W[];B[];W[];B[bb])"_s;
    }
    void branches()
    {
        QFETCH(QByteArray, moves);
        QFETCH(QByteArray, nodes);
        QFETCH(QString, expected);
        QCOMPARE(tree(listOf(moves), nodesOf(nodes)), expected);
    }

    // A move that writes nothing keeps the numbering, so comments stay on their moves.
    void invalidMoveKeepsNumbering()
    {
        // Comments are keyed by position in the given list, starting at 1. The second move has
        // colour 3 and is dropped together with its comment, yet "third" still belongs to W[ff];
        // counting only written moves would lose it.
        QCOMPARE(tree(listOf(R"([["B",3,3],[3,4,4],["W",5,5]])"), {},
                      {{2, u"on the dropped move"_s}, {3, u"third"_s}}),
                 u";B[dd];W[ff]C[third])"_s);
    }

    void figuresAndComments()
    {
        QMap<QString, KtSgfFigure> figures;
        figures[u"R:0"_s].marks[u"MA"_s] = {0};
        figures[u"R:1"_s].labels[1] = u"A"_s;
        figures[u"v1"_s].marks[u"TR"_s] = {2};
        figures[u"R:2"_s].marks[u"SQ"_s] = {};  // empty: writes nothing
        const QList<KtSgfNode> nodes = nodesOf(
            "[{\"id\":\"v1\",\"from\":1,\"moves\":[[\"W\",2,2],[\"B\",4,4]],\"comment\":\"v]c\"}]");
        const QString sgf = kentouSgf(
            u"A"_s, u"2026-10-28"_s, u"コルヴァン　公式対局室"_s, figures, u"公式対局室 検討"_s,
            u"info"_s, Json(6.5), {{0, u"c0"_s}, {2, u"c2"_s}}, listOf(R"([["B",3,3],["W",15,15]])"),
            nodes, u"B+R"_s, {}, {}, 19, u"B"_s);
        // The root text and comment 0 share one C property, joined by a line feed. The variation's
        // mark and comment go on its last move, B[ee], and the closing bracket inside the comment
        // is escaped so that it does not end the property.
        QCOMPARE(sgf, kKentouHead + u"EV[コルヴァン　公式対局室]GN[公式対局室 検討]PB[A]PW[B]"
                              "DT[2026-10-28]RE[B+R]MA[aa]C[info\nc0];B[dd]LB[ba:A]"
                              "(;W[pp]C[c2])(;W[cc];B[ee]TR[ca]C[v\\]c]))"_s);
    }

    void setupStones_data()
    {
        QTest::addColumn<QByteArray>("black");
        QTest::addColumn<QByteArray>("white");
        QTest::addColumn<QString>("props");
        // HA counts the stones that are written, not the entries given: three of the five are off
        // the board or incomplete, which leaves 2. With a single black stone, as in the next row,
        // HA is left out.
        QTest::newRow("two black stones")
            << QByteArray("[[3,3],[15,15],[19,0],[1],[-1,2]]") << QByteArray("[[0,0]]")
            << u"HA[2]AB[dd][pp]AW[aa]"_s;
        QTest::newRow("one black stone") << QByteArray("[[3,3],[3.0,4]]") << QByteArray("[]")
                                         << u"AB[dd]"_s;
        QTest::newRow("none on the board") << QByteArray("[[20,20]]") << QByteArray("[[\"a\",1]]")
                                           << QString();
    }
    void setupStones()
    {
        QFETCH(QByteArray, black);
        QFETCH(QByteArray, white);
        QFETCH(QString, props);
        QCOMPARE(kentouSgf({}, {}, {}, {}, {}, {}, Json(6.5), {}, {}, {}, {}, listOf(black),
                           listOf(white), 19, {}),
                 kKentouHead + props + u')');
    }

    // A long chain of variations, each continuing the last, stays one line.
    void longChainOfVariations()
    {
        QList<KtSgfNode> nodes;
        // Each variation names the one before it as parent and has no branch point, so parent
        // links run 2000 deep while no position has more than one continuation.
        for (int i = 1; i <= 2000; ++i)
            nodes.append({u"v%1"_s.arg(i), i == 1 ? u"R"_s : u"v%1"_s.arg(i - 1),
                          {Json::array({i % 2 ? "B" : "W", i % 19, i / 19 % 19})}, {}, {}});
        const QString body = tree({}, nodes);
        QCOMPARE(body.count(u';'), 2000);
        QVERIFY(!body.contains(u'('));
    }

    // A variation at every move of a long main line: the writer's time grows with the
    // length of the record (against the same record at a quarter of the length), and the
    // text is exactly the nested form.
    void variationAtEveryMove()
    {
        constexpr int kMoves = 20'000;
        const auto point = [](int i) { return u"%1%2"_s.arg(QChar(u'a' + i % 19)).arg(QChar(u'a' + i / 19 % 19)); };
        const auto record = [](int count, QList<Json>& moves, QList<KtSgfNode>& nodes) {
            for (int i = 0; i < count; ++i) {
                const char* colour = i % 2 ? "W" : "B";
                // Move i and variation i have the same colour because they are two choices for the
                // same turn; the variation branches after i moves, just before main move i is
                // played.
                moves.append(Json::array({colour, i % 19, i / 19 % 19}));
                nodes.append({u"v%1"_s.arg(i), u"R"_s, {Json::array({colour, (i + 7) % 19, (i + 3) % 19})}, i, {}});
            }
        };
        QList<Json> moves;
        QList<KtSgfNode> nodes;
        record(kMoves, moves, nodes);
        QList<Json> quarterMoves;
        QList<KtSgfNode> quarterNodes;
        record(kMoves / 4, quarterMoves, quarterNodes);
        QString expected;
        for (int i = 0; i < kMoves; ++i)
            expected += u"(;"_s + QLatin1String(i % 2 ? "W" : "B") + u'[' + point(i) + u']';
        // Brackets close from the inside out, so the variations appear in reverse order after the
        // whole main line. Each move adds 7 characters going in and 9 coming out, which makes
        // 320,001 with the final bracket.
        for (int i = kMoves - 1; i >= 0; --i)
            expected += u")(;"_s + QLatin1String(i % 2 ? "W" : "B") + u'[' + QChar(u'a' + (i + 7) % 19)
                + QChar(u'a' + (i + 3) % 19) + u"])"_s;
        expected += u')';

        Yardstick::keepFreedMemory();
        Yardstick time("the same record at a quarter of the length", Yardstick::kQuarterSize);
        QString body = tree(moves, nodes);
        // More samples than usual: the whole record spills out of the processor's caches and
        // its quarter does not, so a machine busy with memory stretches the whole alone
        // (4.5 times the quarter quiet, up to 7 loaded, against 16 for a writer gone
        // quadratic), and one stretched sample moves a median of three.
        for (int sample = 0; sample < 7; ++sample) {
            // The quarter and the whole are timed in turn within each round, so a change in the
            // machine's load falls on both.
            time.yardstick(Yardstick::cpuMs([&] { tree(quarterMoves, quarterNodes); }));
            time.work(Yardstick::cpuMs([&] { body = tree(moves, nodes); }));
        }
        QVERIFY2(time.holds(), time.figures());
        // The sizes are compared first because they give a readable failure; QVERIFY then checks
        // the text without printing it.
        QCOMPARE(body.size(), expected.size());
        QVERIFY(body == expected);
    }

    void figureIsEmpty()
    {
        KtSgfFigure figure;
        QVERIFY(figure.isEmpty());
        // A mark key with no cells still counts as empty, so testing whether the map has entries
        // would not be enough.
        figure.marks[u"MA"_s] = {};
        QVERIFY(figure.isEmpty());
        figure.marks[u"CR"_s] = {3};
        QVERIFY(!figure.isEmpty());
        KtSgfFigure labelled;
        labelled.labels[0] = u"A"_s;
        QVERIFY(!labelled.isEmpty());
    }

    void moveNode_data()
    {
        QTest::addColumn<QByteArray>("move");
        QTest::addColumn<std::optional<QString>>("node");
        // A pass is still a move and gives a node with empty brackets, while nullopt means that no
        // node is written at all. Points off the board count as passes.
        QTest::newRow("black") << QByteArray(R"(["B",3,15])") << std::optional(u";B[dp]"_s);
        QTest::newRow("white as 2") << QByteArray("[2,0,18]") << std::optional(u";W[as]"_s);
        QTest::newRow("pass") << QByteArray(R"(["B",-1,-1])") << std::optional(u";B[]"_s);
        QTest::newRow("off the board") << QByteArray(R"(["W",19,3])") << std::optional(u";W[]"_s);
        QTest::newRow("empty") << QByteArray("[]") << std::optional<QString>();
        QTest::newRow("colour 3") << QByteArray("[3,1,1]") << std::optional<QString>();
        QTest::newRow("not a list") << QByteArray(R"({"c":"B"})") << std::optional<QString>();
    }
    void moveNode()
    {
        QFETCH(QByteArray, move);
        QFETCH(std::optional<QString>, node);
        QCOMPARE(ktMoveSgf(parsed(move), 19), node);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << u" 公式対局室 "_s << u"公式対局室_検討_2026_1028_0905"_s;
        // The title is an ideographic space and a plain one. Trimming leaves nothing, so the
        // underscore after the title must go as well, or the name would start with it.
        QTest::newRow("blank title") << u"　 "_s << u"検討_2026_1028_0905"_s;
    }
    void fileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(kentouSgfName(QDateTime(QDate(2026, 10, 28), QTime(9, 5)), title), name);
    }
};

KORVANE_TEST(TestKentouSgf)
#include "test_kentou_sgf.moc"
