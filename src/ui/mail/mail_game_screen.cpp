#include "ui/mail/mail_game_screen.h"

#include "messages/korvane_messages.h"
#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_game_screen_state.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/game/confirm_countdown.h"
#include "ui/mail/mail_plain_board.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGameSidePanelWidth = 300;

QPushButton* gameToolButton(const QString& text, QWidget* parent, QLayout* row)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    row->addWidget(button);
    return button;
}

}  // namespace

MailGameScreen::MailGameScreen(MailGameArgs args)
{
    auto dialog = [this](const confirm_actions::ConfirmAsk& ask) {
        return showConfirmCountdown(this, ask.seconds, ask.question, ask.atTop);
    };
    _state = std::make_unique<MailGameScreenState>(std::move(args), dialog);
    const MailGameArgs& a = _state->args();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new KvAppBar(korvane_messages::kvTitle(mail_game_core::mailBandTitle(a.colour, a.myName)), this);
    _voice = new QToolButton(bar);
    _voice->setToolTip(u"音声"_s);
    _voice->setAutoRaise(true);
    _voice->setIconSize(QSize(24, 24));
    connect(_voice, &QToolButton::clicked, this, [this] {
        _state->announcer().enabled = !_state->announcer().enabled;
        _render();
    });
    bar->addTrailing(_voice);
    auto* reload = new QToolButton(bar);
    reload->setText(u"⟳"_s);
    reload->setToolTip(u"最新の状態に更新"_s);
    reload->setAutoRaise(true);
    reload->setStyleSheet(u"color: white; font-size: 20px;"_s);
    connect(reload, &QToolButton::clicked, this, [this] { (void)_state->_refresh(); });
    bar->addTrailing(reload);
    column->addWidget(bar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);
    _board = new MailPlainBoard(this);
    body->addWidget(_board, 1);
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    _notice = new QLabel(this);
    _notice->setObjectName(u"notice"_s);
    _notice->setWordWrap(true);
    _notice->setStyleSheet(u"color: #1565C0;"_s);
    _message = new QLabel(this);
    _message->setObjectName(u"message"_s);
    _message->setWordWrap(true);
    _message->setStyleSheet(u"color: #D32F2F; font-weight: bold;"_s);
    side->addWidget(_notice);
    side->addWidget(_message);
    auto* tools = new QHBoxLayout;
    _startButton = gameToolButton(u"対局開始"_s, this, tools);
    _passButton = gameToolButton(u"パス"_s, this, tools);
    _judgeButton = gameToolButton(u"裁定"_s, this, tools);
    _resignButton = gameToolButton(u"投了"_s, this, tools);
    _exitButton = gameToolButton(u"終了"_s, this, tools);
    connect(_startButton, &QPushButton::clicked, this, [this] { _state->_start(); });
    connect(_passButton, &QPushButton::clicked, this, [this] { _state->_doPass(); });
    connect(_judgeButton, &QPushButton::clicked, this, [this] { _state->_doArbitration(); });
    connect(_resignButton, &QPushButton::clicked, this, [this] { _state->_doResign(); });
    connect(_exitButton, &QPushButton::clicked, this, [this] { _exit(); });
    side->addLayout(tools);
    side->addStretch(1);
    auto* sideBox = new QWidget(this);
    sideBox->setFixedWidth(kGameSidePanelWidth);
    sideBox->setLayout(side);
    body->addWidget(sideBox);
    column->addLayout(body, 1);

    connect(_state.get(), &MailGameScreenState::changed, this, [this] { _render(); });
    _render();
}

MailGameScreen::~MailGameScreen() = default;

void MailGameScreen::onStart()
{
    _state->start();
}

void MailGameScreen::onClose()
{
    _state->dispose();
}

bool MailGameScreen::allowsBack() const
{
    return _state->_backPopAllowed();
}

void MailGameScreen::_exit()
{
    const MailGameScreenState::Exit exit = _state->_exitScreen();
    if (!exit.leave)
        return;
    if (exit.row)
        popWith(*exit.row);
    else
        leaveNavigator();
}

void MailGameScreen::_render()
{
    const MailGameScreenState& s = *_state;
    const MailGameScreenState::Data& d = s.data();
    _voice->setIcon(KvAppBar::speakerIcon(_state->announcer().enabled));
    _board->setPosition(d.boardSize, s.boardFigure(), d.lastMove);
    _notice->setText(d.notice);
    _notice->setVisible(!d.notice.isEmpty());
    _message->setText(d.message);
    const bool playing = s._playing();
    const bool needStart = s._needStart();
    _startButton->setVisible(needStart);
    for (QPushButton* action : {_passButton, _judgeButton, _resignButton})
        action->setVisible(playing && !needStart);
    _passButton->setEnabled(s._canAct());
    _resignButton->setEnabled(s._canAct());
    _judgeButton->setEnabled(s._canAct() && mail_game_core::mailJudgeSelectable(s.args().roomKind));
    _exitButton->setEnabled(s._exitOn());
}
