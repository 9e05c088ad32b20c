/*
 * Builds the login page and keeps its state: the account fields, the room choices, two guide
 * boxes, the message line and the buttons. The constructor makes the widgets before it calls the
 * methods that write to them, and the build methods store the ones needed later in members.
 * onStart() then asks for the stored credentials and the guide texts, whose answers arrive later
 * and touch the page only while it is shown. Filling in or typing a name also selects the room
 * remembered for it, until the member picks a room by hand. Signing in itself is left to
 * LoginFlow, which is given the whole page.
 */
#include "ui/login/login_screen.h"

#include "net/api/kv_relogin.h"
#include "net/api/server_addresses.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_brand.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_flow_layout.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/login/about_screen_324.h"
#include "ui/login/forgot_password_dialog.h"
#include "ui/login/kiyaku_button_314.h"
#include "ui/login/login_kit.h"
#include "ui/login/login_flow.h"
#include "ui/login/login_parts.h"
#include "util/app/autofill.h"
#include "util/app/build_identity.h"
#include "util/app/page_base.h"
#include "util/app/url_opener.h"
#include "util/close/app_close_stub.h"
#include "util/rooms/korvane_rooms.h"
#include "util/rooms/login_rooms.h"
#include "util/store/cred_store_stub.h"
#include "util/store/room_store_stub.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kLoginMaxWidth = 960;
// Compared with a row's own width, which is the content's less its two margins of 16: the rows
// stand side by side from a content width of 732.
constexpr int kLoginBreak = 700;
constexpr quint32 kLoginLineGreen = 0xFF2E7D32;
constexpr quint32 kLoginLineRed = 0xFFD32F2F;
constexpr quint32 kLoginNoticeGreen = 0xFF2E7D32;
constexpr quint32 kLoginErrorRed = 0xFFB71C1C;

// loginMsgIsNotice() recognises this text by comparing it whole, so it must be passed to
// setMessage() unchanged to be shown in green.
const QString kLoginRegisteredNotice = QStringLiteral(
    "ホームページの会員登録の画面を開きました。ご登録が済みましたら、お決めになった入室名とパスワードでお入りください。");

QLabel* loginLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    // Left to itself, a QLabel guesses from the text whether it is markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* loginDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    // A plain line frame is drawn in the WindowText colour, so this role is what makes the line
    // grey.
    p.setColor(QPalette::WindowText, QColor(0xD0, 0xD7, 0xDE));
    line->setPalette(p);
    return line;
}

LoginCard* loginWhiteCard()
{
    return new LoginCard(Qt::white, QColor(0xD0, 0xD7, 0xDE));
}

// Dots, not the style's own circles, in the password field.
class LoginBulletStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint's answer is a character code, here the bullet U+2022. Other hints go on to the
        // base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A white, dense field with black text, as on the dark account panel.
QLineEdit* loginAccountField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    QPalette p = field->palette();
    // Background and text are set as a pair: with just one of them, a dark desktop palette could
    // leave the field unreadable.
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    field->setPalette(p);
    field->setTextMargins(2, 0, 2, 0);
    return field;
}

// The page in the text of the licence agreement; nothing depends on the answer.
const QString kLoginEulaText = QStringLiteral(
    "コルヴァン　対局アプリ　使用許諾契約書\n\n"
    "この契約書は、コルヴァンの対局アプリ（以下「本アプリ」）をお使いになる方と、コルヴァンの運営者との間の約束です。"
    "本アプリをお使いになる前に、よくお読みください。\n\n"
    "第1条（使用の許諾）\n本アプリは、コルヴァンの会員が、コルヴァンの対局、観戦、検討、メール対局、指導碁などのサービスを"
    "受けるために、ご自分のコンピュータで使うことができます。\n\n"
    "第2条（禁止事項）\n本アプリを改変し、解析し、または本アプリをほかの方に貸し、売り、配ることはできません。"
    "本アプリを使って、サービスの運営を妨げることはできません。\n\n"
    "第3条（権利）\n本アプリとその説明の権利は、コルヴァンの運営者と、それぞれの部品の権利者にあります。"
    "本アプリが使っている部品の権利表示は、「このアプリについて」の画面からご覧になれます。\n\n"
    "第4条（保証の否認）\n本アプリは現状のままで提供されます。運営者は、本アプリに誤りがないこと、"
    "お使いの目的に合うことを保証しません。\n\n"
    "第5条（責任の制限）\n本アプリを使ったこと、または使えなかったことによって生じた損害について、"
    "運営者は、法令で定められた場合を除いて責任を負いません。\n\n"
    "第6条（会員規約）\nサービスのご利用には、この契約書のほか、コルヴァンの会員規約が適用されます。");

}  // namespace

