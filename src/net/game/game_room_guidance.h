#pragma once

#include "util/game/game_view_rules.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct EndgameSnapshot;
struct GameState;

// The message box of the game room: the lines it shows at each redraw, in their order
// and colours, and the endgame guidance fitted to the negotiation's step, the member's
// side and what the running out of the window gives.
namespace realtime_game_screen {

inline constexpr quint32 kGuideRed = 0xFFF44336;
inline constexpr quint32 kGuideGreen = 0xFF006400;  // the negotiation
inline constexpr quint32 kGuideTeal = 0xFF00695C;   // start, setup and relay notices

// What the box is made of, as the room knows it at a redraw.
struct GuideFacts {
    const GameState* state = nullptr;  // none before the first state
    int colour = 0;                    // 1 or 2 plays the game; anything else watches it
    bool calcMine = false;             // the count on the table is the member's
    bool resultVisible = false;        // the member may see the count or the proposal
    QString status;                    // the room's status line
    std::optional<QString> reopenNotice;
    bool reopenMyTurn = false;
    std::optional<QString> passNotice;
    qint64 sinceState = 0;             // whole seconds since the state arrived
    QString resultMessage;             // the finished game's sentence for this member
};

// The box is taller while the game negotiates its end.
int messageBoxHeight(bool negotiating);
QList<game_view_parts::GvMsgLine> messageLines(const GuideFacts& facts);

// The guidance of an endgame step (empty when none), and whether it concerns the member
// (shown red rather than green).
QString egGuidance(const EndgameSnapshot& record, int colour, bool calcMine, bool relayRec);
bool egGuideMine(const EndgameSnapshot& record, int colour, bool calcMine);
// While a proposal is being corrected.
QString egProposedCorrectingGuide(bool observer, int ownColour, std::optional<int> proposer);

}  // namespace realtime_game_screen
