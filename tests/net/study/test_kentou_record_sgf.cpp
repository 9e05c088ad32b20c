/*
 * Builds study records from a small fixed game and checks the SGF text that comes out. The main
 * test alters the session, header, marks or feed lines according to the name in its data row, then
 * looks for texts that must or must not occur in the result. Two further tests call the helpers
 * for position texts and board figures directly and compare whole maps, which also catches entries
 * that should have been left out.
 */
#include "net/study/kentou_record_sgf.h"
#include "net/study/kentou_session.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three moves of a 9×9 game between 黒太郎 and 白花子, komi 6.5, of 5 March 2026.
review_screen::KentouRecordInputs recordInputs(KentouSession& sess)
{
    // Coordinates count from 0 and become letters in the record: 2,2 is cc, 6,6 is gg and 2,6 is
    // cg.
    sess.moves = {Json::array({"B", 2, 2}), Json::array({"W", 6, 6}), Json::array({"B", 2, 6})};
    review_screen::KentouRecordInputs in;
    in.header.black = u"黒太郎"_s;
    in.header.white = u"白花子"_s;
    in.header.komi = 6.5;
    in.header.moveCount = 3;
    in.header.date = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
    in.roomLabel = u"自由対局室"_s;
    in.size = 9;
    // Only a pointer is kept, so the session must outlive the inputs. Changes made to it after
    // this call still reach the record, which record() relies on.
    in.session = &sess;
    return in;
}

// The record's root node: up to the first move.
QString recordRoot(const QString& sgf)
{
    // Without a black move indexOf gives -1, and left() then returns the whole text.
    return sgf.left(sgf.indexOf(u";B["_s));
}

}  // namespace

class TestKentouRecordSgf : public QObject {
    Q_OBJECT
private slots:
    // What the study record holds for each study: texts that must be there and ones that
    // must not.
    void record_data()
    {
        // The name selects a branch in record(), so a new row with a new name needs a branch there
        // too.
        QTest::addColumn<QString>("study");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The closing bracket right after the last move and the absent "(;B" show that the main
        // line is not put into a branch.
        QTest::newRow("bare study: the main line, the information text at the root")
            << "bare" << QStringList{u"GN[自由対局室 検討]"_s, u"DT[2026-03-05]"_s, u"KM[6.5]"_s, u";B[cc];W[gg];B[cg])"_s}
            << QStringList{u"("_s + u";B"_s, u"LB["_s, u"MA["_s, u"CR["_s};
        // Points 0 to 8 are the top row, aa to ia. Point 7 is a label without text and point 8 an
        // unknown kind, so ha and ia must not turn up.
        QTest::newRow("letters, ※ and # as labels, the stone marks by kind")
            << "marks" << QStringList{u";B[cg]MA[ga]SQ[ea]TR[fa]CR[da]LB[aa:A][ba:※][ca:#])"_s}
            << QStringList{u"ha"_s, u"ia"_s};
        QTest::newRow("an emptied layer and marks off the board add nothing")
            << "emptied" << QStringList{u";B[cg])"_s} << QStringList{u"LB["_s, u"MA["_s, u"CR["_s};
        QTest::newRow("without komi KM 6.5, without a date no DT")
            << "bare header" << QStringList{u"KM[6.5]"_s} << QStringList{u"DT["_s};
        // The three feed lines of move 2 become two, because the empty one is skipped. The line's
        // own comment is replaced in the same way.
        QTest::newRow("a feed line replaces the stored comment")
            << "feed" << QStringList{u";W[gg]C[新しい\n二行目]"_s, u"C[線の説明]"_s} << QStringList{u"古い"_s, u"元の説明"_s};
        // SGF needs a backslash before "]" and before a backslash, so a]b\c is written a\]b\\c.
        // Both continuations of move 1, gg and ee, get brackets.
        QTest::newRow("texts are escaped, the line hangs after move 1")
            << "escape" << QStringList{u";B[cc](;W[gg]"_s, u"(;W[ee]C[a\\]b\\\\c])"_s} << QStringList{};
        QTest::newRow("an empty room label names the game 検討") << "no label" << QStringList{u"GN[検討]"_s}
                                                                    << QStringList{u"自由対局室"_s};
    }
    void record()
    {
        QFETCH(QString, study);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // A fresh session for each row, so lines added to its tree are numbered from v1 again.
        KentouSession sess(9, {}, {}, {});
        review_screen::KentouRecordInputs in = recordInputs(sess);
        if (study == u"bare") {
            sess.comments.insert(0, u"序盤の検討"_s);
        } else if (study == u"marks") {
            // "R:3" is the position after the third move. Each entry maps a point to a mark kind
            // and its text.
            in.layers[u"R:3"_s] = {{0, {u"LB"_s, u"A"_s}}, {1, {u"ST"_s, {}}}, {2, {u"SH"_s, {}}}, {3, {u"CR"_s, {}}},
                                   {4, {u"SQ"_s, {}}},      {5, {u"TR"_s, {}}}, {6, {u"MA"_s, {}}}, {7, {u"LB"_s, {}}},
                                   {8, {u"XX"_s, {}}}};
        } else if (study == u"emptied") {
            in.layers[u"R:3"_s] = {};
            // A 9×9 board has the points 0 to 80, so 81 and -1 lie just outside it.
            in.layers[u"R:2"_s] = {{81, {u"CR"_s, {}}}, {-1, {u"LB"_s, u"B"_s}}};
        } else if (study == u"bare header") {
            in.header.komi = Json();
            in.header.date.reset();
        } else if (study == u"feed") {
            sess.comments.insert(2, u"古い"_s);
            sess.tree.addVariation(u"R"_s, {Json::array({"W", 4, 4})}, 1, u"元の説明"_s);
            in.feedLines[u"R:2"_s] = {u"新しい"_s, {}, u"二行目"_s};
            // v1 is the id of the line added above, the first in this tree.
            in.feedLines[u"v1"_s] = {u"線の説明"_s};
            in.feedLines[u"R:1"_s] = {{}, {}};
        } else if (study == u"escape") {
            sess.tree.addVariation(u"R"_s, {Json::array({"W", 4, 4})}, 1, u"a]b\\c"_s);
        } else if (study == u"no label") {
            in.roomLabel.clear();
        }
        // Must come after the branches, as the record is made from the inputs as they stand now.
        const QString sgf = review_screen::buildKentouSgf(in);
        for (const QString& text : present)
            QVERIFY2(sgf.contains(text), qPrintable(text + u" in "_s + sgf));
        for (const QString& text : absent)
            QVERIFY2(!sgf.contains(text), qPrintable(text + u" in "_s + sgf));
        if (study == u"bare") {
            // The information text, then the comment of move 0, as the root comment.
            const QString root = recordRoot(sgf);
            // The comment of move 0 follows the information text on a new line, within the same C
            // property, and ends the root node.
            QVERIFY2(root.contains(u"C[コルヴァン　自由対局室"_s) && root.endsWith(u"\n序盤の検討]"_s), qPrintable(root));
            QVERIFY(root.contains(u"黒太郎"_s));
        }
    }

