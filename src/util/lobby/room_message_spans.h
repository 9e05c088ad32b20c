#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How one line of the room message is marked: a bracketed heading at its start in red,
// else the words the service names for that line (or for every line) in red.
namespace room_lobby_screen {

struct RoomMsgPart {
    QString text;
    bool red = false;  // red bold (0xFFD32F2F)

    friend bool operator==(const RoomMsgPart&, const RoomMsgPart&) = default;
};

inline constexpr quint32 kRoomMsgRed = 0xFFD32F2F;

// The parts of line `index`: a line that begins with "【" and holds "】" is the heading up
// to the first "】" in red and the rest plain. Otherwise the red words are `redLines` at
// the index when it has one, else `red`; each occurrence of a word (the earliest first,
// on a tie the word listed first) is red, the rest plain. One plain part without words.
QList<RoomMsgPart> roomMsgParts(const QString& line, qsizetype index, const QList<QStringList>& redLines,
                                const QStringList& red);
// The text with every occurrence of the phrases marked red: of the phrases that are not
// empty and occur in it, the earliest is taken first, on a tie the one listed first; one
// plain part when none occurs.
QList<RoomMsgPart> phraseParts(const QString& text, const QStringList& phrases);

}  // namespace room_lobby_screen
