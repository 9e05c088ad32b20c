/*
 * Feeds the lobby client malformed, oversized, mistyped and endlessly refusing traffic from a
 * scripted WebSocket peer and checks that it stays usable. Most tests share one pattern: a hostile
 * message goes down a connected line, then a known two-member roster follows it, and the arrival
 * of that roster shows both that the line survived and that everything sent earlier has been
 * handled. Login tests use their own peer and a real login at the local service, and count how
 * many logins follow. Renewal state in KvRelogin is static and outlives a test, so it is ended
 * before and after each one.
 */
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "net/api/login_renewal.h"
#include "net/api/relogin_322.h"
#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/await_outcome.h"
#include "support/hostile_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "support/texts.h"
#include "util/json/json.h"
#include "util/text/text_bounds.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Every type the link reads, and a few it does not.
const char* const kHostileTypes[] = {"online_ok",
                                     "queued",
                                     "cancel_ok",
                                     "away_ok",
                                     "list",
                                     "games",
                                     "match_offer",
                                     "offer_update",
                                     "offer_extended",
                                     "offer_confirmed",
                                     "event_seat_ready",
                                     "matched",
                                     "match_cancelled",
                                     "lesson_notice",
                                     "chat",
                                     "chat_peer_left",
                                     "chat_blocked",
                                     "leave_game_ok",
                                     "login_ok",
                                     "member_info_ok",
                                     "change_names_ok",
                                     "change_password_ok",
                                     "declare_rank_ok",
                                     "forgot_state_ok",
                                     "forgot_password_ok",
                                     "fee_credit_state_ok",
                                     "fee_card_page_ok",
                                     "lesson_extend_ok",
                                     "fee_card_remove_ok",
                                     "withdraw_state_ok",
                                     "withdraw_apply_ok",
                                     "withdraw_cancel_ok",
                                     "kifu_search_result",
                                     "kifu_view_result",
                                     "rank_ladder",
                                     "rooms",
                                     "forced_logout",
                                     "unknown_op",
                                     "error",
                                     "online",
                                     "",
                                     "LIST"};

// Every key the link's records read.
const char* const kHostileKeys[] = {"type",
                                    "uid",
                                    "name",
                                    "status",
                                    "klass",
                                    "rank_label",
                                    "state",
                                    "cond",
                                    "member",
                                    "region",
                                    "seeking",
                                    "can_chat",
                                    "can_pick",
                                    "capacity",
                                    "free",
                                    "pro",
                                    "kaikyu",
                                    "kaikyu_p",
                                    "game",
                                    "black",
                                    "white",
                                    "size",
                                    "observers",
                                    "black_left",
                                    "black_conn",
                                    "handicap",
                                    "komi",
                                    "time_method",
                                    "moves",
                                    "kentou",
                                    "finished",
                                    "oid",
                                    "your_color",
                                    "opponent",
                                    "conds",
                                    "limits",
                                    "can_adjust",
                                    "extend_left",
                                    "confirm_sec",
                                    "handi_down_min",
                                    "opponent_klass",
                                    "opponent_kaikyu",
                                    "opponent_kaikyu_p",
                                    "seconds",
                                    "left",
                                    "confirm_reset",
                                    "event_seat",
                                    "room",
                                    "my_color",
                                    "text",
                                    "scope",
                                    "left_names",
                                    "self_stats",
                                    "fee_days",
                                    "room_counts",
                                    "room_message_title",
                                    "room_message",
                                    "room_message_red",
                                    "room_message_red_lines",
                                    "players",
                                    "games",
                                    "telop",
                                    "my_seek_rooms",
                                    "moved_room",
                                    "to",
                                    "code",
                                    "error",
                                    "reason",
                                    "can_chat",
                                    "token",
                                    "nickname",
                                    "member_type",
                                    "must_change_password",
                                    "userid",
                                    "login_id",
                                    "slot",
                                    "slots",
                                    "id",
                                    "rank",
                                    "fee_expired",
                                    "requested",
                                    "applied",
                                    "planned",
                                    "withdrawal_date",
                                    "would_plan",
                                    "registered",
                                    "label",
                                    "ready",
                                    "note",
                                    "results",
                                    "count",
                                    "ok",
                                    "entry",
                                    "sgf",
                                    "has_sgf",
                                    "time_type",
                                    "read_seconds",
                                    "ladder",
                                    "rooms",
                                    "open",
                                    "mailed",
                                    "minutes",
                                    "amount",
                                    "message",
                                    "win",
                                    "total_jigo"};

