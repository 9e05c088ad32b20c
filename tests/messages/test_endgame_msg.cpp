/*
 * Pins the wording of the end-of-game sentences: results, proposals put to a side for approval,
 * waiting notices and requests to resume play. The builders run inside sentences_data(), and
 * sentences() compares the finished text with the literal. Many builders differ only in one
 * clause, such as what follows a refusal or whether a time limit is mentioned, so their rows are
 * best changed together. Sides are passed as bare colour names, and the sentence adds the suffix
 * itself.
 */
#include "messages/endgame_msg.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestEndgameMsg : public QObject {
    Q_OBJECT
private slots:
    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("win") << EndgameMsg::win("黒の3目半勝") << "この対局は黒の3目半勝です。おめでとうございます。";
        QTest::newRow("lose") << EndgameMsg::lose("白の中押勝")
                              << "この対局は白の中押勝です。残念ですが、また頑張って下さい。";
        QTest::newRow("resultObserved") << EndgameMsg::resultObserved("ジゴ") << "この対局はジゴです。";
        // The loser comes first, then the winner. Swapping two arguments of the same type would
        // still compile, so the row uses different colours.
        QTest::newRow("noPlanResult") << EndgameMsg::noPlanResult("白", "黒")
                                      << "この対局は、承認した終局案の無い白方の負け（黒の勝ち）です。";
        QTest::newRow("reopenedTurnObs") << EndgameMsg::reopenedTurnObs("白") << "対局が再開されました。\n白方の手番です。";
        // The negotiation's sentences, with the sides, labels and times put in.
        QTest::newRow("calcResult") << EndgameMsg::calcResult(u"黒3目半勝"_s)
                             << u"この終局案は黒3目半勝です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。"_s;
        // A refusal of the first proposal leads to a corrected plan; in the next row it leads to a
        // request to resume play.
        QTest::newRow("confirmFirstProposal") << EndgameMsg::confirmFirstProposal(u"黒3目半勝"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。承認できない場合は否認ボタンを押して修正案を作成して下さい。"_s;
        QTest::newRow("confirmProposal") << EndgameMsg::confirmProposal(u"黒3目半勝"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認、または時間超過の場合は、両者に対し対局再開の要請になります。"_s;
        // In the final round a refusal or a timeout goes to the referees' ruling instead of back
        // to the board.
        QTest::newRow("confirmProposalFinal") << EndgameMsg::confirmProposalFinal(u"黒3目半勝"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s;
        // The NoTime forms drop the timeout clause and name refusal alone as the trigger; the
        // consequence stays the same.
        QTest::newRow("confirmProposalNoTime") << EndgameMsg::confirmProposalNoTime(u"黒3目半勝"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認の場合は、両者に対し対局再開の要請になります。"_s;
        QTest::newRow("confirmProposalFinalNoTime") << EndgameMsg::confirmProposalFinalNoTime(u"黒3目半勝"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認の場合は、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。"_s;
        // The second argument is the side without an approved plan, which loses on refusal or
        // timeout.
        QTest::newRow("confirmProposalFinalOnePlan") << EndgameMsg::confirmProposalFinalOnePlan(u"黒3目半勝"_s, u"白"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、承認した終局案の無い白方の負けになります。"_s;
        QTest::newRow("confirmProposalFinalOnePlanNoTime") << EndgameMsg::confirmProposalFinalOnePlanNoTime(u"黒3目半勝"_s, u"白"_s)
                             << u"この終局案は黒3目半勝です。よろしければ承認ボタンを押して下さい。否認の場合は、承認した終局案の無い白方の負けになります。"_s;
        QTest::newRow("dameLeft") << EndgameMsg::dameLeft(u"訂正"_s)
                             << u"駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、訂正ボタンを押して駄目詰めを行ってください。"_s;
        // The first side made the proposal and the second must answer. The flag picks "correction"
        // over "plan" and also changes the rest: after a correction the other side can only
        // approve or refuse, while a first plan may also be corrected.
        QTest::newRow("proposalBy corrected") << EndgameMsg::proposalBy(u"白"_s, u"黒"_s, u"黒3目半勝"_s, true)
                             << u"白方の修正案は黒3目半勝です。黒方が認否を行いますので最大2分間お待ち下さい。"_s;
        QTest::newRow("proposalBy") << EndgameMsg::proposalBy(u"黒"_s, u"白"_s, u"黒3目半勝"_s, false)
                             << u"黒方の終局案は黒3目半勝です。白方の承認または修正案作成です。最大2分間お待ち下さい。"_s;
        // Without a time limit the flag changes just the noun; the waiting clause is the same in
        // both rows.
        QTest::newRow("proposalByNoTime corrected") << EndgameMsg::proposalByNoTime(u"白"_s, u"黒"_s, u"黒3目半勝"_s, true)
                             << u"白方の修正案は黒3目半勝です。黒方の認否をお待ち下さい。"_s;
        QTest::newRow("proposalByNoTime") << EndgameMsg::proposalByNoTime(u"黒"_s, u"白"_s, u"黒3目半勝"_s, false)
                             << u"黒方の終局案は黒3目半勝です。白方の認否をお待ち下さい。"_s;
        QTest::newRow("proposalSummary") << EndgameMsg::proposalSummary(u"黒"_s, u"45目"_s, u"41目半"_s, u"黒3目半勝"_s)
                             << u"黒終局案：黒45目・白41目半 → 黒3目半勝"_s;
        QTest::newRow("assentWaitObs") << EndgameMsg::assentWaitObs(u"白"_s)
                             << u"白方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。"_s;
        QTest::newRow("correctWaitBy") << EndgameMsg::correctWaitBy(u"白"_s)
                             << u"白方の独自操作による修正案作成です。暫くお待ち下さい。"_s;
        // The optional second argument is the side whose turn follows a timeout. Left out, as in
        // the next row, the timeout leads to a request to resume play.
        QTest::newRow("soloWaitOrdered next") << EndgameMsg::soloWaitOrdered(u"白"_s, u"黒"_s)
                             << u"白方の独自終局案作成です。2分間お待ち下さい。時間超過は、黒方の独自終局案作成になります。"_s;
        QTest::newRow("soloWaitOrdered last") << EndgameMsg::soloWaitOrdered(u"黒"_s)
                             << u"黒方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。"_s;
        // The second argument is a complete sentence, appended unchanged after the two-minute
        // notice.
        QTest::newRow("soloWaitFinal") << EndgameMsg::soloWaitFinal(u"黒"_s, u"制限時間超過により、承認した終局案の無い黒方の負けになります。"_s)
                             << u"黒方の独自終局案作成です。2分間お待ち下さい。制限時間超過により、承認した終局案の無い黒方の負けになります。"_s;
        // This form states a three-minute limit; the Play form below explains the resume button
        // instead and gives no minutes. The loser named at the end is the same.
        QTest::newRow("reopenRequestOnePlan") << EndgameMsg::reopenRequestOnePlan(u"黒"_s)
                             << u"両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、承認した終局案の無い黒方の負けになります。"_s;
        QTest::newRow("reopenRequestPlayOnePlan") << EndgameMsg::reopenRequestPlayOnePlan(u"黒"_s)
                             << u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は、承認した終局案の無い黒方の負けになります。"_s;
    }
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

KORVANE_TEST(TestEndgameMsg)
#include "test_endgame_msg.moc"
