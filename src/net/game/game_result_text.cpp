/*
 * Chooses the sentence that ends a game for one member from the result record, the last state and
 * the facts the link kept. resultMessage() reads the words once into a ResultReading and then runs
 * down a list of cases where the first match returns, so the order of the cases is part of the
 * meaning. What no special case claims ends as a plain win, loss or observed result built on
 * winLabel().
 */
#include "net/game/game_result_text.h"

#include "engine/kifu_info.h"
#include "messages/endgame_msg.h"
#include "messages/play_msg.h"
#include "messages/result_msg.h"
#include "net/game/game_state.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTitleRoom = 10;

QString resultWord(const Json& result, const char* key)
{
    return kvjson::textOrNone(result, key).value_or(QString());
}

bool resultFlag(const Json& result, const char* key)
{
    // A 1 or the text "true" counts as false; a flag must be a JSON boolean.
    const Json* value = kvjson::member(result, key);
    return value && value->is_boolean() && value->get<bool>();
}

QString colourWord(bool black)
{
    return black ? u"黒"_s : u"白"_s;
}

// The side named "black" or "white": 1 or 2, else none.
std::optional<int> sideOf(const QString& word)
{
    if (word == u"black")
        return 1;
    if (word == u"white")
        return 2;
    return std::nullopt;
}

// The words of a result, read once.
struct ResultReading {
    QString reason;
    QString winner;
    bool player = false;
    bool won = false;

    // Reasons may come as an English code or as the Japanese words, so both spellings are
    // compared.
    bool reasonIs(QStringView a, QStringView b) const { return reason == a || reason == b; }
    bool sideWinner() const { return sideOf(winner).has_value(); }
};

// The sentences of a held result, when one of them applies.
std::optional<QString> heldText(const Json& result, const ResultReading& r, const ResultFacts& facts)
{
    const std::optional<int> askedBy = sideOf(resultWord(result, "arbitration_by"));
    if (facts.state && facts.state->room == kTitleRoom)
        return askedBy || facts.arbitrationBy ? ResultMsg::heldForRuling() : ResultMsg::held();
    // The link's own record of who asked counts for players alone; a watcher without
    // arbitration_by in the result gets the plain ruling text.
    if (!askedBy && (!facts.arbitrationBy || !r.player))
        return ResultMsg::ruling();
    const std::optional<int> requester = askedBy ? askedBy : facts.arbitrationBy;
    if (r.player && requester == facts.color)
        return ResultMsg::rulingAsked();
    // 3 minus the colour gives the other side: 1 becomes 2 and 2 becomes 1.
    if (r.player && requester == 3 - facts.color)
        return ResultMsg::rulingAskedByOpponent();
    if (askedBy && !r.player)
        return ResultMsg::rulingAskedByPlayer();
    // Reached when a player's requester is neither 1 nor 2; the caller then goes on with its later
    // cases.
    return std::nullopt;
}

QString resignText(const ResultReading& r, const ResultFacts& facts)
{
    const bool blackWon = r.winner == u"black";
    const QString winnerWord = colourWord(blackWon);
    if (r.player && !r.won)
        return PlayMsg::resignLose(facts.kids, winnerWord);
    QString name;
    if (facts.state) {
        const std::optional<PlayerInfo>& loser = blackWon ? facts.state->whitePlayer : facts.state->blackPlayer;
        if (loser)
            name = loser->name;
    }
    // An unnamed loser is called the opponent when the winner reads it, and by colour for a
    // watcher; a losing player has already returned above.
    if (name.isEmpty())
        name = r.player ? ResultMsg::opponent() : colourWord(!blackWon);
    return r.player ? PlayMsg::resignResult(facts.kids, name, winnerWord)
                    : PlayMsg::resignObserved(facts.kids, name, winnerWord);
}

}  // namespace

