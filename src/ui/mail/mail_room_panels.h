#pragma once

#include "net/mail/mail_box_data.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_room_rules.h"
#include "ui/mail/mail_list_view.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class MailRoomState;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The mail room's middle and left parts, each handed the room's state: what they show is
// read from it, and their buttons call its actions.
namespace mail_room_panels {

// The list panel's columns of the box shown.
QList<std::pair<QString, int>> columnsOf(const MailRoomState& st);
// The grey text of an empty box.
QString emptyTextOf(const MailRoomState& st);
// A profile value of a member: "－" for none.
QString pf(const MailRoomState& st, const QString& member, int which);

// "#rrggbb" of an ARGB colour.
QString hexOf(quint32 argb);
// Gives `widget` the style sheet `css` unless it has it: a new sheet restyles the widget
// and all it holds, which a refresh that changed nothing should not pay for.
void restyle(QWidget* widget, const QString& css);
// A panel of the room's lower half: a white card without margin.
void whiteCard(QWidget* panel);
// A button bar's ground in `colour`, in its style sheet (by its class name) and palette.
void barGround(QWidget* bar, quint32 colour);
// The widgets below are made inside their parent, which has its own style sheet first: a
// widget with a sheet of its own is polished each time it is given a parent or its parent a
// sheet, and once more when it is first shown.

// A full-width header strip in `colour` with the text in white bold 11-point type; further widgets go into its row.
// Its colour follows the kind shown through paintStrip.
QWidget* headerStrip(const QString& text, quint32 colour, QHBoxLayout*& row, QWidget* parent);
void paintStrip(QWidget* strip, quint32 colour);

// The room's filled button: white bold text on the colour, pale blue-grey while disabled.
QPushButton* roomButton(const QString& text, quint32 colour, bool enabled, QWidget* parent);

}  // namespace mail_room_panels

// The list panel: the header bar with the box's title over the list. The list shows what
// the box holds as of the panel's last refresh; a row is made when it comes into sight.
class MailListPanel : public QWidget {
    Q_OBJECT
public:
    explicit MailListPanel(MailRoomState& st, QWidget* parent = nullptr);
    void refresh();
    MailListView* list() const { return _list; }

private:
    void tapped(int row);
    void doubleTapped(int row);
    MailListRow rowAt(int index) const;
    // The `shown`-th mail listed.
    const MailMessage& message(qsizetype shown) const;

    MailRoomState& _st;
    QLabel* _title;
    MailListView* _list;
    // The rows shown: queue rows first (sent box), then the box's mails; or the finished
    // games.
    MailSendQueue _drafts;
    QList<MailMessage> _source;   // the box's mails as of the refresh
    QList<qsizetype> _shownAt;    // the places in it of the mails listed
    QList<MailFinishedGame> _games;
    QSet<qint64> _waiting;  // games with a move queued
};

// The left button area: kind tabs, box buttons and the enlarge toggle; the action
// buttons with the counters of applications.
class MailLeftButtons : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showHelp, reply, applyForGame, seekStatus, designate;
    };
    MailLeftButtons(MailRoomState& st, Actions actions, QWidget* parent = nullptr);
    void refresh();

private:
    MailRoomState& _st;
    Actions _actions;
    QStringList _shown;  // what the buttons show, as last made
};

// The member's record: public name, rank, class and the counts of the kind shown.
class MailStatsPanel : public QWidget {
    Q_OBJECT
public:
    explicit MailStatsPanel(MailRoomState& st, QWidget* parent = nullptr);
    void refresh();

private:
    MailRoomState& _st;
    QList<QLabel*> _values;
};
