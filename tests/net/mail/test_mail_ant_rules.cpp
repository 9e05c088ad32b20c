/*
 * Checks the rules for lines of predicted moves on plain point lists, with no service or clock
 * involved. In a line the even indexes are the opponent's predicted moves and the odd ones the own
 * answers, with {-1, -1} standing for a pass. AnticipationBuilder accepts or refuses whole lines,
 * while the mail_game_core functions compare a line with numbered slots, judge passes and map a
 * board point back to an item. Each _data method fills the rows that the method of the same name
 * fetches by column name, so both must agree on names and types.
 */
#include "net/mail/anticipation_builder.h"
#include "net/mail/mail_ant_rules.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Line = QList<Pt>;
const Pt kPass{-1, -1};

// Takes x and y in turn, so pts({3, 3, 4, 4}) is two points. The count must be even, because the
// loop steps by two and stops only on meeting end exactly.
Line pts(std::initializer_list<int> xy)
{
    Line line;
    for (auto it = xy.begin(); it != xy.end(); it += 2)
        line.append(Pt{*it, *(it + 1)});
    return line;
}

// Folds the optional result into one string, such as "dup:1", so that a table row can hold the
// kind and slot together, or "null" for no clash.
QString conflictText(const std::optional<AntConflict>& c)
{
    return c ? c->kind + u':' + QString::number(c->slot) : u"null"_s;
}

}  // namespace

class TestMailAntRules : public QObject {
    Q_OBJECT
private slots:
    // Lines offered one after the other; each row names the refusal of its last line.
    void builderChecks_data()
    {
        QTest::addColumn<QList<Line>>("held");
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("linesAfter");
        const Line l34 = pts({3, 3, 4, 4});
        // Eight equal lines can fill the builder because it accepts a repeated line.
        const QList<Line> eight(8, pts({1, 1, 2, 2}));
        QTest::newRow("empty: ignored") << QList<Line>{} << Line{} << QString() << 0;
        QTest::newRow("odd, no pass") << QList<Line>{} << pts({3, 3}) << u"手順は偶数手（返し手で終わる）必要があります"_s << 0;
        QTest::newRow("a single pass") << QList<Line>{} << Line{kPass} << QString() << 1;
        QTest::newRow("odd ending in a pass") << QList<Line>{} << Line{{3, 3}, {4, 4}, kPass} << QString() << 1;
        // Nine items ending in a pass and ten items both satisfy the ending rule, so only the
        // limit of eight can refuse them.
        QTest::newRow("nine points ending in a pass: length first")
            << QList<Line>{} << Line(8, Pt{1, 1}) + Line{kPass} << u"想定図は最大8手先まで"_s << 0;
        QTest::newRow("ten points") << QList<Line>{} << Line(10, Pt{1, 1}) << u"想定図は最大8手先まで"_s << 0;
        // The new line also answers (1, 1) differently from the held ones, yet the refusal names
        // the count: the limit is tested first.
        QTest::newRow("a ninth line, before any comparison")
            << eight << pts({1, 1, 5, 5}) << u"想定図は最大8本まで"_s << 8;
        QTest::newRow("second answer to a prediction")
            << QList<Line>{l34} << pts({3, 3, 5, 5}) << u"想定図の矛盾：同じ予想に応手が2通りです"_s << 1;
        // The held line is a prefix of this one, so every shared prediction has the same answer
        // and nothing contradicts.
        QTest::newRow("an extension") << QList<Line>{l34} << pts({3, 3, 4, 4, 6, 6, 7, 7}) << QString() << 2;
        QTest::newRow("another prediction") << QList<Line>{l34} << pts({2, 2, 4, 4}) << QString() << 2;
        QTest::newRow("the same line again") << QList<Line>{l34} << l34 << QString() << 2;
        QTest::newRow("a single pass is never compared")
            << QList<Line>{Line{kPass}} << Line{kPass, {4, 4}} << QString() << 2;
    }
    void builderChecks()
    {
        QFETCH(QList<Line>, held);
        QFETCH(Line, line);
        QFETCH(QString, refusal);
        QFETCH(int, linesAfter);
        AnticipationBuilder builder;
        for (const Line& h : held)
            QVERIFY(!builder.addLine(h));
        // Kept to show that a refusal changes nothing; the size alone would miss a held line being
        // replaced.
        const MailLines before = builder.build();
        const std::optional<AntLineRefusal> refused = builder.addLine(line);
        QCOMPARE(refused ? refused->text : QString(), refusal);
        QCOMPARE(builder.build().size(), linesAfter);
        if (refused)
            QCOMPARE(builder.build(), before);
        QCOMPARE(builder.isEmpty(), linesAfter == 0);
    }

