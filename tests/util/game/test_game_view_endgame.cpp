/*
 * Pins the rules for what a player sees and may do while the end of a game is being settled.
 * egButtons146 picks the button labels from the state, the scene and a set of flags; the other
 * functions answer narrower questions, such as whether reopening is enabled or a side switch is
 * allowed. They take what they need as arguments, so the tables are independent of each other.
 * States and scenes are plain text, so a changed spelling leads to another branch without a
 * compile error.
 */
#include "support/test_registry.h"
#include "util/game/game_view_endgame.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

using game_view_parts::EgButtonFlags146;

// Declares the flags to the metatype system, through which a QTest column stores its value and
// QFETCH reads it back.
Q_DECLARE_METATYPE(EgButtonFlags146)

namespace {

// Scenes are recognised by their text, so changing one letter here would make it a different scene
// to the functions under test.
const QString kJoint = u"共同終局案作成"_s;
const QString kWhiteSolo = u"白方独自終局案作成"_s;
const QString kBlackSolo = u"黒方独自終局案作成"_s;

}  // namespace

class TestGameViewEndgame : public QObject {
    Q_OBJECT
private slots:
    void buttons_data()
    {
        QTest::addColumn<bool>("canReopen");
        QTest::addColumn<QString>("egState");
        QTest::addColumn<bool>("acting");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<EgButtonFlags146>("flags");
        // The lists are compared as a whole, so the order of the labels counts as well as their
        // presence.
        QTest::addColumn<QStringList>("labels");
        const QString neg = u"negotiation"_s;
        const QString calc = u"calculated"_s;
        const QString prop = u"proposed"_s;
        // acting is false, so the player has no part in this scene and 再開 is the one button left.
        // It depends on canReopen, as the next row shows.
        QTest::newRow("waiting for the other's solo scene") << true << neg << false << kWhiteSolo
                                                            << EgButtonFlags146{} << QStringList{"再開"};
        QTest::newRow("waiting, no reopening") << false << neg << false << kWhiteSolo << EgButtonFlags146{}
                                               << QStringList{};
        // Once 完了 has been pressed in the joint scene, 訂正 takes its place; the other two labels
        // are the same as in joint marking.
        QTest::newRow("joint after 完了") << true << neg << true << kJoint
                                          << EgButtonFlags146{.calcWaiting = true}
                                          << QStringList{"訂正", "独自案作成", "再開"};
        // calcWaiting changes nothing in a solo scene: the labels equal those of own solo marking
        // below, where the flag is not set.
        QTest::newRow("solo after 完了 is marking still") << false << neg << true << kBlackSolo
                                                          << EgButtonFlags146{.calcWaiting = true}
                                                          << QStringList{"完了", "×印全消去"};
        QTest::newRow("joint marking") << true << neg << true << kJoint << EgButtonFlags146{}
                                       << QStringList{"完了", "独自案作成", "再開"};
        QTest::newRow("own solo marking") << false << neg << true << kWhiteSolo << EgButtonFlags146{}
                                          << QStringList{"完了", "×印全消去"};
        // Without calcMine the count is not the player's own, so there is nothing to press, not
        // even 再開 with canReopen true.
        QTest::newRow("count of the other") << true << calc << true << kJoint << EgButtonFlags146{}
                                            << QStringList{};
        // An own count in the joint scene offers four labels. calcCorrect takes 否認 away in the
        // next row, and the solo count has neither 否認 nor, with canReopen false, 再開.
        QTest::newRow("joint count") << true << calc << true << kJoint << EgButtonFlags146{.calcMine = true}
                                     << QStringList{"再開", "訂正", "提示", "否認"};
        QTest::newRow("corrected count") << true << calc << true << kJoint
                                         << EgButtonFlags146{.calcCorrect = true, .calcMine = true}
                                         << QStringList{"再開", "訂正", "提示"};
        QTest::newRow("solo count") << false << calc << true << kBlackSolo << EgButtonFlags146{.calcMine = true}
                                    << QStringList{"訂正", "提示"};
        // The proposer has nothing to answer, so the list is empty although canReopen is true.
        QTest::newRow("proposer") << true << prop << true << kJoint << EgButtonFlags146{.amProposer = true}
                                  << QStringList{};
        // Correcting brings the marking buttons of a solo scene into the joint scene, with 再開
        // after them.
        QTest::newRow("correcting") << true << prop << true << kJoint << EgButtonFlags146{.correcting = true}
                                    << QStringList{"完了", "×印全消去", "再開"};
        // 再開 comes first here but last in the marking rows, so its place depends on the state.
        QTest::newRow("to approve") << true << prop << true << kJoint << EgButtonFlags146{}
                                    << QStringList{"再開", "否認", "承認"};
        // With the assent given, the buttons are 否認 and 承認 as in the row above; 再開 is missing
        // because canReopen is false.
        QTest::newRow("assented") << false << prop << true << kWhiteSolo
                                  << EgButtonFlags146{.assentRequired = true, .assented = true}
                                  << QStringList{"否認", "承認"};
        // The assent has to come first: until it is given, 合意 and 不合意 stand in place of 否認 and 承認.
        QTest::newRow("to assent") << true << prop << true << kWhiteSolo
                                   << EgButtonFlags146{.assentRequired = true}
                                   << QStringList{"再開", "合意", "不合意"};
        // 再開 appears although canReopen is false, because in this state it is the answer to a
        // request and not an offer of the player's own.
        QTest::newRow("request to resume play") << false << u"reopen_request"_s << true << kJoint
                                                << EgButtonFlags146{} << QStringList{"再開", "拒否"};
        // A settled game gives no buttons even with canReopen, acting and calcMine set.
        QTest::newRow("settled") << true << u"settled"_s << true << kJoint << EgButtonFlags146{.calcMine = true}
                                 << QStringList{};
    }
    void buttons()
    {
        QFETCH(bool, canReopen);
        QFETCH(QString, egState);
        QFETCH(bool, acting);
        QFETCH(QString, scene);
        QFETCH(EgButtonFlags146, flags);
        QFETCH(QStringList, labels);
        QCOMPARE(game_view_parts::egButtons146(canReopen, egState, acting, scene, flags), labels);
    }

