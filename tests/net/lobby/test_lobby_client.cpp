/*
 * Drives a LobbyClient against a local WebSocket peer and checks the messages it sends, the events
 * it publishes and how its pending requests end. A test opens a line with memberLine() or
 * onlineByToken(), starts requests, lets the peer reply through answer(), and then reads the event
 * log and the polls. Time limits and reconnect waits run on a clock that advance() moves, so a
 * wait of 60 seconds costs no real time. The order matters: a test waits until the peer has a
 * message before it answers or moves the clock. Token renewal through KvRelogin is shared by the
 * whole process, so it is ended before and after each test.
 */
#include "net/api/kv_relogin.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/hostile_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

using Poll = std::function<QString()>;

// What a request's result is now: "waiting", "null", "failed", or its value in short.
template <class T, class Show>
Poll pollOf(const Pending<std::optional<T>>& pending, Show show)
{
    // Both are captured by value because the poll outlives this call; the copied Pending still
    // sees a result that arrives later.
    return [pending, show] {
        const Outcome<std::optional<T>>* o = pending.outcome();
        if (!o)
            return QStringLiteral("waiting");
        if (!o->ok())
            return QStringLiteral("failed");
        return o->value() ? show(*o->value()) : QStringLiteral("null");
    };
}

// For tests that care whether a value came, not what is in it.
template <class T>
Poll pollOf(const Pending<std::optional<T>>& pending)
{
    return pollOf(pending, [](const T&) { return QStringLiteral("value"); });
}

// Shows the whole map as JSON text, so a comparison also covers the order of the keys and any key
// too many.
Poll pollMap(const Pending<std::optional<Json>>& pending)
{
    return pollOf(pending, [](const Json& map) { return kvjson::toQString(kvjson::dump(map)); });
}

// The tests send this text in an error without a code, so the client has to know a refused login
// by the text alone.
const QString kAuthMore = QStringLiteral("認証が必要です。もう一度ログインしてください。");

}  // namespace

// Each test gets a new peer, client and event log from init(), so counts such as accepted() and
// received start at zero. Member requests are named by strings in the data tables and started by
// request() at the end of the class.
class TestLobbyClient : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LobbyRig> _rig;
    // The number of renewals since beginCountingRenewals(), which sets it back to 0.
    int _renewals = 0;

    // Every renewal hands out `token`.
    static void beginRenewalTo(const QString& token)
    {
        KvRelogin::begin(
            [token](const QString&, const QString&) { return Pending<std::optional<QString>>::resolved(token); },
            QStringLiteral("taro"), QStringLiteral("pw"));
    }
    // Renewals that hand out "t2", "t3", …
    void beginCountingRenewals()
    {
        _renewals = 0;
        KvRelogin::begin(
            [this](const QString&, const QString&) {
                // The session tests start with "t1", so the first renewal must give "t2": the
                // counter becomes 1, and 1 + 1 is 2.
                return Pending<std::optional<QString>>::resolved(QStringLiteral("t%1").arg(++_renewals + 1));
            },
            QStringLiteral("taro"), QStringLiteral("pw"));
    }

    // Moves the program's clock, then lets the sockets and queued events catch up.
    void advance(qint64 ms)
    {
        _rig->clock.advance(ms);
        spinEvents();
    }
    // The peer got `n` messages so far; the last of them.
    QString nth(int n)
    {
        // n counts from 1 over all connections of the test, so the message after a first reconnect
        // is number 2. When too few arrive in time, the placeholder makes the comparison fail
        // readably instead of reading past the end of the list.
        if (!_rig->peer.waitReceived(n))
            return QStringLiteral("<nothing>");
        return _rig->peer.received.at(n - 1);
    }
    // A member line whose socket stands.
    bool memberLine()
    {
        // This line sends no "online", so the first message the peer receives is the test's own
        // request. Waiting for newest() makes sure there is a socket to answer on.
        _rig->client.openForMember();
        return _rig->peer.waitAccepted(1) && spinUntil([&] { return _rig->peer.newest() != nullptr; });
    }
    // An online session by token whose "online" the peer has received.
    bool onlineByToken(const QString& token = QStringLiteral("t1"))
    {
        // Returns once "online" has arrived, before any online_ok. Tests that need an accepted
        // session must send that answer themselves. Room 0 and review span 2 come back in the
        // expected reconnect messages.
        _rig->client.connectWithToken(token, 0, 2);
        return _rig->peer.waitReceived(1);
    }
    void answer(const QByteArray& json) { _rig->peer.send(QString::fromUtf8(json)); }
    QStringList eventsAfterSpin()
    {
        // Meant for checks that nothing was published: queued events get their chance to arrive
        // before the log is emptied and returned.
        spinEvents();
        return _rig->events.take();
    }

