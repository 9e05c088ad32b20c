/*
 * Pins down the wording, colour, weight and order of the lines in the room's message box. Each row
 * gives a game state as JSON plus facts the client holds itself, such as the connection status,
 * notices and the seconds since the state came; messageBox gathers these into GuideFacts, calls
 * messageLines and compares the lines after guidanceLine has turned them into strings. Many rows
 * repeat one state for black, white and a watcher, or change a single key, so neighbouring rows
 * show what a key does. The height of the box is checked apart from the table.
 */
#include "net/game/game_room_guidance.h"
#include "net/game/game_state.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A line as "colour:text": R red, G dark green, T teal, - the default colour; a * after
// the colour marks bold.
QString guidanceLine(const game_view_parts::GvMsgLine& line)
{
    // A colour outside the three named ones is printed in hex, so an unexpected colour shows its
    // value in the failure instead of passing for the default.
    QString c = u"-"_s;
    if (line.color == realtime_game_screen::kGuideRed)
        c = u"R"_s;
    else if (line.color == realtime_game_screen::kGuideGreen)
        c = u"G"_s;
    else if (line.color == realtime_game_screen::kGuideTeal)
        c = u"T"_s;
    else if (line.color)
        c = QString::number(*line.color, 16);
    // A bold red line reads "R*:text", a plain one in the default colour "-:text".
    return c + (line.bold ? u"*"_s : QString()) + u':' + line.text;
}

}  // namespace

