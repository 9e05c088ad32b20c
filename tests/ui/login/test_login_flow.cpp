/*
 * Runs the whole login from the typed name to the room, against a local service. Each test builds
 * its own LoginRig, may script answers or fill the stored settings, then enters and checks which
 * page is on top and what was handed to it. A real-time room replaces the login page, while a mail
 * room opens above it and leaves it busy underneath until the room returns. In between lie the
 * version gate, the rank declaration and, when the answer has no WebSocket token, a lobby login
 * that supplies one. Stored settings must be written before rig.open(), and a script must be set
 * before the request it answers.
 */
#include "net/api/api_client.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "ui/lobby/lobby_app_bar.h"
#include "ui/login/login_rig.h"
#include "util/async/manual_clock.h"
#include "net/api/server_addresses.h"
#include "util/app/page_base.h"
#include "util/store/desktop_local_storage.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Used both to script the general login and to count or read back its requests.
const QString kFlowLoginPath = QStringLiteral("/api/mobile/login");
const QString kFlowMailRoomPath = QStringLiteral("/api/mail/room");

// Gives null when no button has that room, and pick() clicks the result directly, so the name must
// match a button exactly.
LoginRoomButton* flowRoomButton(LoginScreen* screen, const QString& room)
{
    for (LoginRoomButton* button : screen->roomButtons())
        if (button->room() == room)
            return button;
    return nullptr;
}

}  // namespace

class TestLoginFlow : public QObject {
    Q_OBJECT
private:
    // Picks a room button by hand.
    static void pick(LoginScreen* screen, const QString& room) { QTest::mouseClick(flowRoomButton(screen, room), Qt::LeftButton); }

private slots:
    void regularMemberEntersTheOfficialRoom()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.type(QStringLiteral("taro"), QStringLiteral("秘密pw"));
        // The box starts unticked on an empty store, so one click turns remembering on; the checks
        // of the store and the vault below rely on it.
        QTest::mouseClick(screen->rememberBox(), Qt::LeftButton);
        QVERIFY(rig.enter());

        RoomLobbyScreen* lobby = rig.lobby();
        QVERIFY(lobby);
        // contains() compares the pointer without following it, so it works even when the page has
        // been deleted.
        QVERIFY(!rig.navigator->pages().contains(screen));  // the login page has gone
        QCOMPARE(rig.navigator->pages().size(), 1);
        const RoomLobbyArgs& args = lobby->args();
        QVERIFY(args.api);
        QCOMPARE(args.api->baseUrl(), rig.service.generalBase());
        QVERIFY(args.api->token());
        // The client belongs to the lobby page, so it does not go away with the login page that
        // created the visit.
        QCOMPARE(args.api->parent(), lobby);
        QCOMPARE(args.user.name, QStringLiteral("taro"));
        QCOMPARE(args.room, QStringLiteral("公式対局室"));
        QCOMPARE(args.lobbyUrl, rig.service.lobbyUrl());
        QCOMPARE(args.gameUrl, QStringLiteral("ws://127.0.0.1:1/game"));
        QCOMPARE(args.memberType, QStringLiteral("regular"));
        QVERIFY(!args.wsToken.isEmpty());
        // The lobby receives the token of the login answer itself, not one fetched separately.
        QCOMPARE(args.wsToken, args.user.wsToken.value_or(QString()));
        QCOMPARE(args.nickname, QStringLiteral("taro"));
        QCOMPARE(args.loginName, QStringLiteral("taro"));
        QCOMPARE(args.password, QStringLiteral("秘密pw"));
        QVERIFY(!args.mustChangePassword);

        // The room lobby of that room, never showing the password or the token.
        QCOMPARE(lobby->appBar()->title(), QStringLiteral("コルヴァン － 公式対局室"));
        // Looks through all labels, visible or not, since a hidden one could be shown later.
        for (const QLabel* label : lobby->findChildren<QLabel*>()) {
            QVERIFY(!label->text().contains(QStringLiteral("秘密pw")));
            QVERIFY(!label->text().contains(args.wsToken));
        }

