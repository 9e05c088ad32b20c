#pragma once

#include "engine/board_point.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class RealtimeClient;
struct EndgameSnapshot;
struct GameState;

// The endgame controls of the game room for a player: which block of buttons and side
// chips an endgame step shows, what each button sends and when it is enabled, and what
// a press on the board does during the endgame and during the handicap setup.
namespace realtime_game_screen {

inline const QString kEgOwnSideChip = QStringLiteral("自分方");
inline const QString kEgOppSideChip = QStringLiteral("相手方");
inline const QString kEgJointWarn = QStringLiteral("共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。");

// What a button of the endgame sends.
enum class EgAction { none, propose, correct, eraseDead, revise, soloStart, confirm, admit, assent, startCorrect,
                      denyCalc, reopen, decline };

struct EgButton {
    QString label;
    bool enabled = true;  // drawn grey without action when not
    EgAction action = EgAction::none;

    friend bool operator==(const EgButton&, const EgButton&) = default;
};

// The control block of an endgame step: the side chips (with the joint-scene note when the
// opponent's side may not be chosen) over a row of buttons and grey notes under them;
// nothing for other steps.
struct EgControls {
    bool sideRow = false;
    bool showJointWarn = false;
    bool oppAllowed = false;
    QList<EgButton> buttons;
    QMap<QString, quint32> colours;  // ARGB by the button's label; the kit's slate for the rest
    QStringList notes;

    bool empty() const { return !sideRow && buttons.isEmpty() && notes.isEmpty(); }
    friend bool operator==(const EgControls&, const EgControls&) = default;
};

// What a button of the endgame depends on besides its label, as the real-time room and the
// correspondence board each find it.
struct EgButtonState {
    bool correcting = false;        // 完了 sends the correction of the other side's proposal
    bool pressedDone = false;       // the member pressed 完了: 独自案作成 is grey
    bool calculated = false;        // the count stands: 否認 denies it, else starts the correction
    bool reopenEnabled = false;     // 再開 may be pressed
    bool declineEnabled = true;     // 拒否 may be pressed
};
// The button of `label` in that state; a label of no button is grey and does nothing.
EgButton egButtonOf(const QString& label, const EgButtonState& state);
// The action's name on the wire ("propose", "erase_dead", …); empty for none.
QString egActionName(EgAction action);

// The block for the player of `colour` (`calcMine`: the count on the table is the
// member's).
EgControls egControls(const EndgameSnapshot& record, int colour, bool calcMine);
// One labelled button: its action and whether it may be pressed now.
EgButton egButton(const QString& label, const EndgameSnapshot& record, int colour);
// The opponent's side (相手方) may be chosen.
bool oppModeAllowed(const EndgameSnapshot& record, int colour);
// Sends a button's message; ×印全消去 acts on the side chosen (`ownSide`).
void sendEgAction(RealtimeClient& client, EgAction action, bool ownSide);

// What a press on the board does: nothing, a status text, or a message to send.
struct BoardTap {
    enum class Kind { nothing, status, dead, teire, handicap };
    Kind kind = Kind::nothing;
    QString status;
    int x = -1;
    int y = -1;
    bool own = true;

    friend bool operator==(const BoardTap&, const BoardTap&) = default;
};

// A press during the endgame at `point` (none off the board); `secondary` inverts the
// side chosen. A watcher's mark goes out like a player's and the server refuses it.
BoardTap egTap(const GameState& state, int colour, bool ownSide, bool secondary, std::optional<Pt> point,
               bool calcMine);
// A press during the handicap setup: black places a stone on an empty point.
BoardTap setupTap(const GameState& state, int colour, std::optional<Pt> point);
// Sends what a press decided (nothing for a status text).
void sendTap(RealtimeClient& client, const BoardTap& tap);

}  // namespace realtime_game_screen
