/*
 * Exercises the lobby's selection rules with plain values: a call receives the selection held so
 * far together with a tap, a fresh list or a chat event, and the test compares what comes back. No
 * lobby window is built and nothing is kept between slots, so their order does not matter. Small
 * builders fill in only the fields the cases need, and chat events are parsed from JSON the way
 * ChatEvent's factories take them. Lists are compared element by element, so the order of a
 * selection is checked as well as its content.
 */
#include "net/room_lobby/lobby_selection.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

OngoingGame selectionGame(qint64 id, bool finished = false)
{
    OngoingGame game;
    game.game = id;
    game.finished = finished;
    return game;
}

LobbyPlayer selectionPlayer(const QString& uid, std::optional<qint64> kaikyu = std::nullopt, qint64 klass = 10,
                            const QString& status = QStringLiteral("online"))
{
    LobbyPlayer player;
    player.uid = uid;
    player.kaikyu = kaikyu;
    player.klass = klass;
    player.status = status;
    return player;
}

// Leaving ownUid empty means the event is built without knowing who the member is; mineByTheLink
// passes it to get an event flagged as the member's own.
ChatEvent selectionChat(const QByteArray& json, const std::optional<QString>& ownUid = std::nullopt)
{
    return ChatEvent::fromChat(kvjson::parse(QByteArrayView(json)), ownUid);
}

// These notices are compared in full, so a change of wording in what toggleGameSel returns has to
// be made here too.
const QString kSelectionFree = QStringLiteral("マルチ観戦（複数選択の観戦）は正会員の機能です。");
const QString kSelectionFour = QStringLiteral("マルチ観戦は最大4局までです。");

}  // namespace

// Qt Test runs a slot once per row of the _data slot with the same name, and QFETCH finds columns
// by their text, so both must be renamed together.
class TestLobbySelection : public QObject {
    Q_OBJECT
private slots:
    void gameSelection_data()
    {
        QTest::addColumn<QList<qint64>>("held");
        QTest::addColumn<qint64>("tap");
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<QList<qint64>>("selected");
        // An empty text stands for no notice.
        QTest::addColumn<QString>("notice");
        // Games 1 to 6 run; 7 and 8 are finished.
        QTest::newRow("first") << QList<qint64>{} << qint64(1) << "regular" << QList<qint64>{1} << "";
        // Tapping a held game removes it and leaves the rest in place: 1,2 with a tap on 1 gives
        // 2.
        QTest::newRow("again: unselected") << QList<qint64>{1, 2} << qint64(1) << "regular" << QList<qint64>{2} << "";
        QTest::newRow("in tap order") << QList<qint64>{3} << qint64(1) << "regular" << QList<qint64>{3, 1} << "";
        // A finished game is never mixed with running ones. The tap drops 1 and 2 without a notice
        // instead of being refused.
        QTest::newRow("a finished game alone") << QList<qint64>{1, 2} << qint64(7) << "regular" << QList<qint64>{7}
                                               << "";
        // The same rule the other way round: a running game replaces the finished one rather than
        // joining it.
        QTest::newRow("after a finished game, alone again") << QList<qint64>{7} << qint64(1) << "regular"
                                                            << QList<qint64>{1} << "";
        QTest::newRow("finished after finished") << QList<qint64>{7} << qint64(8) << "free" << QList<qint64>{8} << "";
        QTest::newRow("free: one game") << QList<qint64>{} << qint64(1) << "free" << QList<qint64>{1} << "";
        // A refused tap returns the held selection unchanged, together with the reason.
        QTest::newRow("free: no second game") << QList<qint64>{1} << qint64(2) << "free" << QList<qint64>{1}
                                              << kSelectionFree;
        // Replacing keeps the selection at one game, so the free member's limit is not touched and
        // no notice appears.
        QTest::newRow("free: a finished game replaces") << QList<qint64>{1} << qint64(7) << "free"
                                                        << QList<qint64>{7} << "";
        QTest::newRow("the fourth") << QList<qint64>{1, 2, 3} << qint64(4) << "regular"
                                    << QList<qint64>{1, 2, 3, 4} << "";
        // Four is the last size allowed: three held plus one passes in the row above, four plus
        // one is refused.
        QTest::newRow("no fifth") << QList<qint64>{1, 2, 3, 4} << qint64(5) << "regular"
                                  << QList<qint64>{1, 2, 3, 4} << kSelectionFour;
        // Game 99 is not among the eight listed. It joins 1, where a finished game would have
        // replaced it.
        QTest::newRow("a game the list lacks counts as running") << QList<qint64>{1} << qint64(99) << "regular"
                                                                 << QList<qint64>{1, 99} << "";
    }
    void gameSelection()
    {
        QFETCH(QList<qint64>, held);
        QFETCH(qint64, tap);
        QFETCH(QString, memberType);
        QFETCH(QList<qint64>, selected);
        QFETCH(QString, notice);
        QList<OngoingGame> games;
        // The rows rely on this split: ids 7 and 8 are finished, 1 to 6 are not.
        for (qint64 id = 1; id <= 8; ++id)
            games << selectionGame(id, id >= 7);
        const room_lobby_screen::GameSelection next = room_lobby_screen::toggleGameSel(held, games, tap, memberType);
        QCOMPARE(next.selected, selected);
        QCOMPARE(next.notice.value_or(QString()), notice);
    }

