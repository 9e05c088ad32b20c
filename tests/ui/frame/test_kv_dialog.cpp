/*
 * Checks how a dialog opens over a navigator or one of its pages, and how it delivers its answer.
 * The widget passed to open decides the owner: a page, or a widget within one, ties the dialog to
 * that page, while the navigator puts it above all pages. The answer is a pending optional, so
 * three outcomes are told apart: still waiting, closed without a value, and a button's value. What
 * covers what is found by looking up the child at the navigator's centre.
 */
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

class TestKvDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<KvNavigator> navigator;

    // Both buttons give a value, false or true, so an empty answer can only come from closing the
    // dialog some other way.
    static KvDialogOf<bool>* question(KvDialog::Outside outside)
    {
        auto* dialog = new KvDialogOf<bool>(QStringLiteral("カードの削除"), outside);
        dialog->setText(QStringLiteral("ご登録のカードを削除しますか？"));
        dialog->addButton(QStringLiteral("やめる"), false);
        dialog->addButton(QStringLiteral("削除する"), true, KvDialog::Button::filled);
        return dialog;
    }

    // The widget a click at the middle of the navigator reaches.
    QWidget* underCentre() const { return navigator->childAt(navigator->rect().center()); }

private slots:
    void init()
    {
        navigator = std::make_unique<KvNavigator>();
        // A fixed size leaves room around the card, which the clicks outside it need.
        navigator->resize(800, 600);
        navigator->push(new KvPage);
        navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(navigator.get()));
    }

    void cleanup() { navigator.reset(); }

    void outside_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("click outside does nothing") << false << false;
        QTest::newRow("escape does nothing") << false << true;
        QTest::newRow("click outside counts as no") << true << false;
        QTest::newRow("escape counts as no") << true << true;
    }

    void outside()
    {
        QFETCH(bool, closes);
        QFETCH(bool, byEscape);
        KvDialogOf<bool>* dialog = question(closes ? KvDialog::Outside::closes : KvDialog::Outside::staysOpen);
        Pending<std::optional<bool>> answer = dialog->open(navigator->currentPage());
        QVERIFY(dialog->isVisible());
        // A click on the card itself never closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->rect().center());
        // The click above goes to the dialog widget itself, and its position alone tells the card
        // from the area around it.
        QVERIFY(dialog->isOpen());

        // The dialog widget is larger than its card: the point (5, 5) is still on the widget, near
        // its corner, but beside the card.
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dialog->isOpen(), !closes);
        if (closes) {
            // Closing from outside gives an answer without a value, not false; a caller has to
            // treat both as a no.
            QCOMPARE(settledText(answer), QStringLiteral("empty"));
        } else {
            QCOMPARE(settledText(answer), QStringLiteral("waiting"));
            QVERIFY(dialog->isVisible());
        }
    }

    void buttonAnswersAndCloses()
    {
        KvDialogOf<bool>* dialog = question(KvDialog::Outside::closes);
        Pending<std::optional<bool>> answer = dialog->open(navigator->currentPage());
        // Before the button is pressed the dialog has to cover the page, otherwise finding the
        // page at the centre afterwards would prove nothing.
        QVERIFY(dialog->isAncestorOf(underCentre()));
        QPushButton* yes = dialogButton(dialog, QStringLiteral("削除する"));
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QCOMPARE(settledText(answer), QStringLiteral("true"));
        QVERIFY(!dialog->isOpen());
        QCOMPARE(underCentre(), static_cast<QWidget*>(navigator->currentPage()));
    }

    void pageDialogFollowsItsPage()
    {
        KvPage* lobby = navigator->currentPage();
        KvDialogOf<bool>* dialog = question(KvDialog::Outside::staysOpen);
        // The context is a plain widget inside the page; the owner is found by going up from it to
        // the page.
        Pending<std::optional<bool>> answer = dialog->open(new QWidget(lobby));
        QCOMPARE(dialog->owner(), lobby);

        navigator->push(new KvPage);
        // Covering the page hides its dialog without closing it, so it comes back unanswered after
        // the pop.
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->isAncestorOf(underCentre()));
        navigator->pop();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isAncestorOf(underCentre()));

        // The page leaves: its dialog closes unanswered.
        navigator->replace(new KvPage);
        // The pending answer is settled when the page goes, so code waiting for it is not left
        // hanging.
        QCOMPARE(settledText(answer), QStringLiteral("empty"));
        QVERIFY(!dialog->isOpen());
    }

    void navigatorDialogStaysAboveEveryPage()
    {
        KvDialogOf<bool>* dialog = question(KvDialog::Outside::staysOpen);
        dialog->open(navigator.get());
        // No owner page means that no page's leaving or covering affects the dialog.
        QCOMPARE(dialog->owner(), nullptr);
        navigator->push(new KvPage);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isAncestorOf(underCentre()));
        dialog->finish(true);
        QVERIFY(!dialog->isOpen());
    }

    void nowhereToShowAnswersEmptyAtOnce()
    {
        // The page is off the stack after the replace, but the event loop has not yet deleted it,
        // so it can still be passed as a context.
        KvPage* left = navigator->currentPage();
        navigator->replace(new KvPage);
        Pending<std::optional<bool>> fromLeftPage = question(KvDialog::Outside::closes)->open(left);
        QCOMPARE(settledText(fromLeftPage), QStringLiteral("empty"));
        // This widget never stood in a navigator, the second way of having no place to show a
        // dialog.
        QWidget stray;
        Pending<std::optional<bool>> fromStray = question(KvDialog::Outside::closes)->open(&stray);
        QCOMPARE(settledText(fromStray), QStringLiteral("empty"));
    }

    void keyboardStaysInsideTheDialog()
    {
        navigator->activateWindow();
        // Only an active window has a focus widget, so without this wait the checks below could
        // find none.
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
        KvDialogOf<bool>* dialog = question(KvDialog::Outside::staysOpen);
        QPushButton* no = dialogButton(dialog, QStringLiteral("やめる"));
        QPushButton* yes = dialogButton(dialog, QStringLiteral("削除する"));
        // The second button is chosen on purpose, as the first might get the focus without being
        // asked for.
        dialog->setInitialFocus(yes);
        Pending<std::optional<bool>> answer = dialog->open(navigator.get());
        QCOMPARE(QApplication::focusWidget(), yes);
        // From the last button Tab wraps round to the first and then returns, instead of moving on
        // to the page beneath.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), no);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), yes);
        // Return has to press the button that has the focus, hence the answer true.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(settledText(answer), QStringLiteral("true"));
    }
};

KORVANE_TEST(TestKvDialog)
#include "test_kv_dialog.moc"
