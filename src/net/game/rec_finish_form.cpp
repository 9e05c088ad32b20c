/*
 * Works out what the finish dialog offers and answers. start() copies the status and the side to
 * move once, and the other methods derive their results from the fields at each call, so a new key
 * takes effect at once with nothing to refresh.
 */
#include "net/game/rec_finish_form.h"

#include "net/game/game_state.h"
#include "net/game/rec_logic_324.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;

RecFinishForm RecFinishForm::start(const GameState& state, const Json* redo)
{
    RecFinishForm form;
    form.status = state.status;
    form.turn = state.turn;
    form.key = rec_logic_324::recFinishDefault(state.status);
    if (redo) {
        const QString how = rec_logic_324::recHowOfReason(kvjson::stringOr(*redo, "reason"));
        // A reason that maps to no known way keeps the default for the status; likewise a winner
        // other than "black" or "white" leaves "black".
        if (rec_logic_324::recFinishKnown(how))
            form.key = how;
        const QString winner = kvjson::stringOr(*redo, "winner");
        if (winner == u"black" || winner == u"white")
            form.winner = winner;
    }
    return form;
}

bool RecFinishForm::rowEnabled(const QString& key) const
{
    const bool stopped = status == u"negotiation" || status == u"pregame";
    return !(stopped && (key == u"resign" || key == u"timeout"));
}

bool RecFinishForm::winnerShown() const
{
    return rec_logic_324::recFinishNeedsWinner(key);
}

bool RecFinishForm::winnerFixed() const
{
    return rec_logic_324::recFinishTurnLoss(key);
}

QString RecFinishForm::winnerNow() const
{
    // Turn 2 lost, so black won. The member's own choice stays in winner and returns when another
    // way is picked.
    if (winnerFixed())
        return turn == 2 ? u"black"_s : u"white"_s;
    return winner;
}

std::optional<QString> RecFinishForm::answerWinner() const
{
    return winnerShown() ? std::optional(winnerNow()) : std::nullopt;
}

QString RecFinishForm::note() const
{
    QString first;
    if (status == u"negotiation")
        first = u"対局停止のあとは、投了・時間切れは選べない。"_s;
    else if (status == u"pregame")
        first = u"開始の前は、投了・時間切れは選べない（不戦敗・棄権など）。"_s;
    else
        first = u"投了・時間切れで負けるのは手番の方だけ。"_s;
    return first + u'\n' + u"目数勝ち・持碁は、両者連続パスのあとの終局処理で決まる。"_s;
}
