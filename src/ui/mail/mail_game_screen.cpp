/*
 * Lays out and repaints the page of one correspondence game, while MailGameScreenState keeps the
 * game and decides what is allowed. Board presses and tool buttons call into the state; its
 * changed signal comes back to _render, which brings the board, the clocks and the panels up to
 * date, and boardChanged repaints the board alone. The panels sit in slots, and the _rebuild
 * methods remember what they last built and return early when nothing differs. _arrange then
 * places the board and the side column by hand from the size of _body. Once onClose has set
 * _closed, repaints are dropped.
 */
#include "ui/mail/mail_game_screen.h"

#include "messages/korvane_messages.h"
#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_game_panels.h"
#include "ui/dialogs/support_mail.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/game/confirm_countdown.h"
#include "ui/game/game_room_board.h"
#include "ui/game/game_view_parts.h"
#include "ui/game/strip_pair_layout.h"
#include "ui/mail/mail_board_parts.h"
#include "ui/mail/mail_game_info_panel.h"
#include "ui/mail/mail_pass_notice.h"
#include "ui/settings/open_settings_with_my_page.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

namespace {

constexpr int kMailGap = 4;
constexpr int kMailMargin = 8;
// Given both to the placeholder shown before the first snapshot and to the tab frame that takes
// its place, so the two are built with one height.
constexpr int kMailPlaceholderHeight = 232;
constexpr int kMailMessageHeight = 168;
constexpr quint32 kMailBoxBorder = 0xFF333333;
constexpr quint32 kMailSlate = 0xFF37474F;
constexpr quint32 kMailGreyBlue = 0xFF546E7A;
constexpr quint32 kMailNearBlack = 0xFF1C1C1C;
constexpr quint32 kMailSupportRed = 0xFF6D3540;
constexpr quint32 kMailStartGreen = 0xFF2E7D32;
constexpr quint32 kMailResignRed = 0xFF6D3540;

// A kit button named by its label, so that it can be found.
QPushButton* mailBtn(const QString& label, quint32 colour, std::function<void()> onPress = {})
{
    QPushButton* button = game_view_parts::gvBtn(label, colour, std::move(onPress));
    button->setObjectName(label);
    return button;
}

// The label itself is the key, here and in _toolAction: a renamed tool must be renamed in both, or
// it falls back to slate and loses its action.
quint32 mailToolColour(const QString& label)
{
    if (label == u"対局開始"_s)
        return kMailStartGreen;
    if (label == u"投了"_s)
        return kMailResignRed;
    return kMailSlate;
}

}  // namespace

