#include "ui/chat/chat_kit.h"

#include "ui/frame/kv_theme.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QPushButton>

namespace chat_kit {

QPushButton* tab(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(26);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void styleTab(QPushButton* tab, bool active, const TabLook& look)
{
    // Rooms restyle their tabs at every refresh (a game room at every move): a style sheet
    // set again polishes the button again, so only a change is set.
    QFont font = tab->font();
    font.setPointSizeF(12);
    font.setBold(active);
    if (tab->font() != font)
        tab->setFont(font);
    const QString sheet = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 0;"
                                         " border-bottom: 2px solid %3; }")
                              .arg(kv_theme::css(look.fill), kv_theme::css(look.text), kv_theme::css(look.line));
    if (tab->styleSheet() != sheet)
        tab->setStyleSheet(sheet);
}

void copyLines(const QStringList& lines)
{
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

}  // namespace chat_kit