// Messages of every known type with known keys holding values of any kind, from a fixed
// seed so that a failure repeats.
class HostileMessages {
public:
    explicit HostileMessages(quint32 seed) : _rng(seed) {}

    // Yields one message per call. About one in twenty is a fixed malformed text from garbage();
    // the others are JSON objects with a listed type and up to eleven further keys.
    QString next()
    {
        if (_rng.bounded(20) == 0)
            return garbage();
        Json m = Json::object();
        // The type is set first and may not last: "type" is itself among the keys drawn below, so
        // a later draw can replace it with a number, a list or null.
        m["type"] = kHostileTypes[_rng.bounded(int(std::size(kHostileTypes)))];
        // Draws 0 to 11 keys. A key drawn twice overwrites its earlier value, so the object can
        // end up with fewer members than were drawn.
        const int keys = _rng.bounded(12);
        for (int i = 0; i < keys; ++i)
            m[key()] = value(0);
        return kvjson::toQString(kvjson::dump(m));
    }

private:
    const char* key() { return kHostileKeys[_rng.bounded(int(std::size(kHostileKeys)))]; }

    // Builds a random value, calling itself for the elements of lists and objects. The depth
    // argument is what makes the recursion end.
    Json value(int depth)
    {
        // Below depth 3 the draw is 0 to 15, where 11 and 12 give a list and 13 to 15 an object.
        // At depth 3 it is 0 to 10, which reaches scalars only, so a value holds at most three
        // containers inside one another. A new scalar case has to keep both limits in step with
        // the case labels.
        switch (_rng.bounded(depth < 3 ? 16 : 11)) {
            case 0:
                return nullptr;
            case 1:
                return _rng.bounded(2) == 1;
            case 2:
                return _rng.bounded(-5, 40);
            case 3:
                return std::numeric_limits<qint64>::max();
            case 4:
                // Larger than any signed 64-bit integer, so a reader that goes through qint64
                // cannot hold it.
                return std::numeric_limits<quint64>::max();
            case 5:
                // A finite double of either sign far outside every integer type; converting it
                // straight to int would be undefined behaviour.
                return 1e300 * (_rng.bounded(2) ? 1 : -1);
            case 6:
                return _rng.generateDouble() * 100 - 50;
            case 7:
                // This case and the next are numbers written as text, one of them padded with
                // blanks, for fields that might accept either form.
                return "6";
            case 8:
                return " 12 ";
            case 9:
                return "将棋ではない";
            case 10:
                return "";
            case 11:
            case 12: {
                Json list = Json::array();
                const int n = _rng.bounded(6);
                for (int i = 0; i < n; ++i)
                    list.push_back(value(depth + 1));
                return list;
            }
            default: {
                Json object = Json::object();
                const int n = _rng.bounded(8);
                for (int i = 0; i < n; ++i)
                    object[key()] = value(depth + 1);
                return object;
            }
        }
    }

    // Texts that are not a usable message: empty or cut-off JSON, a trailing comma, valid JSON
    // whose top level is null, a number or a string, and the lone noncharacter U+FFFF.
    QString garbage()
    {
        static const char* const texts[] = {"",
                                            "{",
                                            "[",
                                            "null",
                                            "42",
                                            "\"x\"",
                                            "{\"type\":",
                                            "{\"type\":\"list\",}",
                                            "{\"type\":\"list\",\"players\":[{\"uid\":1}",
                                            "\xef\xbf\xbf"};
        return QString::fromUtf8(texts[_rng.bounded(int(std::size(texts)))]);
    }

