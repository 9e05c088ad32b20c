#pragma once

#include "engine/sgf_reader.h"
#include "net/game/game_clock.h"
#include "net/game/game_state.h"
#include "net/game/lost_lines.h"
#include "util/async/pending.h"
#include "util/close/close_guard_346.h"
#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <variant>

class AnnounceService;
class RealtimeClient;

// One real-time game that the member plays (colour 1 or 2) or watches (any other
// colour). The session owns the game link and an announcement service, keeps the move
// list and the last state, notices lost and regained lines, keeps the recent chat, runs
// the clock of the turn under way, announces the stop of play and the result, words the
// result for the game room, and, for the players only, saves the finished game once in
// the download folder. While the member plays a game that is not over, it holds the
// window-close guard.
//
// The game room reads the session, sends moves and endgame actions through client(),
// and sets the three screen hooks that the clock reads. close() ends everything the
// session started; destroying an open session does the same.
class GameSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kChatKept = 100;
    static constexpr qint64 kSyncAskMs = 2000;

    // Connects at once.
    GameSession(const QString& gameId, bool kids, int color, const QString& myName, const QString& token,
                const QString& url, QObject* parent = nullptr);
    ~GameSession() override;

    // Once; later calls answer at once and do nothing.
    Pending<std::monostate> close();

    QString gameId() const { return _gameId; }
    bool kids() const { return _kids; }
    int color() const { return _color; }
    bool isPlayer() const { return _color == 1 || _color == 2; }
    QString myName() const { return _myName; }
    QString url() const { return _url; }

    RealtimeClient& client() const { return *_client; }
    AnnounceService& announce() const { return *_announce; }

    // The game record.
    const std::optional<GameState>& state() const { return _state; }
    // When that state arrived, on the scale of Clock::current().monotonicMs(): its clocks
    // and allowances are counted from then.
    std::optional<qint64> stateAt() const { return _stateAt; }
    // While that state has an endgame countdown: when its window opened, that is when the
    // first state of the window arrived (on the same scale). Later states of a window
    // repeat its full limit, so the game room counts from here.
    std::optional<qint64> egWindowAt() const { return _egWindowAt; }
    // The players' lost lines in that state, in the order the states told them: a room
    // opened later takes them as a room open all along did.
    const LostLines& lostLines() const { return _lostLines; }
    // The same list object for the session's whole life.
    const QList<SgfMove>& moves() const { return _moves; }
    const std::optional<QList<int>>& setupBoard() const { return _setupBoard; }
    std::optional<QDateTime> startedAt() const { return _startedAt; }
    // The chat's one copy, which the game room shows too.
    const QList<Json>& chatLog() const { return _chatLog; }
    // How many lines have left the front of the log since the session started: a line's
    // number, which stays with it while it is kept, is this plus its index.
    qint64 chatDropped() const { return _chatDropped; }
    bool finished() const;

    // The line.
    bool online() const { return _online; }
    bool noGame() const { return _noGame; }
    std::optional<qint64> outageStart() const { return _outageStart; }
    // The link gave up reconnecting and waits for a manual retry.
    bool gaveUp() const { return _gaveUp; }
    bool rejoined() const { return _rejoined; }

    // The session's own progress.
    bool started() const { return _started; }
    bool resultAnnounced() const { return _resultAnnounced; }
    bool autoSaved() const { return _autoSaved; }
    bool closed() const { return _closed; }
    std::optional<int> lastTurn() const { return _lastTurn; }
    std::optional<QString> lastStatus() const { return _lastStatus; }
    std::optional<qint64> lastSyncAsk() const { return _lastSyncAsk; }

    // The close guard's reason while the member plays a game that is not over.
    std::optional<CloseReason> closeReason346() const;
    static bool gameSessionPlaying346(bool closed, bool gone, bool isPlayer, const std::optional<QString>& status);

    void keepChat349(const Json& message);
    // "チャット削除" of a room: a room opened later for this game starts empty.
    void clearChatLog()
    {
        _chatDropped += _chatLog.size();
        _chatLog.clear();
    }
    void handleState(const GameState& state);
    void handleMoveEvent(const Json& event);
    void handleConnection(const QString& status);
    void applyHonpu(const Json& honpu);

    // The result sentence for this member, and the short result words.
    QString resultMessage(const Json& result) const;
    static QString winLabel(const std::optional<Json>& result);
    static QString mokuText(const Json& margin);
    bool _endedWithoutEndgame332() const;

    // The files of the auto-save: (base name, SGF text), the whole game first, then
    // white's and black's end figures or end positions.
    QList<QPair<QString, QString>> buildAutoSaveKifu(const GameState& state) const;

    // Hooks of the game room, read by the clock: the member's screen holds the clock; the
    // time the held stone went down; the time the open confirmation opened (both on the
    // scale of Clock::current().monotonicMs()).
    std::function<bool()> screenHolds;
    std::function<std::optional<qint64>()> penDownAt;
    std::function<std::optional<qint64>()> confirmOpenedAt;

    // The clock (see GameClock).
    const GameClock& clock() const { return _clock; }
    ClockView displayClock(int colour) const { return _clock.displayClock(colour); }
    int progressElapsedSec() const { return _clock.progressElapsedSec(); }
    qint64 thinkElapsedMs() const { return _clock.thinkElapsedMs(); }
    void markMoveSent(std::optional<qint64> at = std::nullopt);
    QString clockSecondKey() const { return _clock.clockSecondKey(); }
    void handleHold(const Json& hold);
    static qint64 remoteHoldCapMs(const Json& cap, bool confirm) { return GameClock::remoteHoldCapMs(cap, confirm); }
    static qint64 advanceTurnStartForOutage(qint64 turnStart, qint64 outageStart, qint64 now)
    {
        return GameClock::advanceTurnStartForOutage(turnStart, outageStart, now);
    }
    static std::optional<QString> relayNoticeText(const GameState& state) { return GameClock::relayNoticeText(state); }
    static QString relayMainText(const ClockView& view, bool paused) { return GameClock::relayMainText(view, paused); }

signals:
    // Notices for the game room; nothing after close().
    void info(const QString& text);

private:
    friend class GameClock;

    void notice(const QString& text);
    void tellMovesBeyondBound();
    void requestFullList();
    void checkAfterReconnection(std::optional<int> previousMoveNo);
    void followEgWindow(const GameState& state);
    void autoSave();
    void endAll();

    const QString _gameId;
    const bool _kids;
    const int _color;
    const QString _myName;
    const QString _token;
    const QString _url;

    RealtimeClient* _client;
    AnnounceService* _announce;
    std::array<QMetaObject::Connection, 6> _subscriptions;

    std::optional<GameState> _state;
    std::optional<qint64> _stateAt;
    QString _egWindowKey;
    std::optional<qint64> _egWindowAt;
    LostLines _lostLines;
    QList<SgfMove> _moves;
    std::optional<QList<int>> _setupBoard;
    std::optional<QDateTime> _startedAt;
    QList<Json> _chatLog;
    qint64 _chatDropped = 0;
    bool _movesBeyondBoundTold = false;

    bool _online = true;
    bool _noGame = false;
    std::optional<qint64> _outageStart;
    bool _gaveUp = false;
    bool _rejoined = false;

    bool _started = false;
    bool _resultAnnounced = false;
    bool _autoSaved = false;
    bool _closed = false;
    std::optional<int> _lastTurn;
    std::optional<QString> _lastStatus;
    std::optional<qint64> _lastSyncAsk;

    GameClock _clock;
};
