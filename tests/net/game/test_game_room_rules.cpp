/*
 * Checks the free functions that turn a game state into what the room shows: titles, clock text,
 * the drawn board with its marks, and who may see a counted result. Each test builds its own
 * GameState or EndgameSnapshot, changes the fields under test and compares the returned value with
 * a fixed one, so the tests share no state and need no order. The board tests go through
 * boardView, which has to return a full square board even when the size, cells and marks of the
 * state disagree.
 */
#include "net/game/game_room_rules.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace rules = realtime_game_screen;

namespace {

// Gives an empty board of size × size cells stored row by row, so the point (x, y) sits at x +
// size * y. Fields not set here keep their defaults, and a test sets what it needs on top.
GameState rulesState(int size = 9)
{
    GameState s;
    s.size = size;
    s.board = QList<int>(size * size, 0);
    return s;
}

QSet<int> setOf(std::initializer_list<int> items)
{
    return QSet<int>(items.begin(), items.end());
}

}  // namespace

// Qt Test pairs a test with its rows by name: title() runs once for each row of title_data().
// Rename both together, or QFETCH finds no column to read.
class TestGameRoomRules : public QObject {
    Q_OBJECT
private slots:
    // Colours 1 and 2 are the players and get their side in brackets; 0 and 3 both read as
    // observers. An empty name counts as no name, so the colon goes away with it.
    void title_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("name");  // "-": none
        QTest::addColumn<QString>("title");
        QTest::newRow("black with a name") << 1 << "太郎" << "対局：太郎（黒番）";
        QTest::newRow("white with a name") << 2 << "花子" << "対局：花子（白番）";
        QTest::newRow("black without a name") << 1 << "-" << "対局（黒番）";
        QTest::newRow("white, empty name") << 2 << "" << "対局（白番）";
        QTest::newRow("observer with a name") << 0 << "観る人" << "観戦：観る人";
        QTest::newRow("observer without") << 3 << "-" << "観戦";
    }
    void title()
    {
        QFETCH(int, colour);
        QFETCH(QString, name);
        QFETCH(QString, title);
        // The table has no way to hold an absent optional, so "-" becomes nullopt here while "" is
        // passed on as a real but empty name.
        QCOMPARE(rules::blackBandTitle(colour, name == u"-"_s ? std::nullopt : std::optional(name)), title);
    }

    void mmss_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 307 s is 5 * 60 + 7, hence 05:07. Negative time is held at zero, and minutes are not
        // folded into hours: 6000 s gives 100:00, with a minute part wider than two digits. The
        // qint64 casts match the column type, which QTest checks at run time.
        QTest::newRow("307") << qint64(307) << "05:07";
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("negative") << qint64(-5) << "00:00";
        QTest::newRow("hundred minutes") << qint64(6000) << "100:00";
    }
    void mmss()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(rules::mmss(seconds), text);
    }

    void roomTitle_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("room");  // -1: none
        QTest::addColumn<QString>("roomName");
        QTest::addColumn<QString>("title");
        // The rows follow the order of preference. An event title wins over the room and is
        // trimmed; without one, rooms 1 and 10 have titles of their own; another room uses its
        // name without the final 室; with nothing to go by, the plain 対局 remains.
        QTest::newRow("event title") << "  名人戦 " << 1 << "自由対局室" << "名人戦";
        QTest::newRow("free room") << "" << 1 << "" << "自由対局";
        QTest::newRow("title room") << "" << 10 << "" << "タイトル棋戦";
        QTest::newRow("room name") << "" << 6 << "指導対局室" << "指導対局";
        QTest::newRow("nothing") << "" << -1 << "" << "対局";
    }
    void roomTitle()
    {
        QFETCH(QString, event);
        QFETCH(int, room);
        QFETCH(QString, roomName);
        QFETCH(QString, title);
        GameState s = rulesState();
        if (!event.isEmpty())
            s.eventTitle = event;
        if (room >= 0)
            s.room = room;
        QCOMPARE(rules::roomTitle(&s, roomName), title);
    }

    void linesHeldWithinTheBoards_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lines");
        // The line count is clamped to 2 through 25: 100000 becomes 25, while 0 and -3 become 2.
        QTest::newRow("19") << 19 << 19;
        QTest::newRow("huge") << 100000 << 25;
        QTest::newRow("zero") << 0 << 2;
        QTest::newRow("negative") << -3 << 2;
    }
    void linesHeldWithinTheBoards()
    {
        QFETCH(int, size);
        QFETCH(int, lines);
        QCOMPARE(rules::boardLinesOf(size), lines);
        // The board keeps its 81 cells while the size is overwritten, so the two disagree. The
        // view must follow the clamped line count instead: for 100000 that is 25 * 25 = 625 cells,
        // not a list sized from the raw number.
        GameState s = rulesState(9);
        s.size = size;
        QCOMPARE(rules::boardView(s, rules::boardLinesOf(size), {}, 1).board.size(), qsizetype(lines) * lines);
    }

    void noStateShowsAnEmptyBoard()
    {
        // With no state, the line count passed in alone sets the board: 13 * 13 = 169 empty cells,
        // and -1 for no last move.
        const rules::BoardView view = rules::boardView(std::nullopt, 13, {}, 1);
        QCOMPARE(view.board, QList<int>(169, 0));
        QCOMPARE(view.lastIndex, -1);
    }

    void lastMove_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("stone");  // what the board holds at the point, when on it
        QTest::addColumn<int>("index");
        // The index is x + 9 * y, so (2, 3) gives 2 + 27 = 29. It is reported only while a stone
        // still stands there, which is why the same move after a capture gives -1.
        QTest::newRow("on the board") << 2 << 3 << 1 << 29;
        QTest::newRow("captured since") << 2 << 3 << 0 << -1;
        QTest::newRow("a pass") << -1 << -1 << 0 << -1;
        QTest::newRow("column off the board") << 9 << 0 << 1 << -1;
        QTest::newRow("row off the board") << 0 << 40 << 1 << -1;
    }
    void lastMove()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, stone);
        QFETCH(int, index);
        GameState s = rulesState();
        // Off-board rows must not write their stone: (9, 0) would land on cell 9, and (0, 40) on
        // cell 360, far past the 81 cells.
        if (x >= 0 && y >= 0 && x < 9 && y < 9)
            s.board[x + 9 * y] = stone;
        // A stone at the index the row would wrap to: an unchecked column would find it.
        s.board[9] = 1;
        // The move under test comes last in the list, since the mark belongs to the latest move
        // and not to the one at (4, 4).
        const QList<SgfMove> moves{SgfMove{2, 4, 4}, SgfMove{1, x, y}};
        QCOMPARE(rules::boardView(s, 9, moves, 1).lastIndex, index);
    }

    void marksOffTheBoardAreDropped()
    {
        GameState s = rulesState();
        s.board[10] = 2;
        // Leaves 42 cells, with 7 at index 40 and -1 at index 41. The view must fill up to 81
        // cells and turn both values into empty points, yet keep the white stone at 10.
        s.board = s.board.mid(0, 40) + QList<int>{7, -1};  // short, with values that are no stones
        EndgameSnapshot eg;
        // Valid marks on nine lines run from 0 to 80, so 81 is the first one past the end and only
        // 10 survives.
        eg.dead = {10, -1, 81, 100000};
        eg.inserted = {5, 999};
        s.endgame = eg;
        s.status = u"negotiation"_s;
        const rules::BoardView view = rules::boardView(s, 9, {}, 1);
        QCOMPARE(view.board.size(), 81);
        QCOMPARE(view.board[10], 2);
        QCOMPARE(view.board[40], 0);
        QCOMPARE(view.board[41], 0);
        QCOMPARE(view.dead, setOf({10}));
        QCOMPARE(view.inserted, setOf({5}));
        QVERIFY(view.seki.isEmpty());
    }

    void calculatedBoardOnceVisible_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("calcBoard");
        // Both rows use the same state; the viewer's colour alone decides between the calculated
        // board and the board as played.
        QTest::newRow("player sees the count") << 1 << true;
        QTest::newRow("observer does not") << 0 << false;
    }
    void calculatedBoardOnceVisible()
    {
        QFETCH(int, colour);
        QFETCH(bool, calcBoard);
        GameState s = rulesState();
        s.status = u"calculated"_s;
        EndgameSnapshot eg;
        eg.egState = u"calculated"_s;
        eg.dead = {1};
        eg.inserted = {2};
        eg.calcBoard = QList<int>(81, 2);
        // Calculated marks are filtered like the others: 500 is off the board and goes.
        eg.calcDead = {3, 500};
        eg.calcSeki = {4};
        s.endgame = eg;
        const rules::BoardView view = rules::boardView(s, 9, {}, colour);
        if (calcBoard) {
            QCOMPARE(view.board, QList<int>(81, 2));
            QCOMPARE(view.dead, setOf({3}));
            QCOMPARE(view.seki, setOf({4}));
            // The calculated board replaces the whole picture, so the working marks 1 and 2 must
            // not be mixed into it. An observer gets exactly those working marks instead.
            QVERIFY(view.inserted.isEmpty());
        } else {
            QCOMPARE(view.board, QList<int>(81, 0));
            QCOMPARE(view.dead, setOf({1}));
            QCOMPARE(view.inserted, setOf({2}));
        }
    }

    // After a game ended by agreement, the proposal's stones and marks stay on show, for an
    // observer (colour 0) as well, in place of the empty board the state itself holds.
    void settledAgreementKeepsTheProposalBoard()
    {
        GameState s = rulesState();
        s.status = u"finished"_s;
        s.result = Json{{"reason", "双方合意"}, {"winner", "black"}};
        EndgameSnapshot eg;
        eg.egState = u"settled"_s;
        eg.proposalBoard = QList<int>(81, 1);
        eg.proposalDead = {7};
        eg.proposalSeki = {8};
        s.endgame = eg;
        const rules::BoardView view = rules::boardView(s, 9, {}, 0);
        QCOMPARE(view.board, QList<int>(81, 1));
        QCOMPARE(view.dead, setOf({7}));
        QCOMPARE(view.seki, setOf({8}));
    }

    void resultVisible_data()
    {
        QTest::addColumn<QString>("egState");
        QTest::addColumn<bool>("amProposer");
        QTest::addColumn<bool>("assentRequired");
        QTest::addColumn<bool>("assented");
        QTest::addColumn<bool>("calcMine");
        QTest::addColumn<bool>("correcting");
        QTest::addColumn<bool>("observer");
        QTest::addColumn<bool>("visible");
        // In "calculated" the result shows to the side whose count it is. In "proposed" it is
        // open, except that a pending assent limits it to the proposer and a correction hides it
        // from observers. In "negotiation" it stays hidden even from a proposer who owns the
        // count.
        QTest::newRow("calculated, mine") << "calculated" << false << false << false << true << false << false << true;
        QTest::newRow("calculated, not mine") << "calculated" << false << false << false << false << false << false
                                              << false;
        QTest::newRow("proposed, plain") << "proposed" << false << false << false << false << false << true << true;
        QTest::newRow("proposed, awaiting assent, proposer")
            << "proposed" << true << true << false << false << false << false << true;
        QTest::newRow("proposed, awaiting assent, other")
            << "proposed" << false << true << false << false << false << false << false;
        QTest::newRow("proposed, correcting, observer")
            << "proposed" << false << false << false << false << true << true << false;
        QTest::newRow("negotiation") << "negotiation" << true << false << false << true << false << false << false;
    }
    void resultVisible()
    {
        QFETCH(QString, egState);
        QFETCH(bool, amProposer);
        QFETCH(bool, assentRequired);
        QFETCH(bool, assented);
        QFETCH(bool, calcMine);
        QFETCH(bool, correcting);
        QFETCH(bool, observer);
        QFETCH(bool, visible);
        // The state name is the first column of the table but the sixth argument here. The flags
        // around it are all bool, so swapping two of them still compiles.
        QCOMPARE(rules::egResultVisible(amProposer, assentRequired, assented, calcMine, correcting, egState, observer),
                 visible);
    }

    // The steps build on one snapshot. With no scene set, black owns the count; the scene for
    // white's own plan moves it to white. Once calcCorrect is set, calcBy decides, and black owns
    // it again although the scene still names white.
    void calcMine()
    {
        EndgameSnapshot eg;
        QVERIFY(rules::egCalcMine(eg, 1));
        eg.scene = u"白方独自終局案作成"_s;
        QVERIFY(!rules::egCalcMine(eg, 1));
        QVERIFY(rules::egCalcMine(eg, 2));
        eg.calcCorrect = true;
        eg.calcBy = 1;
        QVERIFY(rules::egCalcMine(eg, 1));
        QVERIFY(!rules::egCalcMine(eg, 2));
    }

    void countdownWindow()
    {
        GameState s = rulesState();
        s.status = u"negotiation"_s;
        // Without an endgame snapshot there is neither a limit nor a key, even while the status is
        // "negotiation".
        QCOMPARE(rules::egCountdownLimit(s), std::nullopt);
        QCOMPARE(rules::egWindowKey(s.endgame), QString());
        EndgameSnapshot eg;
        eg.timeLimit = 120;
        eg.scene = u"共同終局案作成"_s;
        eg.disagreements = 1;
        s.endgame = eg;
        QCOMPARE(rules::egCountdownLimit(s), 120);
        // The key is put together from the snapshot alone, as the function is not given the game's
        // status. A windowKey already in the snapshot replaces the composed one, as the next step
        // shows.
        QCOMPARE(rules::egWindowKey(s.endgame), u"negotiation/共同終局案作成/1/false/false"_s);
        s.endgame->windowKey = u"w/7"_s;
        QCOMPARE(rules::egWindowKey(s.endgame), u"w/7"_s);
        s.status = u"calculated"_s;
        // The limit of 120 is still in the snapshot, but the status has left the negotiation, so
        // no countdown applies.
        QCOMPARE(rules::egCountdownLimit(s), std::nullopt);
    }
};

// Q_OBJECT in a .cpp file needs the .moc include below; without it the class has no meta-object
// code to link.
KORVANE_TEST(TestGameRoomRules)
#include "test_game_room_rules.moc"
