#include "localservice/lobby_rooms.h"
#include "localservice/resident_games.h"
#include "net/game/game_panel_rows.h"
#include "net/game/realtime_client.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/test_registry.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kResidentPaceSec = int(ResidentGames::kPaceMs / 1000);

// What a games row tells of its game: "size handicap komi method moves watchers state".
QString residentRowText(const OngoingGame& g)
{
    return u"%1 %2 %3 %4 %5 %6 %7"_s.arg(g.size)
        .arg(g.handicap.value_or(-1))
        .arg(g.komi ? QString::number(*g.komi) : u"-"_s, g.timeMethod)
        .arg(g.moves.value_or(-1))
        .arg(g.observers)
        .arg(g.finished ? u"finished"_s : u"running"_s);
}

// The same of a watched game; `watchers` leaves out the test's own line.
QString residentStateText(const GameState& s, int ownLines)
{
    return u"%1 %2 %3 %4 %5 %6 %7"_s.arg(s.size)
        .arg(s.handicap)
        .arg(kvjson::toQString(kvjson::dump(s.komi)), s.isNhk() ? u"nhk"_s : u"mochi"_s)
        .arg(s.moveNo)
        .arg(s.observers.size() - ownLines)
        .arg(s.status == u"finished"_s ? u"finished"_s : u"running"_s);
}

// The time lines of the game room's 条件 tab.
QString residentTerms(const GameState& s)
{
    QStringList lines;
    for (const realtime_game_screen::CondLine& line : realtime_game_screen::condLines(s))
        if (line.label != u"階級差"_s && line.label != u"手合い"_s && line.label != u"コ　ミ"_s
            && line.label != u"断線時間"_s)
            lines << line.label + u'=' + line.value;
    return lines.join(u" | "_s);
}

int residentMain(const GameState& s, int colour)
{
    return colour == 1 ? s.blackMain : s.whiteMain;
}

int residentPeriods(const GameState& s, int colour)
{
    return colour == 1 ? s.blackPeriods : s.whitePeriods;
}

}  // namespace

// Named, as a member type of the test class.
namespace resident_games_test {

// A member watching one game over the game link, with what it received.
struct Watcher {
    Watcher(GameLinkRig& rig, const QString& game) : client(rig.url()), probe(client)
    {
        client.connect(game, 0, rig.watcher.name, rig.watcherToken);
    }
    bool at(int moveNo)
    {
        return waitUntil([&] { return !probe.states.isEmpty() && probe.states.last().moveNo == moveNo; });
    }
    RealtimeClient client;
    LinkProbe probe;
};

}  // namespace resident_games_test

class TestResidentGames : public QObject {
    Q_OBJECT
private:
    using Watcher = resident_games_test::Watcher;

    std::unique_ptr<GameLinkRig> _rig;
    std::unique_ptr<LobbyClient> _lobby;
    std::unique_ptr<LobbyEvents> _events;

    LobbyResidents& residents() { return _rig->service->lobby().residents(); }

    // The games list of a room as the lobby gives it now.
    QList<OngoingGame> listed(qint64 room = 0)
    {
        _events->take();
        _lobby->requestGames(room);
        return _events->waitFor(u"games"_s) ? _events->gameList : QList<OngoingGame>{};
    }

    static std::optional<OngoingGame> rowOf(const QList<OngoingGame>& games, qint64 id)
    {
        for (const OngoingGame& g : games)
            if (g.game == id)
                return g;
        return std::nullopt;
    }

