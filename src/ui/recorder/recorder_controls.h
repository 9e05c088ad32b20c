#pragma once

#include "net/game/recorder_state.h"

#include <functional>

class QWidget;

// The controls under the recorder's message box, made anew from their values: the play
// buttons with the box of corrections, or the pending result's panel; none for the
// other states. A button calls `onPress` with what it does.
namespace recorder_controls {

QWidget* build(const recorder_screen::RecControls& controls,
               const std::function<void(recorder_screen::RecControl)>& onPress);

}  // namespace recorder_controls
