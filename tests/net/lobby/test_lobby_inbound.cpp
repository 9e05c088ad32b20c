#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_inbound.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

namespace {

QString shownOptional(const std::optional<qint64>& v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

QString describedPlayer(const LobbyPlayer& p)
{
    return QStringList{p.uid,
                       p.name,
                       p.status,
                       QString::number(p.klass),
                       p.rankLabel,
                       p.state,
                       p.cond,
                       p.member,
                       p.region,
                       QString::number(p.seeking),
                       QString::number(p.canChat),
                       QString::number(p.canPick),
                       QString::number(p.capacity),
                       QString::number(p.free),
                       QString::number(p.pro),
                       shownOptional(p.kaikyu),
                       QString::number(p.kaikyuP)}
        .join(u'|');
}

QString describedGame(const OngoingGame& g)
{
    return QStringList{QString::number(g.game),
                       g.black,
                       g.white,
                       QString::number(g.size),
                       QString::number(g.observers),
                       QString::number(g.blackLeft),
                       QString::number(g.whiteConn),
                       g.blackRank,
                       shownOptional(g.handicap),
                       g.komi ? QString::number(*g.komi) : "-",
                       g.timeMethod,
                       shownOptional(g.moves),
                       shownOptional(g.kentou),
                       g.eventTitle,
                       QString::number(g.finished),
                       g.whiteMark,
                       QString::number(g.youRecord)}
        .join(u'|');
}

// What the whole-tree reading makes of a list: its records, "broken", or "none".
template <class Read, class Describe>
QString readFromTree(const Json& message, const char* key, Read read, Describe describe)
{
    const Json* list = kvjson::member(message, key);
    if (!list || list->is_null())
        return QStringLiteral("none");
    if (!list->is_array())
        return QStringLiteral("broken");
    QStringList records;
    for (const Json& element : *list) {
        if (!element.is_object())
            return QStringLiteral("broken");
        const auto record = read(element);
        if (!record)
            return QStringLiteral("broken");
        records << describe(*record);
    }
    return records.join(u'\n');
}

template <class Streamed, class Describe>
QString readInOnePass(const std::optional<Streamed>& streamed, Describe describe)
{
    if (!streamed)
        return QStringLiteral("none");
    if (streamed->broken)
        return QStringLiteral("broken");
    QStringList records;
    for (const auto& r : streamed->records)
        records << describe(r);
    return records.join(u'\n');
}

const char* const kInboundKeys[] = {"uid",         "name",     "status",     "klass",       "rank_label", "state",
                                    "cond",        "member",   "region",     "seeking",     "can_chat",   "can_pick",
                                    "capacity",    "free",     "pro",        "kaikyu",      "kaikyu_p",   "game",
                                    "black",       "white",    "size",       "observers",   "black_left", "white_conn",
                                    "black_rank",  "handicap", "komi",       "time_method", "moves",      "kentou",
                                    "event_title", "finished", "white_mark", "you_record",  "x"};

Json inboundValue(QRandomGenerator& rng, int depth)
{
    switch (rng.bounded(depth < 2 ? 13 : 10)) {
        case 0:
            return nullptr;
        case 1:
            return rng.bounded(2) == 1;
        case 2:
            return rng.bounded(-3, 50);
        case 3:
            return std::numeric_limits<quint64>::max();
        case 4:
            return rng.generateDouble() * 20 - 5;
        case 5:
            return 1e300;
        case 6:
            return "12";
        case 7:
            return "花子";
        case 8:
            return "";
        case 9:
            return 6.0;
        case 10:
            return Json::array({inboundValue(rng, depth + 1), "a"});
        default: {
            Json o = Json::object();
            o["to"] = inboundValue(rng, depth + 1);
            return o;
        }
    }
}

Json inboundElement(QRandomGenerator& rng)
{
    if (rng.bounded(40) == 0)
        return rng.bounded(2) ? Json(5) : Json::array();
    Json e = Json::object();
    const int n = rng.bounded(10);
    for (int i = 0; i < n; ++i)
        e[kInboundKeys[rng.bounded(int(std::size(kInboundKeys)))]] = inboundValue(rng, 0);
    return e;
}

}  // namespace

class TestLobbyInbound : public QObject {
    Q_OBJECT
private slots:
    // The one-pass reading gives what reading the whole tree gives, for seeded random lists.
    void sameAsTheWholeTree()
    {
        QRandomGenerator rng(28102026);
        int streamedLists = 0;
        for (int round = 0; round < 400; ++round) {
            const bool roster = round % 2 == 0;
            Json list = Json::array();
            const int n = rng.bounded(6);
            for (int i = 0; i < n; ++i)
                list.push_back(inboundElement(rng));
            Json message = Json::object();
            message["type"] = roster ? "list" : "games";
            message[roster ? "players" : "games"] = list;
            message["room_counts"] = Json{{"1", 2}};
            const QByteArray text = kvjson::dumpBytes(message);

            const LobbyInbound inbound = LobbyInbound::read(QByteArrayView(text), lobby_bounds::kMessage);
            QVERIFY2(inbound.message.is_object(), text.constData());
            QCOMPARE(kvjson::dump(inbound.message["room_counts"]), std::string(R"({"1":2})"));
            if (roster) {
                QVERIFY(!inbound.message.contains("players"));
                QCOMPARE(readInOnePass(inbound.players, describedPlayer),
                         readFromTree(
                             message, "players",
                             [](const Json& e) { return std::optional<LobbyPlayer>(LobbyPlayer::fromJson(e)); },
                             describedPlayer));
            } else {
                QVERIFY(!inbound.message.contains("games"));
                QCOMPARE(readInOnePass(inbound.games, describedGame),
                         readFromTree(message, "games", &OngoingGame::fromJson, describedGame));
            }
            ++streamedLists;
        }
        QCOMPARE(streamedLists, 400);
    }