// Qt Test feeds the rows of messageBox_data to messageBox one at a time. State and facts are built
// afresh for each row, so rows can be added or moved freely.
class TestGameRoomGuidance : public QObject {
    Q_OBJECT
private slots:
    // The columns follow the order in which the rows stream their values. Several neighbours share
    // a type, so two swapped values would still compile and run, with a wrong meaning.
    void messageBox_data()
    {
        // Null and empty differ here: QString() stands for an absent state or notice, and
        // messageBox tests for it with isNull.
        QTest::addColumn<QString>("stateJson");  // null: no state yet
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("calcMine");
        QTest::addColumn<bool>("resultVisible");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reopenNotice");  // null: none
        QTest::addColumn<bool>("reopenMyTurn");
        QTest::addColumn<QString>("passNotice");  // null: none
        // Seconds since the state arrived. They are taken off the remaining times in the state, so
        // the countdown can run on between updates.
        QTest::addColumn<int>("sinceState");
        QTest::addColumn<QString>("resultMessage");
        QTest::addColumn<QStringList>("lines");
        // No marks and no presses yet, so the green notice that play has stopped comes before the
        // red instructions. The watcher's row below has the same notice, but a green request to
        // wait in place of the instructions.
        QTest::newRow("joint, just stopped, black") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成"}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:対局停止になりました。両者による共同終局案作成です。2分経過は、白方独自の終局案作成になります。"_s, u"R:両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s};
        QTest::newRow("joint, just stopped, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成"}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:対局停止になりました。両者による共同終局案作成です。2分経過は、白方独自の終局案作成になります。"_s, u"G:両者共同による終局案作成です。両者の終局処理が終わるまで暫くお待ち下さい。"_s};
        // One dead mark is enough to retire the notice that play has stopped; the instructions
        // stay.
        QTest::newRow("joint, marked") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成","dead":[3]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s};
        // A relay with a recorder leaves out the stop notice, with its two-minute limit, even
        // though nothing has been marked.
        QTest::newRow("joint, relay by recorder") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成"},"relay":{"rec":true}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s};
        // The viewer's own colour in calc_pressed replaces both the stop notice and the
        // instructions by a request to wait.
        QTest::newRow("joint, after own 完了") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成","calc_pressed":[1]}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:相手方の終局処理が終了するまで暫くお待ち下さい。"_s};
        // The same state as the row before, seen by the other player: red, because it is now this
        // player who has to finish.
        QTest::newRow("joint, after the other 完了") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成","calc_pressed":[1]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:相手方の終局処理が終わりました。貴殿の終局処理が終わりましたら完了ボタンを押して下さい。"_s};
        // A watcher has no opponent, so the text speaks of the players and doesn't depend on which
        // colour pressed.
        QTest::newRow("joint, 完了, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"共同終局案作成","calc_pressed":[2]}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:対局者の終局処理が終了するまで暫くお待ち下さい。"_s};
        // The scene's colour matches the viewer's, and that is enough for the instructions of
        // one's own solo: calcMine is false in this row.
        QTest::newRow("own solo") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"白方独自終局案作成"}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:白方の独自操作による終局案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。［×印全消去］ボタンで、いま選んでいる側の×印をまとめて消せます。"_s};
        // The sentence about running out of time looks ahead in solo_order. White is at work and
        // black follows, so black's solo is named as next.
        QTest::newRow("other solo, first") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"白方独自終局案作成","solo_order":["white","black"]}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s};
        // Black is the last in the order, so what follows the time limit is the request to both
        // players to resume.
        QTest::newRow("other solo, second") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"黒方独自終局案作成","solo_order":["white","black"]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。"_s};
        // With the order reversed, black's solo is followed by white's, which shows that the
        // position in the list counts and not the colour.
        QTest::newRow("black first in the order") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"黒方独自終局案作成","solo_order":["black","white"]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、白方の独自終局案作成になります。"_s};
        // A list with a single colour leads to the same text as white followed by black, although
        // white isn't in it.
        QTest::newRow("solo order of one colour") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"白方独自終局案作成","solo_order":["black"]}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s};
        // end_if_idle adds a closing sentence to the same line, not a line of its own. It names
        // the winner, black, while the text names the loser, white.
        QTest::newRow("own solo with a tail") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"白方独自終局案作成","end_if_idle":{"winner":"black","by_no_plan":true}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:白方の独自操作による終局案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。［×印全消去］ボタンで、いま選んでいる側の×印をまとめて消せます。制限時間超過により、承認した終局案の無い白方の負けになります。"_s};
        // Here the ending takes the place of the sentence about whose turn comes next: after the
        // two minutes the text goes straight to a game without result.
        QTest::newRow("other solo with a tail") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"黒方独自終局案作成","end_if_idle":{"reason":"no_result"}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:黒方の独自終局案作成です。2分間お待ち下さい。制限時間超過により、両者が終局案を作成できない場合は無勝負になります。"_s};
        // For a relay with a recorder the two minutes and what follows them are left out.
        QTest::newRow("other solo, relay by recorder") << uR"({"board":[0],"status":"negotiation","endgame":{"scene":"白方独自終局案作成"},"relay":{"rec":true}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:白方の独自終局案作成です。暫くお待ち下さい。"_s};
        // A margin of 3.5 is written 3目半. The red line asks for a decision, and the second line,
        // in the default colour, states the result again because resultVisible is true.
        QTest::newRow("count of the member") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"calculated","scene":"共同終局案作成","calc":{"reason":"score","winner":"black","margin":3.5}}})"_s << 1 << true << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は黒3目半勝です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。"_s, u"-:終局案：黒3目半勝"_s};
        // The game status is "calculated" here instead of "negotiation" and the text is built the
        // same way, so eg_state decides. The held ending is appended to the first line, not to the
        // result line.
        QTest::newRow("count with a tail") << uR"({"board":[0],"status":"calculated","endgame":{"eg_state":"calculated","scene":"共同終局案作成","calc":{"reason":"score","winner":"black","margin":3.5},"end_if_idle":{"reason":"held"}}})"_s << 2 << true << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は黒3目半勝です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。制限時間超過により、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s, u"-:終局案：黒3目半勝"_s};
        // A watcher isn't told the result of the count, but the sentence about the time limit is
        // still added to the request to wait.
        QTest::newRow("count, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"calculated","scene":"共同終局案作成","calc":{"reason":"score","winner":"black","margin":3.5},"end_if_idle":{"reason":"held"}}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:対局者の終局処理が終了するまで暫くお待ち下さい。制限時間超過により、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s};
        // A player whose count it isn't gets the same request as after pressing 完了, and nothing
        // about the result.
        QTest::newRow("count of the other") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"calculated","scene":"共同終局案作成","calc":{"reason":"score","winner":"black","margin":3.5}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:相手方の終局処理が終了するまで暫くお待ち下さい。"_s};
        // A margin of 0.5 is written 半目, with no zero in front. The seki list and the two open
        // dame each add a bold line after the result, seki first.
        QTest::newRow("count with seki and dame") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"calculated","scene":"共同終局案作成","calc":{"reason":"score","winner":"white","margin":0.5,"seki":[3],"dame_left":2}}})"_s << 1 << true << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は白半目勝です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。"_s, u"-:終局案：白半目勝"_s, u"R*:セキ石（▲△）が発生しております。間違いの場合は訂正ボタンを押され、関連石から「駄目詰め」、または「死に石指定」を行って下さい。"_s, u"R*:駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、訂正ボタンを押して駄目詰めを行ってください。"_s};
        // The same count seen with calcMine false: both warnings go, since they ask for a
        // correction this viewer can't make here.
        QTest::newRow("count with dame, not shown") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"calculated","scene":"共同終局案作成","calc":{"reason":"score","winner":"white","margin":0.5,"seki":[3],"dame_left":2}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:相手方の終局処理が終了するまで暫くお待ち下さい。"_s};
        // The result line is headed by the proposer's colour and gives both scores: 45 and 41.5
        // become 45目 and 41目半, and their difference is the margin of 3.5.
        QTest::newRow("first proposal to approve") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"proposal":{"reason":"score","winner":"black","margin":3.5,"blackScore":45,"whiteScore":41.5}}})"_s << 2 << false << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。承認できない場合は否認ボタンを押して修正案を作成して下さい。"_s, u"-:黒終局案：黒45目・白41目半 → 黒3目半勝"_s};
        // After one disagreement the text no longer offers a correction but says what refusing
        // leads to. The reason both_lose is worded as a request to resume, not as a loss for both.
        // The result line is missing because resultVisible is false.
        QTest::newRow("later proposal, both lose") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"proposal":{"reason":"score","winner":"black","margin":3.5,"blackScore":45,"whiteScore":41.5},"disagreements":1,"end_if_idle":{"reason":"both_lose"}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認、または時間超過の場合は、両者に対し対局再開の要請になります。"_s};
        // The winner in end_if_idle is black, so refusing or running out of time costs white the
        // game, although white's own proposal says that white wins by 2.
        QTest::newRow("later proposal, white loses") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":2,"proposal":{"reason":"score","winner":"white","margin":2,"blackScore":40,"whiteScore":42},"disagreements":1,"end_if_idle":{"reason":"no_plan","winner":"black"}}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は白2目勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、承認した終局案の無い白方の負けになります。"_s};
        // A held ending sends the game to a ruling, and the text is the same kind as after the
        // first disagreement although the count is now 2.
        QTest::newRow("later proposal, held") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":2,"proposal":{"reason":"score","winner":"white","margin":2,"blackScore":40,"whiteScore":42},"disagreements":2,"end_if_idle":{"reason":"held"}}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は白2目勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s};
        // The proposer has nothing to press, so the line is green and names both sides by colour
        // instead of calling one of them the opponent.
        QTest::newRow("proposer") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"proposal":{"reason":"score","winner":"black","margin":3.5,"blackScore":45,"whiteScore":41.5}}})"_s << 1 << false << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:黒方の終局案は黒3目半勝です。白方の承認または修正案作成です。最大2分間お待ち下さい。"_s, u"-:黒終局案：黒45目・白41目半 → 黒3目半勝"_s};
        // With a disagreement behind it the proposal is called a correction, 修正案, and the wait is
        // put as the other colour's answer.
        QTest::newRow("corrected, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":2,"proposal":{"reason":"score","winner":"white","margin":2,"blackScore":40,"whiteScore":42},"disagreements":1}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:白方の修正案は白2目勝です。黒方が認否を行いますので最大2分間お待ち下さい。"_s};
        // The relay form leaves out the two-minute limit, as it does in the solo scene.
        QTest::newRow("relay by recorder, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":2,"proposal":{"reason":"score","winner":"white","margin":2,"blackScore":40,"whiteScore":42}},"relay":{"rec":true}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:白方の終局案は白2目勝です。黒方の認否をお待ち下さい。"_s};
        // While assent is awaited the result isn't mentioned. A watcher is told which colour is
        // looking at the plan; the proposer in the next row reads 相手方 instead.
        QTest::newRow("assent awaited, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"白方独自終局案作成","proposer":2,"assent_required":true,"proposal":{"reason":"score","winner":"white","margin":2}}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:黒方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。"_s};
        // This proposal has no scores, so both are written as 0目. The margin is a field of its own
        // and isn't worked out from the scores, which is why the line still ends in 2目勝.
        QTest::newRow("assent awaited, proposer") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"白方独自終局案作成","proposer":2,"assent_required":true,"proposal":{"reason":"score","winner":"white","margin":2}}})"_s << 2 << false << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:相手方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。"_s, u"-:白終局案：黒0目・白0目 → 白2目勝"_s};
        // A first solo proposal explains both buttons, with 不合意 as the quick way to a correction.
        QTest::newRow("solo proposal to assent") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"白方独自終局案作成","proposer":2,"assent_required":true,"proposal":{"reason":"score","winner":"white","margin":2}}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:相手方の独自終局案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。承認できない場合は［不合意］ボタンで速やかに修正案の作成に進めます。"_s};
        // After a disagreement the proposal is called a correction and the sentence about 不合意 is
        // dropped, as refusing no longer leads to another correction.
        QTest::newRow("correction to assent") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"白方独自終局案作成","proposer":2,"assent_required":true,"proposal":{"reason":"score","winner":"white","margin":2},"disagreements":1}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:相手方の修正案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。"_s};
        // Once assented is set the text is that of an ordinary first proposal, and the result is
        // named for the first time.
        QTest::newRow("assented") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"白方独自終局案作成","proposer":2,"assent_required":true,"proposal":{"reason":"score","winner":"white","margin":2},"assented":true}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は白2目勝です。よろしければ承認ボタンを押して下さい。承認できない場合は否認ボタンを押して修正案を作成して下さい。"_s};
        // The correction belongs to the side that didn't propose: the proposer is 1, so a watcher
        // reads that white is at work.
        QTest::newRow("correction, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"correcting":true,"proposal":{"winner":"black","margin":1}}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:白方の独自操作による修正案作成です。暫くお待ち下さい。"_s};
        // For the proposer the same wait is worded with 相手方 instead of the colour.
        QTest::newRow("correction, proposer") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"correcting":true,"proposal":{"winner":"black","margin":1}}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:相手方の独自操作による修正案作成です。暫くお待ち下さい。"_s};
        // The corrector is the one who has to act, so the line is red. It explains the opponent's
        // side as in a solo, although the scene is still the joint one.
        QTest::newRow("correction, corrector") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"correcting":true,"proposal":{"winner":"black","margin":1}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:独自操作による修正案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。"_s};
        // Open dame in a proposal are read from proposal_view, not from calc. The warning points
        // to 否認, the button this viewer has, where the warning on a count points to 訂正.
        QTest::newRow("proposal with dame") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"proposal":{"winner":"black","margin":1,"blackScore":10.5,"whiteScore":9.5},"proposal_view":{"dame_left":3}}})"_s << 2 << false << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:この終局案は黒1目勝です。よろしければ承認ボタンを押して下さい。承認できない場合は否認ボタンを押して修正案を作成して下さい。"_s, u"-:黒終局案：黒10目半・白9目半 → 黒1目勝"_s, u"R*:駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、否認ボタンを押して駄目詰めを行ってください。"_s};
        // The proposer sees the same result line but no dame warning, having no button to refuse
        // with.
        QTest::newRow("proposal with dame, proposer") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"proposed","scene":"共同終局案作成","proposer":1,"proposal":{"winner":"black","margin":1,"blackScore":10.5,"whiteScore":9.5},"proposal_view":{"dame_left":3}}})"_s << 1 << false << true << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:黒方の終局案は黒1目勝です。白方の承認または修正案作成です。最大2分間お待ち下さい。"_s, u"-:黒終局案：黒10目半・白9目半 → 黒1目勝"_s};
        // Players learn that the one who asks to resume will move second. The watcher's text below
        // has the three-minute limit instead.
        QTest::newRow("reopen request, player") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","end_if_idle":{"reason":"both_lose"}}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s};
        // With no end_if_idle in the block, the outcome named is a loss for both.
        QTest::newRow("reopen request, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成"}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、コルヴァン囲碁規約（日本囲碁規約完全準拠）により両負けになります。"_s};
        // The winner is white, so the text names black as the side that loses for want of an
        // approved plan.
        QTest::newRow("reopen request, black loses, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","end_if_idle":{"winner":"white"}}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、承認した終局案の無い黒方の負けになります。"_s};
        // The mirrored case for a player: black is the winner, so white is named. The sentence
        // about moving second stays.
        QTest::newRow("reopen request, white loses, player") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","end_if_idle":{"winner":"black"}}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は、承認した終局案の無い白方の負けになります。"_s};
        // In a relay the limit and its outcome are left out, and the bare request remains.
        QTest::newRow("reopen request, relay watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成"},"relay":{"rec":true}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:両者に対する対局再開の要請です。"_s};
        // The viewer's own refusal adds a bold red line under the request, which stays in full
        // because the opponent may still answer.
        QTest::newRow("member declined") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","declined":[1]}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s, u"R*:対局再開の拒否の意思表示を行いました。相手方の［再開］または［拒否］をお待ち下さい。"_s};
        // The list holds 2 before 1, yet the viewer's own refusal is shown first and the
        // opponent's after it in plain green.
        QTest::newRow("both declined") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","declined":[2,1]}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s, u"R*:対局再開の拒否の意思表示を行いました。相手方の［再開］または［拒否］をお待ち下さい。"_s, u"G:相手方が対局再開の拒否の意思表示を行いました。"_s};
        QTest::newRow("opponent declined") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","declined":[2]}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は両負けになります。"_s, u"G:相手方が対局再開の拒否の意思表示を行いました。"_s};
        // For a watcher both refusals are green, name the colour and follow the order of the list,
        // here white and then black.
        QTest::newRow("declined, watcher") << uR"({"board":[0],"status":"negotiation","endgame":{"eg_state":"reopen_request","scene":"共同終局案作成","declined":[2,1]}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"G:両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、コルヴァン囲碁規約（日本囲碁規約完全準拠）により両負けになります。"_s, u"G:白方が対局再開の拒否の意思表示を行いました。"_s, u"G:黒方が対局再開の拒否の意思表示を行いました。"_s};
        // The result message and the connection status don't push each other out: both appear in
        // bold red, the result first.
        QTest::newRow("finished with a status") << uR"({"board":[0],"status":"finished","result":{"reason":"resign","winner":"white"}})"_s << 1 << false << false << u"通信エラー"_s << QString() << false << QString() << 0 << u"この対局は白の中押勝です。"_s
            << QStringList{u"R*:この対局は白の中押勝です。"_s, u"R*:通信エラー"_s};
        // This state has no status key, as in the other rows for a running game. The number in the
        // text is the count from repeat.
        QTest::newRow("repeated position") << uR"({"board":[0],"repeat":{"count":2}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R*:同じ局面が2回現れました。（三コウ・長生の可能性があります）"_s};
        // A status line takes precedence, so the pass notice given in this row must not appear.
        QTest::newRow("pass notice under a status") << uR"({"board":[0]})"_s << 1 << false << false << u"接続中…"_s << QString() << false << u"パス"_s << 0 << QString()
            << QStringList{u"R*:接続中…"_s};
        QTest::newRow("pass notice") << uR"({"board":[0]})"_s << 1 << false << false << QString() << QString() << false << u"相手方が着手パスを行いました。"_s << 0 << QString()
            << QStringList{u"R*:相手方が着手パスを行いました。"_s};
        // A reopening notice wins over a pass notice: the "x" is there to prove that it is left
        // out. It is bold red because the viewer is to move.
        QTest::newRow("reopened, member to move") << uR"({"board":[0]})"_s << 1 << false << false << QString() << u"対局が再開されました。"_s << true << u"x"_s << 0 << QString()
            << QStringList{u"R*:対局が再開されました。"_s};
        // With the opponent to move the notice turns green and loses its weight. It also stands in
        // for the line about white thinking that turn 2 would otherwise bring.
        QTest::newRow("reopened, opponent to move") << uR"({"board":[0],"turn":2})"_s << 1 << false << false << QString() << u"対局が再開されました。"_s << false << QString() << 0 << QString()
            << QStringList{u"G:対局が再開されました。"_s};
        QTest::newRow("white thinking") << uR"({"board":[0],"turn":2})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:白の考慮中です。"_s};
        // The state has no turn, and the text names black, so a missing turn counts as black's.
        QTest::newRow("black thinking") << uR"({"board":[0]})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:黒の考慮中です。"_s};
        // While a late player is awaited this line replaces the one about whose turn it is. The
        // player is told that board and clock stand still; the watcher below reads about the
        // penalty instead.
        QTest::newRow("late player awaited") << uR"({"board":[0],"late":{"waiting":true}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:お相手がお見えになるまで、お待ちください（盤と時計は止まっております）。"_s};
        QTest::newRow("late player awaited, watcher") << uR"({"board":[0],"late":{"waiting":true}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:対局者が遅刻しております。しばらくお待ちください。なお、遅刻はペナルティとして、持時間が３倍の消費です。"_s};
        // While start is disabled the reason sent with it is shown word for word, and the 125
        // seconds in late don't appear.
        QTest::newRow("event start not yet") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":false,"why":"あと少しです。"}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:あと少しです。"_s};
        // Without a reason a fixed sentence takes its place, saying that the button works from the
        // appointed time.
        QTest::newRow("event start not yet, no reason") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":false}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:定刻になりましたら、［開始］が押せるようになります。"_s};
        // This reason speaks to a player about the opponent, which doesn't suit a watcher, so it
        // is replaced by a text drawn from presence. A broken line gives the message about the
        // connection.
        QTest::newRow("not arrived, line down") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":false,"why":"お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"},"presence":{"black":{"disconnected":true}}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:対局者の回線が切れております。お戻りをお待ち下さい。"_s};
        // Black has lost the line and white hasn't arrived; lateness comes first, even though the
        // two facts concern different players.
        QTest::newRow("not arrived, late") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":false,"why":"お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"},"presence":{"black":{"disconnected":true},"white":{"not_arrived":true}}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:対局者が遅刻しております。しばらくお待ちください。なお、遅刻はペナルティとして、持時間が３倍の消費です。"_s};
        // A player gets the reason as it was sent, since it is worded for one.
        QTest::newRow("not arrived, player") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":false,"why":"お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"_s};
        // Once someone has pressed, the countdown uses remain and not grace_remain: 65 seconds
        // less the 5 since the state came leaves 60, written 01:00.
        QTest::newRow("event start pressed by the member") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":true,"pressed":[1],"remain":65,"grace_remain":200}})"_s << 1 << false << false << QString() << QString() << false << QString() << 5 << QString()
            << QStringList{u"T:［開始］を承りました。お相手の［開始］をお待ちしております（あと 01:00 で始まります）。"_s};
        // The same moment for the player who hasn't pressed yet: red, because a press is now
        // expected from this side.
        QTest::newRow("event start pressed by the opponent") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":true,"pressed":[1],"remain":65,"grace_remain":200}})"_s << 2 << false << false << QString() << QString() << false << QString() << 5 << QString()
            << QStringList{u"R:お相手が［開始］を押されました。［開始］を押してください（あと 01:00 で始まります）。"_s};
        // A negative elapsed time counts as zero. With -3 the text stays at 01:05 and doesn't rise
        // to 01:08.
        QTest::newRow("event start pressed, watcher") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":true,"pressed":[1],"remain":65,"grace_remain":200}})"_s << 0 << false << false << QString() << QString() << false << QString() << -3 << QString()
            << QStringList{u"T:対局者のお一方が［開始］を押されました（あと 01:05 で始まります）。"_s};
        // Nobody has pressed, so grace_remain applies: 200 - 10 = 190 seconds, written 03:10.
        QTest::newRow("event start ready") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":true,"pressed":[],"remain":65,"grace_remain":200}})"_s << 1 << false << false << QString() << QString() << false << QString() << 10 << QString()
            << QStringList{u"T:お二人おそろいでございます。［開始］を押してください（あと 03:10 で自動的に始まります）。"_s};
        // 200 - 300 is below zero, and the countdown stops at 00:00 instead of showing a negative
        // time.
        QTest::newRow("event start ready, watcher") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125},"start":{"enabled":true,"pressed":[],"remain":65,"grace_remain":200}})"_s << 0 << false << false << QString() << QString() << false << QString() << 300 << QString()
            << QStringList{u"T:対局者の［開始］をお待ちしております（あと 00:00 で自動的に始まります）。"_s};
        // With late but no start block the game starts by itself, so the time comes from
        // start_remain: 125 seconds is 02:05. The text adds that the button isn't used.
        QTest::newRow("event starts by itself") << uR"({"board":[0],"status":"pregame","late":{"start_remain":125}})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:この対局は、定刻に自動で始まります（あと 02:05）。［開始］ボタンは使いません。"_s};
        // Before a relayed game there is no button to press here, and the text says that the start
        // is signalled at the venue.
        QTest::newRow("relay before the start") << uR"({"board":[0],"status":"pregame","relay":{"rec":true}})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:中継の対局でございます。立会人の合図で対局が始まります（始まりますと、会場の対局の手がここに出ます）。"_s};
        // No late block, so this is the ordinary start, without a countdown. The start block is
        // missing too, which gives the same text as an empty list of presses.
        QTest::newRow("start, watcher") << uR"({"board":[0],"status":"pregame"})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:対局を開始される際は「開始」ボタンを押して下さい。"_s};
        // The viewer's own colour is among the presses, so what remains is to wait for the other
        // side or for the 30 seconds to run out.
        QTest::newRow("start pressed by the member") << uR"({"board":[0],"status":"pregame","start":{"pressed":[2]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:相手方が対局開始するまで、しばしお待ち下さい。制限時間「30秒」の超過は対局開始になります。"_s};
        QTest::newRow("start not pressed") << uR"({"board":[0],"status":"pregame","start":{"pressed":[]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"T:対局を開始される際は「開始」ボタンを押して下さい。"_s};
        // The opponent has pressed first, which turns the line red and asks for the viewer's
        // press.
        QTest::newRow("start pressed by the opponent") << uR"({"board":[0],"status":"pregame","start":{"pressed":[1]}})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:相手方から対局開始がありました。「開始」ボタンを押して下さい。制限時間「30秒」の超過は対局開始です。"_s};
        // Black places the stones, so this is the row with instructions. White and the watcher
        // below share one text that asks them to wait for black.
        QTest::newRow("setup, black") << uR"({"board":[0],"status":"setup"})"_s << 1 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:置石を自由に置いて下さい。「定型」ボタンで正規の定型置石が自動挿入されます。制限時間「30秒」が超過すると定型置石になります。"_s};
        QTest::newRow("setup, white") << uR"({"board":[0],"status":"setup"})"_s << 2 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:黒方の置き石が完了するまで、しばしお待ち下さい。制限時間「30秒」が超過すると、正規の定型置石で開始になります。"_s};
        QTest::newRow("setup, watcher") << uR"({"board":[0],"status":"setup"})"_s << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{u"R:黒方の置き石が完了するまで、しばしお待ち下さい。制限時間「30秒」が超過すると、正規の定型置石で開始になります。"_s};
        // Before the first state there is still the connection status to show, so the box must
        // work without a state.
        QTest::newRow("no state yet") << QString() << 1 << false << false << u"接続中…"_s << QString() << false << QString() << 0 << QString()
            << QStringList{u"R*:接続中…"_s};
        // No state and no facts give an empty list, not a blank line.
        QTest::newRow("nothing at all") << QString() << 0 << false << false << QString() << QString() << false << QString() << 0 << QString()
            << QStringList{};
    }
    void messageBox()
    {
        QFETCH(QString, stateJson);
        QFETCH(int, colour);
        QFETCH(bool, calcMine);
        QFETCH(bool, resultVisible);
        QFETCH(QString, status);
        QFETCH(QString, reopenNotice);
        QFETCH(bool, reopenMyTurn);
        QFETCH(QString, passNotice);
        QFETCH(int, sinceState);
        QFETCH(QString, resultMessage);
        QFETCH(QStringList, lines);
        // The optional has to live until messageLines has returned, because facts keeps a plain
        // pointer into it.
        std::optional<GameState> state;
        if (!stateJson.isNull()) {
            state = GameState::fromJson(kvjson::parse(stateJson));
            // Stops the row if its JSON isn't accepted as a state; otherwise a typing error would
            // pass for the case without a state.
            QVERIFY(state);
        }
        realtime_game_screen::GuideFacts facts;
        facts.state = state ? &*state : nullptr;
        facts.colour = colour;
        facts.calcMine = calcMine;
        facts.resultVisible = resultVisible;
        facts.status = status;
        // A null column leaves the fact unset. Assigning it regardless would turn "no notice" into
        // a notice with empty text, which is a different input. The pass notice is treated in the
        // same way.
        if (!reopenNotice.isNull())
            facts.reopenNotice = reopenNotice;
        facts.reopenMyTurn = reopenMyTurn;
        if (!passNotice.isNull())
            facts.passNotice = passNotice;
        facts.sinceState = sinceState;
        facts.resultMessage = resultMessage;
        QStringList got;
        for (const game_view_parts::GvMsgLine& line : realtime_game_screen::messageLines(facts))
            got << guidanceLine(line);
        // The whole list is compared at once, so an extra line, a missing one or a changed order
        // fails just as a wrong text does.
        QCOMPARE(got, lines);
    }

    // Fixes both heights of the box. The true form is half as tall again as the other, 126 against
    // 84.
    void boxHeight()
    {
        QCOMPARE(realtime_game_screen::messageBoxHeight(true), 126);
        QCOMPARE(realtime_game_screen::messageBoxHeight(false), 84);
    }
};

// As the class with Q_OBJECT stands in this .cpp, the .moc include must follow in the same unit
// for its slots to be found.
KORVANE_TEST(TestGameRoomGuidance)
#include "test_game_room_guidance.moc"
