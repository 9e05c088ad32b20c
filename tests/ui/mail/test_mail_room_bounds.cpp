#include "net/api/http_call.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_room_state.h"
#include "support/await_outcome.h"
#include "support/busy_answers.h"
#include "support/hostile_peer.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "ui/mail/mail_list_view.h"
#include "ui/mail/mail_room_panels.h"
#include "util/json/json.h"

#include "mail_room_fixture.h"

#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

namespace {

using busy_answers::boundsInbox;
using busy_answers::denseInbox;

// A stored queue of `rows` mail rows as long as the largest reply taken allows for 1,002;
// rows of another `kind` than "mail" are no rows the room reads.
QByteArray longQueue(int rows, const char* kind = "mail")
{
    const std::string body = QString(int(http_call::kMaxReplyBytes / 1'002 / 3 - 100), u'あ').toStdString();
    Json items = Json::array();
    for (int i = 0; i < rows; ++i)
        items.push_back(Json{{"kind", kind}, {"to", "次郎"}, {"title", "ご挨拶"}, {"body", body}, {"game_id", 0}});
    return kvjson::dumpBytes(Json{{"ok", true}, {"items", items}, {"compose", Json::object()}, {"rev", 1}});
}

}  // namespace

// The room given boxes at their bounds by its service: the loop is never held for much
// longer than by the same work on a tenth of the rows, and the memory stays bounded, while
// the room shows what it always did.
class TestMailRoomBounds : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;

    // The longest turn of `run` (what it starts and the pages' drawing of it); its growth
    // goes to `growthMb`.
    template <class Run>
    double turnOf(Run run, double* growthMb = nullptr)
    {
        QTest::qWait(50);
        const LoopCost cost;
        run();
        QTest::qWait(100);
        if (growthMb)
            *growthMb = std::max(*growthMb, cost.residentGrowthMb());
        return cost.longestTurnMs();
    }
    // A refresh of the room with the inbox answered with `reply`.
    double refreshTurn(const QByteArray& reply, double* growthMb = nullptr)
    {
        f.service->faults().clear();
        f.service->faults().script(u"/api/mail/inbox"_s, Fault::answerWith(200, reply), -1);
        return turnOf([this] { QVERIFY(awaitOutcome(f.st()._refreshSilent(), 60'000 * kSlowBuildFactor)); },
                      growthMb);
    }
    // How many times the same work on a tenth of the rows the longest turn may take: a
    // turn that grows with the rows takes ten times as long.
    static constexpr double kTenthOfTheRows = 4;
    // How many times the same rows in a reply the reading takes in its stride the longest
    // turn may take: the same work, with room for noise (up to one and a half times seen on
    // a busy machine), while a second reading of the whole text in one turn takes six to
    // eight times as long.
    static constexpr double kSameRows = 3;

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // An inbox of 10,000 mails, each member with its profile, or of 8 MB of mails, read
    // and shown in turns no longer than a small multiple of an inbox of 1,000: the first
    // 10,000 mails listed, the rest told.
    void inboxAtItsBound_data()
    {
        QTest::addColumn<bool>("dense");
        QTest::newRow("10,000 mails") << false;
        QTest::newRow("8 MB of mails") << true;
    }
    void inboxAtItsBound()
    {
        QFETCH(bool, dense);
        QVERIFY(f.open());
        const QByteArray tenth = boundsInbox(1'000);
        const QByteArray reply = dense ? denseInbox() : boundsInbox(10'000);
        Yardstick turns("a tenth of the rows", kTenthOfTheRows);
        double growthMb = 0;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            turns.yardstick(refreshTurn(tenth));
            QCOMPARE(f.st()._inbox.size(), 1'000);
            turns.work(refreshTurn(reply, &growthMb));
        }
        const int bound = int(mail_bounds::kBoxMessages);
        QCOMPARE(f.st()._inbox.size(), bound);
        QCOMPARE(f.room->listPanel()->list()->rowCount(), bound);
        QCOMPARE(f.room->listPanel()->list()->row(bound - 1).cells.at(2).text, u"会員9999"_s);
        if (dense)
            QVERIFY2(f.st()._status.startsWith(u"受信箱は数が多いため、はじめの10000通だけを表示しています（全"_s),
                     qPrintable(f.st()._status));
        QVERIFY2(turns.holds(), turns.figures());
        QVERIFY2(growthMb <= LoopCost::kGrowthLimitMb, QByteArray::number(growthMb, 'f', 1) + " MB");
    }

    // The same inbox after a UTF-8 byte-order mark, which the reading takes in its stride:
    // its turns no longer than a small multiple of those of the inbox without it, and the
    // same mails listed.
    void inboxAfterAByteOrderMark()
    {
        QVERIFY(f.open());
        const QByteArray inbox = boundsInbox(10'000);
        const QByteArray marked = busy_answers::afterByteOrderMark(inbox);
        Yardstick turns("the inbox without the mark", kSameRows);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            turns.yardstick(refreshTurn(inbox));
            turns.work(refreshTurn(marked));
        }
        const int bound = int(mail_bounds::kBoxMessages);
        QCOMPARE(f.st()._inbox.size(), bound);
        QCOMPARE(f.room->listPanel()->list()->rowCount(), bound);
        QCOMPARE(f.room->listPanel()->list()->row(bound - 1).cells.at(2).text, u"会員9999"_s);
        QVERIFY2(turns.holds(), turns.figures());
    }

    // A stored queue of 1,002 rows, more than a queue holds: the rows a queue holds are
    // restored, the rest kept, in turns no longer than a small multiple of those of the same
    // reply whose rows the room passes over. The longest turn of either is the reply
    // crossing the socket, both of whose ends run on this thread, which a reply of a tenth
    // of the rows does not measure; restored in one turn, the rows would take several times
    // as long.
    void queuePastItsBound()
    {
        QVERIFY(f.open());
        // Loaded anew each time; the rows let go are let go as any that leave a queue.
        const auto load = [this] {
            f.st()._queue.clear();
            f.st()._queueTail.clear();
            f.st()._queueLoaded = false;
            f.st()._queueDirty();
            QVERIFY(awaitOutcome(f.st()._loadQueue(), 60'000 * kSlowBuildFactor));
        };
        const QByteArray tenth = longQueue(100);
        const QByteArray past = longQueue(1'002);
        const QByteArray passedOver = longQueue(1'002, "note");
        const auto loadWith = [this, load](const QByteArray& reply) {
            f.service->faults().clear();
            f.service->faults().script(u"/api/mail/queue"_s, Fault::answerWith(200, reply), -1);
            load();
        };
        loadWith(tenth);
        QCOMPARE(f.st()._queue.size(), 100);
        Yardstick turns("the same reply passed over", kSameRows);
        double growthMb = 0;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            turns.yardstick(turnOf([&] { loadWith(passedOver); }));
            QVERIFY(f.st()._queue.isEmpty());
            turns.work(turnOf([&] { loadWith(past); }, &growthMb));
            QCOMPARE(f.st()._queue.size(), mail_bounds::kQueueItems);
            QCOMPARE(f.st()._queueTail.size(), 2);
        }
        QVERIFY2(turns.holds(), turns.figures());
        QVERIFY2(growthMb <= LoopCost::kGrowthLimitMb, QByteArray::number(growthMb, 'f', 1) + " MB");
    }
};

KORVANE_TEST(TestMailRoomBounds)
#include "test_mail_room_bounds.moc"