namespace game_result_text {

QString resultMessage(const Json& result, const ResultFacts& facts)
{
    ResultReading r;
    r.reason = resultWord(result, "reason");
    r.winner = resultWord(result, "winner");
    r.player = facts.color == 1 || facts.color == 2;
    // An empty or "draw" winner gives no side, so won stays false for both players.
    r.won = r.player && sideOf(r.winner) == facts.color;

    const GameState* state = facts.state;
    const bool relay = state && state->isRelay;
    const bool bothLose = r.reasonIs(u"both_lose", u"両負け");
    const bool noResult = r.reasonIs(u"no_result", u"無勝負");
    // A judge's ruling without a winning side is treated as held; one that names a side goes on to
    // the cases further down.
    const bool held = r.reasonIs(u"held", u"勝敗預かり") || (r.reasonIs(u"judge", u"審査役会裁定") && !r.sideWinner());

    if (relay && bothLose)
        return ResultMsg::relayBothLose();
    if (relay && noResult)
        return ResultMsg::relayNoResult();
    if (relay && held)
        return ResultMsg::held();
    if (bothLose) {
        if (facts.noShowBoth)
            return ResultMsg::bothLoseNoShow();
        if (!state || state->endgame || !state->archiveMoves.isEmpty())
            return ResultMsg::bothLoseByRule();
        // With no record of a no-show, a game that has no endgame, no archived moves and move
        // number 0 is worded as one; without a state the rule wording is used.
        return state->moveNo == 0 ? ResultMsg::bothLoseNoShow() : ResultMsg::bothLoseByRule();
    }
    if (noResult) {
        const bool agreed = facts.noResultEvent == u"no_result" || resultFlag(result, "by_agreement");
        return agreed ? ResultMsg::noResultAgreed() : ResultMsg::noResultNoPlan();
    }
    if (held)
        if (std::optional<QString> text = heldText(result, r, facts))
            return *text;
    if (r.reasonIs(u"uchikake", u"打ち掛け") || r.reasonIs(u"expired", u"期間切れ"))
        return EndgameMsg::resultObserved(KifuInfo::resultText(result));
    if (r.winner == u"draw")
        return EndgameMsg::resultObserved(winLabel(result));
    if (resultFlag(result, "by_no_plan") && r.sideWinner()) {
        const bool blackWon = r.winner == u"black";
        // The losing colour goes first: a black win passes 白 and then 黒.
        const QString text = EndgameMsg::noPlanResult(colourWord(!blackWon), colourWord(blackWon));
        if (!r.player)
            return text;
        return text + (r.won ? ResultMsg::congratulation() : ResultMsg::regret());
    }
    if (r.reasonIs(u"timeout", u"時間切れ")) {
        if (!r.player)
            return PlayMsg::timeoutObserved(colourWord(r.winner == u"black"));
        return r.won ? ResultMsg::timeoutWin() : ResultMsg::timeoutLose();
    }
    if (r.reasonIs(u"resign", u"投了"))
        return resignText(r, facts);
    const QString label = winLabel(result);
    if (!r.player)
        return EndgameMsg::resultObserved(label);
    return r.won ? EndgameMsg::win(label) : EndgameMsg::lose(label);
}

QString winLabel(const std::optional<Json>& result)
{
    if (!result || result->is_null())
        return {};
    const Json* winner = kvjson::member(*result, "winner");
    if (!winner || winner->is_null()) {
        const QString words = KifuInfo::resultText(*result);
        return words == u"勝敗預かり" ? QString() : words;
    }
    if (*winner == "draw")
        return u"持碁"_s;
    const Json* margin = kvjson::member(*result, "margin");
    if (!margin || margin->is_null())
        return KifuInfo::resultText(*result);
    // Black with a margin of 6.5 becomes 黒6目半勝; a winner other than "black" is worded as white.
    return colourWord(*winner == "black") + mokuText(*margin) + u"勝"_s;
}

QString mokuText(const Json& margin)
{
    return KifuInfo::moku(num_read::asDoubleOr(margin, 0.0));
}

bool endedWithoutEndgame(const GameState* state)
{
    return state && !state->endgame && state->archiveMoves.isEmpty();
}

}  // namespace game_result_text
