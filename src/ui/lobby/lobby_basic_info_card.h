#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The basic information card on the room's card colour: the service's seal, the room
// over the member's name, the room-move button, and the membership over the days of fee
// left.
class LobbyBasicInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit LobbyBasicInfoCard(QWidget* parent = nullptr);

    void setTexts(const QString& room, const QString& name, const QString& member, const QString& feeDays);
    void setColours(quint32 card, quint32 button);
    // What "別室移動" does; the button is disabled without it.
    void setOnRoomMove(std::function<void()> onRoomMove);
    QPushButton* roomMoveButton() const { return _move; }
    QString roomText() const;
    QString feeText() const;

private:
    QLabel* _room;
    QLabel* _name;
    QLabel* _member;
    QLabel* _fee;
    QPushButton* _move;
};
