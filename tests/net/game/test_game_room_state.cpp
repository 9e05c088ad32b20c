/*
 * Drives GameRoomState, the model behind a game room, through the states, connection changes and
 * move events it receives, and reads its fields directly to see what it would show. A room starts
 * empty, may adopt a state that was already held, and then compares each applied state with the
 * one before to find lost or restored lines and reopened games. Because of that comparison, the
 * order of the calls inside a test matters, though each test has rooms of its own. Time is passed
 * in as milliseconds, so no test waits on a real clock. LostLines keeps the order of lost lines
 * outside a room, for one that is opened later.
 */
#include "net/game/game_room_state.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// During play the notice for a lost line mentions the allowance of five minutes in total and the
// loss that follows when it runs out. Before the start, the shorter text only asks to wait.
const QString kBlackLost = u"黒石 さんの回線が切れました。回線切れカウントは通算5分ですが、時間超過は回線切れ負けになります。"_s;
const QString kWhiteLost = u"白石 さんの回線が切れました。回線切れカウントは通算5分ですが、時間超過は回線切れ負けになります。"_s;
const QString kBlackLostPregame = u"黒石 さんの回線が切れました。お戻りをお待ち下さい。"_s;

// A state of `status` between 黒石 and 白石, with the sides' lines as given.
GameState roomState(const QString& status, bool blackLost = false, bool whiteLost = false, int turn = 1)
{
    GameState s;
    s.status = status;
    // Turn 1 is black and 2 is white, with black to move unless a test says otherwise.
    s.turn = turn;
    s.board = QList<int>(81, 0);
    s.blackPlayer = PlayerInfo{u"黒石"_s, 0, {}};
    s.whitePlayer = PlayerInfo{u"白石"_s, 0, {}};
    PresenceInfo black;
    black.disconnected = blackLost;
    PresenceInfo white;
    white.disconnected = whiteLost;
    // Both presences are filled in even when nobody is away, so tests may write to blackPresence->
    // and whitePresence-> without a check.
    s.blackPresence = black;
    s.whitePresence = white;
    return s;
}

}  // namespace

// Qt Test runs each private slot as a test and takes rows from the slot of the same name ending in
// _data. An expected int of -1 stands for an empty optional, compared through value_or(-1).
class TestGameRoomState : public QObject {
    Q_OBJECT
private slots:
    // Before any state arrives the room has a usable nine-line board and a connecting text, and it
    // is nobody's turn to play.
    void startsConnecting()
    {
        GameRoomState room(1);
        QCOMPARE(room._status, u"接続中…"_s);
        QCOMPARE(room._size, 9);
        QVERIFY(!room.myTurn());
    }

    void aStateAlreadyHeldShowsAtOnce()
    {
        GameRoomState room(1);
        GameState s = roomState(u"playing"_s);
        s.size = 13;
        s.relayReopens = 2;
        // Adopting a state has to clear the connecting text and record the status and the reopen
        // count as already seen. Later states are measured against them, so a reopening from
        // before the room opened is not announced as new.
        room.adoptFirstState(s, 5000, LostLines{});
        QCOMPARE(room._status, QString());
        QCOMPARE(room._size, 13);
        QCOMPARE(room._lastStatus, u"playing"_s);
        QCOMPARE(room._reopensSeen, 2);
        QCOMPARE(room._stateAt, 5000);
        QVERIFY(room.myTurn());
    }

