/*
 * Builds the mail room's page and ties its panels to one shared MailRoomState. The constructor
 * makes the state first, then the title bar, the panels and the status line, and hands the panels
 * callbacks into the screen. Buttons act on the state or on the screen's own methods, and the
 * state's changed signal leads back to _render, which has the panels read the state anew. onStart
 * initialises the state and fills the panels; loading starts later, after the first paint. Leaving
 * for another room passes through a confirmation and a save of the queue before the page goes.
 */
#include "ui/mail/mail_room_screen.h"

#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_dialog.h"
#include "ui/mail/mail_compose_panel.h"
#include "ui/mail/mail_member_panel.h"
#include "ui/mail/mail_message_view.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/mail/mail_room_panels.h"
#include "ui/settings/temp_password_334.h"
#include "util/game/game_view_rules.h"
#include "util/rooms/korvane_rooms.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace {

// The body: at most this wide, centred, inside this margin.
constexpr int kMailRoomBodyMax = 960;
// Taken off both sides of the page, so _placeTop subtracts it twice to get the body's width.
constexpr int kMailRoomMargin = 8;

// Drops the alpha byte and pads to six hex digits, so a colour with a small red part keeps its
// leading zeros: 0xFF0A0B0C gives "#0a0b0c".
QString roomHex(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// The label is made without a parent; the layout it is added to must give it one, as the dialog's
// column does in _roomMove.
QLabel* greyCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#757575;"));
    return label;
}

}  // namespace

