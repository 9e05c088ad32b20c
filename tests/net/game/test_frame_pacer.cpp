#include "net/game/frame_pacer.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The frames "0", "1", … of `count` frames of `chars` characters each.
QStringList pacedFrames(int count, qsizetype chars = 1)
{
    QStringList frames;
    for (int i = 0; i < count; ++i)
        frames << QString::number(i).leftJustified(chars, u'.');
    return frames;
}

}  // namespace

// The pacer alone: what it hands on in the turn the frames came and in each turn after,
// always in order.
class TestFramePacer : public QObject {
    Q_OBJECT
private slots:
    void burstsGoOverTurns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qsizetype>("chars");
        QTest::addColumn<QList<int>>("turns");  // frames handed on in each turn
        const int n = FramePacer::kFramesPerTurn;
        QTest::newRow("within the budget") << n << qsizetype(1) << QList<int>{n};
        QTest::newRow("small frames past it") << 2 * n + 5 << qsizetype(1) << QList<int>{n, n, 5};
        const qsizetype half = FramePacer::kCharsPerTurn / 2;
        QTest::newRow("large frames") << 5 << half << QList<int>{2, 2, 1};
        QTest::newRow("a frame beyond the budget goes alone")
            << 3 << FramePacer::kCharsPerTurn + 1 << QList<int>{1, 1, 1};
    }
    void burstsGoOverTurns()
    {
        QFETCH(int, count);
        QFETCH(qsizetype, chars);
        QFETCH(QList<int>, turns);
        QStringList got;
        FramePacer pacer([&](const QString& frame) { got << frame; });
        const QStringList sent = pacedFrames(count, chars);
        for (const QString& frame : sent)
            pacer.take(frame);
        QList<int> seen{int(got.size())};
        while (pacer.waiting() > 0) {
            const qsizetype before = got.size();
            QCoreApplication::sendPostedEvents(&pacer);
            seen << int(got.size() - before);
        }
        QCOMPARE(seen, turns);
        QCOMPARE(got, sent);
    }

    // The socket's end hands on what waits at once; a replaced socket's frames are dropped.
    void flushAndDrop()
    {
        QStringList got;
        FramePacer pacer([&](const QString& frame) { got << frame; });
        const QStringList sent = pacedFrames(FramePacer::kFramesPerTurn + 3);
        for (const QString& frame : sent)
            pacer.take(frame);
        pacer.flush();
        QCOMPARE(got, sent);
        QCOMPARE(pacer.waiting(), 0);

        QCoreApplication::sendPostedEvents(&pacer);
        got.clear();
        for (const QString& frame : sent)
            pacer.take(frame);
        pacer.drop();
        QCoreApplication::sendPostedEvents(&pacer);
        QCOMPARE(got.size(), FramePacer::kFramesPerTurn);
        pacer.take(u"next"_s);
        QCOMPARE(got.constLast(), u"next"_s);
    }
};

KORVANE_TEST(TestFramePacer)
#include "test_frame_pacer.moc"
