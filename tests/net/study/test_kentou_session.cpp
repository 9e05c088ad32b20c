/*
 * Checks how a KentouSession is built from a JSON snapshot, how it puts the moves of the game and
 * its variations into one sequence, and how it plays moves out on a board. The tables pair an
 * input with its expected result, mostly as short text, and the test functions bring the real
 * result into the same form. The helpers write that text and make input: numbered moves, and long
 * lists that go past the limits. Load reads some values leniently and refuses the whole snapshot
 * for others, and the rows fix which is which.
 */
#include "net/study/kentou_session.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Points as "x,y" joined by semicolons in list order; an empty list gives an empty text.
QString sessionPoints(const QList<Pt>& points)
{
    QStringList out;
    for (const Pt& p : points)
        out << u"%1,%2"_s.arg(p.x).arg(p.y);
    return out.join(u';');
}

// Everything a load gives, in one line: "size black white moves comments tree counter",
// the tree as "id<parent@fromMove:moves'comment" in the order the nodes were added.
QString sessionSummary(const KentouSession& s)
{
    QStringList comments;
    // Relies on the map being walked in number order: the keys -1, 3, 4 and 12 are expected in
    // that order, not in the order of the snapshot.
    for (auto it = s.comments.cbegin(); it != s.comments.cend(); ++it)
        comments << u"%1=%2"_s.arg(it.key()).arg(it.value());
    QStringList tree;
    for (const RefNode* n : s.tree.nodes()) {
        // The root has no parent and is left out, so a tree without lines gives ().
        if (!n->parent())
            continue;
        QString node = n->id() + u'<' + n->parent()->id();
        // Asks whether a value is there, not whether it is zero, so @0 or @-2 is shown and differs
        // from a missing from-move.
        if (n->fromMove)
            node += u'@' + QString::number(*n->fromMove);
        if (!n->moves.isEmpty())
            node += u':' + QString::number(n->moves.size());
        if (!n->comment.isEmpty())
            node += u'\'' + n->comment;
        tree << node;
    }
    // Each arg call fills the lowest numbers still open, and a call with two texts fills two at
    // once, so the calls must stay in the order of the places.
    return u"%1 [%2] [%3] %4 {%5} (%6) %7"_s.arg(s.size)
        .arg(sessionPoints(s.setupBlack), sessionPoints(s.setupWhite))
        .arg(s.moves.size())
        .arg(comments.join(u','), tree.join(u' '))
        .arg(s.tree.counter());
}

// A move of the numbered point of a 19-line board, so every move of a line is its own.
Json sessionMove(int i)
{
    // The colour alternates, with B for even numbers, and the point is counted along the rows: 20
    // gives ["B",1,1] and 39 gives ["W",1,2]. The numbers 0 to 360 each give a point of their own.
    return Json::array({i % 2 ? "W" : "B", i % 19, i / 19});
}

// The moves numbered first to first + count - 1; a count of 0 gives an empty list.
QList<Json> sessionMoves(int first, int count)
{
    QList<Json> moves;
    for (int i = first; i < first + count; ++i)
        moves << sessionMove(i);
    return moves;
}

// A board of rows of ".", "X" (black) and "O" (white), joined by "/".
QString sessionBoard(const QList<int>& board, int size)
{
    QString out;
    for (qsizetype i = 0; i < board.size(); ++i) {
        // A slash goes before each cell that starts a row, except the first. Cell i is column i %
        // size of row i / size, so size must not be 0 unless the board is empty.
        if (i > 0 && i % size == 0)
            out += u'/';
        out += board[i] == 1 ? u'X' : board[i] == 2 ? u'O' : u'.';
    }
    return out;
}

// JSON text of a list that repeats one item. The items used below are valid on their own, so it is
// the length of the list that makes the load fail.
QByteArray sessionRepeated(const char* item, int count)
{
    QByteArrayList items;
    for (int i = 0; i < count; ++i)
        items << item;
    return '[' + items.join(',') + ']';
}

}  // namespace

