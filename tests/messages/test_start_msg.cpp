/*
 * Pins the StartMsg sentences shown around the start of an event game. sentences_data() pairs each
 * result with its expected text for sentences() to compare. The wording depends on who reads it,
 * player or observer, and on whether 開始 has been pressed; the remaining time is passed in as
 * finished text.
 */
#include "messages/start_msg.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStartMsg : public QObject {
    Q_OBJECT
private slots:
    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // This is the one sentence telling the reader that the button is not used.
        QTest::newRow("eventAutoStart") << StartMsg::eventAutoStart(u"01:05"_s)
                             << u"この対局は、定刻に自動で始まります（あと 01:05）。［開始］ボタンは使いません。"_s;
        QTest::newRow("eventStartReady") << StartMsg::eventStartReady(u"01:05"_s)
                             << u"お二人おそろいでございます。［開始］を押してください（あと 01:05 で自動的に始まります）。"_s;
        QTest::newRow("eventStartReadyObserver") << StartMsg::eventStartReadyObserver(u"01:05"_s)
                             << u"対局者の［開始］をお待ちしております（あと 01:05 で自動的に始まります）。"_s;
        QTest::newRow("eventStartPressedObserver") << StartMsg::eventStartPressedObserver(u"01:05"_s)
                             << u"対局者のお一方が［開始］を押されました（あと 01:05 で始まります）。"_s;
        // Opp means the opponent pressed first, so the reader is asked to press; the Self row
        // below asks the reader to wait.
        QTest::newRow("eventStartPressedOpp") << StartMsg::eventStartPressedOpp(u"01:05"_s)
                             << u"お相手が［開始］を押されました。［開始］を押してください（あと 01:05 で始まります）。"_s;
        QTest::newRow("eventStartPressedSelf") << StartMsg::eventStartPressedSelf(u"01:05"_s)
                             << u"［開始］を承りました。お相手の［開始］をお待ちしております（あと 01:05 で始まります）。"_s;
    }
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

KORVANE_TEST(TestStartMsg)
#include "test_start_msg.moc"
