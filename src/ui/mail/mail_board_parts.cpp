/*
 * Joins the board's page to its state by filling the state's hooks, setting its way to ask
 * questions, laying the move numbers over the board and handing two panels to the page. The
 * lambdas hold a bare pointer to the state, so the state has to outlive every call of them.
 */
#include "ui/mail/mail_board_parts.h"

#include "net/mail/mail_game_screen_state.h"
#include "ui/game/game_room_board.h"
#include "ui/mail/ant_number_painter.h"
#include "ui/mail/mail_ant_dialogs.h"
#include "ui/mail/mail_ant_panel.h"
#include "ui/mail/mail_eg_panel.h"
#include "ui/mail/mail_game_screen.h"

#include <QPainter>

void mountMailBoardParts(MailGameScreen& screen)
{
    MailGameScreenState* s = &screen.state();
    MailGameScreenState::Hooks& hooks = s->hooks();
    hooks.negTap = [s](Pt point, bool secondary) { s->_negTap(point, secondary); };
    hooks.antTap = [s](Pt point) { s->_antTap(point); };
    hooks.antBoard = [s] { return s->_antBoard().board; };
    hooks.endgameView = [s]() -> std::optional<realtime_game_screen::BoardView> {
        // No value means there is no endgame scene to draw.
        if (!s->_egBoardScene())
            return std::nullopt;
        realtime_game_screen::BoardView view;
        view.board = s->_egViewBoard();
        view.dead = s->_egViewDead();
        view.seki = s->_egViewSeki();
        view.inserted = s->_egViewInserted();
        return view;
    };
    hooks.endgameLines = [s] { return s->_egMsgLines(); };
    s->setAsk(mailAntAsk(&screen));

    GameRoomBoard* board = screen.board();
    GameRoomBoard::Overlay numbers;
    numbers.paint = [s](QPainter& painter, const GameRoomBoard& on) {
        const MailGameScreenState::Data& d = s->data();
        // The overlay stays mounted when the editor closes and then paints nothing.
        if (!d.antEditing)
            return;
        AntNumberPainter painted;
        painted.size = d.boardSize;
        painted.board = s->_antBoard().board;
        painted.line = d.currentLine;
        painted.selectedIndex = d.selectedIndex;
        const QRectF square = on.boardRect();
        // The numbers are painted from the origin, so the painter is moved to the corner of the
        // board's square; restore takes the shift back for whatever is painted next.
        painter.save();
        painter.translate(square.topLeft());
        painted.paint(painter, square.size());
        painter.restore();
    };
    board->setOverlay(numbers);
    // The overlay reads the state only when it paints, so each change has to ask for a repaint.
    // With the board as context the connection ends with it.
    QObject::connect(s, &MailGameScreenState::changed, board, [board] { board->updateOverlay(); });

    screen.setNegotiationTools(new MailEgPanel(*s));
    screen.setAnticipationPanel(new MailAntPanel(*s));
}
