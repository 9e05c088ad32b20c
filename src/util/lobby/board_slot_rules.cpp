/*
 * Decides from plain counts and flags what becomes of a game that needs a board, and words the
 * notices that go with it. A match is routed to a new board, a kept seat or a refusal; kept seats
 * are measured against the boards in use to see how many may open. Nothing is remembered between
 * calls, so the caller must pass current counts each time.
 */
#include "util/lobby/board_slot_rules.h"

#include <algorithm>

namespace room_lobby_screen {

namespace {

constexpr qint64 kSlotLessonRoom = 6;

}  // namespace

MatchRoute matchRoute(bool onBoard, int boards, bool multiRoom, bool eventSeat)
{
    if (onBoard)
        return MatchRoute::already;
    // Outside a multi-game room one board already blocks a second; in one, 3 boards still let the
    // match in and 4 do not.
    if (boards > 0 && (!multiRoom || boards >= kMaxBoards))
        return eventSeat ? MatchRoute::keepSeat : MatchRoute::noBoard;
    return MatchRoute::adopt;
}

SeatPlan pendingSeatPlan(int kept, int boards, int active, bool multiRoom)
{
    SeatPlan plan;
    if (kept < 1)
        return plan;
    // The free boards cap the number: in a multi-game room 3 boards and 2 kept seats open min(2, 4
    // - 3) = 1.
    if (boards <= kMaxBoards - 1 && (multiRoom || active == 0)) {
        plan.open = std::min(kept, kMaxBoards - boards);
        return plan;
    }
    // The notice needs all 4 boards taken and at least one of them no longer active, since only
    // closing such a board can make room.
    plan.notice = boards >= kMaxBoards && active < boards && (multiRoom || active == 0);
    return plan;
}

bool lostByLineWhileAway(const QString& status, const QString& reason, const QString& winner, int colour)
{
    // Colour 2 loses to black and colour 1 to white; any other colour or winner does not count as
    // a loss.
    const bool lost = (winner == u"black" && colour == 2) || (winner == u"white" && colour == 1);
    return status == u"finished" && (reason == u"disconnect" || reason == QStringLiteral("回線切れ")) && lost;
}

QString seatKeptText(std::optional<qint64> room)
{
    return room == kSlotLessonRoom ? QStringLiteral("指導対局の座席ができました") : QStringLiteral("対局の座席ができました");
}

QString seatOpenedText(std::optional<qint64> room)
{
    return room == kSlotLessonRoom ? QStringLiteral("指導対局の座席ができました。座席の盤を開きました。")
                                   : QStringLiteral("対局の座席ができました。座席の盤を開きました。");
}

QString seatWaitsText(std::optional<qint64> room)
{
    return room == kSlotLessonRoom
        ? QStringLiteral("指導対局の座席ができました。終わった盤をお閉じになりますと、座席の盤を開きます。")
        : QStringLiteral("対局の座席ができました。終わった盤をお閉じになりますと、座席の盤を開きます。");
}

QString noBoardText(bool multiRoom)
{
    return multiRoom ? QStringLiteral("盤が４面とも使われているため、新しい対局の盤を開けませんでした。")
                     : QStringLiteral("この対局室では一度に一局だけのため、新しい対局の盤を開けませんでした。");
}

}  // namespace room_lobby_screen
