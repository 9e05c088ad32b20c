#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QPushButton;

// What the lobby's tool bar shows: the rooms where the member seeks (name, and whether it
// is another room than the current one), the play button's face, whether the record
// button is there, the chat switch's face, and which commands are open now.
struct LobbyToolBarView {
    QList<std::pair<QString, bool>> seekRooms;
    bool seeking = false;
    bool recordPresent = false;
    bool chatShown = true;
    bool setupEnabled = true;
    bool playEnabled = true;
    bool observeEnabled = true;
    bool studyEnabled = true;
    bool kifuEnabled = true;

    friend bool operator==(const LobbyToolBarView&, const LobbyToolBarView&) = default;
};

// What the tool bar's commands do; the chat switch is the bar's own.
struct LobbyToolBarActions {
    std::function<void()> settings;    // 設定
    std::function<void()> setup;       // 条件
    std::function<void()> showConds;   // 表示
    std::function<void()> play;        // 対局 and 取消
    std::function<void()> observe;     // 観戦
    std::function<void()> record;      // 記録
    std::function<void()> study;       // 検討
    std::function<void()> kifuSearch;  // 棋譜
    std::function<void()> leave;       // 退室
};

// The lobby's row of commands on the room's tool-bar colour, wrapping when the width runs
// out. A command without an action, or closed by the view, is shown disabled; the chat
// switch shows or hides the chat area.
class LobbyToolBar : public QWidget {
    Q_OBJECT
public:
    LobbyToolBar(std::function<void()> onChatSwitch, QWidget* parent = nullptr);

    void setView(const LobbyToolBarView& view);
    void setActions(LobbyToolBarActions actions);
    void setColours(quint32 bar, quint32 button);
    // The tight form of the professional rooms' middle area.
    void setTight(bool tight);

    QList<QPushButton*> buttons() const;
    QPushButton* button(const QString& label) const;

private:
    void rebuild();

    std::function<void()> _onChatSwitch;
    LobbyToolBarView _view;
    LobbyToolBarActions _actions;
    quint32 _button = 0xFF2B2B2B;
    bool _tight = false;
    QWidget* _items = nullptr;
};
