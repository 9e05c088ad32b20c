/*
 * Checks the SGF text that SgfWriter builds for games, positions and end figures, and the
 * EndFigure values that go into the last of these. Most cases compare the full text, so the order
 * of the properties is part of what they fix. Where escaping matters, the written record is read
 * back with a small tokenizer defined here, and one test sends a whole record through SgfReader.
 * JSON inputs are parsed from text so that integers, reals and nulls reach the code with their
 * types intact.
 */
#include "engine/end_figure.h"
#include "engine/sgf_reader.h"
#include "engine/sgf_writer.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Labels = QMap<int, QString>;
using Marks = QMap<QString, QList<int>>;

// The beginning that the expected records share. It leaves the bracket open; a complete record
// ends with ")", while the text from header() does not.
const QString kSgfHead = u"(;GM[1]FF[4]CA[UTF-8]AP[KorVaneGo]"_s;

// A small SGF tokenizer that honours escapes, unlike the program's pattern reader: what
// another program would see in the written text.
struct Prop {
    QString id;
    QStringList values;
};
using Node = QList<Prop>;

// Splits a record into nodes, properties and values. A semicolon has to come before the first
// bracket, since values are added to the last node. Brackets of variations are ignored, so
// branches would end up in one flat list.
QList<Node> tokenize(const QString& sgf)
{
    QList<Node> nodes;
    QString id;
    // True once the current name has its first value. The next capital then starts a new name;
    // until then capitals are joined, as in A and B for AB.
    bool idDone = true;
    for (qsizetype i = 0; i < sgf.size(); ++i) {
        const QChar c = sgf[i];
        if (c == u';') {
            nodes.append(Node{});
        } else if (c >= u'A' && c <= u'Z') {
            id = idDone ? QString(c) : id + c;
            idDone = false;
        } else if (c == u'[') {
            QString value;
            for (++i; i < sgf.size() && sgf[i] != u']'; ++i) {
                // Drops the backslash and takes the next character as it is, so an escaped bracket
                // does not end the value.
                if (sgf[i] == u'\\')
                    ++i;
                // A backslash at the very end of the text leaves nothing to take.
                if (i < sgf.size())
                    value += sgf[i];
            }
            // The first bracket after a name opens a new property. Further brackets add to the
            // same one, so AB[cc][gg] is one property with two values.
            if (!idDone)
                nodes.last().append(Prop{id, {}});
            nodes.last().last().values.append(value);
            idDone = true;
        }
    }
    return nodes;
}

// Returns the values of the first property with this name, or an empty list if the node has none.
QStringList valuesOf(const Node& node, const QString& id)
{
    for (const Prop& p : node)
        if (p.id == id)
            return p.values;
    return {};
}

bool hasProp(const QList<Node>& nodes, const QString& id)
{
    for (const Node& node : nodes)
        for (const Prop& p : node)
            if (p.id == id)
                return true;
    return false;
}

// Takes any JSON despite its name; one test passes a list.
Json object(const char* text)
{
    return kvjson::parse(QByteArrayView(text, qstrlen(text)));
}

}  // namespace

class TestSgfWriter : public QObject {
    Q_OBJECT
private slots:
    void gameRecordExactText()
    {
        const QString re = SgfWriter::resultSgf(object(R"({"reason":"resign","winner":"black"})"));
        // The two empty texts leave no property behind. Column 3 and row 15 are written as "dp",
        // and the pass as an empty value.
        const QString sgf = SgfWriter::gameSgf(u"A"_s, u"2026-10-28"_s, {}, {}, Json(6.5),
                                               {{1, 3, 15}, {2, -1, -1}}, re, 19, u"B"_s);
        QCOMPARE(sgf, u"(;GM[1]FF[4]CA[UTF-8]AP[KorVaneGo]SZ[19]KM[6.5]PB[A]PW[B]"
                      "DT[2026-10-28]RE[B+R];B[dp];W[])"_s);
    }

