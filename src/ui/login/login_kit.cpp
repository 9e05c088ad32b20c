#include "ui/login/login_kit.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace login_kit {

QFont pointFont(const QFont& base, qreal points, bool bold)
{
    QFont font = base;
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* wrappedText(const QString& text, qreal points)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (points > 0)
        label->setFont(pointFont(label->font(), points));
    return label;
}

void makeCompact(QToolButton* button, const QString& text, const QIcon& icon, qreal labelPoints)
{
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(pointFont(button->font(), labelPoints));
}

}  // namespace login_kit
