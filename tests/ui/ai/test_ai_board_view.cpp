/*
 * Checks what the AI board shows and how it reacts to taps, by reading the screen state directly
 * without drawing a widget. Most tests open a small 9-line game with a prepared answer at position
 * 3, play a short script of member steps, and compare the resulting frame, picture or selection
 * with the row. The steps act on one state in turn, so their order within a script matters. A
 * second, question type answer covers the replies, and a game without moves covers setup stones
 * and the colour of the first move.
 */
#include "localservice/ai_fixtures.h"
#include "support/test_registry.h"

#include "ai_flow_rig.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using AiNumbers = QMap<int, int>;
using AiMarks = QList<AiMark>;

// Points are numbered row by row from the top left: at9(2, 2) is 20 and at9(8, 8) is 80, the last
// one.
int at9(int x, int y)
{
    return x + 9 * y;
}

// The centre of a point on a 400-pixel square of 9 lines: margin 24, pitch 44.
QPointF tap9(int x, int y)
{
    // tap9(8, 8) is (376, 376), which leaves the same margin of 24 to the far edge. Coordinates
    // past 8 give a place off the board: tap9(12, 12) is (552, 552), outside the 400-pixel square.
    return {24 + 44.0 * x, 24 + 44.0 * y};
}

// Runs a script of the member's steps on the state: "go n", "cand i", "step d",
// "question on|off", "tap x y", "white", "reply i", "ask i".
void aiRun(AiBoardScreenState& s, const QString& script)
{
    // Empty parts are skipped, so an empty script leaves the state as it was opened. An unknown
    // step records a failure and leaves only this helper; the calling test still goes on to its
    // comparisons.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(u' ');
        if (w[0] == u"go")
            s._go(w[1].toInt());
        else if (w[0] == u"cand" || w[0] == u"reply")
            s._selectCand(w[1].toInt());
        else if (w[0] == u"step")
            s._pvStepBy(w[1].toInt());
        else if (w[0] == u"question")
            s.setQuestionMode(w[1] == u"on");
        else if (w[0] == u"tap")
            s._onTap(tap9(w[1].toInt(), w[2].toInt()), QSizeF(400, 400));
        else if (w[0] == u"white")
            s.toggleWhiteView();
        else if (w[0] == u"ask")
            s.selectQuestion(w[1].toInt());
        else
            QFAIL(qPrintable(u"unknown step "_s + step));
    }
}

// A type "Q" answer about position 3: the base W (0,0), the question B (3,3), two replies.
Json aiQuestionAnswer()
{
    // The replies differ in length, two moves and one, so the expected step tells which of them
    // was chosen.
    const Json reply0{{"x", 5}, {"y", 5}, {"wr", 0.5}, {"pv", {{5, 5}, {6, 5}}}};
    const Json reply1{{"x", 7}, {"y", 7}, {"wr", 0.4}, {"pv", {{7, 7}}}};
    const Json question{{"t", 3},   {"line", -1}, {"k", 0},           {"c", "B"},
                        {"side", "B"}, {"reply_c", "W"}, {"base", {{0, 0}}}, {"move", {3, 3}},
                        {"reply", {reply0, reply1}}};
    // The same question at position 40, far beyond the four moves of the game, to show that
    // choosing it stops at the last position.
    Json beyond = question;
    beyond["t"] = 40;
    return Json{{"type", "Q"}, {"side", "B"}, {"questions", {question, beyond}}};
}

}  // namespace

// The board the AI page shows, read from the state against the local service: the frame
// of each state, the numbers, discs and marks of the picture, the colour of the next move,
// the member's taps and the stepping through a line.
class TestAiBoardView : public QObject {
    Q_OBJECT

