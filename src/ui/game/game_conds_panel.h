#pragma once

#include "net/game/game_panel_rows.h"

#include <QList>
#include <QWidget>

class QGridLayout;
struct GameState;

// The "条件" tab of the game room: the game's match conditions as label and value lines,
// each label in grey in a column of 96 pixels. The lines are made again only when a text
// changed.
class GameCondsPanel : public QWidget {
    Q_OBJECT
public:
    explicit GameCondsPanel(QWidget* parent = nullptr);

    void showState(const GameState& state);
    const QList<realtime_game_screen::CondLine>& lines() const { return _lines; }

private:
    QGridLayout* _grid;
    QList<realtime_game_screen::CondLine> _lines;
    bool _built = false;
};
