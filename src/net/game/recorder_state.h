#pragma once

#include "engine/board_point.h"
#include "net/game/game_room_endgame.h"
#include "net/game/game_room_rules.h"
#include "net/game/game_state.h"
#include "util/game/game_view_rules.h"
#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the recorder's board shows, as values the screen draws: the side rows, the
// message box, the play controls with their corrections box, and the pending result.
namespace recorder_screen {

inline constexpr quint32 kRecRed = 0xFFC62828;
inline constexpr quint32 kRecBlue = 0xFF1565C0;
inline constexpr quint32 kRecDark = 0xFF212121;
inline constexpr quint32 kRecCream = 0xFFFFF4D6;
inline constexpr quint32 kRecWhite = 0xFFFFFFFF;

inline const QString kRecBlocked = QStringLiteral("記録係が替わった。この盤からは入力できない。［対局室へ戻る］。");
inline const QString kRecPregameHint = QStringLiteral("先に［開始］を押す（立会人の合図で）。");

// What a button of the recorder does when pressed.
enum class RecControl {
    start,
    pass,
    resume,
    pause,
    finish,         // the finish dialog
    unstart,
    unpause,        // cancels a mistaken pause, asking first after a long one
    undo,
    fixMode,        // 置き直す on or off
    considerMinusBlack,
    considerMinusWhite,
    considerPlusBlack,
    considerPlusWhite,
    confirm,        // the final confirmation
    redo,           // the finish dialog preset from the pending result
    back,
    restart,        // はじめから: the endgame back to the stop of play
    actBlack,       // いまの立場: acting for black
    actWhite,       // … for white
};

struct RecButton {
    RecControl control;
    QString label;
    bool enabled = false;

    friend bool operator==(const RecButton&, const RecButton&) = default;
};

// One side's row: its colour word, the player's name, its clock and consideration
// periods with the 考慮−1 button.
struct RecSideRow {
    int side = 1;
    QString colour;
    QString name;
    bool toMove = false;  // bold name and cream background: the side to move in a playing game
    QString clock;
    bool clockRed = false;
    int periods = 0;
    RecButton minus;

    friend bool operator==(const RecSideRow&, const RecSideRow&) = default;
};

// The box of corrections for mistaken presses.
struct RecFixBox {
    QString lead;
    QList<RecButton> buttons;  // the box's own buttons, then the two consideration plus buttons
    QString note;               // lines joined by line breaks

    friend bool operator==(const RecFixBox&, const RecFixBox&) = default;
};

// One endgame button of the acting side: what it sends as "action" and whether it may
// be pressed; `kind` names it for the game room's button row.
struct RecEgButton {
    QString label;
    QString action;
    bool enabled = true;
    realtime_game_screen::EgAction kind = realtime_game_screen::EgAction::none;

    friend bool operator==(const RecEgButton&, const RecEgButton&) = default;
};

// The controls under the message box.
struct RecControls {
    enum class Kind { none, play, pending, endgame };
    Kind kind = Kind::none;
    // Kind::play: the row of play buttons and the corrections box.
    QList<RecButton> row;
    RecFixBox fixBox;
    // Kind::pending: the result line and the lines under it, then its buttons.
    QString pendingResult;
    QStringList pendingNotes;
    QList<RecButton> pendingButtons;
    // Kind::endgame: the acting side and its side mode, the side-mode choices when they
    // may be used, its buttons (or the line telling it has none); `row` holds 終局 and
    // `fixBox` the corrections.
    int actAs = 1;
    bool ownSide = true;
    bool sideSwitch = false;
    QList<RecEgButton> egButtons;
    QString noAction;

    friend bool operator==(const RecControls&, const RecControls&) = default;
};

}  // namespace recorder_screen

// The recorder's board apart from any widget and any link: the last state the server
// sent and when it came, the last move's mark, the link's status, the error and hint
// texts, the replaced-recorder block and the 置き直す mode, with everything the screen
// derives from them. Each stream event goes through one routine here; RecorderRoom wires
// them to the link. Times are local wall-clock times of Clock::current().now().
class RecorderState {
public:
    // Before the first state: an empty board of this size.
    static constexpr int kDefaultSize = 19;

