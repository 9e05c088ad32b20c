/*
 * Drives a RecorderState directly: a test hands it states parsed from JSON, moves, errors, link
 * changes or choices made by hand, then compares what it would show. Most tests come in pairs,
 * where a _data slot fills a table and the slot with the matching name runs once per row. Column
 * names and types must therefore agree between addColumn, the row and QFETCH. Controls and message
 * lines are flattened to short strings before comparison, so a failure prints readable text. Time
 * is passed in and measured from one fixed moment, so results do not depend on when the tests run.
 */
#include "engine/kifu_info.h"
#include "net/game/recorder_state.h"
#include "support/game_state_json.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using recorder_screen::RecButton;
using recorder_screen::RecControls;

// Named, as a member type of the test class.
namespace recorder_state_test {

// The states in these tests are taken at this moment. A test that needs time to pass asks for a
// later one, such as kAt.addSecs(2), so only the difference matters and not the date itself.
const QDateTime kAt(QDate(2026, 10, 28), QTime(9, 5));

// A recorder that took the state of `json` at kAt (none for "-").
inline RecorderState withState(const QString& json, int lines = 9, std::optional<int> room = std::nullopt)
{
    // The second argument is the fallback title. It stays unset here, which is why eventTitle()
    // builds its own recorder.
    RecorderState rec(room, std::nullopt);
    if (json != u"-"_s) {
        // JSON that gives no state is skipped without a message, and the recorder then stays as it
        // was before its first state. A mistyped row therefore shows up as a failed comparison in
        // the test. The board size must suit the points the test plays.
        const std::optional<GameState> s = stateWithFields(json, lines);
        if (s)
            rec._onState(*s, kAt);
    }
    return rec;
}

// Buttons as "label+" (enabled) or "label-".
inline QStringList buttons(const QList<RecButton>& list)
{
    // Order is kept, so a comparison also fixes the sequence of the buttons on the screen.
    QStringList out;
    for (const RecButton& b : list)
        out << b.label + (b.enabled ? u"+"_s : u"-"_s);
    return out;
}

// Lines as "text" with ":R" for red, ":B" for blue, and "!" after a bold one.
inline QStringList lines(const RecorderState& rec, const QDateTime& now)
{
    // A colour other than the two known ones becomes ":?", so a line in an unexpected colour fails
    // the comparison and cannot pass for red or blue.
    QStringList out;
    for (const game_view_parts::GvMsgLine& line : rec._lines(now))
        out << line.text + (line.color == recorder_screen::kRecRed ? u":R"_s
                            : line.color == recorder_screen::kRecBlue ? u":B"_s
                                                                     : u":?"_s)
                + (line.bold ? u"!"_s : QString());
    return out;
}

}  // namespace recorder_state_test

// Qt Test finds the tests through the meta-object, so they must stay private slots under Q_OBJECT.
// A slot whose name ends in _data is not run as a test but supplies the rows for its partner.
class TestRecorderState : public QObject {
    Q_OBJECT
private slots:
    // Covers both ways a clock can be given: relay.main_ms in milliseconds, and clock.main in
    // seconds less relay.turn_elapsed. The two round differently and treat an overrun differently,
    // so each has its own rows.
    void remainOf_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("side");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("remain");
        const QString ms = uR"({"status":"playing","turn":1,"relay":{"main_ms":{"black":65000,"white":30000}}})"_s;
        // 65000 - 1500 = 63500 ms, which rounds up to 64 seconds.
        QTest::newRow("running, rounded up") << ms << 1 << qint64(1500) << qint64(64);
        // 65000 - 70000 is negative, and the millisecond clock stops at 0.
        QTest::newRow("running out never goes below 0") << ms << 1 << qint64(70'000) << qint64(0);
        // Turn is 1, so the 9 seconds are not charged to side 2 and its 30000 ms stay 30 seconds.
        QTest::newRow("the other side's stands") << ms << 2 << qint64(9000) << qint64(30);
        // A negative elapsed time is taken as 0. Subtracting it would give 70 seconds, more than
        // the side had when the state came.
        QTest::newRow("a clock running backwards counts nothing") << ms << 1 << qint64(-5000) << qint64(65);
        QTest::newRow("paused")
            << R"({"status":"playing","turn":1,"relay":{"paused":true,"main_ms":{"black":65000}}})" << 1
            << qint64(10'000) << qint64(65);
        // Rounding up keeps 1 ms visible as 1 second, so 0 means that the main time is really
        // gone.
        QTest::newRow("one millisecond left") << R"({"status":"playing","turn":2,"relay":{"main_ms":{"white":1}}})"
                                              << 2 << qint64(0) << qint64(1);
        // Outside play no time runs even for the side to move: 4200 ms stays as it is and rounds
        // up to 5.
        QTest::newRow("stopped play") << R"({"status":"negotiation","turn":1,"relay":{"main_ms":{"black":4200}}})" << 1
                                      << qint64(3000) << qint64(5);
        // turn_elapsed is the part of the current turn already used when the state was taken, so
        // it comes off the mover's main time as well as the time since then.
        const QString secs =
            uR"({"status":"playing","turn":1,"clock":{"black":{"main":100},"white":{"main":200}},"relay":{"turn_elapsed":20}})"_s;
        // Elapsed time is cut to whole seconds here: 5999 ms counts as 5, so 100 - 20 - 5 = 75.
        QTest::newRow("seconds, to move") << secs << 1 << qint64(5999) << qint64(75);
        // Neither turn_elapsed nor the time since the state is charged to the side that is not to
        // move.
        QTest::newRow("seconds, not to move") << secs << 2 << qint64(5999) << qint64(200);
        // 10 - 8 - 5 = -3. The seconds clock is not held at 0 as the millisecond clock is, so
        // callers must be ready for a negative value.
        QTest::newRow("seconds may fall below 0")
            << R"({"status":"playing","turn":1,"clock":{"black":{"main":10}},"relay":{"turn_elapsed":8}})" << 1
            << qint64(5000) << qint64(-3);
        // A pause stops the time since the state but keeps what the turn had used before it: 100 -
        // 20 = 80.
        QTest::newRow("seconds, paused")
            << R"({"status":"playing","turn":1,"clock":{"black":{"main":100}},"relay":{"paused":true,"turn_elapsed":20}})"
            << 1 << qint64(9000) << qint64(80);
        // Before the start even turn_elapsed is ignored, so the full 100 seconds stand.
        QTest::newRow("seconds before the start")
            << R"({"status":"pregame","turn":1,"clock":{"black":{"main":100}},"relay":{"turn_elapsed":20}})" << 1
            << qint64(9000) << qint64(100);
        // The choice of clock is made per side. White has no main_ms entry, so its seconds are
        // used, 50 - 2 = 48, although black's entry is there.
        QTest::newRow("milliseconds for one side only")
            << R"({"status":"playing","turn":2,"clock":{"white":{"main":50}},"relay":{"main_ms":{"black":9000}}})" << 2
            << qint64(2000) << qint64(48);
    }
    void remainOf()
    {
        QFETCH(QString, state);
        QFETCH(int, side);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, remain);
        const std::optional<GameState> s = stateWithFields(state);
        // Stops the row here if the JSON gave no state, because the next line dereferences it.
        QVERIFY(s);
        QCOMPARE(RecorderState::_remainOf(*s, side, elapsedMs), remain);
    }

