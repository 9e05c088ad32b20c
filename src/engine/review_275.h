#pragma once

#include "engine/kentou_sgf.h"
#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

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

// A row beside the board: [label, value].
using KtRow = std::pair<QString, QString>;

// The rows of a game's match conditions ("time_method", "main_time", "byoyomi",
// "byoyomi_periods", "think_time", "think_number"; a value counts only as an integer). A
// null map reads as empty; the komi is a number or null; ranks below 1 give no difference.
QList<KtRow> ktCondRows(const Json& conds, int handicap, const Json& komi, int blackRank, int whiteRank);
// The rows of a game's information: event, players with their ranks, date, moves, result.
QList<KtRow> ktInfoRows(const kentou_sgf::KtKifuHeader& header, const QString& blackRank, int moveCount,
                        const QString& title, const QString& whiteRank);

// The result map {"winner", "reason", "margin", "by_no_plan"} of a record's RE text, or
// null; a non-empty reason decides through ktResultFromReason332.
Json ktResultFromRe(const std::optional<QString>& re, bool byNoPlan, const QString& reason);
// The result map of a record whose reason is known; the RE text gives winner and margin.
Json ktResultFromReason332(const QString& reason, const std::optional<QString>& re, bool byNoPlan);

// A record's date-time "2024-05-01 12:30:00" (ISO 8601, a space for the "T"; local time
// unless it says otherwise), or none.
std::optional<QDateTime> ktWhenToDate(const std::optional<QString>& text);

}  // namespace review_275
