#pragma once

#include "net/game/game_room_endgame.h"

#include <functional>

class QWidget;

// The endgame controls for a player (the game room's and the correspondence board's): the
// side chips 自分方 and 相手方 (the latter only where the step allows it, with a grey note
// in joint marking) over a wrapping row of buttons, each in its own colour, and the
// step's grey notes. A button that may not be pressed is grey and does nothing.
// Answers null when the step shows nothing.
QWidget* negotiationTools(const realtime_game_screen::EgControls& controls, bool ownSide,
                          std::function<void(realtime_game_screen::EgAction)> onAction,
                          std::function<void(bool ownSide)> onSide);
