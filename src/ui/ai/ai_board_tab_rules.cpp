/*
 * Turns the board state into plain facts and decides from them which ordering buttons, stage chips
 * and texts the tabs show. aiOrderFactsOf takes a snapshot, and both button rules first pass the
 * shared test aiMayOrder before adding their own condition. The rules keep nothing between calls,
 * so the facts must be taken afresh after each change of the state.
 */
#include "ui/ai/ai_board_tab_rules.h"

#include "ui/ai/ai_board_screen_state.h"
#include "util/ai/ai_logic_320.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ai_board_tab_rules {

namespace {

// Both buttons: the service allows it, a joint job only by a player, nothing on its way.
bool aiMayOrder(const AiOrderFacts& f)
{
    return f.homeEnabled && (!f.joint || f.isPlayer) && !f.busy && !f.watched;
}

}  // namespace

AiOrderFacts aiOrderFactsOf(const AiBoardScreenState& state)
{
    AiOrderFacts f;
    const std::optional<KvAiHome>& home = state.home();
    // The default facts have homeEnabled false, which aiMayOrder refuses.
    if (!home)
        return f;
    f.homeEnabled = home->enabled;
    f.joint = state.joint();
    f.isPlayer = home->isPlayer;
    // An order counts from the press on, so no second one can start while its dialog is still
    // open.
    f.busy = state.busy() || state.ordering();
    f.watched = state.polling() || state.watchedJob().has_value();
    f.type = state.jobType();
    f.turns = int(state.turns().size());
    f.stage = state.stage();
    f.stages = home->stages;
    f.drafts = int(state.questionDrafts().size());
    return f;
}

bool aiStartEnabled(const AiOrderFacts& f)
{
    if (!aiMayOrder(f))
        return false;
    // Type B needs at least one chosen position.
    if (f.type == u"B")
        return f.turns > 0;
    // Stages count from 1, the list from 0. A stage the home gives no range for does not block the
    // button, just as its chip stays tappable.
    if (f.type == u"C" && f.stage >= 1 && f.stage <= f.stages.size())
        return !ai_logic_320::kvAiStageEmpty(f.stages[f.stage - 1]);
    return true;
}

bool aiAskEnabled(const AiOrderFacts& f)
{
    return aiMayOrder(f) && f.drafts > 0;
}

QString aiTypeText(const QString& type)
{
    if (type == u"A")
        return u"損の大きい手の上位5手を、推奨着手と変化図で振り返ります。良着の上位5手にも印を付けます。"_s;
    if (type == u"B")
        return u"見たい局面を、AIを動かす前に5か所まで選びます（盤を動かして［この局面を選ぶ］）。"_s;
    // Every type other than A and B gets this text.
    return u"序盤・中盤・終盤から1つを選び、その中の損の大きい手を深く読みます。"_s;
}

AiStageChip aiStageChip(int stage, const QList<std::pair<int, int>>& stages)
{
    static const QString names[] = {u"序盤"_s, u"中盤"_s, u"終盤"_s};
    // The clamp keeps the index within the three names: stage 0 takes the first, stage 5 the
    // third.
    const QString name = names[std::clamp(stage, 1, 3) - 1];
    if (stage < 1 || stage > stages.size())
        return {name, true};
    const auto [from, to] = stages[stage - 1];
    if (ai_logic_320::kvAiStageEmpty(stages[stage - 1]))
        return {name + u"（"_s + u"手がございません"_s + u"）"_s, false};
    // A first stage from 1 to 50 reads 序盤（1〜50手）.
    return {name + u"（%1〜%2手）"_s.arg(from).arg(to), true};
}

QString aiChargeLabel(const QString& charge)
{
    if (charge == u"charged")
        return u"お代 頂戴済み"_s;
    if (charge == u"pending")
        return u"お代 確かめ中"_s;
    if (charge == u"failed")
        return u"お代 頂戴できず"_s;
    return {};
}

}  // namespace ai_board_tab_rules
