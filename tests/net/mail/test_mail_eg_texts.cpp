/*
 * Checks, table by table, the texts and turn decisions that the mail_game_core functions derive
 * from an endgame step or a result JSON. An EgStep states a step compactly in a test row, and
 * make() turns it into the MailEndgame those functions take. Each method ending in _data fills
 * rows, and the method of the same name without the suffix runs once per row; sendingNote has no
 * table and calls its function directly. Players are numbers throughout: 1 is black, 2 is white.
 * Where the expected text is built through EndgameMsg or PlayMsg, a row checks which message is
 * chosen and with what arguments, not its wording.
 */
#include "messages/endgame_msg.h"
#include "messages/play_msg.h"
#include "net/mail/mail_eg_texts.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The view copies nothing and takes its length from the terminating zero, so the text must be
// zero-terminated and stay alive during the parse; the string literals passed here do.
Json egJson(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

// An endgame step: "state/scene", then the flags and fields a row needs.
struct EgStep {
    // Declaring the constructor below suppresses the implicit default one, which Qt's metatype
    // system uses to build an empty value of the type.
    EgStep() = default;
    // Rows pass these by position, with {} for an empty scene, list or optional, so a new
    // parameter belongs at the end. For example {u"proposed"_s, {}, {}, 2, 1} is a plan proposed
    // by white after one disagreement. endIfIdle is no parameter and has to be assigned
    // afterwards.
    EgStep(QString state, QString scene = {}, QList<int> calcPressed = {}, std::optional<int> proposer = {},
           int disagreements = 0, bool assentRequired = false, bool assented = false, bool correcting = false,
           std::optional<int> calcBy = {}, bool calcCorrect = false)
        : state(std::move(state)), scene(std::move(scene)), calcPressed(std::move(calcPressed)), proposer(proposer),
          disagreements(disagreements), assentRequired(assentRequired), assented(assented), correcting(correcting),
          calcBy(calcBy), calcCorrect(calcCorrect)
    {
    }

    QString state;
    QString scene;
    // The players who have already pressed, as 1 or 2; empty means nobody has.
    QList<int> calcPressed;
    // Empty means nobody proposed, which is a case of its own: both players may then act.
    std::optional<int> proposer;
    // With 0 the plan under review counts as the first one; from 1 on it gets the texts for a
    // later plan or a correction.
    int disagreements = 0;
    bool assentRequired = false;
    bool assented = false;
    bool correcting = false;
    std::optional<int> calcBy;
    bool calcCorrect = false;
    // Not owned: it points at a string literal, so copies of the step can share it. Null means the
    // step has no rule for running out of time.
    const char* endIfIdle = nullptr;

    // Builds a fresh MailEndgame on each call, so a test can call it once per function under test
    // without one call affecting the next.
    MailEndgame make() const
    {
        MailEndgame eg;
        eg.egState = state;
        eg.scene = scene;
        eg.calcPressed = calcPressed;
        eg.proposer = proposer;
        eg.disagreements = disagreements;
        eg.assentRequired = assentRequired;
        eg.assented = assented;
        eg.correcting = correcting;
        eg.calcBy = calcBy;
        eg.calcCorrect = calcCorrect;
        // The calculated result and the proposal differ in both winner and margin, so a text that
        // quotes the wrong one fails its row: calculated steps must show 黒3目半勝, proposed steps
        // 白半目勝.
        eg.calc = egJson(R"({"winner":"black","margin":3.5})");
        eg.proposal = egJson(R"({"winner":"white","margin":0.5})");
        // Assigned conditionally, because egJson must not be handed a null pointer and a step
        // without a rule has to keep the field's default.
        if (endIfIdle)
            eg.endIfIdle = egJson(endIfIdle);
        return eg;
    }
};

// The scene text is itself an input: it tells a joint plan from one player's solo plan, so these
// strings must match what the functions compare against, character for character.
const QString kJoint = u"共同終局案作成"_s;
const QString kWhiteSolo = u"白方独自終局案作成"_s;
const QString kBlackSolo = u"黒方独自終局案作成"_s;
const QString kWait = u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s;

}  // namespace

// Has to stand at global scope, after the complete type and before the test class, because the
// macro specialises a Qt template that the EgStep columns rely on.
Q_DECLARE_METATYPE(EgStep)

