#pragma once

#include "localservice/game_side.h"
#include "localservice/local_service.h"
#include "localservice/member_book.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/spin_until.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"

#include <QPointer>
#include <QListView>
#include <QTest>

#include <functional>
#include <memory>

// A member's room lobby on a navigator, talking to a local service on free ports.
class LobbyRig {
public:
    LocalService service;
    std::unique_ptr<KvNavigator> navigator;
    QPointer<RoomLobbyScreen> screen;
    ApiUser user;

    // Changes the lobby's arguments before the lobby opens.
    std::function<void(RoomLobbyArgs&)> beforeOpen;

    LobbyRig() { KvRelogin::end(); }
    ~LobbyRig()
    {
        navigator.reset();
        KvRelogin::end();
    }
    LobbyRig(const LobbyRig&) = delete;
    LobbyRig& operator=(const LobbyRig&) = delete;

    bool listen() { return service.listen(QHostAddress::LocalHost, 0, 0); }

    // The service listening, the member signed in and its lobby open, with the start over.
    [[nodiscard]] bool enter(const QString& room = QStringLiteral("公式対局室"))
    {
        if (!listen() || !signIn())
            return false;
        open(room);
        return started();
    }

    // Logs the member in to the general API (so the service knows its uid: "u" and the
    // member id) without opening anything.
    bool signIn(const QString& name = QStringLiteral("taro"))
    {
        _api = std::make_unique<ApiClient>(service.generalBase());
        const auto login = awaitOutcome(_api->login(name, QStringLiteral("x")));
        if (!login || !login->ok() || !login->value().wsToken)
            return false;
        user = login->value();
        return true;
    }
    QString uid() const { return QString::number(user.id); }

    // Opens the signed-in member's lobby as the first page; nothing is awaited.
    RoomLobbyScreen* open(const QString& room = QStringLiteral("公式対局室"), int width = 1100, int height = 800,
                          const QString& memberType = QStringLiteral("regular"))
    {
        RoomLobbyArgs args;
        args.api = _api.release();
        args.user = user;
        args.room = room;
        args.lobbyUrl = service.lobbyUrl();
        args.gameUrl = service.gameUrl();
        args.memberType = memberType;
        args.wsToken = user.wsToken.value_or(QString());
        args.nickname = user.name;
        args.loginName = user.name;
        args.password = QStringLiteral("x");
        args.mailUrl = service.mailBase();
        if (beforeOpen)
            beforeOpen(args);
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(width, height);
        screen = new RoomLobbyScreen(args);
        navigator->push(screen);
        navigator->show();
        return screen;
    }

    // A 9-line game of the member in black against `other`, under way on the game server;
    // answers its id.
    QString gameAgainst(const MemberBook::Member& other)
    {
        GameSetup setup;
        setup.size = 9;
        setup.blackId = user.id;
        setup.blackName = user.name;
        setup.whiteId = other.id;
        setup.whiteName = other.name;
        return service.games().createGame(setup);
    }

    // How many messages of that type the service received.
    int received(const QString& type) { return service.faults().count(QStringLiteral("/lobby/") + type); }

    // Waits until the start is over: the roster and the games of the start and of the
    // line's "online" have arrived and the page has taken them in. The service and the
    // page both work on this thread, so the wait's cap counts its processor time.
    [[nodiscard]] bool started()
    {
        const bool done = spinUntil([this] {
            return received(QStringLiteral("games")) >= 2 && screen && !screen->state()._players.isEmpty();
        });
        // The answers to the last requests.
        QTest::qWait(50);
        spinEvents();
        return done;
    }

    // Waits until the service has received `count` messages of that type.
    [[nodiscard]] bool receives(const QString& type, int count)
    {
        return spinUntil([&] { return received(type) >= count; });
    }

    // Taps the row with that key in a list (scrolled into sight first).
    static bool tap(LobbyTable* table, const QString& key)
    {
        const int row = table->model()->indexOf(key);
        if (row < 0)
            return false;
        table->view()->scrollTo(table->model()->index(row));
        const QRect rect = table->rowRect(key);
        if (!rect.isValid())
            return false;
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, rect.center());
        spinEvents();
        return true;
    }

private:
    std::unique_ptr<ApiClient> _api;
};
