#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A room's colour scheme, as ARGB; one instance per scheme, shared by the rooms that
// wear it.
struct KvRoomColors {
    QString name;
    quint32 titleBar;    // the bar atop the room lobby and the mail room, under white text
    quint32 header;      // strips over the lists and the message view
    quint32 background;  // the page
    quint32 infoPanel;   // the member's information panel
    quint32 buttonBar;   // button rows, and the list header of the mail room
    quint32 listPanel;   // the games, players and results panels of the room lobby
    std::optional<quint32> accent;  // a line across the top bar; professional rooms only
};

// One room of the service. Member types are "free", "regular", "special", "pro", "kids",
// "mail_member" and "porume_member".
struct KvRoomSpec {
    int id;
    QString key;
    QString name;
    QStringList aliases = {};
    bool rated = false;
    bool personalMatch = false;
    bool judge = false;
    bool multiGame = false;
    std::optional<QSet<QString>> observeTypes = {};  // none: everyone may watch; empty: nobody
    std::optional<QSet<QString>> playTypes = {};     // none: everyone may play
    bool noPlay = false;
    const KvRoomColors& colors;
    std::optional<QString> mailKind = {};  // "ranking", "friendly" or "free" for the mail rooms
    QString reviewStance;                  // "kenkai" or "lesson"
};

// The service's twelve rooms. Nothing here changes at run time and nothing comes from the
// servers; a room the catalogue does not know gets the default told with each lookup.
// Parameters that may be none take an empty text for none.
namespace korvane_rooms {

// The three lists, each in its search order. Id 5 is in two of them: the real-time
// "メール対局室" and the mail room "交遊メール対局".
const std::vector<KvRoomSpec>& kvRealtimeRooms();
const std::vector<KvRoomSpec>& kvMailRooms();
const std::vector<KvRoomSpec>& kvProRooms();

// The first room with the id, searching the real-time, mail and professional lists in
// turn; so 5 is always the real-time room. Null for none and unknown ids.
const KvRoomSpec* kvRoomById(std::optional<int> id);

// The trimmed text among the names, then the aliases, of each list in turn (exact
// match); last, the first real-time room whose name the text contains. Null for a blank
// text and for no match.
const KvRoomSpec* kvRoomByName(const QString& text);
std::optional<int> kvRoomIdOfName(const QString& text);

// Name to id of the real-time and professional rooms; the mail rooms are not in it.
const QHash<QString, int>& kvRoomIdsByName();

// The name as room buttons and titles show it: the free rooms say they are for free
// members.
QString kvRoomDisplayName(const QString& name);

bool kvRoomRated(std::optional<int> id);              // false for an unknown room
bool kvJudgeEnabled(std::optional<int> id);           // true for an unknown room
bool kvPersonalMatchAllowed(std::optional<int> id);   // true for an unknown room
// True for an unknown room; false in a no-play room; else whether the member type may
// play there.
bool kvCanPlayHere(std::optional<int> id, const QString& memberType);
// The stance itself when it is "kenkai" or "lesson", else the room's ("kenkai" for an
// unknown room).
QString kvReviewStanceOf(std::optional<int> id, const QString& stance);

// Mail kind to room: "ranking" 7, "friendly" 5, "free" 8, anything else 5.
int kvMailRoomIdOf(const QString& mailKind);
// The mail room of that kind, null for any other kind.
const KvRoomSpec* kvMailRoomOf(const QString& mailKind);
// The mail room's colours, the "黄金色" scheme for any other kind.
const KvRoomColors& kvMailRoomColorsOf(const QString& mailKind);
// The colours of the room of that name, the black scheme "黒（旧・公式対局室）" for
// an unknown name.
const KvRoomColors& kvRoomColorsOfName(const QString& name);

}  // namespace korvane_rooms