class TestMailEgTexts : public QObject {
    Q_OBJECT
private slots:
    void actors_data()
    {
        QTest::addColumn<EgStep>("step");
        QTest::addColumn<QList<int>>("actors");
        // The scene is joint, yet calcBy 2 together with calcCorrect narrows the actors to white;
        // the next row drops calcBy and both may act again.
        QTest::newRow("calculated, correct, by white") << EgStep{u"calculated"_s, kJoint, {}, {}, 0, false, false, false, 2, true}
                                                       << QList<int>{2};
        QTest::newRow("calculated, correct, nobody") << EgStep{u"calculated"_s, kJoint, {}, {}, 0, false, false, false, {}, true}
                                                     << QList<int>{1, 2};
        QTest::newRow("calculated, white's solo") << EgStep{u"calculated"_s, kWhiteSolo} << QList<int>{2};
        QTest::newRow("negotiation, black's solo") << EgStep{u"negotiation"_s, kBlackSolo} << QList<int>{1};
        QTest::newRow("negotiation, joint") << EgStep{u"negotiation"_s, kJoint} << QList<int>{1, 2};
        // A proposal is answered by the other side, so proposer 1 yields player 2.
        QTest::newRow("proposed by black") << EgStep{u"proposed"_s, {}, {}, 1} << QList<int>{2};
        QTest::newRow("proposed by white") << EgStep{u"proposed"_s, {}, {}, 2} << QList<int>{1};
        QTest::newRow("proposed by nobody") << EgStep{u"proposed"_s} << QList<int>{1, 2};
        QTest::newRow("reopen request") << EgStep{u"reopen_request"_s} << QList<int>{1, 2};
        // A state outside the known ones yields an empty list, not both players.
        QTest::newRow("another state") << EgStep{u"finished"_s} << QList<int>{};
    }
    void actors()
    {
        QFETCH(EgStep, step);
        QFETCH(QList<int>, actors);
        // The lists are compared in order, so both players must come back as 1, 2.
        QCOMPARE(mail_game_core::mailEgActors(step.make()), actors);
    }

