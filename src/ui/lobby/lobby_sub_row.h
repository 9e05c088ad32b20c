#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

// What the row of small buttons shows.
struct LobbySubRowView {
    bool away = false;          // "解除" in place of "休憩"
    bool proRoom = false;       // the rooms 4, 9 and 10 offer the two professional rooms
    QString room;               // the current room, whose own button is disabled
    qint64 officeUnread = 0;    // "お知らせ" and the count when above 0
    qint64 mailUnread = 0;      // shown after "〒対局" when above 0
    bool subShown = true;       // the toggle's face: "↓" while the sub screen shows
    bool lessonRoom = false;    // room 6 shows the lesson button
    bool lessonEnabled = false; // the lesson button opens the lesson screen
    QString lessonFigure;       // beside the lesson button: free places or today's pupils

    friend bool operator==(const LobbySubRowView&, const LobbySubRowView&) = default;
};

// What the row's buttons do: the guide, the rest switch, the move to a professional room
// (by its name), the move to the correspondence room and the lesson screen.
struct LobbySubRowActions {
    std::function<void()> guide;
    std::function<void()> away;
    std::function<void(const QString& room)> proRoom;
    std::function<void()> mailRoom;
    std::function<void()> lesson;
};

// The lobby's row of small buttons on the room's tool-bar colour, ending in the toggle of
// the sub screen. A button without an action is disabled, as is the button of the
// professional room the member is in.
class LobbySubRow : public QWidget {
    Q_OBJECT
public:
    LobbySubRow(std::function<void()> onToggle, QWidget* parent = nullptr);

    void setView(const LobbySubRowView& view);
    void setActions(LobbySubRowActions actions);
    void setColours(quint32 bar, quint32 button);
    // In the professional rooms' wide forms the row stands in a box 72 high.
    void setBoxed(bool boxed);

    QPushButton* button(const QString& label) const;
    QPushButton* toggle() const { return _toggle; }

private:
    void rebuild();

    std::function<void()> _onToggle;
    LobbySubRowView _view;
    LobbySubRowActions _actions;
    quint32 _button = 0xFF2B2B2B;
    QWidget* _items = nullptr;
    QPushButton* _toggle = nullptr;
};