// The order matters. The state comes first, as the title and the connections need it. All slots
// and both tab panels must exist before the parts are mounted, because setNegotiationTools renders
// and setAnticipationPanel arranges at once. The closing _render gives the page its first look,
// with the placeholder if there is no snapshot yet.
MailGameScreen::MailGameScreen(MailGameArgs args)
{
    // The state asks its questions through this function, so it needs no widget of its own to open
    // a dialog.
    auto dialog = [this](const confirm_actions::ConfirmAsk& ask) {
        return showConfirmCountdown(this, ask.seconds, ask.question, ask.atTop);
    };
    _state = std::make_unique<MailGameScreenState>(std::move(args), dialog);
    // The parameter has been moved from by now, so everything below reads the arguments the state
    // keeps.
    const MailGameArgs& a = _state->args();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new KvAppBar(korvane_messages::kvTitle(mail_game_core::mailBandTitle(a.colour, a.myName)), this);
    _voice = new QToolButton(bar);
    _voice->setToolTip(u"音声"_s);
    _voice->setAutoRaise(true);
    _voice->setIconSize(QSize(24, 24));
    // The flag is kept in the announcer alone; _render reads it back to choose the icon.
    connect(_voice, &QToolButton::clicked, this, [this] {
        _state->announcer().enabled = !_state->announcer().enabled;
        _render();
    });
    bar->addTrailing(_voice);
    auto* reload = new QToolButton(bar);
    reload->setText(u"⟳"_s);
    reload->setToolTip(u"最新の状態に更新"_s);
    reload->setAutoRaise(true);
    // A style sheet takes the button off the bar's palette: without its own ground the
    // pointer drew a light panel under the white glyph.
    reload->setStyleSheet(KvAppBar::flatButtonSheet(u"color: white; font-size: 20px;"_s));
    connect(reload, &QToolButton::clicked, this, [this] { (void)_state->_refresh(); });
    bar->addTrailing(reload);
    outer->addWidget(bar);

    _body = new QWidget(this);
    // The board and the side column stand in _body outside any layout, so its resizes have to be
    // caught here and passed to _arrange.
    _body->installEventFilter(this);
    outer->addWidget(_body, 1);

    _board = new GameRoomBoard(_body);
    MailGameScreenState* state = _state.get();
    connect(_board, &GameRoomBoard::pressed, state, &MailGameScreenState::pointerDown);
    connect(_board, &GameRoomBoard::moved, state, &MailGameScreenState::pointerMove);
    connect(_board, &GameRoomBoard::released, state, &MailGameScreenState::pointerUp);
    connect(_board, &GameRoomBoard::cancelled, state, &MailGameScreenState::pointerCancel);
    // As a child of the board the notice is placed in the board's own coordinates, which is why
    // _arrange starts its rectangle at (0, 0).
    _passNotice = new MailPassNotice(_board);
    connect(_passNotice, &MailPassNotice::tapped, state, &MailGameScreenState::_hidePassNotice);

    const game_view_parts::GvSideColumn side = game_view_parts::gvSideColumn(_body, kMailGap);
    _sideScroll = side.scroll;
    _column = side.column;
    _columnLayout = side.layout;

    _topSlot = game_view_parts::gvSlot(u"mailTopSlot"_s);
    _progressSlot = game_view_parts::gvSlot(u"mailProgressSlot"_s);
    _messageSlot = game_view_parts::gvSlot(u"mailMessageSlot"_s);
    _negSlot = game_view_parts::gvSlot(u"mailNegotiationSlot"_s);
    // An explicit hide stays in force when _orderColumn adds the slot to the column, so the empty
    // slot takes no room.
    _negSlot->hide();
    _toolSlot = game_view_parts::gvSlot(u"mailToolSlot"_s);
    _antSlot = game_view_parts::gvSlot(u"mailAnticipationSlot"_s);
    _antSlot->hide();
    _info = new MailGameInfoPanel;
    _conds = new MailGameCondPanel;

    connect(state, &MailGameScreenState::changed, this, [this] { _render(); });
    connect(state, &MailGameScreenState::boardChanged, this, [this] { _renderBoard(); });
    mountMailBoardParts(*this);
    _render();
}

// Qt deletes only panels that have a parent. The tab not chosen has none, and before the first
// snapshot neither panel has, so those are deleted by hand.
MailGameScreen::~MailGameScreen()
{
    // The tabs' panels may be out of the panel frame at this moment.
    for (QWidget* panel : {static_cast<QWidget*>(_info), static_cast<QWidget*>(_conds)})
        if (panel && !panel->parent())
            delete panel;
}

void MailGameScreen::onStart()
{
    _state->start();
}

// _closed is set first, so that a change reported while the state is being disposed of no longer
// repaints the page.
void MailGameScreen::onClose()
{
    _closed = true;
    _state->dispose();
}

bool MailGameScreen::allowsBack() const
{
    return _state->_backPopAllowed();
}

// Renders instead of only arranging: whether the slot shows depends on the state as well as on the
// tools, and _render weighs both.
void MailGameScreen::setNegotiationTools(QWidget* tools)
{
    game_view_parts::gvPutInSlot(_negSlot, tools);
    _render();
}

// Unlike the negotiation tools, this slot shows by the panel alone, so placing the column again is
// enough.
void MailGameScreen::setAnticipationPanel(QWidget* panel)
{
    game_view_parts::gvPutInSlot(_antSlot, panel);
    _antSlot->setVisible(panel != nullptr);
    _arrange();
}

QString MailGameScreen::progressText() const
{
    return _timerBox ? _timerBox->text() : QString();
}

// The state decides in one step whether the page may go and what it hands back: no leave keeps the
// page open, a row closes it with that draft, and a leave without a row closes it with no result.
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

// Repainting: everything on a change of the state, the board alone while a press is held.

