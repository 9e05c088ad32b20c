/*
 * Checks the window titles for the study, diagram and replay screens, each with and without a name
 * in the middle. The titles are built in titles_data() and compared in titles().
 */
#include "messages/kt_msg.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestKtMsg : public QObject {
    Q_OBJECT
private slots:
    void titles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("study") << KtMsg::kentouTitle(u"自由対局室"_s) << u"コルヴァン − 自由対局室 − 検討画面"_s;
        // An empty name is left out together with its separator, so the title does not end up with
        // two dashes in a row.
        QTest::newRow("study, no name") << KtMsg::kentouTitle({}) << u"コルヴァン − 検討画面"_s;
        QTest::newRow("diagram") << KtMsg::sakuzuTitle(u"太郎"_s) << u"コルヴァン − 太郎 − 作図画面"_s;
        QTest::newRow("diagram, no name") << KtMsg::sakuzuTitle({}) << u"コルヴァン − 作図画面"_s;
        QTest::newRow("replay") << KtMsg::saiseiTitle(u"名人戦"_s) << u"コルヴァン − 名人戦 − 再生画面"_s;
        QTest::newRow("replay, no name") << KtMsg::saiseiTitle({}) << u"コルヴァン − 再生画面"_s;
    }
    void titles()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
        // The dash is the minus sign, never a hyphen or a dash.
        QVERIFY(text.contains(QChar(0x2212)));
    }
};

KORVANE_TEST(TestKtMsg)
#include "test_kt_msg.moc"
