/*
 * Splits a message line into plain and red parts. roomMsgParts handles a bracketed heading itself,
 * otherwise picks the word list for the line and leaves the scan to phraseParts. Joined in order,
 * the parts give the line back unchanged.
 */
#include "util/lobby/room_message_spans.h"

namespace room_lobby_screen {

QList<RoomMsgPart> roomMsgParts(const QString& line, qsizetype index, const QList<QStringList>& redLines,
                                const QStringList& red)
{
    if (line.startsWith(u'【')) {
        const qsizetype close = line.indexOf(u'】');
        if (close >= 0) {
            QList<RoomMsgPart> parts{{line.left(close + 1), true}};
            if (close + 1 < line.size())
                parts.append({line.mid(close + 1), false});
            return parts;
        }
    }
    // A line's own list replaces the common one even when it is empty, which leaves that line
    // plain.
    const QStringList& listed = index >= 0 && index < redLines.size() ? redLines.at(index) : red;
    return phraseParts(line, listed);
}

QList<RoomMsgPart> phraseParts(const QString& line, const QStringList& listed)
{
    QStringList words;
    // An empty word would match everywhere with length 0, and the scan below would never move on.
    for (const QString& word : listed)
        if (!word.isEmpty() && line.contains(word))
            words.append(word);
    if (words.isEmpty())
        return {{line, false}};
    QList<RoomMsgPart> parts;
    qsizetype from = 0;
    while (from < line.size()) {
        qsizetype at = -1;
        const QString* found = nullptr;
        for (const QString& word : std::as_const(words)) {
            const qsizetype pos = line.indexOf(word, from);
            // The strict comparison lets the first listed word win a tie: with ab listed before
            // abc, abcd becomes a red ab and a plain cd.
            if (pos >= 0 && (at < 0 || pos < at)) {
                at = pos;
                found = &word;
            }
        }
        if (!found) {
            parts.append({line.mid(from), false});
            break;
        }
        if (at > from)
            parts.append({line.mid(from, at - from), false});
        parts.append({*found, true});
        // The scan resumes after the whole match, so matches never overlap: aa in aaa is marked
        // once.
        from = at + found->size();
    }
    return parts;
}

}  // namespace room_lobby_screen
