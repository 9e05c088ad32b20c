/*
 * Runs the confirmation dialog with its countdown against a ManualClock and checks both what it
 * shows and what it answers. ask() opens the dialog on the current page and returns a pending
 * ConfirmResult, which a button, the end of the time or the closing of the page settles. The
 * result holds the answer and the whole seconds that passed, while the line on screen shows the
 * seconds left.
 */
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/confirm_countdown.h"
#include "util/async/manual_clock.h"

#include <QLabel>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ConfirmResult)

class TestConfirmCountdown : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<KvNavigator> _navigator;

    // Finds the line by the start of its text, anew on each call, and returns null when no dialog
    // is open. shown() turns that into an empty string, but red() does not check, so call it only
    // while the dialog is up.
    QLabel* countdownLine() const
    {
        KvDialog* dialog = openDialog(_navigator.get());
        if (!dialog)
            return nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("残り ")))
                return label;
        return nullptr;
    }
    QString shown() const { return countdownLine() ? countdownLine()->text() : QString(); }
    bool red() const { return countdownLine()->palette().color(QPalette::WindowText) == QColor::fromRgba(0xFFD32F2F); }

    Pending<ConfirmResult> ask(int seconds, bool alignTop = false)
    {
        return showConfirmCountdown(_navigator->currentPage(), seconds, QStringLiteral("投了しますか？"), alignTop);
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(800, 600);
        _navigator->push(new KvPage);
        _navigator->show();
    }
    void cleanup()
    {
        // The navigator, and with it a dialog still open, goes before the clock that drives the
        // countdown.
        _navigator.reset();
        _clock.reset();
    }

    void runsOutAsNo()
    {
        Pending<ConfirmResult> answer = ask(10);
        QCOMPARE(shown(), QStringLiteral("残り 10 秒"));
        QVERIFY(!red());
        QVERIFY(dialogButton(openDialog(_navigator.get()), QStringLiteral("いいえ(N)")));
        _clock->advance(4000);
        QCOMPARE(shown(), QStringLiteral("残り 6 秒"));
        QVERIFY(!red());
        // The colour changes at five seconds left: 10 - 4 = 6 is still plain, 10 - 5 = 5 is red.
        _clock->advance(1000);
        QCOMPARE(shown(), QStringLiteral("残り 5 秒"));
        QVERIFY(red());
        // At 9999 ms a single millisecond is left and the line still reads 1, so the time left is
        // rounded up. The next millisecond answers no with all 10 seconds used.
        _clock->advance(4999);
        QCOMPARE(shown(), QStringLiteral("残り 1 秒"));
        QVERIFY(!answer.isDone());
        _clock->advance(1);
        QCOMPARE(settled(answer), (ConfirmResult{false, 10}));
        QVERIFY(!openDialog(_navigator.get()));
    }

    void yesWithWholeSeconds()
    {
        Pending<ConfirmResult> answer = ask(10);
        // Time used is rounded down: 3900 ms count as 3 seconds.
        _clock->advance(3900);
        QVERIFY(pressDialogButton(_navigator.get(), QStringLiteral("はい(Y)")));
        QCOMPARE(settled(answer), (ConfirmResult{true, 3}));
    }

    void noButtonAndOutsideTap()
    {
        Pending<ConfirmResult> answer = ask(30);
        KvDialog* dialog = openDialog(_navigator.get());
        // The click lands on the dialog's own area and must neither close it nor answer it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));  // outside the card
        QVERIFY(dialog->isOpen());
        _clock->advance(2500);
        QVERIFY(pressDialogButton(_navigator.get(), QStringLiteral("いいえ(N)")));
        QCOMPARE(settled(answer), (ConfirmResult{false, 2}));
    }

    void oneSecondIsRedAtOnce()
    {
        Pending<ConfirmResult> answer = ask(1);
        QCOMPARE(shown(), QStringLiteral("残り 1 秒"));
        // The whole span is already within the last five seconds, so the line starts out red.
        QVERIFY(red());
        _clock->advance(1000);
        QCOMPARE(settled(answer), (ConfirmResult{false, 1}));
    }

    void topAligned()
    {
        Pending<ConfirmResult> top = ask(10, true);
        // Climbs from the countdown line to the direct child of the dialog, which is the card. If
        // the dialog were a window of its own, card would stay null and the check below would
        // fail.
        QWidget* card = countdownLine()->window() == _navigator->window() ? countdownLine()->parentWidget() : nullptr;
        while (card && card->parentWidget() != openDialog(_navigator.get()))
            card = card->parentWidget();
        QVERIFY(card);
        QVERIFY(card->geometry().top() < 40);
        QVERIFY(pressDialogButton(_navigator.get(), QStringLiteral("いいえ(N)")));
        QVERIFY(!settled(top)->yes);
    }

    void pageLeavingAnswersNo()
    {
        _navigator->push(new KvPage);
        Pending<ConfirmResult> answer = ask(10);
        _clock->advance(2000);
        // Closing the page under the dialog settles the answer as no, with the 2 seconds used so
        // far.
        _navigator->pop();
        QCOMPARE(settled(answer), (ConfirmResult{false, 2}));
    }
};

KORVANE_TEST(TestConfirmCountdown)
#include "test_confirm_countdown.moc"
