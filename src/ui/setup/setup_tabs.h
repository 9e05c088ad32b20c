#pragma once

#include "ui/setup/setup_widgets.h"

class QWidget;
class SetupScreenState;

// The contents of the setup screen's tabs, built from the state every time it changes.
// Their handlers change the state only through `change`.
namespace setup_screen {

// 対局の基本条件: board sizes, absences (correspondence), time, handicap, interval.
QWidget* _basicTab(SetupScreenState& state, const SetupChange& change);

// １９路盤の条件, １３路盤の条件, ９路盤の条件: the record of that size.
QWidget* _boardTab(SetupScreenState& state, int size, const SetupChange& change);

}  // namespace setup_screen
