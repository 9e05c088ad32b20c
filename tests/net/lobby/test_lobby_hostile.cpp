#include "net/api/kv_relogin.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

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

    QString next()
    {
        if (_rng.bounded(20) == 0)
            return garbage();
        Json m = Json::object();
        m["type"] = kHostileTypes[_rng.bounded(int(std::size(kHostileTypes)))];
        const int keys = _rng.bounded(12);
        for (int i = 0; i < keys; ++i)
            m[key()] = value(0);
        return kvjson::toQString(kvjson::dump(m));
    }

private:
    const char* key() { return kHostileKeys[_rng.bounded(int(std::size(kHostileKeys)))]; }

    Json value(int depth)
    {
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
                return std::numeric_limits<quint64>::max();
            case 5:
                return 1e300 * (_rng.bounded(2) ? 1 : -1);
            case 6:
                return _rng.generateDouble() * 100 - 50;
            case 7:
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

    QRandomGenerator _rng;
};

}  // namespace

class TestLobbyHostile : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LobbyRig> _rig;

    // A good roster sent after whatever came before arrives whole.
    bool stillReadsARoster()
    {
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
        QVERIFY(_rig->peer.waitReceived(1));
    }
    void cleanup()
    {
        _rig.reset();
        KvRelogin::end();
    }

    void seededRandomMessages()
    {
        HostileMessages messages(20261028);
        const Pending<std::optional<KvMemberInfo>> info = _rig->client.memberInfo(QStringLiteral("t"));
        for (int i = 0; i < 3000; ++i) {
            _rig->peer.send(messages.next());
            if (i % 100 == 99)
                spinEvents();
        }
        QVERIFY(stillReadsARoster());
        QCOMPARE(_rig->peer.accepted(), 1);
        // Every request still ends, whatever the messages did to it.
        _rig->clock.advance(8000);
        QVERIFY(info.isDone());
        QVERIFY(info.outcome()->ok());
    }

    void outsizedNumbers()
    {
        _rig->peer.send(
            QStringLiteral(R"({"type":"list","players":[{"uid":"u1","klass":1e300,"capacity":99999999999999999999,)"
                           R"("kaikyu":-1e300}],"room_counts":{"1":1e300,"99999999999999999999":3}})"));
        QVERIFY(spinUntil([&] { return _rig->events.roster.size() == 1; }));
        QCOMPARE(_rig->events.roster[0].klass, 10);
        QCOMPARE(_rig->events.roster[0].capacity, -1);
        QVERIFY(!_rig->events.roster[0].kaikyu);
        QCOMPARE(_rig->events.roster[0].shownKaikyuText(), QStringLiteral("11"));
        QVERIFY(_rig->events.self && _rig->events.self->roomCounts.isEmpty());
        _rig->peer.send(QStringLiteral(R"({"type":"match_offer","oid":-1e300,"confirm_sec":1e300,"komi":1e300})"));
        QVERIFY(spinUntil([&] { return !_rig->events.offers.isEmpty(); }));
        QCOMPARE(_rig->events.offers[0].oid, 0);
        QCOMPARE(_rig->events.offers[0].confirmSec, 60);
    }

    void hundredThousandRosterRows()
    {
        QByteArray text = R"({"type":"list","players":[)";
        for (int i = 0; i < 100000; ++i)
            text += (i ? ",{\"uid\":\"u" : "{\"uid\":\"u") + QByteArray::number(i) + "\",\"klass\":\"x\"}";
        text += "]}";
        _rig->peer.send(QString::fromUtf8(text));
        QVERIFY(spinUntil([&] { return _rig->events.roster.size() == 100000; }, 30000));
        QCOMPARE(_rig->events.roster.last().uid, QStringLiteral("u99999"));
        QVERIFY(stillReadsARoster());
    }

    void tenMegabyteText()
    {
        const QString text(10 * 1024 * 1024 / 3, QChar(u'碁'));  // 10 MB in UTF-8
        _rig->peer.send(QStringLiteral("{\"type\":\"chat\",\"name\":\"a\",\"text\":\"") + text + QStringLiteral("\"}"));
        QVERIFY2(spinUntil([&] { return !_rig->events.chats.isEmpty(); }, 30000),
                 qPrintable(_rig->events.log.join('|')));
        QCOMPARE(_rig->events.chats[0].text.size(), text.size());
        QVERIFY(stillReadsARoster());
    }

    void messageOverTheLimitEndsTheConnection()
    {
        const QString text(int(LobbyClient::kMaxMessageBytes) + 1, QChar(u'x'));
        _rig->peer.send(QStringLiteral("{\"type\":\"chat\",\"text\":\"") + text + QStringLiteral("\"}"));
        QVERIFY(_rig->events.waitFor(QStringLiteral("connection reconnecting")));
        QVERIFY(_rig->events.chats.isEmpty());
        _rig->clock.advance(2000);
        QVERIFY(_rig->peer.waitAccepted(2));
        QVERIFY(spinUntil([&] { return _rig->peer.newest() != nullptr; }));
        QVERIFY(stillReadsARoster());
    }

    void deepNestingIsDropped()
    {
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        _rig->peer.send(QString::fromUtf8(R"({"type":"chat","text":)" + deep + "}"));
        _rig->peer.send(QString::fromUtf8(R"({"type":"list","players":)" + deep + "}"));
        QVERIFY(stillReadsARoster());
        QVERIFY(_rig->events.chats.isEmpty());
    }
};

KORVANE_TEST(TestLobbyHostile)
#include "test_lobby_hostile.moc"
