#include "net/study/study_bounds.h"
#include "support/game_link_rig.h"
#include "support/hostile_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "ui/study/review_screen_state.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using namespace study_bounds;

namespace {

const QString kCutNotice = u"検討室から届いた長すぎる文や手順は、途中までを表示しています。"_s;
const QString kFlooded =
    u"検討室から多すぎるデータが届いたため、接続を切りました。検討を続けるには、画面を閉じて入り直してください。"_s;

QByteArray hostileFrame(const Json& message)
{
    return kvjson::dumpBytes(message);
}

// A 19-line game without moves, the member's role "join".
QByteArray hostileJoined()
{
    return hostileFrame(Json{{"type", "joined"}, {"role", "join"}, {"snapshot", Json{{"game", Json{{"size", 19}}}}}});
}

QByteArray hostileKaiwa(const std::string& by, const std::string& text)
{
    return hostileFrame(Json{{"type", "kaiwa"}, {"by", by}, {"text", text}});
}

QByteArray hostileOp(Json operation)
{
    return hostileFrame(Json{{"type", "op"}, {"op", std::move(operation)}});
}

// A line of `n` moves, black and white in turn.
Json hostileLine(int n)
{
    Json line = Json::array();
    for (int i = 0; i < n; ++i)
        line.push_back(Json::array({i % 2 ? "W" : "B", 3 + i % 2, 3}));
    return line;
}

// Every point of a 19-line board.
Json hostileAllPoints()
{
    Json points = Json::array();
    for (int i = 0; i < 361; ++i)
        points.push_back(Json::array({i % 19, i / 19}));
    return points;
}

// The i-th frame of a case.
using HostileFrames = std::function<QByteArray(int i)>;

// The frames of the cases, by name; each is made on the peer's thread as it is sent.
HostileFrames hostileShape(const QString& shape)
{
    const std::string long60(60000, 'x');
    const std::string long30(30000, 'y');
    if (shape == u"talk")
        return [long60](int) { return hostileKaiwa("客", long60); };
    if (shape == u"whole frames")
        return [](int) { return hostileKaiwa("客", std::string(kMaxFrameBytes - 100, 'x')); };
    if (shape == u"comments")
        return [long60](int i) { return hostileFrame(Json{{"type", "comment_set"}, {"move_no", i}, {"text", long60}}); };
    if (shape == u"long ids")
        return [long30](int i) {
            return hostileFrame(Json{{"type", "variation_added"},
                                     {"id", "v" + std::to_string(i) + long30},
                                     {"parent", "R"},
                                     {"moves", hostileLine(2500)},
                                     {"comment", long30}});
        };
    if (shape == u"long lines")
        return [long60](int i) {
            return hostileFrame(Json{{"type", "variation_added"},
                                     {"id", "v" + std::to_string(i + 1)},
                                     {"parent", "R"},
                                     {"moves", hostileLine(3000)},
                                     {"comment", long60}});
        };
    if (shape == u"labels")
        return [long60](int i) {
            return hostileOp(Json{{"act", "label"},
                                  {"pos", "v" + std::to_string(i)},
                                  {"point", Json::array({3, 3})},
                                  {"label", long60}});
        };
    if (shape == u"marks")
        return [points = hostileAllPoints()](int i) {
            return hostileOp(Json{{"act", "mark"}, {"t", "TR"}, {"pos", "v" + std::to_string(i)}, {"points", points}});
        };
    if (shape == u"members")
        return [](int) {
            Json members = Json::array();
            for (int i = 0; i < 8000; ++i)
                members.push_back(Json{{"name", std::to_string(i) + std::string(200, 'n')}, {"role", "join"}});
            return hostileFrame(Json{{"type", "members"}, {"members", members}});
        };
    // Small events of two kinds in turn: a talk line and a mark.
    return [](int i) {
        return i % 2 ? hostileKaiwa("客", "x")
                     : hostileOp(Json{{"act", "mark"},
                                      {"pos", "R:0"},
                                      {"points", Json::array({Json::array({i % 19, (i / 19) % 19})})}});
    };
}

}  // namespace

// A started room study whose room is a hostile peer: it answers the join with an empty
// 19-line game, and then sends whatever the case makes it send. The state stands alone,
// without a page: what is measured is the link and the state's own reading of the room.
struct HostileStudyRig {
    HostileStudyRig()
        : peer([](const QString& text) {
              return text.contains(u"\"join\""_s) ? QList<QByteArray>{hostileJoined()} : QList<QByteArray>();
          })
    {
        ReviewScreenArgs args;
        args.size = 19;
        args.board = QList<int>(361, 0);
        args.kentouUrl = peer.url(u"/kentou"_s);
        args.gid = u"1001"_s;
        args.uid = u"太郎"_s;
        args.phase = u"post"_s;
        ReviewScreenHooks hooks;
        hooks.shown = [] { return true; };
        state = std::make_unique<ReviewScreenState>(std::move(args), std::move(hooks));
        state->initState();
        // Heard after the state, which listens first: the state has taken the answer then.
        heard = QObject::connect(
            state->_client.get(), &KentouClient::events, &listener,
            [this](const Json& event) { answered = answered || kvjson::stringOr(event, "type") == u"joined"; },
            Qt::QueuedConnection);
    }

