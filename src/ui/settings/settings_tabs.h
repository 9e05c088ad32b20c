#pragma once

#include "ui/setup/setup_widgets.h"

class GameEnvSettings;
class QWidget;

// The contents of the settings screen's study (検討) and board (盤石) tabs, built from
// the working copy every time it changes; their controls change it only through `change`.
// Folded, every item puts its label above its controls.
namespace settings_tabs {

QWidget* studyTab(GameEnvSettings& s, bool folded, const SetupChange& change);
QWidget* boardTab(GameEnvSettings& s, bool folded, const SetupChange& change);

}  // namespace settings_tabs
