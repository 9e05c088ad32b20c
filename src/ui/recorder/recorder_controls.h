#pragma once

#include "net/game/recorder_state.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

// The controls under the recorder's message box, made anew from their values: the play
// buttons with the box of corrections, or the pending result's panel; none for the
// other states; in the endgame the acting side's choices and buttons above 終局 and the
// corrections. A button calls `onPress` with what it does; an endgame button calls `onEg`
// with its kind, and the side-mode choices `onSide`.
namespace recorder_controls {

QWidget* build(const recorder_screen::RecControls& controls,
               const std::function<void(recorder_screen::RecControl)>& onPress,
               const std::function<void(realtime_game_screen::EgAction)>& onEg = {},
               const std::function<void(bool ownSide)>& onSide = {});

// A plain-text line of the recorder's panel, `points` large, in `colour` (the default
// text colour without one), wrapping unless told not to.
QLabel* label(const QString& text, qreal points, bool bold, std::optional<quint32> colour = std::nullopt,
              bool wrap = true);

}  // namespace recorder_controls