    // One row per guidance line, the first matching case; mine is red, else dark green.
    void guidance_data()
    {
        QTest::addColumn<EgStep>("step");
        QTest::addColumn<int>("me");
        QTest::addColumn<bool>("egCorrecting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mine");
        // Shared by both solo rows, which put 白 or 黒 in front of it.
        const QString solo = u"方の独自操作による終局案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。［×印全消去］ボタンで、いま選んでいる側の×印をまとめて消せます。"_s;
        // The reopen text has three parts: this start, the outcome if both refuse, and the tail
        // below. The rows vary the middle part.
        const QString reopen = u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になります。両者が［拒否］した場合は"_s;
        const QString reopenTail = u"、［再開］も［拒否］もしないまま不在の期限を過ぎた側は棄権負けになります。"_s;
        // The label of the fixed proposal in make(): white by 0.5.
        const QString proposal = u"白半目勝"_s;
        // White proposed and assent is required, so player 2 waits and player 1 reviews. The copy
        // below changes just the disagreement count, which turns the first-plan text into the
        // correction text.
        EgStep assent{u"proposed"_s, {}, {}, 2, 0, true};
        EgStep assentLater = assent;
        assentLater.disagreements = 1;
        // Black proposed and the step is being corrected, so the correction is white's and player
        // 1 has to wait.
        EgStep correctingStep{u"proposed"_s, {}, {}, 1};
        correctingStep.correcting = true;
        EgStep held{u"proposed"_s, {}, {}, 2, 1};
        held.endIfIdle = R"({"reason":"held"})";
        // endIfIdle names the winner, while the texts name the loser: winner black here gives a
        // message about 白.
        EgStep loseWhite{u"proposed"_s, {}, {}, 1, 2};
        loseWhite.endIfIdle = R"({"winner":"black"})";
        EgStep reopenBlack{u"reopen_request"_s};
        reopenBlack.endIfIdle = R"({"winner":"white"})";
        EgStep reopenWhite{u"reopen_request"_s};
        reopenWhite.endIfIdle = R"({"winner":"black"})";

        // The wait text is marked as mine here because this player has already pressed in a joint
        // scene; the same text further down, for a step that is the other's, is not.
        QTest::newRow("joint, I pressed") << EgStep{u"negotiation"_s, kJoint, {1}} << 1 << false << kWait << true;
        QTest::newRow("joint, the other pressed")
            << EgStep{u"negotiation"_s, kJoint, {2}} << 1 << false
            << u"相手方の終局処理が終わりました。貴殿の終局処理が終わりましたら完了ボタンを押して下さい。"_s << true;
        QTest::newRow("white's solo, white") << EgStep{u"negotiation"_s, kWhiteSolo} << 2 << false << u"白"_s + solo << true;
        QTest::newRow("white's solo, black") << EgStep{u"negotiation"_s, kWhiteSolo} << 1 << false
                                             << u"白方の独自終局案作成です。暫くお待ち下さい。"_s << false;
        QTest::newRow("black's solo, black") << EgStep{u"negotiation"_s, kBlackSolo} << 1 << false << u"黒"_s + solo << true;
        QTest::newRow("black's solo, white") << EgStep{u"negotiation"_s, kBlackSolo} << 2 << false
                                             << u"黒方の独自終局案作成です。暫くお待ち下さい。"_s << false;
        QTest::newRow("joint, nobody pressed")
            << EgStep{u"negotiation"_s, kJoint} << 2 << false
            << u"両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s
            << true;
        QTest::newRow("calculated, my step") << EgStep{u"calculated"_s, kJoint} << 1 << false
                                             << EndgameMsg::calcResult(u"黒3目半勝"_s) << true;
        QTest::newRow("calculated, not my step") << EgStep{u"calculated"_s, kWhiteSolo} << 1 << false << kWait << false;
        // egCorrecting is a separate argument from the step's own correcting flag. Without it the
        // same step and player get the first-proposal confirmation, as a later row shows.
        QTest::newRow("proposed, I correct")
            << EgStep{u"proposed"_s, {}, {}, 2} << 1 << true
            << u"独自操作による修正案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。"_s
            << true;
        QTest::newRow("proposed, the other corrects mine")
            << correctingStep << 1 << false << u"相手方の独自操作による修正案作成です。暫くお待ち下さい。"_s << false;
        QTest::newRow("assent awaited, I proposed")
            << assent << 2 << false
            << u"相手方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。"_s << false;
        QTest::newRow("assent awaited, I review the first")
            << assent << 1 << false
            << u"相手方の独自終局案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。承認できない場合は［不合意］ボタンで速やかに修正案の作成に進めます。"_s
            << true;
        QTest::newRow("assent awaited, I review a correction")
            << assentLater << 1 << false
            << u"相手方の修正案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。"_s << true;
        QTest::newRow("proposed, I proposed") << EgStep{u"proposed"_s, {}, {}, 2} << 2 << false
                                              << u"白方の終局案は白半目勝です。黒方の認否をお待ち下さい。"_s << false;
        // One disagreement plus an endIfIdle rule makes this the last plan; the row for a later
        // plan without a final rule has the same step minus endIfIdle and gets the plain
        // confirmation.
        QTest::newRow("proposed, a last one held") << held << 1 << false
                                                   << EndgameMsg::confirmProposalFinalNoTime(proposal) << true;
        QTest::newRow("proposed, a last one, white loses")
            << loseWhite << 2 << false << EndgameMsg::confirmProposalFinalOnePlanNoTime(proposal, u"白"_s) << true;
        QTest::newRow("proposed, the first") << EgStep{u"proposed"_s, {}, {}, 2} << 1 << false
                                             << EndgameMsg::confirmFirstProposal(proposal) << true;
        QTest::newRow("proposed, a later one without a final rule")
            << EgStep{u"proposed"_s, {}, {}, 2, 1} << 1 << false << EndgameMsg::confirmProposalNoTime(proposal) << true;
        QTest::newRow("reopen, black without a plan")
            << reopenBlack << 1 << false << reopen + u"承認した終局案の無い黒方の負け"_s + reopenTail << true;
        QTest::newRow("reopen, white without a plan")
            << reopenWhite << 2 << false << reopen + u"承認した終局案の無い白方の負け"_s + reopenTail << true;
        // No endIfIdle on a reopen request means that both lose.
        QTest::newRow("reopen, both lose") << EgStep{u"reopen_request"_s} << 2 << false << reopen + u"両負け"_s + reopenTail
                                           << true;
        QTest::newRow("another step") << EgStep{u"finished"_s} << 1 << false << QString() << false;
    }
    void guidance()
    {
        QFETCH(EgStep, step);
        QFETCH(int, me);
        QFETCH(bool, egCorrecting);
        QFETCH(QString, text);
        QFETCH(bool, mine);
        QCOMPARE(mail_game_core::mailEgGuidance(step.make(), egCorrecting, me), text);
        // Text and colour come from two functions, so a change to the cases of one must be matched
        // in the other.
        QCOMPARE(mail_game_core::mailEgGuideMine(step.make(), egCorrecting, me), mine);
    }

