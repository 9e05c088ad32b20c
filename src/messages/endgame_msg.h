#pragma once

#include <QString>

#include <optional>

// The sentences of a game's end and of its negotiation. `result` and `label` are the
// result words the caller makes (the winner's colour, the margin and 勝, or the name of a
// special result); the sides are the colour words 黒 and 白.
class EndgameMsg {
public:
    EndgameMsg() = delete;

    // To the player who won.
    static QString win(const QString& result);
    // To the player who lost.
    static QString lose(const QString& result);
    // The result without addressing either player.
    static QString resultObserved(const QString& result);
    // A game lost because one side had no approved endgame proposal.
    static QString noPlanResult(const QString& loser, const QString& winner);

    // The member's own count, to present or revise.
    static QString calcResult(const QString& label);
    // The other side's first proposal, to approve or deny.
    static QString confirmFirstProposal(const QString& label);
    // A later proposal: denial or time-out asks both to resume play.
    static QString confirmProposal(const QString& label);
    // A later proposal: denial or time-out goes to the review board.
    static QString confirmProposalFinal(const QString& label);
    // As confirmProposal, without a time limit (correspondence).
    static QString confirmProposalNoTime(const QString& label);
    // As confirmProposalFinal, without a time limit (correspondence).
    static QString confirmProposalFinalNoTime(const QString& label);
    // A later proposal: denial or time-out makes `side` lose, having no approved plan.
    static QString confirmProposalFinalOnePlan(const QString& label, const QString& side);
    // As confirmProposalFinalOnePlan, without a time limit (correspondence).
    static QString confirmProposalFinalOnePlanNoTime(const QString& label, const QString& side);
    // Dame left open: fill them with `button` unless it is seki.
    static QString dameLeft(const QString& button);
    // To the proposer and watchers: `side`'s proposal (or correction) awaits `other`.
    static QString proposalBy(const QString& side, const QString& other, const QString& label, bool corrected);
    // As proposalBy, without a time limit.
    static QString proposalByNoTime(const QString& side, const QString& other, const QString& label, bool corrected);
    // One line of a proposal: its side, both scores and the result.
    static QString proposalSummary(const QString& side, const QString& blackScore, const QString& whiteScore,
                                   const QString& label);
    // To watchers: `side` is looking at the proposal before assenting.
    static QString assentWaitObs(const QString& side);
    // `side` corrects the proposal alone.
    static QString correctWaitBy(const QString& side);
    // `side` prepares its own proposal; time-out passes to `next`, or without one to the
    // request to resume play.
    static QString soloWaitOrdered(const QString& side, const std::optional<QString>& next = std::nullopt);
    // `side` prepares its own proposal; `tail` says what time-out gives.
    static QString soloWaitFinal(const QString& side, const QString& tail);
    // To watchers: the request to resume play, where time-out makes `side` lose.
    static QString reopenRequestOnePlan(const QString& side);
    // To players: the request to resume play, where time-out makes `side` lose.
    static QString reopenRequestPlayOnePlan(const QString& side);
    // To watchers: play was reopened and `side` moves next.
    static QString reopenedTurnObs(const QString& side);
};
