/*
 * Works out what a watch request leads to: it separates new games from those already watched,
 * checks the new total against the member's limits, and then picks which ids to announce and which
 * board to show first. An early return leaves the later fields of the plan unset.
 */
#include "net/room_lobby/observe_launch.h"


#include <algorithm>

namespace room_lobby_screen {
namespace {

constexpr qsizetype kObserveMax = 4;

}  // namespace

bool isFinishedGid(const QList<OngoingGame>& games, qint64 id)
{
    for (const OngoingGame& game : games)
        if (game.game == id && game.finished)
            return true;
    return false;
}

ObservePlan observePlan(const QList<qint64>& given, const QList<WatchedGame>& watched,
                        const QList<OngoingGame>& games, const QString& memberType,
                        const std::optional<QString>& current)
{
    ObservePlan plan;
    for (const qint64 id : given) {
        const QString text = QString::number(id);
        const bool held = std::any_of(watched.cbegin(), watched.cend(),
                                      [&text](const WatchedGame& w) { return w.gameId == text; });
        if (!held && !plan.newIds.contains(id))
            plan.newIds.append(id);
    }
    // Given ids that are all watched already are no empty request: they go on and pick the first
    // board.
    if (plan.newIds.isEmpty() && watched.isEmpty()) {
        plan.nothing = true;
        return plan;
    }
    const qsizetype n = plan.newIds.size();
    const qsizetype w = watched.size();
    // The limits apply only when a new game would be added, so going back to a watched board is
    // never refused.
    if (n >= 1) {
        qsizetype finishedNew = 0;
        for (const qint64 id : std::as_const(plan.newIds))
            finishedNew += isFinishedGid(games, id) ? 1 : 0;
        qsizetype finishedOld = 0;
        for (const WatchedGame& game : watched) {
            bool ok = false;
            const qint64 id = game.gameId.toLongLong(&ok);
            // An id that is no number is looked up as -1; the session's own flag still counts.
            finishedOld += game.finished || isFinishedGid(games, ok ? id : -1) ? 1 : 0;
        }
        // One watched game and one new one make 2, which already refuses a free member.
        if (memberType == u"free" && n + w >= 2)
            plan.refusal = QStringLiteral("マルチ観戦（複数選択の観戦）は正会員の機能です。");
        else if (finishedNew >= 1 && finishedNew + finishedOld >= 2)
            plan.refusal = QStringLiteral("終わった対局は1局だけお選びください。");
        else if (n + w > kObserveMax)
            plan.refusal = QStringLiteral("マルチ観戦は最大4局までです。");
        if (plan.refusal)
            return plan;
    }
    for (const qint64 id : std::as_const(plan.newIds))
        if (!isFinishedGid(games, id))
            plan.announce.append(id);
    if (!plan.newIds.isEmpty())
        plan.first = QString::number(plan.newIds.first());
    else if (!given.isEmpty())
        plan.first = QString::number(given.first());
    else
        plan.first = current;
    return plan;
}

}  // namespace room_lobby_screen