    // All draws come from this one generator in call order. Adding a draw, or an entry to one of
    // the tables, changes the messages a given seed produces from then on.
    QRandomGenerator _rng;
};

// A message of the link's greatest size whose list holds as many elements as fit.
QByteArray lobbyFlood(const QByteArray& head, const QByteArray& item, const QByteArray& tail)
{
    return floodMessage(head, item, tail, lobby_bounds::kMessageBytes);
}

// A chat line of the link's greatest size.
QByteArray lobbyPlainChat()
{
    // The text around the filler takes 25 bytes (23 before, 2 after), so with 64 held back the
    // message comes out 39 bytes below kMessageBytes, close to the limit but never over it.
    return QByteArray(R"({"type":"chat","text":")") + QByteArray(lobby_bounds::kMessageBytes - 64, 'x') + "\"}";
}

}  // namespace

// A visit's login at the local service's general API, whose login renews the WebSocket
// token; it counts the logins it sees.
struct VisitLogin {
    // A constructor cannot fail a test by itself, so each failed step returns early and leaves the
    // token empty. A test has to check begun() before it relies on the login.
    VisitLogin()
    {
        if (!service.listen(QHostAddress::LocalHost, 0, 0))
            return;
        api = std::make_unique<ApiClient>(service.generalBase());
        const auto user = awaitOutcome(api->login(QStringLiteral("taro"), QStringLiteral("x")));
        if (!user || !user->ok() || !user->value().wsToken)
            return;
        token = *user->value().wsToken;
        // Renewal is set up only after the first login has succeeded, with the same name and
        // password. It is handed a bare pointer to the ApiClient, so api has to stay alive for as
        // long as a renewal may run.
        KvRelogin::begin(login_renewal::renewThrough(api.get()), QStringLiteral("taro"), QStringLiteral("x"));
    }
    bool begun() const { return !token.isEmpty(); }
    // Includes the login made by the constructor, so a test that expects one renewal compares with
    // 2.
    int logins() { return service.faults().count(kLogin); }

    // Declared before api, so it is destroyed after it, and the client never outlives the service
    // it talks to.
    LocalService service;
    std::unique_ptr<ApiClient> api;
    QString token;
};

class TestLobbyHostile : public QObject {
    Q_OBJECT
private:
    // Built afresh by init() for each test function and each data row, so no events, clock
    // position or connection carry over.
    std::unique_ptr<LobbyRig> _rig;

    // A good roster sent after whatever came before arrives whole.
    bool stillReadsARoster()
    {
        // Clearing first keeps a two-member roster from an earlier message from passing for this
        // one. Messages on one connection arrive in order, so once this returns true a test can
        // also check that something sent before it posted nothing.
        _rig->events.roster.clear();
        _rig->peer.send(
            QStringLiteral(R"({"type":"list","players":[{"uid":"u1","name":"a"},{"uid":"u2","name":"b"}]})"));
        return spinUntil([&] { return _rig->events.roster.size() == 2; })
            && _rig->events.roster[1].uid == QLatin1String("u2");
    }

private slots:
    void init()
    {
        KvRelogin::end();
        _rig = std::make_unique<LobbyRig>();
        QVERIFY(_rig->listening);
        _rig->client.connectWithToken(QStringLiteral("t"), 1, 0);
        // Waits until the peer has received the client's first message. Without this a test could
        // send before the line is up.
        QVERIFY(_rig->peer.waitReceived(1));
    }
    void cleanup()
    {
        // The client goes first, while the renewal state it may use still stands; only then is
        // that state ended.
        _rig.reset();
        KvRelogin::end();
    }

