/*
 * Builds popup menus that report a choice as a string, and a button that owns and opens such a
 * menu. The value travels in the action's data, apart from its caption, so one handler per menu
 * serves all of its actions.
 */
#include "ui/chat/chat_menu_button.h"

#include "ui/frame/kv_theme.h"
#include "util/chat/chat_menus.h"

#include <QAction>
#include <QColor>
#include <QMenu>

namespace {

constexpr quint32 kChatMenuDisabled = 0xFFB6BEC6;

QMenu* chatMenuOf(std::function<void(const QString&)> choose)
{
    auto* menu = new QMenu;
    menu->setStyleSheet(QStringLiteral("QMenu::item { height: %1px; padding: 0 24px 0 16px; }")
                            .arg(chat_menus::kItemHeight));
    // The menu is also the connection's context, so the stored callback lasts as long as the menu
    // does. An action without data calls nothing.
    QObject::connect(menu, &QMenu::triggered, menu, [choose = std::move(choose)](QAction* action) {
        const QVariant value = action->data();
        if (value.isValid() && choose)
            choose(value.toString());
    });
    return menu;
}

}  // namespace

ChatMenuButton::ChatMenuButton(const QString& label, quint32 fill, QMenu* menu, QSize size, qreal points,
                               QWidget* parent)
    : QPushButton(label, parent), _menu(menu)
{
    // Parenting makes the button the menu's owner. The flags are passed along because setParent
    // without them clears the window type, and the menu would become a child drawn inside the
    // button.
    _menu->setParent(this, _menu->windowFlags());
    setFixedSize(size);
    QFont bold = font();
    bold.setPointSizeF(points);
    bold.setBold(true);
    setFont(bold);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                 " padding: 0; }"
                                 "QPushButton:disabled { background: %2; color: white; }")
                      .arg(kv_theme::css(fill), kv_theme::css(kChatMenuDisabled)));
    // For a button 32 high the point is (0, 32), its bottom left corner.
    connect(this, &QPushButton::clicked, this, [this] { _menu->popup(mapToGlobal(QPoint(0, height()))); });
}

namespace chat_menu_ui {

QMenu* greetingMenu(std::function<void(const QString&)> choose)
{
    QMenu* menu = chatMenuOf(std::move(choose));
    for (const QString& greeting : chat_menus::greetings())
        menu->addAction(greeting)->setData(greeting);
    return menu;
}

QMenu* operationsMenu(std::function<void(const QString&)> choose)
{
    QMenu* menu = chatMenuOf(std::move(choose));
    for (const chat_menus::ChatMenuItem& item : chat_menus::operationItems()) {
        if (item.divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setEnabled(item.enabled);
        if (item.value)
            action->setData(*item.value);
    }
    return menu;
}

}  // namespace chat_menu_ui
