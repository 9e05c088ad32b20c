/*
 * Drives the login page from outside: fields are typed into, buttons clicked, and the outcome read
 * back as a selected room, a message, a geometry or painted pixels. Apart from the quit test, a
 * page comes from a LoginRig whose service is started first, with stored values and scripted
 * answers in place before the page opens, because the page begins loading as it starts. Answers
 * arrive through the event loop, so they are awaited with the QTRY macros, and spinEvents comes
 * before checks that nothing happened or that a layout has settled.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/login/about_screen_324.h"
#include "ui/login/kiyaku_button_314.h"
#include "ui/login/login_parts.h"
#include "ui/login/login_rig.h"
#include "net/api/server_addresses.h"
#include "util/app/autofill.h"
#include "util/app/page_base.h"
#include "util/store/cred_store_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

namespace {

// The request whose answer fills the guide boxes. Tests script it before the page is opened;
// scripted later, the answer could miss the page's own request.
const QString kScreenAppTextsPath = QStringLiteral("/api/mail/app_texts");

// Gives the texts as shown, in button order. These are not the room names used for selecting and
// storing: the room 自由メール対局 is shown as 自由メール対局（無料会員）.
QStringList screenRoomTitles(const LoginScreen* screen)
{
    QStringList titles;
    for (const LoginRoomButton* button : screen->roomButtons())
        titles << button->text();
    return titles;
}

// Pixels of the link colour in the widget as drawn.
int screenBluePixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The link colour, red 21, green 101 and blue 192, passes all three limits. White
            // fails on red and black on blue, so ordinary dark text on white counts nothing. Edge
            // pixels blended far towards white drop out too, which makes the count lower than the
            // number of inked pixels.
            count += c.blue() > 150 && c.red() < 80 && c.green() < 140 ? 1 : 0;
        }
    return count;
}

// The account panel: the nearest widget that holds the fields and the buttons.
QWidget* screenAccountPanel(const LoginScreen* screen)
{
    // Climbs from the name field until an ancestor also holds the forgot button. If the parents
    // run out the result is null, which theMainBlockStaysWhole checks before it measures anything.
    QWidget* panel = screen->nameField();
    while (panel && !panel->isAncestorOf(screen->forgotButton()))
        panel = panel->parentWidget();
    return panel;
}

// Wraps the two line arrays the way the page reads them, under login with ok set to true. An empty
// array at the right leaves the built-in lines there, as guideBoxesFromTheService checks.
Json screenBoxesAnswer(const Json& left, const Json& right)
{
    Json answer = Json::object();
    answer["ok"] = true;
    answer["login"] = Json{{"left", left}, {"right", right}};
    return answer;
}

}  // namespace

// Each slot, and each row of a slot with data, makes its own rig on the stack, so the page, the
// service and the opened addresses of one check do not reach the next.
class TestLoginScreen : public QObject {
    Q_OBJECT
private slots:
    // Heights asked for many widths in turns (as layouts do while they settle) are each
    // the height of that width, as a line measured afresh finds it.
    void wrappedHeightsFollowTheWidthAskedFor()
    {
        const KvBoxLine line{QStringLiteral("・はじめての方は、［会員登録］からホームページでご登録ください。"), QString(), false};
        GuideLineView asked(line);
        // Widths come back after others have been asked for: 90 is first, follows 622 and is last.
        // A height kept from the previous width, or from the first one, would show up at such a
        // return.
        const QList<int> widths{90, 400, 120, 188, 622, 90, 260, 120, 400, 188, 90};
        // The one view is kept through the whole loop, while the view it is compared with is new
        // for each width and so has no earlier measurement to fall back on.
        for (int width : widths)
            QCOMPARE(asked.heightForWidth(width), GuideLineView(line).heightForWidth(width));
        // Without this, a height that ignored the width would pass the loop above, since both
        // sides would give the same number.
        QVERIFY(asked.heightForWidth(90) > asked.heightForWidth(622));
    }

    // What is measured once is measured again when the text or the font changes: a part
    // measured before the change asks for what a part made after it does.
    void measuredPartsFollowTheirTextAndFont()
    {
        const KvBoxLine line{QStringLiteral("・はじめての方は、［会員登録］からホームページでご登録ください。"), QString(), false};
        GuideLineView measured(line);
        // This call matters for more than its value: it makes the view measure itself once, so
        // that there is an old result for the font change to outdate.
        const int before = measured.heightForWidth(188);
        QFont larger = measured.font();
        // Doubling relies on a font sized in points; for one sized in pixels QFont::pointSize
        // gives -1.
        larger.setPointSize(larger.pointSize() * 2);
        measured.setFont(larger);
        // The font is set before this view is measured for the first time, so its height cannot
        // come from the smaller font.
        GuideLineView fresh(line);
        fresh.setFont(larger);
        QCOMPARE(measured.heightForWidth(188), fresh.heightForWidth(188));
        QVERIFY(measured.heightForWidth(188) > before);

        LoginButton button(QStringLiteral("入室"), LoginButton::Look::outlined, Qt::black);
        const QSize first = button.sizeHint();
        button.setText(QStringLiteral("パスワードを忘れた方"));
        QCOMPARE(button.sizeHint(), LoginButton(QStringLiteral("パスワードを忘れた方"), LoginButton::Look::outlined,
                                                Qt::black).sizeHint());
        QVERIFY(button.sizeHint().width() > first.width());
        // Taken after the text change, so that the two checks below compare the same text and
        // differ in the font alone.
        const QSize longer = button.sizeHint();
        button.setFont(larger);
        QVERIFY(button.sizeHint().width() > longer.width());
        QVERIFY(button.sizeHint().height() > longer.height());
    }

    void opensEmptyOnTheOfficialRoom()
    {
        LoginRig rig;
        // The service has to listen before the page opens, as the page sends its first request on
        // its own. Each test with a rig keeps this order.
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        QCOMPARE(screen->memberName(), QString());
        QCOMPARE(screen->password(), QString());
        QVERIFY(!screen->remember());
        QCOMPARE(screen->selectedRoom(), QStringLiteral("公式対局室"));
        // The official room is only a preset here. As long as picked() is false, a typed name may
        // still replace it; a click on a room button ends that, as aPickedRoomIsNeverOverridden
        // shows.
        QVERIFY(!screen->picked());
        QVERIFY(screen->lineNormal());
        QCOMPARE(screen->lineIndicator()->text(), QStringLiteral("回線の正常状態"));
        // isHidden tells whether the line itself is hidden. A false isVisible would also be
        // reported for a line whose window is not on the screen.
        QVERIFY(screen->messageLine()->isHidden());
        QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen->nameField()->property(autofill::hintProperty).toString(), QStringLiteral("username"));
        QCOMPARE(screen->passwordField()->property(autofill::hintProperty).toString(), QStringLiteral("password"));
        const auto* version = screen->titleBand()->findChild<QLabel*>(QStringLiteral("versionLabel"));
        QCOMPARE(version->text(), QStringLiteral("Version:7.10"));
        QVERIFY(!screen->titleBand()->findChild<QLabel*>(QStringLiteral("logo"))->pixmap().isNull());
        // Any login held from before is forgotten.
        QVERIFY(!KvRelogin::ready());
    }

    void roomButtons()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        QCOMPARE(screenRoomTitles(screen),
                 (QStringList{"ぽるめ対局", "ルカノランキング戦", "イベント対局", "タイトル棋戦", "公式対局室", "交遊対局室",
                              "自由対局室（無料会員）", "指導対局室", "交遊メール対局", "自由メール対局（無料会員）"}));
        for (LoginRoomButton* button : screen->roomButtons()) {
            QVERIFY(button->isEnabled());
            // A button with one line is exactly 210 wide. A second line may widen it, but not
            // beyond 380.
            if (button->secondLine().isEmpty())
                QCOMPARE(button->width(), 210);
            else
                QVERIFY(button->width() <= 380);
        }
        // No title is cut at a button's right edge: at 13 point the two names with
        // "（無料会員）" are wider than 210 pixels, and their bracket goes under the name.
        for (LoginRoomButton* button : screen->roomButtons()) {
            const QImage image = button->grab().toImage();
            // Starting at -1 makes a button without any dark pixel fail the check below instead of
            // passing as uncut. Ink here is any pixel darker than mid grey, so the button's frame
            // has to stay lighter than that.
            int rightmost = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        rightmost = std::max(rightmost, x);
            // For a button 210 wide the last ink may be at x 205. Image pixels are compared with
            // the widget's width, which holds at a device pixel ratio of 1.
            QVERIFY2(rightmost >= 0 && rightmost < button->width() - 4,
                     qPrintable(QStringLiteral("%1: ink at %2 of %3").arg(button->room()).arg(rightmost).arg(button->width())));
        }
        QCOMPARE(screen->roomButtons().at(0)->secondLine(),
                 QStringLiteral("（一手５秒の直感対局：子供、青少年、入門、初級者に最適）"));
        QCOMPARE(screen->roomButtons().at(1)->secondLine(),
                 QStringLiteral("（１手１分のメール対局公式戦：僅かな時間の本格的な対局）"));
    }

    // Without a keyring (no secret service) the name and the tick still come back.
    void rememberedLoginFillsTheForm_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::addColumn<QString>("password");
        QTest::newRow("keyring") << true << "pw1";
        QTest::newRow("no keyring") << false << "";
    }
    void rememberedLoginFillsTheForm()
    {
        QFETCH(bool, keyring);
        QFETCH(QString, password);
        LoginRig rig;
        QVERIFY(rig.listen());
        rig.vault.available = keyring;
        // The save settles to whether the keyring took the password, so the vault's state is set
        // before it. Even when it settles to false, the name and the tick are expected back below,
        // with an empty password.
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("pw1"))), keyring);
        LoginScreen* screen = rig.open();
        // Only the tick is awaited. Name and password are read straight after it, so the page has
        // to fill them no later than it sets the tick.
        QTRY_VERIFY(screen->remember());
        QCOMPARE(screen->memberName(), QStringLiteral("太郎"));
        QCOMPARE(screen->password(), password);
    }

    // The remembered login, the room stored for it and the service's guide boxes come with
    // the page's start, whether or not it has been painted yet.
    void startUpLoadsWithoutWaitingForAPaint()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        QCOMPARE(settled(cred_store_stub::saveCreds(QStringLiteral("太郎"), QStringLiteral("pw1"))), true);
        // The key is the prefix followed by the member's name, and the value is a room name
        // without any bracket from its button.
        DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:太郎"), QStringLiteral("交遊メール対局"));
        const Json left = Json::array({Json{{"text", "本日のお知らせ"}}});
        rig.service.faults().script(kScreenAppTextsPath,
                                    Fault::answerWith(200, kvjson::dumpBytes(screenBoxesAnswer(left, Json::array()))));
        // The page is put together by hand in place of rig.open() and is never shown, so no paint
        // event can set off the loading.
        rig.navigator = std::make_unique<KvNavigator>();
        rig.screen = new LoginScreen(rig.addresses());
        rig.navigator->push(rig.screen);
        QTRY_VERIFY(rig.screen->remember());
        QCOMPARE(rig.screen->memberName(), QStringLiteral("太郎"));
        QCOMPARE(rig.screen->password(), QStringLiteral("pw1"));
        QCOMPARE(rig.screen->selectedRoom(), QStringLiteral("交遊メール対局"));
        // Awaited separately, because the guide lines come from the service while the login above
        // comes from local storage; neither has to wait for the other.
        QTRY_COMPARE(rig.screen->boxes().left.size(), 1);
        QCOMPARE(rig.screen->boxes().left.front().text, QStringLiteral("本日のお知らせ"));
        // Asked last, so it covers the whole load: everything above arrived while the page was
        // still not visible.
        QVERIFY(!rig.screen->isVisible());
    }

    void roomPresetFollowsTheTypedName()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:太郎"), QStringLiteral("自由メール対局"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:花子"), QStringLiteral("指導対局室"));
        DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:次郎"), QStringLiteral("メール対局室"));
        LoginScreen* screen = rig.open();
        // Typed one character at a time.
        screen->nameField()->insert(QStringLiteral("太"));
        // 太 alone has nothing stored, so the official room stays. The next character completes the
        // name 太郎, and the stored room is taken at that keystroke, without leaving the field.
        QCOMPARE(screen->selectedRoom(), QStringLiteral("公式対局室"));
        screen->nameField()->insert(QStringLiteral("郎"));
        QCOMPARE(screen->selectedRoom(), QStringLiteral("自由メール対局"));
        screen->nameField()->setText(QStringLiteral("花子"));
        QCOMPARE(screen->selectedRoom(), QStringLiteral("指導対局室"));
        // Nothing is stored for 三郎. The selection has to go back to the official room and not stay
        // on 指導対局室, which belonged to 花子.
        screen->nameField()->setText(QStringLiteral("三郎"));
        QCOMPARE(screen->selectedRoom(), QStringLiteral("公式対局室"));
        // A stored name that is not one of the ten rooms.
        screen->nameField()->setText(QStringLiteral("次郎"));
        // A stored value is matched against the known rooms before it is used; one that matches
        // none counts as if nothing were stored.
        QCOMPARE(screen->selectedRoom(), QStringLiteral("公式対局室"));
        // The checked button follows the selection.
        for (LoginRoomButton* button : screen->roomButtons())
            QCOMPARE(button->isChecked(), button->room() == u"公式対局室");
    }

    void aPickedRoomIsNeverOverridden()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:太郎"), QStringLiteral("自由メール対局"));
        LoginScreen* screen = rig.open();
        // Found by its room name and not by its position, so another order of the buttons leaves
        // the test valid.
        LoginRoomButton* guidance = nullptr;
        for (LoginRoomButton* button : screen->roomButtons())
            if (button->room() == u"交遊対局室")
                guidance = button;
        QTest::mouseClick(guidance, Qt::LeftButton);
        QVERIFY(screen->picked());
        QCOMPARE(screen->selectedRoom(), QStringLiteral("交遊対局室"));
        // This name has a stored room, which would be taken as the preset if no room had been
        // clicked. The click came first, so the selection must not move.
        screen->nameField()->setText(QStringLiteral("太郎"));
        QCOMPARE(screen->selectedRoom(), QStringLiteral("交遊対局室"));
    }

    void busyDisablesTheWayIn()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.type(QStringLiteral("太郎"), QStringLiteral("pw"));
        // Set directly, with no login under way, so a login request counted below could only come
        // from the key press.
        screen->setBusy(true);
        QCOMPARE(screen->enterButton()->text(), QStringLiteral("…"));
        QVERIFY(!screen->enterButton()->isEnabled());
        QVERIFY(!screen->quitButton()->isEnabled());
        QVERIFY(!screen->registerButton()->isEnabled());
        // Being busy blocks entering, quitting and registering, but the tick and the forgotten
        // password button stay usable.
        QVERIFY(screen->rememberBox()->isEnabled());
        QVERIFY(screen->forgotButton()->isEnabled());
        // Return in this field is a second way to log in beside the button, so disabling the
        // button is not enough. The events are run before counting because a request sent here
        // would reach the service only through them, and a count of 0 would otherwise prove
        // nothing.
        QTest::keyClick(screen->passwordField(), Qt::Key_Return);
        spinEvents();
        QCOMPARE(rig.service.faults().count(QStringLiteral("/api/mobile/login")), 0);
        screen->setBusy(false);
        QCOMPARE(screen->enterButton()->text(), QStringLiteral("入室"));
        QVERIFY(screen->quitButton()->isEnabled());
        QVERIFY(screen->registerButton()->isEnabled());
    }

    void enterInThePasswordFieldLogsIn()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.type(QStringLiteral("太郎"), QStringLiteral("pw"));
        // The counterpart of the busy test: the same key press on an idle page sends the login. A
        // count of exactly 1 also catches a press that is handled twice.
        QTest::keyClick(screen->passwordField(), Qt::Key_Return);
        QVERIFY(rig.settle());
        QCOMPARE(rig.service.faults().count(QStringLiteral("/api/mobile/login")), 1);
    }

    void quitLeavesTheTestRunnerRunning()
    {
        // Under the test runner (no sandbox here) closeApp does nothing.
        QVERIFY(qEnvironmentVariableIsSet("KORVANE_TEST_RUNNER"));
        // Made without rig or navigator, since only the quit button is tried and no answer is
        // awaited.
        LoginScreen screen(LoginScreen::Addresses{QStringLiteral("http://127.0.0.1:1"), {}, {}, QStringLiteral("http://127.0.0.1:1")});
        QTest::mouseClick(screen.quitButton(), Qt::LeftButton);
        spinEvents();
        // Reaching this line already shows that the process outlived the click; the button must
        // also be ready for another press.
        QVERIFY(screen.quitButton()->isEnabled());
    }

    void mainBlockBreaksAt700()
    {
        LoginBreakRow row;
        row.addWidget(new QWidget, 2);
        row.addWidget(new QWidget, 1, 120);
        row.addWidget(new QWidget, 1, 120);
        row.resize(699, 400);
        // Shown before isRow() is asked, because Qt holds back the resize event of a hidden widget
        // until it is shown.
        row.show();
        QVERIFY(!row.isRow());
        row.resize(700, 400);
        QVERIFY(row.isRow());
        // Going back below 700 shows that the block changes in both directions and does not stay a
        // row once it has been one.
        row.resize(699, 400);
        QVERIFY(!row.isRow());

        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open(1100);
        QVERIFY(screen->mainBlock()->isRow());
        // Two shares for the account panel, one for each guide block, side by side.
        const QList<QWidget*> parts = screen->mainBlock()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        rig.navigator->resize(600, 900);
        spinEvents();
        QVERIFY(!screen->mainBlock()->isRow());
        QVERIFY(screen->leftBox()->parentWidget()->height() >= 120);
        QCOMPARE(parts.size(), 3);
    }

    // The account panel as laid out: the two fields with 入室 and 終了 at their right, and
    // under them one row, 保存 and 会員登録 at its left and パスワードを忘れた方 at its
    // right end, stacked under 700 as side by side.
    void theMainBlockStaysWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("row");
        // The width is the window's and not the main block's. The page's margins and scroll bar
        // take their part of the 700, so the block itself falls below the break and is stacked; at
        // 760 enough is left for a row.
        QTest::newRow("stacked at 700") << 700 << false;
        QTest::newRow("side by side at 760") << 760 << true;
        QTest::newRow("side by side at 1100") << 1100 << true;
    }
    void theMainBlockStaysWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, row);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open(width);
        // The service's lines, longer than the built-in ones.
        QTRY_VERIFY(screen->boxes().left != KvLoginBoxes::defaults().left);
        // New lines change the heights, so the layout is given time to run before any geometry is
        // read.
        spinEvents();
        QCOMPARE(screen->mainBlock()->isRow(), row);

        // Gives a widget's rectangle in the coordinates of a common ancestor. geometry() would be
        // relative to each widget's own parent, and the controls need not share one.
        const auto place = [](QWidget* w, QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); };
        QWidget* panel = screenAccountPanel(screen);
        QVERIFY(panel);
        const QList<QWidget*> controls{screen->nameField(),     screen->passwordField(),  screen->enterButton(),
                                       screen->quitButton(),    screen->rememberBox(),    screen->registerButton(),
                                       screen->forgotButton()};
        for (QWidget* control : controls) {
            QVERIFY2(panel->isAncestorOf(control), qPrintable(control->objectName()));
            QVERIFY2(panel->rect().contains(place(control, panel)), qPrintable(control->metaObject()->className()));
            // QRect::intersects asks for a shared pixel, so controls that only touch at an edge
            // pass.
            for (QWidget* other : controls)
                if (other != control)
                    QVERIFY(!place(control, panel).intersects(place(other, panel)));
        }
        const QRect name = place(screen->nameField(), panel);
        const QRect password = place(screen->passwordField(), panel);
        const QRect enter = place(screen->enterButton(), panel);
        const QRect quit = place(screen->quitButton(), panel);
        QCOMPARE(enter.size(), QSize(76, 56));
        QCOMPARE(quit.size(), QSize(76, 56));
        // right() is the last pixel inside a rectangle, so a left edge greater than it means no
        // overlap, though the two may touch.
        QVERIFY(enter.left() > name.right() && enter.top() == quit.top() && quit.left() > enter.right());
        QVERIFY(enter.top() <= name.top());
        const QRect remember = place(screen->rememberBox(), panel);
        const QRect registration = place(screen->registerButton(), panel);
        const QRect forgot = place(screen->forgotButton(), panel);
        // The lower of the two bottom edges, because the row beneath has to clear both the
        // password field and the buttons beside it.
        const int under = std::max(password.bottom(), quit.bottom());
        for (const QRect& r : {remember, registration, forgot})
            QVERIFY(r.top() > under);
        QVERIFY(registration.left() > remember.right() && forgot.left() > registration.right());
        QCOMPARE(forgot.right(), quit.right());
    }

    // The guide blocks as laid out, whatever their lines. From 700 pixels: one row of
    // equal height, as high as the account panel asks, two shares of the width for the
    // panel and one for each block. Narrower: one under the other, each block at its least
    // height, at least 120, as high with ten lines as with one. In both, the framed box
    // fills the rest of its block, and a box with more lines than it shows scrolls its
    // column up and down, never sideways, so that every line, top to foot, comes into view.
    void guideBoxesScrollInBlocksOfTheirOwnHeight_data()
    {
        QTest::addColumn<int>("window");     // the window's width; 0: as the main block needs
        QTest::addColumn<int>("available");  // the main block's width, when the window has none
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("row");
        // Wide enough for each part's share: narrower, a block's heading holds it wider.
        QTest::addColumn<bool>("shares");
        QTest::newRow("420 window") << 420 << 0 << 760 << false << false;
        QTest::newRow("600 window") << 600 << 0 << 760 << false << false;
        // This row and the next sit on either side of the break: they set the block's own width,
        // so a single pixel decides between stack and row.
        QTest::newRow("699 available") << 0 << 699 << 760 << false << false;
        QTest::newRow("700 available") << 0 << 700 << 760 << true << false;
        QTest::newRow("1280 window") << 1280 << 0 << 800 << true << true;
        // A window only 300 high must not squeeze the blocks. The heights expected below are
        // worked out without the window's height.
        QTest::newRow("low 600 window") << 600 << 0 << 300 << false << false;
        QTest::newRow("low 1280 window") << 1280 << 0 << 300 << true << true;
    }
    void guideBoxesScrollInBlocksOfTheirOwnHeight()
    {
        QFETCH(int, window);
        QFETCH(int, available);
        QFETCH(int, height);
        QFETCH(bool, row);
        QFETCH(bool, shares);
        LoginRig rig;
        QVERIFY(rig.listen());
        // Ten lines at the left, more than its box shows; one short line at the right.
        const Json left = Json::array({Json{{"text", "●　ご案内"}, {"center", true}},
                                       Json{{"text", "・対局室は毎日、朝九時から夜十一時まで開いています。"}},
                                       Json{{"text", ""}},
                                       Json{{"text", "・はじめての方は、［会員登録］からホームページでご登録ください。"}},
                                       Json{{"text", "ルカノランキング戦　参加募集"}, {"url", "https://k.jp/rukano/"}},
                                       Json{{"text", "・大会の日程は、ホームページのお知らせの欄でご案内します。"}},
                                       Json{{"text", "・メール対局室は「ルカノランキング戦」から"}},
                                       Json{{"text", ""}},
                                       Json{{"text", "お問い合わせは、ホームページの窓口までお気軽にどうぞ。"}},
                                       Json{{"text", "以上"}, {"center", true}}});
        const Json right = Json::array({Json{{"text", "本日のお知らせ"}}});
        rig.service.faults().script(kScreenAppTextsPath,
                                    Fault::answerWith(200, kvjson::dumpBytes(screenBoxesAnswer(left, right))));
        LoginScreen* screen = rig.open(window > 0 ? window : 800, height);
        LoginBreakRow* block = screen->mainBlock();
        // The window is first opened at 800 to measure what lies between it and the block. If the
        // block were 760 wide there, the difference would be 40, and a block of 699 would need a
        // window of 739. The check after the resize confirms that the difference stayed the same.
        if (window == 0) {
            // The page's margins and its scroll bar lie between the window and the block.
            rig.navigator->resize(available + rig.navigator->width() - block->width(), height);
            spinEvents();
            QCOMPARE(block->width(), available);
        }
        // Only the left side is awaited; both sides come in one answer, so the right one is there
        // as well.
        QTRY_COMPARE(screen->leftBox()->lineViews().size(), 10);
        QCOMPARE(screen->rightBox()->lineViews().size(), 1);
        spinEvents();
        QCOMPARE(block->isRow(), row);

        const auto place = [block](const QWidget* w) { return QRect(w->mapTo(block, QPoint(0, 0)), w->size()); };
        const QRect panel = place(screenAccountPanel(screen));
        // The parent of each box is the whole guide block, heading and frame included. Shares and
        // heights apply to that block, not to the scrolling box inside it.
        QWidget* first = screen->leftBox()->parentWidget();
        QWidget* second = screen->rightBox()->parentWidget();
        if (row) {
            // The panel decides the row's height: a guide block needs less to scroll.
            QCOMPARE(panel.height(), screenAccountPanel(screen)->sizeHint().height());
            QVERIFY(panel.right() < place(first).left() && place(first).right() < place(second).left());
            for (QWidget* guide : {first, second}) {
                QCOMPARE(place(guide).top(), panel.top());
                QCOMPARE(guide->height(), panel.height());
                // A panel of 601 beside a guide of 300 differs by 1, which is rounding. The
                // tolerance of 2 allows for that, while a row without the shares flag skips the
                // check because a heading may hold its block wider than one share.
                QVERIFY2(!shares || std::abs(panel.width() - 2 * guide->width()) <= 2,
                         qPrintable(QStringLiteral("%1 / %2").arg(panel.width()).arg(guide->width())));
            }
        } else {
            QVERIFY(panel.bottom() < place(first).top() && place(first).bottom() < place(second).top());
            // The left block has ten lines and the right one a single line, so equal heights show
            // that the number of lines does not count.
            QCOMPARE(first->height(), second->height());
            for (QWidget* guide : {first, second}) {
                QCOMPARE(guide->width(), block->width());
                QVERIFY(guide->height() >= 120);
                QCOMPARE(guide->height(), std::max(120, guide->layout()->minimumSize().height()));
            }
        }

        for (GuideBox* box : {screen->leftBox(), screen->rightBox()}) {
            // The box fills its block under the heading.
            QWidget* guide = box->parentWidget();
            // The block's layout is a box layout with the heading as its first item, which the
            // next check relies on. Since bottom() is the last pixel inside, 1 is added: a heading
            // ending at 27 with a spacing of 6 puts the box at 34.
            const auto* column = static_cast<QBoxLayout*>(guide->layout());
            const QMargins margins = column->contentsMargins();
            QCOMPARE(box->geometry().top(), column->itemAt(0)->geometry().bottom() + 1 + column->spacing());
            QCOMPARE(box->geometry().bottom(), guide->height() - 1 - margins.bottom());
            QCOMPARE(box->geometry().left(), margins.left());
            QCOMPARE(box->geometry().right(), guide->width() - 1 - margins.right());

            // The column is as wide as the box shows and scrolls over exactly its lines,
            // each whole at its width.
            QWidget* lines = box->widget();
            QScrollBar* bar = box->verticalScrollBar();
            const int shown = box->viewport()->height();
            QVERIFY(shown > 0);
            QCOMPARE(lines->width(), box->viewport()->width());
            QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
            // A column 300 high in a view of 100 scrolls by up to 200; a column that fits gives 0,
            // not a negative range.
            QCOMPARE(bar->maximum(), std::max(0, lines->height() - shown));
            for (GuideLineView* line : box->lineViews()) {
                // A line may be given more height than it needs, but with less its wrapped text
                // would be cut.
                QVERIFY(line->height() >= line->heightForWidth(line->width()));
                QVERIFY(lines->rect().contains(line->geometry()));
                // Its top, then its foot, scrolled into view.
                for (int y : {line->geometry().top(), line->geometry().bottom()}) {
                    // Aims to bring y to the middle of the view, within the bar's range. With a
                    // view of 100 and a maximum of 200, y 290 asks for 240, gets 200 and is seen
                    // at 90. A column that was too short for its lines would leave y outside the
                    // view.
                    bar->setValue(std::clamp(y - shown / 2, 0, bar->maximum()));
                    // y is counted in the column, so the line's own top is taken off before
                    // mapping from the line to the viewport.
                    const int seen = line->mapTo(box->viewport(), QPoint(0, y - line->y())).y();
                    QVERIFY2(seen >= 0 && seen < shown,
                             qPrintable(QStringLiteral("%1: %2 seen at %3 of %4").arg(line->rest()).arg(y).arg(seen).arg(shown)));
                }
            }
            bar->setValue(0);
        }
        // Makes sure the scrolling was really exercised: had the ten lines fitted, the loop above
        // would have passed without moving the bar.
        QVERIFY(screen->leftBox()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(screen->rightBox()->verticalScrollBar()->maximum(), 0);
    }

    // In a window narrower than the widest room button, the page still fits its width:
    // nothing is cut at the right, and the room buttons with a second line give up width
    // rather than run out of their cards.
    void aNarrowWindowCutsNothing()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open(420, 760);
        spinEvents();
        auto* scroll = screen->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // A page wider than its viewport would have its right part out of sight, so the width must
        // shrink with the window and not stop at the widest button's wish.
        QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
        const auto place = [scroll](const QWidget* w) { return QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()); };
        for (const LoginRoomButton* button : screen->roomButtons()) {
            QVERIFY2(place(button).right() < scroll->viewport()->width(), qPrintable(button->room()));
            // A button that gives up width wraps its text into more lines, so its height has to
            // follow the narrower width.
            QVERIFY(button->height() >= button->heightForWidth(button->width()));
        }
    }

    // The title band, whatever the width: the logo, 64 high, in its middle and the version
    // label at its right.
    void theTitleBandCentresTheLogo_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("420") << 420;
        QTest::newRow("600") << 600;
        QTest::newRow("1280") << 1280;
    }
    void theTitleBandCentresTheLogo()
    {
        QFETCH(int, width);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open(width, 800);
        spinEvents();
        const QWidget* band = screen->titleBand();
        const QWidget* logo = band->findChild<QWidget*>(QStringLiteral("logo"));
        const QWidget* version = band->findChild<QWidget*>(QStringLiteral("versionLabel"));
        QVERIFY(logo && version);
        QCOMPARE(logo->height(), 64);
        const int fromLeft = logo->geometry().left();
        // right() is the last pixel inside, hence the 1 taken off: in a band of 420, a logo 120
        // wide at 150 ends at 269 and leaves 150 at the right as well.
        const int fromRight = band->width() - logo->geometry().right() - 1;
        // When the space left over is odd, the two sides cannot be equal, so a difference of 1 is
        // accepted.
        QVERIFY2(std::abs(fromLeft - fromRight) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(fromLeft).arg(fromRight)));
        QVERIFY(band->rect().contains(version->geometry()));
        QVERIFY(version->geometry().center().x() > logo->geometry().center().x());
        QVERIFY(band->width() - version->geometry().right() - 1 <= 16);
    }

    void guideBoxesFromTheService()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        // One line for each case checked below, in this order: a bullet, an https link, a blank
        // line, a plain http address and a text with markup.
        const Json left = Json::array({Json{{"text", "●　ご案内"}, {"center", true}},
                                       Json{{"text", "ランキング"}, {"url", "https://k.jp/rukano/"}},
                                       Json{{"text", ""}},
                                       Json{{"text", "古い頁"}, {"url", "http://k.jp/"}},
                                       Json{{"text", "<b>太字</b>"}}});
        rig.service.faults().script(kScreenAppTextsPath, Fault::answerWith(200, kvjson::dumpBytes(screenBoxesAnswer(left, Json::array()))));
        LoginScreen* screen = rig.open();
        QTRY_COMPARE(screen->leftBox()->lineViews().size(), 5);
        QCOMPARE(screen->boxes().right, KvLoginBoxes::defaults().right);
        const QList<GuideLineView*> lines = screen->leftBox()->lineViews();

        // The bullet in a column of its own.
        QCOMPARE(lines[0]->bullet(), QStringLiteral("●"));
        QCOMPARE(lines[0]->rest(), QStringLiteral("ご案内"));
        QVERIFY(!lines[0]->isLinked());
        // A linked line is drawn blue; a press opens it through the opener.
        QVERIFY(lines[1]->isLinked());
        QCOMPARE(lines[1]->ink(), QColor::fromRgba(0xFF1565C0));
        // The threshold only has to tell drawn link text from none; the unlinked line further down
        // must give exactly 0 by the same count.
        QVERIFY(screenBluePixels(lines[1]) > 20);
        QTest::mouseClick(lines[1], Qt::LeftButton);
        // Compares the whole list, so an address opened twice fails as well as a wrong one.
        QTRY_COMPARE(rig.opened, (QList<QUrl>{QUrl(QStringLiteral("https://k.jp/rukano/"))}));
        QVERIFY(screen->message().isEmpty());
        // A blank line is a gap of 18 pixels.
        QCOMPARE(lines[2]->height(), 18);
        // A plain http address is neither coloured nor pressable.
        QVERIFY(!lines[3]->isLinked());
        QCOMPARE(screenBluePixels(lines[3]), 0);
        // The events are run after the press so that a late opening would still be recorded. The
        // count stays at the 1 from the linked line.
        QTest::mouseClick(lines[3], Qt::LeftButton);
        spinEvents();
        QCOMPARE(rig.opened.size(), 1);
        // Markup is shown as the text it is.
        QCOMPARE(lines[4]->rest(), QStringLiteral("<b>太字</b>"));
    }

    void aLinkThatDoesNotOpenIsTold()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        const Json left = Json::array({Json{{"text", "頁"}, {"url", "https://k.jp/a"}}});
        rig.service.faults().script(kScreenAppTextsPath, Fault::answerWith(200, kvjson::dumpBytes(screenBoxesAnswer(left, Json()))));
        // The opener now reports failure, so the press is handled but no page opens. The address
        // then has to be in the message itself, for the member to open by hand.
        rig.browserOpens = false;
        LoginScreen* screen = rig.open();
        QTRY_COMPARE(screen->leftBox()->lineViews().size(), 1);
        QTest::mouseClick(screen->leftBox()->lineViews().front(), Qt::LeftButton);
        QTRY_COMPARE(screen->message(),
                     QStringLiteral("リンク先を開けませんでした。ブラウザで次の住所をお開きください：https://k.jp/a"));
        QCOMPARE(screen->messageLine()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFB71C1C));
    }

    void aFailedLoadKeepsTheDefaults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Three different ways to fail: an error status, a good status with a body that cannot be
        // parsed, and readable JSON that says no. Each must leave both boxes on the built-in
        // lines.
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})");
    }
    void aFailedLoadKeepsTheDefaults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoginRig rig;
        QVERIFY(rig.listen());
        rig.service.faults().script(kScreenAppTextsPath, Fault::answerWith(status, body));
        LoginScreen* screen = rig.open();
        // The request is awaited first and the events are then run, so the page has dealt with the
        // answer. Checked any earlier, the defaults would be there simply because nothing had
        // arrived.
        QTRY_COMPARE(rig.service.faults().count(kScreenAppTextsPath), 1);
        spinEvents();
        QCOMPARE(screen->boxes(), KvLoginBoxes::defaults());
        QCOMPARE(screen->leftBox()->lineViews().size(), 2);
    }

    void registrationPage_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("the browser takes it") << true;
        QTest::newRow("the browser refuses") << false;
    }
    void registrationPage()
    {
        QFETCH(bool, opens);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // Set after the page is opened, which is early enough: the opener is not asked until the
        // button is pressed.
        rig.browserOpens = opens;
        QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->message().isEmpty());
        // A build without a service site has no https page to hand over: it never opens.
        const QString address = server_addresses::registerPageUrl(kvPageBase());
        // Success needs both an address that may go to a browser and a browser that takes it. With
        // an address that may not, both rows expect the failure text, whatever the browser would
        // have answered.
        const bool opened = kvOpensInBrowser(QUrl(address)) && opens;
        QCOMPARE(screen->message(),
                 opened ? QStringLiteral("ホームページの会員登録の画面を開きました。ご登録が済みましたら、お決めになった入室名とパスワードでお入りください。")
                        : QStringLiteral("会員登録の画面を開けませんでした。ブラウザで次の住所をお開きください：") + address);
        // Whether a message is a notice or an error is decided from its text alone, so changed
        // wording of the success message has to be known there too, or it would be drawn red.
        QCOMPARE(LoginScreen::loginMsgIsNotice(screen->message()), opened);
        QCOMPARE(screen->messageLine()->palette().color(QPalette::WindowText),
                 QColor::fromRgba(opened ? 0xFF2E7D32 : 0xFFB71C1C));
    }

    void messageColours()
    {
        // No page is needed, as the colour depends only on the text passed in. The first text is
        // the one registrationPage expects after success, and the second stands for the messages
        // drawn in red.
        QCOMPARE(LoginScreen::loginMsgColor(QStringLiteral(
                     "ホームページの会員登録の画面を開きました。ご登録が済みましたら、お決めになった入室名とパスワードでお入りください。")),
                 0xFF2E7D32u);
        QCOMPARE(LoginScreen::loginMsgColor(QStringLiteral("入室名とパスワードを入力してください。")), 0xFFB71C1Cu);
    }

    void licenceAgreement()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // Refusing comes first and agreeing second, each in a dialog opened anew, so a refusal
        // must not keep the licence from being shown again.
        for (const QString& answer : {QStringLiteral("同意しない"), QStringLiteral("同意する")}) {
            QTest::mouseClick(screen->eulaButton(), Qt::LeftButton);
            KvDialog* dialog = openDialog(rig.navigator.get());
            QVERIFY(dialog);
            QVERIFY(dialog->findChild<QPlainTextEdit*>());
            QVERIFY(pressDialogButton(rig.navigator.get(), answer));
            // The press is followed by a turn of the event loop, so that the dialog has closed
            // before the navigator is asked for one.
            spinEvents();
            QVERIFY(!openDialog(rig.navigator.get()));
        }
        // Nothing is recorded.
        QCOMPARE(rig.box.readStore(), QByteArray());
    }

    void aboutAndTermsButtons()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        auto* about = screen->findChild<KvAboutButton*>();
        auto* terms = screen->findChild<KvKiyakuButton*>();
        QCOMPARE(about->text(), QStringLiteral("このアプリについて"));
        QCOMPARE(terms->text(), QStringLiteral("会員規約"));
        QCOMPARE(about->iconSize(), QSize(16, 16));
        QCOMPARE(terms->font().pointSizeF(), 12.0);
        QTest::mouseClick(about, Qt::LeftButton);
        // The about page goes onto the same navigator, above the login page. Going back has to
        // bring up the very same login page object and not a new one, which would have lost what
        // was typed.
        QVERIFY(qobject_cast<KvAboutScreen*>(rig.navigator->currentPage()));
        QVERIFY(rig.navigator->maybePop());
        QCOMPARE(rig.navigator->currentPage(), screen);
    }
};

KORVANE_TEST(TestLoginScreen)
#include "test_login_screen.moc"
