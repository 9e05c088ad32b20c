/*
 * Checks two things around kifu search: the JSON message built from a filled-in form, and what is
 * read from an SGF record for display. The form tests go through query(), which chains
 * searchParams and buildKifuSearchQuery, and compare the dumped JSON with literal text. The record
 * tests parse short SGF strings and look at the comments, marks, header fields and AI reference
 * taken from them. A slot with a _data partner runs once per row. No state is kept between rows,
 * so they can be added or reordered freely.
 */
#include "net/lobby/kifu_search_request.h"
#include "support/test_registry.h"
#include "util/ai/ai_logic_320.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kifu_search_screen;

class TestKifuSearchRequest : public QObject {
    Q_OBJECT
private:
    // A fixed member type and token keep the head of each expected message the same, so a row
    // spells out just what its form adds.
    static Json query(const SearchForm& form, bool mail = false)
    {
        return lobby_client::buildKifuSearchQuery(searchParams(form, u"regular"_s, u"tok"_s, mail));
    }

private slots:
    // A choice that narrows nothing is expected to be left out, not sent empty: all kinds together
    // drop "kinds", and an upper rank alone drops "rank_band".
    void request_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("ranks");  // 0 none, 1 upper only, 2 both
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("expected");
        const QStringList all = allKinds();
        QTest::newRow("all kinds, nothing else")
            << all << 0 << false << uR"({"type":"kifu_search","token":"tok","member_type":"regular","name1":"山田"})"_s;
        QTest::newRow("study only") << QStringList{u"検討"_s} << 0 << false
                                    << uR"({"type":"kifu_search","token":"tok","member_type":"regular","kinds":["検討"],"name1":"山田"})"_s;
        QTest::newRow("upper only") << all << 1 << false
                                    << uR"({"type":"kifu_search","token":"tok","member_type":"regular","name1":"山田"})"_s;
        // The rungs go as [upper, lower] by their numbers, 20 and 30; their labels are not sent.
        QTest::newRow("both ranks as chosen")
            << all << 2 << false
            << uR"({"type":"kifu_search","token":"tok","member_type":"regular","rank_band":[20,30],"name1":"山田"})"_s;
        QTest::newRow("mail member") << all << 0 << true
                                     << uR"({"type":"kifu_search","token":"tok","member_type":"regular","name1":"山田","mail_scope":true})"_s;
    }
    void request()
    {
        QFETCH(QStringList, kinds);
        QFETCH(int, ranks);
        QFETCH(bool, mail);
        QFETCH(QString, expected);
        SearchForm form;
        form.kinds = kinds;
        // A start of two spaces must count as no date, so no row expects a "start" key. The name
        // has a plain space before it and a full-width one after it, and both must go.
        form.start = u"  "_s;
        form.name1 = u" 山田　"_s;
        if (ranks >= 1)
            form.upper = RankRung{20, u"2級"_s};
        if (ranks == 2)
            form.lower = RankRung{30, u"初段"_s};
        // The expected text is parsed and dumped again, so spacing in a row's literal cannot make
        // the comparison fail.
        QCOMPARE(kvjson::toQString(kvjson::dump(query(form, mail))), kvjson::toQString(kvjson::dump(kvjson::parse(expected))));
    }

    // Dates go as the member typed them, only trimmed: the form reads no date and
    // checks no order; the service answers for what it cannot read.
    void datesGoAsTyped_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the form's own") << u"2026-12-01"_s << u"2026-12-31"_s
                                         << uR"("start":"2026-12-01","end":"2026-12-31")"_s;
        // Trimming takes the half-width and the full-width space, but 2026/12/1 keeps its slashes
        // and its unpadded day.
        QTest::newRow("slashes, spaces round them") << u" 2026/12/1　"_s << QString() << uR"("start":"2026/12/1")"_s;
        QTest::newRow("full-width, end before start")
            << u"２０２６．１２．０１"_s << u"20251201"_s << uR"("start":"２０２６．１２．０１","end":"20251201")"_s;
        QTest::newRow("no day at all") << QString() << u"12月のどこか"_s << uR"("end":"12月のどこか")"_s;
    }
    void datesGoAsTyped()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        SearchForm form;
        form.kinds = allKinds();
        form.start = start;
        form.end = end;
        const QString sent = kvjson::toQString(kvjson::dump(query(form)));
        // The raw text is compared here, so key order counts: the dates follow member_type, start
        // before end. An empty field must add no key at all.
        QCOMPARE(sent, uR"({"type":"kifu_search","token":"tok","member_type":"regular",)"_s + expected + u"}"_s);
    }

    void figureView_data()
    {
        QTest::addColumn<QString>("sgf");
        QTest::addColumn<bool>("endFigure");
        QTest::addColumn<QString>("comments");  // "move:text;…"
        QTest::addColumn<int>("marks");         // MA + SQ points
        QTest::newRow("end figure") << u"(;SZ[9]C[白の案]MA[aa]SQ[bb][cc];B[ee])"_s << true << u"0:白の案"_s << 3;
        // On a 9x9 board the letters run from a to i, so aa counts while zz and ka are dropped,
        // which leaves 1 mark.
        QTest::newRow("end figure without comment, a mark off the board")
            << u"(;SZ[9]MA[aa][zz]SQ[ka])"_s << true << QString() << 1;
        // Without the end figure flag just the note line is kept, and it moves to the last move:
        // two moves give key 2. The MA mark is not shown, hence 0.
        QTest::newRow("note after a line break")
            << u"(;SZ[9]C[記録\n期間切れの勝敗（自動の決め）黒の勝ち]MA[aa];B[ee];W[dd])"_s << false
            << u"2:期間切れの勝敗（自動の決め）黒の勝ち"_s << 0;
        QTest::newRow("note first") << u"(;SZ[9]C[期間切れの勝敗（自動の決め）白];B[ee])"_s << false
                                    << u"1:期間切れの勝敗（自動の決め）白"_s << 0;
        QTest::newRow("another comment") << u"(;SZ[9]C[よい対局];B[ee])"_s << false << QString() << 0;
    }
    void figureView()
    {
        QFETCH(QString, sgf);
        QFETCH(bool, endFigure);
        QFETCH(QString, comments);
        QFETCH(int, marks);
        const KifuFigureView view = kifuFigureView(SgfReader::parse(sgf), endFigure);
        QStringList shown;
        for (auto it = view.comments.cbegin(); it != view.comments.cend(); ++it)
            shown << QString::number(it.key()) + u':' + it.value();
        QCOMPARE(shown.join(u';'), comments);
        QCOMPARE(int(view.ma.size() + view.sq.size()), marks);
    }

    // An end figure has no handicap whatever its setup; the row's reason stands in for
    // the entry's; the AI reference is made for regular records with an id only.
    void headerAndAiReference()
    {
        // The record has two black setup stones, a pass as its second move and no white name, so
        // white must come from the entry.
        const SgfGame record = SgfReader::parse(u"(;SZ[9]PB[甲]KM[6.5]RE[B+T]AB[aa][bb];B[ee];W[];B[dd])"_s);
        KifuEntry entry;
        entry.kind = u"終局案"_s;
        entry.room = 9;
        entry.white = u"乙"_s;
        entry.when = u"2026-10-20 09:05"_s;
        entry.eventTitle = u"【中継中】名人戦"_s;
        kentou_sgf::KtKifuHeader h = recordHeader(record, entry, u"timeout"_s, true);
        QCOMPARE(h.handicap, 0);
        QCOMPARE(h.black, u"甲"_s);
        QCOMPARE(h.white, u"乙"_s);
        // The pass is not counted, so three moves give 2 here, while the AI reference below keeps
        // all 3.
        QCOMPARE(h.moveCount, 2);
        QCOMPARE(h.eventTitle, u"【中継】名人戦"_s);
        QVERIFY(h.date && h.date->date() == QDate(2026, 10, 20));
        QVERIFY(!h.result.is_null());
        QVERIFY(!recordAiRef(record, entry));
        entry.kind = u"正規"_s;
        QCOMPARE(recordHeader(record, entry, {}, false).handicap, 2);
        // The kind is regular now but the entry has no id yet, so there is still no reference.
        QVERIFY(!recordAiRef(record, entry));
        entry.gid = u"55"_s;
        entry.room = 7;
        std::optional<KvAiGameRef> ref = recordAiRef(record, entry);
        // QVERIFY leaves the test when it fails, so an empty ref is not dereferenced below.
        QVERIFY(ref);
        QCOMPARE(ref->kind, u"mail"_s);
        QCOMPARE(ref->size, 9);
        QCOMPARE(ref->moves.size(), 3);
        QCOMPARE(ai_logic_320::kvAiKindOfRoom(0), u"net"_s);
        QCOMPARE(ai_logic_320::kvAiKindOfRoom(5), u"mail"_s);
    }
};

KORVANE_TEST(TestKifuSearchRequest)
#include "test_kifu_search_request.moc"
