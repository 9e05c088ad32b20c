#pragma once

#include "net/game/game_bounds.h"
#include "net/game/game_inbound.h"
#include "net/game/game_state.h"
#include "net/game/held_frames.h"
#include "net/game/kv_line_slot_322.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QWebSocket;

// The real-time game link of one game: one WebSocket to the game server carrying one JSON
// object per text frame, keyed by "type". It joins the game (as a player, an observer or
// the recorder), rejoins after a lost line on a schedule of 2, 3 and then 5 seconds, renews
// an expired token once through the shared re-login gate, reads every message into its
// fields and signals, and writes every action of the game room, the session and the
// recorder.
//
// The signals are the link's broadcast streams: listen with Qt::QueuedConnection. Only
// the current socket reaches them; a replaced or closed one is cut off first. Messages
// written while the current socket is still connecting wait for it and go out in order
// when it opens; they are dropped with that socket, and while the line is down.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    // Incoming messages beyond this size end the line (the socket refuses them).
    static constexpr quint64 kMaxMessageBytes = game_bounds::kMessageBytes;
    // What one turn of the loop reads from the socket at most: a whole message of the
    // greatest size fits.
    static constexpr qint64 kReadSliceBytes = qint64(kMaxMessageBytes) + 64 * 1024;
    // Messages waiting for a connecting socket beyond this count are dropped.
    static constexpr int kMaxWaiting = 64;
    static constexpr qint64 kJoinLimitMs = 10'000;
    static constexpr int kMaxReconnects = 60;

    explicit RealtimeClient(const QString& gameUrl, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // Posts "connecting", opens the socket and joins. The name and token are kept only
    // when non-empty (a token set before stays otherwise). Called once.
    void connect(const QString& gameId, int color, const QString& name = {}, const QString& token = {},
                 bool recorder = false);
    // The manual retry after a give-up: the count starts again and a new socket opens now.
    void retryNow();
    // Terminal: no further socket, message, reconnect or signal.
    void close();

    // The member's WebSocket token, set by the owner before connect (empty for none).
    void setToken(const QString& token);

    QString gameUrl() const { return _gameUrl; }
    QString gameId() const { return _gameId; }
    int color() const { return _color; }
    std::optional<QString> name() const { return _name; }
    std::optional<QString> token() const { return _token; }
    bool recorder() const { return _recorder; }
    bool closed() const { return _closed; }
    bool gameGone() const { return _gameGone; }
    bool joining() const { return _joining; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    std::optional<QString> lastServerEpoch() const { return _lastServerEpoch; }
    std::optional<QString> lastJoinToken() const { return _lastJoinToken; }
    bool holdRelay() const { return _holdRelay; }
    bool movesSync() const { return _movesSync; }

    // Kept from received messages.
    std::optional<QString> noGameError() const { return _noGameError; }
    bool seatDrop() const { return _seatDrop; }
    std::optional<QString> lastErrorCode() const { return _lastErrorCode; }
    std::optional<Json> lastAiLive() const { return _lastAiLive; }
    std::optional<int> arbitrationBy() const { return _arbitrationBy; }
    std::optional<QString> noResultEvent() const { return _noResultEvent; }
    bool noShowBoth() const { return _noShowBoth; }
    // Whether the chat is open during play and after it, as the last "joined" said.
    std::optional<bool> chatOkPlaying() const { return _chatOkPlaying; }
    std::optional<bool> chatOkFinished() const { return _chatOkFinished; }

    // Play, start and setup. Times are whole seconds.
    void sendMove(int x, int y, int elapsed);
    void sendPass(int confirmElapsed, int elapsed);
    void sendResign(int confirmElapsed, int elapsed);
    void sendArbitration(int confirmElapsed, int elapsed);
    void sendTimeout();
    // Only after a "joined" that allowed it.
    void requestMovesSync();
    void sendStartGame();
    void sendPlaceHandicap(int x, int y);
    void sendPlaceFixed();

    // Clock holds, only after a "joined" that allowed them; negative times go as 0.
    void sendHold(bool on, qint64 thinkMs = 0, qint64 capMs = 0);
    void sendConfirmHold(qint64 capMs, qint64 thinkMs);

    // "name" only when non-empty, "to" only when some recipient is named.
    void sendChat(const QString& text, const QString& name = {}, const QStringList& to = {});
    void sendNoResultOffer();
    void sendNoResultAccept();
    void sendNoResultDecline();

    // Endgame negotiation; `own` is the member's own side.
    void egDead(int x, int y, bool own);
    void egTeire(int x, int y, bool own);
    void egEraseDead(bool own);
    void egPropose();
    void egCorrect();
    void egSoloStart();
    void egConfirm();
    void egAssent();
    void egAdmit();
    void egStartCorrect();
    void egDenyCalc();
    void egRevise();
    void egReopen();
    void egDecline();

    // The recorder's entries.
    void recMove(int x, int y);
    void recFix(int x, int y);
    void recPass();
    void recConsider(int color, int step);
    void recResult(const QString& how, const std::optional<QString>& winner);
    void recEg(int as, const QString& action, std::optional<bool> own = {}, std::optional<int> x = {},
               std::optional<int> y = {});
    void recUndo();
    void recRestart();
    void recStart();
    void recUnstart();
    void recPause();
    void recUnpause();
    void recResume();
    void recBack();
    void recConfirm();

    // The move events of one "update" message: a whole list {"honpu"} or the moves of
    // "moves_since" when the link syncs moves, else the one move or pass of the event.
    static QList<Json> realtimeMoveEvents(const Json& message, bool movesSync);
    // The update reports that neither player came.
    static bool kvNoShowBothOf332(const Json& message);

signals:
    void states(const GameState& state);
    void errors(const QString& text);
    void moveEvents(const Json& event);
    // "connecting", "online", "reconnecting", "gave_up", "no_game"
    void status(const QString& status);
    void chat(const Json& line);
    void reviewInvites(const Json& invite);
    void aiLive(const Json& analysis);
    void holds(const Json& hold);

private:
    void _openAndJoin();
    void _sendJoin();
    void _send(const Json& message);
    void _flushWaiting();
    std::optional<QString> _joinTokenNow322() const;
    void _scheduleReconnect();
    void _onChannelDone();
    // Posts the unreachable text once for the current socket. Qt reports a refused open
    // after the socket's end, a broken line before it; either way the text goes first, so
    // the "reconnecting" that the end brings is the last word.
    void _onLineError();
    bool _rejoinFresh322();
    void _endGame(const QString& text, const std::optional<QString>& noGameError, bool seatDrop);

    void _onMessage(const QString& frame);
    void _onJoined(GameInbound& inbound);
    void _onNoGame(const Json& message);
    void _onUpdate(GameInbound& inbound);
    void _onError(const Json& message);
    // Posts the message's state when it reads; leaves it spent.
    void _emitState(GameInbound& inbound);
    static Json _moveNoOf319(const Json& message);

    QString _gameUrl;
    QPointer<QWebSocket> _channel;
    KvLineSlot322 _lineSlot;
    quint64 _line = 0;  // counts the sockets opened, so a late answer knows its own
    bool _lineErrorTold = false;  // the current socket's failure is posted
    HeldFrames _waiting{kMaxWaiting};  // written while the current socket connects
    SeenUpdate _seen;  // what the last update's reading saw, for the next
    QString _gameId;
    int _color = 1;
    std::optional<QString> _name;
    std::optional<QString> _token;
    bool _recorder = false;
    bool _closed = false;
    bool _gameGone = false;
    bool _joining = false;
    Timer _joinTimer;
    Timer _reconnectTimer;
    int _reconnectAttempts = 0;
    std::optional<QString> _lastServerEpoch;
    std::optional<QString> _lastJoinToken;
    bool _holdRelay = false;
    bool _movesSync = false;

    std::optional<QString> _noGameError;
    bool _seatDrop = false;
    std::optional<QString> _lastErrorCode;
    std::optional<Json> _lastAiLive;
    std::optional<int> _arbitrationBy;
    std::optional<QString> _noResultEvent;
    bool _noShowBoth = false;
    std::optional<bool> _chatOkPlaying;
    std::optional<bool> _chatOkFinished;
};