    void seededRandomMessages()
    {
        HostileMessages messages(20261028);
        // The request is started before the random messages, so that replies such as a random
        // "member_info_ok" or "error" meet a request that is really waiting.
        const Pending<std::optional<KvMemberInfo>> info = _rig->client.memberInfo(QStringLiteral("t"));
        for (int i = 0; i < 3000; ++i) {
            _rig->peer.send(messages.next());
            // Runs the event loop after messages 100, 200 and so on up to 3000, so the client
            // works through the traffic in batches while more is still to come.
            if (i % 100 == 99)
                spinEvents();
        }
        QVERIFY(stillReadsARoster());
        // Still the first connection: had a message made the client drop the line and connect
        // again, the peer would have accepted a second one.
        QCOMPARE(_rig->peer.accepted(), 1);
        // Every request still ends, whatever the messages did to it.
        _rig->clock.advance(8000);
        // Only the rig's clock is moved, by 8000 ms, so nothing is really waited for. The outcome
        // must be a success, but its optional value is left unchecked, since the random traffic
        // decides whether an answer was found.
        QVERIFY(info.isDone());
        QVERIFY(info.outcome()->ok());
    }

    void outsizedNumbers()
    {
        _rig->peer.send(
            QStringLiteral(R"({"type":"list","players":[{"uid":"u1","klass":1e300,"capacity":99999999999999999999,)"
                           R"("kaikyu":-1e300}],"room_counts":{"1":1e300,"99999999999999999999":3}})"));
        QVERIFY(spinUntil([&] { return _rig->events.roster.size() == 1; }));
        // The number 99999999999999999999 is above even the unsigned 64-bit maximum of about
        // 1.8e19, and 1e300 is far beyond that. Each field must end at a definite value instead of
        // a wrapped one: klass at 10, capacity at -1, and kaikyu absent, with the shown text then
        // being "11".
        QCOMPARE(_rig->events.roster[0].klass, 10);
        QCOMPARE(_rig->events.roster[0].capacity, -1);
        QVERIFY(!_rig->events.roster[0].kaikyu);
        QCOMPARE(_rig->events.roster[0].shownKaikyuText(), QStringLiteral("11"));
        // The two entries go for different reasons: room "1" has a count that does not fit, while
        // the other has a usable count, 3, under a room number that does not fit. Neither may
        // leave a trace in the map.
        QVERIFY(_rig->events.self && _rig->events.self->roomCounts.isEmpty());
        _rig->peer.send(QStringLiteral(R"({"type":"match_offer","oid":-1e300,"confirm_sec":1e300,"komi":1e300})"));
        QVERIFY(spinUntil([&] { return !_rig->events.offers.isEmpty(); }));
        // An offer with outsized numbers is still posted, with oid 0 and 60 seconds to confirm,
        // rather than being dropped whole.
        QCOMPARE(_rig->events.offers[0].oid, 0);
        QCOMPARE(_rig->events.offers[0].confirmSec, 60);
    }