    // The komi is written in the form it has as JSON, so 0.0 does not become 0, and null leaves KM
    // out.
    void header_data()
    {
        QTest::addColumn<QByteArray>("komi");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("gameName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer komi") << QByteArray("6") << QString() << QString()
                                      << kSgfHead + u"SZ[9]KM[6]"_s;
        QTest::newRow("whole real komi") << QByteArray("0.0") << QString() << QString()
                                         << kSgfHead + u"SZ[9]KM[0.0]"_s;
        QTest::newRow("no komi, no KM") << QByteArray("null") << QString() << QString()
                                        << kSgfHead + u"SZ[9]"_s;
        // Colons are escaped as well as brackets. With no game name, the event fills both EV and
        // GN.
        QTest::newRow("event escaped, also as name")
            << QByteArray("6.5") << u"X]:Y"_s << QString()
            << kSgfHead + uR"(SZ[9]KM[6.5]EV[X\]\:Y]GN[X\]\:Y])"_s;
        // A game name replaces the event in GN alone; EV keeps the event.
        QTest::newRow("game name over the event")
            << QByteArray("6.5") << u"コルヴァン　公式対局室"_s << u"公式対局室 検討"_s
            << kSgfHead + u"SZ[9]KM[6.5]EV[コルヴァン　公式対局室]GN[公式対局室 検討]"_s;
    }
    void header()
    {
        QFETCH(QByteArray, komi);
        QFETCH(QString, event);
        QFETCH(QString, gameName);
        QFETCH(QString, expected);
        QCOMPARE(SgfWriter::header(9, kvjson::parse(QByteArrayView(komi)), {}, {}, {}, event, {},
                                   gameName),
                 expected);
    }

    // Names, dates and results are simple texts: a "]" or "\" in them stays inside the value.
    void simpleTextsAreEscaped()
    {
        // Written as it is, the black name would close PB and go on as a setup stone at aa, and
        // the backslash at the end of the white name would swallow the bracket that closes PW.
        const QString sgf = SgfWriter::gameSgf(u"x]AB[aa"_s, uR"(2026\10)"_s, {}, {}, Json(6.5),
                                               {{1, 3, 3}}, u"B+]"_s, 19, uR"(w\)"_s);
        const QList<Node> nodes = tokenize(sgf);
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(valuesOf(nodes[0], u"PB"_s), QStringList{u"x]AB[aa"_s});
        QCOMPARE(valuesOf(nodes[0], u"PW"_s), QStringList{uR"(w\)"_s});
        QCOMPARE(valuesOf(nodes[0], u"DT"_s), QStringList{uR"(2026\10)"_s});
        QCOMPARE(valuesOf(nodes[0], u"RE"_s), QStringList{u"B+]"_s});
        QVERIFY(!hasProp(nodes, u"AB"_s));
        QCOMPARE(valuesOf(nodes[1], u"B"_s), QStringList{u"dd"_s});
    }

    void setupBoard_data()
    {
        QTest::addColumn<QList<int>>("stones");  // index, colour, index, colour...
        QTest::addColumn<QString>("props");
        // Index 60 on 9 lines is 6 + 9 × 6, column and row 6, hence gg. HA is written from two
        // black stones on.
        QTest::newRow("one black stone, no HA") << QList<int>{60, 1} << u"AB[gg]"_s;
        QTest::newRow("two black stones") << QList<int>{20, 1, 60, 1} << u"HA[2]AB[cc][gg]"_s;
        // The stones are given as 80, 1, 9 but come out by index: ba, then ii. Value 3 on index 9
        // is neither colour and is left out.
        QTest::newRow("white only, in index order")
            << QList<int>{80, 2, 1, 2, 9, 3} << u"AW[ba][ii]"_s;
        QTest::newRow("empty board") << QList<int>{} << QString();
    }
    void setupBoard()
    {
        QFETCH(QList<int>, stones);
        QFETCH(QString, props);
        QList<int> board(81, 0);
        // Takes the list in pairs; the bound keeps an odd entry at the end from being read past.
        for (qsizetype i = 0; i + 1 < stones.size(); i += 2)
            board[stones[i]] = stones[i + 1];
        const QString sgf = SgfWriter::gameSgf({}, {}, {}, u"a:b]"_s, Json(0), {{2, 4, 4}}, {}, 9,
                                               {}, board);
        // The comment belongs to the first node, after the setup and before the first move. Empty
        // names, date and result add nothing.
        QCOMPARE(sgf, kSgfHead + u"SZ[9]KM[0]"_s + props + uR"(C[a\:b\]];W[ee]))"_s);
    }