    void reopenEnabled_data()
    {
        QTest::addColumn<bool>("pressedOnce");
        QTest::addColumn<bool>("canReopen");
        QTest::addColumn<QString>("egState");
        QTest::addColumn<bool>("declined");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("offered") << false << true << u"negotiation"_s << false << false << true;
        QTest::newRow("not offered") << false << false << u"negotiation"_s << false << false << false;
        // One press is enough to turn the button off for good, even though canReopen still holds.
        QTest::newRow("pressed once") << true << true << u"negotiation"_s << false << false << false;
        // declined is ignored in the state proposed; in reopen_request the same flag turns the
        // button off, as a row below shows.
        QTest::newRow("declined elsewhere counts not") << false << true << u"proposed"_s << true << false << true;
        QTest::newRow("request") << false << true << u"reopen_request"_s << false << false << true;
        QTest::newRow("request declined") << false << true << u"reopen_request"_s << true << false << false;
        // queued turns the button off by itself, without declined, so a request that is already
        // being answered cannot be answered twice.
        QTest::newRow("request queued") << false << true << u"reopen_request"_s << false << true << false;
    }
    void reopenEnabled()
    {
        QFETCH(bool, pressedOnce);
        QFETCH(bool, canReopen);
        QFETCH(QString, egState);
        QFETCH(bool, declined);
        QFETCH(bool, queued);
        QFETCH(bool, enabled);
        QCOMPARE(game_view_parts::egReopenEnabled(pressedOnce, canReopen, egState, declined, queued), enabled);
    }

    void sideSwitch_data()
    {
        QTest::addColumn<bool>("correcting");
        QTest::addColumn<QString>("egState");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("proposer");  // 0: none
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("allowed");
        // 2 stands for white and 1 for black. During negotiation a solo scene lets its own side
        // switch: black is refused in white's scene and allowed in black's.
        QTest::newRow("white in white's scene") << false << u"negotiation"_s << 2 << 0 << kWhiteSolo << true;
        QTest::newRow("black in white's scene") << false << u"negotiation"_s << 1 << 0 << kWhiteSolo << false;
        QTest::newRow("black in black's scene") << false << u"negotiation"_s << 1 << 0 << kBlackSolo << true;
        // The joint scene is neither side's own, so black may not switch here.
        QTest::newRow("joint") << false << u"negotiation"_s << 1 << 0 << kJoint << false;
        // A correction in the state proposed opens the switch in the joint scene too, but for the
        // player who is not the proposer: own 1 with proposer 2 is allowed, own 2 with proposer 2
        // is not.
        QTest::newRow("corrector") << true << u"proposed"_s << 1 << 2 << kJoint << true;
        QTest::newRow("proposer while corrected") << true << u"proposed"_s << 2 << 2 << kJoint << false;
        // Without a known proposer it cannot be told who the corrector is, so the switch is
        // refused.
        QTest::newRow("correcting without proposer") << true << u"proposed"_s << 1 << 0 << kJoint << false;
        QTest::newRow("proposed, no correction") << false << u"proposed"_s << 1 << 2 << kJoint << false;
        // White is in white's own scene and is not the proposer of what is being corrected, yet
        // the state calculated refuses.
        QTest::newRow("calculated") << true << u"calculated"_s << 2 << 1 << kWhiteSolo << false;
    }
    void sideSwitch()
    {
        QFETCH(bool, correcting);
        QFETCH(QString, egState);
        QFETCH(int, own);
        QFETCH(int, proposer);
        QFETCH(QString, scene);
        QFETCH(bool, allowed);
        // 0 means no proposer in the table only; the function gets nullopt for it.
        const std::optional<int> by = proposer == 0 ? std::nullopt : std::optional(proposer);
        QCOMPARE(game_view_parts::egSideSwitchAllowed(correcting, egState, own, by, scene), allowed);
    }

