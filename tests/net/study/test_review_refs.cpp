/*
 * Checks how lines of the study tree are numbered for display, which move number each stone on a
 * board carries, which colour plays next in a trial, and which side is the lesson's teacher. The
 * tree tests build a fresh RefTree and ask about ids in it. The move tests write their moves as
 * JSON text, which refsMoves turns into the list the functions take, so a row can also hold
 * entries that are no moves at all.
 */
#include "net/study/ref_tree.h"
#include "net/study/review_refs.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// R ─ v1 ─ v4 ─ v6 ─ v7 ─ v8
//   ├ v2 ─ v3
//   │    ├ v5
//   │    └ v9
//   └ v10 (added last, third under the root)
void refsTree(RefTree& tree)
{
    // Ids are given out in the order of these calls across the whole tree, not per parent. A
    // parent has to be added before its children, and a call slipped in between would shift every
    // later id and the rows that use it.
    tree.addVariation(u"R"_s, {}, std::nullopt);    // v1
    tree.addVariation(u"R"_s, {}, std::nullopt);    // v2
    tree.addVariation(u"v2"_s, {}, std::nullopt);   // v3
    tree.addVariation(u"v1"_s, {}, std::nullopt);   // v4
    tree.addVariation(u"v2"_s, {}, std::nullopt);   // v5
    tree.addVariation(u"v4"_s, {}, std::nullopt);   // v6
    tree.addVariation(u"v6"_s, {}, std::nullopt);   // v7
    tree.addVariation(u"v7"_s, {}, std::nullopt);   // v8
    tree.addVariation(u"v2"_s, {}, std::nullopt);   // v9
    tree.addVariation(u"R"_s, {}, std::nullopt);    // v10
}

// Each element of the JSON array becomes one entry, with no check of its shape, so malformed moves
// reach the tested function as written.
QList<Json> refsMoves(const char* list)
{
    QList<Json> moves;
    for (const Json& move : kvjson::parse(QString::fromUtf8(list)))
        moves.append(move);
    return moves;
}

}  // namespace