// The mail address stays unset here, and mailBase() works it out when it is asked for.
LoginScreen::Addresses LoginScreen::Addresses::fromBuild()
{
    const QUrl base = kvPageBase();
    return {server_addresses::defaultApiUrl(base), server_addresses::defaultLobbyUrl(base),
            server_addresses::defaultGameUrl(base), std::nullopt};
}

// An address that was set wins, even an empty one; the default stands in only for an unset value.
QString LoginScreen::Addresses::mailBase() const
{
    return mail ? *mail : server_addresses::defaultMailUrl(kvPageBase());
}

LoginScreen::LoginScreen(Addresses addresses, QWidget* parent)
    : KvPage(parent), _addresses(std::move(addresses)), _selectedRoom(login_rooms::officialRoom()),
      _boxes(KvLoginBoxes::defaults())
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new KvAppBar(QStringLiteral("コルヴァン － ログイン"), this));

    auto* scroll = new QScrollArea(this);
    // The stage follows the width of the scroll area, so the content wraps to the window and
    // scrolls up and down alone.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* stage = new QWidget;
    auto* centred = new QHBoxLayout(stage);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(stage);
    content->setMaximumWidth(kLoginMaxWidth);
    // Texts without a size of their own are small ones.
    content->setFont(login_kit::pointFont(content->font(), login_kit::smallPoints));
    // The content, with stretch 1, takes the width first, up to its maximum of 960; the two empty
    // stretches share what is left. In a stage of 1200 that leaves 120 on each side.
    centred->addStretch(0);
    centred->addWidget(content, 1);
    centred->addStretch(0);
    scroll->setWidget(stage);
    page->addWidget(scroll, 1);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    column->addWidget(buildTitleBand());
    // The install offer of the web edition: the desktop program has nothing to install.
    column->addWidget(buildLineIndicator());

    // Made inside the page, so that its content is measured in the page's fonts from the
    // first (a row measures its content as it is filled).
    _mainBlock = new LoginBreakRow(kLoginBreak, content);
    // In a row of 928 pixels, two gaps of 12 leave 904, shared as 452, 226 and 226 unless a widget
    // needs more. Stacked, the guide blocks get at least 120 in height: a GuideBox asks just for
    // the room its scroll bar needs and would otherwise shrink to a strip.
    _mainBlock->addWidget(buildAccountPanel(), 2);
    _mainBlock->addWidget(buildGuideBlock(true), 1, 120);
    _mainBlock->addWidget(buildGuideBlock(false), 1, 120);
    column->addWidget(_mainBlock);

    _messageLine = loginLabel(QString());
    _messageLine->setWordWrap(true);
    // Selectable, because the messages about a page that did not open end in an address the member
    // is asked to open by hand.
    _messageLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _messageLine->setFont(login_kit::pointFont(font(), login_kit::largePoints));
    // A hidden widget takes no room in the column, so there is no gap until setMessage() has
    // something to show.
    _messageLine->hide();
    column->addWidget(_messageLine);

    column->addWidget(buildRoomPanel());

    _eulaButton = new QPushButton(login_kit::documentIcon(palette().color(QPalette::Highlight)),
                                  QStringLiteral("使用許諾契約書の同意"));
    kv_theme::makeText(_eulaButton);
    connect(_eulaButton, &QPushButton::clicked, this, &LoginScreen::showEula);
    auto* eulaRow = new QHBoxLayout;
    eulaRow->addWidget(_eulaButton);
    eulaRow->addStretch(1);
    column->addLayout(eulaRow);
    column->addWidget(loginDivider());
    column->addStretch(1);

    // Puts the default texts in place, which remain if the fetch in onStart() brings nothing.
    showBoxes(_boxes);
    setSelectedRoom(_selectedRoom);
    refreshBusy();
}

LoginScreen::~LoginScreen() = default;

