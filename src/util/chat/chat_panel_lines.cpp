/*
 * Works out the text, tab and fill of a chat line from its flags, and the partners a designated
 * line goes to, without keeping any state. The system flag outranks the others, so a notice stays
 * a notice even if mine or designated is set.
 */
#include "util/chat/chat_panel_lines.h"

#include <QSet>
#include <QStringList>

namespace chat_panel {

QList<ChatPartner> recipients(const QList<ChatPartner>& designated, const QString& myUid)
{
    QList<ChatPartner> to;
    QSet<QString> seen;
    for (const ChatPartner& partner : designated) {
        // The first entry of a uid wins and gives the name. With own uid b, the uids a, b, a, c
        // leave a and c.
        if (partner.uid.isEmpty() || partner.uid == myUid || seen.contains(partner.uid))
            continue;
        seen.insert(partner.uid);
        to.append(partner);
    }
    return to;
}

QString namesOf(const QList<ChatPartner>& partners)
{
    QStringList names;
    names.reserve(partners.size());
    for (const ChatPartner& partner : partners)
        names << partner.name;
    return names.join(u'、');
}

QString lineOf(const ChatEntry& entry, const QString& myName)
{
    if (entry.system)
        return entry.text;
    if (entry.mine)
        return entry.designated ? entry.toNames + QStringLiteral("へ指定：") + entry.text
                                : myName + u'：' + entry.text;
    return entry.designated ? entry.name + QStringLiteral("の指定：") + entry.text : entry.name + u'：' + entry.text;
}

bool visibleIn(const ChatEntry& entry, bool designateTab)
{
    // Each entry belongs to exactly one tab, as the two answers are opposites.
    const bool personal = entry.designated || entry.system;
    return designateTab ? personal : !personal;
}

quint32 fillOf(const ChatEntry& entry)
{
    if (entry.system)
        return 0xFFEEEEEE;
    if (entry.mine)
        return entry.designated ? 0xFFFFE0B2 : 0xFFFCE4EC;
    return entry.designated ? 0xFFE8F5E9 : 0xFFFFFFFF;
}

}  // namespace chat_panel