    bool joined()
    {
        // Not listening on: the flood that follows is the state's alone to read.
        const bool ok = waitUntil([&] { return answered; });
        QObject::disconnect(heard);
        return ok;
    }
    // The case's `count` frames, `batch` at a time (all at once for 0), each batch followed
    // by a talk line the state shows once it has read the batch; true once it has read
    // them all, or once the link has ended. With `turns`, each batch goes after the same
    // frames under a type nobody reads (its yardstick), and the longest turns of each kind
    // are taken.
    bool flood(int count, int batch, const HostileFrames& frame, Yardstick* turns = nullptr)
    {
        const int step = batch > 0 ? batch : count;
        LongestTurn turn;
        double plainMs = 0;
        double workMs = 0;
        for (int from = 0; from < count; from += step) {
            const int n = std::min(step, count - from);
            if (turns) {
                turn.restart();
                if (!send(from, n, [frame](int i) { return unreadTwin(frame(i)); }, "plain"))
                    return false;
                plainMs = std::max(plainMs, turn.longestMs());
                if (state->_client->lineEnded())
                    break;
            }
            turn.restart();
            if (!send(from, n, frame, "了"))
                return false;
            workMs = std::max(workMs, turn.longestMs());
            if (state->_client->lineEnded())
                break;
        }
        if (turns) {
            turns->yardstick(plainMs);
            turns->work(workMs);
        }
        return true;
    }
    // Frames `from` to `from + n` (exclusive), then the talk line that shows they were read.
    bool send(int from, int n, const HostileFrames& frame, const std::string& tag)
    {
        const std::string mark = tag + std::to_string(from);
        peer.stream(n + 1, [from, n, frame, mark](int i) { return i < n ? frame(from + i) : hostileKaiwa("番", mark); });
        const QString shown = u"番："_s + QString::fromStdString(mark);
        return waitUntil(
            [&] {
                return state->_client->lineEnded()
                    || (!state->_kaiwaLines.isEmpty() && state->_kaiwaLines.last() == shown);
            },
            60000);
    }

    ManualClock clock;
    HostileWsPeer peer;
    std::unique_ptr<ReviewScreenState> state;
    QObject listener;
    QMetaObject::Connection heard;
    bool answered = false;  // the room's joined answer has come
};

class TestReviewHostile : public QObject {
    Q_OBJECT
private slots:
    // Rooms that send far more than any study holds, in messages the link takes: what the
    // study keeps stays within its bounds (cut texts end with the cut mark), the member
    // reads what was cut or left out, the process grows little and no turn of the event
    // loop runs long: none much longer than reading the same frames under a type nobody
    // reads, batch by batch in turn with them (or, sent all at once, in a room of its own
    // just before).
    void floods_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("batch");  // frames sent before the room waits for them to be read; 0: all at once
        QTest::addColumn<QString>("notice");
        QTest::newRow("talk lines of 60 KB") << u"talk"_s << 400 << 40 << kCutNotice;
        QTest::newRow("talk lines as long as a frame") << u"whole frames"_s << 4 << 1 << kCutNotice;
        QTest::newRow("comments of 60 KB") << u"comments"_s << 1000 << 40
                                           << u"検討の文章が多すぎるため、これより後に届いた文章は表示できません。"_s;
        QTest::newRow("lines with long ids") << u"long ids"_s << 400 << 20
                                             << u"検討室から届いた読めない参考図を読み飛ばしました。"_s;
        QTest::newRow("long lines with long comments") << u"long lines"_s << 400 << 20
                                                       << u"参考図が多すぎるため、これより後に届いた参考図は表示できません。"_s;
        QTest::newRow("labels of 60 KB") << u"labels"_s << 1000 << 40 << kCutNotice;
        QTest::newRow("marks on every point of many positions")
            << u"marks"_s << 3000 << 200 << u"印が多すぎるため、これより後に届いた印は表示できません。"_s;
        QTest::newRow("member lists of 8,000 long names") << u"members"_s << 20 << 1 << kCutNotice;
        QTest::newRow("200,000 small events, paced") << u"small"_s << 200000 << 10000 << QString();
        QTest::newRow("200,000 small events at once") << u"small"_s << 200000 << 0 << kFlooded;
    }
    void floods()
    {
        QFETCH(QString, shape);
        QFETCH(int, count);
        QFETCH(int, batch);
        QFETCH(QString, notice);
        Yardstick turns("the same frames under a type nobody reads", Yardstick::kPlainMessage);
        if (batch == 0) {
            // Sent all at once, each sample in rooms of its own: the plain one just before, and
            // but for the last (the room checked below), the room of the frames themselves.
            const auto longestOfARoom = [count](const HostileFrames& frame) {
                HostileStudyRig room;
                LongestTurn turn;
                const bool read = room.peer.listening() && room.joined() && room.flood(count, 0, frame);
                return read ? turn.longestMs() : -1.0;
            };
            const HostileFrames frames = hostileShape(shape);
            for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
                const double plainMs = longestOfARoom([frames](int i) { return unreadTwin(frames(i)); });
                QVERIFY(plainMs >= 0);
                turns.yardstick(plainMs);
                if (sample + 1 == Yardstick::kSamples)
                    break;
                const double workMs = longestOfARoom(frames);
                QVERIFY(workMs >= 0);
                turns.work(workMs);
            }
        }
        HostileStudyRig rig;
        QVERIFY(rig.peer.listening());
        QVERIFY(rig.joined());
