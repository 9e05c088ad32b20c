#pragma once

#include "util/ai/ai_live_321.h"

#include <QFrame>

// The thin bar under a watched game's progress strip: the win rates of both sides, black's
// or white's lead, a bar split by the win rate, and the move the judgement is for. It
// holds one value; the game room makes a new bar for every new value.
class AiLiveBar : public QFrame {
    Q_OBJECT
public:
    explicit AiLiveBar(const AiLive& live, QWidget* parent = nullptr);

    const AiLive& live() const { return _live; }

private:
    AiLive _live;
};
