#pragma once

#include "net/game/game_room_endgame.h"

#include <QWidget>

class MailGameScreenState;
class QVBoxLayout;

// The negotiation panel of the correspondence board: a white box with a thin dark border
// holding the present endgame step's side chips, buttons and grey notes. Hidden while the
// step shows nothing; rebuilt only when its controls or the side mode changed.
class MailEgPanel : public QWidget {
    Q_OBJECT
public:
    explicit MailEgPanel(MailGameScreenState& state, QWidget* parent = nullptr);

    void refresh();

private:
    MailGameScreenState& _state;
    QVBoxLayout* _column = nullptr;
    QWidget* _tools = nullptr;
    realtime_game_screen::EgControls _shown;
    bool _shownOwn = true;
    bool _built = false;
};
