/*
 * Checks the wording and the time limits of confirmations during a game, and the texts around
 * extra time in a lesson. confirmAsk gives the question and its seconds for an action, and
 * confirmHoldCapMs turns those seconds into a cap in milliseconds. The lesson helpers stand apart:
 * one turns a JSON answer into a status text, the other decides whether the low-time warning is
 * on. No case prepares anything for another.
 */
#include "support/test_registry.h"
#include "util/game/confirm_actions.h"
#include "util/json/json.h"

#include <QTest>

#include <climits>

using namespace Qt::StringLiterals;
using confirm_actions::ConfirmAction;

Q_DECLARE_METATYPE(ConfirmAction)

class TestConfirmActions : public QObject {
    Q_OBJECT
private slots:
    void asks_data()
    {
        QTest::addColumn<ConfirmAction>("action");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<qint64>("capMs");
        // The cap is the seconds plus half a second: 10 s gives 10 * 1000 + 500 = 10'500 ms.
        QTest::newRow("resign") << ConfirmAction::resign << 10 << u"投了になります。よろしいですか？"_s << false << qint64(10'500);
        // Of the actions listed here, this is the one whose question goes at the top.
        QTest::newRow("pass") << ConfirmAction::pass << 10 << u"着手パスになります。よろしいですか？"_s << true << qint64(10'500);
        QTest::newRow("arbitration") << ConfirmAction::arbitration << 30
                                     << u"当対局が終了し、勝敗は審査役会の裁定になりますが、理由が認められない場合は負けまたはペナルティが課されます。よろしいですか？"_s << false << qint64(30'500);
        QTest::newRow("no-result offer") << ConfirmAction::noResultOffer << 30 << u"無勝負を申し出ます。よろしいですか？"_s << false
                                         << qint64(30'500);
        QTest::newRow("no-result answer") << ConfirmAction::noResultAnswer << 30
                                          << u"相手方から無勝負の申し出がありました。同意しますか？（同意しない場合は対局を続けます）"_s << false << qint64(30'500);
        QTest::newRow("lesson extension") << ConfirmAction::lessonExtend << 30
                                          << u"持時間を10分追加いたします。よろしゅうございますか。（ご登録のカードからお代を頂戴いたします）"_s << false << qint64(30'500);
    }
    void asks()
    {
        QFETCH(ConfirmAction, action);
        QFETCH(int, seconds);
        QFETCH(QString, question);
        QFETCH(bool, atTop);
        QFETCH(qint64, capMs);
        const confirm_actions::ConfirmAsk ask = confirm_actions::confirmAsk(action);
        QCOMPARE(ask.seconds, seconds);
        QCOMPARE(ask.question, question);
        QCOMPARE(ask.atTop, atTop);
        QCOMPARE(confirm_actions::confirmHoldCapMs(ask.seconds), capMs);
    }

    void holdCapAndSeconds()
    {
        QCOMPARE(confirm_actions::confirmHoldCapMs(0), qint64(500));
        // Negative seconds count as 0, so the cap stays at 500 ms; computed directly, -3 would
        // give -2'500.
        QCOMPARE(confirm_actions::confirmHoldCapMs(-3), qint64(500));
        // Opened 42.9 s into the turn: 42 whole seconds.
        QCOMPARE(confirm_actions::wholeSeconds(42'900), 42);
        // Part seconds are cut off and not rounded, so 999 ms is still 0 s.
        QCOMPARE(confirm_actions::wholeSeconds(999), 0);
        QCOMPARE(confirm_actions::wholeSeconds(-1500), 0);
        // 2^50 ms is about 1.1 * 10^12 s, far beyond the range of int, so the result stops at
        // INT_MAX and does not wrap.
        QCOMPARE(confirm_actions::wholeSeconds(qint64(1) << 50), INT_MAX);
    }

    void lessonExtendStatus_data()
    {
        QTest::addColumn<QString>("answer");  // empty: no answer
        QTest::addColumn<QString>("status");
        QTest::newRow("message") << uR"({"ok":true,"minutes":10,"amount":500,"message":"10分追加しました。"})"_s
                                 << u"10分追加しました。"_s;
        QTest::newRow("ok without message") << uR"({"ok":true,"minutes":10})"_s << u"＋10分"_s;
        // An empty message counts as a missing one. The answer has no minutes either, so the ＋10分
        // does not need that field.
        QTest::newRow("ok, empty message") << uR"({"ok":true,"message":""})"_s << u"＋10分"_s;
        QTest::newRow("error") << uR"({"ok":false,"error":"カードが登録されていません。"})"_s
                               << u"カードが登録されていません。"_s;
        // ok has to be the JSON value true. The number 1 counts as a refusal, so the error is
        // shown and the message is ignored.
        QTest::newRow("ok not exactly true") << uR"({"ok":1,"message":"x","error":"y"})"_s << u"y"_s;
        // A refusal without an error text gives the same sentence as no answer at all.
        QTest::newRow("refused without text") << uR"({"ok":false})"_s << u"持時間の追加ができませんでした。"_s;
        QTest::newRow("no answer") << QString() << u"持時間の追加ができませんでした。"_s;
    }
    void lessonExtendStatus()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        const Json value = answer.isEmpty() ? Json() : kvjson::parse(answer);
        // A null pointer stands for no answer. Otherwise the address of value is passed, which
        // stays alive until the call returns.
        QCOMPARE(confirm_actions::lessonExtendStatus(answer.isEmpty() ? nullptr : &value), status);
    }

    void lessonWarn_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("on");
        // The warning is on from 1 to 180 seconds, both ends included. At 0 the time is already
        // over, and without an offer it stays off even at 60.
        QTest::newRow("180 s") << true << 180 << true;
        QTest::newRow("1 s") << true << 1 << true;
        QTest::newRow("181 s") << true << 181 << false;
        QTest::newRow("out of time") << true << 0 << false;
        QTest::newRow("not offered") << false << 60 << false;
    }
    void lessonWarn()
    {
        QFETCH(bool, offered);
        QFETCH(int, left);
        QFETCH(bool, on);
        QCOMPARE(confirm_actions::lessonWarnOn(offered, left), on);
        QCOMPARE(confirm_actions::kLessonLowTime, u"残り時間が少なくなっております。［＋10分］で持時間を追加できます。"_s);
    }
};

KORVANE_TEST(TestConfirmActions)
#include "test_confirm_actions.moc"
