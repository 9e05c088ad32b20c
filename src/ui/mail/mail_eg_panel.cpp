/*
 * Shows the negotiation controls of the current endgame step and passes presses back to the state.
 * Each `changed` signal leads to refresh(), which compares the new controls with those shown and
 * replaces the block only if they differ.
 */
#include "ui/mail/mail_eg_panel.h"

#include "net/mail/mail_game_screen_state.h"
#include "ui/game/negotiation_tools.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MailEgPanel::MailEgPanel(MailGameScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    setObjectName(u"egPanel"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(u"#egPanel { background: white; border: 1px solid #424242; }"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(6, 6, 6, 6);
    connect(&_state, &MailGameScreenState::changed, this, &MailEgPanel::refresh);
    refresh();
}

void MailEgPanel::refresh()
{
    const realtime_game_screen::EgControls controls = _state._negotiationControls();
    const bool own = _state.data().ownSide;
    // `_built` lets the first call through even when the controls equal the default-constructed
    // ones.
    if (_built && controls == _shown && own == _shownOwn)
        return;
    _built = true;
    _shown = controls;
    _shownOwn = own;
    // The old block may hold the button being pressed right now.
    if (_tools) {
        _tools->hide();
        _tools->deleteLater();
    }
    // The callbacks hold the state itself, not this panel, so the state has to outlive the
    // buttons.
    MailGameScreenState* s = &_state;
    _tools = negotiationTools(
        controls, own, [s](realtime_game_screen::EgAction action) { s->_egButton(action); },
        [s](bool ownSide) { s->_setSideMode(ownSide); });
    if (_tools) {
        _column->addWidget(_tools);
        _tools->show();
    }
    // No block for this step means no empty white box either.
    setVisible(_tools != nullptr);
}
