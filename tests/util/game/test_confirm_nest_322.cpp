/*
 * Checks two aids for confirmations that may open inside one another. ConfirmNest322 counts the
 * open ones and answers true when the outermost opens or closes. noResultAskLater322 decides
 * whether an offer of no result is asked about now, kept for later or dropped, and being nested is
 * one of its inputs.
 */
#include "support/test_registry.h"
#include "util/game/confirm_nest_322.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(NoResultAsk322)

class TestConfirmNest322 : public QObject {
    Q_OBJECT
private slots:
    // Only the first enter and the last leave answer true; leaving at none stays at none.
    void nesting()
    {
        ConfirmNest322 nest;
        QCOMPARE(nest.depth(), 0);
        // Were the count to fall to -1 here, the next enter() would only bring it back to 0 and
        // would not count as the first.
        QVERIFY(!nest.leave());
        QCOMPARE(nest.depth(), 0);
        QVERIFY(nest.enter());
        QVERIFY(!nest.enter());
        QCOMPARE(nest.depth(), 2);
        QVERIFY(!nest.leave());
        QVERIFY(nest.leave());
        QCOMPARE(nest.depth(), 0);
        QVERIFY(!nest.leave());
        QVERIFY(nest.enter());
    }

    void askLater_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("offer");  // 0: none
        QTest::addColumn<bool>("moveSent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<NoResultAsk322>("answer");
        // An answer of now takes several things together: an offer from the other side, status
        // playing, no move on its way and no confirmation around it.
        QTest::newRow("the opponent's offer in play") << 1 << 2 << false << u"playing"_s << false
                                                      << NoResultAsk322::now;
        QTest::newRow("finished") << 1 << 2 << false << u"finished"_s << false << NoResultAsk322::drop;
        // moveSent and nested would each mean wait, but a finished game is looked at first, so the
        // offer is dropped.
        QTest::newRow("finished while nested") << 1 << 2 << true << u"finished"_s << true << NoResultAsk322::drop;
        QTest::newRow("withdrawn") << 1 << 0 << false << u"playing"_s << false << NoResultAsk322::drop;
        // own and offer are both 2, so the member would be asked about their own offer.
        QTest::newRow("own offer") << 2 << 2 << false << u"playing"_s << false << NoResultAsk322::drop;
        QTest::newRow("negotiating") << 1 << 2 << false << u"negotiation"_s << false << NoResultAsk322::wait;
        // An empty status is not taken for the end of the game; the offer is kept until the state
        // is known.
        QTest::newRow("no state yet") << 1 << 2 << false << QString() << false << NoResultAsk322::wait;
        QTest::newRow("inside a confirmation") << 2 << 1 << false << u"playing"_s << true << NoResultAsk322::wait;
        QTest::newRow("move on its way") << 2 << 1 << true << u"playing"_s << false << NoResultAsk322::wait;
    }
    void askLater()
    {
        QFETCH(int, own);
        QFETCH(int, offer);
        QFETCH(bool, moveSent);
        QFETCH(QString, status);
        QFETCH(bool, nested);
        QFETCH(NoResultAsk322, answer);
        // 0 marks a missing offer in the table only. The function takes an optional, so 0 becomes
        // nullopt and is not passed as a colour.
        const std::optional<int> offered = offer == 0 ? std::nullopt : std::optional(offer);
        QCOMPARE(confirm_nest_322::noResultAskLater322(own, offered, moveSent, status, nested), answer);
    }
};

KORVANE_TEST(TestConfirmNest322)
#include "test_confirm_nest_322.moc"
