/*
 * Checks which page closeOwnRoute() takes off the navigator for a given context widget. A context
 * inside a page closes that page wherever it lies in the stack, while a context outside the pages
 * asks the top page, which may refuse.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/route_close_277.h"

#include <QTest>

namespace {

// Refuses to be left by going back, so a close that asks first leaves it in place.
class RefusingPage : public KvPage {
protected:
    bool allowsBack() const override { return false; }
};

}  // namespace

class TestRouteClose277 : public QObject {
    Q_OBJECT
private slots:
    void closesTheContextsOwnPage()
    {
        KvNavigator navigator;
        auto* lobby = new KvPage;
        auto* host = new KvPage;
        auto* watch = new KvPage;
        navigator.push(lobby);
        navigator.push(host);
        navigator.push(watch);
        navigator.show();

        // Under another page: removed alone, the page above untouched.
        route_close_277::closeOwnRoute(new QWidget(host));
        QCOMPARE(navigator.pages(), (QList<KvPage*>{lobby, watch}));
        QVERIFY(watch->isVisible());

        // A page that has left: nothing.
        route_close_277::closeOwnRoute(host);
        // The host was removed above and is passed again, so its object must still exist at this
        // point. The stack keeps its two pages.
        QCOMPARE(navigator.pages().size(), 2);

        // The top page: popped.
        route_close_277::closeOwnRoute(new QWidget(watch));
        QCOMPARE(navigator.pages(), QList<KvPage*>{lobby});
        QVERIFY(lobby->isVisible());
    }

    void contextOutsideAnyPageAsksTheTopPage()
    {
        KvNavigator navigator;
        navigator.push(new KvPage);
        auto* refusing = new RefusingPage;
        navigator.push(refusing);
        // The navigator itself lies in no page, so the request goes to the top page. It refuses
        // here, but the plain page pushed next gives way and uncovers it again.
        route_close_277::closeOwnRoute(&navigator);
        QCOMPARE(navigator.currentPage(), refusing);
        navigator.push(new KvPage);
        route_close_277::closeOwnRoute(&navigator);
        QCOMPARE(navigator.currentPage(), refusing);
    }
};

KORVANE_TEST(TestRouteClose277)
#include "test_route_close_277.moc"
