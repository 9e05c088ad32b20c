/*
 * Checks how a finished mail game becomes SGF files and when they are written. A snapshot parsed
 * from JSON goes either to buildMailKifuFiles, which returns pairs of name and text, or to
 * _autoSaveKifu, which puts files in the download folder and has the game marked in KifuSaveOnce.
 * The saving tests set up a StoreSandbox and a ManualClock first, because folder and file names
 * depend on them. Saved marks are looked up by game number, so each saving case uses its own.
 */
#include "net/mail/mail_kifu_save.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/kifu_save_once.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Appears in file names as 2026_0303_0905: year, month with day, hour with minute, all padded with
// zeros.
const QDateTime kSavedAt(QDate(2026, 3, 3), QTime(9, 5));

// A finished 9 × 9 game of three moves and a pass, won by white by 6.5; with both end
// figures when asked.
MailSnapshot kifuSnapshot(bool figures, const char* history = nullptr)
{
    // The move count of 4 includes the pass, while the record's closing line counts only the three
    // stones.
    Json s = kvjson::parse(QByteArrayView(
        R"({"size":9,"komi":6.5,"moves":4,"status":"finished","result":{"reason":"score","winner":"white","margin":6.5},)"
        R"("captures":{"1":0,"2":0},"clock":{"black":{"main":10},"white":{"main":10}},"time":{},)"
        R"("history":[{"color":1,"x":2,"y":2},{"color":2,"x":6,"y":6},{"color":1,"x":4,"y":4},{"pass":true,"color":2}]})"));
    s["board"] = Json(std::vector<int>(81, 0));
    // Null keeps the default history; "[]" replaces it with an empty one.
    if (history)
        s["history"] = kvjson::parse(QByteArrayView(history));
    if (figures) {
        // Both sides get the same figure, so the two figure files can be told apart by name but
        // not by score.
        const Json fig = Json{{"board", std::vector<int>(81, 0)}, {"dead", {3}}, {"inserted", {5}},
                              {"score", {{"winner", "white"}, {"margin", 6.5}}}};
        // Without this key the game yields the record alone; with it, two more files.
        s["endgame"] = Json{{"eg_state", "finished"}, {"three_set_figs", {{"white", fig}, {"black", fig}}}};
    }
    return *MailSnapshot::fromJson(s);
}

QStringList kifuFiles(const StoreSandbox& box)
{
    // Sorted by name so that the result can be compared as a whole list. A folder that doesn't
    // exist gives an empty list.
    return QDir(box.downloads()).entryList(QDir::Files, QDir::Name);
}

// The order must match the sorted listing: "." sorts before "_", so the record comes first, and 白
// (U+767D) sorts before 黒 (U+9ED2).
QStringList kifuNames(const QString& base, bool figures)
{
    QStringList names{base + u".sgf"_s};
    if (figures)
        names << base + u"_白終局案.sgf"_s << base + u"_黒終局案.sgf"_s;
    return names;
}

}  // namespace

class TestMailKifuSave : public QObject {
    Q_OBJECT
private slots:
    void filesBuilt()
    {
        using mail_game_core::buildMailKifuFiles;
        const auto files = buildMailKifuFiles(kifuSnapshot(true), kSavedAt, 1, u"A"_s, u"B"_s, u"メール対局"_s);
        QCOMPARE(files.size(), 3);
        // White's name leads. The member A plays colour 1, black, so the opponent B comes first.
        QCOMPARE(files.at(0).first, u"B_A_2026_0303_0905"_s);
        QCOMPARE(files.at(1).first, u"B_A_2026_0303_0905_白終局案"_s);
        QCOMPARE(files.at(2).first, u"B_A_2026_0303_0905_黒終局案"_s);
        const QString record = files.at(0).second;
        // The pass is kept as an empty white move, ";W[]", yet "3手完" leaves it out of the count.
        for (const QString& part : {u"KM[6.5]"_s, u"PB[A]"_s, u"PW[B]"_s, u"DT[2026-03-03]"_s, u"RE[W+6.5]"_s,
                                    u"コルヴァン　メール対局"_s, u"3手完"_s, u";W[]"_s})
            QVERIFY2(record.contains(part), qPrintable(part));
        QVERIFY(files.at(1).second.contains(u"MA["_s));
        // The record's result line words the margin as a record does; the figure's own
        // count writes the number.
        for (const auto& file : files)
            QVERIFY2(file.second.contains(u"3手完：白6目半勝"_s), qPrintable(file.first));
        // Pins the end of the text: the result line with 6目半, then the figure's count with 6.5,
        // then the brackets closing the property and the game.
        QVERIFY(files.at(1).second.endsWith(u"\n3手完：白6目半勝\n白6.5目勝])"_s));
        // As white, the member's name comes first in the names and stands for white.
        const auto asWhite = buildMailKifuFiles(kifuSnapshot(false), kSavedAt, 2, u"A"_s, u"B"_s, u"交遊メール対局"_s);
        QCOMPARE(asWhite.size(), 1);
        QCOMPARE(asWhite.at(0).first, u"A_B_2026_0303_0905"_s);
        QVERIFY(asWhite.at(0).second.contains(u"PB[B]"_s));
    }