    void idleKind_data()
    {
        QTest::addColumn<QString>("record");  // empty: none
        QTest::addColumn<QString>("kind");
        QTest::newRow("none") << QString() << u"none"_s;
        // The Japanese and the English spellings of a reason lead to the same kind.
        QTest::newRow("両負け") << uR"({"reason":"両負け"})"_s << u"both_lose"_s;
        // A known reason is taken before the winner, so the winner black has no effect here.
        QTest::newRow("both_lose") << uR"({"reason":"both_lose","winner":"black"})"_s << u"both_lose"_s;
        QTest::newRow("double_loss") << uR"({"reason":"double_loss"})"_s << u"both_lose"_s;
        QTest::newRow("無勝負") << uR"({"reason":"無勝負"})"_s << u"no_result"_s;
        QTest::newRow("no_result") << uR"({"reason":"no_result"})"_s << u"no_result"_s;
        QTest::newRow("勝敗預かり") << uR"({"reason":"勝敗預かり"})"_s << u"held"_s;
        QTest::newRow("held") << uR"({"reason":"held"})"_s << u"held"_s;
        // The kind names the loser, so a win for white gives lose_black. no_plan is not a reason
        // with a kind of its own, so the winner decides.
        QTest::newRow("white wins") << uR"({"reason":"no_plan","winner":"white"})"_s << u"lose_black"_s;
        QTest::newRow("black wins") << uR"({"winner":"black","by_no_plan":true})"_s << u"lose_white"_s;
        QTest::newRow("other winner") << uR"({"winner":"draw"})"_s << u"none"_s;
        // A reason that is not text is passed over as if it were missing, and the winner is used.
        QTest::newRow("reason not a text") << uR"({"reason":{"x":1},"winner":"white"})"_s << u"lose_black"_s;
        // This parses to a JSON string and not to an object, so it gives none, although the same
        // word as a reason gives held.
        QTest::newRow("not a map") << uR"("held")"_s << u"none"_s;
        QTest::newRow("empty") << u"{}"_s << u"none"_s;
    }
    void idleKind()
    {
        QFETCH(QString, record);
        QFETCH(QString, kind);
        const Json value = record.isEmpty() ? Json() : kvjson::parse(record);
        // A null pointer stands for no record, a case apart from the empty object in the last row;
        // both give none.
        QCOMPARE(game_view_parts::egIdleKind(record.isEmpty() ? nullptr : &value), kind);
    }

    void stoppedJoint_data()
    {
        QTest::addColumn<QList<int>>("pressed");
        QTest::addColumn<QList<int>>("dead");
        QTest::addColumn<QString>("egState");
        QTest::addColumn<QList<int>>("inserted");
        QTest::addColumn<bool>("relayRec");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("shown");
        // Gives the empty lists the exact type of their columns, since QTest checks the type of a
        // value streamed into a row at run time.
        const QList<int> none;
        // The only row that answers true. The rows after it change a single input each, so every
        // condition is shown to turn the answer off by itself.
        QTest::newRow("just stopped") << none << none << u"negotiation"_s << none << false << kJoint << true;
        QTest::newRow("a 完了") << QList<int>{1} << none << u"negotiation"_s << none << false << kJoint << false;
        QTest::newRow("a dead stone") << none << QList<int>{4} << u"negotiation"_s << none << false << kJoint
                                      << false;
        QTest::newRow("a teire") << none << none << u"negotiation"_s << QList<int>{4} << false << kJoint << false;
        QTest::newRow("relay") << none << none << u"negotiation"_s << none << true << kJoint << false;
        QTest::newRow("solo") << none << none << u"negotiation"_s << none << false << kWhiteSolo << false;
        QTest::newRow("counted") << none << none << u"calculated"_s << none << false << kJoint << false;
    }
    void stoppedJoint()
    {
        QFETCH(QList<int>, pressed);
        QFETCH(QList<int>, dead);
        QFETCH(QString, egState);
        QFETCH(QList<int>, inserted);
        QFETCH(bool, relayRec);
        QFETCH(QString, scene);
        QFETCH(bool, shown);
        QCOMPARE(game_view_parts::egShowStoppedJoint(pressed, dead, egState, inserted, relayRec, scene), shown);
    }
};

KORVANE_TEST(TestGameViewEndgame)
#include "test_game_view_endgame.moc"
