#include "engine/review_275.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

class TestReview275 : public QObject {
    Q_OBJECT
private slots:
    void spansFromNoneToEighteen()
    {
        const QList<int> spans = review_275::ktSpanChoices();
        QCOMPARE(spans.size(), 19);
        for (int i = 0; i < spans.size(); ++i)
            QCOMPARE(spans[i], i);
    }
    void aNewListEveryCall()
    {
        QList<int> first = review_275::ktSpanChoices();
        first.clear();
        QCOMPARE(review_275::ktSpanChoices().size(), 19);
    }

    void showInvite_data()
    {
        QTest::addColumn<QString>("inviter");
        QTest::addColumn<bool>("guideDisabled");
        QTest::addColumn<bool>("observer");
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("shown");
        QTest::newRow("other player") << "太郎" << false << false << "花子" << true;
        QTest::newRow("own invitation") << "花子" << false << false << "花子" << false;
        QTest::newRow("no name of my own") << "" << false << false << "" << true;
        QTest::newRow("observer, guide off") << "太郎" << true << true << "花子" << false;
        QTest::newRow("player, guide off") << "太郎" << true << false << "花子" << true;
    }
    void showInvite()
    {
        QFETCH(QString, inviter);
        QFETCH(bool, guideDisabled);
        QFETCH(bool, observer);
        QFETCH(QString, me);
        QFETCH(bool, shown);
        QCOMPARE(review_275::ktShowInvite(inviter, guideDisabled, observer, me), shown);
    }

    void inviteLaunchKey_data()
    {
        QTest::addColumn<bool>("observer");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("key");
        QTest::newRow("live, observer") << true << "live" << "observe";
        QTest::newRow("live, player") << false << "live" << "observe";
        QTest::newRow("post, observer") << true << "post" << "postgameObserve";
        QTest::newRow("post, player") << false << "post" << "postgameOpp";
    }
    void inviteLaunchKey()
    {
        QFETCH(bool, observer);
        QFETCH(QString, phase);
        QFETCH(QString, key);
        QCOMPARE(review_275::ktInviteLaunchKey(observer, phase), key);
    }

    void parseMembers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("members");  // "name/watch" joined by spaces
        QTest::newRow("names and roles")
            << R"([{"name":"太郎","role":"join"},{"name":"花子","role":"watch"},{"name":"次郎"}])"
            << "太郎/0 花子/1 次郎/0";
        QTest::newRow("entries that are no objects") << R"([1,"x",null,[],{"role":"watch"}])" << "/1";
        QTest::newRow("a number as name") << R"([{"name":7,"role":"WATCH"}])" << "7/0";
        QTest::newRow("not a list") << R"({"name":"太郎"})" << "";
        QTest::newRow("absent") << "null" << "";
    }
    void parseMembers()
    {
        QFETCH(QString, value);
        QFETCH(QString, members);
        QStringList shown;
        for (const review_275::KtMember& m : review_275::ktParseMembers(kvjson::parse(value)))
            shown << m.name + u'/' + QString::number(int(m.watch));
        QCOMPARE(shown.join(u' '), members);
    }
};

KORVANE_TEST(TestReview275)
#include "test_review_275.moc"
