#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The lines of the lobby's chat and who a line goes to, apart from any screen.
namespace chat_panel {

// A member chosen as a partner of designated chat: the uid the line is addressed to, and
// the name the panel shows. Two members may share a name; they never share a uid.
struct ChatPartner {
    QString uid;
    QString name;

    friend bool operator==(const ChatPartner&, const ChatPartner&) = default;
};

// One line of the panel.
struct ChatEntry {
    QString name;        // the author's name
    QString text;        // what was said; for a system line the whole notice
    bool mine = false;   // said by the member
    bool designated = false;
    QString toNames;     // the partners of an own designated line, joined by "、"
    bool system = false; // a notice of the panel

    friend bool operator==(const ChatEntry&, const ChatEntry&) = default;
};

// The partners a line said now goes to: the chosen ones without the member's own uid and
// without a uid twice, in their order.
QList<ChatPartner> recipients(const QList<ChatPartner>& designated, const QString& myUid);
// The partners' names joined by "、".
QString namesOf(const QList<ChatPartner>& partners);

// The text of a line on screen and when saved: the notice alone; "<partners>へ指定：" for
// the member's own designated line, "<name>の指定：" for someone else's, "<name>：" for a
// room line.
QString lineOf(const ChatEntry& entry, const QString& myName);
// Whether the line shows in the "指定" tab (designated lines and notices) or, when
// `designateTab` is false, in the "全員" tab (every other line).
bool visibleIn(const ChatEntry& entry, bool designateTab);
// The fill of a line's box (ARGB): grey for a notice, orange for the member's own
// designated line, pink for the member's own room line, green for someone else's
// designated line, white otherwise.
quint32 fillOf(const ChatEntry& entry);

}  // namespace chat_panel