    // The capture game open on its answer at position 3; with `question` its "Q" answer
    // is opened too, on its first question.
    AiBoardScreenState& open(AiFlowRig& f, bool question = false)
    {
        // Everything the service should know is put into the book before f.open() starts the
        // state. The returned reference belongs to the rig, so the rig has to outlive it.
        f.gameId = u"fix49"_s;
        AiBoardArgs a = f.args(0);
        a.game.size = 9;
        a.game.moves = ai_fixtures::captureGameMaps();
        ai_fixtures::captureGame(f.book(), f.gameId, u"net"_s);
        const qint64 qId = f.book().addDone(f.gameId, u"net"_s, aiQuestionAnswer());
        AiBoardScreenState& s = f.open(std::move(a));
        // QVERIFY returns without a value when it fails, which a function returning a reference
        // cannot do. The lambda gives it a void function to leave; the failure is recorded and
        // open() carries on.
        [&] { QVERIFY(waitUntil([&] { return s._result() != nullptr; })); }();
        if (question) {
            // The question answer is opened only after the first answer has arrived. The condition
            // asks again at each check until the call comes back already finished, and only then
            // can a question be selected.
            [&] { QVERIFY(waitUntil([&] { return s._openResult(qId).isDone(); })); }();
            s.selectQuestion(0);
        }
        return s;
    }

private slots:
    void frame_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("actual");
        QTest::addColumn<int>("marks");
        QTest::addColumn<int>("base");
        // base counts the game moves on the board, focus is the index in moves of the point asked
        // about, with -1 for none, and moves is the total with line and question included.
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("lastColour");
        // Three game moves, one base stone and the question stone make 5 moves, with the question
        // at index 4. The two marks are the replies.
        QTest::newRow("question answer") << true << "" << false << 2 << 3 << 4 << 5 << "B";
        // The reply's two moves follow the question: 5 + 2 = 7. While a line is shown the reply
        // discs disappear; stepping back to 0, as in the next row, brings them back.
        QTest::newRow("question answer, reply line") << true << "reply 0" << false << 0 << 3 << 4 << 7 << "B";
        QTest::newRow("question answer, reply at 0") << true << "reply 0; step -2" << false << 2 << 3 << 4 << 5 << "B";
        QTest::newRow("line") << false << "cand 0" << false << 0 << 3 << -1 << 7 << "B";
        // The line has four moves and two are taken back, so 3 + 2 = 5 stones stand before the
        // marked point. It becomes index 5 and makes the total 6. The line begins with White, so
        // its third move is White again.
        QTest::newRow("line with a question point") << false << "cand 0; step -2; question on; tap 8 8" << false << 0
                                                    << 3 << 5 << 6 << "W";
        QTest::newRow("question point, no line") << false << "question on; tap 8 8" << false << 0 << 3 << 3 << 4 << "W";
        // The game's three moves and the actual move remain; only the candidate discs go, leaving
        // their points free for a question.
        QTest::newRow("question mode hides the discs") << false << "question on" << true << 0 << 3 << -1 << 3 << "B";
        // Four candidates give four marks, the pass among them, although a pass has no point on
        // the board.
        QTest::newRow("plain, analysed") << false << "" << true << 4 << 3 << -1 << 3 << "B";
        QTest::newRow("plain, no analysis") << false << "go 2" << false << 0 << 2 << -1 << 2 << "W";
        // Stepping back nine stops at 0, and the frame is then the same as with no line chosen.
        QTest::newRow("line stepped to 0") << false << "cand 0; step -9" << true << 4 << 3 << -1 << 3 << "B";
        // Position 99 is cut to 4, the end of the game. Moving also drops the question, so there
        // is no focus and no reply mark.
        QTest::newRow("go past the end closes the answer") << true << "go 99" << false << 0 << 4 << -1 << 4 << "W";
        // The question asks for position 40 and is shown at 4: four game moves, the base stone and
        // the question make 6.
        QTest::newRow("a question past the game's end") << true << "ask 1" << false << 2 << 4 << 5 << 6 << "B";
    }
    void frame()
    {
        QFETCH(bool, question);
        QFETCH(QString, script);
        QFETCH(bool, actual);
        QFETCH(int, marks);
        QFETCH(int, base);
        QFETCH(int, focus);
        QFETCH(int, moves);
        QFETCH(QString, lastColour);
        AiFlowRig f;
        AiBoardScreenState& s = open(f, question);
        aiRun(s, script);
        const AiFrame frame = s._frame();
        QCOMPARE(frame.actual.has_value(), actual);
        // A mismatch in the comparison above ends the test, so the optional is read only when it
        // holds a value.
        if (actual)
            QCOMPARE((QList<int>{frame.actual->x, frame.actual->y}), (QList<int>{2, 2}));
        QCOMPARE(frame.marks.size(), marks);
        QCOMPARE(frame.base, base);
        QCOMPARE(frame.focus, focus);
        QCOMPARE(frame.moves.size(), moves);
        QCOMPARE(frame.moves.last().color, lastColour);
    }

    void boardArea_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<AiNumbers>("numbers");
        QTest::addColumn<AiMarks>("marks");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("last");
        // Rank 2 is missing because the second candidate is a pass. It has no point to mark, and
        // the others keep their ranks instead of moving up.
        const AiMarks ranked{{at9(0, 0), 1}, {at9(2, 2), 3}, {at9(6, 2), 4}};
        QTest::newRow("discs: the pass keeps its rank, the cross on disc 3")
            << "" << AiNumbers{} << ranked << at9(2, 2) << -1 << at9(1, 0);
        // Move 1 at (0, 0) is captured by move 2 at (0, 1), and move 4 plays on the freed point
        // again. That point shows 4, and number 1 is gone.
        QTest::newRow("capture and refill: the later number")
            << "cand 0" << AiNumbers{{at9(0, 1), 2}, {at9(5, 5), 3}, {at9(0, 0), 4}} << AiMarks{} << -1 << -1 << -1;
        QTest::newRow("a captured stone has no number")
            << "cand 0; step -2" << AiNumbers{{at9(0, 1), 2}} << AiMarks{} << -1 << -1 << -1;
        // Number 6 is absent because the sixth move is a pass. It still uses up its number, so the
        // next stone is 7 and the last one 12.
        AiNumbers longLine{{at9(6, 2), 1}, {at9(7, 2), 2}, {at9(6, 3), 3}, {at9(7, 3), 4}, {at9(6, 4), 5},
                           {at9(7, 4), 7}, {at9(6, 5), 8}, {at9(7, 5), 9}, {at9(7, 6), 10}, {at9(8, 6), 11},
                           {at9(7, 7), 12}};
        QTest::newRow("a pass takes a number") << "cand 3" << longLine << AiMarks{} << -1 << -1 << -1;
        // The marked point would be the third stone after two line moves, but it is shown as the
        // focus and not with a 3.
        QTest::newRow("the focus takes its number away")
            << "cand 0; step -2; question on; tap 8 8" << AiNumbers{{at9(0, 1), 2}} << AiMarks{} << -1 << at9(8, 8)
            << -1;
        QTest::newRow("a question point alone: no dot")
            << "question on; tap 8 8" << AiNumbers{} << AiMarks{} << -1 << at9(8, 8) << -1;
        QTest::newRow("no analysis: the last move's dot") << "go 2" << AiNumbers{} << AiMarks{} << -1 << -1 << at9(6, 6);
        QTest::newRow("the start: nothing") << "go 0" << AiNumbers{} << AiMarks{} << -1 << -1 << -1;
        // Half a turn: index i becomes 80 − i, for every index at once.
        AiMarks turned;
        for (const AiMark& m : ranked)
            turned.append({80 - m.point, m.rank});
        QTest::newRow("white view: discs, cross and dot") << "white" << AiNumbers{} << turned << 80 - at9(2, 2) << -1
                                                         << 80 - at9(1, 0);
        // In the turned view a tap at (0, 0) means the point (8, 8). Its picture index is 80 - 80
        // = 0, so the focus appears in the very corner that was pressed.
        QTest::newRow("white view: numbers and focus")
            << "white; cand 0; step -2; question on; tap 0 0" << AiNumbers{{80 - at9(0, 1), 2}} << AiMarks{} << -1
            << 80 - at9(8, 8) << -1;
    }
    void boardArea()
    {
        QFETCH(QString, script);
        // AiNumbers is an alias because a type written with a comma, such as QMap<int, int>, would
        // be split into two arguments by the macro.
        QFETCH(AiNumbers, numbers);
        QFETCH(AiMarks, marks);
        QFETCH(int, actual);
        QFETCH(int, focus);
        QFETCH(int, last);
        AiFlowRig f;
        AiBoardScreenState& s = open(f);
        aiRun(s, script);
        const AiBoardPicture picture = s._boardArea();
        QCOMPARE(picture.numbers, numbers);
        QCOMPARE(picture.marks, marks);
        QCOMPARE(picture.actual, actual);
        QCOMPARE(picture.focus, focus);
        QCOMPARE(picture.lastIndex, last);
        // Every number stands on a stone.
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            QVERIFY(picture.board[it.key()] != 0);
    }

    // Black setup stones and no moves: White moves first, in the game and in a line; a
    // setup stone beyond the edge is left out rather than written onto another point.
    void setupStonesNoMoves_data()
    {
        QTest::addColumn<bool>("setup");
        QTest::addColumn<QString>("first");
        QTest::newRow("black setup stones") << true << "W";
        QTest::newRow("an empty board") << false << "B";
    }
    void setupStonesNoMoves()
    {
        QFETCH(bool, setup);
        QFETCH(QString, first);
        AiFlowRig f;
        f.gameId = setup ? u"setup49"_s : u"empty49"_s;
        if (setup)
            ai_fixtures::blackSetupNoMoves(f.book(), f.gameId, u"net"_s);
        AiBoardArgs a = f.args();
        a.game.moves.clear();
        AiBoardScreenState& s = f.open(std::move(a));
        QVERIFY(waitUntil([&] { return s.home().has_value(); }));
        QCOMPARE(s._n(), 0);
        QCOMPARE(s._colorAt(0), first);
        // Position 5 lies beyond a game without moves. It gives the same colour as position 0 and
        // does not alternate five times.
        QCOMPARE(s._colorAt(5), first);
        QCOMPARE(s._pvMoves(0, {QPoint(4, 4), QPoint(5, 5)}, 2).first().color, first);
        // With an empty line the colour after it is simply the colour to move, so it has to agree
        // with the calls above.
        QCOMPARE(s._colorAfter(0, {}), first);
        const QList<int> board = s._boardOf({});
        // The test sets no board size itself. The setup game comes out with 81 points and the
        // empty one with 361. Comparing the whole board would also reveal a stone written onto a
        // wrong point.
        QList<int> expected(setup ? 81 : 361, 0);
        if (setup)
            expected[at9(2, 2)] = expected[at9(6, 6)] = 1;
        QCOMPARE(board, expected);
    }

    void questionTaps_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QPoint>("marked");  // (-1, -1): none
        const QString stone = u"そこには石がございます。空いた所を押してください。"_s;
        const QString same = u"推奨図と同じ手は、質問になりません。"_s;
        QTest::newRow("a game stone") << "question on; tap 1 0" << stone << QPoint(-1, -1);
        // Two moves of the line are on the board here, and (0, 1) holds its second, so stones of a
        // line block a point just as game stones do.
        QTest::newRow("a stone of the line") << "cand 0; step -2; question on; tap 0 1" << stone << QPoint(-1, -1);
        // After two of the four moves the line continues at (5, 5). Asking about that same move is
        // refused with its own message.
        QTest::newRow("the line's next move") << "cand 0; step -2; question on; tap 5 5" << same << QPoint(-1, -1);
        // The stone that move 1 put on this point was captured by move 2, so the point counts as
        // empty although the line has played there.
        QTest::newRow("the captured point is free") << "cand 0; step -2; question on; tap 0 0" << "" << QPoint(0, 0);
        QTest::newRow("an empty point") << "question on; tap 8 8" << "" << QPoint(8, 8);
        QTest::newRow("white view: the turned point") << "white; question on; tap 0 0" << "" << QPoint(8, 8);
        // (7, 8) turns into (1, 0), where the game's last stone stands. The check for stones
        // therefore works on the turned point, not on the pressed one.
        QTest::newRow("white view: a stone turned") << "white; question on; tap 7 8" << stone << QPoint(-1, -1);
        QTest::newRow("off the board") << "question on; tap 12 12" << "" << QPoint(-1, -1);
    }
    void questionTaps()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(QPoint, marked);
        AiFlowRig f;
        AiBoardScreenState& s = open(f);
        aiRun(s, script);
        QCOMPARE(s.message(), message);
        QCOMPARE(s.markedPoint().value_or(QPoint(-1, -1)), marked);
    }

    // Outside question mode a tap on a disc chooses it; anywhere else nothing changes.
    void discTaps_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("candidate");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("step");
        // A chosen line opens at its end, so the step equals its length: 4 moves here and 12 for
        // disc 4.
        QTest::newRow("disc 1") << false << "tap 0 0" << 0 << -1 << 4;
        // Rank 4 is index 3 in the list of candidates. The pass keeps its own index 1 even though
        // no disc can be pressed for it.
        QTest::newRow("disc 4") << false << "tap 6 2" << 3 << -1 << 12;
        QTest::newRow("white view: disc 4 turned") << false << "white; tap 2 6" << 3 << -1 << 12;
        QTest::newRow("no disc") << false << "tap 8 8" << -1 << -1 << 0;
        // The discs are hidden while a line is shown, so pressing where disc 4 was neither changes
        // the candidate nor the step.
        QTest::newRow("while a line is shown") << false << "cand 0; tap 6 2" << 0 << -1 << 4;
        QTest::newRow("a reply disc of a question") << true << "tap 7 7" << -1 << 1 << 1;
    }
    void discTaps()
    {
        QFETCH(bool, question);
        QFETCH(QString, script);
        QFETCH(int, candidate);
        QFETCH(int, reply);
        QFETCH(int, step);
        AiFlowRig f;
        AiBoardScreenState& s = open(f, question);
        aiRun(s, script);
        QCOMPARE(s.selectedCandidate(), candidate);
        QCOMPARE(s.selectedReply(), reply);
        QCOMPARE(s.lineStep(), step);
    }

    void selectAndStep_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("candidate");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("position");
        // The answer holds four candidates, 0 to 3. An index on either side of that range selects
        // nothing and leaves the step at 0.
        QTest::newRow("below the list") << false << "cand -1" << -1 << -1 << 0 << 3;
        QTest::newRow("past the list") << false << "cand 4" << -1 << -1 << 0 << 3;
        QTest::newRow("the pass candidate") << false << "cand 1" << 1 << -1 << 1 << 3;
        QTest::newRow("no analysis here") << false << "go 1; cand 0" << -1 << -1 << 0 << 1;
        QTest::newRow("past the line's end") << false << "cand 0; step 1" << 0 << -1 << 4 << 3;
        QTest::newRow("before its start") << false << "cand 0; step -7" << 0 << -1 << 0 << 3;
        // The line opens at 12, goes back 5 to 7 and forward 2 to 9.
        QTest::newRow("back and on") << false << "cand 3; step -5; step 2" << 3 << -1 << 9 << 3;
        QTest::newRow("no line chosen") << false << "step 1" << -1 << -1 << 0 << 3;
        // Moving on the game drops the chosen line, since its moves belong to the position that
        // was left. Positions are kept between 0 and 4, as the next two rows show.
        QTest::newRow("go ends the line") << false << "cand 0; go 4" << -1 << -1 << 0 << 4;
        QTest::newRow("go below 0") << false << "go -8" << -1 << -1 << 0 << 0;
        QTest::newRow("go past the end") << false << "go 40" << -1 << -1 << 0 << 4;
        QTest::newRow("a reply") << true << "reply 0" << -1 << 0 << 2 << 3;
        // Unlike a candidate, a reply index past the list stays selected as given. It has no line,
        // so the step is 0.
        QTest::newRow("a reply past the list") << true << "reply 5" << -1 << 5 << 0 << 3;
        QTest::newRow("a reply stepped past its end") << true << "reply 1; step 3" << -1 << 1 << 1 << 3;
        QTest::newRow("a reply stepped back") << true << "reply 0; step -1" << -1 << 0 << 1 << 3;
    }
    void selectAndStep()
    {
        QFETCH(bool, question);
        QFETCH(QString, script);
        QFETCH(int, candidate);
        QFETCH(int, reply);
        QFETCH(int, step);
        QFETCH(int, position);
        AiFlowRig f;
        AiBoardScreenState& s = open(f, question);
        aiRun(s, script);
        QCOMPARE(s.selectedCandidate(), candidate);
        QCOMPARE(s.selectedReply(), reply);
        QCOMPARE(s.lineStep(), step);
        QCOMPARE(s.currentPosition(), position);
    }
};

KORVANE_TEST(TestAiBoardView)
#include "test_ai_board_view.moc"
