/*
 * Runs table tests over functions that decide, from an endgame record and a side (1 for black, 2
 * for white), which buttons, actions, board taps and guidance apply. A slot ending in _data fills
 * the rows, and Qt Test runs the slot of the same name without that ending once per row. Rows
 * write the record as JSON, which eg() parses into the snapshot that the functions take. No state
 * passes between rows, and no client or server is involved.
 */
#include "net/game/rec_eg_logic.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The recorder's endgame rules, each case an endgame record as the server sends it.
class TestRecEgLogic : public QObject {
    Q_OBJECT

    static EndgameSnapshot eg(const QString& json)
    {
        // Fields left out of a row take default values, so a row gives just what matters to it.
        // "{}" is accepted, and a record without eg_state counts as "negotiation", as the key in
        // autoKey shows.
        const std::optional<EndgameSnapshot> s = EndgameSnapshot::fromJson(Json::parse(json.toStdString()));
        // An unreadable record is a mistake in the row, not in the rule under test. qFatal ends
        // the process, so an empty optional is not dereferenced below.
        if (!s)
            qFatal("unreadable endgame in a test row");
        return *s;
    }

private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<QString>("labels");  // label+ enabled, label- disabled
        // Left without braces so that a row can append more fields before it closes the object.
        const QString joint = uR"("scene":"共同終局案作成")"_s;
        QTest::newRow("joint, nobody pressed") << "{" + joint + "}" << 1 << "完了+ 独自案作成+";
        QTest::newRow("joint, reopen offered") << "{" + joint + R"(,"can_reopen":true})" << 1
                                               << "完了+ 独自案作成+ 再開+";
        // Once black has pressed 完了, 訂正 takes its place, and the other buttons stay visible but
        // disabled.
        QTest::newRow("joint, black waiting") << "{" + joint + R"(,"calc_pressed":[1],"can_reopen":true})" << 1
                                              << "訂正+ 独自案作成- 再開-";
        // calc_pressed lists the sides that have pressed. It holds black alone here, so white
        // still gets the buttons of an untouched scene.
        QTest::newRow("joint, white after black") << "{" + joint + R"(,"calc_pressed":[1]})" << 2 << "完了+ 独自案作成+";
        QTest::newRow("black's own scene, black") << R"({"scene":"黒方独自終局案作成"})" << 1 << "完了+ ×印全消去+";
        QTest::newRow("black's own scene, white") << R"({"scene":"黒方独自終局案作成","can_reopen":true})" << 2
                                                  << "再開+";
        QTest::newRow("calculated, joint, mine")
            << R"({"eg_state":"calculated","scene":"共同終局案作成","can_reopen":true})" << 1 << "再開+ 訂正+ 提示+ 否認+";
        // With calc_correct set, the calculation belongs to the side in calc_by. White may revise
        // or present it, while black gets no button in the next row.
        QTest::newRow("calculated, corrected by white, white")
            << R"({"eg_state":"calculated","scene":"共同終局案作成","calc_by":2,"calc_correct":true})" << 2
            << "訂正+ 提示+";
        QTest::newRow("calculated, corrected by white, black")
            << R"({"eg_state":"calculated","calc_by":2,"calc_correct":true})" << 1 << "";
        QTest::newRow("calculated, white's own scene, black")
            << R"({"eg_state":"calculated","scene":"白方独自終局案作成"})" << 1 << "";
        QTest::newRow("proposed, proposer") << R"({"eg_state":"proposed","proposer":1})" << 1 << "";
        QTest::newRow("proposed, answering") << R"({"eg_state":"proposed","proposer":1})" << 2 << "否認+ 承認+";
        // correcting takes the answering side back to editing, so 否認 and 承認 give way to the
        // buttons of an own scene.
        QTest::newRow("proposed, correcting") << R"({"eg_state":"proposed","proposer":1,"correcting":true})" << 2
                                              << "完了+ ×印全消去+";
        // Assent comes first: 合意 and 不合意 are offered until assented is set, and after that 否認 and
        // 承認 as for a plain proposal.
        QTest::newRow("proposed, assent awaited")
            << R"({"eg_state":"proposed","proposer":1,"assent_required":true})" << 2 << "合意+ 不合意+";
        QTest::newRow("proposed, assented") << R"({"eg_state":"proposed","proposer":1,"assent_required":true,"assented":true})"
                                            << 2 << "否認+ 承認+";
        QTest::newRow("reopen request") << R"({"eg_state":"reopen_request","can_reopen":true})" << 1 << "再開+ 拒否+";
        // A side listed in declined still sees both buttons but can press neither.
        QTest::newRow("reopen request, declined")
            << R"({"eg_state":"reopen_request","can_reopen":true,"declined":[1]})" << 1 << "再開- 拒否-";
        QTest::newRow("settled") << R"({"eg_state":"settled","can_reopen":true})" << 1 << "";
        // A state that the rules do not know gives no buttons, even with can_reopen set.
        QTest::newRow("unknown state") << R"({"eg_state":"mystery","can_reopen":true})" << 1 << "";
    }
    void labels()
    {
        QFETCH(QString, endgame);
        QFETCH(int, actAs);
        QFETCH(QString, labels);
        const EndgameSnapshot e = eg(endgame);
        QStringList got;
        // Checks two functions together: recEgLabels gives the buttons and recEgPress tells
        // whether each can be pressed. Black waiting in the joint scene gives "訂正+ 独自案作成- 再開-".
        // The order of the labels is part of the comparison.
        for (const QString& label : rec_logic_324::recEgLabels(e, actAs))
            got << label + (rec_logic_324::recEgPress(label, e, actAs).enabled ? u"+"_s : u"-"_s);
        QCOMPARE(got.join(u' '), labels);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("action");
        QTest::newRow("完了") << "{}" << "完了" << "propose";
        // A label alone does not fix the action. 完了 gives propose, but correct while correcting is
        // set. 否認 gives deny_calc on a calculation and start_correct on a proposal, where 不合意 has
        // the same effect.
        QTest::newRow("完了 correcting") << R"({"eg_state":"proposed","correcting":true})" << "完了" << "correct";
        QTest::newRow("否認 calculated") << R"({"eg_state":"calculated"})" << "否認" << "deny_calc";
        QTest::newRow("否認 proposed") << R"({"eg_state":"proposed"})" << "否認" << "start_correct";
        QTest::newRow("不合意") << R"({"eg_state":"proposed"})" << "不合意" << "start_correct";
        QTest::newRow("承認") << R"({"eg_state":"proposed"})" << "承認" << "admit";
        QTest::newRow("合意") << R"({"eg_state":"proposed"})" << "合意" << "assent";
        QTest::newRow("提示") << R"({"eg_state":"calculated"})" << "提示" << "confirm";
        QTest::newRow("×印全消去") << "{}" << "×印全消去" << "erase_dead";
        QTest::newRow("訂正") << "{}" << "訂正" << "revise";
        QTest::newRow("独自案作成") << "{}" << "独自案作成" << "solo_start";
        QTest::newRow("拒否") << "{}" << "拒否" << "decline_reopen";
    }
    void actions()
    {
        QFETCH(QString, endgame);
        QFETCH(QString, label);
        QFETCH(QString, action);
        // Asks recEgPress directly, whether or not recEgLabels would offer the label for this
        // record. The enabled flag is left to labels().
        QCOMPARE(rec_logic_324::recEgPress(label, eg(endgame), 1).action, action);
    }

    void autoSide_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<QList<int>>("actors");
        QTest::addColumn<int>("side");  // 0 for none
        // With one side pressed in the joint scene, the other side is picked whatever the actors
        // are: pressed [1] gives 2 although the actors list holds black alone.
        QTest::newRow("black pressed in joint") << R"({"scene":"共同終局案作成","calc_pressed":[1]})" << QList<int>{1}
                                                << 2;
        QTest::newRow("white pressed in joint") << R"({"scene":"共同終局案作成","calc_pressed":[2]})" << QList<int>{} << 1;
        // Once both have pressed, the actors decide. Repeats count as one side, so {2, 2} gives 2,
        // while {1, 2} and an empty list name no single side and give 0.
        QTest::newRow("both pressed, actors white") << R"({"scene":"共同終局案作成","calc_pressed":[1,2]})"
                                                    << QList<int>{2, 2} << 2;
        QTest::newRow("actors both") << R"({"scene":"共同終局案作成"})" << QList<int>{1, 2} << 0;
        QTest::newRow("actors none") << R"({"eg_state":"proposed"})" << QList<int>{} << 0;
        QTest::newRow("actors black") << R"({"eg_state":"proposed"})" << QList<int>{1} << 1;
    }
    void autoSide()
    {
        QFETCH(QString, endgame);
        QFETCH(QList<int>, actors);
        QFETCH(int, side);
        QCOMPARE(rec_logic_324::recAutoAs(eg(endgame), actors).value_or(0), side);
    }

    void autoKey()
    {
        using rec_logic_324::recAutoKey;
        // The parts are joined with "|" in a fixed order, and lists inside a part with their own
        // separator: the window key ["a","b"] becomes a/b and the pressed sides [1,2] become 1,2.
        QCOMPARE(recAutoKey(eg(R"({"scene":"共同終局案作成","calc_pressed":[1,2],"window_key":["a","b"]})")),
                 u"negotiation|共同終局案作成|a/b|1,2|0|false|false"_s);
        // The records differ in assented alone, so the key has to include it; otherwise a proposal
        // would have the same key before and after assent.
        QVERIFY(recAutoKey(eg(R"({"eg_state":"proposed","proposer":1})"))
                != recAutoKey(eg(R"({"eg_state":"proposed","proposer":1,"assented":true})")));
    }

    void taps_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<bool>("ownSide");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("stone");
        QTest::addColumn<QString>("outcome");  // action/own, a hint, or "-" for nothing
        const QString joint = uR"("scene":"共同終局案作成")"_s;
        // The point decides the action: a stone gives dead and an empty point gives teire.
        QTest::newRow("joint, stone") << "{" + joint + "}" << 1 << true << false << true << "dead/true";
        QTest::newRow("joint, empty") << "{" + joint + "}" << 1 << true << false << false << "teire/true";
        QTest::newRow("joint, right") << "{" + joint + "}" << 1 << true << true << true
                                      << "共同終局案作成では右クリックは使えない（取り消しは同じ所を再クリック）。";
        QTest::newRow("joint, pressed") << "{" + joint + R"(,"calc_pressed":[1]})" << 1 << true << false << true
                                        << "「完了」済み。［訂正］で終局案作成に戻ってから操作する。";
        // A right click in an own scene inverts ownSide: true becomes dead/false here, and false
        // becomes teire/true in the next row. In the joint scene the right click is refused with a
        // hint.
        QTest::newRow("own scene, right") << R"({"scene":"黒方独自終局案作成"})" << 1 << true << true << true
                                          << "dead/false";
        QTest::newRow("own scene, 相手方 right") << R"({"scene":"黒方独自終局案作成"})" << 1 << false << true << false
                                                  << "teire/true";
        QTest::newRow("proposed, answering") << R"({"eg_state":"proposed","proposer":1})" << 2 << true << false
                                             << true << "認否中は盤上クリックはできない（「承認」か「否認」）。";
        // correcting opens the board to the answering side. The proposer still gets the refusal
        // hint, as the next row shows.
        QTest::newRow("proposed, correcting") << R"({"eg_state":"proposed","proposer":1,"correcting":true})" << 2
                                              << true << false << true << "dead/true";
        QTest::newRow("proposed, proposer correcting")
            << R"({"eg_state":"proposed","proposer":1,"correcting":true})" << 1 << true << false << true
            << "認否中は盤上クリックはできない（「承認」か「否認」）。";
        QTest::newRow("calculated") << R"({"eg_state":"calculated"})" << 1 << true << false << true
                                    << "［訂正］で終局案作成に戻ってから操作する。";
        QTest::newRow("settled") << R"({"eg_state":"settled"})" << 1 << true << false << true << "-";
    }
    void taps()
    {
        QFETCH(QString, endgame);
        QFETCH(int, actAs);
        QFETCH(bool, ownSide);
        QFETCH(bool, right);
        QFETCH(bool, stone);
        QFETCH(QString, outcome);
        const std::optional<rec_logic_324::RecNegTap> tap =
            rec_logic_324::recNegTap(eg(endgame), actAs, ownSide, right, stone);
        // Folds three outcomes into one string. The empty result has to be tested first, because
        // the later branches dereference tap. A tap without an action is a refusal and is compared
        // by its hint.
        const QString got = !tap               ? u"-"_s
            : tap->action.isEmpty()            ? tap->hint
                                               : tap->action + u"/"_s + (tap->own ? u"true"_s : u"false"_s);
        QCOMPARE(got, outcome);
    }

    void guide_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<QString>("guide");
        QTest::newRow("joint, white acting") << R"({"scene":"共同終局案作成"})" << 2
                                             << "白の終局案作成。黒石の「死に石」指定と、白の駄目詰め、手入れを行い、「完了」ボタンを押す。";
        // The guide addresses the side that still has to press, not actAs: black is acting but has
        // pressed, so the text is white's.
        QTest::newRow("joint, black pressed")
            << R"({"scene":"共同終局案作成","calc_pressed":[1]})" << 1
            << "白の終局案作成。黒石の「死に石」指定と、白の駄目詰め、手入れを行い、「完了」ボタンを押す。";
        QTest::newRow("white's own scene") << R"({"scene":"白方独自終局案作成"})" << 1
                                           << "白の独自終局案作成。黒石の「死に石」指定と、白の駄目詰め、手入れを行い、「完了」ボタンを押す。";
        // The side named first comes from calc_by, so it reads 白方 although black is acting. The
        // winner and reason in calc become 黒中押勝.
        QTest::newRow("calculated by white")
            << R"({"eg_state":"calculated","calc_by":2,"calc_correct":true,"calc":{"winner":"black","reason":"resign"}})"
            << 1 << "白方。黒中押勝。よければ「提示」、違っていれば「訂正」ボタンを押す。";
        // The scene names the side here. Without calc the result text is empty, so the two full
        // stops stand next to each other.
        QTest::newRow("calculated in black's scene") << R"({"eg_state":"calculated","scene":"黒方独自終局案作成"})" << 2
                                                     << "黒方。。よければ「提示」、違っていれば「訂正」ボタンを押す。";
        // For a proposal the opening names the acting side, and the middle names the proposer and
        // the proposed result.
        QTest::newRow("proposed by black")
            << R"({"eg_state":"proposed","proposer":1,"proposal":{"winner":"white","reason":"resign"}})" << 2
            << "白方。黒の提示＝白中押勝。「承認」か「否認」。";
        QTest::newRow("proposed by white, assent")
            << R"({"eg_state":"proposed","proposer":2,"assent_required":true,"proposal":{"winner":"white","reason":"resign"}})"
            << 1 << "黒方。白の提示＝白中押勝。「合意」か「不合意」。";
        QTest::newRow("proposed, correcting") << R"({"eg_state":"proposed","proposer":2,"correcting":true})" << 1
                                              << "黒の修正案作成。死に石と駄目詰めを直し、「完了」ボタンを押す。";
        QTest::newRow("reopen request") << R"({"eg_state":"reopen_request"})" << 2
                                        << "白方。対局再開の要請。「再開」か「拒否」。";
        QTest::newRow("reopen declined") << R"({"eg_state":"reopen_request","declined":[2]})" << 2
                                         << "白方。「拒否」済み。黒の立場で「再開」か「拒否」。";
        QTest::newRow("settled") << R"({"eg_state":"settled"})" << 1 << "終局処理で結果が定まった。";
        QTest::newRow("unknown") << R"({"eg_state":"mystery"})" << 1 << "";
    }
    void guide()
    {
        QFETCH(QString, endgame);
        QFETCH(int, actAs);
        QFETCH(QString, guide);
        QCOMPARE(rec_logic_324::recEgGuide(eg(endgame), actAs), guide);
    }

    void dameLines_data()
    {
        QTest::addColumn<QString>("endgame");
        QTest::addColumn<int>("actAs");
        QTest::addColumn<QString>("button");  // empty for no line
        // The warning needs a dame count above 0 and a side that can act on it. A calculation
        // takes the count from calc and a proposal from proposal_view. The text names the button
        // to press but not the count.
        QTest::newRow("calculated, mine") << R"({"eg_state":"calculated","calc":{"dame_left":2}})" << 1 << "訂正";
        QTest::newRow("calculated, none left") << R"({"eg_state":"calculated","calc":{"dame_left":0}})" << 1 << "";
        QTest::newRow("calculated, not mine")
            << R"({"eg_state":"calculated","calc_by":2,"calc_correct":true,"calc":{"dame_left":2}})" << 1 << "";
        QTest::newRow("proposed, answering") << R"({"eg_state":"proposed","proposer":1,"proposal_view":{"dame_left":3}})"
                                             << 2 << "否認";
        QTest::newRow("proposed, proposer") << R"({"eg_state":"proposed","proposer":1,"proposal_view":{"dame_left":3}})"
                                            << 1 << "";
        // While assent is awaited, 否認 is not among the offered buttons, so no line tells the user
        // to press it.
        QTest::newRow("proposed, assent awaited")
            << R"({"eg_state":"proposed","proposer":1,"assent_required":true,"proposal_view":{"dame_left":3}})" << 2
            << "";
    }
    void dameLines()
    {
        QFETCH(QString, endgame);
        QFETCH(int, actAs);
        QFETCH(QString, button);
        // Expects one whole line or an empty list, not a list holding an empty string. The button
        // name is the part that varies between rows.
        const QStringList want = button.isEmpty()
            ? QStringList{}
            : QStringList{u"駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、"_s + button
                          + u"ボタンを押して駄目詰めを行ってください。"_s};
        QCOMPARE(rec_logic_324::recEgDameLines(eg(endgame), actAs), want);
    }

    void noAction()
    {
        // The message names the acting side first and then the opposite side to switch to, so 1
        // and 2 give mirrored texts.
        QCOMPARE(rec_logic_324::recEgNoAction(1), u"黒の立場では押すものなし（白の立場へ切り替える）。"_s);
        QCOMPARE(rec_logic_324::recEgNoAction(2), u"白の立場では押すものなし（黒の立場へ切り替える）。"_s);
    }
};

KORVANE_TEST(TestRecEgLogic)
#include "test_rec_eg_logic.moc"
