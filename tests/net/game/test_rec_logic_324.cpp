/*
 * Tests the recorder's rules as plain calls and values, with no server or connection. The clock
 * texts, the replaced-recorder test and the dialog's start run from data tables, where each row is
 * one case; the rules for the ways to finish are checked in a single pass over their list. The
 * form tests build a game state from a few JSON fields, start a form on it, then set its members
 * directly and read what it answers.
 */
#include "net/game/rec_finish_form.h"
#include "net/game/rec_logic_324.h"
#include "support/game_state_json.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The recorder's rules: clock texts, the finish dialog's ways and its start, and the
// replaced-recorder test.
class TestRecLogic324 : public QObject {
    Q_OBJECT
private slots:
    void clockText_data()
    {
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<QString>("text");
        // Time at or below zero gives the same words as zero, so a negative count never shows as a
        // number.
        QTest::newRow("below zero") << qint64(-30) << "秒読み";
        QTest::newRow("zero") << qint64(0) << "秒読み";
        QTest::newRow("one second") << qint64(1) << "1秒";
        QTest::newRow("59 seconds") << qint64(59) << "59秒";
        QTest::newRow("a minute") << qint64(60) << "1分0秒";
        QTest::newRow("61 seconds") << qint64(61) << "1分1秒";
        QTest::newRow("just under an hour") << qint64(3599) << "59分59秒";
        QTest::newRow("an hour") << qint64(3600) << "1時間0分0秒";
        // 10805 seconds: once there are hours, the minutes are written even when they are 0.
        QTest::newRow("hours") << qint64(3 * 3600 + 5) << "3時間0分5秒";
    }
    void clockText()
    {
        QFETCH(qint64, secs);
        QFETCH(QString, text);
        QCOMPARE(rec_logic_324::recClockText(secs), text);
    }

    void finishRules()
    {
        using namespace rec_logic_324;
        // The lists keep the order in which recFinishKeys() gives the ways, and the comparisons
        // below include that order, so reordering the ways fails here too.
        QStringList keys;
        QStringList winners;
        QStringList turnLosses;
        for (const RecFinishKey& way : recFinishKeys()) {
            keys << way.key;
            if (recFinishNeedsWinner(way.key))
                winners << way.key;
            if (recFinishTurnLoss(way.key))
                turnLosses << way.key;
        }
        QCOMPARE(keys, QStringList({"resign", "timeout", "abstain", "judge", "noshow", "both_lose", "no_result", "held"}));
        QCOMPARE(winners, QStringList({"resign", "timeout", "abstain", "judge", "noshow"}));
        QCOMPARE(turnLosses, QStringList({"resign", "timeout"}));
        // A score is no way of this dialog: it is unknown, and an unknown key asks for no winner.
        QVERIFY(!recFinishKnown(u"score"_s));
        QVERIFY(!recFinishNeedsWinner(u"score"_s));

        QCOMPARE(recFinishDefault(u"negotiation"_s), u"judge"_s);
        QCOMPARE(recFinishDefault(u"pregame"_s), u"noshow"_s);
        QCOMPARE(recFinishDefault(u"playing"_s), u"resign"_s);
        // A state with no default of its own falls to the same way as play.
        QCOMPARE(recFinishDefault(u"finished"_s), u"resign"_s);
        // A reason as a result carries it is turned back into the dialog's key. One that is
        // already a key, or that matches none, comes back unchanged.
        QCOMPARE(recHowOfReason(u"棄権"_s), u"abstain"_s);
        QCOMPARE(recHowOfReason(u"審査役会裁定"_s), u"judge"_s);
        QCOMPARE(recHowOfReason(u"resign"_s), u"resign"_s);
        QCOMPARE(recHowOfReason(u"中押し"_s), u"中押し"_s);
    }