class TestKentouSession : public QObject {
    Q_OBJECT
private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QString>("summary");  // empty: the load fails
        QTest::newRow("empty map") << QByteArray("{}") << u"19 [] [] 0 {} () 0"_s;
        // The third number of [6,6,0] and the unknown key are ignored, and entries without
        // coordinates, even an empty list, count as moves.
        QTest::newRow("game") << QByteArray(R"({"size":9,"setup_black":[[2,2],[6,6,0]],"setup_white":[[4,4]],)"
                                            R"("moves":[["B",3,3],["W"],[]],"other":1})")
                              << u"9 [2,2;6,6] [4,4] 3 {} () 0"_s;
        QTest::newRow("nulls read as missing")
            << QByteArray(R"({"size":null,"setup_black":null,"moves":null,"comments":null,"ref_tree":{"nodes":null}})")
            << u"19 [] [] 0 {} () 0"_s;
        // Size is read from text with spaces around it, loses its fraction, and becomes 19 when
        // the text is no number. A readable size outside 2 to 25 is not replaced by 19 but fails
        // the load, as the rows further down show.
        QTest::newRow("size read leniently") << QByteArray(R"({"size":" 13 "})") << u"13 [] [] 0 {} () 0"_s;
        QTest::newRow("size truncated") << QByteArray(R"({"size":9.7})") << u"9 [] [] 0 {} () 0"_s;
        QTest::newRow("unreadable size takes 19") << QByteArray(R"({"size":"abc"})") << u"19 [] [] 0 {} () 0"_s;
        QTest::newRow("smallest board") << QByteArray(R"({"size":2})") << u"2 [] [] 0 {} () 0"_s;
        QTest::newRow("largest board") << QByteArray(R"({"size":25})") << u"25 [] [] 0 {} () 0"_s;
        // Keys are read as whole numbers, so "+4" becomes 4. A null becomes an empty text and the
        // number 5 the text "5".
        QTest::newRow("comments") << QByteArray(R"({"comments":{"3":"いい手","-1":"","12":5,"+4":null}})")
                                  << u"19 [] [] 0 {-1=,3=いい手,4=,12=5} () 0"_s;
        // A node without an id takes the next one, and a node without a parent hangs under R. The
        // second node can name v1 because the first has just been given that id.
        QTest::newRow("ids issued in list order")
            << QByteArray(R"({"ref_tree":{"nodes":[{},{"parent":"v1","moves":[["B",1,1]]},{"comment":"案"}]}})")
            << u"19 [] [] 0 {} (v1<R v2<v1:1 v3<R'案) 3"_s;
        // Nodes are added in list order, so v2 finds no v1 yet and is dropped without failing the
        // load. The dropped nodes use up no number: the counter ends at 1, from v1 alone.
        QTest::newRow("a node before its parent is lost")
            << QByteArray(R"({"ref_tree":{"nodes":[{"id":"v2","parent":"v1"},{"id":"v1"},{"parent":"zz"}]}})")
            << u"19 [] [] 0 {} (v1<R) 1"_s;
        // The given v7 moves the counter from 1 to 7, so the third node becomes v8 and later ids
        // cannot meet one already in use.
        QTest::newRow("v7 raises the counter")
            << QByteArray(R"({"ref_tree":{"nodes":[{},{"id":"v7"},{}]}})") << u"19 [] [] 0 {} (v1<R v7<R v8<R) 8"_s;
        QTest::newRow("v07 counts as 7") << QByteArray(R"({"ref_tree":{"nodes":[{"id":"v07"},{}]}})")
                                         << u"19 [] [] 0 {} (v07<R v8<R) 8"_s;
        QTest::newRow("x1 leaves the counter") << QByteArray(R"({"ref_tree":{"nodes":[{"id":"x1"},{}]}})")
                                               << u"19 [] [] 0 {} (x1<R v1<R) 1"_s;
        // Text that holds a number is read, while "x" and 1e30 leave the node without a from-move.
        // The -2 is kept as it is, and variationSequence holds it to the line later.
        QTest::newRow("from_move read leniently")
            << QByteArray(R"({"ref_tree":{"nodes":[{"from_move":"30"},{"from_move":"x"},{"from_move":-2},)"
                          R"({"from_move":1e30}]}})")
            << u"19 [] [] 0 {} (v1<R@30 v2<R v3<R@-2 v4<R) 4"_s;

