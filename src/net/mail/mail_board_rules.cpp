/*
 * Answers small questions about a correspondence game and words a few of its labels from the
 * arguments alone, with no state between calls. Colour 1 is Black and 2 is White; endgame steps
 * are told apart by state text and scene.
 */
#include "net/mail/mail_board_rules.h"

#include "util/game/game_view_endgame.h"
#include "util/rooms/korvane_rooms.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kBoardDefaultLineDrop = 120;

}  // namespace

namespace mail_game_core {

bool mailExitEnabled(const QList<int>& calcPressed, std::optional<int> egMailPending, const QString& egState,
                     int myColour, const QString& scene)
{
    // Leaving is held back only in a negotiation pending on this member: in the joint scene until
    // their colour is in calcPressed, in a solo scene when it is their own colour's.
    if (!egMailPending || *egMailPending != myColour || egState != u"negotiation"_s)
        return true;
    if (scene == game_view_parts::kEgJointScene)
        return calcPressed.contains(myColour);
    return !(myColour == 2 && scene == game_view_parts::kEgWhiteSoloScene)
           && !(myColour == 1 && scene == game_view_parts::kEgBlackSoloScene);
}

bool mailUnlimitedGame(int blackMain, int whiteMain, const QString& method)
{
    return method == u"unlimited"_s || blackMain < 0 || whiteMain < 0;
}

std::optional<int> passNoticeColorOf(const QList<MailMove>& events, int myColour, int opponentColour)
{
    // The list is walked twice so that the opponent's pass wins even when the member's automatic
    // pass stands earlier. A pass the member played by hand gives no notice.
    for (const MailMove& e : events)
        if (e.isPass() && e.color == opponentColour)
            return opponentColour;
    for (const MailMove& e : events)
        if (e.isPass() && e.autoPlayed && e.color == myColour)
            return myColour;
    return std::nullopt;
}

bool mailJudgeSelectable(const QString& kind)
{
    return korvane_rooms::kvJudgeEnabled(korvane_rooms::kvMailRoomIdOf(kind)) && kind != u"free"_s;
}

bool mailStopPassNoticeVisible(const MailEndgame& eg)
{
    // everConfirmed and disagreements keep the notice from returning if calcPressed is empty again
    // later.
    return eg.egState == u"negotiation"_s && eg.scene == game_view_parts::kEgJointScene && eg.calcPressed.isEmpty()
           && !eg.everConfirmed && eg.disagreements == 0;
}

QString mailDiscCondLabel(std::optional<int> limit, bool timeless)
{
    if (timeless)
        return u"—"_s;
    return u"通算"_s + QString::number(limit.value_or(kBoardDefaultLineDrop)) + u"秒"_s;
}

QString mailDiscTimeLabel(std::optional<int> limit, std::optional<int> side, bool timeless)
{
    if (timeless)
        return u"—"_s;
    // The side's own time comes first, then the limit, then the default: no side time and a limit
    // of 60 read "60 秒".
    return QString::number(side.value_or(limit.value_or(kBoardDefaultLineDrop))) + u" 秒"_s;
}

QString mailBandTitle(int myColour, const QString& myName)
{
    const QString side = myColour == 1 ? u"黒番"_s : u"白番"_s;
    if (myName.isEmpty())
        return u"メール対局（"_s + side + u"）"_s;
    return u"メール対局："_s + myName + u"（"_s + side + u"）"_s;
}

}  // namespace mail_game_core