    void memberSelection()
    {
        // The returned list is fed into the next call, so a second uid is appended after the first
        // and a repeated one is taken out.
        QList<QString> selected = room_lobby_screen::toggleUid({}, QStringLiteral("u2"));
        selected = room_lobby_screen::toggleUid(selected, QStringLiteral("u5"));
        QCOMPARE(selected, (QList<QString>{"u2", "u5"}));
        QCOMPARE(room_lobby_screen::toggleUid(selected, QStringLiteral("u2")), QList<QString>{"u5"});
    }

    void updatesDropWhatLeft()
    {
        QCOMPARE(room_lobby_screen::keepListedGames({3, 1, 2}, {selectionGame(1), selectionGame(2)}),
                 (QList<qint64>{1, 2}));
        // An empty game list clears the selection.
        QCOMPARE(room_lobby_screen::keepListedGames({3}, {}), QList<qint64>{});
        // The held order wins over the roster's: u3 stays ahead of u2 although the roster lists u2
        // first.
        QCOMPARE(room_lobby_screen::keepRosterUids({"u3", "u1", "u2"}, {selectionPlayer("u2"), selectionPlayer("u3")}),
                 (QList<QString>{"u3", "u2"}));
        // A uid that the roster holds twice still comes back once, and u4, which was not held, is
        // not added.
        QCOMPARE(room_lobby_screen::keepRosterUids(
                     {"u1", "u2"}, {selectionPlayer("u2"), selectionPlayer("u1"), selectionPlayer("u1"), selectionPlayer("u4")}),
                 (QList<QString>{"u1", "u2"}));
    }

