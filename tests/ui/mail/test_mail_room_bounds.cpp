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

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using busy_answers::boundsInbox;
using busy_answers::denseInbox;

// A stored queue of `rows` mail rows as long as the largest reply taken allows for 1,002.
QByteArray longQueue(int rows)
{
    const std::string body = QString(int(http_call::kMaxReplyBytes / 1'002 / 3 - 100), u'あ').toStdString();
    Json items = Json::array();
    for (int i = 0; i < rows; ++i)
        items.push_back(Json{{"kind", "mail"}, {"to", "次郎"}, {"title", "ご挨拶"}, {"body", body}, {"game_id", 0}});
    return kvjson::dumpBytes(Json{{"ok", true}, {"items", items}, {"compose", Json::object()}, {"rev", 1}});
}

}  // namespace

// The room given boxes at their bounds by its service: the loop is never held for much
// longer than by the same work on a tenth of the rows (done five times over, as many
// turns), and the memory stays bounded, while the room shows what it always did.
class TestMailRoomBounds : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;

    // The longest turn of `times` answers of `path` with `reply`, each asked for by `ask`:
    // what it starts and the pages' drawing of it, from the turn after the service wrote
    // the answer. The service shares the room's thread, and its writing of a reply of
    // megabytes (30 to 40 ms on a fresh heap, for turns of the room's of some 10 ms, and
    // handed to the system over the next few turns) is no work of the room's. The growth
    // of the last goes to `growthMb`.
    template <class Ask>
    double turnOf(const QString& path, const QByteArray& reply, Ask ask, int times = 1, double* growthMb = nullptr)
    {
        f.service->faults().clear();
        f.service->faults().script(path, Fault::answerWith(200, reply), -1);
        QTest::qWait(50);
        double longest = 0;
        for (int time = 0; time < times; ++time) {
            const int served = f.service->faults().count(path);
            const auto done = ask();
            QTimer wake;  // looks at the service while the thread waits for more events
            wake.start(1);
            for (const QDeadlineTimer cap(60'000 * kSlowBuildFactor);
                 f.service->faults().count(path) == served && !cap.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // It writes a reply of megabytes over several turns, as the system takes it.
            for (const QDeadlineTimer cap(60'000 * kSlowBuildFactor); f.service->writing() && !cap.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            wake.stop();
            const LoopCost cost;
            if (!awaitOutcome(done, 60'000 * kSlowBuildFactor))
                return std::numeric_limits<double>::infinity();
            QTest::qWait(100);
            if (growthMb)
                *growthMb = std::max(*growthMb, cost.residentGrowthMb());
            longest = std::max(longest, cost.longestTurnMs());
        }
        return longest;
    }
    // `times` refreshes of the room with the inbox answered with `reply`.
    double refreshTurn(const QByteArray& reply, int times = 1, double* growthMb = nullptr)
    {
        return turnOf(u"/api/mail/inbox"_s, reply, [this] { return f.st()._refreshSilent(); }, times, growthMb);
    }
    // `times` loads of the stored queue answered with `reply`, each into an empty room; the
    // rows let go are let go as any that leave a queue.
    double queueTurn(const QByteArray& reply, int times = 1, double* growthMb = nullptr)
    {
        const auto load = [this] {
            f.st()._queue.clear();
            f.st()._queueTail.clear();
            f.st()._queueLoaded = false;
            f.st()._queueDirty();
            return f.st()._loadQueue();
        };
        return turnOf(u"/api/mail/queue"_s, reply, load, times, growthMb);
    }
    // The same work on a tenth of the rows takes about a fifth of the turns: done five
    // times over, it takes about as many, so its longest turn meets as many of a busy
    // machine's bursts.
    static constexpr int kTenthRuns = 5;
    // How many times the same work on a tenth of the rows, five times over, the longest turn
    // may take: a turn that grows with the rows takes ten times as long.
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
    // and shown in turns no longer than a small multiple of those of inboxes of 1,000: the
    // first 10,000 mails listed, the rest told.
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
        Yardstick turns("a tenth of the rows, five times", kTenthOfTheRows);
        double growthMb = 0;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            turns.yardstick(refreshTurn(tenth, kTenthRuns));
            QCOMPARE(f.st()._inbox.size(), 1'000);
            turns.work(refreshTurn(reply, 1, &growthMb));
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
        // More samples than usual: the multiple leaves less room.
        for (int sample = 0; sample < 5; ++sample) {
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
    // restored and the rest kept, in turns no longer than a small multiple of those of
    // queues of a tenth of its rows, loaded five times just before and five just after
    // (each sample judged against the tenths around it); read or restored in one turn, the
    // rows would take ten times as long.
    void queuePastItsBound()
    {
        QVERIFY(f.open());
        const QByteArray tenth = longQueue(100);
        const QByteArray past = longQueue(1'002);
        Yardstick turns("a tenth of the rows, five times before and after", kTenthOfTheRows);
        double growthMb = 0;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            const double before = queueTurn(tenth, kTenthRuns);
            QCOMPARE(f.st()._queue.size(), 100);
            const double whole = queueTurn(past, 1, &growthMb);
            QCOMPARE(f.st()._queue.size(), mail_bounds::kQueueItems);
            QCOMPARE(f.st()._queueTail.size(), 2);
            turns.yardstick(std::max(before, queueTurn(tenth, kTenthRuns)));
            turns.work(whole);
        }
        QVERIFY2(turns.holdsInPairs(), turns.pairFigures());
        QVERIFY2(growthMb <= LoopCost::kGrowthLimitMb, QByteArray::number(growthMb, 'f', 1) + " MB");
    }
};

KORVANE_TEST(TestMailRoomBounds)
#include "test_mail_room_bounds.moc"
