#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "net/api/login_renewal.h"
#include "net/game/game_bounds.h"
#include "net/game/game_room.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/await_outcome.h"
#include "support/hostile_peer.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "support/texts.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/text/text_bounds.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The members of a state of a 9 × 9 game in play after `moves` moves.
QByteArray gameStateMembers(int moves)
{
    QByteArray board = "0";
    for (int i = 1; i < 81; ++i)
        board += ",0";
    return R"("size":9,"status":"playing","turn":1,"move_no":)" + QByteArray::number(moves) + R"(,"board":[)" + board
        + "]";
}

QByteArray gameStateText(int moves)
{
    return "{" + gameStateMembers(moves) + "}";
}

// A message of the link's greatest size whose list holds as many elements as fit.
QByteArray gameFlood(const QByteArray& head, const QByteArray& item, const QByteArray& tail)
{
    return floodMessage(head, item, tail, qsizetype(game_bounds::kMessageBytes) - 16);
}

QByteArray gameChatLine(qsizetype chars)
{
    return R"({"type":"chat","name":"観戦者","text":")" + QByteArray(chars, 'x') + "\"}";
}

// A chat line of the link's greatest size.
QByteArray gamePlainChat()
{
    return gameChatLine(qsizetype(game_bounds::kMessageBytes) - 64);
}

// The next good message: the first move and the state after it.
const QByteArray kGameFirstMove = R"({"type":"update","moves_since":[{"color":1,"x":3,"y":3,"no":1}],"state":)"
    + gameStateText(1) + "}";

GameRoom::Args hostileRoomArgs()
{
    GameRoom::Args args;
    args.myName = QStringLiteral("黒石太郎");
    return args;
}

}  // namespace

// A member's session and room of a game that a hostile peer serves: it answers the join
// with a game that syncs its moves.
struct HostileGameRig {
    HostileGameRig()
        : peer([](const QString& text) {
              return text.contains(QLatin1String("\"join\""))
                  ? QList<QByteArray>{R"({"type":"joined","moves_sync":true,"state":)" + gameStateText(0) + "}"}
                  : QList<QByteArray>();
          }),
          session(QStringLiteral("1001"), false, 1, QStringLiteral("黒石太郎"), QStringLiteral("t"),
                  peer.url(QStringLiteral("/game"))),
          room(session, hostileRoomArgs())
    {
        QObject::connect(
            &session.client(), &RealtimeClient::states, &context, [this](const GameState& s) { states.append(s); },
            Qt::QueuedConnection);
        room.start();
    }
    bool joined()
    {
        return waitUntil([&] { return session.state().has_value(); });
    }
    // What the session holds: its moves, the states it was given since the join and the
    // watchers of the last, and the last chat line's length.
    QString summary() const
    {
        const QList<Json>& chat = session.chatLog();
        return QStringLiteral("moves %1, states %2, watchers %3, chat %4")
            .arg(session.moves().size())
            .arg(states.size() - 1)
            .arg(session.state() ? session.state()->observers.size() : -1)
            .arg(chat.isEmpty() ? -1 : qsizetype(chat.last()["text"].get_ref<const std::string&>().size()));
    }

    ManualClock clock;
    HostileWsPeer peer;
    GameSession session;
    GameRoom room;
    QObject context;
    QList<GameState> states;
};