    void finalConfirmations_data()
    {
        QTest::addColumn<QByteArray>("endIfIdle");
        QTest::addColumn<QString>("text");
        // The reason is accepted in Japanese here and as "held" in the guidance rows, so both
        // spellings have to keep working.
        QTest::newRow("held") << QByteArray(R"({"reason":"勝敗預かり"})") << EndgameMsg::confirmProposalFinalNoTime(u"黒勝"_s);
        QTest::newRow("black loses") << QByteArray(R"({"winner":"white"})")
                                     << EndgameMsg::confirmProposalFinalOnePlanNoTime(u"黒勝"_s, u"黒"_s);
        QTest::newRow("white loses") << QByteArray(R"({"winner":"black"})")
                                     << EndgameMsg::confirmProposalFinalOnePlanNoTime(u"黒勝"_s, u"白"_s);
        QTest::newRow("both lose: none") << QByteArray(R"({"reason":"both_lose"})") << u"<none>"_s;
        QTest::newRow("no rule: none") << QByteArray() << u"<none>"_s;
    }
    void finalConfirmations()
    {
        QFETCH(QByteArray, endIfIdle);
        QFETCH(QString, text);
        // An empty column means no rule: it is passed as a null pointer and never parsed. The
        // value is a named local so that the pointer stays valid during the call.
        const Json idle = endIfIdle.isEmpty() ? Json() : kvjson::parse(QByteArrayView(endIfIdle));
        QCOMPARE(mail_game_core::mailEgConfirmFinal332(endIfIdle.isEmpty() ? nullptr : &idle, u"黒勝"_s)
                     .value_or(u"<none>"_s),
                 text);
    }

    // The text about the stopped game needs a negotiation state, the joint scene and nobody having
    // pressed. Each later check breaks one of these conditions and must fall back to the general
    // note.
    void sendingNote()
    {
        const QString stopped = u"対局停止になりました。両者による共同終局案作成です。終局案とパスは［終了］で送信箱の「未送信」の行に入り、［送信］ボタンで相手方に送られます。"_s;
        const QString other = u"この終局案は［終了］で送信箱の「未送信」の行に入り、［送信］ボタンで相手方に送られます。"_s;
        QCOMPARE(mail_game_core::mailEgPendingGuide332(EgStep{u"negotiation"_s, kJoint}.make()), stopped);
        QCOMPARE(mail_game_core::mailEgPendingGuide332(EgStep{u"negotiation"_s, kJoint, {1}}.make()), other);
        QCOMPARE(mail_game_core::mailEgPendingGuide332(EgStep{u"negotiation"_s, kWhiteSolo}.make()), other);
        QCOMPARE(mail_game_core::mailEgPendingGuide332(EgStep{u"proposed"_s, kJoint}.make()), other);
    }

