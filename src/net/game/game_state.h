#pragma once

#include "net/game/archived_moves.h"
#include "net/game/endgame_snapshot.h"
#include "net/game/player_info.h"
#include "net/game/presence_info.h"
#include "util/json/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The game server's record of one real-time game, read from the "state" object of the
// game link; a new state replaces the old one whole. Times are whole seconds unless the
// name ends in Ms. The board and every index list come as the server sent them: read a
// point through stoneAt, and check an index against the list it points into.
struct GameState {
    QList<int> board;  // size × size entries, index x + size × y; 0 empty, 1 black, 2 white
    int size = 9;
    int turn = 1;
    QString status = QStringLiteral("playing");  // setup, pregame, playing, negotiation, calculated, finished
    int capBlack = 0;
    int capWhite = 0;
    std::optional<Json> result;  // the result map of the finished game
    std::optional<EndgameSnapshot> endgame;
    int blackMain = 0;
    int whiteMain = 0;
    int blackPeriods = 0;
    int whitePeriods = 0;
    int periodSec = 0;
    int extraSec = 0;  // one thinking unit under "nhk"
    bool blackUnlimited = false;
    bool whiteUnlimited = false;
    int moveNo = 0;
    Json komi = 6;  // an integer or a real, as sent
    int handicap = 0;
    QString timeMethod = QStringLiteral("mochi");  // "mochi" or "nhk"
    std::optional<int> room;
    std::optional<Json> conds;
    std::optional<PlayerInfo> blackPlayer;
    std::optional<PlayerInfo> whitePlayer;
    std::optional<PresenceInfo> blackPresence;
    std::optional<PresenceInfo> whitePresence;
    QList<PlayerInfo> observers;
    QList<int> startPressed;
    std::optional<int> startRemain;
    std::optional<int> setupRemain;
    int repeatCount = 0;
    std::optional<int> noResultOffer;
    bool hasLate = false;
    std::optional<int> lateStartRemain;
    bool lateWaiting = false;
    std::optional<bool> startEnabled;
    std::optional<QString> startWhy;
    std::optional<int> startGraceRemain;
    std::optional<QString> eventTitle;
    ArchivedMoves archiveMoves;
    bool isRelay = false;
    bool relayPaused = false;
    std::optional<int> relayTurnElapsed;
    bool relayRec = false;
    int relayPeriodsMax = 0;
    QList<int> relayActors;
    std::optional<Json> relayRecPending;
    bool relayRecChecking = false;
    int relayReopens = 0;
    std::optional<qint64> relayBlackMainMs;
    std::optional<qint64> relayWhiteMainMs;
    std::optional<qint64> relayPausedMs;
    bool relayStopUndo = false;
    std::optional<int> relayLastPass;

    // None when the state is unreadable: no "board" list, a board entry that is not an
    // integer, or a strictly read key holding a value of another kind.
    static std::optional<GameState> fromJson(const Json& state);

    // The time method is "nhk": the conditions' "time_method" when they name one, else
    // the state's own.
    bool isNhk() const;
    // The conditions' non-empty text of "lesson_pro" (the teacher's side), else none.
    std::optional<QString> lessonPro() const;
    // The conditions' non-empty text of "review_stance", else none.
    std::optional<QString> reviewStance() const;

    // The stone at (x, y): 0 off the board and where the list is shorter than the size says.
    int stoneAt(int x, int y) const;
    // The entry at a flat index: 0 outside the list.
    int stoneAt(qint64 index) const;

    // The colour that passed last in a relay object: 1 or 2, else none.
    static std::optional<int> relayLastPassOf(const Json& relay);
};

// Reads a state member by member, in the order they come: what fromJson and the game
// link's one-pass reader share. The board, the archived moves and the observers may
// also come entry by entry, read as fromJson reads their entries.
class GameStateReading {
public:
    // The next member's key; false when the state had that key before, which the reading
    // cannot undo (only keys of the state count; others are ignored).
    bool key(std::string_view key);
    // Its value, whole.
    void value(const Json& value);
    // Or, after key("board"), its entries: none when one is not an integer.
    void board(std::optional<QList<int>> entries);
    // After key("archive_moves"), where each entry that is a list goes.
    ArchivedMoves& archivedMoves() { return _state.archiveMoves; }
    // After key("observers"), the entries that are objects, read as PlayerInfo.
    void observers(const QList<PlayerInfo>& observers);
    // None when the state is unreadable.
    std::optional<GameState> finish();

private:
    GameState _state;
    int _index = 0;     // of the present key
    quint64 _seen = 0;  // a bit for each key met
    bool _hasBoard = false;
    bool _readable = true;
};
