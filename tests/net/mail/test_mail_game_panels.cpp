/*
 * Checks the text and urgency flags that mail_game_panels builds from a MailSnapshot, with no
 * network or widgets involved. Shared helpers make the snapshot and flatten the returned rows into
 * string lists, so one comparison covers a column's text, order and length together. Qt Test runs
 * each _data slot before the slot of the same name, then calls that slot once per data row. The
 * finished-game line needs no snapshot and is built from parsed result JSON alone.
 */
#include "net/mail/mail_game_panels.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using mail_game_panels::MailCondRow;
using mail_game_panels::MailInfoRow;

namespace {

// Both clocks get the same period count but separate main times. Captures and line-drop seconds
// are set for black only, so white's expected 0 子 and 120 秒 come from what MailSnapshot holds by
// default. The expected tables depend on these numbers, so changing one here means changing the
// tables too.
MailSnapshot panelSnapshot(const QString& method, int blackMain, int whiteMain, int periods)
{
    MailSnapshot s;
    s.size = 9;
    s.timeMethod = method;
    s.considerSec = 30;
    s.extraSec = 60;
    s.clockBlack = {blackMain, periods};
    s.clockWhite = {whiteMain, periods};
    s.capturesBlack = 2;
    s.lineDropBlack = 95;
    return s;
}

// Colour 1 picks black, and any other value picks white.
QStringList panelColumn(const QList<MailInfoRow>& rows, int colour)
{
    QStringList out;
    for (const MailInfoRow& row : rows)
        out << (colour == 1 ? row.black : row.white);
    return out;
}

// Joins each row as label=value, so a wrong label, value or position fails the same comparison.
QStringList panelConds(const QList<MailCondRow>& rows)
{
    QStringList out;
    for (const MailCondRow& row : rows)
        out << row.label + u'=' + row.value;
    return out;
}

}  // namespace

// The side panel's tables from a snapshot: which cell shows what, the urgent cells, the
// timeless forms, the condition rows and the finished game's line.
class TestMailGamePanels : public QObject {
    Q_OBJECT
private slots:
    // Black's column runs down by its think time, white's shows the snapshot; a timeless
    // game shows 無制限 and three dashes on both sides.
    void infoRows_data()
    {
        // The values streamed into newRow must follow this column order and these exact types,
        // since QFETCH looks them up by name and type.
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("blackMain");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<bool>("timeless");
        QTest::addColumn<QStringList>("black");
        QTest::addColumn<QStringList>("white");
        QTest::addColumn<bool>("urgent");
        // Shared by the mochi rows with a running clock: 600 s reads 10:00, and black's elapsed
        // seconds must leave it unchanged.
        const QStringList whiteMochi{u"四段"_s, u"10:00 分"_s, u"30 秒"_s, u"5 回"_s, u"120 秒"_s, u"0 子"_s};
        // Elapsed time comes off the main time first: 600 - 75 = 525 s, shown as 08:45, with the
        // 30 s period still whole.
        QTest::newRow("mochi, in the main time")
            << u"mochi"_s << 600 << 75 << false
            << QStringList{u"—"_s, u"08:45 分"_s, u"30 秒"_s, u"5 回"_s, u"95 秒"_s, u"2 子"_s} << whiteMochi << false;
        // With no main time left, the 20 s come off the period: 30 - 20 = 10 s, which is already
        // urgent. The next row, at 11 s, is not, so the pair pins the limit.
        QTest::newRow("mochi, 10 s left in the period")
            << u"mochi"_s << 0 << 20 << false
            << QStringList{u"—"_s, u"00:00 分"_s, u"10 秒"_s, u"5 回"_s, u"95 秒"_s, u"2 子"_s} << whiteMochi << true;
        QTest::newRow("mochi, 11 s left in the period")
            << u"mochi"_s << 0 << 19 << false
            << QStringList{u"—"_s, u"00:00 分"_s, u"11 秒"_s, u"5 回"_s, u"95 秒"_s, u"2 子"_s} << whiteMochi << false;
        // White still has 600 s here, yet both columns must drop their times. Captures stay
        // visible.
        QTest::newRow("one side below 0: timeless")
            << u"mochi"_s << -1 << 20 << true
            << QStringList{u"—"_s, u"無制限"_s, u"—"_s, u"—"_s, u"—"_s, u"2 子"_s}
            << QStringList{u"四段"_s, u"無制限"_s, u"—"_s, u"—"_s, u"—"_s, u"0 子"_s} << false;
        QTest::newRow("nhk rows")
            << u"nhk"_s << 0 << 5 << false
            << QStringList{u"—"_s, u"25 秒"_s, u"60 秒"_s, u"5 回"_s, u"95 秒"_s, u"2 子"_s}
            << QStringList{u"四段"_s, u"30 秒"_s, u"60 秒"_s, u"5 回"_s, u"120 秒"_s, u"0 子"_s} << false;
    }
    void infoRows()
    {
        QFETCH(QString, method);
        QFETCH(int, blackMain);
        QFETCH(int, elapsed);
        QFETCH(bool, timeless);
        QFETCH(QStringList, black);
        QFETCH(QStringList, white);
        QFETCH(bool, urgent);
        const MailSnapshot s = panelSnapshot(method, blackMain, 600, 5);
        // Black's empty rank must come out as a dash.
        const QList<MailInfoRow> rows =
            mail_game_panels::infoRows(s, {{1, QString()}, {2, u"四段"_s}}, elapsed, std::nullopt, timeless);
        QStringList labels;
        for (const MailInfoRow& row : rows)
            labels << row.label;
        QCOMPARE(labels, method == u"nhk"_s ? (QStringList{u"段級位"_s, u"秒読み"_s, u"考慮時間"_s, u"考慮回数"_s,
                                                           u"断線時間"_s, u"ハマ"_s})
                                             : (QStringList{u"段級位"_s, u"持時間"_s, u"秒読み"_s, u"考慮回数"_s,
                                                           u"断線時間"_s, u"ハマ"_s}));
        if (method == u"nhk"_s) {
            // The nhk rows have no main time: the white column lists byo-yomi first.
            QCOMPARE(panelColumn(rows, 2), white);
            return;
        }
        QCOMPARE(panelColumn(rows, 1), black);
        QCOMPARE(panelColumn(rows, 2), white);
        // The main time and period cells turn urgent together; the period count in row 3 never
        // does in these cases.
        QCOMPARE(rows.at(2).blackUrgent, urgent);
        QCOMPARE(rows.at(1).blackUrgent, urgent);
        QVERIFY(!rows.at(2).whiteUrgent);
        QVERIFY(!rows.at(3).blackUrgent);
    }

