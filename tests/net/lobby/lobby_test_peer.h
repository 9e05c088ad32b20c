/*
 * Test support for the lobby client: a loopback WebSocket server the test drives by hand, a
 * recorder that turns the client's signals into text lines, and a struct that wires both to a
 * client. Text from the client lands in the peer's received list; what the test sends goes out on
 * the newest live socket, and the signals it causes reach the recorder through the event loop.
 * Tests therefore wait with the spinning helpers before reading either side. The peer must be
 * listening before its URL is taken, since the system picks the port.
 */
#pragma once

#include "net/lobby/lobby_client.h"
#include "support/spin_until.h"
#include "util/async/manual_clock.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A scripted lobby server on the loopback: records every text it receives and sends
// what the test tells it to the newest connection.
class LobbyTestPeer {
public:
    LobbyTestPeer() : _server(QStringLiteral("lobby test peer"), QWebSocketServer::NonSecureMode)
    {
        // Connected before listen() can be called, so no connection is missed. The loop drains the
        // whole queue, as several clients may be pending when the slot runs.
        QObject::connect(&_server, &QWebSocketServer::newConnection, &_context, [this] {
            while (QWebSocket* socket = _server.nextPendingConnection()) {
                ++_accepted;
                socket->setParent(&_context);  // goes with the peer
                // Qt's reader refuses a text frame that ends inside a character, and
                // its writer splits long messages anywhere: one frame per message.
                socket->setOutgoingFrameSize(quint64(LobbyClient::kMaxMessageBytes) * 2);
                // Added only once the frame size is set, so newest() cannot hand out a socket that
                // would still split messages.
                _sockets.push_back(socket);
                QObject::connect(socket, &QWebSocket::textMessageReceived, &_context,
                                 [this](const QString& text) { received.append(text); });
            }
        });
    }
    // Runs while all members still exist. The null check covers sockets deleted earlier, whose
    // QPointer has cleared itself.
    ~LobbyTestPeer()
    {
        for (const QPointer<QWebSocket>& socket : _sockets)
            if (socket)
                socket->abort();
    }

    // Port 0 asks the system for a free port, so parallel tests don't collide. Listening again
    // after stopListening() may give another port, which a client holding the old URL would not
    // find.
    bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
    // Valid only while listening: otherwise serverPort() is 0 and the URL leads nowhere.
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/lobby").arg(_server.serverPort()); }
    // Refuses new connections only; sockets already accepted stay open and can still send and
    // receive. Use drop() to cut one.
    void stopListening() { _server.close(); }

    int accepted() const { return _accepted; }
    // n is a total since construction, not a number of further connections: to wait for one
    // reconnect after a first connection, pass 2.
    bool waitAccepted(int n)
    {
        return spinUntil([&] { return _accepted >= n; });
    }
    // Counts texts from all connections together. The list is public, so a test that clears it
    // starts the count again from zero.
    bool waitReceived(int n)
    {
        return spinUntil([&] { return received.size() >= n; });
    }

    // To the newest connection.
    void send(const QString& text)
    {
        // With no live connection the text is silently discarded, so wait for the connection
        // first.
        if (QWebSocket* s = newest())
            s->sendTextMessage(text);
    }
    // Cuts the newest connection without a closing handshake.
    void drop()
    {
        if (QWebSocket* s = newest())
            s->abort();
    }
    // Searches from the latest accepted backwards, skipping deleted and disconnected sockets. If
    // connections 1 and 2 are open and 2 is dropped, the next send() goes to 1; null means none is
    // connected.
    QWebSocket* newest() const
    {
        for (auto it = _sockets.rbegin(); it != _sockets.rend(); ++it)
            if (*it && (*it)->state() == QAbstractSocket::ConnectedState)
                return *it;
        return nullptr;
    }

    QStringList received;

private:
    // Owns the accepted sockets and is the receiver of the lambdas. Declared before the server, so
    // it is destroyed after it, and after received in the class, so the list outlives the slots
    // that write to it.
    QObject _context;
    QWebSocketServer _server;
    // In order of acceptance. Entries are never removed; a deleted socket just reads as null.
    std::vector<QPointer<QWebSocket>> _sockets;
    int _accepted = 0;
};

