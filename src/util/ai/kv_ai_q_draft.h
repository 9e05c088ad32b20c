#pragma once

#include "util/json/json_fwd.h"

#include <QPoint>

// One question not yet sent: the position (moves played before it), the candidate line
// or -1, the move of that line (0 on the game's own line) and the questioned point.
struct KvAiQDraft {
    int t = 0;
    int line = -1;
    int k = 0;
    QPoint move;

    // {"t", "line", "k", "move": [x, y]}
    Json toJson() const;
    friend bool operator==(const KvAiQDraft&, const KvAiQDraft&) = default;
};
