#include "localservice/game_table.h"
#include "localservice/scripted_seat.h"
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A game that its players start: both press 開始 (or the limit after the first press runs
// out), then black places the handicap stones where it likes, by 定型, or by the limit.
class TestPlayersStart : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<ProbedLink> _black;
    std::unique_ptr<ProbedLink> _white;

    bool open(int handicap, const char* stoneMode = "free")
    {
        GameSetup setup;
        setup.size = 9;
        setup.handicap = handicap;
        setup.conds = Json{{"stone_mode", stoneMode}};
        setup.startByPlayers = true;
        _game = _rig->newGame(setup);
        _black = std::make_unique<ProbedLink>(_rig->url());
        _white = std::make_unique<ProbedLink>(_rig->url());
        _black->client.connect(_game, 1, QString(), _rig->blackToken);
        _white->client.connect(_game, 2, QString(), _rig->whiteToken);
        return waitUntil([&] { return !_black->probe.states.isEmpty() && !_white->probe.states.isEmpty(); });
    }
    // Waits until black's line shows the game in `status`.
    bool reaches(const QString& status)
    {
        return waitUntil([&] { return _black->last().status == status; });
    }
    // Both players press 開始: the game goes on to its setup or its play.
    bool bothStart()
    {
        _black->client.sendStartGame();
        if (!waitUntil([&] { return _black->last().startPressed == QList<int>{1}; }))
            return false;
        _white->client.sendStartGame();
        return waitUntil([&] { return _black->last().status != u"pregame"_s; });
    }
    // The points where black has stones, as "x,y".
    QStringList blackStones() const
    {
        QStringList points;
        const GameState& s = _black->last();
        for (int p = 0; p < s.board.size(); ++p)
            if (s.board[p] == 1)
                points << u"%1,%2"_s.arg(p % s.size).arg(p / s.size);
        return points;
    }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanup()
    {
        _black.reset();
        _white.reset();
        _rig.reset();
    }

    // Nothing is played before the start; nobody's press, no limit; one press starts the
    // limit, and the second press or its end starts play.
    void theStart_data()
    {
        QTest::addColumn<bool>("secondPress");
        QTest::newRow("both press") << true;
        QTest::newRow("the limit runs out") << false;
    }
    void theStart()
    {
        QFETCH(bool, secondPress);
        QVERIFY(open(0));
        const GameState& first = _black->last();
        QCOMPARE(first.status, u"pregame"_s);
        QCOMPARE(first.startEnabled, std::optional<bool>(true));
        QVERIFY(first.startPressed.isEmpty());
        QCOMPARE(first.startRemain, std::nullopt);
        _black->client.sendMove(2, 2, 0);
        QVERIFY(waitUntil([&] { return _black->probe.errors.contains(u"いまはその操作はできません。"_s); }));
        _rig->clock->advance(120'000);
        QTest::qWait(50);
        QCOMPARE(_black->last().status, u"pregame"_s);

        _white->client.sendStartGame();
        QVERIFY(waitUntil([&] { return _black->last().startPressed == QList<int>{2}; }));
        QCOMPARE(_black->last().startRemain, std::optional<int>(GameTable::kStartLimitSec));
        // A second press of the same side changes nothing.
        _white->client.sendStartGame();
        QVERIFY(waitUntil([&] { return _white->probe.errors.contains(u"いまはその操作はできません。"_s); }));
        _rig->clock->advance(GameTable::kStartLimitSec * 1000 - 1000);
        QTest::qWait(50);
        QCOMPARE(_black->last().status, u"pregame"_s);
        if (secondPress)
            _black->client.sendStartGame();
        else
            _rig->clock->advance(1000);
        QVERIFY(reaches(u"playing"_s));
        QCOMPARE(_black->last().turn, 1);
        _black->client.sendMove(2, 2, 0);
        QVERIFY(waitUntil([&] { return _black->last().moveNo == 1; }));
    }

    // Where the terms ask for free placement black places its stones by hand (an occupied
    // point and white's try refused), or by 定型 after one stone, or the limit places
    // them; other terms place them at once. White moves first after them.
    void theHandicapSetup_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("stones");
        const QStringList fixed{u"6,2"_s, u"2,6"_s, u"6,6"_s};
        QTest::newRow("by hand") << u"hand"_s << QStringList{u"0,0"_s, u"4,4"_s, u"8,8"_s};
        QTest::newRow("定型") << u"fixed"_s << fixed;
        QTest::newRow("the limit runs out") << u"limit"_s << fixed;
        QTest::newRow("terms of fixed stones") << u"terms"_s << fixed;
    }
    void theHandicapSetup()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, stones);
        QVERIFY(open(3, how == u"terms" ? "fixed" : "free"));
        QVERIFY(bothStart());
        if (how == u"terms") {
            QCOMPARE(_black->last().status, u"playing"_s);
            QCOMPARE(blackStones(), stones);
            QCOMPARE(_black->last().turn, 2);
            return;
        }
        QCOMPARE(_black->last().status, u"setup"_s);
        QCOMPARE(_black->last().setupRemain, std::optional<int>(GameTable::kSetupLimitSec));
        QVERIFY(blackStones().isEmpty());
        _white->client.sendPlaceHandicap(4, 4);
        QVERIFY(waitUntil([&] { return _white->probe.errors.contains(u"いまはその操作はできません。"_s); }));
        _black->client.sendPlaceHandicap(0, 0);
        QVERIFY(waitUntil([&] { return blackStones() == QStringList{u"0,0"_s}; }));
        _black->client.sendPlaceHandicap(0, 0);
        QVERIFY(waitUntil([&] { return _black->probe.errors.contains(u"すでに石があります。"_s); }));
        if (how == u"hand") {
            _black->client.sendPlaceHandicap(4, 4);
            _black->client.sendPlaceHandicap(8, 8);
        } else if (how == u"fixed") {
            _black->client.sendPlaceFixed();
        } else {
            _rig->clock->advance(GameTable::kSetupLimitSec * 1000);
        }
        QVERIFY(reaches(u"playing"_s));
        QCOMPARE(blackStones(), stones);
        QCOMPARE(_black->last().turn, 2);
        _white->client.sendMove(4, 2, 0);
        QVERIFY(waitUntil([&] { return _black->last().moveNo == 1; }));
    }

    // An event game: 開始 waits for the fixed start, and the game starts by itself when
    // nobody presses it within the grace; a game under way takes no fixed start.
    void anEventGamesFixedStart()
    {
        QVERIFY(open(0));
        QVERIFY(_rig->games().fixStart(_game, 60));
        QVERIFY(waitUntil([&] { return _black->last().hasLate; }));
        QCOMPARE(_black->last().lateStartRemain, std::optional<int>(60));
        QCOMPARE(_black->last().startEnabled, std::optional<bool>(false));
        QCOMPARE(_black->last().startGraceRemain, std::nullopt);
        _black->client.sendStartGame();
        QVERIFY(waitUntil([&] { return !_black->probe.errors.isEmpty(); }));
        QCOMPARE(_black->probe.errors.last(), u"定刻になりましたら、［開始］が押せるようになります。"_s);

        _rig->clock->advance(60'000);
        QVERIFY(waitUntil([&] { return _black->last().startEnabled == std::optional<bool>(true); }));
        QCOMPARE(_black->last().lateStartRemain, std::optional<int>(0));
        QCOMPARE(_black->last().startGraceRemain, std::optional<int>(GameTable::kEventGraceSec));
        QVERIFY(_black->last().startPressed.isEmpty());
        _rig->clock->advance(GameTable::kEventGraceSec * 1000);
        QVERIFY(reaches(u"playing"_s));
        QVERIFY(!_black->last().hasLate);
        QVERIFY(!_rig->games().fixStart(_game, 60));
    }

    // The scripted player is ready at once: it presses 開始 and, as black, takes 定型.
    void aScriptedPlayerIsReady()
    {
        GameSetup setup;
        setup.size = 9;
        setup.handicap = 2;
        setup.conds = Json{{"stone_mode", "free"}};
        setup.startByPlayers = true;
        _game = _rig->newGame(setup);
        ScriptedSeat seat(_rig->games(), _game, 1);
        _white = std::make_unique<ProbedLink>(_rig->url());
        _white->client.connect(_game, 2, QString(), _rig->whiteToken);
        QVERIFY(waitUntil([&] { return !_white->probe.states.isEmpty() && _white->last().startPressed == QList<int>{1}; }));
        _white->client.sendStartGame();
        QVERIFY(waitUntil([&] { return _white->last().status == u"playing"_s; }));
        QCOMPARE(_white->last().turn, 2);
        QVERIFY(seat.refusals().isEmpty());
    }
};

KORVANE_TEST(TestPlayersStart)
#include "test_players_start.moc"