    void designation_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QList<QString>>("held");
        QTest::addColumn<QList<QString>>("after");
        const QList<QString> u2{"u2"};
        QTest::newRow("a designated line adds its sender")
            << QByteArray(R"({"type":"chat","uid":"u3","name":"c","text":"hi","scope":"designate"})") << u2
            << QList<QString>{"u2", "u3"};
        // A sender already held must not appear twice.
        QTest::newRow("from a member already chosen") << QByteArray(R"({"type":"chat","uid":"u2","scope":"designate"})")
                                                      << u2 << u2;
        QTest::newRow("a room line") << QByteArray(R"({"type":"chat","uid":"u3","scope":"all"})") << u2 << u2;
        // The event is built without an own uid here, so the u1 that designation() passes
        // separately is what marks this line as the member's own.
        QTest::newRow("my own line by uid") << QByteArray(R"({"type":"chat","uid":"u1","scope":"designate"})") << u2
                                            << u2;
        // A line without a sender must not put an empty uid into the list.
        QTest::newRow("no uid") << QByteArray(R"({"type":"chat","scope":"designate"})") << u2 << u2;
        QTest::newRow("a chosen member left") << QByteArray(R"({"type":"chat_peer_left","uid":"u2","name":"b"})") << u2
                                              << QList<QString>{};
        QTest::newRow("another member left") << QByteArray(R"({"type":"chat_peer_left","uid":"u4","name":"d"})") << u2
                                             << u2;
    }
    void designation()
    {
        QFETCH(QByteArray, event);
        QFETCH(QList<QString>, held);
        QFETCH(QList<QString>, after);
        const Json message = kvjson::parse(QByteArrayView(event));
        // A departure and a chat line are built by different factories, so the type has to be read
        // before choosing one.
        const ChatEvent chat = kvjson::stringOr(message, "type") == QStringLiteral("chat_peer_left")
            ? ChatEvent::peerLeft(message)
            : selectionChat(event);
        QCOMPARE(room_lobby_screen::designationAfterChat(held, chat, QStringLiteral("u1")), after);
    }

    void mineByTheLink()
    {
        // A line the link marks as the member's own adds nobody, whatever its uid.
        const ChatEvent own = selectionChat(R"({"type":"chat","uid":"x7","scope":"designate"})", QStringLiteral("x7"));
        QVERIFY(own.mine);
        // The own uid passed here is u1, not x7, so a uid comparison alone would have added x7;
        // the mine flag has to stop it.
        QCOMPARE(room_lobby_screen::designationAfterChat({}, own, QStringLiteral("u1")), QList<QString>{});
    }

    // "記録" opens the selected game the member records, else the only one it records.
    void recorderPick_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<qint64>("picked");  // 0: none
        // Games 2 and 3 could both be recorded, so without a selection there is no single answer.
        QTest::newRow("two to record, nothing selected") << QList<qint64>{} << qint64(0);
        QTest::newRow("the selected one of two") << QList<qint64>{3} << qint64(3);
        QTest::newRow("a selected game not recorded") << QList<qint64>{1} << qint64(0);
        // Both are games the member records, yet two selected ones are as ambiguous as none.
        QTest::newRow("two selected") << QList<qint64>{2, 3} << qint64(0);
        // Game 4 has youRecord set by the loop below, so being finished is what rules it out.
        QTest::newRow("a selected finished one") << QList<qint64>{4} << qint64(0);
    }
    void recorderPick()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(qint64, picked);
        QList<OngoingGame> games{selectionGame(1), selectionGame(2), selectionGame(3), selectionGame(4, true)};
        for (OngoingGame& game : games)
            game.youRecord = game.game != 1;
        const std::optional<OngoingGame> pick = room_lobby_screen::recorderPick(selected, games);
        QCOMPARE(pick ? pick->game : 0, picked);
        // With one unfinished game to record and nothing selected, that one.
        games[2].youRecord = false;
        // Index 2 is game 3, which leaves game 2 as the one candidate; game 4 is still flagged but
        // finished.
        QCOMPARE(room_lobby_screen::recorderPick({}, games).value_or(OngoingGame()).game, 2);
    }

    void counts()
    {
        QCOMPARE(room_lobby_screen::ongoingCount({selectionGame(1), selectionGame(2, true), selectionGame(3)}), 2);
    }

    void ownClass()
    {
        const QList<LobbyPlayer> players{selectionPlayer("u2", 80), selectionPlayer("u1", std::nullopt, 10)};
        // A member without kaikyu still gets a value: u1 has klass 10 and the answer is 11. A uid
        // missing from the list gives none.
        QCOMPARE(room_lobby_screen::myKaikyu(players, QStringLiteral("u1")), std::optional<qint64>(11));
        QCOMPARE(room_lobby_screen::myKaikyu(players, QStringLiteral("u2")), std::optional<qint64>(80));
        QCOMPARE(room_lobby_screen::myKaikyu(players, QStringLiteral("u9")), std::nullopt);
    }
};

// The class lives in a .cpp file, so its moc output is included after it to supply the definitions
// Q_OBJECT declares.
KORVANE_TEST(TestLobbySelection)
#include "test_lobby_selection.moc"
