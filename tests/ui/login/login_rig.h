#pragma once

#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "support/await_outcome.h"
#include "support/dialog_probe.h"
#include "support/memory_vault.h"
#include "support/settle.h"
#include "support/store_sandbox.h"
#include "ui/frame/kv_navigator.h"
#include "ui/login/login_parts.h"
#include "ui/login/login_screen.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/mail/mail_room_screen.h"
#include "util/app/url_opener.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The login screen on a navigator, talking to a local service on free ports, with the
// store in a sandbox, the credential vault in memory and the browser replaced by a
// recorder of the addresses it was handed.
class LoginRig {
public:
    StoreSandbox box;
    MemoryVault vault;
    LocalService service;
    std::unique_ptr<KvNavigator> navigator;
    QPointer<LoginScreen> screen;
    QList<QUrl> opened;
    bool browserOpens = true;

    LoginRig()
    {
        KvRelogin::end();
        _savedLauncher = setBrowserLauncher([this](const QUrl& url) {
            opened.append(url);
            return Pending<bool>::resolved(browserOpens);
        });
    }
    ~LoginRig()
    {
        navigator.reset();
        setBrowserLauncher(_savedLauncher);
        KvRelogin::end();
        bindEnvSettingsOwner({});
    }
    LoginRig(const LoginRig&) = delete;
    LoginRig& operator=(const LoginRig&) = delete;

    bool listen() { return service.listen(QHostAddress::LocalHost, 0, 0); }

    LoginScreen::Addresses addresses() const
    {
        return {service.generalBase(), service.lobbyUrl(), QStringLiteral("ws://127.0.0.1:1/game"), service.mailBase()};
    }

    // Opens the login screen as the first page and lets its start-up settle.
    LoginScreen* open(int width = 1100, int height = 900)
    {
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(width, height);
        screen = new LoginScreen(addresses());
        navigator->push(screen);
        navigator->show();
        spinEvents();
        return screen;
    }

    void type(const QString& name, const QString& password)
    {
        screen->nameField()->setText(name);
        screen->passwordField()->setText(password);
    }

    // Presses "入室" and waits until the flow has come to rest: the page is no longer
    // busy, a dialog is open, or another page is on top. False when it did not.
    [[nodiscard]] bool enter()
    {
        QTest::mouseClick(screen->enterButton(), Qt::LeftButton);
        return settle();
    }
    [[nodiscard]] bool settle()
    {
        const bool rested = QTest::qWaitFor(
            [this] {
                return !screen || !screen->isShown() || !screen->busy() || openDialog(navigator.get())
                    || navigator->currentPage() != screen;
            },
            5000);
        spinEvents();
        return rested;
    }

    // The mail room, or the room lobby, when it is the top page.
    MailRoomScreen* mailRoom() const { return qobject_cast<MailRoomScreen*>(navigator->currentPage()); }
    RoomLobbyScreen* lobby() const { return qobject_cast<RoomLobbyScreen*>(navigator->currentPage()); }

    // A WebSocket token the service issued to the member (the lobby takes no other).
    QString issuedWsToken(const QString& name)
    {
        ApiClient api(service.generalBase());
        const auto outcome = awaitOutcome(api.login(name, QStringLiteral("x")));
        return outcome && outcome->ok() ? outcome->value().wsToken.value_or(QString()) : QString();
    }

    // Scripts the general API's next login answer.
    void answerLogin(const Json& reply, int status = 200)
    {
        service.faults().script(QStringLiteral("/api/mobile/login"), Fault::answerWith(status, kvjson::dumpBytes(reply)));
    }

    // A login answer as the service sends it, for a member of the given type.
    static Json loginReply(const QString& name, const QString& memberType)
    {
        Json reply = Json::object();
        reply["id"] = 7;
        reply["name"] = kvjson::fromQString(name);
        reply["member_type"] = kvjson::fromQString(memberType);
        reply["nickname"] = kvjson::fromQString(name + QStringLiteral("さん"));
        reply["token"] = "api-token";
        reply["ws_token"] = "ws-token-7";
        reply["must_change_password"] = false;
        reply["desktop"] = Json{{"latest", 20261028}, {"min", 20261028}};
        reply["must_declare_rank"] = false;
        return reply;
    }

private:
    BrowserLauncher _savedLauncher;
};
