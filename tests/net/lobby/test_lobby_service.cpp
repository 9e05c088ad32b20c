/*
 * Runs real lobby clients, and the general and correspondence API clients, against a local service
 * on the loopback address, and checks what members hear as well as what the service recorded.
 * init() starts a fresh service and a manual clock for each test, and cleanup() takes them down. A
 * member first logs in over a short-lived line to get a token, which then serves for going online
 * or for account requests. Network traffic is waited for by spinning the event loop, while
 * timeouts and reconnects come due when a test advances the clock.
 */
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "net/api/relogin_322.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "support/local_post.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

// The service's fault script files lobby messages under the socket's path followed by the message
// type, so {"type":"online"} is counted and scripted as /lobby/online.
const QString kOnlinePath = QStringLiteral("/lobby/online");
const QString kMemberInfoPath = QStringLiteral("/lobby/member_info");

// Spins the event loop until the request is done or capMs runs out. A request still pending gives
// nullopt, which keeps running out of time apart from an outcome that ended in failure. The
// outcome is copied, so it may outlive the Pending.
template <class T>
std::optional<Outcome<T>> awaitLobby(const Pending<T>& pending, int capMs = 5000)
{
    spinUntil([&] { return pending.isDone(); }, capMs);
    return pending.outcome() ? std::optional<Outcome<T>>(*pending.outcome()) : std::nullopt;
}

// The value of a request that must end with one.
template <class T>
std::optional<T> answered(const Pending<std::optional<T>>& pending)
{
    // Three cases fold into nullopt here: not done in time, ended in failure, and ended with an
    // empty value. A test that has to tell them apart must look at the Pending too, as
    // scriptedSilenceAndLateAnswers() does.
    const auto outcome = awaitLobby(pending);
    return outcome && outcome->ok() ? outcome->value() : std::nullopt;
}

QString dumped(const std::optional<Json>& map)
{
    return map ? kvjson::toQString(kvjson::dump(*map)) : QStringLiteral("<none>");
}

}  // namespace

// Named, as the test class holds it.
namespace lobby_service_test {

// One member online in the lobby, with what it has heard.
struct LobbyMember {
    // events is built on client, so client has to be declared first. Members are destroyed in
    // reverse order, which takes the recorder away before the client it listens to. Recording also
    // starts before any connection is made, so the first status is not missed.
    LobbyMember(const QString& url, const QString& token) : client(url), events(client), token(token) {}
    bool online(std::optional<qint64> room = 0)
    {
        // A true result speaks for this member alone. Others who went online may not have reached
        // this member's roster yet, which is why tests wait with rosterHas() before they look at
        // rows or reckon with the others.
        client.connectWithToken(token, room, 0);
        return events.waitFor(QStringLiteral("status online"));
    }
    QString uid() const { return client.ownUid().value_or(QString()); }
    bool rosterHas(int n)
    {
        return spinUntil([&] { return events.roster.size() == n; });
    }

    LobbyClient client;
    LobbyEvents events;
    QString token;
};

}  // namespace lobby_service_test

class TestLobbyService : public QObject {
    Q_OBJECT
private:
    using LobbyMember = lobby_service_test::LobbyMember;

    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;

    FaultScript& faults() { return _service->faults(); }
    QString url() const { return _service->lobbyUrl(); }

    // A WebSocket token from a lobby login on a member line.
    QString tokenFor(const QString& name, const QString& password = QStringLiteral("pw"))
    {
        // login() is called on a line that nobody opened, so it has to bring up the connection
        // itself. The line closes on return while the token stays good. A name the service has not
        // met becomes a new member, so tests need no members set up beforehand; a refused login
        // gives an empty string.
        LobbyClient line(url());
        const std::optional<TUserIdentity> identity = answered(line.login(name, password));
        return identity ? identity->token : QString();
    }
    std::unique_ptr<LobbyMember> member(const QString& name)
    {
        // This logs the member in but does not put it in the lobby: that takes a call of online()
        // on the result.
        return std::make_unique<LobbyMember>(url(), tokenFor(name));
    }

    // What a login answered, by the lobby link, the general API or the correspondence
    // API: the member's id, the names the reply carries and the WebSocket token, where
    // the reply has them; none for a refused login.
    struct Entered {
        qint64 userid = 0;
        std::optional<QString> loginName;
        QString nickname;
        std::optional<QString> wsToken;
    };
    std::optional<Entered> logIn(const QString& way, const QString& name, const QString& password)
    {
        // The temporary client lives until the end of the full expression, so its connection stays
        // up while answered() waits. The user id is asked for in a second step with the token just
        // issued, and 0 marks that this step failed. This way leaves loginName empty.
        if (way == u"lobby") {
            const std::optional<TUserIdentity> identity = answered(LobbyClient(url()).login(name, password));
            if (!identity)
                return std::nullopt;
            const std::optional<KvMemberInfo> info = answered(openLine().memberInfo(identity->token));
            return Entered{info ? info->userid : 0, std::nullopt, identity->nickname, identity->token};
        }
        // This reply carries everything at once: id, login name and WebSocket token. A missing
        // nickname turns into an empty string.
        if (way == u"general") {
            ApiClient api(_service->generalBase());
            const auto outcome = awaitOutcome(api.login(name, password));
            if (!outcome || !outcome->ok())
                return std::nullopt;
            const ApiUser& user = outcome->value();
            return Entered{user.id, user.name, user.nickname.value_or(QString()), user.wsToken};
        }
        // Any way other than "lobby" and "general" ends up here, so a misspelt one would be taken
        // for the correspondence login. This one gives no WebSocket token.
        MailAnticipationClient mail(_service->mailBase());
        const auto outcome = awaitOutcome(mail.login(name, password));
        if (!outcome || !outcome->ok())
            return std::nullopt;
        const MailMember& member = outcome->value();
        return Entered{member.userid, member.loginId, member.nickname, std::nullopt};
    }
    // A line for member requests, kept for the test.
    LobbyClient& openLine()
    {
        // Each call replaces the line before, and a reference from an earlier call is then no
        // longer valid. Code that sends several requests over one line keeps the reference and
        // does not call openLine() again in between, as taroWithSlot2() does.
        _line = std::make_unique<LobbyClient>(url());
        _line->openForMember();
        return *_line;
    }
    // 太郎 with slot 2 set to "jiro" / 次郎 on My Page; its WebSocket token and user id.
    std::pair<QString, qint64> taroWithSlot2()
    {
        const QString token = tokenFor(QStringLiteral("太郎"));
        LobbyClient& line = openLine();
        const std::optional<KvMemberInfo> info = answered(line.memberInfo(token));
        const std::optional<Json> set = answered(line.changeNames(token, 2, "jiro", "次郎"));
        // An empty token tells the caller that one of the requests went unanswered, and callers
        // check it before going on. QVERIFY cannot be used here, since it leaves the function with
        // a plain return and this one has to give a value.
        return {set && info ? token : QString(), info ? info->userid : 0};
    }

