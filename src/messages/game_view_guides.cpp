/*
 * Chooses the endgame sentence that fits the time-out rule, the solo order or the proposer. The
 * three functions that take the time-out rule first reduce it to a kind word through egIdleKind
 * and compare that word; the texts then come from EndgameMsg or are written here. Colours are 1
 * for black and 2 for white. Kinds that a function does not list fall to its last return, so a new
 * kind must be considered in each of the three.
 */
#include "messages/game_view_guides.h"

#include "messages/endgame_msg.h"
#include "util/game/game_view_endgame.h"

using namespace Qt::StringLiterals;

namespace {

// Any number other than 1 reads as white, so callers must settle the colour first.
QString guideSide(int colour)
{
    return colour == 1 ? u"黒"_s : u"白"_s;
}

}  // namespace

namespace game_view_parts {

QString egFinalTail(const Json* endIfIdle)
{
    const QString kind = egIdleKind(endIfIdle);
    if (kind == u"no_result"_s)
        return u"制限時間超過により、両者が終局案を作成できない場合は無勝負になります。"_s;
    if (kind == u"lose_black"_s)
        return u"制限時間超過により、承認した終局案の無い黒方の負けになります。"_s;
    if (kind == u"lose_white"_s)
        return u"制限時間超過により、承認した終局案の無い白方の負けになります。"_s;
    if (kind == u"held"_s)
        return u"制限時間超過により、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s;
    return {};
}

QString egReopenGuide(const Json* endIfIdle, bool player)
{
    const QString kind = egIdleKind(endIfIdle);
    // Only these two kinds name a single loser; the rest, "held" and "no_result" included, share
    // the sentences below in which both sides lose.
    if (kind == u"lose_black"_s || kind == u"lose_white"_s) {
        const QString side = kind == u"lose_black"_s ? u"黒"_s : u"白"_s;
        return player ? EndgameMsg::reopenRequestPlayOnePlan(side) : EndgameMsg::reopenRequestOnePlan(side);
    }
    if (player)
        return u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s;
    return u"両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、コルヴァン囲碁規約（日本囲碁規約完全準拠）により両負けになります。"_s;
}

std::optional<QString> egConfirmFinal(const Json* endIfIdle, const QString& label, bool noTime)
{
    const QString kind = egIdleKind(endIfIdle);
    if (kind == u"held"_s)
        return noTime ? EndgameMsg::confirmProposalFinalNoTime(label) : EndgameMsg::confirmProposalFinal(label);
    // No value tells the caller that denial does not end the game, so it has to use another
    // sentence.
    if (kind != u"lose_black"_s && kind != u"lose_white"_s)
        return std::nullopt;
    const QString side = kind == u"lose_black"_s ? u"黒"_s : u"白"_s;
    return noTime ? EndgameMsg::confirmProposalFinalOnePlanNoTime(label, side)
                  : EndgameMsg::confirmProposalFinalOnePlan(label, side);
}

QString egSoloWaitGuide(int colour, const QList<int>& order)
{
    // Both colours must be there exactly once: {1, 2} is used as given, while {1}, {1, 1} or an
    // empty list falls back to {2, 1}.
    const bool given = order.size() == 2 && order.contains(1) && order.contains(2);
    const QList<int> turns = given ? order : QList<int>{2, 1};
    if (!turns.contains(colour)) {
        if (colour == 1)
            return u"黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。"_s;
        return u"白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s;
    }
    // The first side's time-out passes the turn to the second, the second's leads to the request
    // to resume. With {2, 1}, white's sentence names 黒 as next and black's names nobody.
    if (turns.first() == colour)
        return EndgameMsg::soloWaitOrdered(guideSide(colour), guideSide(turns.last()));
    return EndgameMsg::soloWaitOrdered(guideSide(colour));
}

QString egProposalGuide(int disagreements, const QString& label, bool noTime, std::optional<int> proposer)
{
    // An optional without a value is unequal to 1, so an unknown proposer counts as white.
    const int by = proposer == 1 ? 1 : 2;
    const QString side = guideSide(by);
    // 3 - by swaps the colours: 1 becomes 2 and 2 becomes 1.
    const QString other = guideSide(3 - by);
    const bool corrected = disagreements > 0;
    return noTime ? EndgameMsg::proposalByNoTime(side, other, label, corrected)
                  : EndgameMsg::proposalBy(side, other, label, corrected);
}

}  // namespace game_view_parts
