#pragma once

#include "ui/ai/ai_board_args.h"
#include "ui/ai/ai_board_screen_state.h"
#include "ui/frame/kv_page.h"

#include <QStringList>

class QLabel;
class KvMessageLine;

// Stands where the AI board will open: a plain page that lists what the board was
// handed (the token left out) and runs the board's job flow: it loads the game's AI home
// when it enters, shows the flow's message line and the watched job's status, asks the
// flow's confirmations in the dialog "AI検討", and stops the flow when it leaves.
class AiBoardStandIn : public KvPage {
    Q_OBJECT
public:
    explicit AiBoardStandIn(AiBoardArgs args, QWidget* parent = nullptr);

    const AiBoardArgs& args() const { return _args; }
    AiBoardScreenState& state() { return *_state; }
    // The rows shown, "label：value".
    static QStringList rowsOf(const AiBoardArgs& args);
    // The watched job's status line, empty while none is watched.
    QString statusLine() const;
    QString messageText() const;

protected:
    void onStart() override;
    void onClose() override;

private:
    Pending<bool> _ask(const QString& text);
    void _repaint();

    AiBoardArgs _args;
    AiBoardScreenState* _state;
    KvMessageLine* _message;
    QLabel* _status;
};
