#pragma once

#include "net/game/player_info.h"

#include <QList>
#include <QString>
#include <QStringList>

struct GameState;

// The texts of the game room's "条件" and "一覧" tabs, and the partners the members of a
// game pick for designated chat.
namespace realtime_game_screen {

// One line of the conditions panel: its label and its value.
struct CondLine {
    QString label;
    QString value;

    friend bool operator==(const CondLine&, const CondLine&) = default;
};

// The match conditions of the game as label and value lines; a value the conditions do
// not give as an integer shows "—".
QList<CondLine> condLines(const GameState& state);

// A sorted copy of the observers: by name (code units) for column 0, by rank number for
// any other column; descending reverses each comparison.
QList<PlayerInfo> sortObservers(const QList<PlayerInfo>& observers, int column, bool ascending);

// The label of an observer table's column with the sort mark: " ▲" ascending or " ▼"
// descending after the sort column's label.
QString observerHeader(int column, int sortColumn, bool ascending);

}  // namespace realtime_game_screen

// The observers a member has picked for designated chat in one game room, and whether
// designated chat is chosen. The observer list picks, the chat area reads and clears.
class GameChatDesignation {
public:
    const QStringList& names() const { return _designated; }
    bool designateMode() const { return _designateMode; }

    // A tap on an observer's row: the name is added, or removed when it was there; when
    // names remain afterwards, designated chat is chosen.
    void toggle(const QString& name);
    // "解除": the names go; the choice of designated chat stays.
    void clearNames() { _designated.clear(); }
    // "指定" and "全員" of the chat: "全員" also lets every name go.
    void setMode(bool designate);
    // A designated line arrived: designated chat is chosen, the names stay.
    void setModeOn() { _designateMode = true; }
    // A new state: the names no longer among the observers go.
    void keepObservers(const QList<PlayerInfo>& observers);

private:
    QStringList _designated;
    bool _designateMode = false;
};
