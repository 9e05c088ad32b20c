#include "ui/mail/mail_room_screen.h"

#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_dialog.h"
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

namespace {

QString roomHex(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QLabel* greyCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#757575;"));
    return label;
}

}  // namespace

MailRoomScreen::MailRoomScreen(MailRoomArgs args) : _args(std::move(args))
{
    if (_args.client)
        _args.client->setParent(this);
    _st = new MailRoomState(_args.client, _args.displayName, _args.room, _args.kinds, this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Title bar in the room's first colour, with the refresh icon and [戻る].
    _titleBar = new QWidget(this);
    _titleBar->setObjectName(QStringLiteral("mailTitleBar"));
    _titleBar->setAttribute(Qt::WA_StyledBackground);
    _titleBar->setFixedHeight(48);
    auto* bar = new QHBoxLayout(_titleBar);
    bar->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("コルヴァン － メール対局室"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:14pt;"));
    bar->addWidget(title, 1);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("mailRefresh"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("更新"));
    refresh->setStyleSheet(QStringLiteral("color:white;font-size:16pt;border:none;"));
    connect(refresh, &QToolButton::clicked, this, [this] { (void)_st->_refreshSilent(); });
    bar->addWidget(refresh);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("mailBack"));
    back->setText(QStringLiteral("戻る"));
    back->setStyleSheet(QStringLiteral("color:white;border:none;padding:0 8px;"));
    connect(back, &QToolButton::clicked, this, [this] { _leaveRoom(); });
    bar->addWidget(back);
    page->addWidget(_titleBar);

    // Body: at most 960 wide, centred, margin 8.
    auto* outer = new QHBoxLayout;
    outer->setContentsMargins(8, 8, 8, 8);
    auto* body = new QWidget(this);
    body->setMaximumWidth(960);
    outer->addWidget(body);
    page->addLayout(outer, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    _top = new QWidget(body);
    _topLayout = new QBoxLayout(QBoxLayout::LeftToRight, _top);
    _topLayout->setContentsMargins(0, 0, 0, 0);
    _memberPanel = new QWidget(_top);
    _memberPanel->setObjectName(QStringLiteral("mailMemberPanel"));
    _memberPanel->setAttribute(Qt::WA_StyledBackground);
    auto* member = new QHBoxLayout(_memberPanel);
    member->setContentsMargins(8, 6, 8, 6);
    _memberName = new QLabel;
    _memberName->setTextFormat(Qt::PlainText);
    member->addWidget(_memberName, 1);
    QPushButton* move = mail_room_panels::roomButton(QStringLiteral("別室移動"), 0xFF16325C, true);
    move->setObjectName(QStringLiteral("mailRoomMove"));
    connect(move, &QPushButton::clicked, this, [this] { _roomMove(); });
    member->addWidget(move);
    _stats = new MailStatsPanel(*_st, _top);
    column->addWidget(_top);

    _listPanel = new MailListPanel(*_st, body);
    column->addWidget(_listPanel, 20);

    // Not yet here: the message view, the right buttons and the compose panel.
    MailLeftButtons::Actions actions;
    _leftButtons = new MailLeftButtons(*_st, actions, body);
    column->addWidget(_leftButtons);

    _statusLine = new QLabel(body);
    _statusLine->setTextFormat(Qt::PlainText);
    _statusLine->setWordWrap(true);
    _statusLine->setStyleSheet(QStringLiteral("color:red;font-weight:bold;font-size:9.4pt;"));
    column->addWidget(_statusLine);

    connect(_st, &MailRoomState::changed, this, [this] { _render(); });
    _placeTop();
    _render();
}

MailRoomScreen::~MailRoomScreen() = default;

void MailRoomScreen::onStart()
{
    _st->initState();
    _render();
}

void MailRoomScreen::onClose()
{
    _st->dispose();
}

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

void MailRoomScreen::_placeTop()
{
    const bool vertical = game_view_parts::gvUseVerticalLayout348(width());
    _topLayout->removeWidget(_memberPanel);
    _topLayout->removeWidget(_stats);
    _topLayout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _topLayout->setSpacing(vertical ? 6 : 8);
    _topLayout->addWidget(_memberPanel, vertical ? 0 : 5);
    _topLayout->addWidget(_stats, vertical ? 0 : 6);
}

void MailRoomScreen::_render()
{
    const KvRoomColors& rc = _st->_rc();
    _titleBar->setStyleSheet(QStringLiteral("#mailTitleBar{background:%1;}").arg(roomHex(rc.titleBar)));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(rc.background));
    setPalette(pal);
    _memberPanel->setStyleSheet(QStringLiteral("#mailMemberPanel{background:%1;}").arg(roomHex(rc.infoPanel)));
    _memberName->setText(_st->_me + QStringLiteral("　") + _args.memberTypeLabel);
    _stats->refresh();
    _listPanel->refresh();
    _leftButtons->refresh();
    _statusLine->setText(_st->_status);
    _statusLine->setVisible(!_st->_status.isEmpty());
}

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
        entry->setChecked(_st->_kindTab == kind);
        entry->setEnabled(_st->_allowed.contains(kind));
        group->addButton(entry);
        connect(entry, &QRadioButton::clicked, dialog, [dialog, kind] { dialog->finish(kind); });
        entries->addWidget(entry);
    }
    dialog->setContent(content);
    dialog->open(this).then(this, [this](const std::optional<QString>& chosen) {
        if (chosen && isShown())
            _roomMoveChosen(*chosen);
    });
}

void MailRoomScreen::_roomMoveChosen(const QString& choice)
{
    if (mail_room_screen::mailKinds().contains(choice))
        return _st->_roomMoveToKind(choice);
    // Leaving asks first and saves the queue once the send-queue part is here.
    popWith(choice);
}

void MailRoomScreen::_toggleTrashBox()
{
    _st->_toggleTrashBox();
}

void MailRoomScreen::_leaveRoom()
{
    leaveNavigator();
}
