#include "net/game/game_bounds.h"
#include "net/game/realtime_client.h"
#include "net/game/recorder_room.h"
#include "support/game_link_rig.h"
#include "support/hostile_peer.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/async/manual_clock.h"
#include "util/text/text_bounds.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QByteArray recStateMembers(int moves, const QByteArray& blackName = "黒石")
{
    QByteArray board = "0";
    for (int i = 1; i < 81; ++i)
        board += ",0";
    return R"("size":9,"status":"playing","turn":1,"move_no":)" + QByteArray::number(moves)
        + R"(,"players":{"black":{"name":")" + blackName + R"("},"white":{"name":"白石"}},"board":[)" + board
        + R"(],"relay":{"rec":true})";
}

QByteArray recUpdate(int moves, const QByteArray& blackName = "黒石")
{
    return R"({"type":"update","state":{)" + recStateMembers(moves, blackName) + "}}";
}

}  // namespace

// A recorder's board joined to a hostile game server.
struct HostileRecorderRig {
    HostileRecorderRig()
        : peer([](const QString& text) {
              return text.contains(QLatin1String("\"join\""))
                  ? QList<QByteArray>{R"({"type":"joined","state":{)" + recStateMembers(0) + "}}"}
                  : QList<QByteArray>();
          }),
          room({peer.url(u"/game"_s), u"1001"_s, u"t"_s, std::nullopt, std::nullopt}),
          changes(&room, &RecorderRoom::changed)
    {
        room.start();
    }
    bool joined()
    {
        return waitUntil([&] { return room.state().has_value(); });
    }
    // The next good state, then waits for it; with `before` sent ahead of it.
    bool settle(int moves) { return settle({}, moves); }
    bool settle(const QByteArray& before, int moves)
    {
        if (!before.isEmpty())
            peer.send(before);
        peer.send(recUpdate(moves));
        return waitUntil([&] { return room.state() && room.state()->moveNo == moves; }, 30000);
    }
    // A message that ends in a state of move 1 or an error; a chat line changes nothing on
    // the board, so the state after it shows it was read.
    bool read(const QByteArray& text)
    {
        peer.send(text);
        if (text.contains(R"("type":"chat")"))
            peer.send(recUpdate(1));
        return waitUntil([&] { return room.state()->moveNo == 1 || room.errorText(); });
    }

    ManualClock clock;
    HostileWsPeer peer;
    RecorderRoom room;
    QSignalSpy changes;
};

class TestRecorderHostile : public QObject {
    Q_OBJECT
private slots:
    // One message of about a megabyte whose text is the recorder's to show: it is cut to
    // its bound as it is read, at little more cost than the same message under a type
    // nobody reads, and the next state reads as before.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("kept");  // which text the board keeps: "name", "title" or "error"
        QTest::addColumn<qsizetype>("chars");  // its length then
        const QByteArray megabyte(1000 * 1000, 'n');
        QTest::newRow("a player's name") << recUpdate(1, megabyte) << u"name"_s << text_bounds::kNameChars;
        QTest::newRow("an event title")
            << QByteArray(R"({"type":"update","state":{"event_title":")" + megabyte + R"(",)" + recStateMembers(1) + "}}")
            << u"title"_s << game_bounds::kTitleChars;
        QByteArray refusal;
        for (int i = 0; i < 330'000; ++i)
            refusal += "記";
        QTest::newRow("an error") << QByteArray(R"({"type":"error","error":")" + refusal + R"("})") << u"error"_s
                                  << game_bounds::kNoticeChars;
        // The board shows no chat: nothing of it is kept, and it tells of no error.
        QTest::newRow("a chat line") << QByteArray(R"({"type":"chat","name":"x","text":")" + megabyte + R"("})")
                                     << u"error"_s << qsizetype(0);
    }
    void longTextsAreCut()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, kept);
        QFETCH(qsizetype, chars);
        Yardstick turns("the same message under a type nobody reads", Yardstick::kPlainMessage);
        std::optional<HostileRecorderRig> rec;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            {
                HostileRecorderRig plain;
                QVERIFY(plain.joined());
                LongestTurn turn;
                QVERIFY(plain.settle(unreadTwin(text), 1));
                turns.yardstick(turn.longestMs());
            }
            rec.emplace();
            QVERIFY(rec->joined());
            LoopCost cost;
            QVERIFY(rec->read(text));
            turns.work(cost.longestTurnMs());
            QVERIFY2(cost.grewWithinLimit(), cost.figures());
        }
        QVERIFY2(turns.holds(), turns.figures());
        const QString shown = kept == u"title"_s ? rec->room.eventTitle()
            : kept == u"error"_s                 ? rec->room.errorText().value_or(QString())
                                                  : rec->room._nameOf(1);
        QCOMPARE(shown.size(), chars);
        if (kept == u"name"_s)
            QCOMPARE(shown, QString(chars, u'n'));
        // The next state reads as before.
        QVERIFY(rec->settle(2));
        QCOMPARE(rec->room._nameOf(1), u"黒石"_s);
    }

    // State updates as fast as the line carries them: each costs the recorder's board
    // one state kept in place of the last, no turn of the event loop runs much longer than
    // reading the same flood under a type nobody reads, and the last one shows.
    void stateFloodCostsLittle()
    {
        HostileRecorderRig rec;
        QVERIFY(rec.joined());
        constexpr int kStates = 20'000;
        QList<QByteArray> flood;
        QList<QByteArray> plain;
        for (int i = 1; i <= kStates; ++i) {
            flood << recUpdate(i);
            plain << unreadTwin(flood.constLast());
        }
        Yardstick turns("the same flood under a type nobody reads", Yardstick::kPlainMessage);
        {
            LongestTurn turn;
            rec.peer.send(plain);
            QVERIFY(rec.settle(kStates + 1));
            turns.yardstick(turn.longestMs());
        }
        LoopCost cost;
        rec.peer.send(flood);
        QVERIFY(waitUntil([&] { return rec.room.state()->moveNo == kStates; }, 30000));
        qInfo("%d states: %s, %lld redraws asked", kStates, cost.figures().constData(),
              qsizetype(rec.changes.count()));
        turns.work(cost.longestTurnMs());
        QVERIFY2(cost.grewWithinLimit(), cost.figures());
        QVERIFY2(turns.holds(), turns.figures());
        QCOMPARE(rec.room.lastMoveNo(), kStates);
    }
};

KORVANE_TEST(TestRecorderHostile)
#include "test_recorder_hostile.moc"