    void listsBeforeTheirTypeStayInTheTree()
    {
        const QByteArray text = R"({"players":[{"uid":"u1"}],"type":"list"})";
        const LobbyInbound inbound = LobbyInbound::read(QByteArrayView(text), lobby_bounds::kMessage);
        QVERIFY(!inbound.players);
        QCOMPARE(kvjson::dumpBytes(inbound.message), text);

        // The rejoin list of "online_ok" is no games list.
        const QByteArray online = R"({"type":"online_ok","games":[{"game":"12","my_color":1}]})";
        const LobbyInbound rejoin = LobbyInbound::read(QByteArrayView(online), lobby_bounds::kMessage);
        QVERIFY(!rejoin.games);
        QCOMPARE(kvjson::dumpBytes(rejoin.message), online);
    }

    void memberMetTwiceCountsTheLastTime()
    {
        const LobbyInbound replaced =
            LobbyInbound::read(QByteArrayView(R"({"type":"list","players":[{"uid":"a"}],"players":5})"), lobby_bounds::kMessage);
        QVERIFY(!replaced.players);
        QCOMPARE(kvjson::dump(replaced.message), std::string(R"({"type":"list","players":5})"));

        const LobbyInbound again =
            LobbyInbound::read(QByteArrayView(R"({"type":"list","players":5,"players":[{"uid":"b","uid":"c"}]})"), lobby_bounds::kMessage);
        QVERIFY(again.players);
        QCOMPARE(again.players->records.size(), 1);
        QCOMPARE(again.players->records[0].uid, QStringLiteral("c"));
        QVERIFY(!again.message.contains("players"));
    }

    void nestedMembersKeepTheirTextForm()
    {
        const LobbyInbound inbound = LobbyInbound::read(
            QByteArrayView(R"({"type":"list","players":[{"uid":[1,{"a":[2.5,null]}],"name":{"x":"名"},"klass":"7"}]})"),
            lobby_bounds::kMessage);
        QVERIFY(inbound.players && !inbound.players->broken);
        QCOMPARE(inbound.players->records[0].uid, QStringLiteral(R"([1,{"a":[2.5,null]}])"));
        QCOMPARE(inbound.players->records[0].name, QStringLiteral(R"({"x":"名"})"));
        QCOMPARE(inbound.players->records[0].klass, 7);
    }

    void brokenLists_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("element not an object") << QByteArray(R"({"type":"list","players":[{},3,{}]})");
        QTest::newRow("element a list") << QByteArray(R"({"type":"list","players":[[{"uid":1}],{}]})");
        QTest::newRow("game with a text komi") << QByteArray(R"({"type":"games","games":[{"komi":"6.5"}]})");
        QTest::newRow("game with a list of moves") << QByteArray(R"({"type":"games","games":[{"moves":[1]}]})");
    }
    void brokenLists()
    {
        QFETCH(QByteArray, text);
        const LobbyInbound inbound = LobbyInbound::read(QByteArrayView(text), lobby_bounds::kMessage);
        QVERIFY(inbound.message.is_object());
        QVERIFY((inbound.players && inbound.players->broken) || (inbound.games && inbound.games->broken));
    }

    void unreadableTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"type":"list","players":[{"uid":"a"})");
        QTest::newRow("beyond the reals") << QByteArray(R"({"type":"list","players":[{"klass":1e400}]})");
        QTest::newRow("invalid utf-8") << QByteArray("{\"type\":\"list\",\"players\":[{\"uid\":\"\xff\"}]}");
        QTest::newRow("trailing text") << QByteArray(R"({"type":"queued"} x)");
        QTest::newRow("too deep in a member")
            << QByteArray(R"({"type":"list","players":[{"uid":)") + QByteArray(62, '[') + QByteArray(62, ']') + "}]}";
    }
    void unreadableTexts()
    {
        QFETCH(QByteArray, text);
        QVERIFY(LobbyInbound::read(QByteArrayView(text), lobby_bounds::kMessage).message.is_discarded());
    }

    void depthLimit()
    {
        const QByteArray within = R"({"type":"x","a":)" + QByteArray(63, '[') + QByteArray(63, ']') + "}";
        QVERIFY(LobbyInbound::read(QByteArrayView(within), lobby_bounds::kMessage).message.is_object());
        const QByteArray beyond = R"({"type":"x","a":)" + QByteArray(64, '[') + QByteArray(64, ']') + "}";
        QVERIFY(LobbyInbound::read(QByteArrayView(beyond), lobby_bounds::kMessage).message.is_discarded());
    }
};

KORVANE_TEST(TestLobbyInbound)
#include "test_lobby_inbound.moc"
