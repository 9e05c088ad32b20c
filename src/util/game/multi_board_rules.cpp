/*
 * Answers the questions of a host with several boards: whether they may be spread, in what grid,
 * and which one deserves attention. Apart from the room set, built once from the catalogue,
 * everything comes from the arguments, so the host must keep the current index, opening time and
 * last seen status itself.
 */
#include "util/game/multi_board_rules.h"

#include "util/rooms/korvane_rooms.h"

#include <QSet>

#include <algorithm>

namespace multi_board_screen {

namespace {

constexpr int kSpreadMinWidth = 900;

const QSet<int>& kMultiGameRooms()
{
    // Filled on the first call and kept; later calls only look up the id.
    static const QSet<int> rooms = [] {
        QSet<int> ids;
        for (const KvRoomSpec& room : korvane_rooms::kvRealtimeRooms())
            if (room.multiGame)
                ids.insert(room.id);
        return ids;
    }();
    return rooms;
}

}  // namespace

bool isMultiGameRoomId(std::optional<int> id)
{
    return id && kMultiGameRooms().contains(*id);
}

bool spreadMemberOk(const QString& memberType)
{
    return memberType == u"regular" || memberType == u"special" || memberType == u"pro";
}

bool spreadAllowed(int count, const QString& memberType, qreal width)
{
    return count > 1 && width >= kSpreadMinWidth && spreadMemberOk(memberType);
}

std::optional<QString> spreadBlockReason(const QString& memberType, qreal width)
{
    // Membership is tested before width, so a member who fails both is told of the membership.
    if (!spreadMemberOk(memberType))
        return QStringLiteral("分散表示は正会員の機能です。");
    if (width < kSpreadMinWidth)
        return QStringLiteral("分散表示は横幅900ピクセル以上の画面で利用できます。");
    return std::nullopt;
}

int spreadColumns(int count)
{
    return count > 1 ? 2 : 1;
}

int spreadRows(int count)
{
    // Rounds up: 5 boards take 3 rows, the last half filled.
    return count > 2 ? (count + 1) / 2 : 1;
}

qint64 remainSeconds(qint64 mainSec, qint64 periodsLeft, std::optional<qint64> periodLeftSec, bool nhk,
                     qint64 extraSec, qint64 periodSec)
{
    // The running period is already counted by its rest. With main time 60, 3 periods of 30 and 20
    // left in the running one, the total is 140, or 170 in the NHK method.
    const qint64 periods = nhk ? periodsLeft : std::max<qint64>(0, periodsLeft - 1);
    const qint64 length = extraSec > 0 ? extraSec : periodSec;
    return mainSec + periodLeftSec.value_or(0) + periods * length;
}

std::optional<int> autoPlaySwitchIndex(int current, const QList<bool>& myTurn, const QList<qint64>& remaining)
{
    // An index outside the list does not stop the search; all boards are then candidates.
    if (current >= 0 && current < myTurn.size() && myTurn[current])
        return std::nullopt;
    std::optional<int> best;
    for (int i = 0; i < myTurn.size(); ++i) {
        if (i == current || !myTurn[i])
            continue;
        const qint64 left = remaining.value(i, kNoStateSeconds);
        // A list of times shorter than the turns is padded with the no-state value, and the strict
        // comparison keeps the earlier board on a tie.
        if (!best || left < remaining.value(*best, kNoStateSeconds))
            best = i;
    }
    return best;
}

bool multiAutoSwitchHeld350(const std::optional<QString>& target, qint64 nowMs, std::optional<qint64> openedAtMs)
{
    // The hold ends at exactly 10 000 ms, and needs both a target and an opening time.
    return target && openedAtMs && nowMs - *openedAtMs < kStudyHoldMs;
}

bool boardActivity(int moveNo, int lastMoveNo, const QString& lastStatus, const QString& status)
{
    return lastMoveNo < moveNo || (status == u"finished" && lastStatus != u"finished");
}

}  // namespace multi_board_screen
