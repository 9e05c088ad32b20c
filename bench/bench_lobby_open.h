#pragma once

#include "bench_wait.h"
#include "bench_service_thread.h"
#include "net/api/api_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"

#include <QCoreApplication>

#include <cstdio>

#include <optional>

// Logs `name` in to the local service and opens its lobby of `room` as the navigator's
// first page; answers the lobby once its roster has arrived, null when that fails within
// `capMs`.
inline RoomLobbyScreen* benchOpenLobby(const BenchServiceThread& service, KvNavigator& navigator, const QString& name,
                                       const QString& room, int capMs)
{
    auto* api = new ApiClient(service.generalBase);
    std::optional<ApiUser> user;
    api->login(name, QStringLiteral("x")).onDone(QCoreApplication::instance(), [&user](const Outcome<ApiUser>& answer) {
        if (answer.ok())
            user = answer.value();
    });
    if (!benchWait([&user] { return user.has_value(); }, capMs)) {
        delete api;
        return nullptr;
    }
    RoomLobbyArgs args;
    args.api = api;
    args.user = *user;
    args.room = room;
    args.lobbyUrl = service.lobbyUrl;
    args.gameUrl = service.gameUrl;
    args.mailUrl = service.mailBase;
    args.memberType = QStringLiteral("regular");
    args.wsToken = user->wsToken.value_or(QString());
    args.nickname = user->name;
    args.loginName = user->name;
    args.password = QStringLiteral("x");
    auto* screen = new RoomLobbyScreen(args);
    navigator.push(screen);
    navigator.show();
    if (!benchWait([screen] { return !screen->state()._players.isEmpty(); }, capMs))
        return nullptr;
    return screen;
}

// Before the QApplication: offscreen unless a platform is named, and neither store nor
// sound output, as under the test runner.
inline void benchQuietProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_TEST_RUNNER", "1");
}

// The service listening with its resident members and games, and taro's lobby of the
// official room in a 1280 × 800 window; null, with a line naming `bench` on stderr, when
// either fails.
inline RoomLobbyScreen* benchDemoLobby(BenchServiceThread& service, KvNavigator& navigator, const char* bench,
                                       int capMs)
{
    if (!service.listen()) {
        std::fprintf(stderr, "%s: the local service cannot listen\n", bench);
        return nullptr;
    }
    service.run([&service] { service.service().lobby().residents().populateDemo(); });
    navigator.resize(1280, 800);
    RoomLobbyScreen* lobby =
        benchOpenLobby(service, navigator, QStringLiteral("taro"), QStringLiteral("公式対局室"), capMs);
    if (!lobby)
        std::fprintf(stderr, "%s: the lobby did not open\n", bench);
    return lobby;
}