    // The last-move mark follows the move events, and only onto the board.
    void lastMoveMark_data()
    {
        // The index is y * lines + x, and -1 means no mark. The same point has a different index
        // on another board size, so the expected values depend on this column.
        QTest::addColumn<int>("lines");  // the state's size; 0: no state yet (19)
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("index");  // the mark starts at 5
        // The last entry decides: 4 * 19 + 3 = 79, on the 19-line board assumed before a state has
        // come.
        QTest::newRow("the whole list") << 0 << R"({"honpu":{"moves":[["B",3,3],["W",3,4]]}})" << 79;
        // The mark is not taken from the earlier stone at 3,3. A pass at the end of the list
        // removes it.
        QTest::newRow("the list ends in a pass") << 0 << R"({"honpu":{"moves":[["B",3,3],["W"]]}})" << -1;
        // In a whole list an unreadable last point clears the mark, while a single event with an
        // unreadable point leaves it alone, as the last rows show.
        QTest::newRow("the list's last point is not a number")
            << 0 << R"({"honpu":{"moves":[["B","3",4]]}})" << -1;
        QTest::newRow("an empty list") << 0 << R"({"honpu":{"moves":[]}})" << -1;
        QTest::newRow("no list") << 0 << R"({"honpu":{}})" << -1;
        // Columns run from 0 to 8 on this board. Without a range check 0 * 9 + 9 = 9 would mark
        // the first point of the next row.
        QTest::newRow("the list's last point off the board") << 9 << R"({"honpu":{"moves":[["B",9,0]]}})" << -1;
        QTest::newRow("a pass") << 9 << R"({"color":1,"pass":true})" << -1;
        // 3 * 9 + 2 = 29.
        QTest::newRow("a move") << 9 << R"({"color":1,"x":2,"y":3,"no":4})" << 29;
        // 8 * 9 + 8 = 80, the highest index on a 9-line board.
        QTest::newRow("the far corner") << 9 << R"({"x":8,"y":8})" << 80;
        QTest::newRow("a column past the edge") << 9 << R"({"x":9,"y":0})" << -1;
        QTest::newRow("a negative row") << 9 << R"({"x":2,"y":-1})" << -1;
        // The number does not fit an int, so its range has to be judged before it is narrowed.
        // Otherwise it could wrap round to a point on the board.
        QTest::newRow("a huge number") << 9 << R"({"x":1000000000000000000,"y":1})" << -1;
        // An event that does not hold two whole numbers is not treated as a move, so the mark
        // stays at 5. This differs from a whole-number point off the board, which clears it.
        QTest::newRow("a text is no move") << 9 << R"({"x":"3","y":4})" << 5;
        // 3.0 is a floating-point value in JSON, and it is refused although it equals a whole
        // number.
        QTest::newRow("a real is no move") << 9 << R"({"x":3.0,"y":4})" << 5;
        QTest::newRow("no row") << 9 << R"({"x":3})" << 5;
    }
    void lastMoveMark()
    {
        QFETCH(int, lines);
        QFETCH(QString, event);
        QFETCH(int, index);
        // 0 lines selects "-", which leaves the recorder without a state.
        RecorderState rec = recorder_state_test::withState(lines ? uR"({"status":"playing"})"_s : u"-"_s, lines);
        // Row 0 is used on purpose: 0 * lines + 5 is 5 on any board size, so the starting mark is
        // the same with and without a state.
        rec._onMove(kvjson::parse(uR"({"x":5,"y":0})"_s));
        QCOMPARE(rec.lastIndex(), 5);
        rec._onMove(kvjson::parse(event));
        QCOMPARE(rec.lastIndex(), index);
        // Before the first state the board is empty and unmarked.
        QCOMPARE(rec.boardView().lastIndex, lines ? index : -1);
    }

