#pragma once

#include "engine/board_point.h"
#include "util/json/json_fwd.h"

#include <QList>

// Anticipation lines: each the points [x, y] expected in turn after a move, a pass being
// (-1, -1).
using MailLines = QList<QList<Pt>>;

// The lines as the correspondence API and the stored queue carry them: [[[x, y], …], …].
Json mailLinesToJson(const MailLines& lines);
