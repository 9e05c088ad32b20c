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
        navigator.reset();
        clock.reset();
    }

    void showsForItsDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::newRow("lobby notice") << qint64(2000);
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
        QVERIFY(bar()->geometry().bottom() < navigator->height());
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
        kvShowSnack(page, QStringLiteral("二"));
        QCOMPARE(bar()->currentText(), QStringLiteral("一"));
        clock->advance(2000);
        QCOMPARE(bar()->currentText(), QStringLiteral("二"));
        QVERIFY(bar()->isVisible());
        clock->advance(kvSnackDefaultMs);
        QVERIFY(!bar()->isVisible());
    }

    // A notice with an action passes as the others do and holds back nothing: the one
    // queued behind it follows when its time is over.
    void noticeWithLinkPassesLikeTheOthers()
    {
        int opened = 0;
        QWidget* page = navigator->currentPage();
        kvShowSnack(page, QStringLiteral("投稿しました。"), 8000, {QStringLiteral("コミュニティで見る"), [&] { ++opened; }});
        kvShowSnack(page, QStringLiteral("メールソフトを起動できませんでした。"), 2000);
        auto* action = bar()->findChild<QPushButton*>();
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->text(), QStringLiteral("コミュニティで見る"));
        clock->advance(7999);
        QCOMPARE(bar()->currentText(), QStringLiteral("投稿しました。"));
        clock->advance(1);
        QCOMPARE(bar()->currentText(), QStringLiteral("メールソフトを起動できませんでした。"));
        QVERIFY(!action->isVisible());
        clock->advance(2000);
        QVERIFY(!bar()->isVisible());
        QCOMPARE(opened, 0);

        // Used, it runs once and goes; a notice given no time passes in the default time.
        kvShowSnack(page, QStringLiteral("投稿しました。"), 0, {QStringLiteral("見る"), [&] { ++opened; }});
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(opened, 1);
        QVERIFY(!bar()->isVisible());
        kvShowSnack(page, QStringLiteral("一"), 0);
        clock->advance(kvSnackDefaultMs);
        QVERIFY(!bar()->isVisible());

        // The close button takes it away without the action.
        kvShowSnack(page, QStringLiteral("投稿しました。"), 8000, {QStringLiteral("見る"), [&] { ++opened; }});
        auto* close = bar()->findChild<QToolButton*>();
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!bar()->isVisible());
        QCOMPARE(opened, 1);
        // A notice without an action has no close button: it simply passes.
        kvShowSnack(page, QStringLiteral("一"));
        QVERIFY(!close->isVisible());
    }

    // A notice that waits in the queue shows only on the page it answers: after the
    // member moved to another page it is dropped, not shown there later. The notice on
    // screen finishes its time; a page underneath still tells of its own events.
    void aNoticeAppearsOnlyOnItsPage()
    {
        KvPage* room = navigator->currentPage();
        kvShowSnack(room, QStringLiteral("一"), 2000);
        kvShowSnack(room, QStringLiteral("メールソフトを起動できませんでした。"), 2000);
        auto* other = new KvPage;
        navigator->push(other);
        QCOMPARE(bar()->currentText(), QStringLiteral("一"));
        clock->advance(2000);
        QVERIFY(!bar()->isVisible());
        QCOMPARE(bar()->currentText(), QString());

        kvShowSnack(other, QStringLiteral("二"), 2000);
        kvShowSnack(room, QStringLiteral("下の画面から"), 2000);
        QCOMPARE(bar()->currentText(), QStringLiteral("二"));
        clock->advance(2000);
        QCOMPARE(bar()->currentText(), QStringLiteral("下の画面から"));
        clock->advance(2000);

        // Back on the first page, its own notices show again.
        kvShowSnack(other, QStringLiteral("三"), 2000);
        kvShowSnack(other, QStringLiteral("四"), 2000);
        navigator->pop();
        kvShowSnack(room, QStringLiteral("五"), 2000);
        clock->advance(2000);
        QCOMPARE(bar()->currentText(), QStringLiteral("五"));
    }

    void dialogBarrierCoversTheNotice()
    {
        auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::staysOpen);
        dialog->open(navigator->currentPage());
        kvShowSnack(navigator->currentPage(), QStringLiteral("一"));
        QVERIFY(bar()->isVisible());
        QCOMPARE(navigator->childAt(bar()->geometry().center()), dialog);
    }

    void pageThatLeftShowsNothing()
    {
        KvPage* left = navigator->currentPage();
        navigator->replace(new KvPage);
        QVERIFY(!kvShowSnack(left, QStringLiteral("一")));
        QWidget stray;
        QVERIFY(!kvShowSnack(&stray, QStringLiteral("一")));
        QVERIFY(!bar()->isVisible());
    }
};

KORVANE_TEST(TestKvSnackBar)
#include "test_kv_snack_bar.moc"
