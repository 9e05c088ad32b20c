/*
 * Checks what is derived from a stored game record: the event title, the label at its head and the
 * time conditions as JSON. The title applies only to rooms 9 and 10, found by number or, without
 * one, by name. The head label takes that title when there is one and otherwise the room name. The
 * time conditions depend on the time type alone as to which fields they carry. Absent input and
 * absent results are both empty optionals.
 */
#include "support/optional_metatypes.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/record/kifu_event_322.h"

#include <QTest>

using namespace kifu_event_322;

namespace {

using OptText = std::optional<QString>;
using OptInt = std::optional<int>;

}  // namespace

class TestKifuEvent322 : public QObject {
    Q_OBJECT
private slots:
    void kifuEventTitle_data()
    {
        QTest::addColumn<OptText>("title");
        QTest::addColumn<OptInt>("roomNo");
        QTest::addColumn<OptText>("roomName");
        QTest::addColumn<OptText>("expected");
        const OptText none;
        // Blanks go from both ends and from behind the prefix, the wide one included, and 【中継中】
        // becomes 【中継】. The blank inside the title stays.
        QTest::newRow("relay stage made uniform in room 9")
            << OptText("  【中継中】　 本因坊戦 第1局 ") << OptInt(9) << none << OptText("【中継】本因坊戦 第1局");
        // Before, during or after the relay, the title gets the same prefix, so one event reads
        // alike at each stage.
        QTest::newRow("before the relay in room 10")
            << OptText("【中継前】名人戦") << OptInt(10) << none << OptText("【中継】名人戦");
        QTest::newRow("after the relay") << OptText("【中継終了】 王座戦") << OptInt(9) << none << OptText("【中継】王座戦");
        QTest::newRow("same title in room 0") << OptText("【中継中】 本因坊戦") << OptInt(0) << none << none;
        // A title that is empty after trimming gives no value rather than an empty text.
        QTest::newRow("title of blanks only") << OptText("   ") << OptInt(9) << none << none;
        QTest::newRow("no title") << none << OptInt(9) << none << none;
        // Room 1 is not an event room, and the name is not consulted once a number is there.
        QTest::newRow("room number decides over the name")
            << OptText("名人戦") << OptInt(1) << OptText("タイトル棋戦") << none;
        // Without a number the room name decides. A title with no relay prefix does not gain one.
        QTest::newRow("title room by name, no prefix")
            << OptText(" 名人戦 ") << OptInt() << OptText("タイトル棋戦") << OptText("名人戦");
        QTest::newRow("event room by trimmed name")
            << OptText("【中継前】大会") << OptInt() << OptText(" イベント対局 ") << OptText("【中継】大会");
        QTest::newRow("other room by name") << OptText("名人戦") << OptInt() << OptText("公式対局室") << none;
        QTest::newRow("no room at all") << OptText("名人戦") << OptInt() << none << none;
        // Only a prefix at the start is rewritten.
        QTest::newRow("prefix inside the title stays") << OptText("第1局【中継中】") << OptInt(9) << none
                                                       << OptText("第1局【中継中】");
    }
    void kifuEventTitle()
    {
        QFETCH(OptText, title);
        QFETCH(OptInt, roomNo);
        QFETCH(OptText, roomName);
        QFETCH(OptText, expected);
        QCOMPARE(kifu_event_322::kifuEventTitle(title, roomNo, roomName), expected);
    }

    void kifuHeadLabel_data()
    {
        QTest::addColumn<OptText>("roomName");
        QTest::addColumn<OptText>("title");
        QTest::addColumn<OptInt>("roomNo");
        QTest::addColumn<OptText>("expected");
        // Room 0 yields no event title, so the label falls back to the room name although a title
        // is given.
        QTest::newRow("room 0 gives the room name")
            << OptText("公式対局室") << OptText(" 名人戦 ") << OptInt(0) << OptText("公式対局室");
        QTest::newRow("room 10 gives the trimmed title")
            << OptText("公式対局室") << OptText(" 名人戦 ") << OptInt(10) << OptText("名人戦");
        // The same rewriting as in kifuEventTitle, with the room recognised by its name.
        QTest::newRow("relay room by name without number")
            << OptText("タイトル棋戦") << OptText("【中継中】名人戦") << OptInt() << OptText("【中継】名人戦");
        // Room 3 gives no event title and there is no name to fall back on, so the label is
        // absent.
        QTest::newRow("no name and no relay") << OptText() << OptText("名人戦") << OptInt(3) << OptText();
    }
    void kifuHeadLabel()
    {
        QFETCH(OptText, roomName);
        QFETCH(OptText, title);
        QFETCH(OptInt, roomNo);
        QFETCH(OptText, expected);
        QCOMPARE(kifu_event_322::kifuHeadLabel(roomName, title, roomNo), expected);
    }

    void ktCondsOfRecord_data()
    {
        QTest::addColumn<OptInt>("readSeconds");
        QTest::addColumn<OptInt>("thinkNumber");
        QTest::addColumn<OptInt>("thinkTime");
        QTest::addColumn<OptInt>("timeType");
        QTest::addColumn<QByteArray>("expected");
        // Type 1 carries only the read seconds; the think number and think time are dropped even
        // when present.
        QTest::newRow("mochi with read seconds")
            << OptInt(30) << OptInt(5) << OptInt(60) << OptInt(1) << QByteArray(R"({"time_method":"mochi","byoyomi":30})");
        QTest::newRow("mochi without read seconds")
            << OptInt() << OptInt() << OptInt() << OptInt(1) << QByteArray(R"({"time_method":"mochi"})");
        // The arguments put the think number before the think time, but the JSON has them the
        // other way round.
        QTest::newRow("nhk in order") << OptInt(30) << OptInt(5) << OptInt(60) << OptInt(2)
                                      << QByteArray(R"({"time_method":"nhk","byoyomi":30,"think_time":60,"think_number":5})");
        // Absent values leave their key out instead of writing null or 0.
        QTest::newRow("nhk with gaps") << OptInt() << OptInt(5) << OptInt() << OptInt(2)
                                       << QByteArray(R"({"time_method":"nhk","think_number":5})");
        // Types other than 1 and 2 give no conditions, even with read seconds present.
        QTest::newRow("time type 3") << OptInt(30) << OptInt() << OptInt() << OptInt(3) << QByteArray("none");
        QTest::newRow("no time type") << OptInt(30) << OptInt() << OptInt() << OptInt() << QByteArray("none");
    }
    void ktCondsOfRecord()
    {
        QFETCH(OptInt, readSeconds);
        QFETCH(OptInt, thinkNumber);
        QFETCH(OptInt, thinkTime);
        QFETCH(OptInt, timeType);
        QFETCH(QByteArray, expected);
        const std::optional<Json> conds = kifu_event_322::ktCondsOfRecord(readSeconds, thinkNumber, thinkTime, timeType);
        // Comparing the written bytes also fixes the order of the keys, which a comparison of
        // objects could miss. The text "none" marks an absent result.
        QCOMPARE(conds ? kvjson::dumpBytes(*conds) : QByteArray("none"), expected);
    }
};

KORVANE_TEST(TestKifuEvent322)
#include "test_kifu_event_322.moc"