    void wholeKomiKeepsItsForm()
    {
        // The komi is a JSON integer here and must come out as 6, not 6.0. The snapshot also has
        // no result and no move count, which the builder has to accept.
        Json s = kvjson::parse(QByteArrayView(
            R"({"size":9,"komi":6,"status":"finished","captures":{},"clock":{"black":{},"white":{}},"time":{},)"
            R"("history":[{"color":1,"x":2,"y":2}]})"));
        s["board"] = Json(std::vector<int>(81, 0));
        const auto files =
            mail_game_core::buildMailKifuFiles(*MailSnapshot::fromJson(s), kSavedAt, 1, u"A"_s, u"B"_s, {});
        QVERIFY(files.at(0).second.contains(u"KM[6]"_s));
    }

    // Saves in a temporary Downloads folder, named by the clock's time; each game once.
    void savedOnce_data()
    {
        QTest::addColumn<qint64>("game");
        QTest::addColumn<bool>("figures");
        QTest::newRow("resigned: the record alone") << qint64(4501) << false;
        QTest::newRow("negotiated: record and both figures") << qint64(4502) << true;
    }
    void savedOnce()
    {
        QFETCH(qint64, game);
        QFETCH(bool, figures);
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.downloads()));
        // File names take their time from this clock, so it must exist before the first save.
        ManualClock clock(kSavedAt);
        mail_game_core::_autoSaveKifu(kifuSnapshot(figures), game, 1, u"A"_s, u"B"_s, u"nothing"_s);
        QCOMPARE(kifuFiles(box), kifuNames(u"B_A_2026_0303_0905"_s, figures));
        QVERIFY(KifuSaveOnce::saved(KifuSaveOnce::mailKey(game)));
        // One minute on, a second save would be named 0906. A repeat would therefore show up as an
        // extra file instead of silently replacing the first.
        clock.advance(60'000);
        mail_game_core::_autoSaveKifu(kifuSnapshot(figures), game, 1, u"A"_s, u"B"_s, u"nothing"_s);
        QCOMPARE(kifuFiles(box), kifuNames(u"B_A_2026_0303_0905"_s, figures));
    }

    // A record that never reached the disk leaves the game to the next reload.
    void failedWriteIsTriedAgain()
    {
        // The test relies on /proc being a folder that exists but refuses new files, so it is
        // skipped where there is none.
        if (!QFileInfo(u"/proc"_s).isDir())
            QSKIP("needs a folder where nothing can be created");
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.path(u"profile"_s)));
        // With the download folder linked to /proc the folder is found, but every write into it
        // fails.
        QVERIFY(QFile::link(u"/proc"_s, box.downloads()));
        ManualClock clock(kSavedAt);
        const qint64 game = 4503;
        mail_game_core::_autoSaveKifu(kifuSnapshot(true), game, 2, u"A"_s, u"B"_s, u"free"_s);
        // The mark depends on the files being written, not on the attempt; otherwise the retry
        // below would be skipped.
        QVERIFY(!KifuSaveOnce::saved(KifuSaveOnce::mailKey(game)));
        // Removes only the link, not its target, and makes room for a real folder at the same
        // path.
        QVERIFY(QFile::remove(box.downloads()));
        QVERIFY(QDir().mkpath(box.downloads()));
        // 120,000 ms move the clock from 09:05 to 09:07, so the names prove that the files come
        // from the second attempt. The member is white here, so A leads.
        clock.advance(120'000);
        mail_game_core::_autoSaveKifu(kifuSnapshot(true), game, 2, u"A"_s, u"B"_s, u"free"_s);
        QVERIFY(KifuSaveOnce::saved(KifuSaveOnce::mailKey(game)));
        QCOMPARE(kifuFiles(box), kifuNames(u"A_B_2026_0303_0907"_s, true));
    }

    // Nothing is written, and the game stays unsaved, without a folder, without moves or
    // before the end.
    void nothingToSave_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("no download folder") << u"folder"_s;
        QTest::newRow("empty history") << u"history"_s;
        QTest::newRow("still playing") << u"playing"_s;
    }
    void nothingToSave()
    {
        QFETCH(QString, why);
        StoreSandbox box;
        // A home below /proc can't be created, so this row has no download folder to save into.
        if (why == u"folder"_s)
            box.set("HOME", QByteArray("/proc/korvane-no-home"));
        else
            QVERIFY(QDir().mkpath(box.downloads()));
        ManualClock clock(kSavedAt);
        MailSnapshot snapshot = kifuSnapshot(true, why == u"history"_s ? "[]" : nullptr);
        // Changed after parsing, so moves, result and figures are all still there and the status
        // alone has to stop the save.
        if (why == u"playing"_s)
            snapshot.status = u"playing"_s;
        const qint64 game = why == u"folder"_s ? 4511 : why == u"history"_s ? 4512 : 4513;
        mail_game_core::_autoSaveKifu(snapshot, game, 1, u"A"_s, u"B"_s, u"ranking"_s);
        QVERIFY(!KifuSaveOnce::saved(KifuSaveOnce::mailKey(game)));
        QVERIFY(kifuFiles(box).isEmpty());
        // A missing download folder must not lead to one being created under the sandbox's home
        // either.
        QVERIFY(!QFileInfo::exists(box.path(u"home/Downloads"_s)));
    }
};

KORVANE_TEST(TestMailKifuSave)
#include "test_mail_kifu_save.moc"
