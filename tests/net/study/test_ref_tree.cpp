/*
 * Checks the tree of variation lines: how lines get their ids, how to move from one to another,
 * and how they are cut, written as JSON and kept within bounds. Lines hang under the root R. One
 * counter for the whole tree names new lines v1, v2 and so on, but a line can also bring its own
 * id, which may push the counter up. Additions and cuts report a refusal in their answer, with an
 * error text, and the tests read that answer as well as the tree afterwards.
 */
#include "net/study/ref_tree.h"
#include "net/study/study_bounds.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs steps on a new tree: "+P" adds a line under P with a new id, "I<P" adds the id I
// under P; each answer is the id, or "!" for the refusal of an unknown parent.
QStringList treeSteps(RefTree& tree, const QStringList& steps)
{
    QStringList answers;
    for (const QString& step : steps) {
        // A step that starts with + has no <, so under is -1 there and goes unused.
        const qsizetype under = step.indexOf(u'<');
        const RefTreeAnswer answer = step.startsWith(u'+')
            ? tree.addVariation(step.mid(1), {}, std::nullopt)
            : tree.addNodeWithId(step.left(under), step.mid(under + 1), {}, {}, std::nullopt);
        // Any other error comes out as its own text, so an unexpected refusal is not taken for an
        // unknown parent.
        answers << (answer.ok ? answer.id : answer.error == u"親参考図が存在しません"_s ? u"!"_s : answer.error);
    }
    return answers;
}

// "id<parent" of every node in the order it was added, the root as "R".
QString treeShape(const RefTree& tree)
{
    QStringList shape;
    // The root is listed too, unlike in the JSON form, so a tree without lines gives "R".
    for (const RefNode* node : tree.nodes())
        shape << (node->parent() ? node->id() + u'<' + node->parent()->id() : node->id());
    return shape.join(u' ');
}

}  // namespace