class TestReviewRefs : public QObject {
    Q_OBJECT
private slots:
    // A code holds the 1-based place among siblings at each level from the root down, padded with
    // 00 to four levels. v9 is the third child of v2, itself second under the root: 02-03-00-00.
    // The counts are the line's own place and the number of siblings behind it, so v1 has 1 and 2
    // (v2 and v10). An unknown id reads like the root.
    void codesAndCounts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("after");
        QTest::newRow("root") << "R" << "00-00-00-00" << 0 << 0;
        QTest::newRow("unknown") << "v99" << "00-00-00-00" << 0 << 0;
        QTest::newRow("first") << "v1" << "01-00-00-00" << 1 << 2;
        QTest::newRow("third child of the second") << "v9" << "02-03-00-00" << 3 << 0;
        QTest::newRow("only child") << "v4" << "01-01-00-00" << 1 << 0;
        QTest::newRow("four levels") << "v7" << "01-01-01-01" << 1 << 0;
        // v8 lies five levels down (v1, v4, v6, v7, v8). Only the first four are shown, so it
        // shares the code of v7.
        QTest::newRow("deeper shows four") << "v8" << "01-01-01-01" << 1 << 0;
        QTest::newRow("last under the root") << "v10" << "03-00-00-00" << 3 << 0;
    }
    void codesAndCounts()
    {
        QFETCH(QString, id);
        QFETCH(QString, code);
        QFETCH(int, position);
        QFETCH(int, after);
        RefTree tree;
        refsTree(tree);
        QCOMPARE(review_screen::ktRefCode(tree, id), code);
        QCOMPARE(review_screen::ktRefCounts(tree, id), std::pair(position, after));
    }
    void codeKeepsAllDigitsFromHundred()
    {
        RefTree tree;
        for (int i = 0; i < 100; ++i)
            tree.addVariation(u"R"_s, {}, std::nullopt);
        // Two digits are a minimum width, not a limit.
        QCOMPARE(review_screen::ktRefCode(tree, u"v100"_s), u"100-00-00-00"_s);
    }

    // The index is x + 3 * y, so (2,2) is 8. A stone gets the number of the latest move on its
    // point whose colour matches what stands there. Passes use up a number too: in the first row
    // the pass is move 3 and the last stone is 4.
    void numberMap_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("board");  // 3 × 3, row by row
        QTest::addColumn<QString>("numbers");  // "index:n" joined by spaces
        QTest::newRow("stones that stand") << R"([["B",0,0],["W",1,0],[1,null,null],["b",2,2]])" << "120000001"
                                           << "0:1 1:2 8:4";
        QTest::newRow("captured and replaced by the other colour") << R"([["B",0,0],["W",1,0],["W",0,0]])"
                                                                   << "220000000" << "0:3 1:2";
        QTest::newRow("captured, left empty") << R"([["B",0,0],[2,1,0]])" << "020000000" << "1:2";
        QTest::newRow("retaken by the same colour") << R"([["B",0,0],["W",0,0],["B",0,0]])" << "100000000" << "0:3";
        // The skipped moves still count, so the white stone is 4. The black stone at index 3 is
        // there to catch a missing range check, since (3,0) would work out to 3 + 3 * 0 = 3 and be
        // numbered 1.
        QTest::newRow("off the board is skipped") << R"([["B",3,0],["B",-1,1],["B",0,3],["W",1,1]])" << "100120000"
                                                  << "4:4";
        // White stands everywhere, so reading the text coordinates "1","1" as numbers would show
        // up as a number at index 4.
        QTest::newRow("not moves") << R"([[],"B",["B",0],["W","1","1"],{"x":0}])" << "222222222" << "";
        // The second move falls on index 4, past the single point given, and is left out.
        QTest::newRow("board shorter than the size") << R"([["B",0,0],["B",1,1]])" << "1" << "0:1";
    }
    void numberMap()
    {
        QFETCH(QString, moves);
        QFETCH(QString, board);
        QFETCH(QString, numbers);
        QList<int> points;
        for (const QChar c : board)
            points.append(c.digitValue());
        QStringList shown;
        // QMap walks its keys in ascending order, so the joined text does not depend on the order
        // of the moves.
        const QMap<int, int> map = review_screen::ktNumberMap(refsMoves(moves.toUtf8().constData()), points, 3);
        for (auto it = map.begin(); it != map.end(); ++it)
            shown << u"%1:%2"_s.arg(it.key()).arg(it.value());
        QCOMPARE(shown.join(u' '), numbers);
    }

    // The next colour is the opposite of the last move's, whether that is written as B, w or 2.
    // The white-first flag decides only when there are no moves.
    void trialColour_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<bool>("whiteFirst");
        QTest::addColumn<QString>("colour");
        QTest::newRow("empty") << "[]" << false << "B";
        QTest::newRow("empty, white first") << "[]" << true << "W";
        QTest::newRow("after white") << R"([["B",0,0],["W",1,1]])" << false << "B";
        QTest::newRow("after w") << R"([["w",1,1]])" << false << "B";
        QTest::newRow("after 2") << R"([[2,1,1]])" << true << "B";
        QTest::newRow("after black") << R"([["W",1,1],["B",0,0]])" << true << "W";
        // A trailing empty entry does not make the list count as empty, which would give B here.
        QTest::newRow("after an empty entry") << R"([["B",0,0],[]])" << false << "W";
    }
    void trialColour()
    {
        QFETCH(QString, moves);
        QFETCH(bool, whiteFirst);
        QFETCH(QString, colour);
        QCOMPARE(korvane_kentou::nextTrialColor(refsMoves(moves.toUtf8().constData()), whiteFirst), colour);
    }

    // black goes with 1 and white with 2, and the word must match in case.
    void lessonTeacher()
    {
        QVERIFY(review_screen::ktIsLessonTeacher(u"black"_s, 1));
        QVERIFY(review_screen::ktIsLessonTeacher(u"white"_s, 2));
        QVERIFY(!review_screen::ktIsLessonTeacher(u"black"_s, 2));
        QVERIFY(!review_screen::ktIsLessonTeacher(u"white"_s, 1));
        QVERIFY(!review_screen::ktIsLessonTeacher(u"Black"_s, 1));
    }
};

KORVANE_TEST(TestReviewRefs)
#include "test_review_refs.moc"
