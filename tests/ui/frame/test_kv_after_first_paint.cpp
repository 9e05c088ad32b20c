/*
 * Checks that work handed to kvAfterFirstPaint is held back until a widget has painted. A widget
 * that counts its paints lets the test tell when the work ran.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_after_first_paint.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

}  // namespace

class TestKvAfterFirstPaint : public QObject {
    Q_OBJECT
private slots:
    // The work waits for a paint, runs once after it (not inside it), and never again.
    void runsOnceAfterTheFirstPaint()
    {
        CountingWidget widget;
        widget.resize(120, 80);
        int runs = 0;
        // No paint count can be -1, so the later comparison fails if the work never stored a
        // value.
        int paintsSeen = -1;
        const int& paints = widget.paints;
        // The call is given no widget: the paint it waits for is whichever comes first in the
        // program.
        kvAfterFirstPaint([&runs, &paintsSeen, &paints] {
            ++runs;
            paintsSeen = paints;
        });
        // The widget is still hidden, so turning the event loop brings no paint and the work must
        // stay waiting.
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);

        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTRY_COMPARE(runs, 1);
        QCOMPARE(paintsSeen, 1);

        widget.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(widget.paints, 2);
        QCOMPARE(runs, 1);
    }
};

KORVANE_TEST(TestKvAfterFirstPaint)
#include "test_kv_after_first_paint.moc"