    void builderCopiesAndClears()
    {
        AnticipationBuilder builder;
        Line line = pts({3, 3, 4, 4});
        QVERIFY(!builder.addLine(line));
        MailLines built = builder.build();
        // Alters both the caller's line and the returned list; neither change may reach the lines
        // the builder holds.
        line[0] = Pt{9, 9};
        built[0][1] = Pt{8, 8};
        QCOMPARE(builder.build(), MailLines{pts({3, 3, 4, 4})});
        builder.clear();
        QVERIFY(builder.isEmpty());
        QVERIFY(builder.build().isEmpty());
    }

    // The clash test visits slots in the order they were filled, not by number.
    void clashes_data()
    {
        QTest::addColumn<QList<AntSlot>>("given");
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("clash");
        const QList<AntSlot> one{{1, pts({3, 3, 4, 4})}};
        // Unlike the builder, which takes the same line twice, this test reports a repeat as a
        // clash.
        QTest::newRow("dup") << one << pts({3, 3, 4, 4}) << u"dup:1"_s;
        QTest::newRow("conflict") << one << pts({3, 3, 5, 5}) << u"conflict:1"_s;
        QTest::newRow("extension") << one << pts({3, 3, 4, 4, 6, 6, 7, 7}) << u"null"_s;
        QTest::newRow("other prediction") << one << pts({2, 2, 4, 4}) << u"null"_s;
        // The first three items agree and only the answer at index 3 differs, so the comparison
        // must go past the first pair.
        QTest::newRow("conflict deeper down")
            << QList<AntSlot>{{1, pts({3, 3, 4, 4, 6, 6, 8, 8})}} << pts({3, 3, 4, 4, 6, 6, 7, 7}) << u"conflict:1"_s;
        // Both slots answer (3, 3) with something other than (6, 6), so both conflict. Slot 5 is
        // reported because it was filled first, although 2 is the lower number.
        QTest::newRow("first in filling order")
            << QList<AntSlot>{{5, pts({3, 3, 5, 5})}, {2, pts({3, 3, 4, 4})}} << pts({3, 3, 6, 6}) << u"conflict:5"_s;
        QTest::newRow("dup after a conflict-free slot")
            << QList<AntSlot>{{4, pts({2, 2, 1, 1})}, {1, pts({3, 3, 4, 4})}} << pts({3, 3, 4, 4}) << u"dup:1"_s;
        // The third items differ, yet this is a dup: the one full pair is equal and the lengths
        // match, and the unpaired last item is not compared.
        QTest::newRow("stopped line: odd end by length only")
            << QList<AntSlot>{{1, Line{{3, 3}, {4, 4}, kPass}}} << Line{{3, 3}, {4, 4}, {5, 5}} << u"dup:1"_s;
        QTest::newRow("no slots") << QList<AntSlot>{} << pts({3, 3, 4, 4}) << u"null"_s;
    }
    void clashes()
    {
        QFETCH(QList<AntSlot>, given);
        QFETCH(Line, line);
        QFETCH(QString, clash);
        AntSlotMap map;
        for (const AntSlot& s : given)
            map.put(s.number, s.line);
        QCOMPARE(conflictText(mail_game_core::anticipationConflict(map, line)), clash);
    }