    // Board, moves and texts must come back equal. On 13 lines the setup is black at dd and jj and
    // white at ga, with 2, -1 and 12 among the move coordinates to cover a pass and the far edge.
    void roundTripThroughTheReader()
    {
        QList<int> board(169, 0);
        board[3 + 13 * 3] = 1;
        board[9 + 13 * 9] = 1;
        board[6] = 2;
        const QList<SgfMove> moves{{2, 2, 10}, {1, -1, -1}, {2, 12, 0}};
        const QString sgf = SgfWriter::gameSgf(u"黒の人"_s, u"2026-10-28"_s, u"コルヴァン"_s,
                                               u"一行目\n二行目"_s, Json(0.5), moves, u"W+0.5"_s,
                                               13, u"白の人"_s, board);
        const SgfGame g = SgfReader::parse(sgf);
        QCOMPARE(g.size, 13);
        QCOMPARE(kvjson::dumpBytes(g.komi), QByteArray("0.5"));
        QCOMPARE(g.black, std::optional(u"黒の人"_s));
        QCOMPARE(g.white, std::optional(u"白の人"_s));
        QCOMPARE(g.reText, std::optional(u"W+0.5"_s));
        QCOMPARE(g.setupStones, std::optional(board));
        QCOMPARE(g.moves, moves);
        QCOMPARE(g.comment, std::optional(u"一行目\n二行目"_s));
    }

