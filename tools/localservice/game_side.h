#pragma once

#include "localservice/game_table.h"
#include "localservice/member_book.h"
#include "util/async/clock.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWebSocketServer>

#include <array>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QWebSocket;

// How the games of one id are to go wrong, as tests script them.
struct GameFaults {
    int silentJoins = 0;                 // the next joins get no answer at all
    int needLoginJoins = 0;              // the next joins answer the need-login error
    qint64 lateMs = 0;                   // answers to this game's lines go out this late (program clock)
    std::optional<QString> noGame;       // joins answer "no_game" ("error" left out when empty)
    bool seatDrop = false;               // … with "seat_drop": true
    std::optional<QString> joinError;    // joins answer an "error" with this text
    int skipBatches = 0;                 // the next updates carry an empty "moves_since"
    int repeatBatches = 0;               // the next updates repeat the move before
    std::optional<QString> recRefusal;   // the recorder's next entry is refused with this text
};

// The game server of the local service: a WebSocket server on which members join games
// with a WebSocket token that the general API issued, as a player of their seat, as an
// observer or as the recorder. Moves are checked by the rules of play; chat goes to the
// game's lines, clock holds to the other lines when the game allows them, and every
// accepted action to every line as an "update" with the whole state. An endgame window
// that runs out (on the program's clock) goes on as the game's table says, as an update
// of its own; a player whose line stays lost for GameTable::kLineLossSec loses by it.
class GameSide : public QObject {
    Q_OBJECT
public:
    static constexpr quint64 kMaxMessageBytes = 1 << 20;

    explicit GameSide(MemberBook& members, QObject* parent = nullptr);
    ~GameSide() override;

    // The port listened on, 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);
    // "ws://host:port/game"; any path serves, but those handed off.
    QString url() const { return _url; }
    // Connections whose request path is `path` go to `take` (the study rooms' "/kentou").
    void handOff(const QString& path, std::function<void(QWebSocket*)> take) { _handOffs.insert(path, std::move(take)); }

    // A game between two seated members, under way at once, under `id` when given (and
    // free), else a fresh one; answers its id, empty when `id` is taken.
    QString createGame(const GameSetup& setup, const QString& id = {});
    // Added to the fresh ids that createGame makes (0 unless set).
    void setIdBase(qint64 base) { _idBase = base; }
    GameTable* table(const QString& gameId);
    // The server forgets a game: every line that joined it hears "no_game".
    void removeGame(const QString& gameId);
    GameFaults& faults(const QString& gameId) { return _faults[gameId]; }

    // Joins with this token answer the need-login error from now on.
    void expireToken(const QString& token) { _expired.insert(token); }
    // The epoch that "joined" reports (a restarted server has a new one).
    void setEpoch(qint64 epoch) { _epoch = epoch; }
    // Ends every line that joined the game, as a failing network would.
    void dropLines(const QString& gameId);
    // Ends the game with the loss of `colour` by a lost line, as the server does when
    // the player stays away too long; false when the game is gone or over.
    bool loseByLine(const QString& gameId, int colour);
    // A lesson's pupil gets `seconds` more main time; answers the refusal, if any.
    std::optional<QString> extendLesson(const QString& gameId, qint64 memberId, int seconds);
    // An event game's fixed start, `inSec` from now (GameTable::fixStart), told to its
    // lines at once; false when the game cannot take one.
    bool fixStart(const QString& gameId, int inSec);
    // Another member records the game from now on: the lines of the recorder before are
    // told, and their entries are refused from then on.
    void appointRecorder(const QString& gameId, qint64 memberId);
    // Sends a text frame as it is to every line that joined the game.
    void sendRaw(const QString& gameId, const QString& text);

    // A seat that no line holds, taken or left by the service itself (a scripted seat):
    // the player shows as present or gone, as a joined line would.
    void setSeatPresent(const QString& gameId, int colour, bool present);
    // A player's action sent by the service itself for colour 1 or 2, handled as if that
    // player's line had sent it (and not recorded among the received frames); answers
    // the refusal, if any.
    std::optional<QString> actFor(const QString& gameId, int colour, const Json& message);

    // The frames received for a game (its joins included), the newest last.
    QStringList received(const QString& gameId) const { return _received.value(gameId); }
    int joins(const QString& gameId) const { return _joins.value(gameId); }
    // Open lines that joined the game.
    int lines(const QString& gameId) const;

signals:
    // After every accepted action of a game, once its update went out.
    void updated(const QString& gameId);
    // A player of the game came to it or left it.
    void presenceChanged(const QString& gameId);
    // Once per game, when it has ended (before its last "updated").
    void ended(const QString& gameId);

private:
    struct Line {
        QString game;
        int colour = 0;  // 1 or 2 for a player, 0 for observers and the recorder
        bool joined = false;
        bool recorder = false;
        QString name;
        qint64 memberId = 0;
    };

    void _accept();
    void _onFrame(QWebSocket* socket, const QString& text);
    void _onJoin(QWebSocket* socket, const Json& message);
    void _onAction(QWebSocket* socket, const Line& line, const QString& type, const Json& message);
    void _onRecord(QWebSocket* socket, const Line& line, const Json& message);
    void _onGone(QWebSocket* socket);
    void _note(const QString& gameId, const QString& text);
    void _answer(QWebSocket* socket, const QString& gameId, const Json& message);
    void _broadcast(const QString& gameId, const Json& message, const QWebSocket* except = nullptr);
    // Tells the game's lines (but `except`) and presenceChanged's listeners that a player
    // came or left.
    void _sendPresence(const QString& gameId, const QWebSocket* except = nullptr);
    void _update(const QString& gameId, int by, const GameTable::Act& act);
    void _refreshObservers(const QString& gameId);
    void _armWindow(const QString& gameId);
    // The loss by a lost line of each player of the game whose line is lost, due when the
    // table says; cancelled when the line comes back.
    void _armLineLoss(const QString& gameId);
    // A game that has just ended counts in its players' results.
    void _countResult(const GameTable& game);

    MemberBook& _members;
    QWebSocketServer _server;
    QString _url;
    std::map<QString, std::unique_ptr<GameTable>> _tables;
    QHash<QString, GameFaults> _faults;
    QHash<QString, std::function<void(QWebSocket*)>> _handOffs;
    QHash<QWebSocket*, Line> _lines;
    QHash<QString, QStringList> _received;
    QHash<QString, int> _joins;
    QSet<QString> _expired;
    QSet<QString> _counted;  // ended games already in their players' results
    std::map<QString, std::pair<int, Timer>> _windows;  // the endgame window armed per game
    std::map<QString, std::array<Timer, 2>> _lineLosses;  // per game, black's and white's
    qint64 _epoch = 1;
    int _gamesMade = 0;
    qint64 _idBase = 0;
};
