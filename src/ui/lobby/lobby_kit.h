#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPainter;
class QPixmap;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The room lobby's small blocks: its buttons, the panel header bar, the white card, and
// the split of a width into columns by flex weights that the lists and their headers
// share. Colours are ARGB.
namespace lobby_kit {

inline QColor colour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// A filled button with white bold text and corners of radius 3: 30 high (40 in the touch
// form), at least 40 wide; disabled without a callback.
QPushButton* btn(const QString& label, quint32 fill, std::function<void()> onPress = {}, bool touch = false);
// Restyles a button made by btn for another room's colour.
void recolour(QPushButton* button, quint32 fill);

// A full-width bar in the header colour with its text in white bold.
QLabel* hdr(const QString& text, quint32 fill);

// A white card with a thin border; its layout is the caller's.
QWidget* card();
// A white card filling `host`, headed by a header bar (hdr) with `title`; the caller adds
// the body under the header.
struct HeadedCard {
    QLabel* header;
    QVBoxLayout* column;
};
HeadedCard headedCard(QWidget* host, const QString& title);

// One line of text that ends in an ellipsis when it does not fit; `points` 0 keeps the
// font's size.
QLabel* elided(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, qreal points = 0,
               bool bold = false);

// A banner's 20-pixel icon: `draw` draws it in a 20 × 20 box with a white pen 2 wide,
// made at the density `ratio` so that it stays sharp on a dense screen.
using BannerDrawing = std::function<void(QPainter&)>;
QPixmap bannerIcon(const BannerDrawing& draw, qreal ratio);
// A full-width strip of a banner on the colour: the icon, the text in white (wrapping) and,
// when given, a trailing widget at the right.
struct BannerStrip {
    QWidget* strip;
    QLabel* text;
};
BannerStrip bannerStrip(const BannerDrawing& icon, quint32 fill, QWidget* trailing = nullptr);
// A banner of a warning mark and the text.
QWidget* banner(const QString& text, quint32 fill);

// Fills the widget's background with the colour.
void fill(QWidget* widget, quint32 argb);

// The left edges of the columns and the right edge of the last, for a width split by the
// weights (rounded, so the columns meet without gaps).
QList<int> flexEdges(int width, const QList<int>& flex);

}  // namespace lobby_kit
