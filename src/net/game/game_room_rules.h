#pragma once

#include "engine/sgf_reader.h"
#include "net/game/endgame_snapshot.h"
#include "net/game/game_state.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The game room's rules that need no screen: its title, its time texts, what its board
// shows, and the endgame rules that decide which board that is.
namespace realtime_game_screen {

// Boards the room can show: a state's size outside these is held within them, so no
// size a server sends decides what the room allocates.
inline constexpr int kMinLines = 2;
inline constexpr int kMaxLines = 25;
int boardLinesOf(int size);
// A server's position laid out as `lines` × `lines` points: missing points empty,
// points beyond dropped, values other than a stone read as empty.
QList<int> roomPosition(const QList<int>& sent, int lines);

// The title-bar text of a board: "対局：名（黒番）" or "対局（黒番）" for a player (白番
// for white), "観戦：名" or "観戦" for an observer; an empty name counts as none.
QString blackBandTitle(int colour, const std::optional<QString>& myName);

// The game's title in the information panel: the event title, else the title of the
// state's room, else the host's room name with 対局室 written 対局, else "対局".
QString roomTitle(const GameState* state, const QString& roomName);

// Whole seconds as "mm:ss" (minutes may have three digits; negatives count as 0).
QString mmss(qint64 seconds);

// Which endgame result the member may see now: for "calculated" the member's own
// calculation, for "proposed" a proposal past the assent step (outside a correction),
// else the proposer's own; nothing in any other step.
bool egResultVisible(bool amProposer, bool assentRequired, bool assented, bool calcMine, bool correcting,
                     const QString& egState, bool observer);
// The calculation belongs to `colour`: a correction's to the side that asked for it,
// else to both sides unless a solo scene belongs to the other.
bool egCalcMine(const EndgameSnapshot& record, int colour);
// The proposal's board is shown while a proposal stands and is not being corrected.
bool egUseProposalBoard(bool correcting, const QString& egState);

// The endgame countdown of a state: the record's time limit while the game negotiates.
std::optional<int> egCountdownLimit(const GameState& state);
// The endgame window a countdown belongs to: the record's "window_key", else its step,
// scene, disagreements and correction flags; empty without a record.
QString egWindowKey(const std::optional<EndgameSnapshot>& record);
// A state with a countdown opens a new window unless a window is being counted
// (`counting`) and its key `countedKey` is the state's `key`: a later state of the same
// window keeps the count and its limit is not read again.
bool egOpensWindow(const QString& key, const QString& countedKey, bool counting);

// The state as the room keeps it: every point index of its endgame record (marks, the
// count's and the proposal's marks) on its board of boardLinesOf(size) lines; indexes
// off the board are dropped.
GameState roomStateOf(const GameState& state);

// What the board of the room shows: a position of exactly lines × lines points (0, 1 or
// 2), the last-move index (−1 for none) and the endgame marks, every index on the board.
struct BoardView {
    int lines = 9;
    QList<int> board;
    int lastIndex = -1;
    QSet<int> dead;
    QSet<int> inserted;
    QSet<int> seki;

    friend bool operator==(const BoardView&, const BoardView&) = default;
};

// The board of a state with an endgame: the count's finished board with its marks, the
// proposal's, or else the live position with the marks of the marking; no last move.
BoardView endgameFigure(const GameState& state, int lines, bool calcView, bool proposalView);
// The board of a state for the member of `colour`: the state's position, or the endgame
// count's or proposal's finished board with their marks once the member may see that
// result; all empty before the first state.
BoardView boardView(const std::optional<GameState>& state, int lines, const QList<SgfMove>& moves, int colour);
// The last move's point as an index when it stands on the board of the state; −1 for no
// state or move, a pass, a point off the board or a stone since captured.
int lastMoveIndex(const std::optional<GameState>& state, int lines, const QList<SgfMove>& moves);

}  // namespace realtime_game_screen