class TestRefTree : public QObject {
    Q_OBJECT
private slots:
    void additions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<qint64>("counter");
        // Numbers run over the whole tree, not for each parent, so the line under v1 becomes v3.
        QTest::newRow("new ids count up") << QStringList{"+R", "+R", "+v1"} << QStringList{"v1", "v2", "v3"}
                                          << u"R v1<R v2<R v3<v1"_s << qint64(3);
        // v7 lifts the counter from 3 to 7. The next id is v8, and the numbers 4 to 6 stay unused.
        QTest::newRow("v7 over a counter of 3") << QStringList{"+R", "+R", "+R", "v7<R", "+R"}
                                                << QStringList{"v1", "v2", "v3", "v7", "v8"}
                                                << u"R v1<R v2<R v3<R v7<R v8<R"_s << qint64(8);
        QTest::newRow("v07 counts as 7 and stays written so")
            << QStringList{"v07<R", "+R"} << QStringList{"v07", "v8"} << u"R v07<R v8<R"_s << qint64(8);
        QTest::newRow("a lower number leaves the counter")
            << QStringList{"+R", "+R", "v1x<R", "v2a<v1"} << QStringList{"v1", "v2", "v1x", "v2a"}
            << u"R v1<R v2<R v1x<R v2a<v1"_s << qint64(2);
        // In none of these does a plain digit follow a small v; in the last one the digit is a
        // full-width character. The counter stays at 0, so the new line becomes v1.
        QTest::newRow("other ids leave the counter")
            << QStringList{"x1<R", "v<R", "V3<R", "v-4<R", "v１<R", "+R"}
            << QStringList{"x1", "v", "V3", "v-4", "v１", "v1"} << u"R x1<R v<R V3<R v-4<R v１<R v1<R"_s << qint64(1);
        // The next id is one past the largest 32-bit int, so the counter has to be wider than
        // that.
        QTest::newRow("the largest int counts")
            << QStringList{"v2147483647<R", "+R"} << QStringList{"v2147483647", "v2147483648"}
            << u"R v2147483647<R v2147483648<R"_s << qint64(2147483648);
        // Both numbers lie beyond 2147483647 and leave the counter at 0. The ids are still taken
        // as they are written.
        QTest::newRow("a number beyond an int counts as 0")
            << QStringList{"v2147483648<R", "v99999999999999999999<R", "+R"}
            << QStringList{"v2147483648", "v99999999999999999999", "v1"}
            << u"R v2147483648<R v99999999999999999999<R v1<R"_s << qint64(1);
        // Adding v1 again is answered with its id but makes no node. The refused v5 leaves the
        // counter at 1, so the next line is v2 and not v6.
        QTest::newRow("the first node under an id wins")
            << QStringList{"+R", "v1<v1", "v5<v9", "+R"} << QStringList{"v1", "v1", "!", "v2"}
            << u"R v1<R v2<R"_s << qint64(2);
        // The root's id counts as known, so the step is answered with it and adds nothing.
        QTest::newRow("R is taken") << QStringList{"R<R"} << QStringList{"R"} << u"R"_s << qint64(0);
        // A lone + names an empty parent, which is unknown as well. The counter of 0 shows that a
        // refused line uses up no number.
        QTest::newRow("unknown parents change nothing") << QStringList{"+v1", "x<y", "+"} << QStringList{"!", "!", "!"}
                                                        << u"R"_s << qint64(0);
    }
    void additions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        QFETCH(QString, shape);
        QFETCH(qint64, counter);
        RefTree tree;
        QCOMPARE(treeSteps(tree, steps), answers);
        QCOMPARE(treeShape(tree), shape);
        QCOMPARE(tree.counter(), counter);
    }

    // An id taken twice keeps its first node whole.
    void existingIdKeepsItsNode()
    {
        RefTree tree;
        tree.addVariation(u"R"_s, {Json::array({"B", 3, 3})}, 4, u"最初"_s);
        tree.addVariation(u"R"_s, {}, std::nullopt);
        // Parent, moves, comment and from-move all differ from those of v1, so an overwritten
        // value would show in the checks below. The answer is ok although nothing is added.
        const RefTreeAnswer again = tree.addNodeWithId(u"v1"_s, u"v2"_s, {}, u"二度目"_s, 9);
        QVERIFY(again.ok);
        const RefNode* v1 = tree.node(u"v1"_s);
        // Compared by address: the parent is the tree's own root node, not a copy of it.
        QCOMPARE(v1->parent(), &tree.root());
        QCOMPARE(v1->moves.size(), 1);
        QCOMPARE(v1->fromMove, 4);
        QCOMPARE(v1->comment, u"最初"_s);
        // The parent named in the repeated call must not have gained v1 as a child.
        QVERIFY(tree.node(u"v2"_s)->children().isEmpty());
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("answer");  // "-" for none
        // Names each row after its call, such as downFirst(R), so that a failure report tells
        // which one it was.
        const auto row = [](const char* op, const char* id, const char* answer) {
            QTest::addRow("%s(%s)", op, id) << QString::fromLatin1(op) << QString::fromLatin1(id)
                                            << QString::fromLatin1(answer);
        };
        // Gives the first child: v1 comes before v2 under R. A line without children, such as v3,
        // gives none.
        row("downFirst", "R", "v1");
        row("downFirst", "v4", "v6");
        row("downFirst", "v3", "-");
        row("downFirst", "nope", "-");
        // Goes to the parent and from there to the parent's first sibling. From v6 the parent is
        // v4, whose first sibling is v3; from v5 the parent is v2, which leads to v1. From v2 the
        // parent is R, which has no siblings and is the answer itself.
        row("upFirst", "R", "-");
        row("upFirst", "v2", "R");
        row("upFirst", "v4", "v1");
        row("upFirst", "v6", "v3");
        row("upFirst", "v5", "v1");
        row("upFirst", "nope", "-");
        // First and last are taken among the lines with the same parent. For sameLast, v3 gives v4
        // and not v5, which lies equally deep but under v2. A line without siblings, such as v6,
        // and the root give themselves.
        row("sameFirst", "R", "R");
        row("sameFirst", "v2", "v1");
        row("sameFirst", "v4", "v3");
        row("sameFirst", "v6", "v6");
        row("sameFirst", "nope", "-");
        row("sameLast", "R", "R");
        row("sameLast", "v1", "v2");
        row("sameLast", "v3", "v4");
        row("sameLast", "nope", "-");
    }
    void navigation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, id);
        QFETCH(QString, answer);
        // R ─ v1 ─ v3
        //   │    └ v4 ─ v6
        //   └ v2 ─ v5
        RefTree tree;
        // This order gives the ids in the drawing; with another order the same tree would be
        // numbered differently.
        treeSteps(tree, {"+R", "+R", "+v1", "+v1", "+v2", "+v4"});
        const std::optional<QString> found = operation == u"downFirst"_s ? tree.downFirst(id)
            : operation == u"upFirst"_s                                  ? tree.upFirst(id)
            : operation == u"sameFirst"_s                                ? tree.sameFirst(id)
                                                                         : tree.sameLast(id);
        QCOMPARE(found.value_or(u"-"_s), answer);
        // The root and six lines. Looking up an unknown id such as nope must not add a node.
        QCOMPARE(tree.nodes().size(), 7);  // nothing made on the way
    }

    void jsonForm()
    {
        RefTree tree;
        tree.addVariation(u"R"_s, {Json::array({"B", 3, 15}), Json::array({"W"})}, 30, u"手順"_s);
        tree.addNodeWithId(u"x"_s, u"v1"_s, {}, {}, std::nullopt);
        // The root is left out, and lines stand in the order they were added, so a parent comes
        // before its children. KentouSession::load depends on that, as it drops a node whose
        // parent has not come yet. A missing from-move is written as null, not left out.
        QCOMPARE(kvjson::dumpBytes(tree.toJson()),
                 QByteArray(R"({"nodes":[{"id":"v1","parent":"R","moves":[["B",3,15],["W"]],"from_move":30,)"
                            R"("comment":"手順"},{"id":"x","parent":"v1","moves":[],"from_move":null,"comment":""}]})"));
        QCOMPARE(kvjson::dumpBytes(tree.root().toJson()),
                 QByteArray(R"({"id":"R","parent":null,"moves":[],"from_move":null,"comment":""})"));
    }

    // A line of 3 moves with a line under it: the count is held to the line, the child
    // stays; the root and unknown ids are refused.
    void truncation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("answer");  // "id:kept", or the refusal
        QTest::addColumn<int>("left");        // moves of v1 afterwards
        // fromMove in the answer is the number of moves kept, here 2 of 3.
        QTest::newRow("keeps two") << u"v1"_s << qint64(2) << u"v1:2"_s << 2;
        // Nothing is taken away here, yet the answer is ok and the call still counts as one edit.
        QTest::newRow("5 of 3 keeps all") << u"v1"_s << qint64(5) << u"v1:3"_s << 3;
        QTest::newRow("-2 keeps none") << u"v1"_s << qint64(-2) << u"v1:0"_s << 0;
        // The low 32 bits of 2 to the power 40 are all 0, so a count cut to an int before it is
        // held to the line would drop all three moves.
        QTest::newRow("beyond an int") << u"v1"_s << (qint64(1) << 40) << u"v1:3"_s << 3;
        QTest::newRow("the root") << u"R"_s << qint64(1) << u"参考図が存在しません"_s << 3;
        QTest::newRow("unknown") << u"v9"_s << qint64(1) << u"参考図が存在しません"_s << 3;
    }
    void truncation()
    {
        QFETCH(QString, id);
        QFETCH(qint64, count);
        QFETCH(QString, answer);
        QFETCH(int, left);
        RefTree tree;
        const QList<Json> moves{Json::array({"B", 1, 1}), Json::array({"W", 2, 2}), Json::array({"B", 3, 3})};
        tree.addVariation(u"R"_s, moves, 10);
        // v2 hangs at move 3 of v1, which the shorter cuts take away; v2 must keep its place and
        // its own moves all the same.
        tree.addVariation(u"v1"_s, moves, 3);
        const RefTreeCut cut = tree.truncateVariation(id, count);
        QCOMPARE(cut.ok ? cut.id + u':' + QString::number(cut.fromMove) : cut.error, answer);
        QCOMPARE(tree.node(u"v1"_s)->moves.size(), left);
        // The moves kept are the first ones of the line, in their old order.
        QVERIFY(tree.node(u"v1"_s)->moves == moves.mid(0, left));
        QCOMPARE(tree.node(u"v2"_s)->moves.size(), 3);
        // Only a cut that was made counts as an edit.
        QCOMPARE(tree.edits(), quint64(cut.ok ? 1 : 0));
    }

    // A line added is no edit; a tree moved in over another is, and its count differs
    // from both trees' counts before.
    void editsOfAReplacedTree()
    {
        RefTree shown;
        shown.addVariation(u"R"_s, {Json::array({"B", 1, 1})}, std::nullopt);
        QCOMPARE(shown.edits(), quint64(0));
        shown.truncateVariation(u"v1"_s, 0);
        RefTree loaded;
        loaded.addVariation(u"R"_s, {}, std::nullopt);
        // v1 has no moves in this tree, yet both cuts count, so loaded stands at 2 edits while
        // shown stands at 1.
        loaded.truncateVariation(u"v1"_s, 0);
        loaded.truncateVariation(u"v1"_s, 0);
        loaded.addVariation(u"R"_s, {Json::array({"B", 2, 2}), Json::array({"W", 3, 3})}, std::nullopt);
        shown = std::move(loaded);
        // 3 is neither the 1 of shown nor the 2 of loaded, so whoever compares the count with an
        // earlier one can tell that the tree was replaced.
        QCOMPARE(shown.edits(), quint64(3));
        // The root with v1 and v2 of the loaded tree; nothing of the old tree is left.
        QCOMPARE(shown.nodes().size(), 3);
        // The replaced tree's moves are what its bound counts from.
        QCOMPARE(shown.moveCount(), 2);
    }

    // Each line keeps its place among its siblings and the places of its first four
    // levels from its making, however deep it hangs.
    void placesKept()
    {
        RefTree tree;
        tree.addVariation(u"R"_s, {}, std::nullopt);  // v1
        tree.addVariation(u"R"_s, {}, std::nullopt);  // v2
        QString parent = u"v2"_s;
        // Builds a chain below v2 in which each line hangs under the one before: the first is v3
        // and the last v3002.
        for (int i = 0; i < 3000; ++i)
            parent = tree.addVariation(parent, {}, std::nullopt).id;
        // Gives v3 a second child after v4, with the id v3003.
        tree.addVariation(u"v3"_s, {}, std::nullopt);
        const RefNode* deepest = tree.node(u"v3002"_s);
        QVERIFY(deepest);
        QCOMPARE(deepest->position(), 1);
        // Places count from 1. On the way down v2 is second under R, and v3, v4 and v5 are each
        // first; deeper levels are not held.
        QCOMPARE(deepest->levels(), (std::array<int, 4>{2, 1, 1, 1}));
        QCOMPARE(tree.node(u"v3003"_s)->position(), 2);
        // v2 is second, v3 is first and this line is second after v4. It has no fourth level, so
        // the last place stays 0.
        QCOMPARE(tree.node(u"v3003"_s)->levels(), (std::array<int, 4>{2, 1, 2, 0}));
        QCOMPARE(tree.root().position(), 0);
        QCOMPARE(tree.root().levels(), (std::array<int, 4>{}));
    }

    // The tree takes lines up to its bounds on lines and on moves, whichever way they come,
    // and refuses more; a line cut short gives its moves back.
    void boundsHold()
    {
        RefTree lines;
        for (qsizetype i = 0; i < study_bounds::kMaxRefLines; ++i)
            QVERIFY(lines.addVariation(u"R"_s, {}, std::nullopt).ok);
        const RefTreeAnswer byCounter = lines.addVariation(u"R"_s, {}, std::nullopt);
        const RefTreeAnswer byId = lines.addNodeWithId(u"x"_s, u"R"_s, {}, {}, std::nullopt);
        // full tells a refusal for lack of room from one for an unknown parent.
        QVERIFY(!byCounter.ok && byCounter.full && !byId.ok && byId.full);
        QCOMPARE(byId.error, u"参考図が多すぎるため、これ以上は加えられません"_s);
        // The bound counts lines without the root, hence one node more.
        QCOMPARE(lines.nodes().size(), study_bounds::kMaxRefLines + 1);
        QVERIFY(lines.addNodeWithId(u"v1"_s, u"R"_s, {}, {}, std::nullopt).ok);  // known: nothing added
        // Even in a full tree an unknown parent is not reported as lack of room.
        QVERIFY(!lines.addVariation(u"nowhere"_s, {}, std::nullopt).full);

        RefTree moves;
        // Round brackets fill the list with kMaxLineMoves copies of one move; braces could be read
        // as a list of two items.
        const QList<Json> line(study_bounds::kMaxLineMoves, Json::array({"B", 3, 3}));
        const qsizetype fit = study_bounds::kMaxTreeMoves / study_bounds::kMaxLineMoves;
        for (qsizetype i = 0; i < fit; ++i)
            QVERIFY(moves.addVariation(u"R"_s, line, std::nullopt).ok);
        QCOMPARE(moves.moveCount(), fit * study_bounds::kMaxLineMoves);
        // Fills the tree to its exact bound. The division above rounds down, so what is left is
        // less than one full line and line can supply it, even if it is 0.
        QVERIFY(moves.addNodeWithId(u"w"_s, u"R"_s, line.mid(0, study_bounds::kMaxTreeMoves - moves.moveCount()), {},
                                    std::nullopt).ok);
        // A single move more is refused, but the line without moves that follows is taken, since
        // the room for lines is not used up.
        QVERIFY(moves.addVariation(u"R"_s, line.mid(0, 1), std::nullopt).full);
        QVERIFY(moves.addVariation(u"R"_s, {}, std::nullopt).ok);
        // v1 held kMaxLineMoves moves, so keeping 10 gives back all but those 10.
        moves.truncateVariation(u"v1"_s, 10);
        QCOMPARE(moves.moveCount(), study_bounds::kMaxTreeMoves - study_bounds::kMaxLineMoves + 10);
        // The 100 moves have to fit into the kMaxLineMoves - 10 given back, so this check needs a
        // kMaxLineMoves of at least 110; with a lower bound the line would be refused.
        QVERIFY(moves.addVariation(u"R"_s, line.mid(0, 100), std::nullopt).ok);
    }
};

KORVANE_TEST(TestRefTree)
#include "test_ref_tree.moc"