private slots:
    void init()
    {
        // A renewal begun by an earlier test would otherwise answer need_login here and change
        // what the client sends.
        KvRelogin::end();
        _rig = std::make_unique<LobbyRig>();
        QVERIFY(_rig->listening);
    }
    void cleanup()
    {
        // The rig goes first, so its client is gone before the renewal it may use is ended.
        _rig.reset();
        KvRelogin::end();
    }

    void connectSendsOnlineAndOnlineOkPublishes()
    {
        _rig->client.connect(QStringLiteral("u7"), QStringLiteral("太郎"), QStringLiteral("regular"), 2, 3);
        QCOMPARE(
            nth(1),
            QStringLiteral(
                R"({"type":"online","uid":"u7","name":"太郎","klass":10,"member_type":"regular","room":2,"review_span":3})"));
        QCOMPARE(_rig->client.ownUid(), QStringLiteral("u7"));
        // In the games list, entries without a usable game are skipped: the object with x, the
        // null game and the bare 7. Game 13 has neither colour nor opponent and is told as 0 and
        // an empty name. The outer game 99 is not rejoined because the list gives games.
        answer(R"({"type":"online_ok","uid":42,"can_chat":false,"status":"in_game","game":"99",)"
               R"("games":[{"game":"12","my_color":1,"opponent":"u9"},{"x":1},{"game":null},7,{"game":13}]})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("rejoin 13")));
        QCOMPARE(
            _rig->events.take(),
            (QStringList{"connection online", "status online", "chatAllowed false", "rejoin 12 1 u9", "rejoin 13 0 "}));
        // The uid from the server replaces the one given to connect(), and the number 42 is kept
        // as text.
        QCOMPARE(_rig->client.ownUid(), QStringLiteral("42"));
    }

    void onlineOkRejoinsFromItselfWithoutGames()
    {
        QVERIFY(onlineByToken());
        // With an empty games list the game is taken from the message itself. The number 55 and
        // the text "2" are both accepted for game and colour.
        answer(R"({"type":"online_ok","games":[],"status":"in_game","game":55,"my_color":"2","opponent":"u3"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("rejoin")));
        QCOMPARE(_rig->events.take(), (QStringList{"connection online", "status online", "rejoin 55 2 u3"}));
        // Neither of these may rejoin: the first is in_game but names no game, the second names a
        // game but its status is online.
        answer(R"({"type":"online_ok","status":"in_game"})");
        answer(R"({"type":"online_ok","status":"online","game":5})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("status")));
        // The wait above can end after the first answer. Two answers give two events each, so the
        // log is complete at four.
        spinUntil([&] { return _rig->events.log.size() >= 4; });
        QCOMPARE(_rig->events.take(),
                 (QStringList{"connection online", "status online", "connection online", "status online"}));
    }

    void connectAgainOnAnOpenLinkSendsOverTheSameSocket()
    {
        // Absent member type and room leave their keys out, while a review span of 0 is still
        // sent.
        _rig->client.connect(QStringLiteral("u7"), QStringLiteral("taro"), std::nullopt, std::nullopt, 0);
        QCOMPARE(nth(1), QStringLiteral(R"({"type":"online","uid":"u7","name":"taro","klass":10,"review_span":0})"));
        _rig->client.connectWithToken(QStringLiteral("tok"), 5, 1);
        QCOMPARE(nth(2), QStringLiteral(R"({"type":"online","token":"tok","room":5,"review_span":1})"));
        QCOMPARE(_rig->peer.accepted(), 1);
    }

    void tokenFormTakesTheRenewedToken()
    {
        beginRenewalTo(QStringLiteral("fresh"));
        {
            QObject context;
            bool done = false;
            // Runs one renewal to its end first, so "fresh" is known as the successor of "old"
            // before the client connects. The block keeps the context alive until the callback has
            // set done.
            KvRelogin::renewAfter(QStringLiteral("old")).then(&context, [&](const std::optional<QString>&) {
                done = true;
            });
            QVERIFY(spinUntil([&] { return done; }));
        }
        _rig->client.connectWithToken(QStringLiteral("old"), std::nullopt, 0);
        QCOMPARE(nth(1), QStringLiteral(R"({"type":"online","token":"fresh","review_span":0})"));
    }

    // Each name must match a branch in request(). Most limits are 8 seconds, the forgotten
    // password has 10, the fee and withdrawal requests 20, and the lesson extension 30.
    void timeLimits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("login") << "login" << 8000;
        QTest::newRow("changeNames") << "changeNames" << 8000;
        QTest::newRow("memberInfo") << "memberInfo" << 8000;
        QTest::newRow("changePassword") << "changePassword" << 8000;
        QTest::newRow("declareRank") << "declareRank" << 8000;
        QTest::newRow("forgotPassword") << "forgotPassword" << 10000;
        QTest::newRow("forgotState") << "forgotState" << 8000;
        QTest::newRow("feeCreditState") << "feeCreditState" << 20000;
        QTest::newRow("feeCardPage") << "feeCardPage" << 20000;
        QTest::newRow("feeCardRemove") << "feeCardRemove" << 20000;
        QTest::newRow("withdrawState") << "withdrawState" << 20000;
        QTest::newRow("withdrawApply") << "withdrawApply" << 20000;
        QTest::newRow("withdrawCancel") << "withdrawCancel" << 20000;
        QTest::newRow("lessonExtend") << "lessonExtend" << 30000;
    }
    void timeLimits()
    {
        QFETCH(QString, kind);
        QFETCH(int, limitMs);
        QVERIFY(memberLine());
        const Poll poll = request(kind);
        QVERIFY(_rig->peer.waitReceived(1));
        // Stopping one millisecond short and then adding it pins the limit exactly: a login still
        // waits at 7999 and ends at 8000.
        advance(limitMs - 1);
        QCOMPARE(poll(), QStringLiteral("waiting"));
        advance(1);
        QCOMPARE(poll(), QStringLiteral("null"));
        // Running into the limit is told through the result alone; no error event is published.
        QVERIFY(_rig->events.log.isEmpty());
    }

    void lateAnswerIsIgnored()
    {
        QVERIFY(memberLine());
        const Poll first = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        QVERIFY(_rig->peer.waitReceived(1));
        advance(8000);
        QCOMPARE(first(), QStringLiteral("null"));
        // This answer finds no request in its slot. It must be dropped and not kept for the next
        // request of the same kind, which is why the second one is still waiting below and ends
        // with 6, not 5.
        answer(R"({"type":"member_info_ok","userid":5})");
        spinEvents();
        const Poll second = pollOf(_rig->client.memberInfo(QStringLiteral("t")),
                                   [](const KvMemberInfo& m) { return QString::number(m.userid); });
        QVERIFY(_rig->peer.waitReceived(2));
        spinEvents();
        QCOMPARE(second(), QStringLiteral("waiting"));
        answer(R"({"type":"member_info_ok","userid":6})");
        QVERIFY(spinUntil([&] { return second() != QLatin1String("waiting"); }));
        QCOMPARE(second(), QStringLiteral("6"));
    }

    void newerRequestTakesTheSlotAndTheOlderEndsAtItsLimit()
    {
        QVERIFY(memberLine());
        const Poll older = pollOf(_rig->client.withdrawState(QStringLiteral("t")));
        // The older request is now 5000 ms into its 20000 when the newer one takes the slot. The
        // answer goes to the newer one. The older keeps its own timer: 5000 + 14999 is 19999,
        // still waiting, and one more millisecond ends it.
        advance(5000);
        const Poll newer = pollOf(_rig->client.withdrawState(QStringLiteral("t")),
                                  [](const KvWithdraw& w) { return w.requested ? "requested" : "not requested"; });
        QVERIFY(_rig->peer.waitReceived(2));
        answer(R"({"type":"withdraw_state_ok","requested":true})");
        QVERIFY(spinUntil([&] { return newer() != QLatin1String("waiting"); }));
        QCOMPARE(newer(), QStringLiteral("requested"));
        QCOMPARE(older(), QStringLiteral("waiting"));
        advance(14999);
        QCOMPARE(older(), QStringLiteral("waiting"));
        advance(1);
        QCOMPARE(older(), QStringLiteral("null"));
    }

    void requestWithoutSocketEndsAtItsLimit()
    {
        // memberInfo() does not open a socket by itself, unlike login(), so nothing is connected
        // and its timer is what ends it.
        const Poll poll = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        advance(7999);
        QCOMPARE(poll(), QStringLiteral("waiting"));
        advance(1);
        QCOMPARE(poll(), QStringLiteral("null"));
        QCOMPARE(_rig->peer.accepted(), 0);
    }

    void droppedSocketEndsEveryRequestWithNull()
    {
        QVERIFY(memberLine());
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        const Poll names = pollMap(_rig->client.changeNames(QStringLiteral("t"), 1, "a", "b"));
        const Poll extend = pollMap(_rig->client.lessonExtend(QStringLiteral("12")));
        const Poll state = pollOf(_rig->client.forgotState());
        QVERIFY(_rig->peer.waitReceived(4));
        _rig->peer.drop();
        // The wait is for the first request alone. The other three are compared right after it, so
        // the drop has to end them all together, whatever their own limits.
        QVERIFY(spinUntil([&] { return info() != QLatin1String("waiting"); }));
        QCOMPARE(info(), QStringLiteral("null"));
        QCOMPARE(names(), QStringLiteral("null"));
        QCOMPARE(extend(), QStringLiteral("null"));
        QCOMPARE(state(), QStringLiteral("null"));
        // A member line does not come back by itself.
        advance(60000);
        QCOMPARE(_rig->peer.accepted(), 1);
        QVERIFY(!_rig->events.log.contains(QStringLiteral("connection reconnecting")));
    }

    void reconnectWaitsTwoThreeThenFiveSeconds()
    {
        QVERIFY(onlineByToken());
        const QString online = _rig->peer.received.at(0);
        // The wait grows from 2 to 3 to 5 seconds and then stays at 5. No online_ok is sent inside
        // the loop, because that would start the schedule again; an opened socket alone does not.
        const QList<int> waits{2000, 3000, 5000, 5000, 5000};
        for (int i = 0; i < waits.size(); ++i) {
            _rig->peer.drop();
            QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
            _rig->events.take();
            advance(waits[i] - 1);
            // Before round i the peer has accepted i + 1 connections. One millisecond early that
            // still holds, and at the full wait it becomes i + 2, with the same "online" text sent
            // again.
            QCOMPARE(_rig->peer.accepted(), i + 1);
            advance(1);
            QVERIFY(_rig->peer.waitAccepted(i + 2));
            QCOMPARE(nth(i + 2), online);
        }
        // A good connection in between starts the schedule again.
        answer(R"({"type":"online_ok"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("status online")));
        _rig->peer.drop();
        QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
        advance(2000);
        // One first connection and five reconnects make 6, so the seventh after just 2 seconds
        // shows that the schedule went back to its start.
        QVERIFY(_rig->peer.waitAccepted(7));
    }

    void reconnectNeverStopsWhileTheServerIsAway()
    {
        QVERIFY(onlineByToken());
        // The peer stops listening before it drops the line, so each reconnect attempt is refused.
        _rig->peer.stopListening();
        _rig->peer.drop();
        QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
        for (const int wait : {2000, 3000, 5000, 5000, 5000, 5000}) {
            _rig->events.take();
            advance(wait);
            // The refused attempt is told once and ends, and the next one is scheduled.
            QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
            // A real pause, not the program's clock: a second error for the same refused attempt
            // would have time to show up and break the comparison.
            QTest::qWait(40);
            QCOMPARE(_rig->events.take(), QStringList({"errors " + kUnreachable, "connection reconnecting"}));
        }
        QCOMPARE(_rig->peer.accepted(), 1);
    }

    // A server that takes the connection and never completes the handshake, or never
    // answers "online", loses the line at the limit: the unreachable text, and the
    // reconnect schedule as for a line that breaks. An answer in time keeps the line.
    void unansweredOnlineLosesTheLine_data()
    {
        QTest::addColumn<bool>("handshake");
        QTest::addColumn<bool>("answers");
        QTest::newRow("no handshake") << false << false;
        QTest::newRow("no answer") << true << false;
        QTest::newRow("answered") << true << true;
    }
    void unansweredOnlineLosesTheLine()
    {
        QFETCH(bool, handshake);
        QFETCH(bool, answers);
        // This test uses a peer and a client of its own, because the rig's peer completes the
        // handshake. advance() still works for them since it moves the clock of the whole program.
        HostileWsPeer peer(
            [answers](const QString&) {
                return answers ? QList<QByteArray>{R"({"type":"online_ok"})"} : QList<QByteArray>();
            },
            handshake ? HostileWsPeer::Handshake::complete : HostileWsPeer::Handshake::never);
        LobbyClient client(peer.url(QStringLiteral("/lobby")));
        LobbyEvents events(client);
        client.connectWithToken(QStringLiteral("t1"), 0, 2);
        // Without a handshake no message can arrive, so the accepted connection is all there is to
        // wait for.
        QVERIFY(spinUntil([&] { return peer.accepted() == 1 && (!handshake || peer.receivedCount() == 1); }));
        if (answers)
            QVERIFY(events.waitFor(QStringLiteral("status online")));
        // Clears what connecting has published so far, so that the checks below see just what the
        // limit brings.
        events.take();
        advance(LobbyClient::kOnlineLimitMs - 1);
        QVERIFY(events.take().isEmpty());
        advance(1);
        const QStringList lost{"errors " + kUnreachable, "connection reconnecting"};
        QCOMPARE(events.take(), answers ? QStringList() : lost);
        // Two seconds is the first step of the reconnect schedule. A lost line gives a second
        // connection, and an answered one stays at 1.
        advance(2000);
        QVERIFY(spinUntil([&] { return peer.accepted() == (answers ? 1 : 2); }));
        if (handshake && !answers)
            QVERIFY(spinUntil([&] { return peer.receivedCount() == 2; }));
    }

    void reconnectCarriesRoomMoveAndStudySpan()
    {
        QVERIFY(onlineByToken());
        // The room move comes along inside a list message. It is told before the list's own
        // events, and its text "6" is read as a number.
        answer(R"({"type":"list","moved_room":{"to":"6"},"players":[]})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("seekRooms")));
        QCOMPARE(_rig->events.take(), (QStringList{"movedRoom 6", "players 0", "roomMessages 0", "seekRooms []"}));
        _rig->client.setReviewSpan(9);
        QCOMPARE(nth(2), QStringLiteral(R"({"type":"review_span","value":9})"));
        _rig->peer.drop();
        QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
        advance(2000);
        // The reconnect message is built from the current state, not repeated from the first one:
        // room 0 became 6 and review span 2 became 9.
        QCOMPARE(nth(3), QStringLiteral(R"({"type":"online","token":"t1","room":6,"review_span":9})"));
    }

    void roomMoveWithUnreadableRoomIsIgnored()
    {
        QVERIFY(onlineByToken());
        // A room move is read from messages of other types too. The word "six" and a bare 6
        // without "to" are ignored, while 4.7 is cut to 4. Messages arrive in order, so once
        // "status queued" is there, the first two have been handled.
        answer(R"({"type":"nothing","moved_room":{"to":"six"}})");
        answer(R"({"type":"nothing","moved_room":6})");
        answer(R"({"type":"queued","moved_room":{"to":4.7}})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("status queued")));
        QCOMPARE(_rig->events.take(), (QStringList{"movedRoom 4", "status queued"}));
    }

    void forcedLogoutStopsReconnection()
    {
        QVERIFY(onlineByToken());
        answer(R"({"type":"forced_logout","reason":"別の場所でログインしました"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("forcedLogout")));
        // The drop is still reported as an error, but no "reconnecting" follows it, and a minute
        // later there is no new connection.
        _rig->peer.drop();
        QVERIFY(_rig->events.waitFor(QStringLiteral("errors")));
        advance(60000);
        QCOMPARE(_rig->events.take(),
                 (QStringList{"forcedLogout 別の場所でログインしました", "errors " + kUnreachable}));
        QCOMPARE(_rig->peer.accepted(), 1);
    }

    void alreadyOnlineStopsReconnectionAndAnswersNothing()
    {
        QVERIFY(onlineByToken());
        const Poll login = pollOf(_rig->client.login(QStringLiteral("taro"), QStringLiteral("pw")));
        QVERIFY(_rig->peer.waitReceived(2));
        // This code becomes loginRejected with the server's text and no errors event. It leaves
        // the pending login alone, which then ends at its own 8 second limit.
        answer(R"({"type":"error","code":"already_online","error":"ほかの場所で入室中です"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("loginRejected")));
        QCOMPARE(_rig->events.take(), QStringList{"loginRejected ほかの場所で入室中です"});
        QCOMPARE(login(), QStringLiteral("waiting"));
        advance(8000);
        QCOMPARE(login(), QStringLiteral("null"));
        // Closing here shows that neither the rejection nor the close leads to a reconnect or to
        // further events.
        _rig->client.close();
        QVERIFY(spinUntil([&] { return !_rig->peer.newest(); }));
        advance(10000);
        QCOMPARE(_rig->peer.accepted(), 1);
        QVERIFY(_rig->events.take().isEmpty());
    }

    void needLoginRenewsTheOnlineSession()
    {
        beginCountingRenewals();
        QVERIFY(onlineByToken());
        // The client renews the token and sends "online" again on the same socket, with the same
        // room and span. The member sees nothing of it, so the event log stays empty.
        answer(R"({"type":"error","code":"need_login","error":"認証が必要です"})");
        QCOMPARE(nth(2), QStringLiteral(R"({"type":"online","token":"t2","room":0,"review_span":2})"));
        QVERIFY(_rig->events.take().isEmpty());
        // The next online_ok reports the renewed token as accepted, so its expiry later
        // does not count as refused again.
        answer(R"({"type":"online_ok"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("status online")));
        // The clock moves on by the gate's own constant, so this need_login counts as a later
        // expiry of an accepted token. It brings a second renewal, "t3", and the renewal is not
        // halted.
        advance(KvReloginGate::kRefusedAgainMs);
        answer(R"({"type":"error","code":"need_login","error":"認証が必要です"})");
        QCOMPARE(nth(3), QStringLiteral(R"({"type":"online","token":"t3","room":0,"review_span":2})"));
        QVERIFY(!KvRelogin::halted());
        // A drop after that resends the renewed token.
        _rig->peer.drop();
        QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
        advance(2000);
        QCOMPARE(nth(4), QStringLiteral(R"({"type":"online","token":"t3","room":0,"review_span":2})"));
    }

    void renewedTokenNotReportedMeansRefusedAgain()
    {
        beginCountingRenewals();
        QVERIFY(onlineByToken());
        answer(R"({"type":"error","code":"need_login","error":"認証が必要です"})");
        QVERIFY(_rig->peer.waitReceived(2));
        // No online_ok came for "t2" in between, so this refusal falls on the renewed token
        // itself. Renewal halts instead of asking for token after token.
        answer(R"({"type":"error","code":"need_login","error":"認証が必要です"})");
        QVERIFY(spinUntil([&] { return KvRelogin::halted(); }));
    }

    void needLoginWithoutRenewalShowsEntryExpiredOnce()
    {
        // init() ended the renewal and none is begun here, so there is no new token to send. The
        // text appears once and "online" is not repeated, which leaves one received message.
        QVERIFY(onlineByToken());
        answer(R"({"type":"error","code":"need_login","error":"認証が必要です"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("errors")));
        spinEvents();
        QCOMPARE(_rig->events.take(), QStringList{"errors " + kExpired});
        QCOMPARE(_rig->peer.received.size(), 1);
    }

    void needLoginOnTheSessionLeavesMemberRequestsToTheirLimits()
    {
        beginRenewalTo(QStringLiteral("t2"));
        QVERIFY(onlineByToken());
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t1")));
        QVERIFY(_rig->peer.waitReceived(2));
        answer(R"({"type":"error","code":"need_login","error":"認証が必要です"})");
        // The third message is the renewed "online". While a session stands, need_login belongs to
        // it, so the member request keeps waiting and takeNeedLogin() stays false.
        QVERIFY(_rig->peer.waitReceived(3));
        QCOMPARE(info(), QStringLiteral("waiting"));
        QVERIFY(!_rig->client.takeNeedLogin());
        advance(8000);
        QCOMPARE(info(), QStringLiteral("null"));
        QVERIFY(_rig->events.take().isEmpty());
    }

    void needLoginTextEndsMemberRequestsQuietly()
    {
        QVERIFY(memberLine());
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        QVERIFY(_rig->peer.waitReceived(1));
        answer(("{\"type\":\"error\",\"error\":\"" + kAuthMore + "\"}").toUtf8());
        QVERIFY(spinUntil([&] { return info() != QLatin1String("waiting"); }));
        QCOMPARE(info(), QStringLiteral("null"));
        // Reading the mark also clears it, so the second call returns false. The caller learns of
        // the refusal here, as no event is published.
        QVERIFY(_rig->client.takeNeedLogin());
        QVERIFY(!_rig->client.takeNeedLogin());
        QVERIFY(eventsAfterSpin().isEmpty());
    }

    void needLoginTextWithOnlyLoginShowsEntryExpired()
    {
        // No line is opened first, since login() opens the socket itself. With a login as the one
        // request waiting, the expiry text is published as well, and the mark for takeNeedLogin()
        // is set too.
        const Poll login = pollOf(_rig->client.login(QStringLiteral("taro"), QStringLiteral("pw")));
        QVERIFY(_rig->peer.waitReceived(1));
        answer(("{\"type\":\"error\",\"error\":\"" + kAuthMore + "\"}").toUtf8());
        QVERIFY(_rig->events.waitFor(QStringLiteral("errors")));
        QCOMPARE(login(), QStringLiteral("null"));
        QCOMPARE(_rig->events.take(), QStringList{"errors " + kExpired});
        QVERIFY(_rig->client.takeNeedLogin());
    }

    void errorFanOut()
    {
        QVERIFY(memberLine());
        const Poll names = pollMap(_rig->client.changeNames(QStringLiteral("t"), 2, "id", "nick"));
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        const Poll fee = pollOf(_rig->client.feeCreditState(QStringLiteral("t")));
        const Poll page = pollMap(_rig->client.feeCardPage(QStringLiteral("t")));
        const Poll state = pollOf(_rig->client.forgotState());
        const Poll lesson = pollMap(_rig->client.lessonExtend(QStringLiteral("g1")));
        QVERIFY(_rig->peer.waitReceived(6));
        // One error ends several requests, each in its own form. Those that return a map get ok
        // false with the text, and those that return a record get null. forgotState() is left out
        // and goes on waiting. The text is published once, not once per request.
        answer(R"({"type":"error","code":"taken","error":"その名前は使われています"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("errors")));
        const QString refused = QStringLiteral(R"({"ok":false,"error":"その名前は使われています"})");
        QCOMPARE(names(), refused);
        QCOMPARE(info(), QStringLiteral("null"));
        QCOMPARE(fee(), QStringLiteral("null"));
        QCOMPARE(page(), refused);
        QCOMPARE(lesson(), refused);
        QCOMPARE(state(), QStringLiteral("waiting"));
        QCOMPARE(_rig->events.take(), QStringList{"errors その名前は使われています"});
        QVERIFY(!_rig->client.takeNeedLogin());
        // forgot_state still takes its answer, or ends at its own limit.
        advance(7999);
        QCOMPARE(state(), QStringLiteral("waiting"));
        advance(1);
        QCOMPARE(state(), QStringLiteral("null"));
    }

    void errorWithTechnicalTextShowsUnreachable()
    {
        QVERIFY(memberLine());
        const Poll pwd = pollMap(_rig->client.changePassword(QStringLiteral("t"), "a", "b"));
        QVERIFY(_rig->peer.waitReceived(1));
        // The English text is not passed on. The unreachable text takes its place both in the
        // request's map and in the event.
        answer(R"({"type":"error","code":"x","error":"bad password"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("errors")));
        QCOMPARE(pwd(), "{\"ok\":false,\"error\":\"" + kUnreachable + "\"}");
        QCOMPARE(_rig->events.take(), QStringList{"errors " + kUnreachable});
    }

    void unknownOpAnswersNothing()
    {
        QVERIFY(memberLine());
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        QVERIFY(_rig->peer.waitReceived(1));
        // The reply does not say which request it refuses, so none is ended; the member is told to
        // update and the request runs to its limit.
        answer(R"({"type":"unknown_op"})");
        QVERIFY(_rig->events.waitFor(QStringLiteral("errors")));
        QCOMPARE(_rig->events.take(), QStringList{"errors " + kUpdate});
        QCOMPARE(info(), QStringLiteral("waiting"));
        advance(8000);
        QCOMPARE(info(), QStringLiteral("null"));
    }

    // The rows show how loosely typed answers are read. Unknown keys such as extra are dropped,
    // and absent ones become null, an empty text or false depending on the field.
    void answersBecomeRecordsAndMaps_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("login") << "login" << QByteArray(R"({"type":"login_ok","nickname":"太郎"})")
                               << "token= nick=太郎";
        QTest::newRow("member info") << "memberInfo"
                                     << QByteArray(R"({"type":"member_info_ok","rank":7,"kaikyu_p":true})") << "P7";
        QTest::newRow("names") << "changeNames" << QByteArray(R"({"type":"change_names_ok","slot":"2","extra":1})")
                               << R"({"ok":true,"slot":"2","id":null,"nickname":null})";
        // Just a real true counts as mailed. The text "true" gives false here, and so does the
        // number 1 in the withdraw apply row.
        QTest::newRow("password") << "changePassword" << QByteArray(R"({"type":"change_password_ok","mailed":"true"})")
                                  << R"({"ok":true,"mailed":false})";
        // A number is turned into text for this label, so 5 becomes "5". In the withdraw apply and
        // lesson rows, planned, minutes and amount keep the type they came with.
        QTest::newRow("rank") << "declareRank" << QByteArray(R"({"type":"declare_rank_ok","normal_label":5})")
                              << R"({"ok":true,"normal_label":"5","net_label":""})";
        QTest::newRow("forgot password") << "forgotPassword" << QByteArray(R"({"type":"forgot_password_ok"})")
                                         << R"({"ok":true,"text":""})";
        QTest::newRow("forgot state") << "forgotState" << QByteArray(R"({"type":"forgot_state_ok","open":true})")
                                      << "true";
        QTest::newRow("fee credit") << "feeCreditState"
                                    << QByteArray(R"({"type":"fee_credit_state_ok","registered":true,"label":"VISA"})")
                                    << "registered VISA";
        QTest::newRow("card page") << "feeCardPage" << QByteArray(R"({"type":"fee_card_page_ok","url":"card-page"})")
                                   << R"({"ok":true,"url":"card-page"})";
        QTest::newRow("card remove") << "feeCardRemove" << QByteArray(R"({"type":"fee_card_remove_ok","x":1})")
                                     << R"({"ok":true})";
        QTest::newRow("withdraw state") << "withdrawState"
                                        << QByteArray(R"({"type":"withdraw_state_ok","planned":"20261130"})")
                                        << "planned 20261130";
        // The keys come out in the client's own order, not in the order of the message: state is
        // sent first and ends up last.
        QTest::newRow("withdraw apply")
            << "withdrawApply"
            << QByteArray(
                   R"({"type":"withdraw_apply_ok","state":"requested","mailed":1,"planned":20261130,"immediate":true})")
            << R"({"ok":true,"planned":20261130,"applied":null,"immediate":true,"mailed":false,"state":"requested"})";
        QTest::newRow("withdraw cancel") << "withdrawCancel" << QByteArray(R"({"type":"withdraw_cancel_ok"})")
                                         << R"({"ok":true,"planned":null,"state":""})";
        QTest::newRow("lesson extend") << "lessonExtend"
                                       << QByteArray(R"({"type":"lesson_extend_ok","minutes":10,"amount":"1100"})")
                                       << R"({"ok":true,"minutes":10,"amount":"1100","message":""})";
    }
    void answersBecomeRecordsAndMaps()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        QVERIFY(memberLine());
        const Poll poll = request(kind);
        QVERIFY(_rig->peer.waitReceived(1));
        // The fetched variable hides the method of the same name, hence this->.
        this->answer(answer);
        QVERIFY(spinUntil([&] { return poll() != QLatin1String("waiting"); }));
        QCOMPARE(poll(), result);
        // The slot is empty again: the same answer once more changes nothing.
        this->answer(answer);
        spinEvents();
        QVERIFY(_rig->events.log.isEmpty());
    }

    void answerThatBreaksItsKindsEndsNothing()
    {
        QVERIFY(memberLine());
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        QVERIFY(_rig->peer.waitReceived(1));
        // A number inside slots, or a text in place of the list, makes the whole answer
        // unreadable. It is dropped without freeing the slot, so the well-formed answer after it
        // still reaches the same request.
        answer(R"({"type":"member_info_ok","slots":[1]})");
        answer(R"({"type":"member_info_ok","slots":"none"})");
        spinEvents();
        QCOMPARE(info(), QStringLiteral("waiting"));
        answer(R"({"type":"member_info_ok","slots":[{"id":"a"}]})");
        QVERIFY(spinUntil([&] { return info() != QLatin1String("waiting"); }));
        QCOMPARE(info(), QStringLiteral("value"));
    }

    void closeOnANeverOpenedClientCompletes()
    {
        // There is no socket whose closing could be waited for, so close() has to complete without
        // one. Asking for the list afterwards must not open a connection either.
        QVERIFY(settled(_rig->client.close()).has_value());
        _rig->client.requestList();
        advance(10000);
        QCOMPARE(_rig->peer.accepted(), 0);
    }

    void closeEndsRequestsAndStreams()
    {
        QVERIFY(onlineByToken());
        const Poll info = pollOf(_rig->client.memberInfo(QStringLiteral("t")));
        QVERIFY(_rig->peer.waitReceived(2));
        // close() ends the waiting request with null at once instead of leaving it to its limit.
        // It also stops the reconnect that would follow a lost online session, so a minute later
        // the count is still 1 and no event was published.
        const Pending<std::monostate> closed = _rig->client.close();
        QVERIFY(spinUntil([&] { return closed.isDone(); }));
        QVERIFY(closed.outcome()->ok());
        QCOMPARE(info(), QStringLiteral("null"));
        advance(60000);
        QCOMPARE(_rig->peer.accepted(), 1);
        QVERIFY(eventsAfterSpin().isEmpty());
    }

    void closeWhileConnectingCompletes()
    {
        // Nothing listens, so the connection attempt is still open or about to be refused when
        // close() is called. Neither the refusal nor a reconnect may show up as an event
        // afterwards.
        _rig->peer.stopListening();
        _rig->client.connectWithToken(QStringLiteral("t"), std::nullopt, 0);
        const Pending<std::monostate> closed = _rig->client.close();
        QVERIFY(spinUntil([&] { return closed.isDone(); }));
        advance(60000);
        QVERIFY(eventsAfterSpin().isEmpty());
    }

    // Covers an empty address, a scheme that is not ws, an IPv6 host whose bracket is not closed,
    // and an address without a host.
    void addressThatIsNoWebSocketAddressFails_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8766/lobby");
        QTest::newRow("broken") << QStringLiteral("ws://[::1/lobby");
        QTest::newRow("no host") << QStringLiteral("ws:///lobby");
    }
    void addressThatIsNoWebSocketAddressFails()
    {
        QFETCH(QString, address);
        LobbyClient client(address);
        // The failure must be there on return, without the event loop running. Checking isDone()
        // first matters, as outcome() is null while a result is pending and the next check
        // dereferences it.
        QVERIFY(client.connect(QStringLiteral("u1"), QStringLiteral("a"), std::nullopt, std::nullopt, 0).isDone());
        QVERIFY(
            !client.connect(QStringLiteral("u1"), QStringLiteral("a"), std::nullopt, std::nullopt, 0).outcome()->ok());
        QVERIFY(!client.openForMember().outcome()->ok());
        // login() and forgotState() open the socket themselves, so they fail with the address.
        // memberInfo() does not open it and therefore ends with null at its limit.
        QVERIFY(!client.login(QStringLiteral("a"), QStringLiteral("b")).outcome()->ok());
        QVERIFY(!client.forgotState().outcome()->ok());
        // Requests that do not open the socket end at their limit as usual.
        const Poll info = pollOf(client.memberInfo(QStringLiteral("t")));
        advance(8000);
        QCOMPARE(info(), QStringLiteral("null"));
    }

private:
    // Starts the request named in a data row and returns its poll. Requests with a record get a
    // short text of the fields their row checks, and those with a map are shown whole as JSON.
    Poll request(const QString& kind)
    {
        const std::optional<QString> t = QStringLiteral("t");
        LobbyClient& c = _rig->client;
        if (kind == QLatin1String("login"))
            return pollOf(c.login("taro", "pw"),
                          [](const TUserIdentity& i) { return "token=" + i.token + " nick=" + i.nickname; });
        if (kind == QLatin1String("changeNames"))
            return pollMap(c.changeNames(t, 1, "id", "nick"));
        // Goes through rankText(), so rank 7 with kaikyu_p true reads "P7".
        if (kind == QLatin1String("memberInfo"))
            return pollOf(c.memberInfo(t), [](const KvMemberInfo& m) { return m.rankText(); });
        if (kind == QLatin1String("changePassword"))
            return pollMap(c.changePassword(t, "old", "new"));
        if (kind == QLatin1String("declareRank"))
            return pollMap(c.declareRank(t, 30));
        if (kind == QLatin1String("forgotPassword"))
            return pollMap(c.forgotPassword("taro", "taro@example.jp"));
        if (kind == QLatin1String("forgotState"))
            return pollOf(c.forgotState(), [](bool open) { return open ? "true" : "false"; });
        if (kind == QLatin1String("feeCreditState"))
            return pollOf(c.feeCreditState(t), [](const KvFeeCredit& f) {
                return QString(f.registered ? "registered " : "none ") + f.label;
            });
        if (kind == QLatin1String("feeCardPage"))
            return pollMap(c.feeCardPage(t));
        if (kind == QLatin1String("feeCardRemove"))
            return pollMap(c.feeCardRemove(t));
        if (kind == QLatin1String("withdrawState"))
            return pollOf(c.withdrawState(t), [](const KvWithdraw& w) {
                return w.planned ? QStringLiteral("planned %1").arg(*w.planned) : QStringLiteral("no plan");
            });
        if (kind == QLatin1String("withdrawApply"))
            return pollMap(c.withdrawApply(t, "pw", "理由"));
        if (kind == QLatin1String("withdrawCancel"))
            return pollMap(c.withdrawCancel(t));
        // Any name not matched above ends up here, so a misspelt row would quietly test the lesson
        // extension with its 30 second limit.
        return pollMap(c.lessonExtend("12"));
    }
};

KORVANE_TEST(TestLobbyClient)
#include "test_lobby_client.moc"