    // Unlike a game record, a position with two black stones gets no HA. The info text goes first
    // in C, with the comment on a new line below it; both are escaped.
    void positionRecord()
    {
        QList<int> board(9 * 9, 0);
        board[0] = 1;
        board[1] = 2;
        board[2] = 1;
        const QString head = kSgfHead + u"SZ[9]KM[6.5]EV[ev]GN[ev]PB[A]PW[B]DT[2026-10-28]RE[B+R]"_s;
        QCOMPARE(SgfWriter::positionSgf(u"A"_s, board, u"2026-10-28"_s, Json(6.5), u"B+R"_s, 9,
                                        u"B"_s, u"comment"_s, u"ev"_s, u"info:1"_s,
                                        {{u"TR"_s, {40}}}),
                 head + uR"(AB[aa][ca]AW[ba]TR[ee]C[info\:1
comment]))"_s);
        // With comment, info and marks all empty, C is left out altogether.
        QCOMPARE(SgfWriter::positionSgf(u"A"_s, board, u"2026-10-28"_s, Json(6.5), u"B+R"_s, 9,
                                        u"B"_s, {}, u"ev"_s),
                 head + u"AB[aa][ca]AW[ba])"_s);
    }

    void marksAndLabels_data()
    {
        QTest::addColumn<Labels>("labels");
        QTest::addColumn<Marks>("marks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << Labels{} << Marks{} << QString();
        // Index 4 is ea and 3 is da. The order of the kinds decides, not the order in the input,
        // so ea is written once, under MA.
        QTest::newRow("a point under MA and SQ is written under MA")
            << Labels{} << Marks{{u"SQ"_s, {4, 3}}, {u"MA"_s, {4}}}
            << u"MA[ea]SQ[da]"_s;
        // Index 20 is 2 + 9 × 2, cc. It has a label and so is missing from CR, where 21, dc,
        // remains. The empty label on 5 is not written.
        QTest::newRow("a labelled point only under LB")
            << Labels{{20, u"A"_s}, {0, u"※"_s}, {5, QString()}}
            << Marks{{u"CR"_s, {20, 21}}}
            << u"CR[dc]LB[aa:※][cc:A]"_s;
        // Valid indexes run from 0 to 80 on 9 lines, so -1 and 81 go and the repeated 80 is
        // written once. The colon of the label is escaped because a plain one separates point and
        // text in LB.
        QTest::newRow("off the board dropped, label escaped")
            << Labels{{81, u"x"_s}, {1, u"a:b"_s}}
            << Marks{{u"TR"_s, {-1, 81, 80, 80}}}
            << uR"(TR[ii]LB[ba:a\:b])"_s;
    }
    void marksAndLabels()
    {
        QFETCH(Labels, labels);
        QFETCH(Marks, marks);
        QFETCH(QString, expected);
        QCOMPARE(SgfWriter::marksSgf(labels, marks, 9), expected);
    }

    // The reason can settle the result before the winner is looked at. Otherwise the winner gives
    // B or W, followed by a letter for the reason, by the margin, or by nothing.
    void resultSgf_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("re");
        QTest::newRow("resign") << QByteArray(R"({"reason":"投了","winner":"white"})") << u"W+R"_s;
        QTest::newRow("timeout") << QByteArray(R"({"reason":"timeout","winner":"black"})") << u"B+T"_s;
        QTest::newRow("disconnect") << QByteArray(R"({"reason":"回線切れ","winner":"black"})") << u"B+F"_s;
        QTest::newRow("judge without margin") << QByteArray(R"({"reason":"judge","winner":"white"})") << u"W+"_s;
        QTest::newRow("draw") << QByteArray(R"({"winner":"draw"})") << u"0"_s;
        QTest::newRow("no winner") << QByteArray(R"({"reason":"勝敗預かり"})") << u"?"_s;
        QTest::newRow("null winner") << QByteArray(R"({"reason":"count","winner":null})") << u"?"_s;
        // A winner is named, but an expired game is still Void.
        QTest::newRow("expired before winner") << QByteArray(R"({"reason":"expired","winner":"black"})") << u"Void"_s;
        QTest::newRow("uchikake") << QByteArray(R"({"reason":"打ち掛け"})") << u"Void"_s;
        QTest::newRow("real margin") << QByteArray(R"({"reason":"count","winner":"black","margin":6.5})") << u"B+6.5"_s;
        // No reason is needed for a margin to be written.
        QTest::newRow("integer margin") << QByteArray(R"({"winner":"white","margin":3})") << u"W+3"_s;
        QTest::newRow("margin as text is no margin") << QByteArray(R"({"winner":"white","margin":"3"})") << u"W+"_s;
        QTest::newRow("not a map") << QByteArray(R"([1,2])") << u"?"_s;
    }
    void resultSgf()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, re);
        QCOMPARE(SgfWriter::resultSgf(kvjson::parse(QByteArrayView(result))), re);
    }

    void coordinates()
    {
        QCOMPARE(SgfWriter::coord(0, 0), u"aa"_s);
        QCOMPARE(SgfWriter::coord(3, 15), u"dp"_s);
        QCOMPARE(SgfWriter::coord(19, 19), u"tt"_s);
        // A coordinate that would wrap round to "]" cannot break the record.
        QCOMPARE(SgfWriter::coord(0x10000 + u']' - u'a', 0), QString());
        const QString sgf = SgfWriter::gameSgf({}, {}, {}, {}, Json(6.5),
                                               {{1, 0x10000 + u']' - u'a', 0}}, {}, 19, {});
        // In a move such a coordinate leaves the value empty, which is the form of a pass.
        QVERIFY(sgf.endsWith(u";B[])"_s));
    }

    // The board holds one point in each row because a figure with an empty board is refused. A
    // whole real margin is shown without its fraction: 3.0 gives 3.
    void endFigureResultText_data()
    {
        QTest::addColumn<QByteArray>("figure");
        QTest::addColumn<QString>("text");
        QTest::newRow("white, whole real margin")
            << QByteArray(R"({"board":[0],"score":{"winner":"white","margin":3.0}})") << u"白3目勝"_s;
        QTest::newRow("black, half margin")
            << QByteArray(R"({"board":[0],"score":{"winner":"black","margin":6.5}})") << u"黒6.5目勝"_s;
        QTest::newRow("white, half a point")
            << QByteArray(R"({"board":[0],"score":{"winner":"white","margin":0.5}})") << u"白0.5目勝"_s;
        QTest::newRow("black, whole integer margin")
            << QByteArray(R"({"board":[0],"score":{"winner":"black","margin":12}})") << u"黒12目勝"_s;
        // The winner is enough for a win text; the place of the number stays empty.
        QTest::newRow("black, no margin")
            << QByteArray(R"({"board":[0],"score":{"winner":"black"}})") << u"黒目勝"_s;
        // Without a winner the text is 持碁, and the margin of 2 is not used.
        QTest::newRow("no winner") << QByteArray(R"({"board":[0],"score":{"winner":null,"margin":2}})") << u"持碁"_s;
        QTest::newRow("winner not a text, margin not a number")
            << QByteArray(R"({"board":[0],"score":{"winner":1,"margin":"5"}})") << u"持碁"_s;
        QTest::newRow("no score") << QByteArray(R"({"board":[0]})") << u"持碁"_s;
    }
    void endFigureResultText()
    {
        QFETCH(QByteArray, figure);
        QFETCH(QString, text);
        const auto f = EndFigure::fromJson(kvjson::parse(QByteArrayView(figure)));
        QVERIFY(f);
        QCOMPARE(f->resultText(), text);
    }

    void endFigureFromJson()
    {
        // Entries that are no numbers are skipped and reals are cut to integers: 2.9 gives 2 and
        // 4.5 gives 4. The value -1e300 does not fit an int and is dropped. "inserted" is no list
        // and reads as empty, while the figure itself stays valid.
        const auto f = EndFigure::fromJson(object(
            R"({"board":[1,"2",2.9,null,-1e300],"dead":[3,"x",4.5],"inserted":"none","seki":[1]})"));
        QVERIFY(f);
        QCOMPARE(f->board, (QList<int>{1, 2}));
        QCOMPARE(f->dead, (QList<int>{3, 4}));
        QCOMPARE(f->inserted, QList<int>{});
        QCOMPARE(f->winner, std::optional<QString>());
        QVERIFY(f->margin.is_null());

        // These are refused as a whole: an empty board, a board that is a text, a list around the
        // object, and null.
        QVERIFY(!EndFigure::fromJson(object(R"({"board":[]})")));
        QVERIFY(!EndFigure::fromJson(object(R"({"board":"1,2"})")));
        QVERIFY(!EndFigure::fromJson(object(R"([{"board":[1]}])")));
        QVERIFY(!EndFigure::fromJson(Json()));
    }

    void endFigureRecord()
    {
        QList<int> board(81, 0);
        board[0] = 1;
        board[1] = 2;
        // The fields are filled by position: board, dead, inserted, winner, margin. A field added
        // between them would shift the rest.
        EndFigure figure{board, {1}, {40}, u"white"_s, Json(3.0)};
        const QString sgf = SgfWriter::endFigureSgf(u"A"_s, u"2026-10-28"_s, u"ev"_s, figure,
                                                    u"info"_s, Json(6.5), u"W+3.0"_s, 9, u"B"_s);
        // The dead point 1 becomes MA[ba] and the inserted point 40 becomes SQ[ee]. The result
        // text follows the info on its own line with the margin as 3, while RE keeps the given
        // W+3.0.
        QCOMPARE(sgf, kSgfHead + u"SZ[9]KM[6.5]EV[ev]GN[ev]PB[A]PW[B]DT[2026-10-28]RE[W+3.0]"
                              "AB[aa]AW[ba]MA[ba]SQ[ee]C[info\n白3目勝])"_s);
    }
};

KORVANE_TEST(TestSgfWriter)
#include "test_sgf_writer.moc"
