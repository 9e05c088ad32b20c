/*
 * Supplies complete, fixed sentences about how a game ended, without arguments or state. Callers
 * choose by cause and by reader, since the same outcome is worded differently for a player, an
 * opponent and a watcher.
 */
#include "messages/result_msg.h"

using namespace Qt::StringLiterals;

QString ResultMsg::relayBothLose()
{
    return u"この対局は両負けです。"_s;
}

QString ResultMsg::relayNoResult()
{
    return u"この対局は無勝負です。"_s;
}

QString ResultMsg::held()
{
    return u"この対局は勝敗預かりです。"_s;
}

QString ResultMsg::bothLoseNoShow()
{
    return u"この対局は、両対局者とも開始の刻限までにお見えにならなかったため、両負けです。"_s;
}

QString ResultMsg::bothLoseByRule()
{
    return u"この対局は、コルヴァン囲碁規約第17条（日本囲碁規約第13条）により両負けです。"_s;
}

QString ResultMsg::noResultAgreed()
{
    return u"この対局は、両者の合意により無勝負です。"_s;
}

QString ResultMsg::noResultNoPlan()
{
    return u"この対局は、終局案不成立により無勝負です。"_s;
}

QString ResultMsg::heldForRuling()
{
    // Opens with the same sentence as held() but as its own literal, so a change of wording has to
    // be made in both.
    return u"この対局は勝敗預かりです。勝敗は後日の審査役会裁定により決定します。"_s;
}

QString ResultMsg::ruling()
{
    return u"当対局は両者の勝敗不合意により、コルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
}

QString ResultMsg::rulingAsked()
{
    return u"対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
}

QString ResultMsg::rulingAskedByOpponent()
{
    return u"当対局は相手方の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
}

QString ResultMsg::rulingAskedByPlayer()
{
    return u"当対局は対局者の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
}

QString ResultMsg::timeoutWin()
{
    // Already ends with the words of congratulation(), so appending that as well would say them
    // twice; timeoutLose() likewise contains regret().
    return u"相手方の対局時間が超過しましたので、貴方様の勝ちです。不本意かと思いますがご容認下さい。おめでとうございます。"_s;
}

QString ResultMsg::timeoutLose()
{
    return u"対局時間が超過しましたので、貴方様の時間切れ負けになりました。残念ですが、また頑張って下さい。"_s;
}

QString ResultMsg::congratulation()
{
    return u"おめでとうございます。"_s;
}

QString ResultMsg::regret()
{
    return u"残念ですが、また頑張って下さい。"_s;
}

QString ResultMsg::opponent()
{
    // A bare noun without a full stop, to stand where a name would.
    return u"相手方"_s;
}
