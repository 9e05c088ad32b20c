/*
 * Pins the sentences PlayMsg builds for resignations, time running out and lost connections.
 * sentences_data() stores each result beside its expected text, and sentences() compares them row
 * by row. The rows stream plain literals, which QTest turns into QString from UTF-8 to fit the
 * columns.
 */
#include "messages/play_msg.h"
#include "support/test_registry.h"

#include <QTest>

class TestPlayMsg : public QObject {
    Q_OBJECT
private slots:
    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The colour passed is the winner's, though the sentence consoles the loser. The flag
        // picks the wording: true gives 勝ち, false 中押勝.
        QTest::newRow("resignLose, kids") << PlayMsg::resignLose(true, "黒")
                                          << "この対局は黒の勝ちです。残念ですが、また頑張って下さい。";
        QTest::newRow("resignLose") << PlayMsg::resignLose(false, "白")
                                    << "この対局は白の中押勝です。残念ですが、また頑張って下さい。";
        // The flag also changes the verb, 投了しました against 投了されました. The congratulation starts on a
        // new line.
        QTest::newRow("resignResult, kids") << PlayMsg::resignResult(true, "太郎", "黒")
                                            << "太郎さんが投了しました。この対局は黒の勝ちです。\nおめでとうございます。";
        QTest::newRow("resignResult")
            << PlayMsg::resignResult(false, "花子", "白")
            << "花子さんが投了されました。この対局は白の中押勝です。\nおめでとうございます。";
        QTest::newRow("resignObserved, kids") << PlayMsg::resignObserved(true, "太郎", "白")
                                              << "太郎さんが投了しました。この対局は白の勝ちです。";
        QTest::newRow("resignObserved") << PlayMsg::resignObserved(false, "黒", "白")
                                        << "黒さんが投了されました。この対局は白の中押勝です。";
        QTest::newRow("timeoutObserved") << PlayMsg::timeoutObserved("黒")
                                         << "対局時間が超過しましたので、この対局は黒方の時間切れ勝ちです。";
        // The name is followed by a half-width space here, and the five minutes are fixed text,
        // not an argument.
        QTest::newRow("lineLostOpp")
            << PlayMsg::lineLostOpp("taro")
            << "taro さんの回線が切れました。回線切れカウントは通算5分ですが、時間超過は回線切れ負けになります。";
        QTest::newRow("lineLostPregame") << PlayMsg::lineLostPregame("花子")
                                         << "花子 さんの回線が切れました。お戻りをお待ち下さい。";
    }
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

KORVANE_TEST(TestPlayMsg)
#include "test_play_msg.moc"
