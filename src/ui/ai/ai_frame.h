#pragma once

#include "util/ai/kv_ai_game.h"
#include "util/ai/kv_ai_result.h"

#include <QList>
#include <QMap>

#include <optional>

// One candidate disc: its flat point x + size × y and its 1-based place in the list.
struct AiMark {
    int point = -1;
    int rank = 1;
    friend bool operator==(const AiMark&, const AiMark&) = default;
};

// What the AI board shows for the state it is read from: the move played next (crossed),
// the candidates drawn as discs, the index from which moves are numbered, the index of
// the move that carries the "？" (-1 none), and every move of the shown board from the
// game's first.
struct AiFrame {
    std::optional<KvAiMove> actual;
    QList<KvAiCand> marks;
    int base = 0;
    int focus = -1;
    QList<KvAiMove> moves;
};

// The board area's picture of a frame, every index already turned for the white view:
// the stones, the discs, the move numbers, the crossed point, the "？" point and the
// last-move dot (-1 each for none).
struct AiBoardPicture {
    int size = 19;
    QList<int> board;
    QList<AiMark> marks;
    QMap<int, int> numbers;
    int actual = -1;
    int focus = -1;
    int lastIndex = -1;
};
