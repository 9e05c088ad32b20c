/*
 * Checks the page stack: pushing, popping, replacing and removing pages, and finding the navigator
 * or page from a widget. Pages that write their start and close into a shared log make the order
 * of these calls visible. A page that leaves is off the stack at once but deleted later by the
 * event loop, so tests can still question it and deliver the deletion themselves when they need
 * it. Giving memory back is followed through the timers pending on a manual clock.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "util/async/manual_clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

// A page that writes its start-up and close into a shared log.
class LogPage : public KvPage {
public:
    LogPage(const QString& name, QStringList& log, bool allowsBack = true)
        : _name(name), _log(log), _allowsBack(allowsBack)
    {
        setObjectName(name);
    }

protected:
    void onStart() override { _log << _name + " start"; }
    void onClose() override { _log << _name + " close"; }
    bool allowsBack() const override { return _allowsBack; }

private:
    QString _name;
    // A reference to the test's own list, which must outlive the page: pages still write to it
    // while the navigator is being destroyed.
    QStringList& _log;
    bool _allowsBack;
};

// A page that answers a room name.
class RoomNamePage : public KvPageOf<QString> {};

}  // namespace

class TestKvNavigator : public QObject {
    Q_OBJECT
private:
    // Kept in the test object and not in each test, so it is still there when a local navigator
    // closes its pages at the end of a scope.
    QStringList log;

    // Bottom page first, current page last.
    static QStringList names(const KvNavigator& navigator)
    {
        QStringList list;
        for (const KvPage* page : navigator.pages())
            list << page->objectName();
        return list;
    }

    // Pages with the given names pushed in order onto a shown navigator.
    void pushAll(KvNavigator& navigator, const QStringList& pageNames)
    {
        navigator.resize(640, 480);
        navigator.show();
        for (const QString& name : pageNames)
            navigator.push(new LogPage(name, log));
        // The start entries of these pages are dropped, so a test sees only what its own steps
        // cause.
        log.clear();
    }

private slots:
    void init() { log.clear(); }

    void pushedPageAnswersWhenItPops()
    {
        KvNavigator navigator;
        pushAll(navigator, {"home"});
        KvPage* home = navigator.currentPage();

        auto* room = new RoomNamePage;
        Pending<std::optional<QString>> result = navigator.push(room);
        QCOMPARE(navigator.currentPage(), room);
        QVERIFY(room->isVisible());
        QVERIFY(!home->isVisible());
        // A covered page is still shown in the navigator's sense, since it stands on the stack; it
        // is merely neither visible nor current.
        QVERIFY(home->isShown());
        QVERIFY(!home->isCurrent());

        QPointer<RoomNamePage> gone = room;
        room->popWith(QStringLiteral("公式対局室"));
        QCOMPARE(settledText(result), QStringLiteral("公式対局室"));
        QCOMPARE(navigator.currentPage(), home);
        QVERIFY(home->isVisible());
        // The popped page waits for a deferred delete, which normally comes with the event loop;
        // sending it by hand makes the moment certain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);

        // Popped without a value, it answers empty.
        Pending<std::optional<QString>> second = navigator.push(new RoomNamePage);
        QVERIFY(navigator.pop());
        QCOMPARE(settledText(second), QStringLiteral("empty"));
    }

    void popNeverEmptiesTheStack()
    {
        KvNavigator navigator;
        pushAll(navigator, {"home"});
        // The last page can leave neither by the program's pop nor by a back request, so a
        // navigator is not left without a current page.
        QVERIFY(!navigator.canPop());
        QVERIFY(!navigator.pop());
        QVERIFY(!navigator.maybePop());
        QCOMPARE(names(navigator), QStringList{"home"});
        QVERIFY(log.isEmpty());
    }

    void replaceStartsTheNewPageAndClosesTheOld()
    {
        KvNavigator navigator;
        pushAll(navigator, {"login", "mail"});
        auto* mail = qobject_cast<KvPage*>(navigator.currentPage());
        navigator.replace(new LogPage("lobby", log));
        QCOMPARE(names(navigator), (QStringList{"login", "lobby"}));
        // The new page starts before the old one closes, so anything both need is not let go in
        // between.
        QCOMPARE(log, (QStringList{"lobby start", "mail close"}));
        QVERIFY(!mail->isShown());
    }

    void pushAndRemoveUntil_data()
    {
        // With three pages on the stack, 0 removes them all, 1 keeps the login page, and 3 keeps
        // everything and just pushes.
        QTest::addColumn<int>("kept");  // pages kept from the bottom
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("closed");
        QTest::newRow("down to the first") << 1 << QStringList{"login", "fresh"}
                                           << QStringList{"game close", "mail close"};
        QTest::newRow("all") << 0 << QStringList{"fresh"}
                             << QStringList{"game close", "mail close", "login close"};
        QTest::newRow("none") << 3 << QStringList{"login", "mail", "game", "fresh"} << QStringList{};
    }

    void pushAndRemoveUntil()
    {
        QFETCH(int, kept);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, closed);
        KvNavigator navigator;
        pushAll(navigator, {"login", "mail", "game"});
        // The positions are taken before the push, because the predicate is asked while the stack
        // is already changing.
        const QList<KvPage*> before = navigator.pages();
        navigator.pushAndRemoveUntil(new LogPage("fresh", log), [&](const KvPage* page) {
            // Pages go from the top until this returns true. For kept = 1, game (2) and mail (1)
            // are removed and login (0) stops it. The cast is needed only because the list holds
            // non-const pointers.
            return before.indexOf(const_cast<KvPage*>(page)) < kept;
        });
        QCOMPARE(names(navigator), pages);
        // The new page starts first, then the removed ones close from the top down.
        QCOMPARE(log, QStringList{"fresh start"} + closed);
        QVERIFY(navigator.currentPage()->isVisible());
    }

    void pageUnderOthersIsRemovedAlone()
    {
        KvNavigator navigator;
        pushAll(navigator, {"lobby", "host", "game"});
        KvPage* host = navigator.pages().at(1);
        KvPage* game = navigator.currentPage();
        navigator.removePage(host);
        QCOMPARE(names(navigator), (QStringList{"lobby", "game"}));
        // Only the removed page writes to the log: the game above it is neither closed nor started
        // again.
        QCOMPARE(log, QStringList{"host close"});
        QVERIFY(!host->isShown());
        QCOMPARE(navigator.currentPage(), game);
        QVERIFY(game->isVisible());
        // The page object still exists but no longer leads to the navigator, so late calls from it
        // find none.
        QCOMPARE(KvNavigator::of(host), nullptr);
    }

    void backRequestAsksTheTopPage()
    {
        KvNavigator navigator;
        pushAll(navigator, {"lobby"});
        // The last argument makes the page refuse back requests.
        navigator.push(new LogPage("entering", log, false));
        QVERIFY(!navigator.maybePop());
        QCOMPARE(names(navigator), (QStringList{"lobby", "entering"}));
        // A pop by the program itself is not a back request.
        QVERIFY(navigator.pop());
        navigator.push(new LogPage("practice", log));
        // This page allows going back, so the same request now pops it.
        QVERIFY(navigator.maybePop());
        QCOMPARE(names(navigator), QStringList{"lobby"});
    }

    void navigatorOfAContext()
    {
        KvNavigator navigator;
        pushAll(navigator, {"lobby"});
        auto* child = new QWidget(navigator.currentPage());
        QCOMPARE(KvNavigator::of(child), &navigator);
        // The search begins with the widget itself, so a navigator finds itself.
        QCOMPARE(KvNavigator::of(&navigator), &navigator);
        QCOMPARE(KvPage::of(child), navigator.currentPage());
        // A navigator lies above its pages, so going up from it meets no page.
        QCOMPARE(KvPage::of(&navigator), nullptr);
        QWidget outside;
        QCOMPARE(KvNavigator::of(&outside), nullptr);
    }

    void closingTheNavigatorClosesEveryPageTopDown()
    {
        {
            // The inner scope destroys the navigator before the log is checked.
            KvNavigator navigator;
            pushAll(navigator, {"login", "lobby"});
        }
        QCOMPARE(log, (QStringList{"lobby close", "login close"}));
    }

    // Once a page that left is gone, the allocator is trimmed on the loop's next turn,
    // once for the pages gone together; a navigator that goes first trims nothing.
    void memoryGivenBackOnceAPageIsGone()
    {
        ManualClock clock;
        // Timers that were pending beforehand are counted first, so only those added by the
        // navigator matter.
        const int timers = clock.pendingTimers();
        {
            KvNavigator navigator;
            pushAll(navigator, {"login", "lobby", "mail", "game"});
            QVERIFY(navigator.pop());
            QVERIFY(navigator.pop());
            QCOMPARE(clock.pendingTimers(), timers);  // not while the pages live
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Two pages were deleted together, yet just one timer was added.
            QCOMPARE(clock.pendingTimers(), timers + 1);
            // Moving on by zero fires the timer, so it was set without a delay.
            clock.advance(0);
            QCOMPARE(clock.pendingTimers(), timers);
            // This page is still waiting for its deletion when the navigator goes at the end of
            // the scope.
            QVERIFY(navigator.pop());
        }
        // Sends out any deletion still waiting, which must not start a timer now that the
        // navigator is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(clock.pendingTimers(), timers);
    }
};

KORVANE_TEST(TestKvNavigator)
#include "test_kv_navigator.moc"
