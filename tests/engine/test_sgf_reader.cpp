/*
 * Feeds SGF text to SgfReader::parse and checks the SgfGame that comes back: size, komi, moves,
 * setup stones, marks, comment and names. Tables of small records pin down the rules for odd or
 * broken input, where the reader falls back to a default or leaves something out instead of
 * failing. Two further tests go beyond fixed examples: one compares the parse time of long records
 * with that of records a quarter as long, the other throws random fragments at the reader and
 * checks what must hold for any result. Points are indexes, column + size × row, so the accepted
 * size decides what the same letters mean.
 */
#include "engine/sgf_reader.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/json/json.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using Moves = QList<SgfMove>;
using Marks = QMap<QString, QList<int>>;

class TestSgfReader : public QObject {
    Q_OBJECT
private slots:
    // Sizes from 1 to 52 are accepted and the other values here fall back to 19. Letters reach no
    // further than 52: 26 lower case and 26 upper case.
    void size_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("missing") << u"(;GM[1];B[aa])"_s << 19;
        QTest::newRow("13") << u"(;SZ[13])"_s << 13;
        // The whole value has to be an integer. The 19 here is the fallback, not the number before
        // the colon.
        QTest::newRow("not an integer") << u"(;SZ[19:19])"_s << 19;
        QTest::newRow("first one counts") << u"(;SZ[9]SZ[13])"_s << 9;
        QTest::newRow("largest letter board") << u"(;SZ[52])"_s << 52;
        QTest::newRow("beyond the letters") << u"(;SZ[53])"_s << 19;
        QTest::newRow("zero") << u"(;SZ[0])"_s << 19;
        QTest::newRow("negative") << u"(;SZ[-5])"_s << 19;
        QTest::newRow("beyond 32 bits") << u"(;SZ[99999999999999999999])"_s << 19;
    }
    void size()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QCOMPARE(SgfReader::parse(text).size, size);
    }

    // A huge SZ with setup stones must not try to allocate size × size points.
    void hugeSizeWithSetupAllocatesStandardBoard()
    {
        const SgfGame g = SgfReader::parse(u"(;SZ[2000000000]AB[aa])"_s);
        QCOMPARE(g.size, 19);
        QVERIFY(g.setupStones);
        // 361 is 19 × 19: the setup board is laid out for the accepted size, not for the one in
        // the text.
        QCOMPARE(g.setupStones->size(), 361);
        QCOMPARE(g.setupStones->at(0), 1);
    }

    // The komi is compared as dumped JSON because its type matters: 6 and 6.0 are equal as numbers
    // but are written differently.
    void komi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("komi");
        QTest::newRow("real") << u"(;KM[6.5])"_s << QByteArray("6.5");
        QTest::newRow("integer") << u"(;KM[6])"_s << QByteArray("6");
        QTest::newRow("whole real keeps its form") << u"(;KM[6.0])"_s << QByteArray("6.0");
        QTest::newRow("negative") << u"(;KM[-3.5])"_s << QByteArray("-3.5");
        QTest::newRow("not a number") << u"(;KM[x])"_s << QByteArray("null");
        QTest::newRow("empty") << u"(;KM[])"_s << QByteArray("null");
        // The value is too large for a double and would become infinity, which JSON cannot
        // express.
        QTest::newRow("infinite") << u"(;KM[1e999])"_s << QByteArray("null");
        QTest::newRow("missing") << u"(;SZ[19])"_s << QByteArray("null");
    }
    void komi()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, komi);
        QCOMPARE(kvjson::dumpBytes(SgfReader::parse(text).komi), komi);
    }

    // A move is colour, column, row, with 1 for black and 2 for white. A pass has -1 for both
    // coordinates.
    void moves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Moves>("moves");
        // No branch is chosen: both variations end up in one list, so white appears twice in a
        // row.
        QTest::newRow("variations flattened in file order")
            << u"(;SZ[9];B[aa](;W[bb])(;W[cc]))"_s << Moves{{1, 0, 0}, {2, 1, 1}, {2, 2, 2}};
        QTest::newRow("empty value is a pass") << u"(;B[])"_s << Moves{{1, -1, -1}};
        // The letter t is index 19, one past the last line of a 19-line board. The move is kept
        // with these coordinates and not turned into a pass.
        QTest::newRow("tt is not a pass") << u"(;W[tt])"_s << Moves{{2, 19, 19}};
        QTest::newRow("one letter reads as a pass, the rest stays")
            << u"(;B[d];W[pp])"_s << Moves{{1, -1, -1}, {2, 15, 15}};
        // A move counts when its letter comes right after the semicolon. The blank hides B[aa] and
        // the comment hides W[bb], which leaves W[cc].
        QTest::newRow("not directly after the semicolon")
            << u"(; B[aa];C[x]W[bb];W[cc])"_s << Moves{{2, 2, 2}};
        // The letter z is 25 on a board of 9 lines. Code that uses the moves as board indexes has
        // to check their range first.
        QTest::newRow("letters past the board are kept")
            << u"(;SZ[9];B[zz])"_s << Moves{{1, 25, 25}};
        QTest::newRow("none") << u"(;SZ[9])"_s << Moves{};
    }
    void moves()
    {
        QFETCH(QString, text);
        QFETCH(Moves, moves);
        QCOMPARE(SgfReader::parse(text).moves, moves);
    }

    void setupStones()
    {
        const SgfGame nineteen = SgfReader::parse(u"(;AB[dd][pp])"_s);
        QVERIFY(nineteen.setupStones);
        QList<int> expected(361, 0);
        // The letters dd are column 3 and row 3, so the index is 3 + 19 × 3 = 60.
        expected[3 + 19 * 3] = 1;
        expected[15 + 19 * 15] = 1;
        QCOMPARE(*nineteen.setupStones, expected);

        // On 13 lines the same letters index 13 to a row; AW is laid after AB and wins.
        const SgfGame thirteen = SgfReader::parse(u"(;SZ[13]AB[cb][zz][A]AW[ba][cb])"_s);
        QList<int> small(169, 0);
        // The point cb is column 2, row 1: 2 + 13 = 15. It is black in AB and white in AW, and
        // white stays. The values zz, off the board, and A, a single letter, leave no stone.
        small[2 + 13 * 1] = 2;
        small[1] = 2;
        QCOMPARE(*thirteen.setupStones, small);

        // Without AB or AW there is no list at all, which differs from a list of empty points.
        QVERIFY(!SgfReader::parse(u"(;SZ[19];B[aa])"_s).setupStones);
    }

    // Each kind of mark maps to an ascending list of indexes without repeats.
    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Marks>("marks");
        // The rule: bb is column 1 + size × row 1.
        QTest::newRow("repeats dropped, 19 lines")
            << u"(;MA[aa][aa][bb])"_s << Marks{{u"MA"_s, {0, 20}}};
        QTest::newRow("repeats dropped, 9 lines")
            << u"(;SZ[9]MA[aa][aa][bb])"_s << Marks{{u"MA"_s, {0, 10}}};
        // When no point of a kind is left, its key is missing too, so a key that exists has at
        // least one point.
        QTest::newRow("off the board gives no entry") << u"(;MA[zz])"_s << Marks{};
        // AA is dropped although upper case letters count towards the size limit. The point ab is
        // column 0, row 1, index 19.
        QTest::newRow("upper case is no point") << u"(;MA[AA][ab])"_s << Marks{{u"MA"_s, {19}}};
        // SQ names cc before aa, but the list is ordered by index: cc is 2 + 19 × 2 = 40.
        QTest::newRow("sorted, every kind")
            << u"(;SQ[cc][aa]TR[ba]CR[ab])"_s
            << Marks{{u"SQ"_s, {0, 40}}, {u"TR"_s, {1}}, {u"CR"_s, {19}}};
    }
    void marks()
    {
        QFETCH(QString, text);
        QFETCH(Marks, marks);
        QCOMPARE(SgfReader::parse(text).marks, marks);
    }

    // The comment is the one of the first node. Its value is unescaped, and a closing bracket
    // after a backslash does not end it.
    void comment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("comment");
        QTest::newRow("escaped bracket") << uR"((;C[a\]b]))"_s << std::optional(u"a]b"_s);
        QTest::newRow("in the second node") << u"(;GM[1];B[aa]C[x])"_s << std::optional<QString>();
        QTest::newRow("after other properties")
            << u"(;GM[1]PB[A]AB[aa][bb]C[日本語の講評])"_s << std::optional(u"日本語の講評"_s);
        // The name must match as a whole, or the C at the end of GC would give "x".
        QTest::newRow("GC is another property") << u"(;GC[x]C[y])"_s << std::optional(u"y"_s);
        QTest::newRow("blanks before the value") << u"(;C \n[z])"_s << std::optional(u"z"_s);
        QTest::newRow("backslash drops, keeps next")
            << uR"((;C[a\\b\:c]))"_s << std::optional(uR"(a\b:c)"_s);
        // The text stops right after the backslash, with no closing bracket. What was read so far
        // is still returned, and the backslash stays because nothing follows it.
        QTest::newRow("lone backslash at the end") << uR"((;C[a\)"_s << std::optional(uR"(a\)"_s);
        QTest::newRow("no semicolon") << u"C[x]"_s << std::optional<QString>();
        QTest::newRow("none") << u"(;SZ[19])"_s << std::optional<QString>();
    }
    void comment()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, comment);
        QCOMPARE(SgfReader::parse(text).comment, comment);
    }

    // These values stop at the first closing bracket, even after a backslash, and keep the
    // backslash: PW is "a\" and RE is still found after it. Of the two PB values the first one
    // counts.
    void namesAndResultAreFirstValuesUnescaped()
    {
        const SgfGame g = SgfReader::parse(uR"((;PB[黒 太郎]PW[a\]RE[B+R]PB[other]))"_s);
        QCOMPARE(g.black, std::optional(u"黒 太郎"_s));
        QCOMPARE(g.white, std::optional(uR"(a\)"_s));
        QCOMPARE(g.reText, std::optional(u"B+R"_s));
        QCOMPARE(SgfReader::parse(u"(;SZ[19])"_s).black, std::optional<QString>());
    }

    // Half a surrogate pair is not valid UTF-16. It is replaced by U+FFFD, and the size before it
    // and the move after it must still be read.
    void loneSurrogateDoesNotHideTheRecord()
    {
        const SgfGame g = SgfReader::parse(u"(;SZ[9]C[a"_s + QChar(0xD800) + u"];B[aa])"_s);
        QCOMPARE(g.size, 9);
        QCOMPARE(g.moves, (Moves{{1, 0, 0}}));
        QCOMPARE(g.comment, std::optional(u"a\uFFFD"_s));
    }

    void toReplayMoves()
    {
        SgfGame g;
        // The third move has a column but no row. One missing coordinate is enough to write both
        // as null.
        g.moves = {{1, 3, 15}, {2, -1, -1}, {2, 4, -1}};
        const QList<Json> replay = g.toReplayMoves();
        QCOMPARE(replay.size(), 3);
        QCOMPARE(kvjson::dumpBytes(replay[0]), QByteArray(R"({"color":"B","x":3,"y":15})"));
        QCOMPARE(kvjson::dumpBytes(replay[1]), QByteArray(R"({"color":"W","x":null,"y":null})"));
        QCOMPARE(kvjson::dumpBytes(replay[2]), QByteArray(R"({"color":"W","x":null,"y":null})"));
    }

    // Records built to make a backtracking reader take quadratic time: every property
    // the reader looks for, repeated to a megabyte, reads in time that grows with the
    // record's length (against the same record at a quarter of the length).
    void craftedMegabyteReadsQuickly_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("unit");  // repeated to a megabyte after the head
        QTest::addColumn<QString>("check");  // what must come out
        // Each repeat opens a value that no bracket in the whole text closes, so a reader that
        // searched to the end from each one would do quadratic work.
        for (const QString& id : {u"AB"_s, u"AW"_s, u"MA"_s, u"SQ"_s, u"TR"_s, u"CR"_s, u"SZ"_s, u"KM"_s,
                                  u"PB"_s, u"PW"_s, u"RE"_s})
            QTest::addRow("%s never closed", qPrintable(id)) << u"(;GM[1]"_s << id + u'[' << u"nothing"_s;
        QTest::newRow("AB then brackets never closed") << u"(;GM[1]AB"_s << u"[a"_s << u"nothing"_s;
        QTest::newRow("AB values") << u"(;AB"_s << u"[aa][bb]"_s << u"setup"_s;
        // The AW value before the unclosed part is complete, so the setup must come from it.
        QTest::newRow("AW after unclosed AB") << u"(;AW[cc]"_s << u"AB["_s << u"setup"_s;
        QTest::newRow("MA values repeated") << u"(;MA"_s << u"[aa][ab][ba][bb]"_s << u"marks"_s;
        QTest::newRow("CR values, most off the board") << u"(;CR"_s << u"[zz][aa]"_s << u"marks"_s;
        QTest::newRow("moves never closed") << u"(;"_s << u";B["_s << u"nothing"_s;
        QTest::newRow("moves") << u"(;"_s << u";B[pd];W[dp]"_s << u"moves"_s;
        // The comment is never closed either. Each unit of two characters yields one bracket.
        QTest::newRow("escaped comment") << u"(;C["_s << uR"(\])"_s << u"comment"_s;
        QTest::newRow("one long identifier") << u"(;"_s << u"A"_s << u"nothing"_s;
        QTest::newRow("brackets only") << QString() << u"["_s << u"nothing"_s;
        QTest::newRow("closing brackets only") << QString() << u"]"_s << u"nothing"_s;
    }
    void craftedMegabyteReadsQuickly()
    {
        QFETCH(QString, head);
        QFETCH(QString, unit);
        QFETCH(QString, check);
        // The repeat count is rounded down, so a unit of three characters comes out slightly
        // shorter than a megabyte. The checks below use the same division.
        const QString text = head + unit.repeated((1 << 20) / unit.size());
        const QString quarter = head + unit.repeated((1 << 18) / unit.size());
        Yardstick::keepFreedMemory();
        Yardstick time("the same record at a quarter of the length", Yardstick::kQuarterSize);
        SgfGame g = SgfReader::parse(text);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            // Short and long parses alternate, so a machine that slows down midway affects both
            // figures.
            time.yardstick(Yardstick::cpuMs([&] { SgfReader::parse(quarter); }));
            time.work(Yardstick::cpuMs([&] { g = SgfReader::parse(text); }));
        }
        QVERIFY2(time.holds(), time.figures());
        if (check == u"nothing") {
            QVERIFY(!g.setupStones);
            QVERIFY(g.moves.isEmpty());
            QVERIFY(g.marks.isEmpty());
        } else if (check == u"setup") {
            QVERIFY(g.setupStones);
        } else if (check == u"marks") {
            // One kind of mark is used per record, so there is one key however many values repeat.
            QCOMPARE(g.marks.size(), 1);
        } else if (check == u"moves") {
            // The unit has 12 characters and two moves: 1048576 / 12 gives 87381 repeats and
            // 174762 moves.
            QCOMPARE(g.moves.size(), 2 * ((1 << 20) / unit.size()));
        } else {
            QVERIFY(g.comment && g.comment->size() == (1 << 20) / unit.size());
        }
    }

    // Any text parses without a crash, and what comes back is sound.
    void randomTextNeverBreaksTheReader()
    {
        // Whole values stand beside torn pieces, numbers past the 32-bit and 64-bit ranges, and
        // characters of one and two UTF-16 units, so that joined at random they give both readable
        // and broken records.
        static const QStringList fragments{
            u";"_s, u"("_s, u")"_s, u"["_s, u"]"_s, u"\\"_s, u"B"_s, u"W"_s, u"C"_s, u"SZ"_s,
            u"KM"_s, u"AB"_s, u"AW"_s, u"MA"_s, u"SQ"_s, u"TR"_s, u"CR"_s, u"PB"_s, u"RE"_s,
            u"aa"_s, u"tt"_s, u"zz"_s, u"a"_s, u"19"_s, u"0"_s, u"-1"_s, u"6.5"_s, u"1e999"_s,
            u"2147483648"_s, u"99999999999999999999"_s, u" "_s, u"\n"_s, u"黒"_s, u"検討"_s,
            u"🀄"_s, u":"_s, u";B["_s, u";W["_s, u"[aa]"_s, u"[pd]"_s, u"SZ["_s, u"KM["_s,
            u"AB["_s, u"MA["_s, u"C["_s, u"[9]"_s, u"[52]"_s, u"[3000000000]"_s, u"[]"_s};
        // The seed is fixed, so a failing record comes up again on the next run.
        QRandomGenerator random(20261028);
        int withMoves = 0;
        int withSetup = 0;
        for (int n = 0; n < 4100; ++n) {
            QString text;
            // The last hundred records are long: tens of thousands of pieces.
            const int pieces = n < 4000 ? random.bounded(1, 60) : random.bounded(10'000, 40'000);
            for (int i = 0; i < pieces; ++i)
                text += fragments[random.bounded(fragments.size())];
            // Every tenth record gets half a surrogate pair. The + 1 lets it land at the very end
            // as well.
            if (n % 10 == 0)
                text.insert(random.bounded(text.size() + 1), QChar(0xD800));
            const SgfGame g = SgfReader::parse(text);
            QVERIFY2(g.size >= 1 && g.size <= 52, qPrintable(text));
            if (g.setupStones)
                QCOMPARE(g.setupStones->size(), g.size * g.size);
            for (const QList<int>& points : g.marks) {
                // The empty check has to come first, because first() and last() need at least one
                // entry. As the list is sorted, checking its two ends covers the points between
                // them.
                QVERIFY(!points.isEmpty());
                QVERIFY(std::is_sorted(points.begin(), points.end()));
                QVERIFY(std::adjacent_find(points.begin(), points.end()) == points.end());
                QVERIFY(points.first() >= 0 && points.last() < g.size * g.size);
            }
            // The coordinates are not checked: letters past the board are kept in moves.
            for (const SgfMove& m : g.moves)
                QVERIFY(m.color == 1 || m.color == 2);
            withMoves += !g.moves.isEmpty();
            withSetup += bool(g.setupStones);
        }
        // The fragments do make records: the loop reaches the reading paths, not just the
        // refusals.
        QVERIFY(withMoves > 1000);
        QVERIFY(withSetup > 1000);
    }
};

KORVANE_TEST(TestSgfReader)
#include "test_sgf_reader.moc"