        // An empty summary stands for a failed load. No loaded session can give one, since
        // sessionSummary writes its brackets even when there is nothing to show.
        const auto fails = [](const char* name, const QByteArray& snapshot) {
            QTest::newRow(name) << snapshot << QString();
        };
        fails("not a map", "[]");
        fails("size 1", R"({"size":1})");
        fails("size 26", R"({"size":26})");
        // Unlike the unreadable "abc", a number too large to hold is refused, not replaced by 19.
        fails("size beyond 64 bits", R"({"size":1e300})");
        fails("size negative", R"({"size":"-19"})");
        fails("setup not a list", R"({"setup_black":{}})");
        fails("setup point not a list", R"({"setup_white":[3]})");
        fails("setup point short", R"({"setup_black":[[3]]})");
        // Setup coordinates are strict where size is lenient: a text is refused, and so is 4.0,
        // though its value is whole.
        fails("setup coordinate a text", R"({"setup_black":[[3,"4"]]})");
        fails("setup coordinate a real", R"({"setup_black":[[3,4.0]]})");
        // 4294967296 is 2 to the power 32 and would become 0, a point on the board, if it were cut
        // to 32 bits. The range has to be checked before the value is narrowed.
        fails("setup coordinate beyond an int", R"({"setup_black":[[3,4294967296]]})");
        fails("moves not a list", R"({"moves":"B"})");
        fails("move not a list", R"({"moves":[["B",1,1],"W"]})");
        fails("comments not a map", R"({"comments":[]})");
        fails("comment key not decimal", R"({"comments":{"x":"a"}})");
        fails("comment key a real", R"({"comments":{"1.5":"a"}})");
        fails("comment key beyond an int", R"({"comments":{"4294967296":"a"}})");
        fails("comment a list", R"({"comments":{"1":["a"]}})");
        fails("ref_tree not a map", R"({"ref_tree":[]})");
        fails("nodes not a list", R"({"ref_tree":{"nodes":{}}})");
        fails("node not a map", R"({"ref_tree":{"nodes":[1]}})");
        fails("id not a text", R"({"ref_tree":{"nodes":[{"id":7}]}})");
        fails("parent not a text", R"({"ref_tree":{"nodes":[{"parent":["R"]}]}})");
        // Stricter than the comments map, where a number is taken as text.
        fails("comment not a text", R"({"ref_tree":{"nodes":[{"comment":1}]}})");
        fails("node moves not a list", R"({"ref_tree":{"nodes":[{"moves":{}}]}})");
        // 626 is one more than the 25 × 25 = 625 points of the largest board. The stones all name
        // the same valid point, so it is their number that is refused.
        fails("too many setup stones", R"({"setup_black":)" + sessionRepeated("[0,0]", 626) + '}');
        fails("too many moves", R"({"moves":)" + sessionRepeated("[]", 2501) + '}');
        fails("too many lines", R"({"ref_tree":{"nodes":)" + sessionRepeated("{}", 4001) + "}}");
        fails("too long a comment", "{\"comments\":{\"1\":\"" + QByteArray(20001, 'a') + "\"}}");
        fails("too long an id", "{\"ref_tree\":{\"nodes\":[{\"id\":\"" + QByteArray(65, 'v') + "\"}]}}");
    }
    void load()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QString, summary);
        const std::optional<KentouSession> session = KentouSession::load(kvjson::parse(QByteArrayView(snapshot)));
        QCOMPARE(session ? sessionSummary(*session) : QString(), summary);
    }

    // Moves are kept as they came, with extra values and the case of the colour; making sense of
    // them is left to boardAt.
    void loadCopiesEntriesWhole()
    {
        const std::optional<KentouSession> session = KentouSession::load(kvjson::parse(
            QByteArrayView(R"({"moves":[["W",3,3,"extra"]],"ref_tree":{"nodes":[{"moves":[["b",1,2]]}]}})")));
        QVERIFY(session);
        QCOMPARE(kvjson::dumpBytes(session->moves.first()), QByteArray(R"(["W",3,3,"extra"])"));
        QCOMPARE(kvjson::dumpBytes(session->tree.node(u"v1"_s)->moves.first()), QByteArray(R"(["b",1,2])"));
    }

    void variationSequence_data()
    {
        QTest::addColumn<QString>("id");
        // Slices "line:count" of the game ("R", 40 moves) and of the lines' own moves
        // ("v1" 5 moves from 100, "v2" 3 moves from 200): "-" for none.
        QTest::addColumn<QStringList>("slices");
        QTest::addColumn<std::optional<int>>("fromV1");
        // A typed empty value. QTest checks the type of each cell against its column, and a bare
        // std::nullopt is not a std::optional<int>.
        const std::optional<int> none;
        QTest::newRow("R") << u"R"_s << QStringList{"R:40"} << std::optional(30);
        QTest::newRow("from move 30") << u"v1"_s << QStringList{"R:30", "v1:5"} << std::optional(30);
        // The from-move says how many moves of the parent line are kept, so a missing one keeps
        // the whole line and 0 keeps nothing. Values outside the line are held to it: -3 works as
        // 0, and 99 as the 40 moves there are.
        QTest::newRow("from move none") << u"v1"_s << QStringList{"R:40", "v1:5"} << none;
        QTest::newRow("from move 0") << u"v1"_s << QStringList{"v1:5"} << std::optional(0);
        QTest::newRow("from move below 0") << u"v1"_s << QStringList{"v1:5"} << std::optional(-3);
        QTest::newRow("from move beyond the line") << u"v1"_s << QStringList{"R:40", "v1:5"} << std::optional(99);
        // The from-move 2 of v2 counts v1's own moves, not those of the whole sequence: 30 of the
        // game, 2 of v1 and 3 of v2 make 35.
        QTest::newRow("nested") << u"v2"_s << QStringList{"R:30", "v1:2", "v2:3"} << std::optional(30);
        QTest::newRow("nested from move 0 keeps the prefix") << u"v2"_s << QStringList{"v1:2", "v2:3"}
                                                              << std::optional(0);
        QTest::newRow("unknown") << u"v9"_s << QStringList{"-"} << std::optional(30);
    }
    void variationSequence()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, slices);
        QFETCH(std::optional<int>, fromV1);
        KentouSession session(19, {}, {}, sessionMoves(0, 40));
        // The ids v1 and v2 follow from the order of these two calls. Moves are numbered from 0,
        // 100 and 200, so no move stands in two lines and a slice taken from the wrong one is
        // noticed.
        session.tree.addVariation(u"R"_s, sessionMoves(100, 5), fromV1);
        session.tree.addVariation(u"v1"_s, sessionMoves(200, 3), 2);
        const std::optional<QList<Json>> sequence = session.variationSequence(id);
        if (slices == QStringList{"-"}) {
            QVERIFY(!sequence);
            return;
        }
        QList<Json> expected;
        for (const QString& slice : slices) {
            const QStringList parts = slice.split(u':');
            const int first = parts[0] == u"R"_s ? 0 : parts[0] == u"v1"_s ? 100 : 200;
            expected << sessionMoves(first, parts[1].toInt());
        }
        QVERIFY(sequence);
        QCOMPARE(kvjson::dumpBytes(Json(*sequence)), kvjson::dumpBytes(Json(expected)));
    }

    // A sequence is a copy: changing it leaves the game alone.
    void sequenceOfTheGameIsACopy()
    {
        KentouSession session(19, {}, {}, sessionMoves(0, 3));
        QList<Json> sequence = *session.variationSequence(u"R"_s);
        sequence.clear();
        QCOMPARE(session.moves.size(), 3);
    }

    void boardAt_data()
    {
        QTest::addColumn<QByteArray>("moves");
        QTest::addColumn<QString>("board");
        // A ko left of the middle: black at (2,1) takes (1,1).
        const QString setup = u".XO../XO.O./.XO../...../....."_s;
        const QString taken = u".XO../X.XO./.XO../...../....."_s;
        QTest::newRow("setup only") << QByteArray("[]") << setup;
        QTest::newRow("a move") << QByteArray(R"([["B",4,4]])") << u".XO../XO.O./.XO../...../....X"_s;
        // The colour 2.0 counts as white like the whole number 2, and null plays black.
        QTest::newRow("white by W, w and 2; black otherwise")
            << QByteArray(R"([["W",0,4],["w",1,4],[2,2,4],[2.0,3,4],["X",4,4],["b",4,3],[null,0,3]])")
            << u".XO../XO.O./.XO../X...X/OOOOX"_s;
        QTest::newRow("occupied point skipped") << QByteArray(R"([["W",1,0]])") << setup;
        // Missing, null or text coordinates make a pass, and so does an entry that is not a list.
        QTest::newRow("passes leave the board") << QByteArray(R"([["B"],["W",4],["B",null,1],["W","1","1"],"x"])")
                                                << setup;
        QTest::newRow("capture") << QByteArray(R"([["B",2,1]])") << taken;
        // White at (1,1) would at once take back the stone at (2,1), which ko forbids. It is tried
        // twice because a refused move must not clear the ko point and let the second try through.
        QTest::newRow("ko retake skipped") << QByteArray(R"([["B",2,1],["W",1,1],["W",1,1]])") << taken;
        // After the pass White may play (1,1) and takes the black stone at (2,1), which brings the
        // setup back.
        QTest::newRow("a pass clears the ko point") << QByteArray(R"([["B",2,1],["W"],["W",1,1]])") << setup;
        // A move off the board is skipped without counting as a pass, so the ko point stays and
        // the last move is still refused. 4294967300 is 2 to the power 32 plus 4; cut to 32 bits
        // it would be 4 and land on the empty point (4,4).
        QTest::newRow("off the board skipped, ko kept")
            << QByteArray(R"([["B",2,1],["W",5,0],["W",-1,2],["W",4294967300,4],["W",2,18446744073709551615],)"
                          R"(["W",1,1]])")
            << taken;
        // White in the corner (0,4) has black on both neighbours, (0,3) and (1,4), and captures
        // neither, so the move is dropped.
        QTest::newRow("suicide skipped") << QByteArray(R"([["B",0,3],["B",1,4],["W",0,4]])")
                                         << u".XO../XO.O./.XO../X..../.X..."_s;
    }
    void boardAt()
    {
        QFETCH(QByteArray, moves);
        QFETCH(QString, board);
        // With setup points off the board, of which (5,3), (-1,4) and (7,0) would fall on
        // empty points of the flat board if they were placed.
        const QList<Pt> black{{1, 0}, {0, 1}, {1, 2}, {5, 3}, {-1, 4}};
        // With cells counted as y * 5 + x, (5,3) gives 20, the cell of (0,4); (-1,4) gives 19, the
        // cell of (4,3); and (7,0) gives 7, the cell of (2,1). The point (0,5) gives 25, one past
        // the last cell.
        const QList<Pt> white{{2, 0}, {1, 1}, {3, 1}, {2, 2}, {0, 5}, {7, 0}};
        // The session has no moves of its own, so the board comes from the setup and the list
        // handed to boardAt.
        KentouSession session(5, black, white, {});
        QList<Json> list;
        for (const Json& move : kvjson::parse(QByteArrayView(moves)))
            list << move;
        QCOMPARE(sessionBoard(session.boardAt(list), 5), board);
    }

    void noBoardForASizeNoBoardHas_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("26") << 26;
        QTest::newRow("-19") << -19;
    }
    void noBoardForASizeNoBoardHas()
    {
        QFETCH(int, size);
        // The constructor takes sizes that load would refuse, such as 1 and 26, so boardAt has to
        // check the size itself. It answers with an empty list even though there is a stone to
        // place.
        QVERIFY(KentouSession(size, {{0, 0}}, {}, {Json::array({"B", 0, 0})}).boardAt({}).isEmpty());
    }
};

KORVANE_TEST(TestKentouSession)
#include "test_kentou_session.moc"