    std::unique_ptr<LobbyClient> _line;

private slots:
    void init()
    {
        // The renewal state belongs to the process and not to the service, so one left over from
        // an earlier test is ended before anything is built.
        KvRelogin::end();
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        // Port 0 lets the system pick free ports, so runs side by side do not collide. The
        // addresses are therefore not known beforehand and have to be asked of the service, as
        // url() does.
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0, 0));
        QVERIFY(url().startsWith(QLatin1String("ws://127.0.0.1:")));
        QVERIFY(url().endsWith(QLatin1String("/lobby")));
    }
    void cleanup()
    {
        // The client line goes first, then the service it talks to, and the clock last.
        // LobbyMember objects are locals of the tests, so they are already gone when this runs.
        _line.reset();
        _service.reset();
        _clock.reset();
        KvRelogin::end();
    }

    void twoMembersMeetSeekConfirmAndAreMatched()
    {
        auto taro = member(QStringLiteral("太郎"));
        auto hanako = member(QStringLiteral("花子"));
        QVERIFY(taro->online());
        QVERIFY(hanako->online());
        // The two came in over separate connections, so each roster is waited for on its own. Rows
        // stand in order of entry, which makes 太郎 row 0 and 花子 row 1.
        QVERIFY(taro->rosterHas(2));
        QVERIFY(hanako->rosterHas(2));
        QCOMPARE(taro->events.roster[1].name, QStringLiteral("花子"));
        QCOMPARE(taro->events.roster[1].uid, hanako->uid());
        QCOMPARE(hanako->events.roster[0].uid, taro->uid());

        // 太郎 is seen waiting in the queue before 花子 seeks, which fixes who came first. She names
        // no terms, so the offer takes his: size 9 and komi 6.5. He gets colour 1, and the game
        // list below names him as black.
        taro->client.seek(kvjson::parse(QByteArrayView("{\"size\":9,\"komi\":6.5}")));
        QVERIFY(taro->events.waitFor(QStringLiteral("status queued")));
        hanako->client.seek(Json::object());
        QVERIFY(taro->events.waitFor(QStringLiteral("offer")));
        QVERIFY(hanako->events.waitFor(QStringLiteral("offer")));
        const MatchOffer forTaro = taro->events.offers.first();
        const MatchOffer forHanako = hanako->events.offers.first();
        QCOMPARE(forTaro.oid, forHanako.oid);
        QCOMPARE(forTaro.yourColor, 1);
        QCOMPARE(forHanako.yourColor, 2);
        QCOMPARE(forTaro.opponent, hanako->uid());
        QCOMPARE(forHanako.opponentName, QStringLiteral("太郎"));
        QCOMPARE(forHanako.size, 9);
        QCOMPARE(forHanako.komi, 6.5);

        // One confirmation is only passed on to the other side. The game is made at the second,
        // and both then hear of the same game with opposite colours.
        taro->client.confirm(forTaro.oid);
        QVERIFY(hanako->events.waitFor(QStringLiteral("offerConfirmed")));
        hanako->client.confirm(forHanako.oid);
        QVERIFY(taro->events.waitFor(QStringLiteral("matched")));
        QVERIFY(hanako->events.waitFor(QStringLiteral("matched")));
        const MatchInfo taroGame = taro->events.matches.first();
        const MatchInfo hanakoGame = hanako->events.matches.first();
        QVERIFY(!taroGame.game.isEmpty());
        QCOMPARE(taroGame.game, hanakoGame.game);
        QCOMPARE(taroGame.yourColor, 1);
        QCOMPARE(hanakoGame.yourColor, 2);
        QCOMPARE(taroGame.opponent, hanako->uid());
        QCOMPARE(taroGame.room, 0);
        // The game server serves the agreed game.
        QVERIFY(_service->games().table(taroGame.game));

        taro->client.requestGames();
        QVERIFY(taro->events.waitFor(QStringLiteral("games 1")));
        // The list holds the game as a number and the match as text, hence the conversion before
        // comparing.
        QCOMPARE(QString::number(taro->events.gameList.first().game), taroGame.game);
        QCOMPARE(taro->events.gameList.first().black, QStringLiteral("太郎"));
        QCOMPARE(taro->events.gameList.first().size, 9);

        // Back online later, the member is told of the game still to play.
        taro->client.close();
        // A new object with the same token starts with an empty log, so the rejoin it finds can
        // only belong to this session. The line names the game, the member's own colour 1 and the
        // opponent's uid.
        auto again = std::make_unique<LobbyMember>(url(), taro->token);
        QVERIFY(again->online());
        QVERIFY(again->events.waitFor(QStringLiteral("rejoin")));
        QVERIFY(again->events.log.contains(QStringLiteral("rejoin %1 1 %2").arg(taroGame.game, hanako->uid())));
    }

    void confirmedPairingAsksTheGameMaker()
    {
        QList<QStringList> made;
        // Takes the place of the service's own maker, so the id is free to be a text such as g-77,
        // and both members must be told of it unchanged. The list is captured by reference, so the
        // pairing has to be completed within this test.
        _service->lobby().setGameMaker([&made](const LobbySeat& black, const LobbySeat& white, const Json& conds,
                                               const QString&, qint64 room) {
            made.append({black.name, white.name, kvjson::toQString(kvjson::dump(conds)), QString::number(room)});
            return QStringLiteral("g-77");
        });
        auto taro = member(QStringLiteral("太郎"));
        auto hanako = member(QStringLiteral("花子"));
        QVERIFY(taro->online() && hanako->online());
        QVERIFY(taro->rosterHas(2));
        // The challenger comes out as black in what the maker receives. Only the size is named, so
        // the other terms in the expected text, such as komi 6.5, are ones the service filled in.
        taro->client.challenge(hanako->uid(), kvjson::parse(QByteArrayView("{\"size\":13}")));
        QVERIFY(hanako->events.waitFor(QStringLiteral("offer")));
        const qint64 oid = hanako->events.offers.first().oid;
        taro->client.confirm(oid);
        hanako->client.confirm(oid);
        QVERIFY(taro->events.waitFor(QStringLiteral("matched g-77")));
        QVERIFY(hanako->events.waitFor(QStringLiteral("matched g-77")));
        // The maker gets the terms the offer showed, the ones left out filled in, and the room.
        QCOMPARE(made, (QList<QStringList>{{"太郎", "花子",
                                            "{\"size\":13,\"komi\":6.5,\"handicap\":0,\"time_method\":\"mochi\","
                                            "\"main_time\":2400,\"byoyomi\":30,\"byoyomi_periods\":3}",
                                            "0"}}));
    }

    // A challenge reaches a member who is free to play; one who is away, or at a game
    // where only one may be played, is not offered it, and the challenger hears why.
    void challengesToMembers_data()
    {
        // Room 0 lets a member play several games at once and room 1 only one. The two "at a game"
        // rows therefore differ in nothing but the room and the expected result.
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("away");
        QTest::addColumn<bool>("atGame");
        QTest::addColumn<bool>("offered");
        QTest::newRow("free") << qint64(0) << false << false << true;
        QTest::newRow("away") << qint64(0) << true << false << false;
        QTest::newRow("at a game, several allowed") << qint64(0) << false << true << true;
        QTest::newRow("at a game, one allowed") << qint64(1) << false << true << false;
    }
    void challengesToMembers()
    {
        QFETCH(qint64, room);
        QFETCH(bool, away);
        QFETCH(bool, atGame);
        QFETCH(bool, offered);
        auto taro = member(QStringLiteral("太郎"));
        auto hanako = member(QStringLiteral("花子"));
        auto jiro = member(QStringLiteral("次郎"));
        QVERIFY(taro->online(room) && hanako->online(room) && jiro->online(room));
        QVERIFY(taro->rosterHas(3));
        // 花子 and 太郎 are on separate connections, whose messages have no fixed order between them.
        // Waiting for her own away status makes sure the service knows of it before his challenge
        // comes in.
        if (away) {
            hanako->client.setAway(true);
            QVERIFY(hanako->events.waitFor(QStringLiteral("status away")));
        }
        // 次郎 is the one who plays her, so that 太郎 has no game himself and her state alone decides
        // about his challenge.
        if (atGame) {
            jiro->client.challenge(hanako->uid(), Json::object());
            QVERIFY(hanako->events.waitFor(QStringLiteral("offer")));
            const qint64 oid = hanako->events.offers.first().oid;
            jiro->client.confirm(oid);
            hanako->client.confirm(oid);
            QVERIFY(hanako->events.waitFor(QStringLiteral("matched")));
        }
        // The pairing with 次郎 leaves an offer behind. Without dropping it, the wait below could be
        // met by the old offer, and the check that none came would fail.
        hanako->events.offers.clear();
        hanako->events.take();
        taro->client.challenge(hanako->uid(), Json::object());
        if (offered) {
            QVERIFY(hanako->events.waitFor(QStringLiteral("offer")));
            QCOMPARE(hanako->events.offers.first().opponentName, QStringLiteral("太郎"));
            return;
        }
        QVERIFY(taro->events.waitFor(QStringLiteral("errors お相手は、いま対局のお申し込みをお受けになれません。")));
        // An offer that does not come gives nothing to wait for, so the event loop is run for a
        // moment to let a stray one arrive before the list is checked.
        QTest::qWait(100);
        QVERIFY(hanako->events.offers.isEmpty());
    }

    void declinedOfferIsCancelledForBoth()
    {
        auto taro = member(QStringLiteral("太郎"));
        auto hanako = member(QStringLiteral("花子"));
        QVERIFY(taro->online() && hanako->online());
        taro->client.seek(Json::object());
        QVERIFY(taro->events.waitFor(QStringLiteral("status queued")));
        hanako->client.seek(Json::object());
        QVERIFY(hanako->events.waitFor(QStringLiteral("offer")));
        const qint64 oid = hanako->events.offers.first().oid;
        // 花子 makes each move and 太郎's log is watched, which shows that it reached the other side.
        // The offer stays open through an extension and a change of terms under the same oid;
        // declining is what ends it, for the one who declined too.
        hanako->client.extendOffer(oid);
        QVERIFY(taro->events.waitFor(QStringLiteral("offerExtended %1 30 0").arg(oid)));
        hanako->client.adjustOffer(oid, kvjson::parse(QByteArrayView("{\"handicap\":2}")));
        QVERIFY(taro->events.waitFor(QStringLiteral("offerUpdates %1").arg(oid)));
        hanako->client.decline(oid);
        QVERIFY(taro->events.waitFor(QStringLiteral("cancelled")));
        QVERIFY(hanako->events.waitFor(QStringLiteral("cancelled")));
    }

    void designatedChatReachesOnlyTheChosenMember()
    {
        auto taro = member(QStringLiteral("太郎"));
        auto hanako = member(QStringLiteral("花子"));
        auto jiro = member(QStringLiteral("次郎"));
        QVERIFY(taro->online() && hanako->online() && jiro->online());
        QVERIFY(taro->rosterHas(3));

        taro->client.sendChat(QStringLiteral("内緒です"), {hanako->uid()});
        QVERIFY(hanako->events.waitFor(QStringLiteral("chat chat 内緒です")));
        QVERIFY(taro->events.waitFor(QStringLiteral("chat chat 内緒です")));
        // Sent after the private line over the same connection. Once 次郎 has heard this one, a
        // private line leaked to him would already stand in his list, so a size of 1 shows that it
        // did not reach him.
        taro->client.sendChat(QStringLiteral("みなさん、こんにちは"), {});
        for (LobbyMember* m : {taro.get(), hanako.get(), jiro.get()})
            QVERIFY(m->events.waitFor(QStringLiteral("chat chat みなさん")));

        QCOMPARE(jiro->events.chats.size(), 1);
        QCOMPARE(jiro->events.chats[0].text, QStringLiteral("みなさん、こんにちは"));
        QVERIFY(!jiro->events.chats[0].mine);
        // The first chat 花子 heard is the private one. It bears its sender's name and uid, and it
        // counts as in the room even for room 3, although everybody here is in room 0.
        const ChatEvent secret = hanako->events.chats[0];
        QVERIFY(secret.designated());
        QCOMPARE(secret.name, QStringLiteral("太郎"));
        QCOMPARE(secret.uid, taro->uid());
        QVERIFY(taro->events.chats[0].mine);
        QVERIFY(lobby_client::kvChatInRoom(secret, 3));
        // The last recorded chat is the open one, and it went out without a "to" key.
        QCOMPARE(faults().last(QStringLiteral("/lobby/chat"))->body,
                 QByteArray(R"({"type":"chat","text":"みなさん、こんにちは"})"));
    }

    void onlyTokensTheServiceIssuedAreTaken()
    {
        LobbyMember stranger(url(), QStringLiteral("made-up"));
        // The client is called directly because online() would wait for a status that must not
        // come.
        stranger.client.connectWithToken(stranger.token, 0, 0);
        QVERIFY(stranger.events.waitFor(QStringLiteral("errors")));
        QVERIFY(!stranger.events.log.contains(QStringLiteral("status online")));

        LobbyClient line(url());
        line.openForMember();
        QVERIFY(!answered(line.memberInfo(QStringLiteral("made-up"))));
        // An empty answer alone could also mean silence. This flag tells that the service asked
        // for a login, which is the sign the renewal in the next test goes by.
        QVERIFY(line.takeNeedLogin());
    }

    void memberRequestsRenewAnExpiredToken()
    {
        const QString token = tokenFor(QStringLiteral("太郎"));
        // Stands in for a login over the network: it enters the name in the service's member book,
        // issues a new WebSocket token and hands it back as a request already resolved.
        KvRelogin::begin(
            [this](const QString& name, const QString&) {
                const MemberBook::Member m = _service->members().enter(name);
                return Pending<std::optional<QString>>::resolved(
                    _service->members().issue(m, MemberBook::TokenKind::ws));
            },
            QStringLiteral("太郎"), QStringLiteral("pw"));
        faults().expireToken(token);
        LobbyClient line(url());
        line.openForMember();
        QObject context;
        // The first function sends the request with whatever token it is given, and the second
        // tells whether the empty answer was a call for login. The old token is refused, a new one
        // is fetched and the request goes out again, which makes the two member_info messages
        // counted below.
        const std::optional<KvMemberInfo> info = answered(relogin_322::kvStateWithRelogin<KvMemberInfo>(
            &context, token, [&line](const std::optional<QString>& t) { return line.memberInfo(t); },
            [&line] { return line.takeNeedLogin(); }));
        QVERIFY(info);
        QCOMPARE(info->loginId, QStringLiteral("太郎"));
        QCOMPARE(faults().count(kMemberInfoPath), 2);
        // Asked about the old token, KvRelogin now gives the renewed one, so code that still holds
        // the old token can go on.
        QVERIFY(KvRelogin::current(token) != token);
    }

    void scriptedSilenceAndLateAnswers()
    {
        const QString token = tokenFor(QStringLiteral("太郎"));
        LobbyClient line(url());
        line.openForMember();
        // The service will not answer this request, so it has to end on the client's side once
        // 8000 ms have passed on the clock.
        faults().script(kMemberInfoPath, Fault::never());
        const Pending<std::optional<KvMemberInfo>> silent = line.memberInfo(token);
        // Waits until the service has the request, so that the script applies to this one and the
        // clock moves while it is under way. The count is not reset, which is why the later waits
        // look for 2 and 3.
        QVERIFY(spinUntil([&] { return faults().count(kMemberInfoPath) == 1; }));
        _clock->advance(8000);
        // A nullopt from answered() could also mean that the request still hangs, so isDone() is
        // checked as well, after the wait.
        QVERIFY(answered(silent) == std::nullopt && silent.isDone());

        // The answer is due at 9000 ms and the client gives up at 8000, so it is still 1000 ms
        // away when the third request goes out.
        faults().script(kMemberInfoPath, Fault::late(9000));
        const Pending<std::optional<KvMemberInfo>> late = line.memberInfo(token);
        QVERIFY(spinUntil([&] { return faults().count(kMemberInfoPath) == 2; }));
        _clock->advance(8000);
        QVERIFY(late.isDone() && !late.outcome()->value());
        const Pending<std::optional<KvMemberInfo>> next = line.memberInfo(token);
        QVERIFY(spinUntil([&] { return faults().count(kMemberInfoPath) == 3; }));
        // The late answer of the second request comes first and takes the third's slot:
        // answers carry no request number.
        _clock->advance(1000);
        const std::optional<KvMemberInfo> info = answered(next);
        QVERIFY(info);
        // The check holds whichever of the two answers filled the slot, since both requests asked
        // about the same member.
        QCOMPARE(info->loginId, QStringLiteral("太郎"));
    }

    void serverMovesForcesOutAndRefuses()
    {
        auto taro = member(QStringLiteral("太郎"));
        QVERIFY(taro->online());
        // The client has to remember the room the server moved it to. It went online in room 0,
        // yet the message it sends after the drop below must say room 6.
        QVERIFY(_service->lobby().moveRoom(taro->uid(), 6));
        QVERIFY(taro->events.waitFor(QStringLiteral("movedRoom 6")));
        _service->lobby().dropAll();
        QVERIFY(taro->events.waitFor(QStringLiteral("connection reconnecting")));
        // Reconnecting waits on the manual clock and not on real time; 2000 ms is enough to bring
        // the first attempt about.
        _clock->advance(2000);
        QVERIFY(spinUntil([&] { return faults().count(kOnlinePath) == 2; }));
        QCOMPARE(faults().last(kOnlinePath)->body,
                 "{\"type\":\"online\",\"token\":\"" + taro->token.toUtf8() + "\",\"room\":6,\"review_span\":0}");
        QVERIFY(spinUntil([&] { return taro->events.log.count(QStringLiteral("status online")) == 2; }));

        taro->events.take();
        QVERIFY(_service->lobby().forceLogout(taro->uid(), QStringLiteral("別の場所から入室しました")));
        QVERIFY(taro->events.waitFor(QStringLiteral("forcedLogout 別の場所から入室しました")));
        QVERIFY(spinUntil([&] { return _service->lobby().connectionCount() == 0; }));
        // A forced logout must not be followed by a reconnect. The clock goes far past the 2000 ms
        // that brought the client back after the drop, and the count of online messages has to
        // stay at 2.
        _clock->advance(10000);
        spinEvents();
        QCOMPARE(faults().count(kOnlinePath), 2);

        auto hanako = member(QStringLiteral("花子"));
        // The scripted reply takes the place of the service's own, so nobody has to be in the room
        // twice. The client must report this code as a rejected login, with the text of the reply.
        faults().script(kOnlinePath,
                        Fault::answerWith(200, R"({"type":"error","code":"already_online","error":"入室中です"})"));
        hanako->client.connectWithToken(hanako->token, 0, 0);
        QVERIFY(hanako->events.waitFor(QStringLiteral("loginRejected 入室中です")));
    }

    void accountRequests()
    {
        const QString token = tokenFor(QStringLiteral("太郎"));
        LobbyClient line(url());
        line.openForMember();

        const std::optional<KvMemberInfo> info = answered(line.memberInfo(token));
        QVERIFY(info);
        // A member has three slots, and the list counts from 0: slot 1 holds the first name, and
        // slot 2, still unset, is nameSlots[1].
        QCOMPARE(info->nameSlots.size(), 3);
        QCOMPARE(info->nameSlots[0].nickname, QStringLiteral("太郎"));
        QVERIFY(!info->nameSlots[1].id);

        QCOMPARE(dumped(answered(line.changeNames(token, 2, "jiro", "次郎"))),
                 QStringLiteral(R"({"ok":true,"slot":2,"id":"jiro","nickname":"次郎"})"));
        QCOMPARE(answered(line.memberInfo(token))->nameSlots[1].nickname, QStringLiteral("次郎"));
        // A slot outside 1 to 3 is refused with an answer that says why, so the request itself
        // still ends with a value.
        QCOMPARE(dumped(answered(line.changeNames(token, 4, "x", "y"))),
                 QStringLiteral(R"({"ok":false,"error":"名前の枠は1から3までです。"})"));
        // A login name belongs to one member: no slot takes a first name or another slot's
        // name, while a slot may keep its own.
        const QString taken = QStringLiteral(R"({"ok":false,"error":"その入室名は、すでに使われています。"})");
        // Makes 花子 a member first, so that her login name is already taken when slot 3 asks for
        // it.
        QVERIFY(!tokenFor(QStringLiteral("花子")).isEmpty());
        QCOMPARE(dumped(answered(line.changeNames(token, 3, "花子", "はな"))), taken);
        QCOMPARE(dumped(answered(line.changeNames(token, 3, "太郎", "たろ"))), taken);
        QCOMPARE(dumped(answered(line.changeNames(token, 3, "jiro", "次郎"))), taken);
        QCOMPARE(dumped(answered(line.changeNames(token, 2, "jiro", "じろう"))),
                 QStringLiteral(R"({"ok":true,"slot":2,"id":"jiro","nickname":"じろう"})"));

        // The new password holds from here on, also for the withdrawal further down. The token
        // issued before the change stays good, as the later requests on this line show.
        QCOMPARE(dumped(answered(line.changePassword(token, "pw", "secret"))),
                 QStringLiteral(R"({"ok":true,"mailed":true})"));
        QVERIFY(!answered(LobbyClient(url()).login("太郎", "pw")));
        QVERIFY(!tokenFor(QStringLiteral("太郎"), QStringLiteral("secret")).isEmpty());
        // The general and the correspondence logins take only the new password too.
        const auto logsIn = [](auto&& pending) {
            const auto outcome = awaitOutcome(std::move(pending));
            return outcome && outcome->ok();
        };
        ApiClient api(_service->generalBase());
        QVERIFY(!logsIn(api.login(QStringLiteral("太郎"), QStringLiteral("pw"))));
        QVERIFY(logsIn(api.login(QStringLiteral("太郎"), QStringLiteral("secret"))));
        MailAnticipationClient mail(_service->mailBase());
        QVERIFY(!logsIn(mail.login(QStringLiteral("太郎"), QStringLiteral("pw"))));
        QVERIFY(logsIn(mail.login(QStringLiteral("太郎"), QStringLiteral("secret"))));
        // Another member still logs in with any password.
        QVERIFY(logsIn(api.login(QStringLiteral("花子"), QStringLiteral("pw"))));

        // The rank is declared as a number and answered as a label, so 30 reads 初段. The following
        // request checks that it was stored and not just echoed.
        QCOMPARE(dumped(answered(line.declareRank(token, 30))),
                 QStringLiteral(R"({"ok":true,"normal_label":"初段","net_label":"初段"})"));
        QCOMPARE(answered(line.memberInfo(token))->rank, 30);

        QVERIFY(!answered(line.feeCreditState(token))->registered);
        // The card page's address is the provider's; the card counts once the page is visited.
        const std::optional<Json> page = answered(line.feeCardPage(token));
        QVERIFY(dumped(page).startsWith(QLatin1String("{\"ok\":true,\"url\":\"https://")));
        // Asking for the page must not register the card by itself.
        QVERIFY(!answered(line.feeCreditState(token))->registered);
        // Only the path and query of the provider's address are taken over, while host and port
        // come from the local service. The visit therefore stays on this machine and still counts
        // for the right member.
        QUrl visited(_service->generalBase());
        visited.setPath(QUrl(kvjson::stringOr(*page, "url")).path());
        visited.setQuery(QUrl(kvjson::stringOr(*page, "url")).query());
        QCOMPARE(getLocal(visited.toString()).first, 200);
        QVERIFY(answered(line.feeCreditState(token))->registered);
        QCOMPARE(dumped(answered(line.feeCardRemove(token))), QStringLiteral(R"({"ok":true})"));

        QVERIFY(!answered(line.withdrawState(token))->requested);
        // Applying needs the member's present password as well as the token. The reply is compared
        // with fixed days, so the test depends on the service working from a set day and not from
        // today's.
        QCOMPARE(dumped(answered(line.withdrawApply(token, "secret", "理由"))),
                 QStringLiteral(R"({"ok":true,"planned":20261130,"applied":20261028,"immediate":false,"mailed":true,)"
                                R"("state":"requested"})"));
        const std::optional<KvWithdraw> withdraw = answered(line.withdrawState(token));
        QVERIFY(withdraw->requested);
        QCOMPARE(withdraw->planned, 20261130);
        // Cancelling empties the planned day to null and puts the state back to "none".
        QCOMPARE(dumped(answered(line.withdrawCancel(token))),
                 QStringLiteral(R"({"ok":true,"planned":null,"state":"none"})"));

        QCOMPARE(answered(line.forgotState()), true);
        QVERIFY(
            dumped(answered(line.forgotPassword("太郎", "taro@example.jp"))).startsWith(QLatin1String("{\"ok\":true")));
        // A lesson's time is bought by its pupil from the room's own session, never from a
        // line that is not online.
        QCOMPARE(dumped(answered(line.lessonExtend("12"))),
                 QStringLiteral(R"({"ok":false,"error":"延長する対局がありません。"})"));
    }

    // A slot's login name enters the member that owns the slot, with the owner's password,
    // under the slot's names.
    void slotLoginEntersItsMember_data()
    {
        // The replies differ in what they carry: the lobby gives a token but no login name, the
        // correspondence login a login name but no token, and the general one both. The two flags
        // tell the test which of them to expect.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("namesLogin");
        QTest::addColumn<bool>("givesWsToken");
        QTest::newRow("lobby") << "lobby" << false << true;
        QTest::newRow("general") << "general" << true << true;
        QTest::newRow("correspondence") << "correspondence" << true << false;
    }
    void slotLoginEntersItsMember()
    {
        QFETCH(QString, way);
        QFETCH(bool, namesLogin);
        QFETCH(bool, givesWsToken);
        const auto [token, taro] = taroWithSlot2();
        QVERIFY(!token.isEmpty());
        // The password is changed with the token of the first name. That the slot then refuses the
        // old one and takes the new one shows that it has no password of its own.
        QVERIFY(answered(openLine().changePassword(token, "pw", "secret")));

        QVERIFY(!logIn(way, QStringLiteral("jiro"), QStringLiteral("pw")));
        const std::optional<Entered> jiro = logIn(way, QStringLiteral("jiro"), QStringLiteral("secret"));
        QVERIFY(jiro);
        QCOMPARE(jiro->userid, taro);
        QCOMPARE(jiro->nickname, QStringLiteral("次郎"));
        QCOMPARE(jiro->loginName.has_value(), namesLogin);
        // Where the way gives no login name, the default makes this line pass, so it checks the
        // name only where there is one.
        QCOMPARE(jiro->loginName.value_or(QStringLiteral("jiro")), QStringLiteral("jiro"));
        QCOMPARE(jiro->wsToken.has_value(), givesWsToken);
        if (givesWsToken) {
            // The token remembers the slot it was issued for: member_info answers with slot 2 and
            // its names, yet with the user id of the owner.
            const std::optional<KvMemberInfo> info = answered(openLine().memberInfo(jiro->wsToken));
            QVERIFY(info);
            QCOMPARE(info->userid, taro);
            QCOMPARE(info->slot, 2);
            QCOMPARE(info->loginId, QStringLiteral("jiro"));
            QCOMPARE(info->nickname, QStringLiteral("次郎"));
        }
        // The first name still enters the member with slot 1.
        const std::optional<KvMemberInfo> first = answered(openLine().memberInfo(token));
        QVERIFY(first);
        // Each token keeps to its own slot, so the login through slot 2 has not changed what the
        // token from the first name shows.
        QCOMPARE(first->slot, 1);
        QCOMPARE(first->nickname, QStringLiteral("太郎"));
    }

    // Others see a slot's session under the slot's public name: in the room's roster, on
    // its chat lines, in its offers and as the player of the game it makes.
    void slotSessionIsShownUnderItsPublicName()
    {
        const auto [token, taro] = taroWithSlot2();
        QVERIFY(!token.isEmpty());
        auto jiro = member(QStringLiteral("jiro"));
        auto hanako = member(QStringLiteral("花子"));
        QVERIFY(jiro->online() && hanako->online());
        QVERIFY(hanako->rosterHas(2));
        // The uid is the owner's user id as text. The slot changes the name shown to others, while
        // the member behind it stays the same.
        QCOMPARE(jiro->uid(), QString::number(taro));
        QCOMPARE(hanako->events.roster[0].uid, jiro->uid());
        QCOMPARE(hanako->events.roster[0].name, QStringLiteral("次郎"));

        jiro->client.sendChat(QStringLiteral("こんにちは"), {});
        QVERIFY(hanako->events.waitFor(QStringLiteral("chat chat こんにちは")));
        QCOMPARE(hanako->events.chats[0].name, QStringLiteral("次郎"));

        jiro->client.challenge(hanako->uid(), kvjson::parse(QByteArrayView("{\"size\":9}")));
        QVERIFY(hanako->events.waitFor(QStringLiteral("offer")));
        QCOMPARE(hanako->events.offers.first().opponentName, QStringLiteral("次郎"));
        const qint64 oid = hanako->events.offers.first().oid;
        jiro->client.confirm(oid);
        // Seeing his confirmation first fixes the order, so hers is the one that makes the game.
        QVERIFY(hanako->events.waitFor(QStringLiteral("offerConfirmed")));
        hanako->client.confirm(oid);
        QVERIFY(hanako->events.waitFor(QStringLiteral("matched")));
        hanako->client.requestGames();
        QVERIFY(hanako->events.waitFor(QStringLiteral("games 1")));
        // He made the challenge and so plays black, and the list has to show the slot's public
        // name there.
        QCOMPARE(hanako->events.gameList.first().black, QStringLiteral("次郎"));
        QCOMPARE(hanako->events.gameList.first().white, QStringLiteral("花子"));
        // The game server names its players so too.
        const GameTable* game = _service->games().table(hanako->events.matches.first().game);
        QVERIFY(game);
        QCOMPARE(game->setup().blackName, QStringLiteral("次郎"));
        // Only the name comes from the slot; the id is that of the member who owns it.
        QCOMPARE(game->setup().blackId, taro);
    }

    // A cleared slot's name is free again: its next login makes a member of its own, while
    // a session opened before keeps the names it had.
    void clearedSlotNoLongerLogsIn()
    {
        const auto [token, taro] = taroWithSlot2();
        QVERIFY(!token.isEmpty());
        // This session is opened while the slot still holds the name. Its token is kept for the
        // last checks, after the slot has been cleared.
        const std::optional<Entered> before = logIn(QStringLiteral("lobby"), QStringLiteral("jiro"), QStringLiteral("pw"));
        QVERIFY(before);
        QCOMPARE(before->userid, taro);

        QVERIFY(answered(openLine().changeNames(token, 2, "", "")));
        const std::optional<Entered> after = logIn(QStringLiteral("lobby"), QStringLiteral("jiro"), QStringLiteral("pw"));
        QVERIFY(after);
        // The login name leads to no slot any more, so the service takes it for someone new. With
        // no slot to supply 次郎, the nickname is the login name itself.
        QVERIFY(after->userid != taro);
        QCOMPARE(after->nickname, QStringLiteral("jiro"));

        const std::optional<KvMemberInfo> kept = answered(openLine().memberInfo(before->wsToken));
        QVERIFY(kept);
        QCOMPARE(kept->userid, taro);
        // The session keeps the slot number and nickname from its login, while nameSlots shows the
        // member as it is now. That is why slot 2 is reported here although its entry in the list
        // has no id.
        QCOMPARE(kept->slot, 2);
        QCOMPARE(kept->nickname, QStringLiteral("次郎"));
        QVERIFY(!kept->nameSlots[1].id);
    }

    // The correspondence session of a slot names itself by the slot's public name, and
    // that opens the member's own mail.
    void slotSessionOpensItsMembersMail()
    {
        const auto [token, taro] = taroWithSlot2();
        QVERIFY(!token.isEmpty());
        // The mail is filed under the member's first name but read below under the slot's public
        // name, so both names have to lead to the same box.
        _service->mailInbox().deliver(QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("対局のお誘い"),
                                      true, true);

        MailAnticipationClient mail(_service->mailBase());
        AWAIT_VALUE(jiro, mail.login(QStringLiteral("jiro"), QStringLiteral("pw")));
        QCOMPARE(jiro.userid, taro);
        AWAIT_VALUE(box, mail.inboxData(jiro.nickname));
        QCOMPARE(box.messages.size(), 1);
        QCOMPARE(box.messages[0].title, QStringLiteral("対局のお誘い"));
        // Another member's name still opens nothing.
        const auto other = awaitOutcome(mail.inboxData(QStringLiteral("花子")));
        // Both parts are needed: the request has to have ended, and ended in failure. No outcome
        // at all would only mean that it took too long.
        QVERIFY(other && !other->ok());
    }

    void recordSearch()
    {
        auto taro = member(QStringLiteral("太郎"));
        QVERIFY(taro->online());
        lobby_client::KifuSearchParams query;
        query.name1 = QStringLiteral("山田");
        taro->client.kifuSearch(query);
        QVERIFY(taro->events.waitFor(QStringLiteral("kifuResults")));
        QCOMPARE(taro->events.search->count, 4);
        // Newest first: 9005 (its SGF in the row), 9004, 9003, then 9001.
        QStringList gids;
        for (const KifuEntry& entry : taro->events.search->results)
            gids << entry.gid.value_or(QString());
        QCOMPARE(gids, (QStringList{"9005", "9004", "9003", "9001"}));
        // The last row is 9001. It is marked as having a record but comes without the text, which
        // is left to kifuView() to fetch for that entry.
        const KifuEntry found = taro->events.search->results.last();
        QVERIFY(found.hasSgf && found.sgf.isEmpty());
        taro->client.kifuView(found, std::nullopt, std::nullopt, taro->token);
        QVERIFY(taro->events.waitFor(QStringLiteral("kifuViewResults entry")));
        QVERIFY(taro->events.view->entry->sgf.startsWith(QLatin1String("(;GM[1]")));
        // The dates bound the day of "when", both ends included.
        query.start = QStringLiteral("2026-10-20");
        query.end = QStringLiteral("2026-10-25");
        // The log still holds the line from the first search, which would satisfy the next wait
        // before the new results are in.
        taro->events.log.clear();
        taro->client.kifuSearch(query);
        QVERIFY(taro->events.waitFor(QStringLiteral("kifuResults")));
        QCOMPARE(taro->events.search->count, 2);
        QCOMPARE(taro->events.search->results.first().kind, QStringLiteral("検討"));
        taro->client.requestRankLadder();
        QVERIFY(taro->events.waitFor(QStringLiteral("rankLadder 6")));
        // The ladder has six steps, and 初段 stands fourth.
        QCOMPARE(taro->events.ladder[3].label, QStringLiteral("初段"));
    }

    // A band of ranks finds the games whose both players stand in it, whichever end comes
    // first; the stored players are 山田 30, 佐藤 29 and 鈴木 28.
    void recordSearchByRankBand_data()
    {
        // The game lists follow from the three ranks. 9001 and 9005 lie within 30 and 29, and 9002
        // and 9006 within 29 and 28. 9003 and 9004 pair 30 with 28, so they appear only when the
        // band takes in all three, as in the third row, which also gives its lower end first.
        QTest::addColumn<QList<qint64>>("band");
        QTest::addColumn<QStringList>("gids");
        QTest::newRow("初段 to 1級") << QList<qint64>{30, 29} << QStringList{"9005", "9001"};
        QTest::newRow("1級 to 2級") << QList<qint64>{29, 28} << QStringList{"9006", "9002"};
        QTest::newRow("the lower end first") << QList<qint64>{28, 30}
                                             << QStringList{"9006", "9005", "9004", "9003", "9002", "9001"};
        QTest::newRow("nobody there") << QList<qint64>{25, 20} << QStringList{};
    }
    void recordSearchByRankBand()
    {
        QFETCH(QList<qint64>, band);
        QFETCH(QStringList, gids);
        auto taro = member(QStringLiteral("太郎"));
        QVERIFY(taro->online());
        lobby_client::KifuSearchParams query;
        query.rankBand = band;
        taro->client.kifuSearch(query);
        QVERIFY(taro->events.waitFor(QStringLiteral("kifuResults")));
        QStringList found;
        for (const KifuEntry& entry : taro->events.search->results)
            found << entry.gid.value_or(QString());
        // Lists are compared as they stand, so the order counts too: newest first, as in the
        // search by name.
        QCOMPARE(found, gids);
    }
};

// Registers the class with the test runner. The moc output is included after it because a class
// with Q_OBJECT that is declared in a source file needs its generated code in the same unit.
KORVANE_TEST(TestLobbyService)
#include "test_lobby_service.moc"