    // The texts by position key: comments, then the lines' comments, then the feed.
    void texts()
    {
        RefTree tree;
        tree.addVariation(u"R"_s, {}, 1, u"線"_s);
        tree.addVariation(u"R"_s, {}, 2);
        // Empty texts leave no key, so move 4 and v2 are missing from the result. For R:7 the feed
        // takes the place of the comment, and the two lines of R:9 are joined by a line break.
        const QMap<QString, QString> got = review_screen::_kentouTexts(
            {{0, u"始め"_s}, {4, {}}, {7, u"七"_s}}, tree, {{u"R:7"_s, {u"上書き"_s}}, {u"v2"_s, {{}}}, {u"R:9"_s, {u"一"_s, u"二"_s}}});
        const QMap<QString, QString> want{{u"R:0"_s, u"始め"_s}, {u"R:7"_s, u"上書き"_s}, {u"v1"_s, u"線"_s}, {u"R:9"_s, u"一\n二"_s}};
        QCOMPARE(got, want);
    }

    // The figure of a position: the four stone marks by kind, each kind present even
    // without points; letters, ※ and # as labels; other kinds left out.
    void figureOfALayer()
    {
        const review_screen::KtLayer layer{{3, {u"TR"_s, {}}}, {1, {u"TR"_s, {}}}, {5, {u"LB"_s, u"A"_s}},
                                           {6, {u"ST"_s, {}}}, {7, {u"SH"_s, {}}}, {8, {u"LB"_s, {}}},
                                           {9, {u"QQ"_s, {}}}, {2, {u"CR"_s, {}}}};
        const kentou_sgf::KtSgfFigure figure = review_screen::_ktFigureOf(layer);
        // MA and SQ are expected with empty lists although the layer has neither. The TR points,
        // given as 3 and 1, come out in rising order.
        const QMap<QString, QList<int>> marks{
            {u"MA"_s, {}}, {u"SQ"_s, {}}, {u"TR"_s, {1, 3}}, {u"CR"_s, {2}}};
        QCOMPARE(figure.marks, marks);
        // Point 8 is a label without text and point 9 an unknown kind, so neither gets an entry.
        const QMap<int, QString> labels{{5, u"A"_s}, {6, u"※"_s}, {7, u"#"_s}};
        QCOMPARE(figure.labels, labels);
    }
};

KORVANE_TEST(TestKentouRecordSgf)
#include "test_kentou_record_sgf.moc"
