#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QPushButton;

// What the lobby's tool bar shows: the rooms where the member seeks (name, and whether it
// is another room than the current one), the play button's face, whether the record
// button is there, and the chat switch's face.
struct LobbyToolBarView {
    QList<std::pair<QString, bool>> seekRooms;
    bool seeking = false;
    bool recordPresent = false;
    bool chatShown = true;

    friend bool operator==(const LobbyToolBarView&, const LobbyToolBarView&) = default;
};

// The lobby's row of commands on the room's tool-bar colour, wrapping when the width runs
// out. A command whose action the lobby does not offer yet is shown disabled; the chat
// switch shows or hides the chat area.
class LobbyToolBar : public QWidget {
    Q_OBJECT
public:
    LobbyToolBar(std::function<void()> onChatSwitch, QWidget* parent = nullptr);

    void setView(const LobbyToolBarView& view);
    void setColours(quint32 bar, quint32 button);
    // The tight form of the professional rooms' middle area.
    void setTight(bool tight);

    QList<QPushButton*> buttons() const;
    QPushButton* button(const QString& label) const;

private:
    void rebuild();

    std::function<void()> _onChatSwitch;
    LobbyToolBarView _view;
    quint32 _button = 0xFF2B2B2B;
    bool _tight = false;
    QWidget* _items = nullptr;
};