QWidget* LoginScreen::buildTitleBand()
{
    QLabel* logo = nullptr;
    const QPixmap picture = kv_brand::logo(devicePixelRatioF());
    // Without a picture the name in bold 28 point takes its place. Both carry the same object
    // name, so a search for the logo finds whichever was made.
    if (!picture.isNull()) {
        logo = new QLabel;
        logo->setObjectName(QStringLiteral("logo"));
        logo->setPixmap(picture);
        logo->setFixedHeight(64);
    } else {
        logo = loginLabel(QStringLiteral("コルヴァン"));
        logo->setObjectName(QStringLiteral("logo"));
        logo->setFont(login_kit::pointFont(font(), 28, true));
    }
    auto* version = loginLabel(kvVersionLabel());
    version->setObjectName(QStringLiteral("versionLabel"));
    _titleBand = new QWidget;
    _titleBand->setObjectName(QStringLiteral("titleBand"));
    kv_theme::paintAsAppBar(_titleBand);
    // One cell: the logo in the middle of the band, the label at its right end.
    auto* grid = new QGridLayout(_titleBand);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(logo, 0, 0, Qt::AlignCenter);
    grid->addWidget(version, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    return _titleBand;
}

QWidget* LoginScreen::buildLineIndicator()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _lineDot = new LoginDot;
    _lineText = loginLabel(QString());
    _lineText->setFont(login_kit::pointFont(font(), login_kit::bodyPoints));
    layout->addWidget(_lineDot);
    layout->addWidget(_lineText);
    layout->addStretch(1);
    // Gives the dot its colour and the label its text, so it has to come after both are made.
    setLineNormal(_lineNormal);
    return row;
}

