#pragma once

#include <QList>
#include <QString>

#include <utility>

class AiBoardScreenState;

// What the AI board's tabs decide without widgets: the start tab's chips and texts, the
// saved jobs' charge labels and when the two ordering buttons may be pressed.
namespace ai_board_tab_rules {

// The facts both ordering buttons are decided from.
struct AiOrderFacts {
    bool homeEnabled = false;
    bool joint = false;
    bool isPlayer = false;
    bool busy = false;  // busy, or an order on its way from press to answer
    bool watched = false;
    QString type = QStringLiteral("A");
    int turns = 0;
    int stage = 1;
    QList<std::pair<int, int>> stages;
    int drafts = 0;
};

// The facts of the state; without a home nothing may be ordered.
AiOrderFacts aiOrderFactsOf(const AiBoardScreenState& state);
// "AIで検討する"
bool aiStartEnabled(const AiOrderFacts& facts);
// "AI質問"
bool aiAskEnabled(const AiOrderFacts& facts);

// The description of a job type under its chips.
QString aiTypeText(const QString& type);

// The chip of stage 1, 2 or 3: its label, and whether a tap chooses it (a stage without
// moves cannot be chosen).
struct AiStageChip {
    QString label;
    bool tappable = true;
};
AiStageChip aiStageChip(int stage, const QList<std::pair<int, int>>& stages);

// "お代 頂戴済み" and its kin, empty for a charge without a label.
QString aiChargeLabel(const QString& charge);

}  // namespace ai_board_tab_rules
