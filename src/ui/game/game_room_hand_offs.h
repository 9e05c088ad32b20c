#pragma once

#include "net/game/game_room_records.h"
#include "net/study/review_launch.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class GameRoom;
class QWidget;
struct GameState;
struct RealtimeGameArgs;

// What the game room hands to other screens: the record saved (保存), the replay (再生),
// the study (検討, and the study an invitation opens), and the record posted to the
// community board (投稿, 転送). It reads the room and its session and never changes the
// game; every page and dialog opens over `context`'s page. The screen keeps it while its
// room lives.
class GameRoomHandOffs : public QObject {
    Q_OBJECT
public:
    GameRoomHandOffs(GameRoom& room, const RealtimeGameArgs& args, QWidget* context);

    // The facts of the game for the rules of game_room_records, from `state`.
    game_room_records::GameFacts factsOf(const GameState& state) const;

    // `_saveKifu`: the save dialog of the state at the press.
    void _saveKifu(const GameState& state);
    // `_openReplay`: pushes the replay of the game.
    void _openReplay(const GameState& state);
    // `_openReview`: 検討 of the tool strip (game_room_records::reviewWay).
    void _openReview(const GameState& state);
    // `_pushReview`: opens the study; `_reviewOpen` lasts until its page closes.
    void _pushReview(const GameState& state, ReviewLaunch launch, const QString& phase, bool asInvitee = false);
    // `_showWebPost`: the whole community post.
    void _showWebPost(const GameState& state);

private:
    bool _shown() const;

    GameRoom& _room;
    const RealtimeGameArgs& _args;
    QPointer<QWidget> _context;
};
