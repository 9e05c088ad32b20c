/*
 * Checks the pure functions that turn game events into clip ids and clip ids into file names and
 * device aliases; nothing is played or written here. Most tests are table-driven: a _data method
 * fills rows and Qt Test runs the method of the same name once per row. Clip ids travel as plain
 * strings such as "1-600", so a changed id breaks both the expected list and the result rows. The
 * result rows go through a JSON parse first, because the functions take an optional record.
 */
#include "net/sound/kv_sound.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <optional>

namespace {

// A null pointer stands for a game without a record, which is a different input from the empty
// object "{}". The text must end in a zero byte, since the view finds its length from that.
std::optional<Json> kvSoundTestRecord(const char* text)
{
    if (!text)
        return std::nullopt;
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestKvSound : public QObject {
    Q_OBJECT
private slots:
    void allClipsInOrder()
    {
        // The lists are compared element by element, so this fixes the order of the ids as well as
        // their presence.
        const QStringList expected{"0-1", "0-2",  "4-1",   "6-1",   "6-2",   "6-3",  "6-4",  "6-9",
                                   "9-1", "9-3",  "1-600", "1-300", "1-180", "1-120", "1-60", "1-30",
                                   "1-20", "1-10", "1-5",  "1-2",   "1-0",   "2-9",  "2-8",  "2-7",
                                   "2-6", "2-5",  "2-4",   "2-3",   "2-2",   "2-1",  "2-0"};
        QCOMPARE(KvSound::all(), expected);
        QCOMPARE(KvSound::time(600), QStringLiteral("1-600"));
        QCOMPARE(KvSound::time(0), QStringLiteral("1-0"));
        QCOMPARE(KvSound::count(9), QStringLiteral("2-9"));
    }

    void fileNameAndAlias_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("alias");
        QTest::newRow("600 seconds left") << "1-600" << "1-600.mp3" << "kv_1_600";
        QTest::newRow("letters and a blank") << "a b" << "a_b.mp3" << "kv_a_b";
        QTest::newRow("upper case kept") << "Ab-9" << "Ab-9.mp3" << "kv_Ab_9";
        // Each of the characters '.', '.' and '/' becomes one underscore, so "../x" gives "___x"
        // and cannot climb out of the folder. The alias puts "kv_" before the same text, which
        // makes four underscores in a row.
        QTest::newRow("path characters") << "../x" << "___x.mp3" << "kv____x";
        // One kana is three bytes in UTF-8 but one QChar, and it gives a single underscore:
        // replacement goes by character, not by byte.
        QTest::newRow("kana") << "あ" << "_.mp3" << "kv__";
    }
    void fileNameAndAlias()
    {
        QFETCH(QString, id);
        QFETCH(QString, fileName);
        QFETCH(QString, alias);
        QCOMPARE(kvSoundFileName(id), fileName);
        QCOMPARE(kvMciAlias(id), alias);
    }

    // A threshold counts as crossed when the time before was above it and the time now is at or
    // below it; of several, the smallest is the answer. From 62 to 58 passes 60. From 60 to 59
    // passes nothing, because 60 was already reached, so a clip does not sound twice.
    void crossedThreshold_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("withByoyomi");
        QTest::addColumn<QString>("crossed");  // empty for none
        QTest::newRow("62 to 58") << 62 << 58 << false << "60";
        QTest::newRow("700 to 100: the smallest") << 700 << 100 << false << "120";
        QTest::newRow("onto a threshold") << 61 << 60 << false << "60";
        QTest::newRow("from a threshold") << 60 << 59 << false << "";
        QTest::newRow("unchanged") << 600 << 600 << false << "";
        QTest::newRow("rising") << 100 << 700 << false << "";
        QTest::newRow("down to 0") << 3 << 0 << false << "0";
        QTest::newRow("below 0") << 1 << -5 << false << "0";
        QTest::newRow("byo-yomi: 35 to 28") << 35 << 28 << true << "";
        // With byo-yomi the low thresholds drop out. Without that, 65 to 0 would answer 0 as the
        // smallest one passed; here it answers 60, and 35 to 28 answers nothing although it passes
        // 30.
        QTest::newRow("byo-yomi: 65 to 0") << 65 << 0 << true << "60";
        QTest::newRow("byo-yomi: 700 to 100") << 700 << 100 << true << "120";
    }
    void crossedThreshold()
    {
        QFETCH(int, before);
        QFETCH(int, now);
        QFETCH(bool, withByoyomi);
        QFETCH(QString, crossed);
        const std::optional<int> t = kvCrossedThreshold(before, now, withByoyomi);
        // No crossing becomes an empty string, while the threshold 0 becomes "0", so the two
        // cannot be mixed up.
        QCOMPARE(t ? QString::number(*t) : QString(), crossed);
    }

