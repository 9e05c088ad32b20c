#pragma once

#include "ui/ai/ai_board_args.h"
#include "ui/frame/kv_page.h"

#include <QStringList>

// Stands where the AI board will open: a plain page that lists what the board was
// handed, the token left out, and nothing else.
class AiBoardStandIn : public KvPage {
    Q_OBJECT
public:
    explicit AiBoardStandIn(AiBoardArgs args, QWidget* parent = nullptr);

    const AiBoardArgs& args() const { return _args; }
    // The rows shown, "label：value".
    static QStringList rowsOf(const AiBoardArgs& args);

private:
    AiBoardArgs _args;
};