// The arguments are moved into _args at once, so everything below reads _args and not the emptied
// parameter.
MailRoomScreen::MailRoomScreen(MailRoomArgs args) : _args(std::move(args))
{
    // The client may be null. One that is given becomes the screen's child and is deleted with it.
    if (_args.client)
        _args.client->setParent(this);
    // Must exist before any widget is made: _paintTitleBar takes the room's colour from it, and
    // the panels keep a reference to it.
    _st = new MailRoomState(_args.client, _args.displayName, _args.room, _args.kinds, this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Title bar in the room's first colour, with the refresh icon and [戻る].
    _titleBar = new QWidget(this);
    // The sheet set in _paintTitleBar selects the bar by this name, so the two must agree. The
    // selector also keeps the background off the title and the buttons inside.
    _titleBar->setObjectName(QStringLiteral("mailTitleBar"));
    _titleBar->setAttribute(Qt::WA_StyledBackground);
    _titleBar->setFixedHeight(48);
    // Its colour before what it holds, which is then polished once, when first shown.
    _paintTitleBar();
    auto* bar = new QHBoxLayout(_titleBar);
    bar->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("コルヴァン － メール対局室"), _titleBar);
    title->setStyleSheet(QStringLiteral("color:white;font-size:14pt;"));
    bar->addWidget(title, 1);
    auto* refresh = new QToolButton(_titleBar);
    refresh->setObjectName(QStringLiteral("mailRefresh"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("更新"));
    refresh->setStyleSheet(QStringLiteral("color:white;font-size:16pt;border:none;"));
    connect(refresh, &QToolButton::clicked, this, [this] { (void)_st->_refreshSilent(); });
    bar->addWidget(refresh);
    auto* back = new QToolButton(_titleBar);
    back->setObjectName(QStringLiteral("mailBack"));
    back->setText(QStringLiteral("戻る"));
    back->setStyleSheet(QStringLiteral("color:white;border:none;padding:0 8px;"));
    bar->addWidget(back);
    page->addWidget(_titleBar);

    // Body: at most 960 wide, centred, margin 8.
    auto* outer = new QHBoxLayout;
    outer->setContentsMargins(kMailRoomMargin, kMailRoomMargin, kMailRoomMargin, kMailRoomMargin);
    auto* body = new QWidget(this);
    body->setMaximumWidth(kMailRoomBodyMax);
    outer->addWidget(body);
    page->addLayout(outer, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    _top = new QWidget(body);
    _topLayout = new QBoxLayout(QBoxLayout::LeftToRight, _top);
    _topLayout->setContentsMargins(0, 0, 0, 0);
    // This panel and the record panel are only made here; _placeTop, called at the end of the
    // constructor, puts them into the layout.
    _memberPanel = new MailMemberPanel(*_st, _args.memberTypeLabel, [this] { _roomMove(); }, _top);
    _stats = new MailStatsPanel(*_st, _top);
    column->addWidget(_top);

    _listPanel = new MailListPanel(*_st, body);
    // The factors 20 here and 30 for the bottom share the free height 2 to 3: of 500 spare pixels
    // the list gets about 200, as far as the size limits allow. _placeBottom changes the 30 while
    // the list is enlarged.
    column->addWidget(_listPanel, 20);

    // Bottom: left buttons over the message view, right buttons over the compose panel.
    _bottom = new QWidget(body);
    auto* halves = new QHBoxLayout(_bottom);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(8);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    MailLeftButtons::Actions actions;
    actions.showHelp = [this] { (void)_showHelp(); };
    actions.reply = [this] { _st->_reply(); };
    actions.applyForGame = [this] { (void)_applyForGame(); };
    actions.seekStatus = [this] { (void)_seekStatus(); };
    actions.designate = [this] { (void)_designate(); };
    _leftButtons = new MailLeftButtons(*_st, actions, _bottom);
    left->addWidget(_leftButtons);
    _messageView = new MailMessageView(*_st, [this] { _reportMail(); }, _bottom);
    left->addWidget(_messageView, 1);
    halves->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    using mail_room_screen::MailBarKey;
    MailRightButtons::Actions barActions;
    barActions.insert(MailBarKey::play, [this] { (void)_play(); });
    barActions.insert(MailBarKey::review, [this] { (void)_review(); });
    barActions.insert(MailBarKey::send, [this] { (void)_sendQueued(); });
    barActions.insert(MailBarKey::trash, [this] { _toggleTrashBox(); });
    barActions.insert(MailBarKey::conds, [this] { (void)_openConds(); });
    barActions.insert(MailBarKey::show, [this] { _showConds(); });
    barActions.insert(MailBarKey::leave, [this] { (void)_leaveToLogin(); });
    barActions.insert(MailBarKey::settings, [this] { (void)_openEnvSettings(); });
    barActions.insert(MailBarKey::home, [this] { (void)_openRukanoHome(); });
    _rightButtons = new MailRightButtons(*_st, barActions, [this](const QString& phrase) { _insertToBody(phrase); }, _bottom);
    right->addWidget(_rightButtons);
    _compose = new MailComposePanel(*_st, _bottom);
    right->addWidget(_compose, 1);
    halves->addLayout(right, 1);
    column->addWidget(_bottom, 30);

    _statusLine = new QLabel(body);
    // Status text is shown literally, so markup characters in a message are not read as rich text.
    _statusLine->setTextFormat(Qt::PlainText);
    _statusLine->setWordWrap(true);
    _statusLine->setStyleSheet(QStringLiteral("color:red;font-weight:bold;font-size:9.4pt;"));
    column->addWidget(_statusLine);

    // Connected only after the last panel is made, since _render touches them all.
    connect(_st, &MailRoomState::changed, this, [this] { _render(); });
    connect(back, &QToolButton::clicked, this, [this] { (void)_leaveRoom(); });
    _placeTop();
    // The panels are filled at the start, once the state holds the kind shown: filled here
    // too, the bars would be made twice before the room is first seen.
}

MailRoomScreen::~MailRoomScreen() = default;

// initState must come first, because _render shows what the state holds.
void MailRoomScreen::onStart()
{
    _st->initState();
    _render();
}

void MailRoomScreen::onClose()
{
    _st->dispose();
}

// _painted lets the first paint of the shown page, and no later one, start the follow-up work. The
// call is queued so that it runs from the event loop and not inside the paint, where opening a
// dialog or changing widgets would be out of place.
void MailRoomScreen::paintEvent(QPaintEvent* event)
{
    KvPage::paintEvent(event);
    if (_painted || !isShown())
        return;
    _painted = true;
    QMetaObject::invokeMethod(this, [this] { _afterFirstFrame(); }, Qt::QueuedConnection);
}

void MailRoomScreen::resizeEvent(QResizeEvent* event)
{
    KvPage::resizeEvent(event);
    _placeTop();
}

void MailRoomScreen::_afterFirstFrame()
{
    // The page may have been closed between the paint and this queued call.
    if (!isShown())
        return;
    // The password dialog and the queue's load run side by side.
    if (_args.mustChangePassword) {
        temp_password_334::askChangeTempPasswordViaLobby(
            this, _args.password, _args.wsToken,
            _args.lobbyAddress.isEmpty() ? myPageLobbyAddress() : _args.lobbyAddress)
            .then(this, [this](const std::optional<QString>& next) {
                if (next && isShown() && _args.onPasswordChanged)
                    _args.onPasswordChanged(*next);
            });
    }
    (void)_st->startLoading();
}

// Puts the member and record panels side by side or one above the other, by the body's width. A
// page 1000 wide gives min(984, 960) = 960, one 600 wide gives 584. Called by the constructor and
// on each resize.
void MailRoomScreen::_placeTop()
{
    // The width the body's column has.
    const int available = std::min(width() - 2 * kMailRoomMargin, kMailRoomBodyMax);
    const bool vertical = game_view_parts::gvUseVerticalLayout348(available);
    // Both panels are taken out and added again because addWidget sets the stretch with the place,
    // and adding a widget already there would leave two entries. On the first call they are not in
    // the layout yet and the removal does nothing.
    _topLayout->removeWidget(_memberPanel);
    _topLayout->removeWidget(_stats);
    _topLayout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _topLayout->setSpacing(vertical ? 6 : 8);
    // Side by side the widths go 5 to 6: of 960 less the gap of 8, about 433 and 519. Stacked, a
    // factor of 0 leaves each panel its own height.
    _topLayout->addWidget(_memberPanel, vertical ? 0 : 5);
    _topLayout->addWidget(_stats, vertical ? 0 : 6);
}

void MailRoomScreen::_placeBottom()
{
    // Enlarged, the list takes the free height: the bottom keeps only its button bars.
    const bool hidden = _st->_panelsHidden;
    _messageView->setVisible(!hidden);
    _compose->setVisible(!hidden);
    // The casts rely on the constructor: the body has a QVBoxLayout and _bottom a QHBoxLayout.
    // Changing either layout's type there means changing it here.
    auto* column = static_cast<QBoxLayout*>(_bottom->parentWidget()->layout());
    // With 0 for the bottom, the list's 20 is the only stretch left in the column, so spare height
    // goes to the list.
    column->setStretchFactor(_bottom, hidden ? 0 : 30);
    static_cast<QHBoxLayout*>(_bottom->layout())->setAlignment(hidden ? Qt::AlignTop : Qt::Alignment());
}

// Brings the whole page in line with the state, and runs on every changed signal, so steps that
// cost much are skipped when nothing differs.
void MailRoomScreen::_render()
{
    const KvRoomColors& rc = _st->_rc();
    _paintTitleBar();
    setAutoFillBackground(true);
    // A new palette goes to every widget of the page: only when the colour changed.
    if (palette().color(QPalette::Window) != QColor::fromRgba(rc.background)) {
        // Starts from the present palette so that only the window colour is replaced.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(rc.background));
        setPalette(pal);
    }
    _memberPanel->refresh();
    _stats->refresh();
    _listPanel->refresh();
    _leftButtons->refresh();
    _messageView->refresh();
    _rightButtons->refresh();
    _compose->refresh();
    _placeBottom();
    _statusLine->setText(_st->_status);
    // A hidden label takes no room in the column, so an empty status leaves no gap.
    _statusLine->setVisible(!_st->_status.isEmpty());
}

void MailRoomScreen::_paintTitleBar()
{
    mail_room_panels::restyle(_titleBar,
                              QStringLiteral("#mailTitleBar{background:%1;}").arg(roomHex(_st->_rc().titleBar)));
}

// Offers the net rooms and the mail kinds in one dialog. Either sort of entry ends it with a plain
// string, which _roomMoveChosen tells apart.
void MailRoomScreen::_roomMove()
{
    auto* dialog = new KvDialogOf<QString>(QStringLiteral("コルヴァン － 別室移動"), KvDialog::Outside::closes);
    auto* content = new QWidget;
    auto* entries = new QVBoxLayout(content);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(4);
    entries->addWidget(greyCaption(QStringLiteral("ネット対局室（移動＝退室して入室）")));
    for (const QString& room : {QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦"), QStringLiteral("公式対局室"),
                                QStringLiteral("ぽるめ対局室"), QStringLiteral("交遊対局室"), QStringLiteral("指導対局室"),
                                QStringLiteral("自由対局室")}) {
        // Only the label uses the display name; the dialog's result is the room's own name, which
        // goes on to popWith.
        auto* entry = new QPushButton(korvane_rooms::kvRoomDisplayName(room));
        entry->setObjectName(room);
        entry->setFlat(true);
        entry->setStyleSheet(QStringLiteral("text-align:left;padding:4px 8px;"));
        connect(entry, &QPushButton::clicked, dialog, [dialog, room] { dialog->finish(room); });
        entries->addWidget(entry);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    entries->addWidget(divider);
    entries->addWidget(greyCaption(QStringLiteral("メール対局")));
    auto* group = new QButtonGroup(content);
    for (const QString& kind : mail_room_screen::mailKinds()) {
        auto* entry = new QRadioButton(mail_room_screen::mailKindLabel(kind));
        entry->setObjectName(kind);
        // Ticking the present kind does not end the dialog, since the entry listens to clicked,
        // which setChecked does not emit.
        entry->setChecked(_st->_kindTab == kind);
        entry->setEnabled(_st->_allowed.contains(kind));
        group->addButton(entry);
        connect(entry, &QRadioButton::clicked, dialog, [dialog, kind] { dialog->finish(kind); });
        entries->addWidget(entry);
    }
    dialog->setContent(content);
    dialog->open(this).then(this, [this](const std::optional<QString>& chosen) {
        // No value means nothing was chosen. The page may also have gone while the dialog was
        // open.
        if (chosen && isShown())
            _roomMoveChosen(*chosen);
    });
}

// A mail kind is switched within this page, without confirmation. Any other string is a room: the
// user confirms, the queue is saved, and the page closes with the room's name as its result.
void MailRoomScreen::_roomMoveChosen(const QString& choice)
{
    if (mail_room_screen::mailKinds().contains(choice))
        return _st->_roomMoveToKind(choice);
    _confirmLeave()
        .flatMap(this,
                 [this](bool leave) {
                     // A refusal ends here as false, before the queue is saved.
                     if (!leave || !isShown())
                         return Pending<bool>::resolved(false);
                     // The save yields no value of its own; map turns it into true so that both
                     // branches give a Pending<bool>.
                     return _st->_saveQueueNow().map(this, [](const std::monostate&) { return true; });
                 })
        .then(this, [this, choice](bool leave) {
            if (leave && isShown())
                popWith(choice);
        });
}

// Does nothing while a send is running, so the box shown does not change under it.
void MailRoomScreen::_toggleTrashBox()
{
    if (!_st->_sending)
        _st->_toggleTrashBox();
}

// The returned Pending resolves on refusal as well as after leaving, so it tells that the attempt
// is over, not that the room was left.
Pending<std::monostate> MailRoomScreen::_leaveRoom()
{
    Promise<std::monostate> done;
    _confirmLeave().onDone(this, [this, done](const Outcome<bool>& leave) {
        // ok() is tested before value(), as a failed outcome has no answer to read; failure counts
        // as a refusal.
        if (!leave.ok() || !leave.value() || !isShown())
            return done.resolve({});
        // The outcome of the save is not looked at: a failed save does not keep the user in the
        // room.
        _st->_saveQueueNow().onDone(this, [this, done](const Outcome<std::monostate>&) {
            if (isShown())
                leaveNavigator();
            done.resolve({});
        });
    });
    return done.pending();
}