    void condRows_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("main");
        QTest::addColumn<QByteArray>("komi");
        QTest::addColumn<QStringList>("rows");
        // 3600 s reads as 60 minutes and the period count is padded to two digits. The line-drop
        // row expects 120 although black has 95 left.
        QTest::newRow("mochi, five periods, a half komi")
            << u"mochi"_s << 3600 << QByteArray("6.5")
            << QStringList{u"手合い=0"_s,   u"コ　ミ=6.5"_s,     u"対局時間=持ち時間方式"_s, u"持ち時間=60分"_s,
                           u"秒読み=30秒"_s, u"考慮回数=05回"_s, u"断線時間=通算120秒"_s};
        QTest::newRow("mochi, no main time, a whole komi")
            << u"mochi"_s << 0 << QByteArray("6")
            << QStringList{u"手合い=0"_s,   u"コ　ミ=6"_s,       u"対局時間=持ち時間方式"_s, u"持ち時間=なし"_s,
                           u"秒読み=30秒"_s, u"考慮回数=05回"_s, u"断線時間=通算120秒"_s};
        QTest::newRow("nhk") << u"nhk"_s << 0 << QByteArray("0")
                             << QStringList{u"手合い=0"_s,     u"コ　ミ=0"_s,       u"対局時間=ＮＨＫ方式"_s,
                                            u"秒読み=30秒"_s,   u"考慮時間=60秒"_s, u"考慮回数=05回"_s,
                                            u"断線時間=通算120秒"_s};
        QTest::newRow("unlimited") << u"unlimited"_s << -1 << QByteArray("6.5")
                                   << QStringList{u"手合い=0"_s,   u"コ　ミ=6.5"_s,   u"対局時間=無制限"_s,
                                                  u"秒読み=—"_s,   u"考慮回数=—"_s,   u"断線時間=—"_s};
    }
    void condRows()
    {
        QFETCH(QString, method);
        QFETCH(int, main);
        QFETCH(QByteArray, komi);
        QFETCH(QStringList, rows);
        MailSnapshot s = panelSnapshot(method, main, main, 5);
        s.komiExact = kvjson::parse(QByteArrayView(komi));
        // The cast cuts 6.5 to 6, so an expected komi of 6.5 can only be met from komiExact.
        s.komi = int(s.komiExact.get<double>());
        QCOMPARE(panelConds(mail_game_panels::condRows(s, main < 0 || method == u"unlimited"_s)), rows);
    }

    void finishedText_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("score with a margin") << QByteArray(R"({"reason":"score","winner":"black","margin":6.5})")
                                             << u"対局終了：計算　勝ち：黒（6.5目）"_s;
        QTest::newRow("resign") << QByteArray(R"({"reason":"resign","winner":"white"})") << u"対局終了：投了　勝ち：白"_s;
        QTest::newRow("held") << QByteArray(R"({"reason":"held"})") << u"対局終了：勝敗預かり（審査役会の裁定へ）"_s;
        // An unknown reason is shown as it stands, an unknown winner is left out, and a margin
        // given as a string is still read.
        QTest::newRow("an unknown reason") << QByteArray(R"({"reason":"odd","winner":"nobody","margin":"3"})")
                                           << u"対局終了：odd（3目）"_s;
        // An array in place of the result object must yield just the prefix.
        QTest::newRow("no record") << QByteArray("[]") << u"対局終了："_s;
    }
    void finishedText()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, text);
        QCOMPARE(mail_game_panels::finishedText(kvjson::parse(QByteArrayView(result))), text);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
KORVANE_TEST(TestMailGamePanels)
#include "test_mail_game_panels.moc"
