#pragma once

// The board's arguments are a record of the correspondence line, so that the board's
// state there takes them too; the room includes them from here.
#include "net/mail/mail_game_args.h"
