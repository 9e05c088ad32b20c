/*
 * Drives a navigator's snack bar through kvShowSnack() and checks how long a notice stays, how
 * waiting notices take their turn and which widgets may post one. Each test starts with a new
 * ManualClock and a navigator with one page, and time moves only through clock->advance(), so the
 * limits are tested to the millisecond. Notices go in through a page or another widget, and the
 * results are read back from the bar that the navigator hands out.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "util/async/manual_clock.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestKvSnackBar : public QObject {
    Q_OBJECT
private:
    // Declared before the navigator, so implicit destruction too takes the navigator down first
    // and the clock after it.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<KvNavigator> navigator;

    KvSnackBar* bar() { return navigator->snackBar(); }

private slots:
    void init()
    {
        clock = std::make_unique<ManualClock>();
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(800, 600);
        navigator->push(new KvPage);
        navigator->show();
    }

    void cleanup()
    {
        // The navigator goes first, while the clock that times its notices still exists.
        navigator.reset();
        clock.reset();
    }

    void showsForItsDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::newRow("lobby notice") << qint64(2000);
        // The duration a notice gets when the caller passes none, as the second notice in
        // noticesFollowOneAnother() does.
        QTest::newRow("default") << kvSnackDefaultMs;
        QTest::newRow("posting result") << qint64(8000);
        QTest::newRow("play resumed") << qint64(15000);
    }

    void showsForItsDuration()
    {
        QFETCH(qint64, ms);
        QVERIFY(kvShowSnack(navigator->currentPage(), QStringLiteral("チャットを保存しました。"), ms));
        QVERIFY(bar()->isVisible());
        QCOMPARE(bar()->currentText(), QStringLiteral("チャットを保存しました。"));
        // The geometry is relative to the navigator, and QRect::bottom() is the last row inside
        // the bar: at a height of 600 it may be 599 at most.
        QVERIFY(bar()->geometry().bottom() < navigator->height());
        // Tests both sides of the limit: for 2000 ms the notice is still up at 1999 and gone at
        // 2000, its text cleared as well.
        clock->advance(ms - 1);
        QVERIFY(bar()->isVisible());
        clock->advance(1);
        QVERIFY(!bar()->isVisible());
        QCOMPARE(bar()->currentText(), QString());
    }

    void noticesFollowOneAnother()
    {
        QWidget* page = navigator->currentPage();
        kvShowSnack(page, QStringLiteral("一"), 2000);
        // Waits behind the first. It appears at 2000 ms, the moment the first ends, and is gone
        // after a further kvSnackDefaultMs.
        kvShowSnack(page, QStringLiteral("二"));
        QCOMPARE(bar()->currentText(), QStringLiteral("一"));
        clock->advance(2000);
        QCOMPARE(bar()->currentText(), QStringLiteral("二"));
        QVERIFY(bar()->isVisible());
        clock->advance(kvSnackDefaultMs);
        QVERIFY(!bar()->isVisible());
    }

    void noticeWithLinkStaysUntilUsed()
    {
        int opened = 0;
        // A duration of 0 sets no time limit: the notice outlasts the hour that passes below and
        // goes only by a click.
        kvShowSnack(navigator->currentPage(), QStringLiteral("投稿しました。"), 0,
                    {QStringLiteral("コミュニティで見る"), [&] { ++opened; }});
        clock->advance(3600 * 1000);
        QVERIFY(bar()->isVisible());
        // The two buttons are told apart by type alone: the action is a QPushButton, the close
        // button a QToolButton. Another button of either type in the bar could make these lookups
        // find the wrong one.
        auto* action = bar()->findChild<QPushButton*>();
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->text(), QStringLiteral("コミュニティで見る"));
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(opened, 1);
        QVERIFY(!bar()->isVisible());

        // The close button takes it away without the action.
        kvShowSnack(navigator->currentPage(), QStringLiteral("投稿しました。"), 0, {QStringLiteral("見る"), [&] { ++opened; }});
        auto* close = bar()->findChild<QToolButton*>();
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!bar()->isVisible());
        QCOMPARE(opened, 1);
    }

    // The queue keeps every notice in order: one posted from a page shows when its turn
    // comes, on whatever page is on top by then, also behind a notice that waited for the
    // member.
    void queuedNoticeShowsOnItsTurnOnAnotherPage()
    {
        KvPage* room = navigator->currentPage();
        kvShowSnack(room, QStringLiteral("投稿しました。"), 0, {QStringLiteral("コミュニティで見る"), [] {}});
        kvShowSnack(room, QStringLiteral("メールソフトを起動できませんでした。"), 2000);
        navigator->push(new KvPage);
        // The first notice holds the queue for the whole minute. The 2000 ms of the second don't
        // run meanwhile, or it would not be visible after the click below.
        clock->advance(60'000);
        QCOMPARE(bar()->currentText(), QStringLiteral("投稿しました。"));
        bar()->findChild<QToolButton*>()->click();
        QCOMPARE(bar()->currentText(), QStringLiteral("メールソフトを起動できませんでした。"));
        QVERIFY(bar()->isVisible());
        clock->advance(2000);
        QVERIFY(!bar()->isVisible());

        // Also when the page that posted it has closed meanwhile.
        KvPage* top = navigator->currentPage();
        kvShowSnack(top, QStringLiteral("一"), 2000);
        kvShowSnack(top, QStringLiteral("二"), 2000);
        // Closes the page that posted both notices while the second is still waiting.
        navigator->pop();
        clock->advance(2000);
        QCOMPARE(bar()->currentText(), QStringLiteral("二"));
    }

    void dialogBarrierCoversTheNotice()
    {
        auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::staysOpen);
        dialog->open(navigator->currentPage());
        kvShowSnack(navigator->currentPage(), QStringLiteral("一"));
        QVERIFY(bar()->isVisible());
        // childAt() gives the deepest visible child at a point. Getting the dialog itself means
        // that it lies above the bar there, although the notice was posted after the dialog
        // opened.
        QCOMPARE(navigator->childAt(bar()->geometry().center()), dialog);
    }

    void pageThatLeftShowsNothing()
    {
        KvPage* left = navigator->currentPage();
        navigator->replace(new KvPage);
        // The replaced page is still used here, so it has to outlive the replace() call.
        QVERIFY(!kvShowSnack(left, QStringLiteral("一")));
        // A widget with no parent belongs to no navigator, so there is no bar to show the notice
        // on.
        QWidget stray;
        QVERIFY(!kvShowSnack(&stray, QStringLiteral("一")));
        QVERIFY(!bar()->isVisible());
    }
};

KORVANE_TEST(TestKvSnackBar)
#include "test_kv_snack_bar.moc"
