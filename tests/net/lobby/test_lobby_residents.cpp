/*
 * Checks the store that fills lobby rooms with made-up members and games, by calling it directly
 * with no server or socket. Rows come in through bulk fills, through single JSON entries or from
 * the demo set, and are read back per room as JSON lists. Each test builds a store of its own, so
 * nothing carries over. Members are keyed by "uid" and games by "game", and that key decides
 * whether an added row is new, replaces another or is refused.
 */
#include "localservice/lobby_residents.h"
#include "localservice/member_book.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QSet>
#include <QTest>

namespace {

// Keeps the order of the list, which the callers rely on when they compare whole lists or look at
// the last uid.
QStringList residentsUids(const QList<Json>& members)
{
    QStringList uids;
    for (const Json& member : members)
        uids << kvjson::stringOr(member, "uid");
    return uids;
}

}  // namespace

class TestLobbyResidents : public QObject {
    Q_OBJECT
private slots:
    // A game made in place of one taken out has players of its own, not those of the
    // last game listed.
    void aGameMadeAnewHasPlayersOfItsOwn()
    {
        LobbyResidents residents;
        residents.fillGames(0, 5);
        // The row holds its number as an integer while removeGame() takes it as text. With four
        // games left, players picked by the row count would repeat those of the fifth game, which
        // was also made when four were there.
        QVERIFY(residents.removeGame(QString::number(residents.games(0).first()["game"].get<qint64>())));
        residents.fillGames(0, 1);
        QSet<std::string> pairs;
        for (const Json& game : residents.games(0))
            pairs.insert(kvjson::dump(game["white"]) + kvjson::dump(game["black"]));
        QCOMPARE(pairs.size(), 5);
    }

    void fillsRoomsOfAnySize()
    {
        LobbyResidents residents;
        residents.fillMembers(0, 500);
        // A second fill adds to the first and numbers on from it: 500 and then 2 make 502 distinct
        // uids, ending at r0-501.
        residents.fillMembers(0, 2);
        residents.fillGames(3, 200);
        QCOMPARE(residents.members(0).size(), 502);
        QCOMPARE(residents.games(3).size(), 200);
        const QStringList uids = residentsUids(residents.members(0));
        QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), 502);
        QCOMPARE(uids.last(), QStringLiteral("r0-501"));
        QCOMPARE(residents.counts().value(0), 502);
        // counts() tells members and not games, so room 3 with its 200 games still gives 0.
        QCOMPARE(residents.counts().value(3), 0);
        // 階級 and 段級位 of a resident are one rank, as a member's are.
        for (const Json& member : residents.members(0)) {
            const qint64 kaikyu = member["kaikyu"].get<qint64>();
            QCOMPARE(MemberBook::rankLabel(kaikyu), kvjson::stringOr(member, "rank_label"));
            QCOMPARE(member["klass"].get<qint64>(), kaikyu - 1);
        }
        // Games under way in their states: some finished, some with a player away.
        int finished = 0;
        int left = 0;
        for (const Json& game : residents.games(3)) {
            finished += game["finished"].get<bool>() ? 1 : 0;
            left += game["white_left"].get<bool>() ? 1 : 0;
        }
        // Both bounds matter: 0 would mean that no game has the state, and 200 that they all have
        // it.
        QVERIFY(finished > 0 && finished < 200);
        QVERIFY(left > 0 && left < 200);
    }

    void entriesAreReplacedInPlace()
    {
        LobbyResidents residents;
        residents.addMember(0, Json{{"uid", "a"}, {"status", "online"}});
        residents.addMember(0, Json{{"uid", "b"}, {"status", "online"}});
        // The same uid in the same room overwrites the row where it stands, so a stays ahead of b
        // although it was added last.
        residents.addMember(0, Json{{"uid", "a"}, {"status", "away"}});
        QCOMPARE(residentsUids(residents.members(0)), (QStringList{"a", "b"}));
        QCOMPARE(kvjson::stringOr(residents.members(0).first(), "status"), QStringLiteral("away"));
        // A member is in one room at a time.
        residents.addMember(2, Json{{"uid", "a"}});
        QCOMPARE(residentsUids(residents.members(0)), QStringList{"b"});
        QCOMPARE(residentsUids(residents.members(2)), QStringList{"a"});
        QVERIFY(residents.removeMember(QStringLiteral("b")));
        QVERIFY(!residents.removeMember(QStringLiteral("b")));
        // Entries without their id are not taken.
        residents.addMember(0, Json{{"name", "no uid"}});
        residents.addGame(0, Json{{"white", "no id"}});
        // Room 0 is empty by now, since a moved to room 2 and b was removed, so a refused entry
        // that got in after all would show here.
        QVERIFY(residents.members(0).isEmpty());
        QVERIFY(residents.games(0).isEmpty());
        residents.addGame(0, Json{{"game", 7}, {"moves", 1}});
        residents.addGame(0, Json{{"game", 7}, {"moves", 2}});
        QCOMPARE(residents.games(0).size(), 1);
        QCOMPARE(residents.games(0).first()["moves"].get<int>(), 2);
    }

    void fieldsOverAnOnlineMember()
    {
        LobbyResidents residents;
        residents.setMemberFields(QStringLiteral("u1"), Json{{"kaikyu", 100}, {"rank_label", "三段"}});
        const Json entry = residents.withMemberFields(QStringLiteral("u1"), Json{{"uid", "u1"}, {"rank_label", "1級"}});
        // The stored rank_label takes the place of the entry's own, while kaikyu, which the entry
        // lacks, goes to the end. Text is compared, so key order counts.
        QCOMPARE(kvjson::dump(entry), std::string(R"({"uid":"u1","rank_label":"三段","kaikyu":100})"));
        const Json other = residents.withMemberFields(QStringLiteral("u2"), Json{{"uid", "u2"}});
        QCOMPARE(kvjson::dump(other), std::string(R"({"uid":"u2"})"));
    }

    void theDemoRoom()
    {
        LobbyResidents residents;
        residents.populateDemo();
        QVERIFY(residents.members(0).size() >= 5);
        QVERIFY(residents.games(0).size() >= 3);
        QVERIFY(!residents.members(1).isEmpty());
        QVERIFY(residents.telop().has_value());
        // Clearing has to take the telop along with the rows, not just empty the rooms.
        residents.clear();
        QVERIFY(residents.members(0).isEmpty());
        QVERIFY(!residents.telop());
    }
};

KORVANE_TEST(TestLobbyResidents)
#include "test_lobby_residents.moc"