    // A roster of as many members as a room holds arrives whole; one member more drops
    // the message as a list of the wrong kind does, whether its type comes first or last.
    void rosterAtItsBound_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("typeFirst");
        QTest::addColumn<QStringList>("rosters");
        const int bound = int(lobby_bounds::kRoomMembers);
        // Both expectations end in "players 2", the roster that stillReadsARoster() sends
        // afterwards. The cases differ only in whether the large roster was posted before it.
        const QStringList whole{QStringLiteral("players %1").arg(bound), QStringLiteral("players 2")};
        const QStringList dropped{QStringLiteral("players 2")};
        QTest::newRow("at the bound") << bound << true << whole;
        QTest::newRow("one past") << bound + 1 << true << dropped;
        // With the type at the end, a reader going through the text in order meets the players
        // before it knows that this is a list, so the bound has to hold without that knowledge.
        QTest::newRow("at the bound, type last") << bound << false << whole;
        QTest::newRow("one past, type last") << bound + 1 << false << dropped;
    }
    void rosterAtItsBound()
    {
        QFETCH(int, members);
        QFETCH(bool, typeFirst);
        QFETCH(QStringList, rosters);
        QByteArray players;
        for (int i = 0; i < members; ++i)
            players += (i ? ",{\"uid\":\"u" : "{\"uid\":\"u") + QByteArray::number(i) + "\"}";
        const QByteArray text = typeFirst ? R"({"type":"list","players":[)" + players + "]}"
                                          : R"({"players":[)" + players + R"(],"type":"list"})";
        _rig->peer.send(QString::fromUtf8(text));
        QVERIFY(stillReadsARoster());
        // A roster message also logs other lines, such as "roomMessages 0", so only the player
        // counts are compared. Their order matters too.
        QCOMPARE(_rig->events.take().filter(QStringLiteral("players ")), rosters);
    }

    // Names and chat lines are kept and shown cut to their bounds.
    void longTextsAreCut()
    {
        const QString name(300, QChar(u'名'));
        // Each of these characters takes three bytes in UTF-8, hence the division. The 1000
        // characters held back free 3000 bytes, enough for the 900 bytes of the name and the JSON
        // around both, so the message stays within the size limit and is cut rather than refused.
        const QString line(int(lobby_bounds::kMessageBytes) / 3 - 1000, QChar(u'碁'));
        _rig->peer.send(QStringLiteral(R"({"type":"chat","name":"%1","text":"%2"})").arg(name, line));
        _rig->peer.send(QStringLiteral(R"({"type":"match_offer","oid":1,"opponent_name":"%1"})").arg(name));
        _rig->peer.send(QStringLiteral(R"({"type":"list","players":[{"uid":"u1","name":"%1"}]})").arg(name));
        // The roster is sent last, so once it is here the chat and the offer have been handled and
        // the at(0) calls below find their entries.
        QVERIFY(spinUntil([&] { return _rig->events.roster.size() == 1; }));
        QCOMPARE(_rig->events.chats.at(0).text, line.left(text_bounds::kChatLineChars));
        QCOMPARE(_rig->events.chats.at(0).name, name.left(text_bounds::kNameChars));
        QCOMPARE(_rig->events.offers.at(0).opponentName, name.left(text_bounds::kNameChars));
        QCOMPARE(_rig->events.roster.at(0).name, name.left(text_bounds::kNameChars));
    }

    // Messages of the greatest size the link takes, filled with as many elements as fit:
    // the flood drops its message as a list of the wrong kind does (or one past the budget
    // of values), holds no more than a little memory and no turn of the event loop for
    // longer than a plain message of its size, and the next good message is read as before.
    void floodsCostLittle_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("posted");  // what the flood itself posts
        QTest::newRow("roster of empty members") << lobbyFlood(R"({"type":"list","players":[)", "{}", "]}") << QStringList();
        QTest::newRow("games of empty games") << lobbyFlood(R"({"type":"games","games":[)", "{}", "]}") << QStringList();
        QTest::newRow("record search results")
            << lobbyFlood(R"({"type":"kifu_search_result","ok":true,"results":[)", "{}", "]}") << QStringList();
        QTest::newRow("games to rejoin") << lobbyFlood(R"({"type":"online_ok","games":[)", R"({"game":1})", "]}")
                                         << QStringList();
        QTest::newRow("names that left") << lobbyFlood(R"({"type":"chat_blocked","left_names":[)", "\"a\"", "]}")
                                         << QStringList();
        // The chat would be valid without the extra list. It posts nothing because the sheer
        // number of values drops the whole message, even though they sit under a key that no
        // record uses.
        QTest::newRow("values nobody reads") << lobbyFlood(R"({"type":"chat","text":"x","more":[)", "[]", "]}")
                                             << QStringList();
        // The counterpart to the floods: just as large but with few values, so it is accepted and
        // posts one line, cut to kChatLineChars.
        QTest::newRow("one long chat line")
            << lobbyPlainChat() << QStringList{QStringLiteral("chat chat ") + QString(text_bounds::kChatLineChars, u'x')};
    }
    void floodsCostLittle()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, posted);
        // The flood's longest turn against a plain message's of its size, in samples taken
        // in turn, each on a fresh line.
        Yardstick turns("a plain message of that size", Yardstick::kPlainMessage);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            // These three are new for each sample and depend on one another in this order; they
            // are destroyed in reverse, with the event recorder going before the client and the
            // client before the peer.
            HostileWsPeer peer;
            LobbyClient client(peer.url(QStringLiteral("/lobby")));
            LobbyEvents events(client);
            client.connectWithToken(QStringLiteral("t"), 1, 0);
            QVERIFY(spinUntil([&] { return peer.receivedCount() == 1; }));
            std::optional<LoopCost> cost;
            // Sends a message followed by a two-member roster and runs the loop until that roster
            // arrives, so the measured span covers the full handling of the message. Emplacing
            // cost restarts the measurement, so each call reports on its own message only.
            const auto measure = [&](const QByteArray& message) {
                events.roster.clear();
                cost.emplace();
                peer.send(message);
                peer.send(R"({"type":"list","players":[{"uid":"u1"},{"uid":"u2"}]})");
                return spinUntil([&] { return events.roster.size() == 2; }, 30000);
            };
            QVERIFY(measure(lobbyPlainChat()));
            turns.yardstick(cost->longestTurnMs());
            // Discards what the plain message logged; otherwise its chat line would turn up in the
            // comparison at the end of the sample.
            events.take();
            QVERIFY(measure(text));
            turns.work(cost->longestTurnMs());
            // At this point cost belongs to the flood, as the second measure() call replaced the
            // plain message's figures.
            QVERIFY2(cost->grewWithinLimit(), cost->figures());
            const QStringList goodRoster{QStringLiteral("players 2"), QStringLiteral("roomMessages 0"),
                                         QStringLiteral("seekRooms []")};
            // Compares the complete log, not a filtered one, so a flood that posts anything beyond
            // its expected lines fails here. For a dropped flood just the three lines of the good
            // roster remain.
            QCOMPARE(events.take(), posted + goodRoster);
        }
        QVERIFY2(turns.holds(), turns.figures());
    }

    // Of the games an "online_ok" hands back, those past their bound are passed over.
    void rejoinsPastTheirBound()
    {
        _rig->peer.send(QString::fromUtf8(
            listMessage(R"({"type":"online_ok","games":[)", R"({"game":7,"my_color":2})", 100, "]}")));
        // The message itself is accepted despite its long list. This differs from a roster one
        // past its bound, which is dropped whole.
        QVERIFY(_rig->events.waitFor(QStringLiteral("status online")));
        QVERIFY(stillReadsARoster());
        // Identical entries are not merged: the same game repeated yields one "rejoin 7 2 " line
        // per entry, up to kRejoinGames.
        QCOMPARE(_rig->events.take().filter(QStringLiteral("rejoin ")),
                 QStringList(lobby_bounds::kRejoinGames, QStringLiteral("rejoin 7 2 ")));
    }

    // A lobby that takes every "online" and at once refuses it again ("need_login"): one
    // renewal login, not a storm. The renewed token refused again so soon ends the line
    // with the entry-expired text, and nothing more happens however long one waits.
    void refusedEveryTimeLogsInOnce()
    {
        VisitLogin visit;
        QVERIFY(visit.begun());
        // The acceptance and the refusal go out together in answer to each "online", so the client
        // always gets online first and loses its token right after. Other messages get no reply.
        HostileWsPeer peer([](const QString& text) {
            return text.contains(QLatin1String(R"("type":"online")"))
                ? QList<QByteArray>{R"({"type":"online_ok"})", R"({"type":"error","code":"need_login","error":"認証が必要です"})"}
                : QList<QByteArray>();
        });
        LobbyClient client(peer.url(QStringLiteral("/lobby")));
        LobbyEvents events(client);
        client.connectWithToken(visit.token, 1, 0);
        QVERIFY(events.waitFor(QStringLiteral("errors")));
        // Moves the rig's clock on by five minutes in steps, running events after each, so that a
        // retry started by one step has the chance to show itself before the counts are compared.
        for (int minute = 0; minute < 5; ++minute) {
            _rig->clock.advance(60'000);
            spinEvents();
        }
        QCOMPARE(visit.logins(), 2);  // the visit's own and one renewal
        // The first "online" carries the visit's token and the second follows the renewal. A third
        // would mean that the client had tried again after the second refusal.
        QCOMPARE(peer.receivedCount(), 2);
        QVERIFY(KvRelogin::halted());
        QCOMPARE(events.log.filter(QStringLiteral("errors")), QStringList{"errors " + kExpired});
    }

    // Member requests of a member line that the server takes once for each token and
    // refuses after: one renewal login; from then on each request answers the
    // entry-expired map without a login.
    void memberRequestsRefusedEveryTimeLogInOnce()
    {
        VisitLogin visit;
        QVERIFY(visit.begun());
        // The set of seen tokens lives inside the lambda, which is why it is mutable. A token is
        // accepted on first sight and refused from then on, so only a newly issued one can succeed
        // again.
        HostileWsPeer peer([seen = QSet<QString>()](const QString& text) mutable {
            const Json request = kvjson::parse(text);
            const QString token = kvjson::stringOr(request, "token");
            const bool fresh = !seen.contains(token);
            seen.insert(token);
            return fresh ? QList<QByteArray>{R"({"type":"fee_card_page_ok","url":"pay"})"}
                         : QList<QByteArray>{R"({"type":"error","error":"認証が必要です"})"};
        });
        LobbyClient client(peer.url(QStringLiteral("/lobby")));
        client.openForMember();
        QStringList answers;
        for (int i = 0; i < 10; ++i) {
            // The same old token is passed in every round; a renewed one reaches the request
            // through the parameter t, so the callback must use t and not visit.token.
            const auto answer = awaitOutcome(relogin_322::kvWithRelogin(
                this, visit.token, [&](const std::optional<QString>& t) { return client.feeCardPage(t); }));
            // Holds for the expired answers as well: a refusal that cannot be renewed comes back
            // as a successful outcome carrying a map, not as a failed one.
            QVERIFY(answer && answer->ok() && answer->value());
            answers << QString::fromUtf8(kvjson::dumpBytes(*answer->value()));
        }
        const QString paid = QStringLiteral(R"({"ok":true,"url":"pay"})");
        const QString expired = QString::fromUtf8(kvjson::dumpBytes(relogin_322::kvEntryExpiredResult()));
        // Request 1 uses the first token and is paid. Request 2 is refused, renews, and is paid
        // with the new token. Requests 3 to 10 find that token used up as well and get the expired
        // map, giving 2 paid and 8 expired.
        QCOMPARE(answers, QStringList({paid, paid}) + QStringList(8, expired));
        QCOMPARE(visit.logins(), 2);
    }

    void messageOverTheLimitEndsTheConnection()
    {
        // The filler alone is one byte over kMaxMessageBytes. Beyond this limit the connection
        // itself ends, unlike the bounds on lists, which cost only the message.
        const QString text(int(LobbyClient::kMaxMessageBytes) + 1, QChar(u'x'));
        _rig->peer.send(QStringLiteral("{\"type\":\"chat\",\"text\":\"") + text + QStringLiteral("\"}"));
        QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
        QVERIFY(_rig->events.chats.isEmpty());
        // The reconnect waits on the rig's clock, so the test has to advance it before a second
        // connection can be accepted.
        _rig->clock.advance(2000);
        QVERIFY(_rig->peer.waitAccepted(2));
        // Waits until the peer has a current connection to send on, since the roster below must go
        // to the new line and not the ended one.
        QVERIFY(spinUntil([&] { return _rig->peer.newest() != nullptr; }));
        QVERIFY(stillReadsARoster());
    }

    void deepNestingIsDropped()
    {
        // Brackets 200000 deep and properly balanced, so the text is well-formed JSON and depth is
        // its only fault. A parser that recursed once per level could run out of stack.
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        _rig->peer.send(QString::fromUtf8(R"({"type":"chat","text":)" + deep + "}"));
        _rig->peer.send(QString::fromUtf8(R"({"type":"list","players":)" + deep + "}"));
        QVERIFY(stillReadsARoster());
        // Checked after the roster has arrived, so the chat had its turn and was dropped, not
        // merely delayed.
        QVERIFY(_rig->events.chats.isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc file has to be included here, below the
// class definition.
KORVANE_TEST(TestLobbyHostile)
#include "test_lobby_hostile.moc"