// Listens to every stream of a client as the screens do (queued) and writes each event
// as one line, keeping the records of the last events for closer looks.
class LobbyEvents {
public:
    explicit LobbyEvents(LobbyClient& c)
    {
        // Queued slots run only when the event loop does, so the log is still unchanged right
        // after a signal. All share one receiver, so lines keep the order in which the signals
        // were emitted.
        const auto q = Qt::QueuedConnection;
        // Captured by value in each slot below, because this local is gone once the constructor
        // returns.
        const auto line = [this](const QString& text) { log.append(text); };
        QObject::connect(
            &c, &LobbyClient::connection, &_context, [line](const QString& s) { line("connection " + s); }, q);
        QObject::connect(
            &c, &LobbyClient::status, &_context, [line](const QString& s) { line("status " + s); }, q);
        QObject::connect(
            &c, &LobbyClient::players, &_context,
            [this, line](const QList<LobbyPlayer>& p) {
                // The record is stored in the same slot as its line, so once waitFor() sees the
                // line the record is there too.
                roster = p;
                line(QStringLiteral("players %1").arg(p.size()));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::selfInfo, &_context,
            [this, line](const LobbySelfInfo& s) {
                self = s;
                line(QStringLiteral("selfInfo"));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::roomMessages, &_context,
            [this, line](const RoomMessage& m) {
                roomMessage = m;
                line(QStringLiteral("roomMessages %1").arg(m.lines.size()));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::telops, &_context, [line](const QString& s) { line("telops " + s); }, q);
        QObject::connect(
            &c, &LobbyClient::seekRooms, &_context,
            [line](const QList<qint64>& rooms) {
                QStringList ids;
                for (const qint64 r : rooms)
                    ids << QString::number(r);
                // Rooms 3 and 7 give "seekRooms [3,7]"; an empty list gives "seekRooms []".
                line("seekRooms [" + ids.join(',') + ']');
            },
            q);
        QObject::connect(
            &c, &LobbyClient::games, &_context,
            [this, line](const QList<OngoingGame>& g) {
                gameList = g;
                line(QStringLiteral("games %1").arg(g.size()));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::movedRoom, &_context, [line](qint64 r) { line(QStringLiteral("movedRoom %1").arg(r)); },
            q);
        QObject::connect(
            &c, &LobbyClient::seatReady, &_context, [line](const QString& g) { line("seatReady " + g); }, q);
        QObject::connect(
            &c, &LobbyClient::lessonSeatReady, &_context, [line](const QString& g) { line("lessonSeatReady " + g); },
            q);
        QObject::connect(
            &c, &LobbyClient::offer, &_context,
            [this, line](const MatchOffer& o) {
                // Offers, their updates, matches and chats accumulate, whereas the other records
                // hold just the latest event.
                offers.append(o);
                line(QStringLiteral("offer %1").arg(o.oid));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::offerUpdates, &_context,
            [this, line](const OfferUpdate& u) {
                offerUpdates.append(u);
                line(QStringLiteral("offerUpdates %1").arg(u.oid));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::offerExtended, &_context,
            [line](const OfferExtended& e) {
                // Offer 7 with 30 seconds and 2 left reads "offerExtended 7 30 2".
                line(QStringLiteral("offerExtended %1 %2 %3").arg(e.oid).arg(e.seconds).arg(e.left));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::offerConfirmed, &_context,
            [line](qint64 oid) { line(QStringLiteral("offerConfirmed %1").arg(oid)); }, q);
        QObject::connect(
            &c, &LobbyClient::matched, &_context,
            [this, line](const MatchInfo& m) {
                matches.append(m);
                line("matched " + m.game);
            },
            q);
        QObject::connect(
            &c, &LobbyClient::cancelled, &_context, [line](const QString& r) { line("cancelled " + r); }, q);
        QObject::connect(
            &c, &LobbyClient::rejoin, &_context,
            [line](const RejoinInfo& r) {
                line(QStringLiteral("rejoin %1 %2 %3").arg(r.game).arg(r.myColor).arg(r.opponent));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::lessonNotice, &_context, [line](const QString& t) { line("lessonNotice " + t); }, q);
        QObject::connect(
            &c, &LobbyClient::chat, &_context,
            [this, line](const ChatEvent& e) {
                chats.append(e);
                line("chat " + e.kind + ' ' + e.text);
            },
            q);
        QObject::connect(
            &c, &LobbyClient::chatAllowed, &_context,
            [line](bool a) { line(a ? "chatAllowed true" : "chatAllowed false"); }, q);
        QObject::connect(
            &c, &LobbyClient::errors, &_context, [line](const QString& t) { line("errors " + t); }, q);
        QObject::connect(
            &c, &LobbyClient::forcedLogout, &_context, [line](const QString& r) { line("forcedLogout " + r); }, q);
        QObject::connect(
            &c, &LobbyClient::loginRejected, &_context, [line](const QString& t) { line("loginRejected " + t); }, q);
        QObject::connect(
            &c, &LobbyClient::kifuResults, &_context,
            [this, line](const KifuSearchResult& r) {
                search = r;
                line(QStringLiteral("kifuResults %1").arg(r.results.size()));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::kifuViewResults, &_context,
            [this, line](const KifuViewResult& r) {
                view = r;
                // "none" is a result that arrived without an entry; view is set in both cases.
                line(QStringLiteral("kifuViewResults %1").arg(r.entry ? "entry" : "none"));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::rankLadder, &_context,
            [this, line](const QList<RankRung>& l) {
                ladder = l;
                line(QStringLiteral("rankLadder %1").arg(l.size()));
            },
            q);
        QObject::connect(
            &c, &LobbyClient::rooms, &_context,
            [line](const QList<RoomInfo>& r) { line(QStringLiteral("rooms %1").arg(r.size())); }, q);
    }

    // The lines so far, and forgets them.
    QStringList take() { return std::exchange(log, {}); }
    // Looks through all lines since the last take() and removes none, so an old line satisfies it
    // at once; call take() first to wait for a fresh event. Prefixes can overlap: "offer 1" also
    // matches "offer 12", and "chat" matches "chatAllowed true".
    bool waitFor(const QString& prefix)
    {
        return spinUntil([&] {
            for (const QString& l : log)
                if (l.startsWith(prefix))
                    return true;
            return false;
        });
    }

    QStringList log;
    QList<LobbyPlayer> roster;
    // Empty until the first event, unlike the plain lists, where only a line such as "players 0"
    // tells an empty result from no event.
    std::optional<LobbySelfInfo> self;
    std::optional<RoomMessage> roomMessage;
    QList<OngoingGame> gameList;
    QList<MatchOffer> offers;
    QList<OfferUpdate> offerUpdates;
    QList<MatchInfo> matches;
    QList<ChatEvent> chats;
    std::optional<KifuSearchResult> search;
    std::optional<KifuViewResult> view;
    QList<RankRung> ladder;

private:
    // Declared last so that it is destroyed first: that disconnects the slots and discards queued
    // calls before the log and records they write to go away.
    QObject _context;
};

// A client of a scripted peer on a manual clock, with its streams recorded: where most
// tests of the link start.
struct LobbyRig {
    // Members are built in declaration order, whatever the order here. listening must stay between
    // peer and client, because peer.url() has no usable port until listen() has run.
    LobbyRig() : listening(peer.listen()), client(peer.url()), events(client) {}

    // First in, last out: the clock exists before the client is built and until after it is
    // destroyed.
    ManualClock clock;
    LobbyTestPeer peer;
    // False if the server could not start; a test should check it before relying on the client's
    // connection.
    const bool listening;
    LobbyClient client;
    // Connects after the client is constructed, so signals emitted inside the client's constructor
    // are not recorded.
    LobbyEvents events;
};
