#pragma once

#include <QFont>
#include <QString>

class QIcon;
class QLabel;
class QToolButton;

// Small pieces that the login page, its dialogs and the about page share.
namespace login_kit {

// `base` in `points` (kept when 0 or less), bold when asked.
QFont pointFont(const QFont& base, qreal points, bool bold = false);

// A label of plain text (never markup), wrapped, in `points` when given.
QLabel* wrappedText(const QString& text, qreal points = 0);

// A compact text button with a 16-pixel icon beside its label.
void makeCompact(QToolButton* button, const QString& text, const QIcon& icon, qreal labelPoints);

}  // namespace login_kit
