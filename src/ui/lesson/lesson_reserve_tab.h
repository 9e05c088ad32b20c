#pragma once

#include "util/json/json_fwd.h"

#include <QStringList>

#include <functional>

class LessonScreen227State;
class QWidget;

// The reservations tab (予約一覧) of the lesson screen: the month bar, a member's two
// buttons with the picked line and the no-show note, and the month's reservations.
namespace lesson_reserve_tab {

struct ReserveActions {
    std::function<void(const Json& reservation)> move;
    std::function<void(const Json& reservation)> refund;
};

QWidget* _tabReserve(LessonScreen227State& st, const ReserveActions& actions);
// The texts of a reservation's line for a teacher (with the payout) or a member.
QStringList _reserveCells(const Json& reservation, bool pro, bool payoutReady);

}  // namespace lesson_reserve_tab
