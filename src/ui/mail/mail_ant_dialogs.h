#pragma once

#include "net/mail/mail_game_screen_state.h"

class QWidget;

// The anticipation editor's dialogs over the page of `context`: a title (none when
// empty), the text (dark red and bold when it warns) and the buttons in their order. A
// tap outside closes a dialog and counts as its first button.
MailGameScreenState::Ask mailAntAsk(QWidget* context);
