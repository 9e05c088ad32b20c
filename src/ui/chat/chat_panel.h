#pragma once

#include "net/community/report_client_314.h"
#include "util/async/pending.h"
#include "util/chat/chat_panel_lines.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ChatLineView;
class ChatMenuButton;
class KvReportButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
struct ChatEvent;

// What the lobby hands its chat panel at every update.
struct ChatPanelArgs {
    QString myName;  // the member's display name
    QString myUid;   // the member's uid: never a partner of the member's own lines
    // Says a line: to the room when the partner list is empty, else to those partners'
    // uids. The panel sends nothing itself.
    std::function<void(const QString& text, const QList<chat_panel::ChatPartner>& to)> onSend;
    // Rung when a designated line arrives.
    std::function<void()> onDesignatedLine;
    // The partners chosen in the roster (those who may chat), each by uid and name.
    QList<chat_panel::ChatPartner> designated;
    bool chatEnabled = true;
    // Asks the lobby to drop every partner.
    std::function<void()> onClearDesignation;
    quint32 frame = 0xFF111111;  // ARGB of the frame around tabs and lines
    // Opens the report dialog for a picked line; true when the report went.
    std::function<Pending<bool>(const KvReportPick&)> onReport;
    QString room;  // a new room empties the panel
    std::optional<QString> readOnlyText;  // the input's hint while writing is not allowed
    bool reportEnabled = true;
};

// The chat of a real-time room in the lobby: the lines said in the room and to the member
// personally, in two tabs ("全員" for the room, "指定" for designated partners), the
// greeting and operations menus, the report button and the input line. The panel keeps
// every line (until "チャット削除" or a change of room) and stays quick with many
// thousands: each tab has its own list, so a line is laid out once.
//
// Every line is plain text: what a member wrote shows as typed.
class ChatPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChatPanel(QWidget* parent = nullptr);
    ~ChatPanel() override;

    // The lobby's arguments of this update. A new room empties the panel and returns it to
    // "全員"; a first partner chosen in the roster opens "指定".
    void setArgs(ChatPanelArgs args);
    const ChatPanelArgs& args() const { return _args; }
    // One event of the lobby's chat stream, already filtered for this room.
    void incoming(const ChatEvent& event);

    // The lines in arrival order.
    const QList<chat_panel::ChatEntry>& entries() const { return _entries; }
    // The "指定" tab is shown.
    bool designateMode() const { return _designateMode; }
    std::optional<qsizetype> picked() const { return _picked; }
    qreal fontSize() const { return _fontSize; }
    // The text of a line as shown and saved.
    QString lineText(const chat_panel::ChatEntry& entry) const;

    // The operations of the input row and the menus.
    void send();
    void insertGreeting(const QString& greeting);
    void onFunc(const QString& value);
    void report();
    void togglePick(qsizetype entry);
    void chooseTab(bool designate);

    // Parts, for the lobby's layout and for tests.
    QFrame* frame() const { return _frame; }
    QLineEdit* input() const { return _input; }
    QPushButton* allTab() const { return _allTab; }
    QPushButton* designateTab() const { return _designateTab; }
    QLabel* designatedLine() const { return _designatedLine; }
    ChatLineView* shownList() const;
    ChatMenuButton* greetingButton() const { return _greeting; }
    ChatMenuButton* operationsButton() const { return _operations; }
    KvReportButton* reportButton() const { return _report; }
    // The entries a list shows, by row.
    const QList<qsizetype>& rowsOf(bool designate) const { return designate ? _designateRows : _allRows; }

private:
    void _append(chat_panel::ChatEntry entry);
    void _clear();
    void _showTab();
    void _showInputState();
    void _showDesignatedLine();
    void _restyleFrame();
    void _setPick(std::optional<qsizetype> entry);
    void _lookOf(qsizetype entry);
    void _scrollDown();
    void _warnLeft(QStringList names);
    void _onChatFont349(qreal points);
    QList<chat_panel::ChatPartner> _recipients() const;

    ChatPanelArgs _args;
    bool _argsGiven = false;
    QList<chat_panel::ChatEntry> _entries;
    // Where each entry stands: its list and its row there.
    QList<std::pair<bool, qsizetype>> _placeOf;
    QList<qsizetype> _allRows;
    QList<qsizetype> _designateRows;
    qreal _fontSize;
    bool _designateMode = false;
    std::optional<qsizetype> _picked;

    QFrame* _frame;
    QPushButton* _allTab;
    QPushButton* _designateTab;
    QLabel* _designatedLine;
    QStackedWidget* _lists;
    ChatLineView* _allList;
    ChatLineView* _designateList;
    ChatMenuButton* _greeting;
    ChatMenuButton* _operations;
    KvReportButton* _report;
    QLineEdit* _input;
};
