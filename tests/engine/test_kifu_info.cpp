/*
 * Checks the header text of a finished Go game and the names built from its players and time. A
 * block joins a title, the players, komi, date and a closing line with move count and result;
 * whole blocks are compared first, then the parts by themselves. The calls share no state. A slot
 * ending in _data fills rows for the slot without that suffix: Qt Test calls it first and then
 * runs the test once per row, and QFETCH must use the column's name and type.
 */
#include "engine/kifu_info.h"
#include "engine/kifu_naming.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The view borrows the bytes of text, which stay alive until the call is over. The input need not
// be an object: a resultText row passes a bare null.
Json object(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestKifuInfo : public QObject {
    Q_OBJECT
private slots:
    // The arguments name black first and white last, while the text puts white's line above
    // black's. A positive komi is given by black, hence 黒：6目半込み出し.
    void blockOfAFinishedGame()
    {
        const QString text = KifuInfo::block(
            u"A"_s, QDateTime(QDate(2026, 10, 28), QTime(9, 5)), Json(6.5), 120,
            object(R"({"reason":"resign","winner":"black"})"), u"公式対局室"_s, u"B"_s);
        QCOMPARE(text.split(u'\n'), (QStringList{u"コルヴァン　公式対局室"_s, u"　　B"_s, u"先：A"_s,
                                                 u"黒：6目半込み出し"_s, u"対局日：令和8年10月28日"_s,
                                                 u"120手完：黒中押勝"_s}));
    }

    // An absent part drops its whole line rather than leaving it empty, and a black name of one
    // space counts as absent. The title and the closing line stay, and an empty result reads
    // 勝敗預かり.
    void blockWithoutKomiDateOrNames()
    {
        QCOMPARE(KifuInfo::block(u" "_s, std::nullopt, Json(), 0, Json(), {}, {}),
                 u"コルヴァン\n0手完：勝敗預かり"_s);
    }

    void blockTakesAKomiSentAsText()
    {
        // The text "-0.5" is read as a number: the minus sign makes white the giver, and a half
        // without whole points is written 半目, not 0目半.
        QCOMPARE(KifuInfo::block({}, std::nullopt, Json("-0.5"), 1, Json(), {}, {}),
                 u"コルヴァン\n白：半目込み出し\n1手完：勝敗預かり"_s);
    }

    void playerLines_data()
    {
        QTest::addColumn<int>("handicap");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("even") << 0 << QStringList{u"　　B"_s, u"先：A"_s};
        QTest::newRow("one stone is still even") << 1 << QStringList{u"　　B"_s, u"先：A"_s};
        // The mark 三子 has two characters: three spaces put white's name under black's.
        QTest::newRow("three stones") << 3 << QStringList{u"　　　B"_s, u"三子：A"_s};
        // The indent is the length of the mark plus its colon: 12子 has three characters, so
        // white's name is set in by four full-width spaces.
        QTest::newRow("twelve stones") << 12 << QStringList{u"　　　　B"_s, u"12子：A"_s};
    }
    void playerLines()
    {
        QFETCH(int, handicap);
        QFETCH(QStringList, lines);
        QCOMPARE(KifuInfo::playerLines(u" A "_s, handicap, u"B\n"_s), lines);
        // A full-width space is blank after trimming, so white's line falls away and black's, the
        // second of the expected two, is left.
        QCOMPARE(KifuInfo::playerLines(u"A"_s, handicap, u"　"_s), lines.mid(1));
    }

    void senMark_data()
    {
        QTest::addColumn<int>("handicap");
        QTest::addColumn<QString>("mark");
        QTest::newRow("0") << 0 << u"先"_s;
        QTest::newRow("2") << 2 << u"二子"_s;
        QTest::newRow("9") << 9 << u"九子"_s;
        QTest::newRow("10") << 10 << u"10子"_s;
    }
    void senMark()
    {
        QFETCH(int, handicap);
        QFETCH(QString, mark);
        QCOMPARE(KifuInfo::senMark(handicap), mark);
    }

    void moku_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.5") << 0.5 << u"半目"_s;
        QTest::newRow("0") << 0.0 << u"0目"_s;
        QTest::newRow("0.2") << 0.2 << u"0目"_s;
        QTest::newRow("6.2") << 6.2 << u"6目"_s;
        // The cut lies at a quarter point: 6.2 loses its fraction, while 6.25 already gets 半.
        QTest::newRow("6.25") << 6.25 << u"6目半"_s;
        // The sign is dropped here, because komiLine shows the direction by naming the giver.
        QTest::newRow("-3.5") << -3.5 << u"3目半"_s;
        QTest::newRow("12") << 12.0 << u"12目"_s;
    }
    void moku()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        QCOMPARE(KifuInfo::moku(number), text);
    }

    void komiLine_data()
    {
        QTest::addColumn<double>("komi");
        QTest::addColumn<QString>("line");
        QTest::newRow("white receives") << 6.5 << u"黒：6目半込み出し"_s;
        QTest::newRow("reverse") << -6.5 << u"白：6目半込み出し"_s;
        QTest::newRow("zero") << 0.0 << u"コミなし"_s;
    }
    void komiLine()
    {
        QFETCH(double, komi);
        QFETCH(QString, line);
        QCOMPARE(KifuInfo::komiLine(komi), line);
    }

    // Both eras are tested on either side of their first day. The first year is written 元年 and
    // later ones count from it: 2019 is 平成31年 until 30 April and 令和元年 from 1 May, and 2026 - 2018
    // gives 8. The day before Heisei keeps the Western year.
    void wareki_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("last day of Heisei") << QDate(2019, 4, 30) << u"平成31年4月30日"_s;
        QTest::newRow("first day of Reiwa") << QDate(2019, 5, 1) << u"令和元年5月1日"_s;
        QTest::newRow("first day of Heisei") << QDate(1989, 1, 8) << u"平成元年1月8日"_s;
        QTest::newRow("before Heisei") << QDate(1989, 1, 7) << u"1989年1月7日"_s;
        QTest::newRow("Reiwa 8") << QDate(2026, 10, 28) << u"令和8年10月28日"_s;
    }
    void wareki()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(KifuInfo::wareki(date), text);
        QCOMPARE(KifuInfo::dateLine(date), u"対局日："_s + text);
    }

    // The rows also fix which field wins when several are present: no_result and 期間切れ override a
    // named winner, a missing winner overrides resign, and resign overrides the margin.
    void resultText_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QByteArray("null") << u"勝敗預かり"_s;
        QTest::newRow("no_result") << QByteArray(R"({"reason":"no_result","winner":"black"})") << u"無勝負"_s;
        QTest::newRow("両負け") << QByteArray(R"({"reason":"両負け"})") << u"両負け"_s;
        QTest::newRow("uchikake") << QByteArray(R"({"reason":"uchikake"})") << u"打ち掛け"_s;
        QTest::newRow("期間切れ") << QByteArray(R"({"reason":"期間切れ","winner":"white"})") << u"期間切れ"_s;
        QTest::newRow("no winner") << QByteArray(R"({"reason":"resign"})") << u"勝敗預かり"_s;
        QTest::newRow("draw") << QByteArray(R"({"winner":"draw","margin":0})") << u"持碁"_s;
        QTest::newRow("resign before margin")
            << QByteArray(R"({"reason":"resign","winner":"black","margin":5})") << u"黒中押勝"_s;
        QTest::newRow("時間切れ") << QByteArray(R"({"reason":"時間切れ","winner":"white"})") << u"白時間勝"_s;
        QTest::newRow("disconnect") << QByteArray(R"({"reason":"disconnect","winner":"black"})") << u"黒回線切れ勝"_s;
        QTest::newRow("noshow") << QByteArray(R"({"reason":"不戦敗","winner":"white"})") << u"白不戦勝"_s;
        QTest::newRow("abstain") << QByteArray(R"({"reason":"abstain","winner":"black"})") << u"黒棄権勝"_s;
        QTest::newRow("judge") << QByteArray(R"({"reason":"審査役会裁定","winner":"white"})") << u"白判定勝"_s;
        QTest::newRow("half point") << QByteArray(R"({"winner":"white","margin":0.5})") << u"白半目勝"_s;
        QTest::newRow("by no plan")
            << QByteArray(R"({"winner":"black","by_no_plan":true})") << u"黒勝（承認した終局案の無い方の負け）"_s;
        // The number 1 is not the boolean true, so the plain win text is used.
        QTest::newRow("by_no_plan only when true")
            << QByteArray(R"({"winner":"black","by_no_plan":1})") << u"黒勝"_s;
        // Two rules in one row: a margin sent as text is ignored, and the winner "other", neither
        // black nor draw, is reported as white.
        QTest::newRow("margin as text is no margin")
            << QByteArray(R"({"winner":"other","margin":"3"})") << u"白勝"_s;
    }
    void resultText()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, text);
        QCOMPARE(KifuInfo::resultText(object(result)), text);
    }

    void title_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("trimmed") << u" 公式対局室 "_s << u"コルヴァン　公式対局室"_s;
        QTest::newRow("blanks") << u" \t "_s << u"コルヴァン"_s;
        QTest::newRow("null") << QString() << u"コルヴァン"_s;
    }
    void title()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        QCOMPARE(KifuInfo::title(label), title);
    }

    void fileNames()
    {
        const QDateTime time(QDate(2026, 10, 28), QTime(9, 5));
        // White's name comes first, then black's. Date and time parts are padded with zeros, so
        // 9:05 gives 0905 and names of the same pair sort by time.
        QCOMPARE(KifuNaming::baseName(u"B"_s, u"A"_s, time), u"B_A_2026_1028_0905"_s);
        QCOMPARE(KifuNaming::blackEndName(u"B"_s, u"A"_s, time), u"B_A_2026_1028_0905_黒終局案"_s);
        QCOMPARE(KifuNaming::whiteEndName(u"B"_s, u"A"_s, time), u"B_A_2026_1028_0905_白終局案"_s);
        QCOMPARE(KifuNaming::baseName(u"白"_s, u"黒"_s, QDateTime(QDate(2026, 1, 2), QTime(23, 59))),
                 u"白_黒_2026_0102_2359"_s);
        QCOMPARE(KifuNaming::_2(7), u"07"_s);
        QCOMPARE(KifuNaming::_2(12), u"12"_s);
        QCOMPARE(KifuNaming::_2(123), u"123"_s);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc file, and its include has to stay below the
// class.
KORVANE_TEST(TestKifuInfo)
#include "test_kifu_info.moc"
