#include "ui/frame/kv_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>

namespace {

// A colour of the seed's hue at the given HSL lightness (0-255), with its saturation
// scaled by `saturation` (0-1): the tonal steps of the scheme.
QColor tone(QColor seed, int lightness, double saturation)
{
    const QColor hsl = seed.toHsl();
    return QColor::fromHsl(hsl.hslHue(), int(hsl.hslSaturation() * saturation), lightness);
}

}  // namespace

QPalette kv_theme::palette(QColor seed)
{
    const QColor text = tone(seed, 26, 0.15);         // near black, faintly of the seed
    const QColor surface = tone(seed, 251, 0.45);      // window background
    const QColor container = tone(seed, 236, 0.45);    // buttons, headers
    const QColor variant = tone(seed, 244, 0.35);      // alternate rows
    const QColor outline = tone(seed, 118, 0.12);
    const QColor disabled = tone(seed, 150, 0.08);

    QPalette p;
    p.setColor(QPalette::Window, surface);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, variant);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, outline);
    p.setColor(QPalette::Button, container);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, seed);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, seed);
    p.setColor(QPalette::LinkVisited, tone(seed, 70, 1.0));
    p.setColor(QPalette::ToolTipBase, tone(seed, 50, 0.2));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, variant);
    p.setColor(QPalette::Mid, outline);
    p.setColor(QPalette::Dark, tone(seed, 90, 0.2));
    p.setColor(QPalette::Shadow, tone(seed, 20, 0.1));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, disabled);
    return p;
}

void kv_theme::apply()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette(QColor::fromRgba(seedColour)));
    // Japanese glyph shapes first, whatever the system's locale prefers for Han characters.
    // Where the Japanese face is installed it is the only family named: it covers every
    // text of the program, and a second family costs each size and script a lookup and a
    // list of fallbacks of its own before the first paint. Without it the system's face
    // follows. (The list of families costs nothing more: the first text loads it anyway.)
    const QString japanese = QStringLiteral("Noto Sans CJK JP");
    QFont font = QApplication::font();
    if (QFontDatabase::families().contains(japanese))
        font.setFamilies({japanese});
    else
        font.setFamilies({japanese, font.family()});
    QApplication::setFont(font);
}

void kv_theme::makeFilled(QAbstractButton* button)
{
    QPalette p = button->palette();
    // Setting a role sets it in every group: the greyed text of a disabled button is
    // taken first, or it would turn white on the pale fill below and vanish.
    const QColor greyedText = p.color(QPalette::Disabled, QPalette::ButtonText);
    const QColor seed = QColor::fromRgba(seedColour);
    p.setColor(QPalette::Button, seed);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Button, tone(seed, 225, 0.1));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, greyedText);
    button->setPalette(p);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
}

void kv_theme::makeText(QAbstractButton* button)
{
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setFlat(true);
    else if (auto* tool = qobject_cast<QToolButton*>(button))
        tool->setAutoRaise(true);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, QColor::fromRgba(seedColour));
    button->setPalette(p);
}

void kv_theme::paintAsAppBar(QWidget* widget)
{
    const QColor back = QColor::fromRgba(appBarBackground);
    const QColor front = QColor::fromRgba(appBarForeground);
    QPalette p = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        p.setColor(role, back);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, front);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

QString kv_theme::css(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

int kv_theme::lineHeight(const QFont& font, qreal factor)
{
    return qRound(QFontInfo(font).pixelSize() * factor);
}

QString kv_theme::lineHeightStyle(const QFont& font, qreal factor)
{
    return QStringLiteral("-qt-line-height-type:fixed; line-height:%1px").arg(lineHeight(font, factor));
}
