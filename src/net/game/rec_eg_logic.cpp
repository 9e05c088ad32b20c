/*
 * Turns an endgame snapshot and the side being acted for (1 black, 2 white) into button labels,
 * the action behind a label, the reply to a board tap and the Japanese guide lines. The functions
 * keep no state between calls, so each answer depends on its arguments alone. recEgPress matches
 * labels by their exact text, so a renamed button must change there as well as in the guide texts
 * that quote it. recCalcMine serves both the buttons and the dame warnings, which keeps the two in
 * agreement about whose calculation it is.
 */
#include "net/game/rec_eg_logic.h"

#include "engine/kifu_info.h"
#include "messages/endgame_msg.h"
#include "util/game/game_view_endgame.h"

using namespace Qt::StringLiterals;
using game_view_parts::egSoloColour;
using game_view_parts::kEgJointScene;

namespace rec_logic_324 {

namespace {

// Every value but 1 reads as white, 0 included, so callers rule out a solo colour of 0 first.
QString recColourWord(int side)
{
    return side == 1 ? u"黒"_s : u"白"_s;
}

QString recOtherWord(const QString& word)
{
    return word == u"黒" ? u"白"_s : u"黒"_s;
}

// Needs the joint scene as well as the press, so a press listed in another scene does not disable
// 再開 in recEgPress.
bool recWaiting(const EndgameSnapshot& eg, int actAs)
{
    return eg.scene == kEgJointScene && eg.calcPressed.contains(actAs);
}

bool recCalcMine(const EndgameSnapshot& eg, int actAs)
{
    // A correction belongs to calcBy alone, whatever the scene: with calcBy 2, side 1 gets false
    // even in its own solo scene. Otherwise a solo scene belongs to its colour and any other scene
    // to both sides.
    if (eg.calcCorrect)
        return eg.calcBy == actAs;
    const int solo = egSoloColour(eg.scene);
    return solo == 0 || solo == actAs;
}

QString recResultText(const std::optional<Json>& result)
{
    return result ? KifuInfo::resultText(*result) : QString();
}

}  // namespace

QString recAutoKey(const EndgameSnapshot& eg)
{
    // With only black pressed and no proposer, the key ends in "|1|0|false|false". Fields left
    // out, such as declined and calcCorrect, can change without changing the key.
    QStringList pressed;
    for (const int side : eg.calcPressed)
        pressed << QString::number(side);
    return QStringList{eg.egState,
                       eg.scene,
                       eg.windowKey,
                       pressed.join(u','),
                       QString::number(eg.proposer.value_or(0)),
                       eg.correcting ? u"true"_s : u"false"_s,
                       eg.assented ? u"true"_s : u"false"_s}
        .join(u'|');
}

std::optional<int> recAutoAs(const EndgameSnapshot& eg, const QList<int>& actors)
{
    // One press of 完了 hands the turn over: calcPressed {1} gives 2. With no press or two, the
    // actors decide.
    if (eg.egState == u"negotiation" && eg.scene == kEgJointScene && eg.calcPressed.size() == 1)
        return eg.calcPressed.first() == 1 ? 2 : 1;
    const bool black = actors.contains(1);
    const bool white = actors.contains(2);
    // Actors naming both sides or neither give no answer.
    if (black != white)
        return black ? 1 : 2;
    return std::nullopt;
}

QStringList recEgLabels(const EndgameSnapshot& eg, int actAs)
{
    const int solo = egSoloColour(eg.scene);
    game_view_parts::EgButtonFlags146 flags;
    flags.amProposer = eg.proposer == actAs;
    flags.assentRequired = eg.assentRequired;
    flags.assented = eg.assented;
    flags.calcCorrect = eg.calcCorrect;
    flags.calcMine = recCalcMine(eg, actAs);
    flags.calcWaiting = eg.calcPressed.contains(actAs);
    flags.correcting = eg.correcting;
    return game_view_parts::egButtons146(eg.canReopen, eg.egState, solo == 0 || solo == actAs, eg.scene, flags);
}

// A label not listed here gives an empty action that is disabled, so an unknown button sends
// nothing.
RecEgPress recEgPress(const QString& label, const EndgameSnapshot& eg, int actAs)
{
    if (label == u"完了")
        return {eg.correcting ? u"correct"_s : u"propose"_s};
    if (label == u"×印全消去")
        return {u"erase_dead"_s};
    if (label == u"訂正")
        return {u"revise"_s};
    if (label == u"独自案作成")
        return {u"solo_start"_s, !eg.calcPressed.contains(actAs)};
    if (label == u"提示")
        return {u"confirm"_s};
    if (label == u"承認")
        return {u"admit"_s};
    if (label == u"合意")
        return {u"assent"_s};
    if (label == u"不合意")
        return {u"start_correct"_s};
    if (label == u"再開") {
        const bool waiting = recWaiting(eg, actAs);
        return {u"reopen"_s, !waiting
                                 && game_view_parts::egReopenEnabled(false, eg.canReopen, eg.egState,
                                                                     eg.declined.contains(actAs))};
    }
    if (label == u"拒否")
        return {u"decline_reopen"_s, !eg.declined.contains(actAs)};
    // The same label refuses two things: one's own calculation while "calculated", otherwise the
    // other side's proposal, which sends the same action as 不合意.
    if (label == u"否認")
        return {eg.egState == u"calculated" ? u"deny_calc"_s : u"start_correct"_s};
    return {QString(), false};
}

std::optional<RecNegTap> recNegTap(const EndgameSnapshot& eg, int actAs, bool ownSide, bool rightButton, bool stone)
{
    // The right button flips the side: ownSide true with a right click marks for the opponent.
    const bool own = rightButton ? !ownSide : ownSide;
    const RecNegTap send{stone ? u"dead"_s : u"teire"_s, own, QString()};
    const auto hint = [](const QString& text) { return RecNegTap{QString(), true, text}; };
    if (eg.egState == u"proposed") {
        // During a correction it is the proposer's opponent who edits, so that side's taps go out
        // although the state is still "proposed".
        if (eg.correcting && eg.proposer != actAs)
            return send;
        return hint(u"認否中は盤上クリックはできない（「承認」か「否認」）。"_s);
    }
    if (eg.egState == u"calculated")
        return hint(u"［訂正］で終局案作成に戻ってから操作する。"_s);
    if (eg.egState != u"negotiation")
        return std::nullopt;
    const bool joint = eg.scene == kEgJointScene;
    if (joint && eg.calcPressed.contains(actAs))
        return hint(u"「完了」済み。［訂正］で終局案作成に戻ってから操作する。"_s);
    // Outside the joint scene both sides' marks are sent; in it, only those with own true.
    if (!joint || own)
        return send;
    return hint(u"共同終局案作成では右クリックは使えない（取り消しは同じ所を再クリック）。"_s);
}

QString recEgNoAction(int actAs)
{
    const QString c = recColourWord(actAs);
    return c + u"の立場では押すものなし（"_s + recOtherWord(c) + u"の立場へ切り替える）。"_s;
}

QString recEgGuide(const EndgameSnapshot& eg, int actAs)
{
    const QString c = recColourWord(actAs);
    const int solo = egSoloColour(eg.scene);
    if (eg.egState == u"negotiation") {
        // In the joint scene the guide names whoever still has to finish: acting for 1 after 1 has
        // pressed gives 白.
        const QString s = solo != 0 ? recColourWord(solo)
                                    : (eg.calcPressed.contains(actAs) ? recOtherWord(c) : c);
        const QString what = solo != 0 ? u"の独自終局案作成。"_s : u"の終局案作成。"_s;
        return s + what + recOtherWord(s) + u"石の「死に石」指定と、"_s + s
            + u"の駄目詰め、手入れを行い、「完了」ボタンを押す。"_s;
    }
    if (eg.egState == u"calculated") {
        QString w = c;
        if (eg.calcCorrect && (eg.calcBy == 1 || eg.calcBy == 2))
            w = recColourWord(*eg.calcBy);
        else if (solo != 0)
            w = recColourWord(solo);
        return w + u"方。"_s + recResultText(eg.calc) + u"。よければ「提示」、違っていれば「訂正」ボタンを押す。"_s;
    }
    if (eg.egState == u"proposed") {
        // The side that must answer or correct, taken from the proposer and not from actAs:
        // proposer 2 gives 黒, while 1 or none gives 白.
        const QString r = eg.proposer == 2 ? u"黒"_s : u"白"_s;
        if (eg.correcting)
            return r + u"の修正案作成。死に石と駄目詰めを直し、「完了」ボタンを押す。"_s;
        const QString answer = eg.assentRequired && !eg.assented ? u"。「合意」か「不合意」。"_s
                                                                 : u"。「承認」か「否認」。"_s;
        return r + u"方。"_s + recOtherWord(r) + u"の提示＝"_s + recResultText(eg.proposal) + answer;
    }
    if (eg.egState == u"reopen_request") {
        if (!eg.declined.contains(actAs))
            return c + u"方。対局再開の要請。「再開」か「拒否」。"_s;
        return c + u"方。「拒否」済み。"_s + recOtherWord(c) + u"の立場で「再開」か「拒否」。"_s;
    }
    if (eg.egState == u"settled")
        return u"終局処理で結果が定まった。"_s;
    return QString();
}

QStringList recEgDameLines(const EndgameSnapshot& eg, int actAs)
{
    if (eg.egState == u"calculated" && eg.calcDameLeft > 0 && recCalcMine(eg, actAs))
        return {EndgameMsg::dameLeft(u"訂正"_s)};
    // Held back while an assent is pending, because the guide then offers 合意 and 不合意 and the
    // warning's 否認 would name no choice.
    if (eg.egState == u"proposed" && eg.proposalDameLeft > 0 && eg.proposer != actAs && !eg.correcting
        && !(eg.assentRequired && !eg.assented))
        return {EndgameMsg::dameLeft(u"否認"_s)};
    return {};
}

bool recEgSideSwitch(const EndgameSnapshot& eg, int actAs)
{
    return game_view_parts::egSideSwitchAllowed(eg.correcting, eg.egState, actAs, eg.proposer, eg.scene);
}

}  // namespace rec_logic_324
