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
// other states. A button calls `onPress` with what it does.
namespace recorder_controls {

QWidget* build(const recorder_screen::RecControls& controls,
               const std::function<void(recorder_screen::RecControl)>& onPress);

// A plain-text line of the recorder's panel, `points` large, in `colour` (the default
// text colour without one), wrapping unless told not to.
QLabel* label(const QString& text, qreal points, bool bold, std::optional<quint32> colour = std::nullopt,
              bool wrap = true);

}  // namespace recorder_controls