    void recorderChanged_data()
    {
        QTest::addColumn<QString>("code");  // "-": none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        // The code alone decides here, as the text does not hold the words looked for.
        QTest::newRow("the code") << "rec_changed" << "ほかの方が記録しています。" << true;
        QTest::newRow("the text") << "-" << "記録係が替わったため、入力できません。" << true;
        // A different code does not rule out the match by text.
        QTest::newRow("the text after another code") << "refused" << "記録係が替わった。" << true;
        QTest::newRow("a refusal") << "refused" << "そこには打てません。" << false;
        // The words count only at the start of the text; here a bracket stands before them.
        QTest::newRow("the words later in the text") << "-" << "（記録係が替わった）" << false;
    }
    void recorderChanged()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        // A missing code goes in as nullopt, not as the text "-".
        const std::optional<QString> sent = code == u"-"_s ? std::nullopt : std::optional(code);
        QCOMPARE(rec_logic_324::recChangedError332(sent, text), changed);
    }

    // The finish dialog's start and what it lets the recorder choose.
    void finishForm_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("redo");    // a pending result map, or "-"
        QTest::addColumn<QString>("choose");  // the way chosen afterwards, or "-"
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("resignRow");  // 中押勝（投了） and 時間切れ may be chosen
        QTest::addColumn<QString>("winner");  // answered, "-" for none
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("noteStart");
        QTest::newRow("before the start") << R"({"status":"pregame"})" << "-" << "-" << "noshow" << false << "black"
                                          << false << "開始の前は、投了・時間切れは選べない（不戦敗・棄権など）。";
        // The form starts on noshow; changing to both_lose leaves no winner to answer.
        QTest::newRow("before the start, both lose")
            << R"({"status":"pregame"})" << "-" << "both_lose" << "both_lose" << false << "-" << false << "開始の前は";
        // Turn 2 is white's, so white is the one who resigns and black is the fixed winner.
        QTest::newRow("white to move resigns")
            << R"({"status":"playing","turn":2})" << "-" << "-" << "resign" << true << "black" << true
            << "投了・時間切れで負けるのは手番の方だけ。";
        QTest::newRow("black to move runs out of time")
            << R"({"status":"playing","turn":1})" << "-" << "timeout" << "timeout" << true << "white" << true << "投了";
        QTest::newRow("after play stopped") << R"({"status":"negotiation"})" << "-" << "-" << "judge" << false
                                            << "black" << false << "対局停止のあとは、投了・時間切れは選べない。";
        // The pending result gives both the way and the winner, and an abstention leaves the
        // winner open to change.
        QTest::newRow("chosen again from an abstention")
            << R"({"status":"playing","turn":1})" << R"({"reason":"棄権","winner":"white"})" << "-" << "abstain"
            << true << "white" << false << "投了";
        // The way "score" is not known, so the form starts on resign. White wins here because
        // black is to move, which fixes the winner.
        QTest::newRow("chosen again from a score keeps the default")
            << R"({"status":"playing","turn":1})" << R"({"reason":"score","winner":"white","margin":2.5})" << "-"
            << "resign" << true << "white" << true << "投了";
        QTest::newRow("chosen again from no result")
            << R"({"status":"playing"})" << R"({"reason":"no_result"})" << "-" << "no_result" << true << "-" << false
            << "投了";
    }
    void finishForm()
    {
        QFETCH(QString, state);
        QFETCH(QString, redo);
        QFETCH(QString, choose);
        QFETCH(QString, key);
        QFETCH(bool, resignRow);
        QFETCH(QString, winner);
        QFETCH(bool, fixed);
        QFETCH(QString, noteStart);
        const std::optional<GameState> s = stateWithFields(state);
        QVERIFY(s);
        // The "-" rows are parsed as well, but the form then gets nullptr, which stands for no
        // pending result.
        const Json redoMap = kvjson::parse(redo);
        RecFinishForm form = RecFinishForm::start(*s, redo == u"-"_s ? nullptr : &redoMap);
        // Set after the start, so the checks below show that the answers follow the current key.
        if (choose != u"-"_s)
            form.key = choose;
        QCOMPARE(form.key, key);
        QCOMPARE(form.rowEnabled(u"resign"_s), resignRow);
        QCOMPARE(form.rowEnabled(u"timeout"_s), resignRow);
        QVERIFY(form.rowEnabled(u"noshow"_s));
        QCOMPARE(form.answerWinner().value_or(u"-"_s), winner);
        QCOMPARE(form.winnerShown(), winner != u"-"_s);
        QCOMPARE(form.winnerFixed(), fixed);
        QVERIFY2(form.note().startsWith(noteStart), qPrintable(form.note()));
        // The closing line about wins by score is the same in each row, whatever the state.
        QVERIFY(form.note().endsWith(u"\n目数勝ち・持碁は、両者連続パスのあとの終局処理で決まる。"_s));
    }

    // A fixed winner does not take the member's choice; it comes back with another way.
    void fixedWinnerKeepsTheChoice()
    {
        const std::optional<GameState> s = stateWithFields(uR"({"status":"playing","turn":2})"_s);
        RecFinishForm form = RecFinishForm::start(*s);
        form.key = u"abstain"_s;
        // White is chosen while the way leaves it open. Under resign the turn decides and the
        // answer is black, yet form.winner still holds white for the return to abstain.
        form.winner = u"white"_s;
        form.key = u"resign"_s;
        QCOMPARE(form.answerWinner(), u"black"_s);
        form.key = u"abstain"_s;
        QCOMPARE(form.answerWinner(), u"white"_s);
    }
};

KORVANE_TEST(TestRecLogic324)
#include "test_rec_logic_324.moc"