    void resultMessages_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("kids");
        QTest::addColumn<int>("me");
        QTest::addColumn<QString>("opponent");
        QTest::addColumn<QString>("text");
        const QString none = u"<none>"_s;
        const QString ruling = u"コルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
        const auto row = [](const char* name, const char* result, bool kids, int me, const QString& opponent,
                            const QString& text) {
            QTest::newRow(name) << QByteArray(result) << kids << me << opponent << text;
        };
        row("both lose", R"({"reason":"double_loss"})", false, 1, {},
            u"この対局は、コルヴァン囲碁規約第17条（日本囲碁規約第13条）により両負けです。"_s);
        // The reason takes precedence: a winner is given, but the game is still reported as
        // without result.
        row("no result", R"({"reason":"無勝負","winner":"black"})", false, 1, {},
            u"この対局は、終局案不成立により無勝負です。"_s);
        row("ruling won", R"({"reason":"judge","winner":"white","margin":2})", false, 2, {},
            EndgameMsg::win(u"白2目勝"_s));
        row("ruling lost", R"({"reason":"審査役会裁定","winner":"white"})", false, 1, {}, EndgameMsg::lose(u"白勝"_s));
        row("held, nobody asked", R"({"reason":"held"})", false, 1, {}, u"当対局は両者の勝敗不合意により、"_s + ruling);
        row("ruling without winner, I asked", R"({"reason":"judge","arbitration_by":"white"})", false, 2, {},
            u"対局が終了し"_s + ruling);
        row("held, the other asked", R"({"reason":"勝敗預かり","arbitration_by":"white"})", false, 1, {},
            u"当対局は相手方の要請により対局が終了し"_s + ruling);
        // The opponent's name is trimmed before use; in the next row a name of blanks becomes 相手方.
        row("resign, winner", R"({"reason":"resign","winner":"black"})", false, 1, u" 次郎 "_s,
            PlayMsg::resignResult(false, u"次郎"_s, u"黒"_s));
        row("resign, winner of a kids room, no name", R"({"reason":"投了","winner":"white"})", true, 2, u"  "_s,
            PlayMsg::resignResult(true, u"相手方"_s, u"白"_s));
        row("resign, the one who resigned", R"({"reason":"resign","winner":"black"})", false, 2, u"太郎"_s,
            PlayMsg::resignLose(false, u"黒"_s));
        row("time-out: none", R"({"reason":"timeout","winner":"black"})", false, 1, {}, none);
        row("no reason: none", R"({"winner":"black"})", false, 1, {}, none);
        row("score, draw", R"({"reason":"score","winner":"draw"})", false, 1, {}, EndgameMsg::resultObserved(u"持碁"_s));
        // noPlanResult takes the loser first and the winner second. The closing sentence depends
        // on whether this player won, so winner white gives player 1 the consolation.
        row("no plan, black loser", R"({"reason":"agreement","winner":"white","by_no_plan":true})", false, 1, {},
            EndgameMsg::noPlanResult(u"黒"_s, u"白"_s) + u"残念ですが、また頑張って下さい。"_s);
        row("no plan, black winner", R"({"reason":"双方合意","winner":"black","by_no_plan":true})", false, 1, {},
            EndgameMsg::noPlanResult(u"白"_s, u"黒"_s) + u"おめでとうございます。"_s);
        // Margin 6.5 becomes 6目半, and the same result ends in congratulations for player 2 and
        // consolation for player 1.
        row("score won", R"({"reason":"score","winner":"white","margin":6.5})", false, 2, {},
            u"この対局は白6目半勝です。おめでとうございます。"_s);
        row("score lost", R"({"reason":"score","winner":"white","margin":6.5})", false, 1, {},
            u"この対局は白6目半勝です。残念ですが、また頑張って下さい。"_s);
    }
    void resultMessages()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, kids);
        QFETCH(int, me);
        QFETCH(QString, opponent);
        QFETCH(QString, text);
        QCOMPARE(mail_game_core::mailEgResultMessage(kvjson::parse(QByteArrayView(result)), kids, me, opponent)
                     .value_or(u"<none>"_s),
                 text);
    }

    void winLabels_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("label");
        // Below one point the whole number is dropped: 0.5 is 半目, whereas 3.5 is 3目半.
        QTest::newRow("white by half") << QByteArray(R"({"winner":"white","margin":0.5})") << u"白半目勝"_s;
        QTest::newRow("white, no margin") << QByteArray(R"({"winner":"white"})") << u"白勝"_s;
        QTest::newRow("black, null margin") << QByteArray(R"({"winner":"black","margin":null})") << u"黒勝"_s;
        // A margin that arrives as text is read as a number, giving the same label as 3.5 would.
        QTest::newRow("black by a text") << QByteArray(R"({"winner":"black","margin":"3.5"})") << u"黒3目半勝"_s;
        QTest::newRow("draw") << QByteArray(R"({"winner":"draw","margin":0})") << u"持碁"_s;
        // Without a winner the margin alone gives no label; the result is an empty string, the
        // same as for an absent map.
        QTest::newRow("no winner") << QByteArray(R"({"margin":2})") << QString();
        QTest::newRow("no map") << QByteArray() << QString();
    }
    void winLabels()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, label);
        // An empty column becomes nullopt, so the absent map is tested without parsing empty text.
        const std::optional<Json> value = map.isEmpty() ? std::nullopt : std::optional(kvjson::parse(QByteArrayView(map)));
        QCOMPARE(mail_game_core::mailWinLabel(value), label);
        QCOMPARE(mail_game_core::mailResignedText(), u"投了しました"_s);
    }
};

KORVANE_TEST(TestMailEgTexts)
#include "test_mail_eg_texts.moc"