// The panel's parent is _mainBlock, so the constructor must have made that row before it calls
// this.
QWidget* LoginScreen::buildAccountPanel()
{
    const QColor light(0xEC, 0xEF, 0xF1);
    // Each part is made in its parent: a text field lays out its text as it is made.
    auto* panel = new LoginCard(QColor(0x26, 0x32, 0x38), std::nullopt, _mainBlock);
    // Children without colours of their own inherit this palette: the labels and the check box
    // turn light, while the two fields have set their own background and text.
    QPalette lightText = panel->palette();
    lightText.setColor(QPalette::WindowText, light);
    panel->setPalette(lightText);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(16, 14, 16, 12);
    outer->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    // One autofill group of the two fields.
    auto* group = new QWidget(panel);
    group->setProperty("kvAutofillGroup", true);
    group->setLayout(fields);
    _nameField = loginAccountField(group);
    _nameField->setProperty(autofill::hintProperty, QString::fromLatin1(autofill::hintUsername));
    _passwordField = loginAccountField(group);
    _passwordField->setEchoMode(QLineEdit::Password);
    auto* bullets = new LoginBulletStyle;
    // setStyle() does not take the style over. As a child of the field, it is deleted together
    // with it.
    bullets->setParent(_passwordField);
    _passwordField->setStyle(bullets);
    _passwordField->setProperty(autofill::hintProperty, QString::fromLatin1(autofill::hintPassword));
    auto* nameLabel = loginLabel(QStringLiteral("入室名"));
    auto* passwordLabel = loginLabel(QStringLiteral("パスワード"));
    nameLabel->setBuddy(_nameField);
    passwordLabel->setBuddy(_passwordField);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(_nameField, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(_passwordField, 1, 1);
    fields->setColumnMinimumWidth(0, 76);
    fields->setColumnStretch(1, 1);
    top->addWidget(group, 1);

    const QColor seed = QColor::fromRgba(kv_theme::seedColour);
    _enterButton = new LoginButton(QStringLiteral("入室"), LoginButton::Look::filled, Qt::white, seed);
    _enterButton->setFont(login_kit::pointFont(font(), login_kit::largePoints, true));
    // The fixed size overrides the button's own wish, so the short text shown while busy does not
    // move the fields beside it.
    _enterButton->setFixedSize(76, 56);
    _quitButton = new LoginButton(QStringLiteral("終了"), LoginButton::Look::outlined, light);
    _quitButton->setFont(login_kit::pointFont(font(), login_kit::largePoints));
    _quitButton->setFixedSize(76, 56);
    top->addWidget(_enterButton, 0, Qt::AlignTop);
    top->addWidget(_quitButton, 0, Qt::AlignTop);
    outer->addLayout(top);

    auto* under = new QHBoxLayout;
    under->setSpacing(12);
    _rememberBox = new QCheckBox(QStringLiteral("保存"));
    _registerButton =
        new LoginButton(QStringLiteral("会員登録"), LoginButton::Look::filled, QColor(0x0D, 0x3A, 0x66), QColor(0xCF, 0xE0, 0xF3));
    _forgotButton = new LoginButton(QStringLiteral("パスワードを忘れた方"), LoginButton::Look::outlined, light);
    under->addWidget(_rememberBox);
    under->addWidget(_registerButton);
    under->addStretch(1);
    under->addWidget(_forgotButton);
    outer->addLayout(under);
    outer->addStretch(1);

    connect(_enterButton, &QPushButton::clicked, this, &LoginScreen::enter);
    connect(_passwordField, &QLineEdit::returnPressed, this, &LoginScreen::enter);
    connect(_quitButton, &QPushButton::clicked, this, [] { app_close_stub::closeApp(); });
    connect(_registerButton, &QPushButton::clicked, this, &LoginScreen::openRegisterPage);
    connect(_forgotButton, &QPushButton::clicked, this, &LoginScreen::showForgotPassword);
    return panel;
}

// Leaves its box in _leftBox or _rightBox. It must have run with both values before showBoxes(),
// which fills the two.
QWidget* LoginScreen::buildGuideBlock(bool first)
{
    auto* card = loginWhiteCard();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    if (first) {
        auto* title = loginLabel(QStringLiteral("案内"));
        title->setFont(login_kit::pointFont(font(), login_kit::largePoints, true));
        heading->addWidget(title);
        heading->addStretch(1);
        heading->addWidget(new KvKiyakuButton(login_kit::bodyPoints));
    } else {
        heading->addWidget(new KvAboutButton(login_kit::bodyPoints));
        heading->addStretch(1);
    }
    column->addLayout(heading);
    auto* box = new GuideBox;
    // The box passes on the links of its lines, including lines set later, so one connection is
    // enough.
    connect(box, &GuideBox::linkActivated, this, &LoginScreen::openBoxLink);
    column->addWidget(box, 1);
    (first ? _leftBox : _rightBox) = box;
    return card;
}

QWidget* LoginScreen::buildRoomPanel()
{
    // buildRoomCard() adds its buttons to this group, so the group comes first. One exclusive
    // group over all the cards keeps a single room chosen on the whole page, although the buttons
    // have different parents.
    _roomGroup = new QButtonGroup(this);
    _roomGroup->setExclusive(true);
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _roomTop = new LoginBreakRow(kLoginBreak);
    _roomTop->addWidget(buildRoomCard(QStringLiteral("スマホ特化対局"),
                                      {QStringLiteral("ぽるめ対局室"), QStringLiteral("ルカノランキング戦")}),
                        1);
    _roomTop->addWidget(buildRoomCard(QStringLiteral("プロ対局室"),
                                      {QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦")}),
                        1);
    column->addWidget(_roomTop);
    column->addWidget(buildRoomCard(QStringLiteral("ネット対局"),
                                    {QStringLiteral("公式対局室"), QStringLiteral("交遊対局室"),
                                     QStringLiteral("自由対局室"), QStringLiteral("指導対局室")}));
    column->addWidget(buildRoomCard(QStringLiteral("メール対局"),
                                    {QStringLiteral("交遊メール対局"), QStringLiteral("自由メール対局")}));
    return panel;
}

QWidget* LoginScreen::buildRoomCard(const QString& heading, const QStringList& rooms)
{
    auto* card = loginWhiteCard();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    auto* title = loginLabel(heading);
    title->setFont(login_kit::pointFont(font(), login_kit::largePoints, true));
    column->addWidget(title);
    column->addWidget(loginDivider());
    auto* buttons = new QWidget;
    auto* flow = new KvFlowLayout(buttons);
    for (const QString& room : rooms) {
        // The title is for display; the button and its click handler go by `room`. Inside the loop
        // this name hides the heading's label.
        QString title = korvane_rooms::kvRoomDisplayName(room);
        QString second;
        // These two rooms alone get a second line, which also switches their buttons from the
        // fixed width of 210 to one that follows the text, up to 380.
        if (room == u"ぽるめ対局室") {
            title = QStringLiteral("ぽるめ対局");
            second = QStringLiteral("（一手５秒の直感対局：子供、青少年、入門、初級者に最適）");
        } else if (room == u"ルカノランキング戦") {
            second = QStringLiteral("（１手１分のメール対局公式戦：僅かな時間の本格的な対局）");
        }
        auto* button = new LoginRoomButton(room, title, second);
        // A room that is neither a mail room nor selectable now keeps its place in the card, but
        // cannot be clicked.
        button->setEnabled(login_rooms::isMailCategory(room) || login_rooms::netRoomSelectable(room));
        _roomGroup->addButton(button);
        // Connected to clicked and not to toggled: setChecked() sends no click, so a room that the
        // page selects itself does not count as picked by the member.
        connect(button, &QAbstractButton::clicked, this, [this, room] {
            _picked = true;
            setSelectedRoom(room);
        });
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    column->addStretch(1);
    return card;
}

// The fields hold the only copy of name and password, so these getters give what is typed at the
// moment of the call, with spaces left as they are.
QString LoginScreen::memberName() const
{
    return _nameField->text();
}

QString LoginScreen::password() const
{
    return _passwordField->text();
}

void LoginScreen::setPassword(const QString& password)
{
    _passwordField->setText(password);
}

bool LoginScreen::remember() const
{
    return _rememberBox->isChecked();
}

void LoginScreen::setBusy(bool busy)
{
    _busy = busy;
    refreshBusy();
}

// The one place that turns _busy into what the page shows. The fields, the room buttons and the
// button for a forgotten password stay usable while busy.
void LoginScreen::refreshBusy()
{
    _enterButton->setText(_busy ? QStringLiteral("…") : QStringLiteral("入室"));
    _enterButton->setEnabled(!_busy);
    _quitButton->setEnabled(!_busy);
    _registerButton->setEnabled(!_busy);
}

void LoginScreen::setLineNormal(bool normal)
{
    _lineNormal = normal;
    const quint32 colour = normal ? kLoginLineGreen : kLoginLineRed;
    _lineDot->setColour(QColor::fromRgba(colour));
    _lineText->setText(normal ? QStringLiteral("回線の正常状態") : QStringLiteral("回線の不通状態"));
}

// _selectedRoom is the choice, and the buttons merely show it. Checking one button unchecks the
// former through the exclusive group. A name without a button is stored all the same and leaves
// the mark where it was.
void LoginScreen::setSelectedRoom(const QString& room)
{
    _selectedRoom = room;
    for (LoginRoomButton* button : roomButtons())
        if (button->room() == room)
            button->setChecked(true);
}

// The colour follows from the text itself, so callers do not say whether they report an error. An
// empty message hides the line and gives its room back to the column.
void LoginScreen::setMessage(const QString& message)
{
    _message = message;
    QPalette p = _messageLine->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(loginMsgColor(message)));
    _messageLine->setPalette(p);
    _messageLine->setText(message);
    _messageLine->setVisible(!message.isEmpty());
}

QList<LoginRoomButton*> LoginScreen::roomButtons() const
{
    QList<LoginRoomButton*> buttons;
    // The cast holds because buildRoomCard() is where the group is filled, and it adds
    // LoginRoomButton objects.
    for (QAbstractButton* button : _roomGroup->buttons())
        buttons.append(static_cast<LoginRoomButton*>(button));
    return buttons;
}

bool LoginScreen::loginMsgIsNotice(const QString& message)
{
    return message == kLoginRegisteredNotice;
}

// Whatever is not the registration notice is shown as an error. A new kind of notice therefore
// needs its own test in loginMsgIsNotice(), or it would appear in red.
quint32 LoginScreen::loginMsgColor(const QString& message)
{
    return loginMsgIsNotice(message) ? kLoginNoticeGreen : kLoginErrorRed;
}

void LoginScreen::enter()
{
    // Disabling the button is not enough: the Return key in the password field also leads here,
    // and the field stays enabled while busy.
    if (_busy)
        return;
    LoginFlow::run(this);
}

// Brings the new password to the field, to the store and to KvRelogin, so that none of them goes
// on with the old one. The store is written only when the member ticked the box, under the name in
// the field at that moment, so the field must still hold the right name.
void LoginScreen::onTempPasswordChanged(const QString& newPassword)
{
    _tempPasswordChanged = true;
    setPassword(newPassword);
    if (remember())
        cred_store_stub::saveCreds(memberName(), newPassword);
    KvRelogin::passwordChanged(newPassword);
}

void LoginScreen::onStart()
{
    KvRelogin::end();
    // The keychain answers later, or never while a locked keyring waits for a prompt: the
    // page does not wait for it, and fills the fields when it answers.
    cred_store_stub::loadCreds().then(this, [this](const std::optional<KvCreds>& creds) {
        // What the member typed meanwhile stays.
        if (!isShown() || !creds || !_nameField->text().isEmpty() || !_passwordField->text().isEmpty())
            return;
        // Setting the name sends textChanged, which through _presetHook also selects the room
        // remembered for that member.
        _nameField->setText(creds->name);
        _passwordField->setText(creds->password);
        _rememberBox->setChecked(true);
    });
    // Covers the name as it stands now, empty or already filled; the hook connected next covers
    // each later change.
    restoreLastRoom();
    _presetHook = connect(_nameField, &QLineEdit::textChanged, this, &LoginScreen::restoreLastRoom);
    // Without an answer, or once the page is no longer shown, the present texts stay.
    apptext_330::gFetchLoginBoxes()(_addresses.mailBase()).then(this, [this](const std::optional<KvLoginBoxes>& boxes) {
        if (isShown() && boxes)
            showBoxes(*boxes);
    });
}

void LoginScreen::onClose()
{
    // Undoes the connection made in onStart(). Otherwise a page started a second time would have
    // two hooks on the name field.
    disconnect(_presetHook);
}

void LoginScreen::restoreLastRoom()
{
    // A room picked by hand outweighs the remembered one, whatever name is typed afterwards.
    if (_picked)
        return;
    const QString name = _nameField->text();
    if (_lastNameSeen == name)
        return;
    // Noted before the store is read, so a repeated call with the same name ends above without
    // reading it again. While a name is typed, each new spelling is looked up: for "abc" that
    // means "a", "ab" and "abc".
    _lastNameSeen = name;
    const QString candidate = login_rooms::presetRoom(room_store_stub::loadLastRoom(name));
    if (candidate != _selectedRoom)
        setSelectedRoom(candidate);
}

void LoginScreen::showBoxes(const KvLoginBoxes& boxes)
{
    // The constructor passes _boxes itself, so this can be an assignment to itself, which leaves
    // the texts as they are.
    _boxes = boxes;
    _leftBox->setLines(boxes.left);
    _rightBox->setLines(boxes.right);
}

// A line tests its address before it becomes clickable, and the test is made again here, right
// before the address is opened.
void LoginScreen::openBoxLink(const QString& link)
{
    if (!apptext_330::kvLinkOk(link))
        return;
    // The answer comes later, so the lambda keeps its own copy of the link. Success says nothing
    // on the page; failure shows the address for opening by hand.
    gOpenUrl(QUrl(link)).then(this, [this, link](bool opened) {
        if (!opened && isShown())
            setMessage(QStringLiteral("リンク先を開けませんでした。ブラウザで次の住所をお開きください：") + link);
    });
}

void LoginScreen::openRegisterPage()
{
    const QString address = server_addresses::registerPageUrl(kvPageBase());
    gOpenUrl(QUrl(address)).then(this, [this, address](bool opened) {
        // The member may have left the page by the time the answer comes, and then there is no
        // message to show.
        if (!isShown())
            return;
        // Unlike a guide link, success gives a message too: the green notice tells the member to
        // come back with the new name and password.
        setMessage(opened ? kLoginRegisteredNotice
                          : QStringLiteral("会員登録の画面を開けませんでした。ブラウザで次の住所をお開きください：") + address);
    });
}

void LoginScreen::showEula()
{
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("使用許諾契約書の同意"), KvDialog::Outside::closes);
    auto* text = new QPlainTextEdit(kLoginEulaText);
    // Read-only still lets the member scroll, select and copy the text.
    text->setReadOnly(true);
    text->setMinimumSize(460, 280);
    dialog->setContent(text);
    dialog->addButton(QStringLiteral("同意しない"), false);
    dialog->addButton(QStringLiteral("同意する"), true, KvDialog::Button::filled);
    dialog->open(this);
}

void LoginScreen::showForgotPassword()
{
    // The name is read at the click, so the dialog gets whatever the field holds then, perhaps
    // nothing.
    forgot_password_dialog::forgotPassword(this, _addresses.lobby, memberName());
}