void MailGameScreen::_render()
{
    if (_closed)
        return;
    const MailGameScreenState& s = *_state;
    _voice->setIcon(KvAppBar::speakerIcon(_state->announcer().enabled));
    _renderBoard();
    const std::optional<int> passColour = s.data().passNoticeColour;
    if (passColour)
        _passNotice->setColour(*passColour);
    _passNotice->setVisible(passColour.has_value());
    _rebuildTopPanel();
    // Comes before the strip is rebuilt: on the first pass _timerBox is still null and is skipped,
    // and the strip then makes it with the current text.
    _renderClocks();
    _rebuildProgressStrip();
    _rebuildMessageBox();
    _rebuildToolStrip();
    const bool negotiating = s._negotiating() && s.data().snapshot->endgame.has_value();
    const bool hasTools = _negSlot->layout()->count() > 0;
    // isHidden tells the slot's own flag, while isVisible would also be false as long as the page
    // itself is not on screen. The two sides being equal means the flag is the opposite of what is
    // wanted, so only then is it switched.
    if (_negSlot->isHidden() == (negotiating && hasTools))
        _negSlot->setVisible(negotiating && hasTools);
    _arrange();
}

void MailGameScreen::_renderBoard()
{
    if (_closed)
        return;
    const MailGameScreenState& s = *_state;
    // Read anew on each repaint, so a changed setting shows with the next one.
    const GameEnvSettings& env = gEnvSettings();
    GameRoomBoard::Scene scene;
    scene.view = s.boardView();
    scene.ghost = s.ghost();
    scene.ghostColor = s.args().colour;
    scene.ghostOpacity = s.ghostOpacity();
    scene.image = s._beauty();
    // Step and colour belong to the image and stay 0 without one.
    scene.imageStep = scene.image ? env.boardSize : 0;
    scene.imageColour = scene.image ? env.boardColor : 0;
    _board->setScene(scene);
    _board->updateOverlay();
}

// Updates texts in place, so that a running clock does not cost a rebuilt strip. Without a
// snapshot the two tab panels are left as they are, and only the strip's clock is written.
void MailGameScreen::_renderClocks()
{
    const MailGameScreenState& s = *_state;
    const MailGameScreenState::Data& d = s.data();
    if (d.snapshot) {
        const MailSnapshot& snap = *d.snapshot;
        MailGameInfoPanel::View view;
        view.centre = mail_game_core::mailRoomCenterLabel(s.args().roomKind);
        view.blackName = s._nameFor(1);
        view.whiteName = s._nameFor(2);
        // 0 stands for neither side, so no player is marked as being to move unless the game is
        // being played.
        view.toMove = s._playing() ? snap.turn : 0;
        view.rows = mail_game_panels::infoRows(snap, d.rankLabels, s._liveElapsed(1), s._liveElapsed(2), s._unlimited());
        _info->showView(view);
        _conds->showRows(mail_game_panels::condRows(snap, s._unlimited()));
    }
    if (_timerBox) {
        const QString text = s._progressTimer();
        if (_timerBox->text() != text)
            _timerBox->setText(text);
    }
}

// A tab chosen before the first snapshot is remembered in _topTab, though the placeholder stays;
// the frame opens on it when the snapshot comes.
void MailGameScreen::selectTopTab(int tab)
{
    if (_closed || tab == _topTab || tab < 0 || tab > 1)
        return;
    _topTab = tab;
    _render();
}

// _topBuilt starts at -2, which matches neither the placeholder's -1 nor a tab's 0 or 1, so the
// first call builds. Later calls build only when the tab changes or a snapshot comes or goes; the
// contents of the tabs are _renderClocks' work.
void MailGameScreen::_rebuildTopPanel()
{
    const bool hasSnapshot = _state->data().snapshot.has_value();
    const int built = hasSnapshot ? _topTab : -1;
    if (built == _topBuilt)
        return;
    _topBuilt = built;
    // The tabs' panels live on across the frames built around them.
    for (QWidget* panel : {static_cast<QWidget*>(_info), static_cast<QWidget*>(_conds)})
        if (panel->parent())
            panel->setParent(nullptr);
    if (!hasSnapshot) {
        game_view_parts::gvPutInSlot(_topSlot, game_view_parts::gvPlaceholderBox(kMailPlaceholderHeight, kMailBoxBorder));
        return;
    }
    QWidget* body = _topTab == 0 ? static_cast<QWidget*>(_info) : static_cast<QWidget*>(_conds);
    game_view_parts::gvPutInSlot(_topSlot, game_view_parts::gvTopPanelFrame(
                                _topTab, body, kMailPlaceholderHeight, [this](int tab) { selectTopTab(tab); },
                                {u"情報"_s, u"条件"_s}));
    // Taking a widget from its parent hides it, so the chosen panel has to be shown again. The
    // other one has no parent now and must stay hidden, or it would open as a window of its own.
    _info->setVisible(_topTab == 0);
    _conds->setVisible(_topTab == 1);
}

