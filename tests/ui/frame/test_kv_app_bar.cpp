/*
 * Checks the colours of the app bar and that its back arrow takes the page off the navigator.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class TestKvAppBar : public QObject {
    Q_OBJECT
private slots:
    // The colours are read from the palettes, so the bar needs neither a page nor a window.
    void blackWithWhiteText()
    {
        KvAppBar bar(QStringLiteral("棋譜検索"));
        QToolButton* back = bar.addTextAction(QStringLiteral("戻る"));
        QCOMPARE(bar.title(), QStringLiteral("棋譜検索"));
        QVERIFY(bar.autoFillBackground());
        QCOMPARE(bar.palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(bar.palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(back->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }

    void backArrowGoesBackAsThePageAllows()
    {
        KvNavigator navigator;
        navigator.push(new KvPage);
        auto* page = new KvPage;
        auto* bar = new KvAppBar(QStringLiteral("設定"), page);
        (new QVBoxLayout(page))->addWidget(bar);
        // The arrow acts on the navigator its page stands on, so the page is pushed before the
        // click. An empty page lies beneath it, because the last page cannot be popped.
        navigator.push(page);
        navigator.show();
        QTest::mouseClick(bar->addBackArrow(), Qt::LeftButton);
        QCOMPARE(navigator.pages().size(), 1);
        // The popped page is deleted only later by the event loop, so the pointer can still be
        // asked here.
        QVERIFY(!page->isShown());
    }
};

KORVANE_TEST(TestKvAppBar)
#include "test_kv_app_bar.moc"
