#include "support/test_registry.h"
#include "ui/ai/ai_row_button.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A row of the AI board's tabs keeps within a narrow column by wrapping its text, and
// stays a button that a tap presses.
class TestAiRowButton : public QObject {
    Q_OBJECT
private slots:
    void wrapsWithinItsColumn()
    {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString text = QStringLiteral("1．勝率 59％　+12.7目　実戦より −14％・−10.5目");
        auto* row = new AiRowButton(text, true);
        layout->addWidget(row);
        layout->addStretch();
        column.resize(160, 400);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        const QFontMetrics metrics(row->font());
        QVERIFY(metrics.horizontalAdvance(text) > 160);
        QVERIFY(row->width() <= 160);
        QVERIFY2(row->height() >= 2 * metrics.height(), qPrintable(QString::number(row->height())));
        QVERIFY(row->property("selected").toBool());
        QSignalSpy pressed(row, &QPushButton::clicked);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(pressed.size(), 1);
    }
};

KORVANE_TEST(TestAiRowButton)
#include "test_ai_row_button.moc"