    bool ended(const QString& id)
    {
        const GameTable* table = _rig->games().table(id);
        return table && table->status() == u"finished"_s;
    }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        _lobby = std::make_unique<LobbyClient>(_rig->service->lobbyUrl());
        _events = std::make_unique<LobbyEvents>(*_lobby);
        _lobby->connectWithToken(_rig->watcherToken, 0, 0);
        QVERIFY(_events->waitFor(u"status online"_s));
    }
    void cleanup()
    {
        _events.reset();
        _lobby.reset();
        _rig.reset();
    }

    // Every listed resident game is a game the game server serves as the list shows it:
    // board, handicap, komi, time method, moves and watchers, its terms in the 条件 tab;
    // a running one moves on at the residents' pace with its clock.
    void watchingShowsTheListedGame_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("terms");
        QTest::newRow("19 lines, 40 moves, 3 watchers")
            << QByteArray(R"({"game":9101,"black":"黒石","white":"白石","black_rank":"三段","white_rank":"5級",
                             "size":19,"komi":6.5,"time_method":"mochi","moves":40,"observers":3})")
            << "19 0 6.5 mochi 40 3 running"
            << "対局時間=持ち時間方式 | 持ち時間=40分 | 秒読み=30秒 | 考慮回数=03回";
        QTest::newRow("9 lines, two stones, NHK")
            << QByteArray(R"({"game":9102,"black":"b","white":"w","size":9,"handicap":2,"komi":0.5,
                             "time_method":"nhk","moves":12,"observers":1})")
            << "9 2 0.5 nhk 12 1 running" << "対局時間=ＮＨＫ方式 | 秒読み=30秒 | 考慮時間=60秒 | 考慮回数=03回";
        QTest::newRow("13 lines, whole komi, no move yet")
            << QByteArray(R"({"game":9103,"black":"b","white":"w","size":13,"komi":7})")
            << "13 0 7 mochi 0 0 running" << "対局時間=持ち時間方式 | 持ち時間=40分 | 秒読み=30秒 | 考慮回数=03回";
        QTest::newRow("just finished")
            << QByteArray(R"({"game":9104,"black":"b","white":"w","size":9,"moves":20,"finished":true})")
            << "9 0 6.5 mochi 20 0 finished" << "対局時間=持ち時間方式 | 持ち時間=10分 | 秒読み=30秒 | 考慮回数=03回";
    }
    void watchingShowsTheListedGame()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, figures);
        QFETCH(QString, terms);
        const Json game = kvjson::parse(QByteArrayView(entry));
        residents().addGame(0, game);
        const std::optional<OngoingGame> row = rowOf(listed(), game["game"].get<qint64>());
        QVERIFY(row);
        QCOMPARE(residentRowText(*row), figures);

        Watcher watcher(*_rig, QString::number(row->game));
        QVERIFY(watcher.at(int(*row->moves)));
        QVERIFY(!watcher.probe.statuses.contains(u"no_game"_s));
        const GameState before = watcher.probe.states.last();
        QCOMPARE(residentStateText(before, 1), figures);
        QCOMPARE(residentTerms(before), terms);
        QCOMPARE(before.blackPlayer->name, row->black);
        QCOMPARE(before.whitePlayer->rankLabel, row->whiteRank);

        _rig->clock->advance(ResidentGames::kPaceMs);
        if (row->finished) {
            spinEvents();
            QCOMPARE(watcher.probe.states.last().moveNo, before.moveNo);
            return;
        }
        // One move at the pace, its time taken off the mover's clock.
        QVERIFY(watcher.at(before.moveNo + 1));
        QVERIFY(watcher.probe.of("move").last().contains(u"\"no\":%1"_s.arg(before.moveNo + 1)));
        const GameState after = watcher.probe.states.last();
        QCOMPARE(residentMain(after, before.turn), std::max(0, residentMain(before, before.turn) - kResidentPaceSec));
        QCOMPARE(residentPeriods(after, before.turn), residentPeriods(before, before.turn));
        QCOMPARE(after.turn, 3 - before.turn);
        QCOMPARE(rowOf(listed(), row->game)->moves, std::optional<qint64>(before.moveNo + 1));
    }

    // A resident game comes to its end: listed as finished, then gone from the list (and
    // from the game server unless it is watched); a game the room was filled with makes
    // way for a fresh one.
    void anEndedGameLeavesTheList_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("watched");
        QTest::newRow("a player resigns some moves on")
            << QByteArray(R"({"game":9201,"black":"b","white":"w","size":9,"moves":10})") << "resign" << false;
        QTest::newRow("the player away loses by the line")
            << QByteArray(R"({"game":9202,"black":"b","white":"w","size":19,"moves":10,"white_conn":false})")
            << "disconnect" << false;
        QTest::newRow("watched to its end")
            << QByteArray(R"({"game":9203,"black":"b","white":"w","size":13,"moves":30})") << "resign" << true;
        QTest::newRow("a filled game") << QByteArray() << "resign" << false;
    }
    void anEndedGameLeavesTheList()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, reason);
        QFETCH(bool, watched);
        if (entry.isEmpty())
            residents().fillGames(0, 1);
        else
            residents().addGame(0, kvjson::parse(QByteArrayView(entry)));
        const QList<OngoingGame> first = listed();
        QCOMPARE(first.size(), 1);
        const QString id = QString::number(first.first().game);
        QVERIFY(!first.first().finished);
        std::unique_ptr<Watcher> watcher;
        if (watched) {
            watcher = std::make_unique<Watcher>(*_rig, id);
            QVERIFY(watcher->at(int(*first.first().moves)));
        }

        for (int step = 0; step < 200 && !ended(id); ++step)
            _rig->clock->advance(ResidentGames::kPaceMs);
        QVERIFY(ended(id));
        QCOMPARE(kvjson::stringOr(*_rig->games().table(id)->result(), "reason"), reason);
        const std::optional<OngoingGame> over = rowOf(listed(), id.toLongLong());
        QVERIFY(over && over->finished);
        QCOMPARE(over->moves, std::optional<qint64>(_rig->games().table(id)->moveCount()));

        _rig->clock->advance(LobbyRooms::kEndedListedMs);
        const QList<OngoingGame> after = listed();
        QVERIFY(!rowOf(after, id.toLongLong()));
        QCOMPARE(after.size(), entry.isEmpty() ? 1 : 0);
        QCOMPARE(ended(id), watched);
        if (watcher) {
            QVERIFY(watcher->at(_rig->games().table(id)->moveCount()));
            QCOMPARE(watcher->probe.states.last().status, u"finished"_s);
            QVERIFY(!watcher->probe.statuses.contains(u"no_game"_s));
        }
    }

    // A resident whose line the list shows lost has the game server's allowance for it:
    // each state tells what is left, counted from the listing, and the loss falls when
    // nothing is, not before.
    void anAwayPlayersLineCountsDown()
    {
        residents().addGame(0, kvjson::parse(QByteArrayView(
                                   R"({"game":9301,"black":"b","white":"w","size":19,"moves":10,"white_conn":false})")));
        const std::optional<OngoingGame> row = rowOf(listed(), 9301);
        QVERIFY(row && !row->whiteConn);
        const QString id = u"9301"_s;
        Watcher first(*_rig, id);
        QVERIFY(first.at(10));
        QVERIFY(first.probe.states.last().whitePresence->disconnected);
        QCOMPARE(first.probe.states.last().whitePresence->discRemaining, 300);
        _rig->clock->advance(ResidentGames::kPaceMs);
        QVERIFY(first.at(11));
        QCOMPARE(first.probe.states.last().whitePresence->discRemaining, 295);
        _rig->clock->advance(150'000 - ResidentGames::kPaceMs);
        Watcher second(*_rig, id);
        QVERIFY(second.at(11));
        QCOMPARE(second.probe.states.last().whitePresence->discRemaining, 150);
        _rig->clock->advance(149'999);
        spinEvents();
        QVERIFY(!ended(id));
        _rig->clock->advance(1);
        QVERIFY(waitUntil([&] { return ended(id); }));
        QCOMPARE(kvjson::stringOr(*_rig->games().table(id)->result(), "reason"), u"disconnect"_s);
        QVERIFY(waitUntil([&] { return first.probe.states.last().status == u"finished"_s; }));
        QCOMPARE(first.probe.states.last().whitePresence->discRemaining, 0);
    }

    // With the run's block of ids, the residents' games are numbered within it: a game that
    // ended is found by the record search under its own id, never in a stored record's place.
    void residentsNumberWithinTheRunsBlock()
    {
        _rig->service->setGameIdBase(100'000);
        residents().fillGames(0, 4);
        QStringList ids;
        for (const OngoingGame& g : listed())
            ids << QString::number(g.game);
        QCOMPARE(ids, (QStringList{u"109000"_s, u"109001"_s, u"109002"_s, u"109003"_s}));
        QVERIFY(_rig->games().loseByLine(u"109003"_s, 1));
        lobby_client::KifuSearchParams query;
        query.name1 = rowOf(listed(), 109003)->black;
        _events->take();
        _lobby->kifuSearch(query);
        QVERIFY(_events->waitFor(u"kifuResults"_s));
        QCOMPARE(_events->search->results.size(), 1);
        QCOMPARE(_events->search->results.first().gid, std::optional<QString>(u"109003"_s));
    }

    // The room a newcomer of the local run enters: every game it lists can be watched.
    void everyGameOfTheDemoRoomsIsServed()
    {
        residents().populateDemo();
        QList<OngoingGame> games = listed(0);
        QVERIFY(games.size() >= 3);
        games += listed(9);
        for (const OngoingGame& g : games) {
            Watcher watcher(*_rig, QString::number(g.game));
            QVERIFY2(watcher.at(int(*g.moves)), qPrintable(QString::number(g.game)));
            QCOMPARE(residentStateText(watcher.probe.states.last(), 1), residentRowText(g));
        }
    }
};

KORVANE_TEST(TestResidentGames)
#include "test_resident_games.moc"
