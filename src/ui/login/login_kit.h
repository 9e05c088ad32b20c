#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QIcon;
class QPainter;
class QRect;
class QLabel;
class QToolButton;

// Small pieces that the login page, its dialogs and the about page share.
namespace login_kit {

// The login page's type scale: every text of the page is in one of these sizes, or in the
// large one in bold for headings and the main button (each size and weight costs the
// first paint a font of its own).
inline constexpr qreal smallPoints = 11;  // labels, small buttons, the rooms' second lines
inline constexpr qreal bodyPoints = 12;   // the line indicator, the terms and about buttons
inline constexpr qreal largePoints = 13;  // guide lines, room titles, the message; headings

// `base` in `points` (kept when 0 or less), bold when asked (drawn from the regular face).
QFont pointFont(const QFont& base, qreal points, bool bold = false);

// A label of plain text (never markup), wrapped, in `points` when given.
QLabel* wrappedText(const QString& text, qreal points = 0);

// The page's small icons, drawn in `colour` (the style's own would load the image
// plugins before the first paint).
QIcon infoIcon(const QColor& colour);      // an "i" in a circle
QIcon bookIcon(const QColor& colour);      // a closed book
QIcon documentIcon(const QColor& colour);  // a page with a folded corner

// A card filling `rect` with rounded corners of `radius`, in `fill`, with a 1-pixel `border`
// when given, anti-aliased: the same pixels as drawRoundedRect on `rect` inset by half a
// pixel. Only the corners are drawn anti-aliased, as a small card's, and the rest as plain
// rectangles: a fraction of the cost of the whole outline filled and stroked.
void drawCard(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill,
              const std::optional<QColor>& border);

// A compact text button with a 16-pixel icon beside its label.
void makeCompact(QToolButton* button, const QString& text, const QIcon& icon, qreal labelPoints);

}  // namespace login_kit