    // Coming back to a board: the state the session kept shows with its lost lines standing
    // and named, counted from the moment it arrived; the next state does not tell them again.
    void aStateAlreadyHeldKeepsItsLostLines_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blackLost");
        QTest::addColumn<bool>("whiteLost");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstLost");  // -1: none
        QTest::addColumn<QString>("progress");
        // The state arrived at 1 s and is read at 41 s, so 40 s are gone: black's 200 s leave 160
        // s, or 02:40. With both away, white's 250 s leave 210 s, or 03:30.
        QTest::newRow("black away") << "playing" << true << false << kBlackLost << 1 << "02:40";
        // Both away: black is named, and the allowance of white, lost last, runs.
        QTest::newRow("both away names black") << "playing" << true << true << kBlackLost << 2 << "03:30";
        // Before the start the lost line is named but no allowance runs in the timer. After the
        // game the loss is still recorded, yet neither text nor timer shows it.
        QTest::newRow("away before the start") << "pregame" << true << false << kBlackLostPregame << 1 << "00:00";
        QTest::newRow("away after the game") << "finished" << true << false << QString() << 1 << "00:00";
        QTest::newRow("nobody away") << "playing" << false << false << QString() << -1 << "00:00";
    }
    void aStateAlreadyHeldKeepsItsLostLines()
    {
        QFETCH(QString, status);
        QFETCH(bool, blackLost);
        QFETCH(bool, whiteLost);
        QFETCH(QString, text);
        QFETCH(int, firstLost);
        QFETCH(QString, progress);
        GameRoomState room(0);
        GameState s = roomState(status, blackLost, whiteLost);
        // The two allowances differ so that the timer reveals which side's is running.
        s.blackPresence->discRemaining = 200;
        s.whitePresence->discRemaining = 250;
        // The session received it at 1 s, its first; the room opens on it at 41 s.
        LostLines lines;
        // The lost lines must be taken from the state before the room adopts it; they tell the
        // room which side to name and whose allowance runs.
        lines.take(s);
        room.adoptFirstState(s, 1000, lines);
        QCOMPARE(room._stateAt, 1000);
        QCOMPARE(room._status, text);
        QCOMPARE(room._blackLost, blackLost);
        QCOMPARE(room._whiteLost, whiteLost);
        QCOMPARE(room._firstLost.value_or(-1), firstLost);
        QCOMPARE(room.progressTimer(41'000, std::nullopt, 0), progress);
        // Black's own panel counts down whenever black is away and the game is not over. That
        // includes the time before the start, where the room's timer reads 00:00.
        if (blackLost && status != u"finished"_s)
            QCOMPARE(room.sideInfo(1, ClockView{}, 41'000).discText, u"残り160秒"_s);
        // The same state again brings no newly lost line, so the notice goes instead of being
        // repeated.
        room.applyState(s, 42'000);
        QCOMPARE(room._status, QString());
    }

    // The name in a lost line's text is the one of the state that tells it, also when no
    // state came before.
    void aFirstLostLineNamesThePlayer_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("opponent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blackLost");
        QTest::addColumn<bool>("whiteLost");
        QTest::addColumn<QString>("text");
        QTest::newRow("watcher, black away") << 0 << "" << "playing" << true << false << kBlackLost;
        QTest::newRow("watcher, white away before the start")
            << 0 << "" << "pregame" << false << true << u"白石 さんの回線が切れました。お戻りをお待ち下さい。"_s;
        // The constructor gets an older name for the opponent, but the notice must use 白石 from the
        // state that reports the loss.
        QTest::newRow("player, the host's name for the opponent") << 1 << "白の旧名" << "playing" << false << true
                                                                  << kWhiteLost;
    }
    void aFirstLostLineNamesThePlayer()
    {
        QFETCH(int, colour);
        QFETCH(QString, opponent);
        QFETCH(QString, status);
        QFETCH(bool, blackLost);
        QFETCH(bool, whiteLost);
        QFETCH(QString, text);
        GameRoomState room(colour, opponent);
        // With no earlier state to compare against, both lines count as having been up, so a line
        // already down in this first state is told as newly lost.
        room.applyState(roomState(status, blackLost, whiteLost), 0);
        QCOMPARE(room._status, text);
    }

    void lineTexts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blackBefore");
        QTest::addColumn<bool>("whiteBefore");
        QTest::addColumn<bool>("blackNow");
        QTest::addColumn<bool>("whiteNow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstLost");  // -1: none
        QTest::newRow("black lost") << "playing" << false << false << true << false << kBlackLost << 1;
        QTest::newRow("white lost") << "playing" << false << false << false << true << kWhiteLost << 2;
        // The text and _firstLost can differ: when both lines drop in one state, black is named
        // but the recorded side is white.
        QTest::newRow("both lost at once names black") << "playing" << false << false << true << true << kBlackLost << 2;
        QTest::newRow("lost before the start") << "pregame" << false << false << true << false << kBlackLostPregame << 1;
        QTest::newRow("back again") << "playing" << true << false << false << false << u"通信が開通し、対局が復帰されました。"_s
                                    << -1;
        // A line that stays lost is no change, so it gives no text and does not set _firstLost
        // again.
        QTest::newRow("still lost") << "playing" << true << false << true << false << QString() << -1;
        QTest::newRow("finished game") << "finished" << false << false << true << false << QString() << 1;
    }
    void lineTexts()
    {
        QFETCH(QString, status);
        QFETCH(bool, blackBefore);
        QFETCH(bool, whiteBefore);
        QFETCH(bool, blackNow);
        QFETCH(bool, whiteNow);
        QFETCH(QString, text);
        QFETCH(int, firstLost);
        GameRoomState room(1);
        room.applyState(roomState(status, blackBefore, whiteBefore), 0);
        // The first state may itself have set this. Clearing it makes the later check show only
        // what the second state did.
        room._firstLost.reset();
        room.applyState(roomState(status, blackNow, whiteNow), 1000, u"無勝負の話"_s);
        // A text about a line takes the place of the text passed along with the state. Where the
        // row expects none, the passed text must show.
        QCOMPARE(room._status, text.isEmpty() ? u"無勝負の話"_s : text);
        QCOMPARE(room._blackLost, blackNow);
        QCOMPARE(room._whiteLost, whiteNow);
        QCOMPARE(room._firstLost.value_or(-1), firstLost);
        QCOMPARE(room._stateAt, 1000);
    }

    // The session takes the lost lines of each state as a room open all along takes them,
    // and a room opened on its last state with them names the line and runs the allowance
    // that room does. One state a word: "b" black's line lost, "w" white's, "bw" both, "-"
    // none.
    void aRoomOpenedLaterTakesTheOrderOfTheLostLines_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("firstLost");  // -1: none
        QTest::addColumn<int>("named");      // -1: none
        // Despite its name, firstLost follows the side whose line dropped last: in "w bw" white
        // goes first and black second, which gives 1. Two lines dropping in the same state count
        // as white last.
        QTest::newRow("white, then black") << "w bw" << 1 << 1;
        QTest::newRow("black, then white") << "b bw" << 2 << 2;
        QTest::newRow("both at once") << "- bw" << 2 << 1;
        // Black comes back in the third state and drops again in the fourth, so black is once more
        // the latest loss and the value returns to 1.
        QTest::newRow("black again after white") << "b bw w bw" << 1 << 1;
        QTest::newRow("black back, white stays") << "b bw w" << 2 << 2;
        // A returning line does not reset firstLost: it stays 2 after white is back. The name must
        // belong to a side still away, so it falls to black, and to nobody once both are back.
        QTest::newRow("white back, black stays") << "b bw b" << 2 << 1;
        QTest::newRow("both back") << "b bw -" << 2 << -1;
    }
    void aRoomOpenedLaterTakesTheOrderOfTheLostLines()
    {
        QFETCH(QString, states);
        QFETCH(int, firstLost);
        QFETCH(int, named);
        GameRoomState open(0);
        LostLines kept;
        GameState last;
        qint64 at = 0;
        // Both observers of the sequence get the same states, ten seconds apart: a room open from
        // the start and the bare LostLines record. The final state and its arrival time are kept
        // for the room opened afterwards.
        for (const QString& word : states.split(u' ')) {
            last = roomState(u"playing"_s, word.contains(u'b'), word.contains(u'w'));
            last.blackPresence->discRemaining = 200;
            last.whitePresence->discRemaining = 250;
            at += 10'000;
            open.applyState(last, at);
            kept.take(last);
        }
        QCOMPARE(kept.firstLost.value_or(-1), firstLost);
        QCOMPARE(open._firstLost, kept.firstLost);
        QCOMPARE(kept.named().value_or(-1), named);

        GameRoomState back(0);
        // The late room gets the original arrival time, not a new one; otherwise its allowance
        // would start afresh and differ from the open room's five seconds on.
        back.adoptFirstState(last, at, kept);
        QCOMPARE(back._blackLost, open._blackLost);
        QCOMPARE(back._whiteLost, open._whiteLost);
        QCOMPARE(back.progressTimer(at + 5000, std::nullopt, 0), open.progressTimer(at + 5000, std::nullopt, 0));
        // The late room names whoever is away even when the open room shows something else. After
        // "b bw w" the open room tells of black's return, which the late room never saw, so that
        // text is left out of the comparison below.
        QCOMPARE(back._status, named == 1 ? kBlackLost : named == 2 ? kWhiteLost : QString());
        // Where the last state lost a line, the open room still tells it too.
        if (open._status != GameRoomState::kLineBack && !open._status.isEmpty())
            QCOMPARE(back._status, open._status);
    }

    void marksOffTheBoardAreNotKept()
    {
        GameRoomState room(1);
        GameState s = roomState(u"negotiation"_s);
        s.size = 9;
        EndgameSnapshot eg;
        // On nine lines the valid marks are 0 to 80. Each list mixes in values outside that range,
        // and 80 checks that the last point is not cut off with them.
        eg.dead = {3, 81, -2};
        eg.inserted = {80, 1000};
        eg.calcSeki = {-1};
        eg.proposalDead = {40, 99};
        s.endgame = eg;
        room.adoptFirstState(s, 0, LostLines{});
        QCOMPARE(room._state->endgame->dead, QList<int>{3});
        // The unfiltered state is handed over a second time, as both ways into the room have to
        // drop the marks themselves.
        room.applyState(s, 0);
        // The reference points into the state the room holds, so it has to be taken after
        // applyState, which replaces that state.
        const EndgameSnapshot& kept = *room._state->endgame;
        QCOMPARE(kept.dead, QList<int>{3});
        QCOMPARE(kept.inserted, QList<int>{80});
        QVERIFY(kept.calcSeki.isEmpty());
        QCOMPARE(kept.proposalDead, QList<int>{40});
    }

    void everyStateReplacesTheStatusLine()
    {
        GameRoomState room(1);
        room.applyState(roomState(u"playing"_s), 0);
        // Stands in for a message from the server. The next state must remove it even though
        // nothing else has changed.
        room._status = u"サーバーの知らせ"_s;
        room.applyState(roomState(u"playing"_s), 100);
        QCOMPARE(room._status, QString());
    }

    void connection_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("serverText");  // an error text that arrives before the last status
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("gaveUp");
        QTest::addColumn<bool>("offline");
        QTest::newRow("reconnecting") << QStringList{u"reconnecting"_s} << QString() << GameRoomState::kReconnecting
                                      << false << true;
        QTest::newRow("gave up") << QStringList{u"reconnecting"_s, u"gave_up"_s} << QString() << GameRoomState::kGaveUp
                                 << true << true;
        QTest::newRow("back online") << QStringList{u"reconnecting"_s, u"online"_s} << QString() << QString() << false
                                     << false;
        QTest::newRow("online after giving up") << QStringList{u"gave_up"_s, u"online"_s} << QString() << QString()
                                                << false << false;
        // Coming online removes the room's own connection texts but leaves a message from the
        // server in place.
        QTest::newRow("online keeps a server text")
            << QStringList{u"gave_up"_s, u"online"_s} << u"サーバーの知らせ"_s << u"サーバーの知らせ"_s << false << false;
        QTest::newRow("connecting first") << QStringList{u"connecting"_s} << QString() << GameRoomState::kConnecting
                                          << false << false;
        QTest::newRow("online clears connecting") << QStringList{u"connecting"_s, u"online"_s} << QString() << QString()
                                                  << false << false;
        // The end of the game lifts the "gave up" flag, but the room stays offline, counted from
        // the first status and not from the last.
        QTest::newRow("game gone") << QStringList{u"gave_up"_s, u"no_game"_s} << QString()
                                   << u"この対局は終了しています。対局室へ戻ります。"_s << false << true;
    }
    void connection()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QString, serverText);
        QFETCH(QString, status);
        QFETCH(bool, gaveUp);
        QFETCH(bool, offline);
        GameRoomState room(2);
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            // The text is set just before the last status, after the earlier ones have written
            // theirs, so that only the last status can remove it.
            if (i == statuses.size() - 1 && !serverText.isEmpty())
                room._status = serverText;
            // Statuses arrive at 1000, 2000 and so on, which lets the check on _offlineSince tell
            // the first outage from a later one.
            room.applyConnection(statuses[i], std::nullopt, 1000 * (i + 1));
        }
        QCOMPARE(room._status, status);
        QCOMPARE(room._gaveUp, gaveUp);
        QCOMPARE(room._offline, offline);
        QCOMPARE(room._offlineSince.has_value(), offline);
        if (offline)
            QCOMPARE(*room._offlineSince, 1000);  // from the first status that took the line down
    }

    void gameGoneSaysTheServersText()
    {
        GameRoomState room(1);
        // The return value is true for "no_game" and false for an ordinary status. The server's
        // text is used when there is one; the "game gone" row above covers the default text.
        QVERIFY(room.applyConnection(u"no_game"_s, u"対局は取り消されました。"_s, 0));
        QCOMPARE(room._status, u"対局は取り消されました。"_s);
        QVERIFY(!room.applyConnection(u"connecting"_s, std::nullopt, 0));
    }

    void passNotices_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("passer");
        QTest::addColumn<QString>("notice");  // "-": none
        // The player who passed is told to wait for the opponent, the other player that a pass of
        // their own will stop the game. Observers get no notice.
        QTest::newRow("my own pass") << 1 << 1
                                     << "相手方の着手パスにより対局停止になり、着手により対局継続になります。\nしばしお待ち下さい。";
        QTest::newRow("the opponent's pass")
            << 1 << 2 << "相手方が着手パスを行いました。\n貴方の着手パスにより対局停止になり、着手により対局継続になります。";
        QTest::newRow("observers get none") << 0 << 2 << "-";
    }
    void passNotices()
    {
        QFETCH(int, colour);
        QFETCH(int, passer);
        QFETCH(QString, notice);
        GameRoomState room(colour);
        // A pass ends the notice of a reopened game, and this holds for observers too, who get no
        // pass notice in its place.
        room._reopenNotice = u"再開"_s;
        room.applyMoveEvent(Json{{"pass", true}, {"color", passer}});
        QCOMPARE(room._passNotice.value_or(u"-"_s), notice);
        QVERIFY(!room._reopenNotice);
    }

    void theNextStoneClearsTheNotices()
    {
        GameRoomState room(1);
        // The return value tells whether a notice was taken away: with none showing, a stone gives
        // false. An event that carries no stone, like the "honpu" one, must leave the notice
        // alone; the next real stone removes it and gives true.
        QVERIFY(!room.applyMoveEvent(Json{{"color", 2}, {"x", 3}, {"y", 3}}));
        room.applyMoveEvent(Json{{"pass", true}, {"color", 2}});
        QVERIFY(!room.applyMoveEvent(Json{{"honpu", Json::array()}}));
        QVERIFY(room._passNotice);
        QVERIFY(room.applyMoveEvent(Json{{"color", 1}, {"x", 3}, {"y", 3}}));
        QVERIFY(!room._passNotice);
    }

    void reopenNotices_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("snack");
        // The snack column is the return value of applyState, true for the two players and false
        // for an observer. An observer's text names the side to move instead of speaking of "you".
        QTest::newRow("my turn") << 1 << 1 << "対局が再開されました。\n貴方の手番です。" << true;
        QTest::newRow("their turn") << 1 << 2 << "対局が再開されました。\n相手方の手番です。" << true;
        QTest::newRow("observer") << 0 << 2 << "対局が再開されました。\n白方の手番です。" << false;
    }
    void reopenNotices()
    {
        QFETCH(int, colour);
        QFETCH(int, turn);
        QFETCH(QString, notice);
        QFETCH(bool, snack);
        GameRoomState room(colour);
        // The game has to go from playing into negotiation and back, since it is the step from
        // negotiation to playing that counts as a reopening.
        room.applyState(roomState(u"playing"_s), 0);
        room._ownSide = false;
        room.applyState(roomState(u"negotiation"_s), 0);
        QVERIFY(room._ownSide);  // each entry into the negotiation starts on the own side
        // A pass notice left from before the stop must not survive the reopening.
        room._passNotice = u"パス"_s;
        QCOMPARE(room.applyState(roomState(u"playing"_s, false, false, turn), 0), snack);
        QCOMPARE(room._reopenNotice.value_or(QString()), notice);
        // Colour 0 equals neither turn, so an observer is never told that it is their move.
        QCOMPARE(room._reopenMyTurn, colour == turn);
        QVERIFY(!room._passNotice);
    }

    void recordedRelayReopensOnlyWhenCounted()
    {
        GameRoomState room(0);
        GameState s = roomState(u"negotiation"_s);
        s.isRelay = true;
        s.relayRec = true;
        // In a recorded relay the change of status is not enough. The count stays at 1 through the
        // first return to play, so no notice appears; it rises to 2 before the second, and then
        // one does.
        s.relayReopens = 1;
        room.applyState(s, 0);
        s.status = u"playing"_s;
        room.applyState(s, 0);
        QVERIFY(!room._reopenNotice);
        s.status = u"negotiation"_s;
        room.applyState(s, 0);
        s.status = u"playing"_s;
        s.relayReopens = 2;
        room.applyState(s, 0);
        QVERIFY(room._reopenNotice);
    }

    void names_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("opponent");
        QTest::addColumn<bool>("players");
        QTest::addColumn<QString>("black");
        QTest::addColumn<QString>("white");
        // A name from the state comes first. Without it, a player's own side reads 貴方 and the
        // other side takes the name given to the constructor; an observer with neither falls back
        // to 黒方 and 白方.
        QTest::newRow("from the state") << 1 << "相手" << true << "黒石" << "白石";
        QTest::newRow("own side, host's opponent") << 1 << "相手" << false << "貴方" << "相手";
        QTest::newRow("no names at all") << 0 << "" << false << "黒方" << "白方";
    }
    void names()
    {
        QFETCH(int, colour);
        QFETCH(QString, opponent);
        QFETCH(bool, players);
        QFETCH(QString, black);
        QFETCH(QString, white);
        GameRoomState room(colour, opponent);
        GameState s = roomState(u"playing"_s);
        if (!players) {
            // One side has no player at all and the other has a player with a blank name. Both
            // must count as nameless.
            s.blackPlayer.reset();
            s.whitePlayer = PlayerInfo{};
        }
        room.applyState(s, 0);
        QCOMPARE(room.nameFor(1), black);
        QCOMPARE(room.nameFor(2), white);
    }

    void progress_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blackLost");
        QTest::addColumn<bool>("whiteLost");
        QTest::addColumn<bool>("ownLineDown");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("text");
        // The state arrived at 0; the turn started, 47 seconds taken.
        QTest::newRow("running turn") << "playing" << false << false << false << qint64(5000) << "00:47";
        // With no allowance in the state, five minutes are assumed: 300 - 65 = 235 s, or 03:55.
        // The own line drops at 20 s and is read at 30 s, so 300 - 10 = 290 s, or 04:50.
        QTest::newRow("opponent away counts down") << "playing" << false << true << false << qint64(65'000) << "03:55";
        QTest::newRow("own line down") << "playing" << false << false << true << qint64(30'000) << "04:50";
        // The remaining start time of 30 s, less the 12 s since the state arrived, leaves 00:18.
        QTest::newRow("start countdown") << "pregame" << false << false << false << qint64(12'000) << "00:18";
        QTest::newRow("finished") << "finished" << false << false << false << qint64(0) << "00:00";
    }
    void progress()
    {
        QFETCH(QString, status);
        QFETCH(bool, blackLost);
        QFETCH(bool, whiteLost);
        QFETCH(bool, ownLineDown);
        QFETCH(qint64, now);
        QFETCH(QString, text);
        GameRoomState room(1);
        GameState s = roomState(status, blackLost, whiteLost);
        // Set in all rows, though only the pregame row may show it; the others check that it stays
        // out of the timer.
        s.startRemain = 30;
        room.applyState(s, 0);
        if (ownLineDown)
            room.applyConnection(u"reconnecting"_s, std::nullopt, 20'000);
        QCOMPARE(room.progressTimer(now, 0, 47), text);
    }

    void progressWithoutTurnOrFrozen()
    {
        GameRoomState room(1);
        room.applyState(roomState(u"playing"_s), 0);
        // The 47 seconds count only when a turn has started. With nullopt for the start, the timer
        // stays at zero.
        QCOMPARE(room.progressTimer(0, std::nullopt, 47), u"00:00"_s);
        // While the confirmation is open the timer shows the saved text instead of the running
        // value. It is closed again before the negotiation step, which would otherwise still read
        // 01:02.
        room._confirmOpen = true;
        room._confirmProgress = u"01:02"_s;
        QCOMPARE(room.progressTimer(0, 0, 47), u"01:02"_s);
        room._confirmOpen = false;
        room.applyState(roomState(u"negotiation"_s), 0);
        // In the negotiation the timer shows the endgame countdown, 75 s as 01:15, and ignores the
        // time of the turn.
        room._egLeft = 75;
        QCOMPARE(room.progressTimer(0, 0, 47), u"01:15"_s);
    }

    void clockTexts_data()
    {
        QTest::addColumn<bool>("byoyomi");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("warn");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("byo");
        // 599 s is 9 * 60 + 59. Outside byo-yomi the full period of 30 s is shown; inside it, the
        // seconds left. The warning begins at 10, so 11 is the last value without it.
        QTest::newRow("main time") << false << -1 << false << "09:59 分" << "30 秒";
        QTest::newRow("byo-yomi, 11 left") << true << 11 << false << "00:00 分" << "11 秒";
        QTest::newRow("byo-yomi, 10 left") << true << 10 << true << "00:00 分" << "10 秒";
    }
    void clockTexts()
    {
        QFETCH(bool, byoyomi);
        QFETCH(int, left);
        QFETCH(bool, warn);
        QFETCH(QString, main);
        QFETCH(QString, byo);
        GameRoomState room(2);
        GameState s = roomState(u"playing"_s);
        s.periodSec = 30;
        s.capBlack = 3;
        room.applyState(s, 0);
        ClockView v;
        v.mainLeft = byoyomi ? 0 : 599;
        v.periodsLeft = 3;
        v.inByoyomi = byoyomi;
        // A row with -1 leaves byoyomiLeft unset rather than passing a negative time.
        if (left >= 0)
            v.byoyomiLeft = left;
        const GameRoomState::SideInfo black = room.sideInfo(1, v);
        QVERIFY(black.running);
        QCOMPARE(black.warn, warn);
        QCOMPARE(black.mainText, main);
        QCOMPARE(black.byoText, byo);
        QCOMPARE(black.periodsText, u"3 回"_s);
        QCOMPARE(black.capsText, u"3 子"_s);
        // White is given the same clock values but is not to move, so neither running nor the
        // warning may be set, even with 10 s left.
        const GameRoomState::SideInfo white = room.sideInfo(2, v);
        QVERIFY(!white.running);
        QVERIFY(!white.warn);
    }
};

KORVANE_TEST(TestGameRoomState)
#include "test_game_room_state.moc"
