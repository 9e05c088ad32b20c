#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "util/async/manual_clock.h"

#include <QTest>

namespace {

// A broadcast stream.
class Stream : public QObject {
    Q_OBJECT
signals:
    void moved(int number, const QString& text);
};

// What a page did; kept outside it, as the page is deleted once it has left.
struct Record {
    int starts = 0;
    int closes = 0;
    int ticks = 0;
    QStringList events;
};

// A page with a clock tick and a subscription, both taken at its start-up.
class TickingPage : public KvPage {
public:
    TickingPage(Stream& stream, Record& record) : _stream(stream), _record(record) {}

protected:
    void onStart() override
    {
        ++_record.starts;
        keep(Clock::current().periodic(100, this, [this] { ++_record.ticks; }));
        listen(&_stream, &Stream::moved, [this](int number, const QString& text) {
            _record.events << QString::number(number) + text;
        });
    }
    void onClose() override { ++_record.closes; }

private:
    Stream& _stream;
    Record& _record;
};

}  // namespace

class TestKvPage : public QObject {
    Q_OBJECT
private slots:
    void startUpAndCloseRunOnce()
    {
        ManualClock clock;
        Stream stream;
        Record record;
        KvNavigator navigator;
        navigator.push(new KvPage);
        auto* page = new TickingPage(stream, record);
        QVERIFY(!page->isShown());
        navigator.push(page);
        QCOMPARE(record.starts, 1);
        QVERIFY(page->isShown());

        // Covered by another page, it goes on living.
        navigator.push(new KvPage);
        clock.advance(250);
        QCOMPARE(record.ticks, 2);
        QVERIFY(navigator.pop());
        QCOMPARE(record.starts, 1);

        navigator.removePage(page);
        QCOMPARE(record.closes, 1);
        clock.advance(1000);
        QCOMPARE(record.ticks, 2);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void subscriptionsAreQueuedAndEndWithThePage()
    {
        Stream stream;
        Record record;
        KvNavigator navigator;
        navigator.push(new KvPage);
        navigator.push(new TickingPage(stream, record));

        emit stream.moved(1, QStringLiteral("黒"));
        QVERIFY(record.events.isEmpty());  // never inside the emitting handler
        QTRY_COMPARE(record.events, QStringList{"1黒"});

        // Posted while shown, delivered after the close: dropped.
        emit stream.moved(2, QStringLiteral("白"));
        navigator.pop();
        QCoreApplication::processEvents();
        emit stream.moved(3, QStringLiteral("黒"));
        QCoreApplication::processEvents();
        QCOMPARE(record.events, QStringList{"1黒"});
    }
};

KORVANE_TEST(TestKvPage)
#include "test_kv_page.moc"
