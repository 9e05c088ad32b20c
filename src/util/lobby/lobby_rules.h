#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The room lobby's rules on plain values: the member's own uid, the board sizes that the
// member's class puts first, and the spacing of the lesson-seat notice.
namespace room_lobby_screen {

// The uid the lobby link learned from "online_ok" when it is not empty, else "u" and the
// member id.
QString selfUid(const std::optional<QString>& linkUid, qint64 memberId);

// The board sizes in order of priority for a class number (kaikyu): [19, 19, 19] for 1 to
// 72, [13, 19, 9] for 73 to 108, [9, 13, 19] for 109 to 144, else [19, 13, 9].
QList<int> sizePriorityFor(std::optional<qint64> kaikyu);

// The conditions with that priority: "size_priority" a copy of it, "size" its first
// entry, "size_mode" "designate" when its entries are equal and "prefer" otherwise. None
// when "size_priority" already holds these three sizes in this order (nothing to send).
std::optional<Json> withSizePriority(const Json& conds, const QList<int>& priority);

// How far apart two lesson-seat notices must be.
inline constexpr qint64 kLessonSeatNoticeGapMs = 30000;
// Whether a lesson-seat notice is due at `nowMs`, after the last one at `lastMs`.
bool lessonSeatNoticeDue(std::optional<qint64> lastMs, qint64 nowMs);

}  // namespace room_lobby_screen
