#pragma once

#include "net/mail/mail_room_bar.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>

class MailRoomState;
class QAbstractButton;
class QMenu;

// The button bar over the compose panel: settings and conditions, play, review, 送信, the
// phrase and font-size menus, the contest home, the trash box and 退室. What shows and
// what acts follows the room's state; a button whose action is not given stays disabled.
class MailRightButtons : public QWidget {
    Q_OBJECT
public:
    using Actions = QHash<mail_room_screen::MailBarKey, std::function<void()>>;
    // `phraseChosen` and `fontChosen` take the menus' choices.
    MailRightButtons(MailRoomState& st, Actions actions, std::function<void(const QString&)> phraseChosen,
                     QWidget* parent = nullptr);
    void refresh();

    // The button of a key as now shown; null when it is not shown.
    QAbstractButton* button(mail_room_screen::MailBarKey key) const { return _shown.value(key); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The bar's ground in the room's colour.
    void _paintGround();
    // The entries of the phrase and font-size menus.
    void _fillTalkMenu(QMenu* menu);
    void _fillFontMenu(QMenu* menu);
    // The icon of the contest home or of the trash box.
    const QIcon& _icon(bool home);

    MailRoomState& _st;
    Actions _actions;
    std::function<void(const QString&)> _phraseChosen;
    // What the bar was last made of.
    struct Shown {
        QList<mail_room_screen::MailBarButton> bar;
        bool menusFirst = true;
        qreal fontSize = 0;
        MailBoxKind box = MailBoxKind::inbox;
        quint32 colour = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    QHash<mail_room_screen::MailBarKey, QAbstractButton*> _shown;
    Shown _last;
    bool _menusFirst = true;
    bool _unmade = false;  // a refresh waits for the first showing
    QIcon _homeIcon;
    QIcon _trashIcon;
};
