#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

// What the study screen offers other screens.
namespace review_275 {

// A member of a study room: its name (empty when the room gives none) and whether it only
// watches (検討見学).
struct KtMember {
    QString name;
    bool watch = false;
    friend bool operator==(const KtMember&, const KtMember&) = default;
};

// The members of a room's list [{"name", "role"}, …]: anything but a list gives none,
// entries that are not objects are passed over; the role "watch" watches.
QList<KtMember> ktParseMembers(const Json& value);

// The study spans a member may choose: 0 to 18 classes above the players' average, in
// rising order. A new list every call.
QList<int> ktSpanChoices();

// Whether a study invitation is shown: never the member's own (a non-empty `me` equal to
// the inviter), and not to an observer who turned the guide off.
bool ktShowInvite(const QString& inviter, bool guideDisabled, bool isObserver, const QString& me);
// The launch of an invitation: "observe" for a live game, else "postgameObserve" for an
// observer and "postgameOpp" for a player.
QString ktInviteLaunchKey(bool isObserver, const QString& phase);

}  // namespace review_275
