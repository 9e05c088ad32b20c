/*
 * Shows the price box in a real window of fixed width and checks where its parts land. The banner
 * sits in a column with a stretch below it, and its inner widgets are looked up by object name.
 * Positions are read once the window is exposed, because the layout has not placed anything before
 * that.
 */
#include "support/test_registry.h"
#include "ui/lesson/total_banner.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The price box laid out in a dialog column of 460: the figure stands at the right edge,
// the label at the left, both on one baseline row; the note only when there is one.
class TestTotalBanner : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("note");
        QTest::newRow("with note") << QStringLiteral("5,500円（税込み）")
                                   << QStringLiteral("基本料金 3,000円 ＋ 解説料 1,000円 ＋ 10分単価 500円 × 3（30分） ＝ 5,500円");
        QTest::newRow("without note") << QStringLiteral("0円（税込み）") << QString();
    }
    void layout()
    {
        QFETCH(QString, amount);
        QFETCH(QString, note);
        auto column = std::make_unique<QWidget>();
        auto* lines = new QVBoxLayout(column.get());
        lines->setContentsMargins(0, 0, 0, 0);
        QWidget* banner = lesson_logic_227::totalBanner(amount, note);
        lines->addWidget(banner);
        // Takes up the spare height, so the banner keeps its own and the bottom gap can be
        // measured.
        lines->addStretch(1);
        column->setFixedWidth(460);
        column->show();
        QVERIFY(QTest::qWaitForWindowExposed(column.get()));

        auto* box = banner->findChild<QWidget*>(QStringLiteral("totalBanner"));
        auto* label = banner->findChild<QLabel*>(QStringLiteral("totalLabel"));
        auto* figure = banner->findChild<QLabel*>(QStringLiteral("totalAmount"));
        QVERIFY(box && label && figure);
        QCOMPARE(label->text(), QStringLiteral("お支払総額"));
        QCOMPARE(figure->text(), amount);
        QCOMPARE(box->width(), 460);
        QVERIFY(figure->font().bold() && label->font().bold());
        // Compares sizes relatively, since fonts differ between machines: a label of 14 points
        // asks for a figure above 24.
        QVERIFY(figure->fontInfo().pointSizeF() > 2 * label->fontInfo().pointSizeF() - 4);
        QCOMPARE(label->geometry().bottom(), figure->geometry().bottom());
        QVERIFY(label->geometry().left() < 20);
        QVERIFY(figure->geometry().right() > box->width() - 20);

        auto* under = banner->findChild<QLabel*>(QStringLiteral("totalNote"));
        // Without a note the label must not exist at all; a hidden or empty one would fail here.
        QCOMPARE(under != nullptr, !note.isEmpty());
        if (under) {
            QCOMPARE(under->text(), note);
            QVERIFY(under->geometry().top() >= box->geometry().bottom());
        }
        const int lowest = under ? under->geometry().bottom() : box->geometry().bottom();
        // QRect's bottom() is top + height - 1, hence the extra 1: in a banner 100 high the lowest
        // part ends at 91, leaving 8 free.
        QCOMPARE(banner->height() - 1 - lowest, 8);
    }
};

KORVANE_TEST(TestTotalBanner)
#include "test_total_banner.moc"
