#include "support/test_registry.h"
#include "ui/frame/kv_theme.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class TestKvTheme : public QObject {
    Q_OBJECT
private slots:
    // A filled button's label stays readable on its fill, enabled and disabled: white on
    // the pale fill of a disabled button (1.3 : 1) could hardly be read.
    void filledButtonLabelReadsOnItsFill_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("floor");
        QTest::newRow("enabled") << true << 4.5;
        QTest::newRow("disabled") << false << 2.0;
    }
    void filledButtonLabelReadsOnItsFill()
    {
        QFETCH(bool, enabled);
        QFETCH(double, floor);
        QPushButton button(QStringLiteral("指定対局を申込む"));
        button.setPalette(kv_theme::palette(QColor::fromRgba(kv_theme::seedColour)));
        kv_theme::makeFilled(&button);
        button.setEnabled(enabled);
        const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
        const double ratio =
            contrast(button.palette().color(group, QPalette::ButtonText), button.palette().color(group, QPalette::Button));
        QVERIFY2(ratio >= floor, qPrintable(QStringLiteral("%1 : 1").arg(ratio, 0, 'f', 2)));
    }
};

KORVANE_TEST(TestKvTheme)
#include "test_kv_theme.moc"
