#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ChatLineView;
class ChatMenuButton;
class GameRoom;
class KvReportButton;
class KvTextArea;
class QPushButton;

// What the game room's chat needs of the screen's arguments.
struct GameRoomChatArgs {
    int color = 0;  // 1 black, 2 white, any other value an observer
    QString roomName;
    QString memberType;
    QString myName;
    QString token;
    QString apiBase;  // empty: none
    QString gameId;
};

// The chat area at the foot of the game room's side column: the row of chat buttons
// (greetings, operations, report), the tabs "全員" and "指定" where the member may
// designate partners, the list of the game's last 100 lines and the input line. Players
// and observers talk over the game link; the list shows only what arrives on it, never
// the member's own line before the server sends it back. Every line is plain text.
//
// The room (GameRoom) keeps the lines and the designated partners; the screen calls
// refresh() when they, the state or the link's chat permission change.
class GameRoomChat : public QWidget {
    Q_OBJECT
public:
    GameRoomChat(GameRoom& room, GameRoomChatArgs args, QWidget* parent = nullptr);
    ~GameRoomChat() override;

    // Shows the room's lines, tabs and permission as they are now.
    void refresh();
    // Open: the list and the input show; folded: only the button row.
    void setOpen(bool open);
    bool isOpen() const { return _open; }
    // The side column scrolls: the list is 120 pixels high; otherwise it takes what the
    // column leaves (and reports the height it got).
    void setScrolling(bool scrolling);

    bool readOnly() const;
    QString readOnlyText() const;
    // Designated chat is possible and chosen.
    bool designateOn() const;
    // The messages listed now, as "name：text".
    QStringList shownLines() const;
    // A message is picked for a report.
    bool hasPick() const;
    qreal fontSize() const { return _fontSize; }

    // The actions.
    void send();
    void insertGreeting(const QString& greeting);
    void chatFunc(const QString& value);
    void togglePick(int row);
    void report();
    void chooseTab(bool designate);

    // Parts, for the layout and for tests.
    KvTextArea* input() const { return _input; }
    ChatLineView* list() const { return _list; }
    QWidget* tabs() const { return _tabs; }
    QPushButton* allTab() const { return _allTab; }
    QPushButton* designateTab() const { return _designateTab; }
    ChatMenuButton* greetingButton() const { return _greeting; }
    ChatMenuButton* operationsButton() const { return _operations; }
    KvReportButton* reportButton() const { return _report; }

signals:
    // The height the list got in the column's filling form, after a layout.
    void listHeightGiven(qreal height);
    // The member changed the tab: the observer list shows the partners anew.
    void designationChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showLines();
    void _showTabs();
    void _showPermission();
    void _snack(const QString& text);
    void _onChatFont349(qreal points);
    // The picked line while the room still keeps it, else none.
    const Json* _pickedMessage() const;
    void _scrollDown();

    GameRoom& _room;
    GameRoomChatArgs _args;
    bool _open = true;
    bool _scrolling = false;
    qreal _fontSize;
    // The picked message and the messages shown, by row.
    struct Shown;
    std::unique_ptr<Shown> _shown;
    bool _shownDesignate = false;
    std::optional<bool> _shownReadOnly;

    QWidget* _buttonRow;
    ChatMenuButton* _greeting;
    ChatMenuButton* _operations;
    KvReportButton* _report;
    QWidget* _tabs;
    QPushButton* _allTab;
    QPushButton* _designateTab;
    ChatLineView* _list;
    KvTextArea* _input;
    QWidget* _filler;
};