    // Each row lists the complete box, so it fixes which lines are left out as well as the order
    // of those shown.
    void messageLines_data()
    {
        QTest::addColumn<QString>("state");  // "-": none yet
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("error");  // "-": none; "changed": another recorder took over
        QTest::addColumn<bool>("say");
        QTest::addColumn<bool>("fix");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("before the first state") << "-" << "connecting" << "-" << false << false
                                                << QStringList{"接続中…:B"};
        QTest::newRow("gave up before a state")
            << "-" << "gave_up" << "-" << false << false << QStringList{"接続できない。［対局室へ戻る］→ もう一度［記録］。:R!"};
        // Once a state is there, "connecting" no longer adds a line. Compare the first row, where
        // it is all there is to say.
        QTest::newRow("before the start") << R"({"status":"pregame"})" << "connecting" << "-" << false << false
                                          << QStringList{"立会人の合図で［開始］を押す。:B"};
        // last_pass names the side that passed. Black's 0 ms gives the byo-yomi line, and white's
        // 9000 ms gives none.
        QTest::newRow("a pass, white to move, black in byo-yomi")
            << R"({"status":"playing","turn":2,"relay":{"last_pass":1,"main_ms":{"black":0,"white":9000}}})"
            << "online" << "-" << false << false << QStringList{"黒のパス:B", "白の手番:B", "黒秒読み:R"};
        // 7 is neither side, so no pass line appears. The row gives no main time for either side,
        // which counts as used up and brings both byo-yomi lines, and the pause line replaces the
        // turn line.
        QTest::newRow("paused, both in byo-yomi")
            << R"({"status":"playing","turn":1,"relay":{"paused":true,"last_pass":7}})" << "online" << "-" << false
            << false << QStringList{"休憩中:B", "黒秒読み:R", "白秒読み:R"};
        // Fixes the order when everything applies at once: error, hint, mode, link, then turn. The
        // 60-second clocks are there to keep byo-yomi lines out of the box.
        QTest::newRow("refused, with a hint, reconnecting, in 置き直す mode")
            << R"({"status":"playing","turn":1,"clock":{"black":{"main":60},"white":{"main":60}}})" << "reconnecting"
            << "そこには打てません。" << true << true
            << QStringList{"そこには打てません。:R!", "ヒント:R", "正しい所に着手する（時計と考慮回数はそのまま）。:R",
                           "再接続中…:R", "黒の手番:B"};
        // No main time is given here either, yet neither a turn line nor a byo-yomi line follows.
        // The pending result is the last thing shown.
        QTest::newRow("a pending result ends the box")
            << R"({"status":"playing","turn":1,"relay":{"rec_pending":{"result":{}}}})" << "online" << "-" << false
            << false << QStringList{"時計を止めている。下の枠で［確定］か［戻る］。:R"};
        QTest::newRow("recorded") << R"({"status":"finished","result":{"reason":"resign","winner":"black"}})"
                                  << "online" << "-" << false << false << QStringList{"終局（黒中押勝）。記録済み。:R!"};
        // The takeover line does not hide the result. Both are shown, with the takeover first.
        QTest::newRow("another recorder") << R"({"status":"finished","result":{"reason":"no_result"}})" << "online"
                                          << "changed" << false << false
                                          << QStringList{"記録係が替わった。この盤からは入力できない。［対局室へ戻る］。:R!",
                                                         "終局（無勝負）。記録済み。:R!"};
    }
    void messageLines()
    {
        QFETCH(QString, state);
        QFETCH(QString, link);
        QFETCH(QString, error);
        QFETCH(bool, say);
        QFETCH(bool, fix);
        QFETCH(QStringList, lines);
        RecorderState rec = recorder_state_test::withState(state);
        rec._setLinkStatus(link);
        // The code decides here and not the text: with rec_changed the expected line is the
        // recorder's own sentence, and the message passed in does not appear.
        if (error == u"changed"_s)
            rec._onError(u"ほかの方が記録しています。"_s, u"rec_changed"_s);
        else if (error != u"-"_s)
            rec._onError(error, u"refused"_s);
        // Comes after the error on purpose, since one row expects the error and the hint to stand
        // together.
        if (say)
            rec._say(u"ヒント"_s);
        rec._setFixMode(fix);
        QCOMPARE(recorder_state_test::lines(rec, recorder_state_test::kAt), lines);
    }

    // The play controls and the corrections box, as the state and the screen allow them.
    void playControls_data()
    {
        // The row column is the main button row and the box column is the corrections box, both
        // written as buttons() writes them. The note column is the text under the corrections.
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("mark");  // the last-move mark
        QTest::addColumn<bool>("fix");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("box");
        QTest::addColumn<QString>("note");
        // Black's ＋1 in its disabled form, shared by the rows where black cannot be given a
        // period.
        const QString plusOff = u"黒の考慮＋1-"_s;
        // periods_max alone does not enable ＋1, because play has not started. 終局 is already open
        // at this stage, while パス and 休憩 are not.
        QTest::newRow("before the start")
            << R"({"status":"pregame","relay":{"periods_max":3}})" << -1 << false << false
            << QStringList{"開始+", "パス-", "休憩-", "終局+"}
            << QStringList{"1手戻す-", "置き直す-", plusOff, "白の考慮＋1-"} << "";
        // ＋1 is open while a side is below the maximum: black has 2 of 3, and white already has 3
        // of 3. At move 0 there is nothing to take back, so 1手戻す is off and 開始の取り消し is offered
        // instead.
        QTest::newRow("started, no move yet")
            << R"({"status":"playing","move_no":0,"clock":{"black":{"periods":2},"white":{"periods":3}},"relay":{"periods_max":3}})"
            << -1 << false << false << QStringList{"パス+", "休憩+", "終局+"}
            << QStringList{"開始の取り消し+", "1手戻す-", "置き直す-", "黒の考慮＋1+", "白の考慮＋1-"}
            << "［開始の取り消し］＝［開始］の押し間違い（1手目の前だけ）。";
        // The pause turns 休憩 into 再開 and adds 休憩の取り消し. With a maximum of 0 no side can gain a
        // period.
        QTest::newRow("paused after moves")
            << R"({"status":"playing","move_no":12,"relay":{"paused":true,"periods_max":0}})" << 40 << false << false
            << QStringList{"パス+", "再開+", "終局+"}
            << QStringList{"休憩の取り消し+", "1手戻す+", "置き直す+", plusOff, "白の考慮＋1-"}
            << "［休憩の取り消し］＝［休憩］の押し間違い（休憩中の秒も数える）。本当の休憩のあとは［再開］。";
        // 置き直す needs a marked stone to move and a pass leaves none. 1手戻す depends on the move
        // number and stays open.
        QTest::newRow("after a pass there is no mark to move")
            << R"({"status":"playing","move_no":12})" << -1 << false << false << QStringList{"パス+", "休憩+", "終局+"}
            << QStringList{"1手戻す+", "置き直す-", plusOff, "白の考慮＋1-"} << "";
        QTest::newRow("in 置き直す mode") << R"({"status":"playing","move_no":3})" << 40 << true << false
                                         << QStringList{"パス+", "休憩+", "終局+"}
                                         << QStringList{"1手戻す+", "置き直しをやめる+", plusOff, "白の考慮＋1-"} << "";
        // The buttons keep their places and are disabled, so the layout does not change when the
        // recorder is replaced.
        QTest::newRow("another recorder took over")
            << R"({"status":"playing","move_no":3,"relay":{"periods_max":3}})" << 40 << false << true
            << QStringList{"パス-", "休憩-", "終局-"} << QStringList{"1手戻す-", "置き直す-", plusOff, "白の考慮＋1-"}
            << "";
    }
    void playControls()
    {
        QFETCH(QString, state);
        QFETCH(int, mark);
        QFETCH(bool, fix);
        QFETCH(bool, blocked);
        QFETCH(QStringList, row);
        QFETCH(QStringList, box);
        QFETCH(QString, note);
        RecorderState rec = recorder_state_test::withState(state, 19);
        // Turns the index back into a point for the 19-line board asked for above: 40 gives x = 40
        // % 19 = 2 and y = 40 / 19 = 2, and 2 * 19 + 2 is 40 again.
        if (mark >= 0)
            rec._onMove(Json{{"x", mark % 19}, {"y", mark / 19}});
        // Set after the state has been taken, because taking a state can end the mode (see
        // statesEndFixMode).
        rec._setFixMode(fix);
        // This error carries no code. The row expects the controls to go off all the same, while
        // other tests block with the code rec_changed.
        if (blocked)
            rec._onError(u"記録係が替わった。"_s, std::nullopt);
        const RecControls c = rec.controls();
        QCOMPARE(c.kind, RecControls::Kind::play);
        QCOMPARE(recorder_state_test::buttons(c.row), row);
        QCOMPARE(recorder_state_test::buttons(c.fixBox.buttons), box);
        QCOMPARE(c.fixBox.note, note);
    }