    // Slot numbers: the lowest free one; a freed slot is filled again and then comes last.
    void slotNumbering()
    {
        using mail_game_core::nextAnticipationSlot;
        QCOMPARE(nextAnticipationSlot({}), 1);
        QCOMPARE(nextAnticipationSlot({1, 3}), 2);
        // Zero means that all eight numbers are taken, so it is not a slot number.
        QCOMPARE(nextAnticipationSlot({1, 2, 3, 4, 5, 6, 7, 8}), 0);
        // Numbers above eight do not count as taken slots.
        QCOMPARE(nextAnticipationSlot({9, 10}), 1);
        AntSlotMap map;
        for (int n = 1; n <= 3; ++n)
            map.put(nextAnticipationSlot(map.used()), pts({n, n, n, 0}));
        map.erase(2);
        // The lowest free number is 2 again, but the entry goes to the end, which gives the order
        // 1, 3, 2.
        map.put(nextAnticipationSlot(map.used()), pts({7, 7, 7, 0}));
        QList<int> order;
        for (const AntSlot& s : map.entries())
            order << s.number;
        QCOMPARE(order, (QList<int>{1, 3, 2}));
        map.put(1, pts({8, 8, 8, 0}));  // saved again in place
        QCOMPARE(map.entries().first().line, pts({8, 8, 8, 0}));
        QVERIFY(mail_game_core::antLineSaved(map, pts({7, 7, 7, 0})));
        // An empty line counts as saved though no slot holds one, whereas the bare first point of
        // a saved line, below, does not.
        QVERIFY(mail_game_core::antLineSaved(map, Line{}));
        QVERIFY(!mail_game_core::antLineSaved(map, pts({7, 7})));
    }

