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
    bool observeOn = false;  // "観戦" may be pressed
    bool studyOn = false;    // "検討" may be pressed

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
    // What "観戦" and "検討" do while the view lets them be pressed.
    void setObserveActions(std::function<void()> observe, std::function<void()> study);
    void setColours(quint32 bar, quint32 button);
    // The tight form of the professional rooms' middle area.
    void setTight(bool tight);

    QList<QPushButton*> buttons() const;
    QPushButton* button(const QString& label) const;

private:
    void rebuild();

    std::function<void()> _onChatSwitch;
    std::function<void()> _onObserve;
    std::function<void()> _onStudy;
    LobbyToolBarView _view;
    quint32 _button = 0xFF2B2B2B;
    bool _tight = false;
    QWidget* _items = nullptr;
};