void MailGameScreen::_rebuildProgressStrip()
{
    const std::optional<MailSnapshot>& snap = _state->data().snapshot;
    // After 12 moves with side 1 to play the key is "12/1", and the strip is built again when
    // either number changes. The clock's text is not part of the key, because _renderClocks writes
    // it into the existing box.
    const QString key = snap ? u"%1/%2"_s.arg(snap->moves).arg(snap->turn) : u"-"_s;
    if (key == _progressKey && _timerBox)
        return;
    _progressKey = key;
    using namespace game_view_parts;
    // _timerBox is pointed at the new label before the slot's content is replaced, so
    // _renderClocks and progressText go on with the label on show.
    _timerBox = gvTimerBox(_state->_progressTimer());
    _timerBox->setObjectName(u"mailProgressClock"_s);
    const QList<QWidget*> lead{_timerBox, mailBtn(u"〒"_s, kMailSupportRed, [this] { _mailSupport(); }),
                               gvMoveNoBadge(snap ? snap->moves : 0, !snap || snap->turn == 1)};
    // 収納 and ↑↓ have nothing to do on this board.
    const QList<QWidget*> trailing{mailBtn(u"収納"_s, kMailGreyBlue), mailBtn(u"↑↓"_s, kMailGreyBlue),
                                   mailBtn(u"設定"_s, kMailNearBlack, [this] { _openSettings(); })};
    game_view_parts::gvPutInSlot(_progressSlot, stripPairRow(lead, trailing));
}

void MailGameScreen::_rebuildMessageBox()
{
    const QList<GvMsgLine> lines = _state->messageLines();
    // The flag is needed for the first call: an empty list of lines equals the empty _shownLines,
    // and the box would not be built at all.
    if (_messageBuilt && lines == _shownLines)
        return;
    _messageBuilt = true;
    _shownLines = lines;
    game_view_parts::gvPutInSlot(_messageSlot, game_view_parts::gvMessageBox(lines, kMailMessageHeight));
}

// The actions hold a bare pointer to the state, which the page owns together with the buttons. A
// label without a branch yields an empty function.
std::function<void()> MailGameScreen::_toolAction(const QString& label)
{
    MailGameScreenState* s = _state.get();
    if (label == u"対局開始"_s)
        return [s] { s->_start(); };
    if (label == u"パス"_s)
        return [s] { s->_doPass(); };
    if (label == u"裁定"_s)
        return [s] { s->_doArbitration(); };
    if (label == u"投了"_s)
        return [s] { s->_doResign(); };
    return {};
}

// Both the tools and the state of 終了 are compared, since either can change alone. A disabled tool
// keeps its place in the strip and its colour but is given an empty function, and so is 終了 while
// leaving is not allowed.
void MailGameScreen::_rebuildToolStrip()
{
    const QList<MailGameScreenState::Tool> tools = _state->_toolStrip();
    const bool exitOn = _state->_exitOn();
    if (_toolsBuilt && tools == _shownTools && exitOn == _exitShownOn)
        return;
    _toolsBuilt = true;
    _shownTools = tools;
    _exitShownOn = exitOn;
    using namespace game_view_parts;
    QList<QWidget*> buttons;
    for (const MailGameScreenState::Tool& tool : tools) {
        buttons.append(mailBtn(tool.label, mailToolColour(tool.label),
                               tool.enabled ? _toolAction(tool.label) : std::function<void()>()));
    }
    QPushButton* exit = mailBtn(u"終了"_s, kMailNearBlack, exitOn ? std::function<void()>([this] { _exit(); }) : nullptr);
    game_view_parts::gvPutInSlot(_toolSlot, gvToolStripRow(buttons, {exit}));
}

