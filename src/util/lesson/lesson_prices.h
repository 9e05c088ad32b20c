#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The price of a lesson, and what a move to another slot costs. Every sum saturates at
// the 64-bit bounds, so no fee the service sends makes a negative or wrapped price.
namespace lesson_logic_227 {

// Base fee, plus the comment fee when a commented game is chosen (0 when the slot offers
// none), plus the fee per 10 minutes times the whole tens of the minutes.
qint64 lessonPrice(qint64 feeBase, std::optional<qint64> feeComment, qint64 feePer10, qint64 minutes,
                   bool withComment);

// "基本料金 1,650円 ＋ 解説料 550円 ＋ 10分単価 330円 × 3（30分） ＝ 3,190円"; the comment
// part only with a comment.
QString reserveBreakdownText(qint64 feeBase, std::optional<qint64> feeComment, qint64 feePer10, qint64 minutes,
                             bool withComment);
// The sample price of a teacher's conditions, with and without a comment when one is
// offered.
QString condSampleText(qint64 feeBase, qint64 feePer10, qint64 minutes, std::optional<qint64> feeComment);

// The minutes a moved reservation keeps: its own, or the target slot's longest if less.
qint64 lessonKeepMinutes(const Json& slot, const Json& reservation);

struct LessonMoveAmount {
    qint64 total = 0;  // what the reservation costs after the move
    qint64 extra = 0;  // what is charged on top, never below 0
};
// The reservation moved to `slot`: the target's price for the kept minutes (with its
// comment fee when the reservation has a comment); a dearer slot charges the difference,
// a cheaper one keeps the price paid.
LessonMoveAmount lessonMoveAmount(const Json& slot, const Json& reservation);
QString lessonMoveDiffText(qint64 extra);
// Why the kept time is shorter; empty when the slot's maximum `slotMax` is no shorter
// than `reserved` or below 1.
QString lessonMoveShrinkText(qint64 reserved, qint64 slotMax);

}  // namespace lesson_logic_227