    // A stopped game gets controls only through an endgame or a pending result. Both cases are
    // tested below, and these rows hold the states with neither.
    void noControls_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("none before the first state") << "-";
        QTest::newRow("none once play stopped, without an endgame") << R"({"status":"negotiation"})";
        QTest::newRow("none when finished") << R"({"status":"finished","result":{"reason":"held"}})";
    }
    void noControls()
    {
        QFETCH(QString, state);
        QCOMPARE(recorder_state_test::withState(state).controls().kind, RecControls::Kind::none);
    }

    // A pending result replaces the other controls whatever the status is. The rows mainly differ
    // in the last note, which tells where ［戻る］ leads.
    void pendingPanel_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QStringList>("buttons");
        const QString check = u"会場の結果と照らし、よければ［確定］（記録する）、押し間違いなら［戻る］。"_s;
        const QString redo = u"［選び直す］＝決まり方・勝った方を選び直す（時計は［終局］を押した刻で止めたまま）。"_s;
        const QStringList three{"確定+", "選び直す+", "戻る+"};
        // A reason already given in Japanese is put into the result as it stands, while codes such
        // as timeout in the next row are turned into words.
        QTest::newRow("during play")
            << R"({"status":"playing","relay":{"rec_pending":{"result":{"reason":"棄権","winner":"white"},"from":"rec"}}})"
            << "結果＝白棄権勝"
            << QStringList{check, redo,
                           "［戻る］＝まだ終局していなかった（押し間違い）。対局中へ戻る（確かめのあいだの秒も持ち時間から引く）。"}
            << three;
        // was_paused picks the note about returning to the pause, where the seconds are not
        // counted. During play they are taken off the main time.
        QTest::newRow("while paused")
            << R"({"status":"playing","relay":{"rec_pending":{"result":{"reason":"timeout","winner":"black"},"was_paused":true}}})"
            << "結果＝黒時間勝"
            << QStringList{check, redo,
                           "［戻る］＝休憩中へ戻る（休憩の秒は数えない。休憩が押し間違いなら、そのあと［休憩の取り消し］）。"}
            << three;
        // was_paused is true here as well, but the status before the start outranks it when the
        // note is chosen.
        QTest::newRow("before the start")
            << R"({"status":"pregame","relay":{"rec_pending":{"result":{"reason":"noshow","winner":"black"},"was_paused":true}}})"
            << "結果＝黒不戦勝" << QStringList{check, redo, "［戻る］＝開始の前へ戻る。"} << three;
        QTest::newRow("after play stopped")
            << R"({"status":"negotiation","relay":{"rec_pending":{"result":{"reason":"審査役会裁定","winner":"white"}}}})"
            << "結果＝白判定勝" << QStringList{check, redo, "［戻る］＝対局停止のあとの終局処理へ戻る。"} << three;
        // A result that came from the endgame cannot be chosen again, so both 選び直す and its note
        // are missing. A margin of 3.5 is written as 3目半.
        QTest::newRow("from the endgame")
            << R"({"status":"negotiation","relay":{"rec_pending":{"result":{"reason":"score","winner":"black","margin":3.5},"from":"eg"}}})"
            << "結果＝黒3目半勝" << QStringList{check, "［戻る］＝終局処理のはじめへ戻る。"}
            << QStringList{"確定+", "戻る+"};
        // An empty rec_pending still counts as pending: the panel appears, with 勝敗預かり standing in
        // for the result.
        QTest::newRow("without a result") << R"({"status":"playing","relay":{"rec_pending":{}}})" << "結果＝勝敗預かり"
                                          << QStringList{check, redo,
                                                         "［戻る］＝まだ終局していなかった（押し間違い）。対局中へ戻る（確かめのあいだの秒も持ち時間から引く）。"}
                                          << three;
    }
    void pendingPanel()
    {
        QFETCH(QString, state);
        QFETCH(QString, result);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, buttons);
        const RecControls c = recorder_state_test::withState(state).controls();
        QCOMPARE(c.kind, RecControls::Kind::pending);
        QCOMPARE(c.pendingResult, result);
        QCOMPARE(c.pendingNotes, notes);
        QCOMPARE(recorder_state_test::buttons(c.pendingButtons), buttons);
    }

    // 考慮−1 once a side is out of main time and has periods left.
    void considerMinus_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("blackMinus");
        QTest::addColumn<bool>("whiteMinus");
        // Black has 0 ms and 2 periods, so its button is on. White has periods too, but its
        // remaining 500 ms keep the button off.
        QTest::newRow("black out of time with periods")
            << R"({"status":"playing","turn":1,"clock":{"black":{"periods":2},"white":{"periods":2}},"relay":{"main_ms":{"black":0,"white":500}}})"
            << true << false;
        // Both sides are out of main time, so the periods alone decide: 0 for black, 1 for white.
        QTest::newRow("no periods left")
            << R"({"status":"playing","turn":1,"clock":{"black":{"periods":0},"white":{"periods":1}},"relay":{"main_ms":{"black":0,"white":0}}})"
            << false << true;
        // Both sides meet the two conditions, yet the buttons stay off because the game is not
        // being played.
        QTest::newRow("not while stopped")
            << R"({"status":"negotiation","clock":{"black":{"periods":2},"white":{"periods":2}},"relay":{"main_ms":{"black":0,"white":0}}})"
            << false << false;
    }
    void considerMinus()
    {
        QFETCH(QString, state);
        QFETCH(bool, blackMinus);
        QFETCH(bool, whiteMinus);
        // The rows are asked for at kAt itself, so no time has run and the figures in the state
        // decide alone.
        const RecorderState rec = recorder_state_test::withState(state);
        QCOMPARE(rec._sideRow(1, recorder_state_test::kAt).minus.enabled, blackMinus);
        QCOMPARE(rec._sideRow(2, recorder_state_test::kAt).minus.enabled, whiteMinus);
    }

    // Checks a whole side row at once, with black waiting on a running main time and white to move
    // in byo-yomi.
    void sideRows()
    {
        RecorderState rec = recorder_state_test::withState(
            uR"({"status":"playing","turn":2,"players":{"black":{"name":"本因坊"},"white":{"name":""}},
                "clock":{"black":{"main":61,"periods":3},"white":{"main":0,"periods":1}}})"_s);
        // 61 seconds read as 1分1秒.
        const recorder_screen::RecSideRow black = rec._sideRow(1, recorder_state_test::kAt);
        // Asked two seconds later, when white's seconds clock stands at 0 - 2 = -2. A value below
        // 0 must still read as 秒読み and not as a negative time.
        const recorder_screen::RecSideRow white = rec._sideRow(2, recorder_state_test::kAt.addSecs(2));
        QCOMPARE(black.name, u"本因坊"_s);
        QVERIFY(!black.toMove);
        QCOMPARE(black.clock, u"1分1秒"_s);
        QVERIFY(!black.clockRed);
        QCOMPARE(black.periods, 3);
        QCOMPARE(white.name, u"白"_s);
        QVERIFY(white.toMove);
        QCOMPARE(white.clock, u"秒読み"_s);
        QVERIFY(white.clockRed);
        QVERIFY(white.minus.enabled);
    }

    // The final question has one wording for the event room and another for the rest. A room given
    // to the constructor outranks the one in the state, and the state's room counts only without
    // it.
    void finalQuestion_data()
    {
        QTest::addColumn<int>("argument");  // -1: none
        QTest::addColumn<int>("stateRoom");
        QTest::addColumn<bool>("event");
        QTest::newRow("the event room by argument") << 9 << 3 << true;
        QTest::newRow("another room by argument") << 3 << 9 << false;
        QTest::newRow("the event room by the state") << -1 << 9 << true;
        QTest::newRow("another room by the state") << -1 << 3 << false;
    }
    void finalQuestion()
    {
        QFETCH(int, argument);
        QFETCH(int, stateRoom);
        QFETCH(bool, event);
        // The 9 passed here is the board size and has nothing to do with the room. The room comes
        // from the state's JSON and from the last argument.
        const RecorderState rec = recorder_state_test::withState(
            uR"({"status":"playing","room":%1})"_s.arg(stateRoom), 9, argument < 0 ? std::nullopt : std::optional(argument));
        QCOMPARE(rec.confirmText(),
                 event ? u"ミルダへ送る。送ったあとは直せない。会場で結果が確定したことを確かめる。"_s
                       : u"結果を記録する。記録したあとは直せない。会場で結果が確定したことを確かめる。"_s);
    }

    // The title is looked for in order: the state's, then the lobby's, then a dash.
    void eventTitle_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("fallback");  // "-": none
        QTest::addColumn<QString>("title");
        QTest::newRow("the state's") << R"({"event_title":"名人戦"})" << "ロビーの題" << "名人戦";
        QTest::newRow("the lobby's before a state") << "-" << "ロビーの題" << "ロビーの題";
        QTest::newRow("the lobby's for an empty title") << R"({"event_title":""})" << "ロビーの題" << "ロビーの題";
        QTest::newRow("neither") << R"({"status":"playing"})" << "" << "—";
    }
    void eventTitle()
    {
        QFETCH(QString, state);
        QFETCH(QString, fallback);
        QFETCH(QString, title);
        // Built directly, since withState() has no way to pass a fallback title.
        RecorderState rec(std::nullopt, fallback == u"-"_s ? std::nullopt : std::optional(fallback));
        if (const std::optional<GameState> s = state == u"-"_s ? std::nullopt : stateWithFields(state))
            rec._onState(*s, recorder_state_test::kAt);
        QCOMPARE(rec.eventTitle(), title);
    }

    // 置き直す mode lasts while states keep the move number during play; a move number
    // that falls asks for the whole list.
    void statesEndFixMode()
    {
        RecorderState rec = recorder_state_test::withState(uR"({"status":"playing","move_no":5})"_s);
        rec._setFixMode(true);
        // _onState() returns true when the whole move list must be fetched. The number stays at 5,
        // so nothing is asked for and the mode goes on.
        QVERIFY(!rec._onState(*stateWithFields(uR"({"status":"playing","move_no":5})"_s), recorder_state_test::kAt));
        QVERIFY(rec.fixMode());
        // A move from 5 to 6 ends the mode, because the stone to be replaced is no longer the last
        // one. A rising number needs no list.
        QVERIFY(!rec._onState(*stateWithFields(uR"({"status":"playing","move_no":6})"_s), recorder_state_test::kAt));
        QVERIFY(!rec.fixMode());
        // Switched on again so that the next state tests the pending result alone: its move number
        // stays at 6, and the mode ends all the same.
        rec._setFixMode(true);
        QVERIFY(!rec._onState(*stateWithFields(uR"({"status":"playing","move_no":6,"relay":{"rec_pending":{}}})"_s),
                              recorder_state_test::kAt));
        QVERIFY(!rec.fixMode());
        // The number falls from 6 to 4, so moves were taken back and the last-move mark cannot be
        // worked out from the number. The caller is told to ask for the list.
        QVERIFY(rec._onState(*stateWithFields(uR"({"status":"playing","move_no":4})"_s), recorder_state_test::kAt));
        QCOMPARE(rec.lastMoveNo(), 4);
    }

    // The length of a pause is paused_ms from the state plus the time since it was taken, rounded
    // up to whole seconds.
    void pausedSeconds_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<qint64>("seconds");
        // 58000 + 1000 = 59000 ms, exactly 59 seconds, so nothing is rounded.
        QTest::newRow("59 seconds") << R"({"relay":{"paused":true,"paused_ms":58000}})" << qint64(1000) << qint64(59);
        // 60001 ms is one millisecond over a minute and rounds up to 61.
        QTest::newRow("just over a minute") << R"({"relay":{"paused":true,"paused_ms":60001}})" << qint64(0)
                                            << qint64(61);
        // Without paused_ms the start of the pause is unknown, so the answer stays 0 even 90
        // seconds later and does not count from the state.
        QTest::newRow("unknown") << R"({"relay":{"paused":true}})" << qint64(90'000) << qint64(0);
    }
    void pausedSeconds()
    {
        QFETCH(QString, state);
        QFETCH(qint64, laterMs);
        QFETCH(qint64, seconds);
        const RecorderState rec = recorder_state_test::withState(state);
        QCOMPARE(rec.pausedSeconds(recorder_state_test::kAt.addMSecs(laterMs)), seconds);
    }

    // The board must be drawable before any state arrives: 19 * 19 = 361 empty points and no mark.
    void boardBeforeTheFirstState()
    {
        const realtime_game_screen::BoardView view = RecorderState(std::nullopt, std::nullopt).boardView();
        QCOMPARE(view.lines, 19);
        QCOMPARE(view.board, QList<int>(361, 0));
        QCOMPARE(view.lastIndex, -1);
    }

    // Which figure the endgame shows; never the last-move mark, never a mark off the board.
    void endgameBoard_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<QString>("extra");  // more of the state
        // The three boards differ at point 0 and their dead stones differ too, 3, 5 and 7, so the
        // values tell which figure was drawn and whether two were mixed.
        QTest::addColumn<int>("stoneAt0");   // 1 live, 2 count's, 0 proposal's
        QTest::addColumn<QList<int>>("dead");
        QTest::addColumn<QList<int>>("inserted");
        QTest::addColumn<QList<int>>("seki");
        // While marking, the live board goes with the endgame's own lists. Their dead list also
        // holds 99, which lies beyond the last index 80 and must be dropped.
        QTest::newRow("marking") << R"("eg_state":"negotiation")" << "" << 1 << QList<int>{3} << QList<int>{4}
                                 << QList<int>{};
        // The count brings its own board and lists. The -1 in its seki list is dropped as a point
        // off the board.
        QTest::newRow("the count") << R"("eg_state":"calculated")" << "" << 2 << QList<int>{5} << QList<int>{}
                                   << QList<int>{6};
        QTest::newRow("a proposal") << R"("eg_state":"proposed")" << "" << 0 << QList<int>{7} << QList<int>{}
                                    << QList<int>{8};
        // During a correction the live marks are shown again, since these are what is being
        // changed. The proposal is still in the state but is not drawn.
        QTest::newRow("a proposal being corrected") << R"("eg_state":"proposed","correcting":true)" << "" << 1
                                                    << QList<int>{3} << QList<int>{4} << QList<int>{};
        // A settled endgame keeps showing the proposal while its result waits to be confirmed.
        QTest::newRow("settled, waiting for the recorder")
            << R"("eg_state":"settled")" << R"("relay":{"rec_pending":{"from":"eg"}},)" << 0 << QList<int>{7}
            << QList<int>{} << QList<int>{8};
        QTest::newRow("settled by agreement") << R"("eg_state":"settled")" << R"("result":{"reason":"双方合意"},)" << 0
                                              << QList<int>{7} << QList<int>{} << QList<int>{8};
        // With neither a pending endgame result nor an agreement, a settled endgame falls back to
        // the live board and marks.
        QTest::newRow("settled otherwise") << R"("eg_state":"settled")" << "" << 1 << QList<int>{3} << QList<int>{4}
                                           << QList<int>{};
    }
    void endgameBoard()
    {
        QFETCH(QString, endgame);
        QFETCH(QString, extra);
        QFETCH(int, stoneAt0);
        QFETCH(QList<int>, dead);
        QFETCH(QList<int>, inserted);
        QFETCH(QList<int>, seki);
        // One value and 80 more make the 81 points of a 9-line board.
        const QString calcBoard = u"[2"_s + u",0"_s.repeated(80) + u"]"_s;
        const QString propBoard = u"[0"_s + u",0"_s.repeated(80) + u"]"_s;
        // All the figures are present in every row, so the choice depends on the endgame's fields
        // and the extra ones, not on which data happens to exist.
        const QString figures = uR"("dead":[3,99],"inserted":[4],"calc":{"board":%1,"dead":[5],"seki":[6,-1]},
            "proposal_view":{"board":%2,"dead":[7],"seki":[8]})"_s.arg(calcBoard, propBoard);
        // The extra fields go in front of "status", so a row that has them must end them with a
        // comma.
        const QString json = u"{"_s + extra + uR"("status":"negotiation","endgame":{)"_s + endgame + u","_s + figures + u"}}"_s;
        Json state = kvjson::parse(json);
        QVERIFY2(state.is_object(), qPrintable(json));
        // The live board is written point by point, with a 1 at point 0 to set it apart from the
        // count's 2 and the proposal's 0.
        state["board"] = Json::array();
        state["board"].push_back(1);
        for (int i = 1; i < 81; ++i)
            state["board"].push_back(0);
        const std::optional<GameState> s = GameState::fromJson(state);
        // Without this check a lost endgame would leave the ordinary board, which also has a 1 at
        // point 0, and the failure would be harder to place.
        QVERIFY(s && s->endgame);
        RecorderState rec(std::nullopt, std::nullopt);
        rec._onState(*s, recorder_state_test::kAt);
        // On this board the move would set the mark at 2 * 9 + 2 = 20. It is played so that the
        // check for -1 proves the endgame hides a mark that exists.
        rec._onMove(Json{{"x", 2}, {"y", 2}});
        const realtime_game_screen::BoardView view = rec.boardView();
        QCOMPARE(view.lastIndex, -1);
        QCOMPARE(view.board.value(0), stoneAt0);
        QCOMPARE(view.dead, QSet<int>(dead.cbegin(), dead.cend()));
        QCOMPARE(view.inserted, QSet<int>(inserted.cbegin(), inserted.cend()));
        QCOMPARE(view.seki, QSet<int>(seki.cbegin(), seki.cend()));
    }

    // The acting side follows the negotiation when its situation changes; a choice made
    // by hand stands until then. Steps: a state's JSON, "as:N" (いまの立場) or "own:false".
    void actingSide_data()
    {
        // Steps run in order on one recorder, and only the final side and side mode are compared.
        // Rows that start with "as:2" or "own:false" do so to make a change, or the lack of one,
        // visible.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<bool>("ownSide");
        // Left open on purpose: the pieces added to it close the endgame object and then the
        // state.
        const QString joint = uR"({"status":"negotiation","endgame":{"eg_state":"negotiation","scene":"共同終局案作成")"_s;
        const QString blackDone = joint + uR"(,"calc_pressed":[1]}})"_s;
        const QString whiteNamed = joint + uR"(,"window_key":["eg",2]},"relay":{"actors":[2]}})"_s;
        // calc_pressed lists the sides that are done. Side 1 has pressed, so side 2 is the one
        // left to act.
        QTest::newRow("black's 完了 hands over to white") << QStringList{blackDone} << 2 << true;
        QTest::newRow("white's 完了 hands over to black")
            << QStringList{u"as:2"_s, joint + uR"(,"calc_pressed":[2]}})"_s} << 1 << true;
        // Nobody is left to act, so the side chosen before stays.
        QTest::newRow("both pressed: nobody named") << QStringList{u"as:2"_s, joint + uR"(,"calc_pressed":[1,2]}})"_s}
                                                    << 2 << true;
        // A single actor in a new situation takes over the acting side, and the side mode returns
        // to its own side although it was switched off before.
        QTest::newRow("one actor named at a new key, back to 自分方")
            << QStringList{u"own:false"_s, whiteNamed} << 2 << true;
        QTest::newRow("both actors named change nothing")
            << QStringList{u"as:2"_s, u"own:false"_s, joint + uR"(},"relay":{"actors":[1,2]}})"_s} << 2 << false;
        // The derived side is 2, which is already acting. With no change of side the mode chosen
        // by hand is kept too.
        QTest::newRow("the side already acting keeps its side mode")
            << QStringList{u"as:2"_s, u"own:false"_s, blackDone} << 2 << false;
        // The second blackDone is the same situation as the first, so it does not undo the choice
        // of side 1 made in between.
        QTest::newRow("a choice by hand stands while the situation stays")
            << QStringList{blackDone, u"as:1"_s, blackDone} << 1 << true;
        // The dead stones changed but the situation did not. If marks counted, each click on the
        // board would throw away the choice made by hand.
        QTest::newRow("marks alone are no new situation")
            << QStringList{blackDone, u"as:1"_s, joint + uR"(,"calc_pressed":[1],"dead":[4]}})"_s} << 1 << true;
        // The state during play clears the remembered situation, so the same JSON afterwards
        // counts as new and hands over to white again.
        QTest::newRow("after play the same situation is new again")
            << QStringList{blackDone, u"as:1"_s, uR"({"status":"playing"})"_s, blackDone} << 2 << true;
        QTest::newRow("a choice by hand after a new situation stands")
            << QStringList{uR"({"status":"negotiation","endgame":{"eg_state":"proposed","proposer":2},"relay":{"actors":[1]}})"_s,
                           u"as:2"_s}
            << 2 << true;
        // The actors alone are not enough. Without an endgame the named side 1 is ignored and the
        // choice of 2 stays.
        QTest::newRow("no endgame: nothing derived")
            << QStringList{u"as:2"_s, uR"({"status":"negotiation","relay":{"actors":[1]}})"_s} << 2 << true;
    }
    void actingSide()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, actAs);
        QFETCH(bool, ownSide);
        RecorderState rec(std::nullopt, std::nullopt);
        for (const QString& step : steps) {
            if (step.startsWith(u"as:"_s)) {
                // Skips the three characters of "as:" and reads the side number.
                rec._setActAs(step.mid(3).toInt());
            } else if (step == u"own:false"_s) {
                rec._setOwnSide(false);
            } else {
                const std::optional<GameState> s = stateWithFields(step);
                QVERIFY2(s, qPrintable(step));
                rec._onState(*s, recorder_state_test::kAt);
                // Checked after each state step: the remembered situation is empty exactly when
                // there is no endgame under negotiation, which is what makes the next one count as
                // new.
                QCOMPARE(rec.autoKey().isEmpty(), !s->endgame || s->status != u"negotiation"_s);
            }
        }
        QCOMPARE(rec.actAs(), actAs);
        QCOMPARE(rec.ownSide(), ownSide);
    }

    // The endgame controls for the acting side: its buttons (or the line telling it has
    // none), the side-mode choices, 終局 and the corrections.
    void endgameControls_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("eg");  // "label=action+" or "…-" when disabled
        QTest::addColumn<QString>("noAction");
        QTest::addColumn<bool>("sideSwitch");
        QTest::addColumn<QStringList>("fixes");
        // Fills the endgame and relay objects of a stopped game. The texts hold Japanese scene
        // names in narrow literals, hence fromUtf8. Both go into one arg() call, so a percent sign
        // in the first cannot be taken for the second marker.
        const auto at = [](const char* endgame, const char* relay = "") {
            return uR"({"status":"negotiation","endgame":{%1},"relay":{%2}})"_s.arg(QString::fromUtf8(endgame),
                                                                                    QString::fromUtf8(relay));
        };
        // The corrections as most rows expect them: はじめから is open, 1手戻す is closed without
        // stop_undo, and periods cannot be added once play has stopped.
        const QStringList fixes{u"はじめから+"_s, u"1手戻す-"_s, u"黒の考慮＋1-"_s, u"白の考慮＋1-"_s};
        QTest::newRow("joint marking")
            << at(R"("eg_state":"negotiation","scene":"共同終局案作成")") << 1 << false
            << QStringList{u"完了=propose+"_s, u"独自案作成=solo_start+"_s} << "" << false << fixes;
        QTest::newRow("right after the stop")
            << at(R"("eg_state":"negotiation","scene":"共同終局案作成")", R"("stop_undo":true)") << 1 << false
            << QStringList{u"完了=propose+"_s, u"独自案作成=solo_start+"_s} << "" << false
            << QStringList{u"はじめから+"_s, u"1手戻す+"_s, u"黒の考慮＋1-"_s, u"白の考慮＋1-"_s};
        // Being replaced closes 終局 and the corrections, even with stop_undo set, but the endgame's
        // own buttons are expected to stay open.
        QTest::newRow("replaced recorder")
            << at(R"("eg_state":"negotiation","scene":"共同終局案作成")", R"("stop_undo":true)") << 1 << true
            << QStringList{u"完了=propose+"_s, u"独自案作成=solo_start+"_s} << "" << false
            << QStringList{u"はじめから-"_s, u"1手戻す-"_s, u"黒の考慮＋1-"_s, u"白の考慮＋1-"_s};
        // In a marking made by one side, that side gets the tools and the choice of side mode. The
        // next row has the other side acting, which is left with 再開 alone.
        QTest::newRow("black's own marking, black acting")
            << at(R"("eg_state":"negotiation","scene":"黒方独自終局案作成","can_reopen":true)") << 1 << false
            << QStringList{u"完了=propose+"_s, u"×印全消去=erase_dead+"_s, u"再開=reopen+"_s} << "" << true << fixes;
        QTest::newRow("black's own marking, white acting")
            << at(R"("eg_state":"negotiation","scene":"黒方独自終局案作成","can_reopen":true)") << 2 << false
            << QStringList{u"再開=reopen+"_s} << "" << false << fixes;
        QTest::newRow("the count, joint")
            << at(R"("eg_state":"calculated","scene":"共同終局案作成")") << 2 << false
            << QStringList{u"訂正=revise+"_s, u"提示=confirm+"_s, u"否認=deny_calc+"_s} << "" << false << fixes;
        // The proposer waits and the other side answers. The next row shows the proposer's view:
        // no buttons, and a line that points to the other side.
        QTest::newRow("proposed by black, white answers")
            << at(R"("eg_state":"proposed","proposer":1)") << 2 << false
            << QStringList{u"否認=start_correct+"_s, u"承認=admit+"_s} << "" << false << fixes;
        QTest::newRow("proposed by black, black acting")
            << at(R"("eg_state":"proposed","proposer":1)") << 1 << false << QStringList{}
            << u"黒の立場では押すものなし（白の立場へ切り替える）。"_s << false << fixes;
        // The side that did not propose makes the correction, so white gets the marking tools and
        // the side-mode choice. Here 完了 sends correct and not propose.
        QTest::newRow("a correction by white")
            << at(R"("eg_state":"proposed","proposer":1,"correcting":true)") << 2 << false
            << QStringList{u"完了=correct+"_s, u"×印全消去=erase_dead+"_s} << "" << true << fixes;
        // 不合意 sends the same action as 否認 does for a plain proposal; only the labels differ.
        QTest::newRow("assent awaited")
            << at(R"("eg_state":"proposed","proposer":2,"assent_required":true)") << 1 << false
            << QStringList{u"合意=assent+"_s, u"不合意=start_correct+"_s} << "" << false << fixes;
        // White has already declined, so both buttons are shown but disabled. They still count as
        // buttons, and the line about having none stays empty.
        QTest::newRow("request to resume, declined by white")
            << at(R"("eg_state":"reopen_request","declined":[2],"can_reopen":true)") << 2 << false
            << QStringList{u"再開=reopen-"_s, u"拒否=decline_reopen-"_s} << "" << false << fixes;
        // An unknown eg_state must not fail. It gives no buttons and the usual line pointing to
        // the other side.
        QTest::newRow("a state the tables do not list")
            << at(R"("eg_state":"pondering")") << 2 << false << QStringList{}
            << u"白の立場では押すものなし（黒の立場へ切り替える）。"_s << false << fixes;
    }
    void endgameControls()
    {
        QFETCH(QString, state);
        QFETCH(int, actAs);
        QFETCH(bool, blocked);
        QFETCH(QStringList, eg);
        QFETCH(QString, noAction);
        QFETCH(bool, sideSwitch);
        QFETCH(QStringList, fixes);
        RecorderState rec = recorder_state_test::withState(state);
        QVERIFY(rec.negotiation());
        // Must follow the state, which may pick the acting side itself. A choice made afterwards
        // stands.
        rec._setActAs(actAs);
        if (blocked)
            rec._onError(u"x"_s, u"rec_changed"_s);
        const RecControls c = rec.controls();
        QCOMPARE(c.kind, RecControls::Kind::endgame);
        QCOMPARE(c.actAs, actAs);
        QStringList shown;
        for (const recorder_screen::RecEgButton& b : c.egButtons) {
            // The action is written next to the label because one label can send different
            // actions, as 完了 does.
            shown << b.label + u'=' + b.action + (b.enabled ? u"+"_s : u"-"_s);
            // A button shown on the screen must carry a real action kind; none would leave a press
            // with nothing to run.
            QVERIFY(b.kind != realtime_game_screen::EgAction::none);
        }
        QCOMPARE(shown, eg);
        QCOMPARE(c.noAction, noAction);
        QCOMPARE(c.sideSwitch, sideSwitch);
        QCOMPARE(recorder_state_test::buttons(c.row), QStringList{blocked ? u"終局-"_s : u"終局+"_s});
        QCOMPARE(recorder_state_test::buttons(c.fixBox.buttons), fixes);
        // The lead and the note do not depend on the row. They are the same when the corrections
        // are disabled.
        QCOMPARE(c.fixBox.lead, u"終局処理時の取り消し＝再クリック"_s);
        QCOMPARE(c.fixBox.note, u"［はじめから］＝終局処理を対局停止の直後に戻す。\n"
                                u"［1手戻す］＝パスを1つ戻す（終局処理に手を付ける前だけ。止まっていた秒も数える）。"_s);
    }

    // The message box in the endgame: the guide line, then the remaining-dame warnings.
    void endgameLines_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<QStringList>("lines");
        // dame_left is what brings the warning. The first row has no count and expects the guide
        // line alone.
        const QString calc = uR"("calc":{"reason":"score","winner":"black","margin":3.5,"dame_left":2})"_s;
        QTest::newRow("joint marking") << R"("eg_state":"negotiation","scene":"共同終局案作成")" << 1
                                       << QStringList{u"黒の終局案作成。白石の「死に石」指定と、黒の駄目詰め、手入れを行い、「完了」ボタンを押す。:B"_s};
        // The result's wording comes from KifuInfo::resultText for the same reason, winner and
        // margin. The row thus tests the sentence around it and does not break when the result's
        // own wording changes.
        QTest::newRow("the count with dame left")
            << uR"("eg_state":"calculated","scene":"共同終局案作成",%1)"_s.arg(calc) << 2
            << QStringList{u"白方。%1。よければ「提示」、違っていれば「訂正」ボタンを押す。:B"_s.arg(KifuInfo::resultText(
                               kvjson::parse(uR"({"reason":"score","winner":"black","margin":3.5})"_s))),
                           u"駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、訂正ボタンを押して駄目詰めを行ってください。:R!"_s};
        // An unlisted state still yields one blue line, with no text in it, so the guide keeps its
        // place in the box.
        QTest::newRow("a state the tables do not list") << R"("eg_state":"pondering")" << 1 << QStringList{u":B"_s};
    }
    void endgameLines()
    {
        QFETCH(QString, endgame);
        QFETCH(int, actAs);
        QFETCH(QStringList, lines);
        RecorderState rec = recorder_state_test::withState(uR"({"status":"negotiation","endgame":{%1}})"_s.arg(endgame));
        rec._setActAs(actAs);
        QCOMPARE(recorder_state_test::lines(rec, recorder_state_test::kAt), lines);
    }
};

// The class is defined in this .cpp, so the code moc generates for it has to be included here,
// after the class is complete. Without it the meta-object would be missing at link time.
KORVANE_TEST(TestRecorderState)
#include "test_recorder_state.moc"
