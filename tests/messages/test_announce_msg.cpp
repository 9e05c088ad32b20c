/*
 * Checks the countdown sentences of AnnounceMsg, mostly at the values where the wording changes.
 * The tables hold plain numbers, and the test slots make the call.
 */
#include "messages/announce_msg.h"
#include "support/test_registry.h"

#include <QTest>

class TestAnnounceMsg : public QObject {
    Q_OBJECT
private slots:
    void thinkCount_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("9") << 9 << "考慮時間、あと9回です。";
        QTest::newRow("1") << 1 << "考慮時間、あと1回です。";
        QTest::newRow("12") << 12 << "考慮時間、あと12回です。";
        // Zero and below share the closing sentence, so a negative count is never printed.
        QTest::newRow("0") << 0 << "最後の考慮時間です。残りはありません。";
        QTest::newRow("-1") << -1 << "最後の考慮時間です。残りはありません。";
    }
    void thinkCount()
    {
        QFETCH(int, n);
        QFETCH(QString, sentence);
        QCOMPARE(AnnounceMsg::thinkCount(n), sentence);
    }

    void timeLeftSec_data()
    {
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("0") << 0 << "時間です。";
        QTest::newRow("-3") << -3 << "時間です。";
        QTest::newRow("1") << 1 << "残り1秒です。";
        QTest::newRow("30") << 30 << "残り30秒です。";
        QTest::newRow("59") << 59 << "残り59秒です。";
        // Minutes are used only for whole multiples of 60: 120 reads as 2 minutes and 600 as 10,
        // while 90 and 601 stay in seconds. Zero or less means time is up.
        QTest::newRow("60") << 60 << "残り1分です。";
        QTest::newRow("90") << 90 << "残り90秒です。";
        QTest::newRow("120") << 120 << "残り2分です。";
        QTest::newRow("600") << 600 << "残り10分です。";
        QTest::newRow("601") << 601 << "残り601秒です。";
    }
    void timeLeftSec()
    {
        QFETCH(int, s);
        QFETCH(QString, sentence);
        QCOMPARE(AnnounceMsg::timeLeftSec(s), sentence);
    }
};

KORVANE_TEST(TestAnnounceMsg)
#include "test_announce_msg.moc"
