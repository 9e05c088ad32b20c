#pragma once

#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "net/game/realtime_client.h"
#include "support/slow_build.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

// Runs the event loop until `done` holds, woken by each event (socket data, queued
// signals) rather than polling; the cap only keeps a broken test from hanging, so it
// stretches with a sanitizer build's slowness.
template <class Predicate>
bool waitUntil(Predicate done, int capMs = 5000)
{
    capMs *= kSlowBuildFactor;
    QDeadlineTimer deadline(capMs);
    QTimer cap;
    cap.start(capMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// A game address where nothing listens: every open fails at once.
inline QString refusedGameUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("ws://127.0.0.1:%1/game").arg(port);
}

// The entries "<stream>:<entry>" of a log of streams that belong to one stream, without
// its name.
inline QStringList streamEntries(const QStringList& log, const char* stream)
{
    QStringList out;
    const QString prefix = QString::fromLatin1(stream) + u':';
    for (const QString& entry : log)
        if (entry.startsWith(prefix))
            out << entry.mid(prefix.size());
    return out;
}

// Renewals of the shared re-login state log `name` in again through `api` (the local
// service's general API) and take the WebSocket token of the answer.
inline void beginRenewalThrough(ApiClient* api, const QString& name)
{
    KvRelogin::begin(
        [api](const QString& n, const QString& p) {
            return api->login(n, p).map(api, [](const ApiUser& user) { return user.wsToken; });
        },
        name, QStringLiteral("x"));
}

// The local service's game server on free ports and a manual clock, with two seated
// members and an observer holding WebSocket tokens that the service issued.
class GameLinkRig {
public:
    GameLinkRig() : clock(std::make_unique<ManualClock>()), service(std::make_unique<LocalService>())
    {
        listening = service->listen(QHostAddress::LocalHost, 0, 0, 0);
        black = service->members().enter(QStringLiteral("黒石太郎"));
        white = service->members().enter(QStringLiteral("白石花子"));
        watcher = service->members().enter(QStringLiteral("観戦者"));
        blackToken = service->members().issue(black, MemberBook::TokenKind::ws);
        whiteToken = service->members().issue(white, MemberBook::TokenKind::ws);
        watcherToken = service->members().issue(watcher, MemberBook::TokenKind::ws);
    }

    // A game of `setup` between the two members.
    QString newGame(GameSetup setup = {})
    {
        setup.blackId = black.id;
        setup.blackName = black.name;
        setup.whiteId = white.id;
        setup.whiteName = white.name;
        return games().createGame(setup);
    }

    // A relay game of `setup` between the two members, waiting for its start, that the
    // observer is appointed to record; listed in `room`.
    QString recordedGame(GameSetup setup = {}, qint64 room = RelayDesk::kDefaultRoom)
    {
        setup.blackId = black.id;
        setup.blackName = black.name;
        setup.whiteId = white.id;
        setup.whiteName = white.name;
        return service->relays().offer(watcher, setup, room);
    }

    GameSide& games() { return service->games(); }
    QString url() const { return service->gameUrl(); }
    // The frames the game server received for the game, as sent.
    QStringList frames(const QString& gameId) const { return service->games().received(gameId); }

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<LocalService> service;
    bool listening = false;
    MemberBook::Member black;
    MemberBook::Member white;
    MemberBook::Member watcher;
    QString blackToken;
    QString whiteToken;
    QString watcherToken;
};

// A GameLinkRig whose renewals log members in again through the service's general API;
// the shared re-login state starts and ends empty.
class RenewalRig : public GameLinkRig {
public:
    RenewalRig() : api(service->generalBase()) { KvRelogin::end(); }
    ~RenewalRig() { KvRelogin::end(); }

    void loginForRenewal(const QString& name) { beginRenewalThrough(&api, name); }
    // How many logins reached the service.
    int logins() { return service->faults().count(kLogin); }

    ApiClient api;
};

// Everything a client posts on its eight streams, in order of arrival, listening as every
// listener does (queued).
class LinkProbe : public QObject {
public:
    explicit LinkProbe(RealtimeClient& client)
    {
        const auto q = Qt::QueuedConnection;
        connect(&client, &RealtimeClient::states, this, [this](const GameState& s) {
            states.append(s);
            log << QStringLiteral("state:%1").arg(s.moveNo);
        }, q);
        connect(&client, &RealtimeClient::errors, this, [this](const QString& text) {
            errors << text;
            log << QStringLiteral("error:") + text;
        }, q);
        connect(&client, &RealtimeClient::status, this, [this](const QString& status) {
            statuses << status;
            log << QStringLiteral("status:") + status;
        }, q);
        connect(&client, &RealtimeClient::moveEvents, this, [this](const Json& e) { note("move", e); }, q);
        connect(&client, &RealtimeClient::chat, this, [this](const Json& e) { note("chat", e); }, q);
        connect(&client, &RealtimeClient::reviewInvites, this, [this](const Json& e) { note("invite", e); }, q);
        connect(&client, &RealtimeClient::aiLive, this, [this](const Json& e) { note("ai", e); }, q);
        connect(&client, &RealtimeClient::holds, this, [this](const Json& e) { note("hold", e); }, q);
    }

    // The entries of one stream ("move", "chat", …) as compact JSON.
    QStringList of(const char* stream) const { return streamEntries(log, stream); }

    QStringList log;
    QStringList statuses;
    QStringList errors;
    QList<GameState> states;

private:
    void note(const char* stream, const Json& event)
    {
        log << QString::fromLatin1(stream) + u':' + kvjson::toQString(kvjson::dump(event));
    }
};

// A client of the game server with the probe of what it posts.
struct ProbedLink {
    explicit ProbedLink(const QString& url) : client(url), probe(client) {}
    bool online() { return waitUntil([this] { return probe.statuses.contains(QStringLiteral("online")); }); }
    const GameState& last() const { return probe.states.last(); }

    RealtimeClient client;
    LinkProbe probe;
};

// Black's line to `game` on the rig's server, joining unnamed with the member's token.
struct BlackLink : ProbedLink {
    BlackLink(const GameLinkRig& rig, const QString& game) : ProbedLink(rig.url())
    {
        client.connect(game, 1, QString(), rig.blackToken);
    }
};

// The frames `received` holds after the join, up to a closing `mark` that the caller has
// just sent; "<no mark>" when the mark never arrives.
inline QStringList framesUntilMark(const std::function<QStringList()>& received, const QString& mark)
{
    if (!waitUntil([&] { return received().contains(mark); }))
        return {QStringLiteral("<no mark>")};
    QStringList frames = received();
    frames.removeFirst();  // the join
    frames.removeLast();
    return frames;
}
