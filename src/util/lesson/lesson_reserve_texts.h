#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The texts of one reservation row (an item of "reserves") and of a price.
namespace lesson_logic_227 {

// The reservation's state by "status" 1 to 11 ("－" for any other); 2 reads 本予約（即時）
// for "source" 2, and 4 names the reservation it moved to.
QString reserveStatusText(const Json& reservation);
// The price paid, "－" without one.
QString reserveAmountText(const Json& reservation);
// A price with "（税込み）".
QString reserveTotalText(std::optional<qint64> amount);
// How it was paid, by "pay_method" 1 to 5 ("－" for any other).
QString reservePayText(const Json& reservation);
// The teacher's net payout once the payouts are settled, else 未設定.
QString lessonPayoutText(const Json& reservation, bool payoutsSettled);
// あり for a commented game, else なし.
QString reserveCommentText(const Json& reservation);

}  // namespace lesson_logic_227
