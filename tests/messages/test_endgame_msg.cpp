#include "messages/endgame_msg.h"
#include "support/test_registry.h"

#include <QTest>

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
        QTest::newRow("noPlanResult") << EndgameMsg::noPlanResult("白", "黒")
                                      << "この対局は、承認した終局案の無い白方の負け（黒の勝ち）です。";
        QTest::newRow("reopenedTurnObs") << EndgameMsg::reopenedTurnObs("白") << "対局が再開されました。\n白方の手番です。";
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
