#include "support/golden_image.h"
#include "support/test_registry.h"
#include "ui/ai/ai_live_bar_321.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

// The live AI bar at both ends of the win rate: each side keeps a sliver of the bar.
class TestAiLiveBar : public QObject {
    Q_OBJECT
private slots:
    void extremes_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("lead");
        QTest::addColumn<QString>("golden");
        QTest::newRow("black far ahead") << 1.0 << 25.0 << u"ai_live_bar_black"_s;
        QTest::newRow("white far ahead") << 0.0 << -30.0 << u"ai_live_bar_white"_s;
    }
    void extremes()
    {
        QFETCH(double, rate);
        QFETCH(double, lead);
        QFETCH(QString, golden);
        AiLive live;
        live.m = 80;
        live.winRate = rate;
        live.lead = lead;
        AiLiveBar bar(live);
        bar.resize(320, bar.sizeHint().height());
        const QImage image = bar.grab().toImage();
        // The side far ahead fills the split from end to end but for a sliver.
        auto* split = bar.findChild<QWidget*>(u"ai_live_split"_s);
        QVERIFY(split);
        const QString ahead = rate > 0.5 ? u"#222222"_s : u"#f4f4f4"_s;
        for (const int x : {3, split->width() / 2, split->width() - 4})
            QCOMPARE(QColor(image.pixel(split->mapTo(&bar, QPoint(x, 5)))).name(), ahead);
        const QString error = golden::compare(image, golden);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

KORVANE_TEST(TestAiLiveBar)
#include "test_ai_live_bar.moc"
