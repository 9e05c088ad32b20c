#pragma once

#include <QWidget>

#include <functional>

class MailRoomState;
class QLabel;

// The member panel at the top left: the seal, the room and the member, [別室移動], the member
// type and the days of fee left, on the room's fourth colour.
class MailMemberPanel : public QWidget {
    Q_OBJECT
public:
    MailMemberPanel(MailRoomState& st, const QString& memberTypeLabel, std::function<void()> roomMove,
                    QWidget* parent = nullptr);
    void refresh();

private:
    // The panel's ground in the room's colour.
    void paintPanel();

    MailRoomState& _st;
    QLabel* _name;
    QLabel* _fee;
};
