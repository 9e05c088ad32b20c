#pragma once

#include "net/game/game_clock.h"
#include "net/game/game_state.h"
#include "net/game/lost_lines.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// What the game room knows of its game and its line, apart from any screen and any
// connection: the last state, the one-line status text, the notices of passes and
// reopened play, and the lost lines of both sides. Each state, line status and move
// event goes through one routine here; the room (GameRoom) wires them to the streams.
// Times are milliseconds of Clock::current().monotonicMs().
class GameRoomState {
public:
    static inline const QString kConnecting = QStringLiteral("接続中…");
    static inline const QString kReconnecting = QStringLiteral("再接続中…（対局は継続しています。そのままお待ちください）");
    static inline const QString kGaveUp =
        QStringLiteral("接続できませんでした。［再接続］で接続し直すか、［対局室へ戻る］で対局室へお戻り下さい。");
    static inline const QString kGameGone = QStringLiteral("この対局は終了しています。対局室へ戻ります。");
    static inline const QString kLineBack = QStringLiteral("通信が開通し、対局が復帰されました。");
    static inline const QString kReopenSnack = QStringLiteral(
        "対局が再開されました。前回の対局停止時点の局面から再開します。※対局再開では終局処理の駄目詰め・手入れは非公式着手のためすべて消去されます。");

    // `colour`: 1 black, 2 white, any other value an observer.
    explicit GameRoomState(int colour, const std::optional<QString>& opponentName = std::nullopt);

    int color() const { return _color; }
    bool isObserver() const { return _color != 1 && _color != 2; }
    bool playing() const { return _state && _state->status == u"playing"; }
    bool pregame() const { return _state && _state->status == u"pregame"; }
    bool setupPhase() const { return _state && _state->status == u"setup"; }
    bool negotiating() const
    {
        return _state && (_state->status == u"negotiation" || _state->status == u"calculated");
    }
    // Playing, the member's turn, and no late player awaited.
    bool myTurn() const { return playing() && _state->turn == _color && !_state->lateWaiting; }

    // The name of a side in `state`: its player name, else "貴方" for the member's own
    // side, else the opponent's name from the host, else "黒方" or "白方".
    QString nameFor(const GameState& state, int colour) const;
    // The same in the state shown.
    QString nameFor(int colour) const;

    // A session that already holds a state when the room opens (the member comes back to
    // the board): shown at once and counted from `arrivedAt`, the moment the session got
    // it, as if the room had been open all along. A line lost in it stands and is named
    // in the status line; the next state does not tell it again. `lines` are the state's
    // lost lines as the session saw them go: of two, the room names the one a room open
    // all along told last and runs the allowance of the one lost last.
    void adoptFirstState(const GameState& state, qint64 arrivedAt, const LostLines& lines);
    // A new state, after the no-result flow left `noResultNotice`: the line texts, the
    // notices and the fields that follow the state. True when play was just reopened
    // for a player (the room then shows the reopening notice).
    bool applyState(const GameState& state, qint64 now, const QString& noResultNotice = {});
    // A line status of the link; `noGameError` is the link's text of a game gone. True
    // when the room must redraw.
    bool applyConnection(const QString& status, const std::optional<QString>& noGameError, qint64 now);
    // A move event of the link. True when a notice changed.
    bool applyMoveEvent(const Json& event);

    // Whole seconds since the last state arrived (0 before it).
    qint64 elapsedSinceState(qint64 now) const;
    // Whole seconds a side has been away: the member's own side counts from the moment
    // its own line went down; any other from the last state.
    qint64 discElapsedFor(int colour, qint64 now) const;
    // The progress cell's text: a frozen confirmation's, the endgame countdown, the start
    // or setup countdown, the running turn or a lost side's allowance counting down.
    QString progressTimer(qint64 now, std::optional<qint64> turnStartAt, int progressElapsedSec) const;

    // One side's column of clock texts in the information panel.
    struct SideInfo {
        bool running = false;  // playing, and this side's turn
        bool warn = false;     // running in byo-yomi with 10 seconds or less left
        bool offline = false;  // away from the game (never in a finished game)
        QString mainText;
        QString byoText;
        QString periodsText;
        QString discText;      // the disconnection allowance
        QString capsText;
        QString thinkText;     // the thinking-time unit (NHK method)
        std::optional<quint32> nameColor;  // ARGB; none for the default
        // Under the name: "退席中" after the game for a side that left, "未着席" before a
        // side has taken its seat; empty otherwise.
        QString seatText;
        std::optional<quint32> seatColor;

        friend bool operator==(const SideInfo&, const SideInfo&) = default;
    };
    static constexpr quint32 kSideGrey = 0xFF9E9E9E;
    static constexpr quint32 kSideBlue = 0xFF2196F3;
    static constexpr quint32 kSideRed = 0xFFF44336;
    // `now` on the scale of the state's arrival, for the cells that count down from it.
    SideInfo sideInfo(int colour, const ClockView& view, qint64 now = 0) const;

    // The state.
    std::optional<GameState> _state;
    int _size = 9;
    QString _status = kConnecting;
    std::optional<qint64> _stateAt;
    std::optional<QString> _lastStatus;
    int _reopensSeen = 0;

    // The line.
    bool _gaveUp = false;
    bool _offline = false;
    std::optional<qint64> _offlineSince;
    bool _blackLost = false;
    bool _whiteLost = false;
    std::optional<int> _firstLost;

    // Notices of play.
    std::optional<QString> _passNotice;
    std::optional<QString> _reopenNotice;
    bool _reopenMyTurn = false;
    bool _ownSide = true;

    // The endgame countdown's seconds left (the room runs it).
    std::optional<int> _egLeft;

    // The open countdown confirmation: its opening moment on the member's turn and the
    // progress cell frozen then. The confirmations drive them.
    bool _confirmOpen = false;
    std::optional<qint64> _confirmOpenedAt;
    std::optional<QString> _confirmProgress;
    // The no-result offer is to be asked again after the line was down.
    bool _noResultRecheck = false;

private:
    QString _nameWithout(int colour) const;
    QString _lostText(const GameState& state, int colour) const;
    QString _lineText(const GameState& state, bool blackLost, bool whiteLost) const;
    // Takes the lost lines of a state that arrived; answers its line text, if any.
    QString _takeLines(const GameState& state);

    int _color;
    std::optional<QString> _opponentName;
};
