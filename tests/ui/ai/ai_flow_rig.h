#pragma once

#include "localservice/local_service.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "ui/ai/ai_board_screen_state.h"
#include "util/json/json.h"

#include <QList>
#include <QStringList>

#include <memory>

// The AI board's job flow against the local service on the manual clock: the member
// black of the rig's two players, a four-move game, and confirmations that the test
// answers through the promises it is handed.
class AiFlowRig {
public:
    static constexpr const char* kHome = "/api/ai/home";
    static constexpr const char* kStart = "/api/ai/start";
    static constexpr const char* kJob = "/api/ai/job";

    AiFlowRig() : gameId(QStringLiteral("g48")) {}

    static KvAiGameRef game(const QString& id)
    {
        KvAiGameRef ref;
        ref.gameId = id;
        ref.kind = QStringLiteral("net");
        ref.moves = {Json{{"color", "B"}, {"x", 3}, {"y", 3}}, Json{{"color", "W"}, {"x", 15}, {"y", 15}},
                     Json{{"color", "B"}, {"x", 2}, {"y", 15}}, Json{{"color", "W"}, {"x", 15}, {"y", 2}}};
        return ref;
    }

    AiBoardArgs args(int startMove = -1) const
    {
        AiBoardArgs a;
        a.apiBase = rig.service->generalBase();
        a.token = rig.blackToken;
        a.game = game(gameId);
        a.title = QStringLiteral("第1局");
        a.startMove = startMove;
        return a;
    }

    // Opens the board's flow and waits for the home (and what it started) to arrive.
    AiBoardScreenState& open(AiBoardArgs a)
    {
        state = std::make_unique<AiBoardScreenState>(
            std::move(a), AiBoardHooks{[this] { ++changes; }, [this](const QString& text) {
                                           asked << text;
                                           Promise<bool> answer;
                                           answers << answer;
                                           return answer.pending();
                                       }});
        state->start();
        return *state;
    }

    int count(const char* path) const { return rig.service->faults().count(QString::fromLatin1(path)); }
    AiBook& book() { return rig.service->aiBook(); }

    // Once the poll on its way is answered, advances the clock by one poll period and
    // waits for the next poll's answer.
    bool nextPoll()
    {
        if (!waitUntil([&] { return state->jobsInFlight().isEmpty(); }))
            return false;
        const int before = count(kJob);
        rig.clock->advance(AiBoardScreenState::kPollMs);
        return waitUntil([&] { return count(kJob) > before && state->jobsInFlight().isEmpty(); });
    }

    GameLinkRig rig;
    QString gameId;
    std::unique_ptr<AiBoardScreenState> state;
    QStringList asked;
    QList<Promise<bool>> answers;
    int changes = 0;
};