    void stopsAndPassBlocks_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<bool>("rootAfterPass");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("block");
        const QString stop = u"両者連続パスで対局停止しています（この先の想定着手は入れられません）"_s;
        // The pass before the line and the line's own pass make two in a row. Without an own pass,
        // as in the empty row, the line is not stopped.
        QTest::newRow("single pass after a pass") << Line{kPass} << true << true << stop;
        QTest::newRow("single pass after a move") << Line{kPass} << false << false << QString();
        QTest::newRow("two passes at the end") << Line{{3, 3}, kPass, kPass} << false << true << stop;
        QTest::newRow("empty after a pass") << Line{} << true << false << QString();
        QTest::newRow("pass then move") << Line{kPass, {3, 3}} << false << false << QString();
        // The line is full at eight items, so a further pass is blocked. This text is not the
        // builder's: it has a different ending, so the two must be kept apart.
        QTest::newRow("eight items") << Line(8, Pt{1, 1}) << false << false << u"想定図は最大8手先までです"_s;
        // Both reasons apply here, and the stop wins over the length.
        QTest::newRow("eight items ending stopped") << Line(6, Pt{1, 1}) + Line{kPass, kPass} << false << true << stop;
    }
    void stopsAndPassBlocks()
    {
        QFETCH(Line, line);
        QFETCH(bool, rootAfterPass);
        QFETCH(bool, stopped);
        QFETCH(QString, block);
        QCOMPARE(mail_game_core::antStopped(line, rootAfterPass), stopped);
        QCOMPARE(mail_game_core::antPassBlockReason(line, rootAfterPass).value_or(QString()), block);
    }

    void passItems()
    {
        using namespace mail_game_core;
        const Line line{{3, 3}, kPass, {4, 4}, kPass};
        QCOMPARE(antPassIndices(line), (QList<int>{1, 3}));
        QVERIFY(antCanSelectPass(line, 1));
        QVERIFY(!antCanSelectPass(line, 0));
        // Index 4 is one past the end; out-of-range indexes give false just like an item that is
        // no pass.
        QVERIFY(!antCanSelectPass(line, 4));
        QVERIFY(!antCanSelectPass(line, -1));
        QVERIFY(antIsPass(kPass));
        // Both coordinates must be -1 for a pass.
        QVERIFY(!antIsPass(Pt{-1, 0}));
    }

    void glyphs_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("opponent");
        QTest::addColumn<int>("own");
        QTest::addColumn<QString>("glyph");
        // Indexes count from zero and the glyph shows index + 1. Index 1 is an own answer, and own
        // is 1, black, so the filled two is expected.
        QTest::newRow("black answer") << 1 << 2 << 1 << u"➋"_s;
        QTest::newRow("white prediction") << 0 << 2 << 1 << u"①"_s;
        QTest::newRow("white answer") << 7 << 1 << 2 << u"⑧"_s;
        QTest::newRow("black prediction") << 6 << 1 << 2 << u"➐"_s;
        // The circled glyphs cover one to eight; other numbers fall back to brackets, so index -1
        // gives "(0)".
        QTest::newRow("ninth") << 8 << 2 << 1 << u"(9)"_s;
        QTest::newRow("below") << -1 << 2 << 1 << u"(0)"_s;
    }
    void glyphs()
    {
        QFETCH(int, index);
        QFETCH(int, opponent);
        QFETCH(int, own);
        QFETCH(QString, glyph);
        QCOMPARE(mail_game_core::antPassGlyph(index, opponent, own), glyph);
        // In C++ -1 % 2 is -1, so the row with index -1 expects the own colour; a test for == 1
        // would expect the opponent's.
        QCOMPARE(mail_game_core::antMoveColor(index, opponent, own), index % 2 != 0 ? own : opponent);
    }

    // The item whose stone stands on the point: the last one there, while still its colour.
    void selectIndex_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<int>("cell");  // the board value at (2, 2)
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("index");
        const Line retaken{{2, 2}, {1, 1}, {5, 5}, {2, 2}};  // white at (2,2), later black there
        QTest::newRow("opponent's stone") << Line{{2, 2}, {1, 1}} << 2 << 2 << 0;
        QTest::newRow("captured and replaced: the last item") << retaken << 1 << 2 << 3;
        // Item 3 is the last on (2, 2) and is black, but the cell is white. Item 0 would match by
        // colour, yet the search does not go back to it.
        QTest::newRow("last item's stone gone: no earlier one") << retaken << 2 << 2 << -1;
        QTest::newRow("a point of no item") << Line{{2, 2}, {1, 1}} << 2 << 3 << -1;
        // On a board of nine, x = 9 with y = 2 would compute cell 27, which is the point (0, 3),
        // so the range has to be checked before the lookup.
        QTest::newRow("off the board") << Line{{2, 2}, {1, 1}} << 2 << 9 << -1;
        // A pass still takes up an index, so (2, 2) is item 1 and has the own colour.
        QTest::newRow("passes never match") << Line{kPass, {2, 2}} << 1 << 2 << 1;
    }
    void selectIndex()
    {
        QFETCH(Line, line);
        QFETCH(int, cell);
        QFETCH(int, x);
        QFETCH(int, index);
        QList<int> board(81, 0);
        // Cells are stored row by row as x + 9 * y, so (2, 2) is cell 20; all others stay empty.
        board[2 + 9 * 2] = cell;
        QCOMPARE(mail_game_core::antSelectIndex(line, board, 9, 2, 1, x, 2), index);
        QCOMPARE(mail_game_core::antSelectIndex(line, board, 9, 2, 1, 2, -1), -1);
    }

    void slotsFromLines()
    {
        using mail_game_core::antSlotsFromLines;
        QVERIFY(antSlotsFromLines(std::nullopt).isEmpty());
        const Line l1 = pts({1, 1, 2, 2});
        const Line l2 = pts({3, 3, 4, 4});
        // The empty line is skipped without using up a number, so l1 gets slot 1 and not 2.
        const AntSlotMap two = antSlotsFromLines(MailLines{{}, l1, l2});
        QCOMPARE(two.entries(), (QList<AntSlot>{{1, l1}, {2, l2}}));
        MailLines ten;
        for (int i = 0; i < 10; ++i)
            ten.append(pts({i, i, i, 0}));
        // Only the first eight of the ten lines are kept; i starts at 0, so slot 8 holds the line
        // made with i = 7.
        const AntSlotMap eight = antSlotsFromLines(ten);
        QCOMPARE(eight.size(), 8);
        QCOMPARE(eight.entries().last(), (AntSlot{8, pts({7, 7, 7, 0})}));
    }
};

KORVANE_TEST(TestMailAntRules)
#include "test_mail_ant_rules.moc"