        // The last room is kept under the member's name, so members sharing a computer each get
        // their own.
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_last_room:taro")), QStringLiteral("公式対局室"));
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_login_name")), QStringLiteral("taro"));
        // The vault is filled some time after the room opens, so the test waits for it. The stored
        // settings must not contain the password at all.
        QTRY_COMPARE(rig.vault.password, QStringLiteral("秘密pw"));
        QVERIFY(!rig.box.readStore().contains("秘密pw"));
        // The visit's re-login state holds the credentials, and the login answer went out
        // as typed.
        QVERIFY(KvRelogin::ready());
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), QStringLiteral("秘密pw"));
        QCOMPARE(kvjson::stringOr(rig.service.faults().last(kFlowLoginPath)->json(), "password"), QStringLiteral("秘密pw"));
    }

    void withoutRememberingEverythingIsForgotten()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        // Begins with both places filled, a clear-text password in the store and another in the
        // vault, so that forgetting has something to remove in each.
        QVERIFY(rig.box.writeStore(R"({"kv_login_name":"taro","kv_login_pw":"古いpw"})"));
        rig.vault.password = QStringLiteral("pw0");
        LoginScreen* screen = rig.open();
        // Stored settings are restored after opening. Clicking before that would tick the box
        // instead of clearing it.
        QTRY_VERIFY(screen->remember());
        QTest::mouseClick(screen->rememberBox(), Qt::LeftButton);
        QVERIFY(!screen->remember());
        // Nothing is typed here: the login uses the name and password that were restored.
        QVERIFY(rig.enter());
        QVERIFY(rig.lobby());
        spinEvents();
        // value() gives an optional, so this asks for the entry to be gone, not merely empty.
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_login_name")));
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_login_pw")));
        QVERIFY(!rig.vault.password);
    }

    void aClearTextPasswordMovesIntoTheVault()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.box.writeStore(R"({"kv_login_name":"taro","kv_login_pw":"古いpw"})"));
        LoginScreen* screen = rig.open();
        // The old password is put into the field and moved to the vault while the page opens,
        // before any login.
        QTRY_COMPARE(screen->password(), QStringLiteral("古いpw"));
        QCOMPARE(screen->memberName(), QStringLiteral("taro"));
        QVERIFY(screen->remember());
        QTRY_COMPARE(rig.vault.password, QStringLiteral("古いpw"));
        // Checked once the vault has the password, so the clear-text entry has been dropped and
        // not just copied.
        QVERIFY(!rig.box.readStore().contains("kv_login_pw"));
        QVERIFY(!rig.box.readStore().contains("古いpw"));
        QVERIFY(rig.enter());
        QVERIFY(rig.lobby());
        QCOMPARE(rig.lobby()->args().password, QStringLiteral("古いpw"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");  // 0: no scripted answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("lineNormal");
        // How many login requests the service must see: 0 means the page itself turned the input
        // down.
        QTest::addColumn<int>("requests");
        const QString typeBoth = QStringLiteral("入室名とパスワードを入力してください。");
        const QString wrong = QStringLiteral("入室名またはパスワードが違います。");
        QTest::newRow("empty name") << "" << "pw" << 0 << QByteArray() << typeBoth << true << 0;
        QTest::newRow("empty password") << "taro" << "" << 0 << QByteArray() << typeBoth << true << 0;
        // Blanks are not trimmed away: " " passes the check for empty fields and is sent, so one
        // request is expected.
        QTest::newRow("blanks count as typed") << " " << " " << 401 << QByteArray(R"({"error":"認証できません"})") << wrong
                                               << true << 1;
        // For 400 and 401 the page puts its own wording in place of the service's text.
        QTest::newRow("401") << "taro" << "bad" << 401 << QByteArray(R"({"error":"パスワードが違います"})") << wrong
                             << true << 1;
        QTest::newRow("400") << "taro" << "bad" << 400 << QByteArray(R"({"error":"不正な要求です"})") << wrong << true << 1;
        // Other statuses show the service's own Japanese text, as 403, 429 and 500 do here.
        QTest::newRow("403 with its own text")
            << "taro" << "pw" << 403 << QByteArray(R"({"error":"この入室名は停止されています。"})")
            << QStringLiteral("この入室名は停止されています。") << true << 1;
        QTest::newRow("429 with its own text")
            << "taro" << "pw" << 429 << QByteArray(R"({"error":"しばらくお待ちください。"})")
            << QStringLiteral("しばらくお待ちください。") << true << 1;
        QTest::newRow("500 with its own text") << "taro" << "pw" << 500 << QByteArray(R"({"error":"保守中です。"})")
                                               << QStringLiteral("保守中です。") << true << 1;
        // "db down" is not a text for members, so the general one is shown. The service did
        // answer, though, and the line still counts as up.
        QTest::newRow("500 technical") << "taro" << "pw" << 500 << QByteArray(R"({"error":"db down"})") << kUnreachable
                                       << true << 1;
        // An answer that cannot be read counts as a broken line even with status 200, and the
        // message then names the line's state as well.
        QTest::newRow("unreadable answer") << "taro" << "pw" << 200 << QByteArray("<html>")
                                           << QStringLiteral("回線の不通状態（") + kUnreachable + QStringLiteral("）")
                                           << false << 1;
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, lineNormal);
        QFETCH(int, requests);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // Status 0 leaves the service unscripted; those rows expect no request at all.
        if (status)
            rig.service.faults().script(kFlowLoginPath, Fault::answerWith(status, body));
        rig.type(name, password);
        QVERIFY(rig.enter());
        QCOMPARE(screen->message(), message);
        QCOMPARE(screen->lineNormal(), lineNormal);
        QCOMPARE(rig.service.faults().count(kFlowLoginPath), requests);
        QCOMPARE(rig.navigator->currentPage(), screen);
        // After any failure the page must be ready for another try, with both buttons enabled.
        QVERIFY(!screen->busy());
        QVERIFY(screen->enterButton()->isEnabled());
        QVERIFY(screen->quitButton()->isEnabled());
        QCOMPARE(screen->messageLine()->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFB71C1C));
        // Fields and room unchanged; nothing remembered after a refused login.
        QCOMPARE(screen->memberName(), name);
        QCOMPARE(screen->selectedRoom(), QStringLiteral("公式対局室"));
        // The last room is written on entering a room, so a refused login leaves no such entry.
        QVERIFY(!rig.box.readStore().contains("kv_last_room"));
    }

    void serviceDownShowsTheBrokenLine()
    {
        LoginRig rig;
        QString generalBase;
        {
            // The service goes at the end of this block, which leaves an address where nothing
            // answers any more.
            LocalService gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0, 0));
            generalBase = gone.generalBase();
        }
        QVERIFY(rig.listen());
        // rig.open() is not used here, because the address has to be changed before the login
        // screen is built from it.
        rig.navigator = std::make_unique<KvNavigator>();
        LoginScreen::Addresses down = rig.addresses();
        // Just the general login points at the address that is gone; the other addresses still
        // lead to the running service.
        down.api = generalBase;
        rig.screen = new LoginScreen(down);
        rig.navigator->push(rig.screen);
        LoginScreen* screen = rig.screen;
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        QCOMPARE(screen->message(), QStringLiteral("回線の不通状態（") + kUnreachable + QStringLiteral("）"));
        QVERIFY(!screen->lineNormal());
        QCOMPARE(screen->lineIndicator()->text(), QStringLiteral("回線の不通状態"));
        QVERIFY(screen->enterButton()->isEnabled());
    }

    void anAnswerShowsTheLineUpAgain()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // The script serves one login, so the second enter() below gets the service's normal
        // answer.
        rig.service.faults().script(kFlowLoginPath, Fault::answerWith(200, "<html>"));
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        // A mail room is picked because it keeps the login page underneath, where the line's state
        // can still be read. A real-time room would remove the page.
        pick(screen, QStringLiteral("交遊メール対局"));
        QVERIFY(rig.enter());
        QVERIFY(!screen->lineNormal());
        // The next login is answered: the mail room opens above a page whose line is up.
        QVERIFY(rig.enter());
        QVERIFY(rig.mailRoom());
        QVERIFY(screen->lineNormal());
        QCOMPARE(screen->lineIndicator()->text(), QStringLiteral("回線の正常状態"));
    }

    void aSilentServiceRunsIntoTheTimeLimit()
    {
        // Declared before the rig, so it is destroyed after it.
        ManualClock clock;
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.service.faults().script(kFlowLoginPath, Fault::never());
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        // Clicks the button directly, because the page has to be examined while the login is still
        // running.
        QTest::mouseClick(screen->enterButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.service.faults().count(kFlowLoginPath), 1);
        QVERIFY(screen->busy());
        QVERIFY(!screen->quitButton()->isEnabled());
        // One step short of the limit: 59'999 must change nothing, and the further 1 makes 60'000
        // and ends the login.
        clock.advance(59'999);
        spinEvents();
        QVERIFY(screen->busy());
        QVERIFY(!screen->quitButton()->isEnabled());
        clock.advance(1);
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(screen->message(), QStringLiteral("回線の不通状態（") + kUnreachable + QStringLiteral("）"));
        QVERIFY(!screen->lineNormal());
        QVERIFY(screen->quitButton()->isEnabled());
    }

    void blockedVersionWithText()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.box.writeStore(R"({"kv_login_name":"taro"})"));
        LoginScreen* screen = rig.open();
        // Waits until the stored name has ticked the box, so that the click below clears it.
        QTRY_VERIFY(screen->remember());
        QTest::mouseClick(screen->rememberBox(), Qt::LeftButton);
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        // All four entries are given, and the block decides: its text is shown and there is no
        // "あとで" to go on with.
        reply["desktop"] = Json{{"latest", 20261030}, {"min", 20261029}, {"block", "この版は使えません。"}, {"notice", "新しい版"}};
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        QVERIFY(dialogButton(dialog, QStringLiteral("ダウンロードのページを開く")));
        QVERIFY(!dialogButton(dialog, QStringLiteral("あとで")));
        QVERIFY(dialog->findChildren<QLabel*>().size() > 0);
        bool shown = false;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            shown = shown || label->text() == u"この版は使えません。";
        QVERIFY(shown);
        // The remembered name went before the gate ("保存" was off).
        QVERIFY(!DesktopLocalStorage::value(QStringLiteral("kv_login_name")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("閉じる")));
        // Closing ends the login attempt without a message: the dialog has already told the member
        // why.
        QVERIFY(rig.settle());
        QCOMPARE(rig.navigator->currentPage(), screen);
        QVERIFY(!screen->busy());
        QVERIFY(screen->enterButton()->isEnabled());
        QCOMPARE(screen->message(), QString());
    }

    void blockedVersionDownloadAnswer()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        reply["desktop"] = Json{{"min", 20261029}, {"block", "新しい版をお使いください。"}};
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("ダウンロードのページを開く")));
        QVERIFY(rig.settle());
        QCOMPARE(rig.navigator->currentPage(), screen);
        QVERIFY(!screen->busy());
        QCOMPARE(screen->message(), QString());
        // Only an https page reaches the browser; a build without a site has none to hand.
        const QUrl page(server_addresses::downloadPageUrl(kvPageBase()));
        // Comparing the whole list also makes sure that the page is opened once and not twice.
        QCOMPARE(rig.opened, kvOpensInBrowser(page) ? QList<QUrl>{page} : QList<QUrl>{});
    }

    void blockedVersionWithoutTextStopsSilently()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        // With "min" but no "block" text there is nothing to show, and yet the login must stop.
        reply["desktop"] = Json{{"min", 20261029}};
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        QVERIFY(!openDialog(rig.navigator.get()));
        QCOMPARE(rig.navigator->currentPage(), screen);
        QVERIFY(!screen->busy());
        QCOMPARE(screen->message(), QString());
    }

    void newerLatestVersionGoesOnAfterLater()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        // A "min" of 0 blocks nobody, so the newer "latest" leads to a notice. The fraction in the
        // number must not keep it from being read.
        reply["desktop"] = Json{{"latest", 20261029.7}, {"min", 0}, {"notice", "新しい版があります。"}};
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        // This dialog offers "あとで" instead of "閉じる", since here the member may go on.
        QVERIFY(!dialogButton(dialog, QStringLiteral("閉じる")));
        // A tap outside does not close it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(openDialog(rig.navigator.get()), dialog);
        // Putting it off continues the same login, without entering a second time.
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("あとで")));
        QVERIFY(rig.settle());
        QVERIFY(rig.lobby());
        QCOMPARE(rig.lobby()->args().room, QStringLiteral("公式対局室"));
        Q_UNUSED(screen);
    }

    void defaultRoomByMemberType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("room");
        // Which room opens: one picked by hand, else the stored one, else the default of the
        // member type. For "free" that default is "自由対局室"; a stored "イベント対局" or a picked "指導対局室"
        // takes its place.
        QTest::newRow("porume, nothing stored") << "porume_member" << "" << "" << "ぽるめ対局室";
        QTest::newRow("porume, official stored") << "porume_member" << "公式対局室" << "" << "公式対局室";
        QTest::newRow("free") << "free" << "" << "" << "自由対局室";
        QTest::newRow("special") << "special" << "" << "" << "公式対局室";
        QTest::newRow("free, picked by hand") << "free" << "" << "指導対局室" << "指導対局室";
        QTest::newRow("a stored room wins") << "free" << "イベント対局" << "" << "イベント対局";
    }
    void defaultRoomByMemberType()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, picked);
        QFETCH(QString, room);
        LoginRig rig;
        QVERIFY(rig.listen());
        // The stored room must be there before the page opens, under the name typed later.
        if (!stored.isEmpty())
            DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:hana"), stored);
        LoginScreen* screen = rig.open();
        rig.answerLogin(LoginRig::loginReply(QStringLiteral("hana"), type));
        rig.type(QStringLiteral("hana"), QStringLiteral("pw"));
        if (!picked.isEmpty())
            pick(screen, picked);
        QVERIFY(rig.enter());
        QVERIFY(rig.lobby());
        QCOMPARE(rig.lobby()->args().room, room);
        QCOMPARE(rig.lobby()->args().memberType, type);
        // The room entered is stored whichever way it was chosen, so a default becomes the stored
        // room of the next visit.
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_last_room:hana")), room);
    }

    void mailMemberGoesToTheRankingRoom()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.answerLogin(LoginRig::loginReply(QStringLiteral("hana"), QStringLiteral("mail_member")));
        rig.type(QStringLiteral("hana"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        QVERIFY(rig.mailRoom());
        // No room was picked: the member type "mail_member" alone leads to this mail room.
        QCOMPARE(rig.mailRoom()->args().room, QStringLiteral("ルカノランキング戦"));
        QCOMPARE(rig.mailRoom()->args().memberTypeLabel, QStringLiteral("「ルカノ」会員"));
        QVERIFY(screen->busy());
    }

    void correspondenceRoom()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.type(QStringLiteral("taro"), QStringLiteral("秘密pw"));
        pick(screen, QStringLiteral("交遊メール対局"));
        QVERIFY(rig.enter());
        MailRoomScreen* mail = rig.mailRoom();
        QVERIFY(mail);
        const MailRoomArgs& args = mail->args();
        QVERIFY(args.client);
        // The client belongs to the mail room, so it is deleted together with that page.
        QCOMPARE(args.client->parent(), mail);
        QCOMPARE(args.client->baseUrl(), rig.service.mailBase());
        QVERIFY(args.client->token());
        QCOMPARE(args.displayName, QStringLiteral("taro"));
        QCOMPARE(args.room, QStringLiteral("交遊メール対局"));
        // The same three kinds come up when the question for them fails, so the request itself is
        // checked further down.
        QCOMPARE(args.kinds, (QStringList{"ranking", "friendly", "free"}));
        QVERIFY(!args.kids);
        QCOMPARE(args.memberTypeLabel, QStringLiteral("正会員"));
        QCOMPARE(args.apiBase, rig.service.generalBase());
        // The token is optional here, so it is tested for presence before its content.
        QVERIFY(args.wsToken && !args.wsToken->isEmpty());
        QVERIFY(!args.mustChangePassword);
        QCOMPARE(args.password, QStringLiteral("秘密pw"));
        QVERIFY(args.onPasswordChanged);
        QVERIFY(args.openerFlag);
        QCOMPARE(args.lobbyAddress, rig.service.lobbyUrl());
        // The password and the token stay in memory: no text of the room shows them.
        for (const QLabel* label : mail->findChildren<QLabel*>()) {
            QVERIFY(!label->text().contains(QStringLiteral("秘密pw")));
            QVERIFY(!label->text().contains(*args.wsToken));
        }
        // The category of the correspondence login asked for the kinds.
        QCOMPARE(rig.service.faults().last(kFlowMailRoomPath)->query, QStringLiteral("category=1"));
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_last_room:taro")), QStringLiteral("交遊メール対局"));
        // Above the login page, which stays busy underneath.
        QCOMPARE(rig.navigator->pages().size(), 2);
        QVERIFY(screen->busy());
        // The login page cannot be quit from underneath while the mail room lies above it.
        QVERIFY(!screen->quitButton()->isEnabled());
    }

    void mailRoomResults_data()
    {
        QTest::addColumn<QString>("result");  // empty: left without a result
        // Empty when the member is to stay on the login page; otherwise the real-time room that
        // must open.
        QTest::addColumn<QString>("lobbyRoom");
        QTest::addColumn<QString>("message");
        QTest::newRow("a real-time room") << "交遊対局室" << "交遊対局室" << "";
        QTest::newRow("a correspondence room")
            << "ルカノランキング戦" << ""
            << "「ルカノランキング戦」へは、この画面で対局室を選んで入室してください";
        QTest::newRow("no result") << "" << "" << "";
    }
    void mailRoomResults()
    {
        QFETCH(QString, result);
        QFETCH(QString, lobbyRoom);
        QFETCH(QString, message);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        pick(screen, QStringLiteral("自由メール対局"));
        QVERIFY(rig.enter());
        MailRoomScreen* mail = rig.mailRoom();
        QVERIFY(mail);
        // Three ways out of the mail room: leaving without a result, the room's own move to a
        // real-time room, and returning a room name directly.
        if (result.isEmpty())
            QVERIFY(rig.navigator->maybePop());
        else if (!lobbyRoom.isEmpty())
            mail->_roomMoveChosen(result);  // the room move to a real-time room
        else
            mail->popWith(result);
        QVERIFY(rig.settle());
        if (!lobbyRoom.isEmpty()) {
            // The login page has left the navigator on this path, so the checks of the screen
            // further down must not run.
            QVERIFY(!rig.navigator->pages().contains(screen));
            QVERIFY(rig.lobby());
            QCOMPARE(rig.lobby()->args().room, lobbyRoom);
            QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_last_room:taro")), lobbyRoom);
            return;
        }
        QCOMPARE(rig.navigator->currentPage(), screen);
        QCOMPARE(screen->message(), message);
        QVERIFY(!screen->busy());
        // The store still holds the mail room that was entered; a result that opened nothing does
        // not overwrite it.
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_last_room:taro")), QStringLiteral("自由メール対局"));
    }

    void mailFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The general login succeeds in all these rows; the mail login that follows it fails. A
        // Japanese reason is shown behind the page's own opening words.
        QTest::newRow("login refused") << "/api/mail/auth/login" << 403
                                       << QByteArray(R"({"ok":false,"reason":"メール対局は停止中です。"})")
                                       << "メール対局室に入室できません：メール対局は停止中です。";
        // A reason such as "denied" is replaced by the general text, while the opening words still
        // say that entry was refused.
        QTest::newRow("login refused in Latin letters") << "/api/mail/auth/login" << 401
                                                        << QByteArray(R"({"ok":false,"reason":"denied"})")
                                                        << "メール対局室に入室できません：" + kUnreachable;
        // An unreadable answer is reported as a failed connection, not as a refusal, so the
        // opening words differ.
        QTest::newRow("unreadable login") << "/api/mail/auth/login" << 200 << QByteArray("<html>")
                                          << "メール対局室に接続できません：" + kUnreachable;
    }
    void mailFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        rig.service.faults().script(path, Fault::answerWith(status, body));
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        pick(screen, QStringLiteral("交遊メール対局"));
        QVERIFY(rig.enter());
        QCOMPARE(rig.navigator->currentPage(), screen);
        QCOMPARE(screen->message(), message);
        QVERIFY(!screen->busy());
        // The line stays up because the general login was answered; a failing mail login does not
        // count against it.
        QVERIFY(screen->lineNormal());
    }

    void roomKindsFailureKeepsTheUsualKinds()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // The room question may fail without ending the login: the mail room still opens, with the
        // usual three kinds.
        rig.service.faults().script(kFlowMailRoomPath, Fault::answerWith(500, R"({"ok":false,"reason":"down"})"));
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        pick(screen, QStringLiteral("交遊メール対局"));
        QVERIFY(rig.enter());
        QVERIFY(rig.mailRoom());
        QCOMPARE(rig.mailRoom()->args().kinds, (QStringList{"ranking", "friendly", "free"}));
    }

    void kidsAndTheirNickname()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // The member type in the login answer sets both the kids flag and the label.
        rig.answerLogin(LoginRig::loginReply(QStringLiteral("kei"), QStringLiteral("kids")));
        rig.type(QStringLiteral("kei"), QStringLiteral("pw"));
        pick(screen, QStringLiteral("自由メール対局"));
        QVERIFY(rig.enter());
        QVERIFY(rig.mailRoom());
        QVERIFY(rig.mailRoom()->args().kids);
        QCOMPARE(rig.mailRoom()->args().memberTypeLabel, QStringLiteral("キッズ会員"));
    }

    void temporaryPasswordChangedInTheMailRoom()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        reply["must_change_password"] = true;
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("仮pw"));
        // Remembering is turned on so that the changed password has to reach the vault as well.
        QTest::mouseClick(screen->rememberBox(), Qt::LeftButton);
        pick(screen, QStringLiteral("交遊メール対局"));
        QVERIFY(rig.enter());
        MailRoomScreen* mail = rig.mailRoom();
        QVERIFY(mail);
        QVERIFY(mail->args().mustChangePassword);
        // Calls the callback as the mail room would after a change. The new password must then
        // reach the login page's field, the vault and the re-login state.
        mail->args().onPasswordChanged(QStringLiteral("新pw"));
        QVERIFY(screen->tempPasswordChanged());
        QCOMPARE(screen->password(), QStringLiteral("新pw"));
        QTRY_COMPARE(rig.vault.password, QStringLiteral("新pw"));
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), QStringLiteral("新pw"));
        // Moving on to a real-time room must use the new password, and must not ask for a change
        // again.
        mail->popWith(QStringLiteral("公式対局室"));
        QVERIFY(rig.settle());
        QVERIFY(rig.lobby());
        QVERIFY(!rig.lobby()->args().mustChangePassword);
        QCOMPARE(rig.lobby()->args().password, QStringLiteral("新pw"));
    }

    void withoutAWebSocketTokenTheLobbyGivesOne()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        // Type "free" and the password flag are set on purpose to differ from what the lobby will
        // answer, so the checks show whose values were used.
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("free"));
        reply.erase("ws_token");
        reply["must_change_password"] = true;
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        pick(screen, QStringLiteral("交遊対局室"));
        QVERIFY(rig.enter());
        QVERIFY(rig.lobby());
        const RoomLobbyArgs& args = rig.lobby()->args();
        // The lobby's answer replaces the type, the flag, the nickname and the token.
        QCOMPARE(args.memberType, QStringLiteral("regular"));
        QVERIFY(!args.mustChangePassword);
        QCOMPARE(args.nickname, QStringLiteral("taro"));
        QVERIFY(!args.wsToken.isEmpty());
        // The user record stays as the login answered, without a token; the one from the lobby is
        // found in args.wsToken alone.
        QVERIFY(!args.user.wsToken);
        const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/login"));
        QVERIFY(sent);
        QCOMPARE(kvjson::stringOr(sent->json(), "login_id"), QStringLiteral("taro"));
        QCOMPARE(kvjson::stringOr(sent->json(), "password"), QStringLiteral("pw"));
        // The short line is closed again: once the room lobby's own line is online, it is
        // the only one.
        QTRY_VERIFY(rig.service.faults().count(QStringLiteral("/lobby/online")) == 1);
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 1);
        // Destroying the navigator removes the room lobby, which must close its line to the
        // service.
        rig.navigator.reset();
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 0);
    }

    void noTokenFromTheLobbyEither_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("the lobby does not answer in time") << true;
        QTest::newRow("the lobby refuses") << false;
    }
    void noTokenFromTheLobbyEither()
    {
        QFETCH(bool, silent);
        ManualClock clock;
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        // An empty token counts as a missing one, so the lobby is asked here too.
        reply["ws_token"] = "";
        rig.answerLogin(reply);
        if (silent)
            rig.service.faults().script(QStringLiteral("/lobby/login"), Fault::never());
        else
            rig.service.faults().script(
                QStringLiteral("/lobby/login"),
                Fault::answerWith(200, R"({"type":"error","code":"login_failed","error":"入れません。"})"));
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        // Pressed directly, so that the silent case can be seen busy before the clock moves.
        QTest::mouseClick(screen->enterButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.service.faults().count(QStringLiteral("/lobby/login")), 1);
        if (silent) {
            // Runs pending events first, so a login that ended too early would show before the
            // limit is reached.
            spinEvents();
            QVERIFY(screen->busy());
            clock.advance(8'000);
        }
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(rig.navigator->currentPage(), screen);
        // Silence and refusal end in the same message, and neither leaves a last room in the
        // store.
        QCOMPARE(screen->message(),
                 QStringLiteral("会員証が確かめられませんでした。しばらくしてから、もう一度お入りください。"));
        QVERIFY(!rig.box.readStore().contains("kv_last_room"));
    }

    void rankDeclaredThenTheLoginIsRepeated()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        // The token is issued by the service itself, so the lobby accepts the declaration made
        // with it.
        reply["ws_token"] = kvjson::fromQString(rig.issuedWsToken(QStringLiteral("taro")));
        reply["must_declare_rank"] = true;
        reply["declare_rank_choices"] = Json::array({Json{{"normal", 20}, {"label", "10級"}, {"net", "12級"}},
                                                     Json{{"normal", 30}, {"label", "初段"}, {"net", "2級"}}});
        rig.answerLogin(reply);
        // Taken before entering, so the count at the end covers just this test's two logins: the
        // first and its repeat.
        const int loginsBefore = rig.service.faults().count(kFlowLoginPath);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        auto* list = dialog->findChild<QComboBox*>();
        QVERIFY(list);
        // Index 1 is the choice with the value 30, which is what the lobby must receive.
        list->setCurrentIndex(1);
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("登録する")));
        QVERIFY(rig.settle());
        // The repeated login begins after the dialog has closed, so the room is waited for
        // separately.
        QVERIFY(QTest::qWaitFor([&] { return rig.lobby() != nullptr; }, 5000));
        const std::optional<LocalRequest> declared = rig.service.faults().last(QStringLiteral("/lobby/declare_rank"));
        QVERIFY(declared);
        QCOMPARE(declared->json()["normal"].get<qint64>(), 30);
        // The second login's answer (the service's own) replaced the first.
        QCOMPARE(rig.service.faults().count(kFlowLoginPath), loginsBefore + 2);
        QCOMPARE(rig.lobby()->args().user.id, 1);
    }

    void rankNotDeclaredStops_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("back to the login") << true << true;
        // Without a token the declaration cannot be sent, so no dialog opens, and the login ends
        // with the same message as going back.
        QTest::newRow("no WebSocket token: no dialog") << false << false;
    }
    void rankNotDeclaredStops()
    {
        QFETCH(bool, withToken);
        QFETCH(bool, dialog);
        LoginRig rig;
        QVERIFY(rig.listen());
        LoginScreen* screen = rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        if (withToken)
            reply["ws_token"] = kvjson::fromQString(rig.issuedWsToken(QStringLiteral("taro")));
        else
            reply.erase("ws_token");
        reply["must_declare_rank"] = true;
        reply["declare_rank_choices"] = Json::array({Json{{"normal", 30}, {"label", "初段"}, {"net", "2級"}}});
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        // Compares whether a dialog is there with what the row expects, so both rows share one
        // check.
        QCOMPARE(openDialog(rig.navigator.get()) != nullptr, dialog);
        if (dialog) {
            QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("ログインの画面に戻る")));
            QVERIFY(rig.settle());
        }
        QCOMPARE(rig.navigator->currentPage(), screen);
        QVERIFY(!screen->busy());
        QCOMPARE(screen->message(),
                 QStringLiteral("ふだんの段級位をお選びいただくまでは、対局室に入れません。もう一度［入室］を押してください。"));
    }

    void noChoicesNoDeclaration()
    {
        LoginRig rig;
        QVERIFY(rig.listen());
        rig.open();
        Json reply = LoginRig::loginReply(QStringLiteral("taro"), QStringLiteral("regular"));
        reply["must_declare_rank"] = true;
        // "normal" is a string here, not a number, so the entry is no usable choice and the list
        // ends up empty.
        reply["declare_rank_choices"] = Json::array({Json{{"normal", "30"}, {"label", "初段"}, {"net", "2級"}}});
        rig.answerLogin(reply);
        rig.type(QStringLiteral("taro"), QStringLiteral("pw"));
        QVERIFY(rig.enter());
        QVERIFY(!openDialog(rig.navigator.get()));
        // With nothing to choose from, the login goes on to the room although a declaration was
        // asked for.
        QVERIFY(rig.lobby());
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
KORVANE_TEST(TestLoginFlow)
#include "test_login_flow.moc"
