#pragma once

#include "net/lobby/lobby_player.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class RoomLobbyScreen;
struct LobbyToolBarActions;
struct LobbyToolBarView;

// The commands of the lobby's tool bar and when each is open: seeking a game or
// challenging the selected members, stopping a seek, the match conditions (set and
// shown), watching and studying the selected games, and the play-request dialog. The
// settings and leaving the room are LobbyAccount's and LobbyLeave's.
class LobbyCommands : public QObject {
    Q_OBJECT
public:
    explicit LobbyCommands(RoomLobbyScreen& screen);

    LobbyToolBarActions actions();
    // The commands' open state from the lobby's state.
    void fillView(LobbyToolBarView& view) const;

    // "対局" and "取消".
    void _playCommand();
    void _playRequestDialog();
    QString _playRequestText() const;
    void _startChallengeSimul(const QList<LobbyPlayer>& members);
    void _startChallengeChain(const QList<LobbyPlayer>& members);
    // "表示" and "条件".
    void _showMyConds();
    void _openSetup();
    // "記録".
    void _openRecorder();
    // "棋譜": the record search over the lobby's own link.
    void _openKifuSearch();

    // The selected roster members in selection order (uids without a row skipped).
    QList<LobbyPlayer> _selPlayers() const;

    // The lobby's watching launcher: the games to add, and whether the board opens for a
    // study. "観戦" and "検討" stay closed without it.
    std::function<void(const QList<qint64>& games, bool study)> observeMulti;

private:
    bool _canPlayHere() const;
    bool _canObserveHere() const;
    bool _lessonProHere() const;
    bool _personalMatchOk() const;
    qsizetype _slotsInUse() const;
    qsizetype _watched() const;

    RoomLobbyScreen& _s;
};