void MailGameScreen::_mailSupport()
{
    // The function tells whether this page is still open when support_mail asks later.
    support_mail::kvMailSupport(this, [this] { return !_closed; }, 2000);
}

void MailGameScreen::_openSettings()
{
    const QString& token = _state->args().token;
    // The arguments hold an empty string for no token, while the settings take an empty optional.
    openSettingsWithMyPage(this, token.isEmpty() ? std::nullopt : std::optional<QString>(token))
        .then(this, [this](const std::monostate&) {
            // The page may have been closed while the settings were open.
            if (_closed)
                return;
            // The board's look and the input lag may have changed.
            _render();
        });
}

// Layout.

bool MailGameScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only watched: it still goes on to the base class and to _body itself.
    if (watched == _body && event->type() == QEvent::Resize)
        _arrange();
    return KvPageOf<MailMoveDraft>::eventFilter(watched, event);
}

void MailGameScreen::_orderColumn()
{
    // Deleting a layout item leaves its widget alive, so the slots keep their contents and are
    // only put in a new order. The stretch goes as well and is added again at the end.
    while (QLayoutItem* item = _columnLayout->takeAt(0))
        delete item;
    const QList<QWidget*> wide{_topSlot, _progressSlot, _messageSlot, _negSlot, _toolSlot, _antSlot};
    const QList<QWidget*> vertical{_toolSlot, _negSlot, _messageSlot, _progressSlot, _topSlot, _antSlot};
    for (QWidget* part : _vertical ? vertical : wide)
        _columnLayout->addWidget(part);
    // The flexible space at the bottom of a side panel that does not scroll.
    _columnLayout->addStretch(1);
}

// Works out the layout from the size of _body. It runs after each render and each resize, so the
// column is reordered only when the layout or the scrolling changes, and board and notice are
// moved only when their rectangles differ.
void MailGameScreen::_arrange()
{
    const qreal w = _body->width();
    const qreal h = _body->height();
    const qreal innerW = w - 2 * kMailMargin;
    const qreal innerH = h - 2 * kMailMargin;
    const bool vertical = game_view_parts::gvUseVerticalLayout348(w);
    const bool scroll = vertical || game_view_parts::gvPanelNeedsScroll348(h);
    if (!_arranged || vertical != _vertical || scroll != _scroll) {
        _arranged = true;
        _vertical = vertical;
        _scroll = scroll;
        _orderColumn();
        _sideScroll->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // A panel that does not scroll takes the height it is given, its space at the bottom.
        _column->setSizePolicy(QSizePolicy::Preferred, scroll ? QSizePolicy::Minimum : QSizePolicy::Ignored);
    }
    QRect boardRect;
    if (!vertical) {
        // At a width of 1280 the side panel is 460.8 wide and the board floor(1264 - 460.8 - 8) =
        // 795. The board ends at 803 and the panel starts at round(811.2) = 811, one margin
        // further. Below about 833 the panel stays at 300, above about 1555 at 560.
        const qreal side = std::clamp(0.36 * w, 300.0, 560.0);
        const int boardWidth = std::max(0, int(std::floor(innerW - side - kMailMargin)));
        boardRect = QRect(kMailMargin, kMailMargin, boardWidth, std::max(0, int(innerH)));
        _sideScroll->setGeometry(int(std::round(w - kMailMargin - side)), kMailMargin, int(std::round(side)),
                                 std::max(0, int(innerH)));
    } else {
        // The board is a centred square and the panels take the height left under it. With a side
        // of 400 in a height of 800 they start at 8 + 400 + 4 = 412 and are 800 - 8 - 412 = 380
        // high; a window too low for that gives 0 and not a negative height.
        const int s = int(std::floor(game_view_parts::gvVerticalBoardSide348(innerW, innerH, /*extraBar=*/false)));
        boardRect = QRect(int((w - s) / 2), kMailMargin, s, s);
        const int top = kMailMargin + s + kMailGap;
        _sideScroll->setGeometry(kMailMargin, top, std::max(0, int(innerW)), std::max(0, int(h) - kMailMargin - top));
    }
    if (_board->geometry() != boardRect)
        _board->setGeometry(boardRect);
    const QRect noticeRect(QPoint(0, 0), boardRect.size());
    if (_passNotice->geometry() != noticeRect)
        _passNotice->setGeometry(noticeRect);
    _passNotice->raise();
}
