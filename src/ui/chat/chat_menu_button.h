#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

class QMenu;

// The chats' menu buttons: a filled square that pops up its menu beside itself (without
// waiting for the choice), and the two menus every chat offers.
class ChatMenuButton : public QPushButton {
    Q_OBJECT
public:
    // `fill` and the disabled grey are ARGB; the label is white and bold at `points`.
    ChatMenuButton(const QString& label, quint32 fill, QMenu* menu, QSize size, qreal points = 12,
                   QWidget* parent = nullptr);

    QMenu* popupMenu() const { return _menu; }

private:
    QMenu* _menu;
};

namespace chat_menu_ui {

// The greetings; a choice gives its text.
QMenu* greetingMenu(std::function<void(const QString&)> choose);
// The operations: the four sizes ("size:" and the name), "save" and "clear".
QMenu* operationsMenu(std::function<void(const QString&)> choose);

}  // namespace chat_menu_ui
