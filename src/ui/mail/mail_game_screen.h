#pragma once

#include "net/mail/mail_game_args.h"
#include "net/mail/mail_move_draft.h"
#include "ui/frame/kv_page.h"

#include <memory>

class MailGameScreenState;
class MailPlainBoard;
class QLabel;
class QPushButton;
class QToolButton;

// The board on which a seated member plays one correspondence game. Its state and
// operations are MailGameScreenState's; the page shows them: the title bar with the voice
// switch and the reload button, the board, the notice and message lines, and the buttons
// of the turn. It hands back to the mail room the move, pass or endgame proposal that did
// not take effect, and a back request closes it only while nothing would be lost.
class MailGameScreen : public KvPageOf<MailMoveDraft> {
    Q_OBJECT
public:
    explicit MailGameScreen(MailGameArgs args);
    ~MailGameScreen() override;

    MailGameScreenState& state() const { return *_state; }

protected:
    void onStart() override;
    void onClose() override;
    bool allowsBack() const override;

private:
    void _render();
    void _exit();

    std::unique_ptr<MailGameScreenState> _state;
    MailPlainBoard* _board = nullptr;
    QLabel* _notice = nullptr;
    QLabel* _message = nullptr;
    QToolButton* _voice = nullptr;
    QPushButton* _startButton = nullptr;
    QPushButton* _passButton = nullptr;
    QPushButton* _judgeButton = nullptr;
    QPushButton* _resignButton = nullptr;
    QPushButton* _exitButton = nullptr;
};