class TestGameHostile : public QObject {
    Q_OBJECT
private slots:
    // Messages of the greatest size the link takes, filled with as many elements as fit:
    // a list past its bound is taken as a value of the wrong kind (a state's board makes
    // it unreadable, its watchers are passed over, a move list is not taken), the
    // message costs little memory and no turn of the event loop longer than a plain
    // message of its size does, and the next good message is read as before.
    void floodsCostLittle_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("after");  // the session after the flood and a first move
        const QString firstMoveOnly = QStringLiteral("moves 1, states 1, watchers 0, chat -1");
        QTest::newRow("moves since") << gameFlood(R"({"type":"update","moves_since":[)", "{}", "]}") << firstMoveOnly;
        QTest::newRow("moves since, one past")
            << listMessage(R"({"type":"update","moves_since":[)", "{}", game_bounds::kGameMoves + 1, "]}")
            << firstMoveOnly;
        QTest::newRow("whole move list") << gameFlood(R"({"type":"moves_all","honpu":{"moves":[)", R"(["B"])", "]}}")
                                         << firstMoveOnly;
        QTest::newRow("whole move list, one past")
            << listMessage(R"({"type":"moves_all","honpu":{"moves":[)", R"(["B"])", game_bounds::kGameMoves + 1, "]}}")
            << firstMoveOnly;
        const QByteArray watchers = R"({"type":"update","state":{)" + gameStateMembers(0) + R"(,"observers":[)";
        QTest::newRow("watchers") << gameFlood(watchers, "{}", "]}}") << firstMoveOnly;
        QTest::newRow("watchers, one past") << listMessage(watchers, "{}", game_bounds::kWatchers + 1, "]}}")
                                            << QStringLiteral("moves 1, states 2, watchers 0, chat -1");
        QTest::newRow("board") << gameFlood(R"({"type":"update","state":{"size":9,"board":[)", "0", "]}}")
                               << firstMoveOnly;
        QTest::newRow("values nobody reads") << gameFlood(R"({"type":"update","more":[)", "[]", "]}")
                                             << firstMoveOnly;
        QTest::newRow("one long chat line") << gamePlainChat()
                                            << QStringLiteral("moves 1, states 1, watchers 0, chat %1")
                                                   .arg(text_bounds::kChatLineChars);
    }
    void floodsCostLittle()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, after);
        // The flood's longest turn against a plain message's of its size, in samples taken
        // in turn, each in a fresh room.
        Yardstick turns("a plain message of that size", Yardstick::kPlainMessage);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            HostileGameRig game;
            QVERIFY(game.joined());
            std::optional<LoopCost> cost;
            const auto measure = [&](const QByteArray& message, int chatLines) {
                cost.emplace();
                game.peer.send(message);
                game.peer.send(gameChatLine(10));
                return waitUntil([&] { return game.session.chatLog().size() == chatLines; }, 30000);
            };
            QVERIFY(measure(gamePlainChat(), 2));
            turns.yardstick(cost->longestTurnMs());
            game.session.clearChatLog();
            QVERIFY(measure(text, text.startsWith(R"({"type":"chat")") ? 2 : 1));
            turns.work(cost->longestTurnMs());
            QVERIFY2(cost->grewWithinLimit(), cost->figures());

            game.session.clearChatLog();
            if (text.startsWith(R"({"type":"chat")"))
                game.peer.send(text);
            game.peer.send(kGameFirstMove);
            QVERIFY(waitUntil([&] { return game.session.state()->moveNo == 1; }));
            QCOMPARE(game.summary(), after);
            QCOMPARE(game.session.moves().constLast().x, 3);
        }
        QVERIFY2(turns.holds(), turns.figures());
    }

    // Lines of any length are kept once, cut to their bound, and the room shows the
    // session's; 300 lines of a megabyte cost next to nothing.
    void chatLinesAreKeptOnceAndCut()
    {
        HostileGameRig game;
        QVERIFY(game.joined());
        const QByteArray line = gamePlainChat();
        LoopCost cost;
        for (int i = 0; i < 300; ++i) {
            game.peer.send(line);
            QVERIFY(waitUntil([&] { return game.session.chatDropped() + game.session.chatLog().size() == i + 1; }));
        }
        qInfo("300 lines: %s", cost.figures().constData());
        QVERIFY2(cost.residentGrowthMb() <= LoopCost::kGrowthLimitMb, cost.figures());
        QCOMPARE(game.session.chatLog().size(), qsizetype(GameSession::kChatKept));
        QCOMPARE(&game.room.chatMessages(), &game.session.chatLog());
        QCOMPARE(game.room.chatDropped(), qint64(300 - GameSession::kChatKept));
        QCOMPARE(game.session.chatLog().last()["text"].get_ref<const std::string&>(),
                 std::string(text_bounds::kChatLineChars, 'x'));
        QCOMPARE(game.session.chatLog().last()["name"].get_ref<const std::string&>(), "観戦者");
    }

    // Moves streamed one message each, numbered in turn, far past what a game holds: the
    // session keeps the bound's worth, tells the member once on the room's message line,
    // and the stream costs little: no turn much longer than reading the same stream under
    // a type nobody reads, just before. The same holds for moves without numbers.
    void streamedMovesStopAtTheBound_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::newRow("numbered") << true;
        QTest::newRow("without numbers") << false;
    }
    void streamedMovesStopAtTheBound()
    {
        QFETCH(bool, numbered);
        HostileGameRig game;
        QVERIFY(game.joined());
        // As many as a hostile stream sent in a second; a slow build streams three times
        // the bound.
        constexpr int kStreamed = kSlowBuildFactor > 1 ? 3 * int(game_bounds::kGameMoves) : 133'400;
        const QString told = u"手数が上限の%1手を超えました。これより先の手は棋譜に記録されません。"_s.arg(
            game_bounds::kGameMoves);
        QSignalSpy notices(&game.session, &GameSession::info);
        QList<QByteArray> stream;
        for (int no = 1; no <= kStreamed; ++no) {
            const QByteArray move = R"({"color":)" + QByteArray::number(2 - no % 2) + R"(,"x":)"
                + QByteArray::number(no % 9) + R"(,"y":)" + QByteArray::number(no / 9 % 9)
                + (numbered ? R"(,"no":)" + QByteArray::number(no) : QByteArray()) + "}";
            stream.append(R"({"type":"update","moves_since":[)" + move + "]}");
        }
        stream.append(gameChatLine(10));
        Yardstick turns("the same stream under a type nobody reads", Yardstick::kPlainMessage);
        {
            QList<QByteArray> plain;
            for (const QByteArray& message : stream)
                plain << unreadTwin(message);
            plain.last() = gameChatLine(10);
            LongestTurn turn;
            game.peer.send(plain);
            QVERIFY(waitUntil([&] { return game.session.chatLog().size() == 1; }, 30000));
            turns.yardstick(turn.longestMs());
        }
        LoopCost cost;
        game.peer.send(stream);
        QVERIFY(waitUntil([&] { return game.session.chatLog().size() == 2; }, 30000));
        qInfo("%d moves: %s", kStreamed, cost.figures().constData());
        turns.work(cost.longestTurnMs());
        QVERIFY2(cost.grewWithinLimit(), cost.figures());
        QVERIFY2(turns.holds(), turns.figures());
        QCOMPARE(game.session.moves().size(), game_bounds::kGameMoves);
        QCOMPARE(game.session.moves().constLast().x, game_bounds::kGameMoves % 9);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), told);
        spinEvents();
        const QList<game_view_parts::GvMsgLine> lines = game.room.messageLines();
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [&](const auto& line) { return line.text == told; }));
    }

    // A whole move list past the bound is not taken, and the member is told.
    void wholeListPastTheBoundIsTold()
    {
        HostileGameRig game;
        QVERIFY(game.joined());
        QSignalSpy notices(&game.session, &GameSession::info);
        game.peer.send(kGameFirstMove);
        game.peer.send(
            listMessage(R"({"type":"moves_all","honpu":{"moves":[)", R"(["B",1,1])", game_bounds::kGameMoves + 1, "]}}"));
        game.peer.send(gameChatLine(10));
        QVERIFY(waitUntil([&] { return game.session.chatLog().size() == 1; }));
        QCOMPARE(game.session.moves().size(), 1);
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices.first().first().toString().startsWith(u"手数が上限の"_s));
    }

    // A game server that takes each token once (the join answered, then the line cut) and
    // refuses it when it comes again: one renewal login, not a storm. The renewed token
    // refused again so soon gives up with the entry-expired text.
    void refusedEveryTimeLogsInOnce()
    {
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        ApiClient api(service.generalBase());
        const auto user = awaitOutcome(api.login(QStringLiteral("taro"), QStringLiteral("x")));
        QVERIFY(user && user->ok() && user->value().wsToken);
        KvRelogin::begin(login_renewal::renewThrough(&api), QStringLiteral("taro"), QStringLiteral("x"));
        HostileWsPeer peer([seen = QSet<QString>()](const QString& text) mutable {
            const QString token = kvjson::stringOr(kvjson::parse(text), "token");
            const bool fresh = !seen.contains(token);
            seen.insert(token);
            return fresh ? QList<QByteArray>{R"({"type":"joined","state":)" + gameStateText(0) + "}", QByteArray()}
                         : QList<QByteArray>{R"({"type":"error","code":"need_login","error":"認証が必要です"})"};
        });
        RealtimeClient client(peer.url(QStringLiteral("/game")));
        QStringList statuses;
        QStringList errors;
        QObject context;
        QObject::connect(&client, &RealtimeClient::status, &context, [&](const QString& s) { statuses << s; });
        QObject::connect(&client, &RealtimeClient::errors, &context, [&](const QString& e) { errors << e; });
        client.connect(QStringLiteral("1001"), 1, QStringLiteral("黒石太郎"), *user->value().wsToken);
        for (int turn = 0; turn < 30 && !statuses.contains(QStringLiteral("gave_up")); ++turn) {
            waitUntil([&] { return !client.joining() && !statuses.isEmpty() && statuses.last() != u"online"; }, 500);
            clock.advance(2000);
        }
        for (int minute = 0; minute < 5; ++minute) {
            clock.advance(60'000);
            spinEvents();
        }
        QCOMPARE(service.faults().count(kLogin), 2);  // the visit's own and one renewal
        QCOMPARE(statuses.last(), QStringLiteral("gave_up"));
        QCOMPARE(errors.last(), kExpired);
        QVERIFY(KvRelogin::halted());
        KvRelogin::end();
    }
};

KORVANE_TEST(TestGameHostile)
#include "test_game_hostile.moc"