    // The reason is weighed before the winner. A no_result, jigo, held or both_lose record ignores
    // the winner it names, while a judge record uses it only when it is a side. Reasons come in an
    // English and a Japanese spelling with the same outcome.
    void resultClip_data()
    {
        QTest::addColumn<QString>("record");  // JSON text; empty for no record
        QTest::addColumn<bool>("timeout");
        QTest::addColumn<QString>("clip");  // empty for none
        QTest::newRow("no record") << "" << false << "";
        QTest::newRow("empty record") << "{}" << false << "";
        QTest::newRow("not an object") << "[\"white\"]" << false << "";
        QTest::newRow("resign, white") << R"({"reason":"resign","winner":"white"})" << false << "6-1";
        QTest::newRow("timeout, black") << R"({"reason":"timeout","winner":"black"})" << true << "6-2";
        QTest::newRow("時間切れ, white") << R"({"reason":"時間切れ","winner":"white"})" << true << "6-1";
        QTest::newRow("no_result beats a winner") << R"({"reason":"no_result","winner":"white"})" << false << "6-4";
        QTest::newRow("無勝負") << R"({"reason":"無勝負"})" << false << "6-4";
        // The same winner "draw" gives 6-3 under the reason "count" below, but silence under
        // "judge".
        QTest::newRow("judge without a side") << R"({"reason":"judge","winner":"draw"})" << false << "";
        QTest::newRow("審査役会裁定 without winner") << R"({"reason":"審査役会裁定"})" << false << "";
        QTest::newRow("judge for white") << R"({"reason":"judge","winner":"white"})" << false << "6-1";
        QTest::newRow("held") << R"({"reason":"held"})" << false << "";
        QTest::newRow("勝敗預かり with a winner") << R"({"reason":"勝敗預かり","winner":"black"})" << false << "";
        QTest::newRow("both_lose") << R"({"reason":"both_lose","winner":"white"})" << false << "";
        QTest::newRow("両負け") << R"({"reason":"両負け"})" << false << "";
        QTest::newRow("jigo") << R"({"reason":"jigo"})" << false << "6-3";
        QTest::newRow("持碁") << R"({"reason":"持碁","winner":"white"})" << false << "6-3";
        QTest::newRow("draw") << R"({"reason":"draw"})" << false << "6-3";
        QTest::newRow("winner draw") << R"({"reason":"count","winner":"draw"})" << false << "6-3";
        QTest::newRow("timeout without winner") << R"({"reason":"timeout"})" << true << "";
        QTest::newRow("winner in capitals") << R"({"reason":"resign","winner":"White"})" << false << "";
        // A reason that is not a string counts as no reason, so the winner alone picks the clip
        // and nothing throws.
        QTest::newRow("reason a number") << R"({"reason":5,"winner":"black"})" << false << "6-2";
        QTest::newRow("null reason") << R"({"reason":null,"winner":"black"})" << false << "6-2";
    }
    void resultClip()
    {
        QFETCH(QString, record);
        QFETCH(bool, timeout);
        QFETCH(QString, clip);
        // Kept in a named variable because the pointer taken from it on the next line is valid
        // only as long as this array lives.
        const QByteArray text = record.toUtf8();
        const std::optional<Json> result = kvSoundTestRecord(record.isEmpty() ? nullptr : text.constData());
        QCOMPARE(kvIsTimeout(result), timeout);
        QCOMPARE(kvResultClip(result).value_or(QString()), clip);
    }
};

KORVANE_TEST(TestKvSound)
#include "test_kv_sound.moc"