    RecorderState(std::optional<int> roomId, std::optional<QString> fallbackTitle);

    // A new state; true when the move list must be asked for again (the move number fell).
    bool _onState(const GameState& state, const QDateTime& now);
    // A move event: moves only the last-move mark.
    void _onMove(const Json& event);
    // An error text of the link, with the link's last error code.
    void _onError(const QString& text, const std::optional<QString>& code);
    void _setLinkStatus(const QString& status) { _linkStatus = status; }
    void _say(const QString& text) { _sayText = text; }
    // What the send gate clears before an operation goes out.
    void _clearForSend();
    void _setFixMode(bool on) { _fixMode = on; }
    // いまの立場: the side the recorder acts for in the endgame (1 or 2); the side mode
    // returns to 自分方 and the hint line goes.
    void _setActAs(int side);
    void _setOwnSide(bool own) { _ownSide = own; }

    const std::optional<GameState>& state() const { return _state; }
    QDateTime stateAt() const { return _stateAt; }
    QString linkStatus() const { return _linkStatus; }
    std::optional<QString> errorText() const { return _errorText; }
    std::optional<QString> sayText() const { return _sayText; }
    bool blocked() const { return _blocked; }
    int lastIndex() const { return _lastIndex; }
    bool fixMode() const { return _fixMode; }
    int lastMoveNo() const { return _lastMoveNo; }
    std::optional<int> roomId() const { return _roomId; }
    int actAs() const { return _actAs; }
    bool ownSide() const { return _ownSide; }
    QString autoKey() const { return _autoKey; }
    // The endgame of a state in the negotiation; null otherwise.
    const EndgameSnapshot* negotiation() const;

    // A side's remaining main time in whole seconds, `elapsedMs` after the state came.
    static qint64 _remainOf(const GameState& state, int side, qint64 elapsedMs);
    // The same for the last state at `now`; 0 without a state.
    qint64 remainOf(int side, const QDateTime& now) const;
    // Both sides' remaining seconds joined by "|"; empty without a state.
    QString clockKey(const QDateTime& now) const;
    // The seconds a pause has lasted at `now` (0 when the state does not tell).
    qint64 pausedSeconds(const QDateTime& now) const;

    // The panel's title: the state's event title, else the lobby's, else "—".
    QString eventTitle() const;
    // The status word beside the move number.
    QString statusWord() const;
    // The player's name, or the colour word when the state names none.
    QString _nameOf(int side) const;
    // Playing, and a result waits for the recorder's confirmation.
    bool playing() const;
    bool pending() const;

    // What the board shows.
    realtime_game_screen::BoardView boardView() const;
    recorder_screen::RecSideRow _sideRow(int side, const QDateTime& now) const;
    QList<game_view_parts::GvMsgLine> _lines(const QDateTime& now) const;
    recorder_screen::RecControls controls() const;
    // The final question before a result is recorded: in the event room the result goes
    // to the event series.
    QString confirmText() const;

private:
    recorder_screen::RecFixBox _fixBox(const QList<recorder_screen::RecButton>& buttons, const QString& note,
                                       const QString& lead, bool plusOk) const;
    QList<recorder_screen::RecButton> _playButtons() const;
    recorder_screen::RecControls _pendingPanel() const;
    recorder_screen::RecControls _egButtons(const EndgameSnapshot& eg) const;
    // The acting side follows the endgame by itself when its situation changes.
    void _autoAs();
    bool _live() const;
    int _size() const;

    std::optional<int> _roomId;
    std::optional<QString> _fallbackTitle;

    std::optional<GameState> _state;
    QDateTime _stateAt;
    QString _linkStatus = QStringLiteral("connecting");
    std::optional<QString> _errorText;
    std::optional<QString> _sayText;
    bool _blocked = false;
    int _lastIndex = -1;
    bool _fixMode = false;
    int _lastMoveNo = 0;
    int _actAs = 1;
    bool _ownSide = true;
    QString _autoKey;
};
