/*
 * Checks how a line of a room message is cut into red and plain parts. A leading 【…】 heading turns
 * red by itself; otherwise the red words are searched for, taken from the line's own entry or,
 * past the end of that list, from a shared list. The parts are flattened into one text with red in
 * square brackets, so that a row shows both the text and its colouring.
 */
#include "support/test_registry.h"
#include "util/lobby/room_message_spans.h"

#include <QTest>

using room_lobby_screen::RoomMsgPart;
using Parts = QList<RoomMsgPart>;

Q_DECLARE_METATYPE(Parts)

namespace {

// Red parts get ASCII brackets, which stay distinct from the 【】 in the messages. Joining the parts
// also shows lost or doubled text, since the whole line must come back.
QString spansShown(const Parts& parts)
{
    QString shown;
    for (const RoomMsgPart& part : parts)
        shown += part.red ? QStringLiteral("[") + part.text + QStringLiteral("]") : part.text;
    return shown;
}

}  // namespace

class TestRoomMessageSpans : public QObject {
    Q_OBJECT
private slots:
    void parts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<QString>("shown");
        // 本日 is in the word list and in the line, yet stays plain: once a heading is found, the
        // words are not used.
        QTest::newRow("heading, whatever the words") << QStringLiteral("【受付】本日は18時まで") << 0
                                                     << QStringList{"本日"} << QStringLiteral("[【受付】]本日は18時まで");
        QTest::newRow("heading alone") << QStringLiteral("【受付】") << 0 << QStringList{} << QStringLiteral("[【受付】]");
        // An unclosed bracket is no heading, so the search for words applies again.
        QTest::newRow("no closing bracket: the words") << QStringLiteral("【受付 本日は休み") << 0 << QStringList{"休み"}
                                                       << QStringLiteral("【受付 本日は[休み]");
        QTest::newRow("no words") << QStringLiteral("本日は休み") << 0 << QStringList{} << QStringLiteral("本日は休み");
        // The empty word must be skipped, since it would match at any position without moving the
        // search on.
        QTest::newRow("words not in the line") << QStringLiteral("本日は休み") << 0 << QStringList{"明日", ""}
                                               << QStringLiteral("本日は休み");
        QTest::newRow("each occurrence") << QStringLiteral("指導と指導の間") << 0 << QStringList{"指導"}
                                         << QStringLiteral("[指導]と[指導]の間");
        // Position in the line decides before the order of the list.
        QTest::newRow("the earliest first") << QStringLiteral("定員と空数") << 0 << QStringList{"空数", "定員"}
                                            << QStringLiteral("[定員]と[空数]");
        // Both words start at the same place, so list order decides and the longer one gets no
        // preference.
        QTest::newRow("a tie: the word listed first") << QStringLiteral("指導対局室へ") << 0
                                                      << QStringList{"指導", "指導対局室"} << QStringLiteral("[指導]対局室へ");
        QTest::newRow("a tie the other way") << QStringLiteral("指導対局室へ") << 0 << QStringList{"指導対局室", "指導"}
                                             << QStringLiteral("[指導対局室]へ");
    }
    void parts()
    {
        QFETCH(QString, line);
        QFETCH(int, index);
        QFETCH(QStringList, red);
        QFETCH(QString, shown);
        // The list by line is empty here, so each index lies past its end and the shared words
        // apply.
        QCOMPARE(spansShown(room_lobby_screen::roomMsgParts(line, index, {}, red)), shown);
    }

    void wordsOfTheLine()
    {
        const QList<QStringList> byLine{{"一"}, {}};
        QCOMPARE(spansShown(room_lobby_screen::roomMsgParts(QStringLiteral("一と二"), 0, byLine, {"二"})),
                 QStringLiteral("[一]と二"));
        // An empty entry for the line: no red words, even with the shared list.
        QCOMPARE(spansShown(room_lobby_screen::roomMsgParts(QStringLiteral("一と二"), 1, byLine, {"二"})),
                 QStringLiteral("一と二"));
        // Past the list: the shared words.
        QCOMPARE(spansShown(room_lobby_screen::roomMsgParts(QStringLiteral("一と二"), 2, byLine, {"二"})),
                 QStringLiteral("一と[二]"));
    }
};

KORVANE_TEST(TestRoomMessageSpans)
#include "test_room_message_spans.moc"
