#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QAbstractButton;
class QFont;
class QWidget;

// The look of the program: Qt's Fusion style with a palette grown from one seed colour,
// black app bars with white text, and Japanese glyph shapes on every locale.
namespace kv_theme {

inline constexpr quint32 seedColour = 0xFF2E75B6;
inline constexpr quint32 appBarBackground = 0xFF000000;
inline constexpr quint32 appBarForeground = 0xFFFFFFFF;

// The palette of the light scheme derived from the seed.
QPalette palette(QColor seed);

// Sets the style, the palette and the font of the whole application.
void apply();

// The emphasised button of a row: filled with the seed colour, white text.
void makeFilled(QAbstractButton* button);
// A button drawn as text in the seed colour, without a frame.
void makeText(QAbstractButton* button);
// Paints `widget` in the app bar's colours (its children take them over).
void paintAsAppBar(QWidget* widget);

// An ARGB colour as a style sheet writes it ("#aarrggbb").
QString css(quint32 argb);

// A line height as the pages give it: `factor` times the font's size, in whole pixels.
int lineHeight(const QFont& font, qreal factor);
// The same as the style of a rich-text block. Qt's own "line-height: N%" counts from the
// face's natural line, already about 1.45 of the size for the Japanese face, and would
// set the lines about half as far apart again as asked.
QString lineHeightStyle(const QFont& font, qreal factor);

}  // namespace kv_theme