#if defined(__GLIBC__)
        malloc_trim(0);  // what earlier cases freed does not hide this one's growth
#endif
        LoopCost cost;
        QVERIFY(rig.flood(count, batch, hostileShape(shape), batch > 0 ? &turns : nullptr));
        if (batch == 0)
            turns.work(cost.longestTurnMs());
        spinEvents();
        const ReviewScreenState& s = *rig.state;
        QVERIFY2(cost.grewWithinLimit(), cost.figures());
        QVERIFY2(turns.holds(), turns.figures());

        const QString cut = QString::fromUtf16(kCutMark);
        if (batch == 0 && s._client->lineEnded()) {
            // The room sent faster than the study reads (and than any room sends): the link
            // ends, and says why. A machine that keeps up reads everything, as when paced.
            QCOMPARE(s._notice, notice);
            return;
        }
        QVERIFY(!s._client->lineEnded());
        if (shape == u"small") {
            QCOMPARE(s._kaiwaLines.size(), kMaxTalkLines);
            QCOMPARE(s._notice, u"会話は新しい 2000 行までを表示しています。"_s);
            QCOMPARE(s._roomMarks, 361);
            return;
        }
        QCOMPARE(s._notice, notice);
        // Each batch and its yardstick end with a talk line of their own.
        if (shape == u"whole frames") {
            QCOMPARE(s._kaiwaLines.size(), 3 * count);
            QCOMPARE(s._kaiwaLines[s._kaiwaLines.size() - 2], u"客："_s + QString(kMaxTalkChars, u'x') + cut);
        } else if (shape == u"talk") {
            QCOMPARE(s._kaiwaLines.size(), count + 2 * (count / batch));
            QCOMPARE(s._kaiwaLines[s._kaiwaLines.size() - 2], u"客："_s + QString(kMaxTalkChars, u'x') + cut);
            QCOMPARE(s._kaiwaPicks[s._kaiwaLines.size() - 2]->text.size(), kMaxTalkChars + cut.size());
        } else if (shape == u"comments") {
            QVERIFY(s._roomText <= kMaxStudyText);
            const qsizetype kept = kMaxStudyText / (kMaxCommentChars + cut.size() + kLineCost);
            QCOMPARE(s._sess.comments.size(), kept);
            QCOMPARE(s._sess.comments.last(), QString(kMaxCommentChars, u'x') + cut);
            QCOMPARE(s._feedLines.value(u"R:0"_s), QStringList{s._sess.comments.first()});
            QVERIFY(!s._feedLines.contains(u"R:"_s + QString::number(kept)));
        } else if (shape == u"long ids") {
            QCOMPARE(s._sess.tree.nodes().size(), 1);
        } else if (shape == u"long lines") {
            const qsizetype kept = kMaxTreeMoves / kMaxLineMoves;
            QCOMPARE(s._sess.tree.nodes().size(), kept + 1);
            QCOMPARE(s._sess.tree.moveCount(), kMaxTreeMoves);
            const RefNode* last = s._sess.tree.node(u"v"_s + QString::number(kept));
            QCOMPARE(last->moves.size(), kMaxLineMoves);
            QCOMPARE(last->comment, QString(kMaxCommentChars, u'x') + cut);
        } else if (shape == u"labels") {
            QCOMPARE(s._layers.size(), count);
            QCOMPARE(s._layers.value(u"v7"_s).value(60).label, QString(kMaxLabelChars, u'x'));
        } else if (shape == u"marks") {
            qsizetype marks = 0;
            for (const ReviewScreenState::Layer& layer : s._layers)
                marks += layer.size();
            QCOMPARE(marks, kMaxMarks);
            QCOMPARE(s._roomMarks, kMaxMarks);
        } else if (shape == u"members") {
            QCOMPARE(s._members.size(), kMaxMembers);
            QCOMPARE(s._members.last().name, QString::number(kMaxMembers - 1) + QString(kMaxNameChars - 3, u'n') + cut);
        }
    }
};

KORVANE_TEST(TestReviewHostile)
#include "test_review_hostile.moc"
