/*
 * Plays on a 9-line board with mouse, touch and direct pointer calls, and checks the texts, the
 * stones and how the page closes. Each test gets its own clock, navigator and screen from init;
 * the screen lies on a plain page, so closing it leaves one page behind. A press ages by what hold
 * advances on the manual clock, not by real waiting. Board points go through at, which turns them
 * into view pixels.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/game_screen.h"
#include "util/async/manual_clock.h"
#include "util/close/close_guard_346.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestGameScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<KvNavigator> _navigator;
    QPointer<GameScreen> _screen;

    // Where the board point lies in the board view.
    QPoint at(int x, int y) const
    {
        QWidget* view = _screen->boardView();
        // The board is a centred square of at most 480. At that size the margin is 28.8 and the
        // pitch 52.8, as nine lines have eight gaps, so at(4, 4) falls 240 from the square's left
        // and top edges, its middle.
        const qreal side = std::min({qreal(view->width()), qreal(view->height()), 480.0});
        const QPointF origin((view->width() - side) / 2, (view->height() - side) / 2);
        const qreal margin = 0.06 * side;
        const qreal pitch = (side - 2 * margin) / 8;
        return (origin + QPointF(margin + x * pitch, margin + y * pitch)).toPoint();
    }
    // Lets the press loop run for `ms`.
    void hold(int ms)
    {
        // Events are handled after each step of 16, so the press loop can react in between. The
        // last step takes only the rest: 3100 ms are 193 steps of 16 and one of 12.
        for (int left = ms; left > 0; left -= 16) {
            _clock->advance(std::min(16, left));
            spinEvents();
        }
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(700, 900);
        _navigator->push(new KvPage);
        _screen = new GameScreen(GameMode::realtime, 9, false);
        _navigator->push(_screen);
        _navigator->show();
        spinEvents();
    }
    void cleanup()
    {
        // The reverse of init: the navigator goes while the clock it was built under still exists.
        _navigator.reset();
        _clock.reset();
    }

    void theTexts()
    {
        QCOMPARE(_screen->statusText(), QStringLiteral("手番：黒　アゲハマ 黒:0 白:0"));
        QVERIFY(_screen->messageText().isEmpty());
        QVERIFY(_screen->boardView()->width() <= 480);
        QCOMPARE(_screen->boardView()->width(), _screen->boardView()->height());
        QTest::mouseClick(_screen->passButton(), Qt::LeftButton);
        QCOMPARE(_screen->messageText(), QStringLiteral("練習碁盤では終局協議へは進みません（パスは手番の受け渡しのみ）。"));
        QCOMPARE(_screen->statusText(), QStringLiteral("手番：白　アゲハマ 黒:0 白:0"));
        QVERIFY(!_screen->colourChip(1)->isVisibleTo(_screen));
        QTest::mouseClick(_screen->freePlaceChip(), Qt::LeftButton);
        QVERIFY(_screen->freePlaceChip()->isChecked());
        QVERIFY(_screen->colourChip(1)->isVisibleTo(_screen));
        QVERIFY(_screen->colourChip(1)->isChecked());
        QTest::mouseClick(_screen->colourChip(2), Qt::LeftButton);
        QCOMPARE(_screen->board().placeColor(), 2);
        QTest::mouseClick(_screen->clearButton(), Qt::LeftButton);
        QCOMPARE(_screen->messageText(), QStringLiteral("盤をクリアしました。"));
        QVERIFY(_screen->freePlaceChip()->isChecked());
    }

    // The message line shows the message at its own height, and nothing without one;
    // the texts above the board keep their lines in a low window, where the board gives way.
    void theMessageAtItsOwnHeight_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280×800") << QSize(1280, 800);
        QTest::newRow("700×700") << QSize(700, 700);
        QTest::newRow("520×640") << QSize(520, 640);
    }
    void theMessageAtItsOwnHeight()
    {
        QFETCH(QSize, window);
        _navigator->resize(window);
        spinEvents();
        // Kept across the steps below, because once the message is empty the lookup by text can no
        // longer find the label that must be hidden.
        QLabel* line = nullptr;
        const auto shownLine = [&]() -> QLabel* {
            // An empty message matches nothing; without that check any blank label would pass for
            // the message line.
            for (QLabel* label : _screen->findChildren<QLabel*>())
                if (!_screen->messageText().isEmpty() && label->text() == _screen->messageText())
                    return label;
            return nullptr;
        };
        QVERIFY(_screen->messageText().isEmpty());
        QTest::mouseClick(_screen->freePlaceChip(), Qt::LeftButton);
        spinEvents();
        QVERIFY(_screen->messageText().startsWith(QStringLiteral("自由配置：")));
        line = shownLine();
        QVERIFY(line && line->isVisible());
        const int longHeight = line->height();
        QCOMPARE(longHeight, line->heightForWidth(line->width()));
        QTest::mouseClick(_screen->clearButton(), Qt::LeftButton);
        spinEvents();
        QCOMPARE(_screen->messageText(), QStringLiteral("盤をクリアしました。"));
        QCOMPARE(line->height(), line->heightForWidth(line->width()));
        // The free placement's note wraps where the window is narrow.
        if (window.width() < 700)
            QVERIFY2(line->height() < longHeight, qPrintable(QString::number(longHeight)));
        _screen->pointerDown(1, at(4, 4));
        spinEvents();
        QVERIFY(_screen->messageText().isEmpty());
        QVERIFY(!line->isVisible());
    }

    void aStoneByThePen()
    {
        QWidget* view = _screen->boardView();
        QTest::mousePress(view, Qt::LeftButton, {}, at(4, 4));
        // The ghost stone starts at 90 and is down to 50 after 320 ms, by when a release places
        // the stone.
        QCOMPARE(_screen->board().ghostOpacity(), 90);
        hold(320);
        QCOMPARE(_screen->board().ghostOpacity(), 50);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(4, 4));
        // Points are numbered as x + 9 * y, so (4, 4) is 40 and (2, 2) below is 20.
        QCOMPARE(_screen->board().board().at(40), 1);
        QCOMPARE(_screen->statusText(), QStringLiteral("手番：白　アゲハマ 黒:0 白:0"));
        // Held too long: the press loop cancels it.
        QTest::mousePress(view, Qt::LeftButton, {}, at(2, 2));
        hold(3100);
        QCOMPARE(_screen->messageText(), QStringLiteral("着手キャンセル：着手確認時間満了"));
        QVERIFY(!_screen->board().attempt());
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(2, 2));
        QCOMPARE(_screen->board().board().at(20), 0);
        QCOMPARE(_clock->pendingTimers(), 0);
    }

    void aSecondFingerIsIgnored()
    {
        // The test owns the device it makes.
        const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
        QPointingDevice* device = touch.get();
        QWidget* view = _screen->boardView();
        QTest::touchEvent(view, device).press(0, at(3, 3));
        // Each statement sends one touch event, as the temporary sequence commits when it is
        // destroyed. The resting finger is listed as stationary so that the event carries both
        // points.
        QTest::touchEvent(view, device).stationary(0).press(1, at(6, 6));
        hold(320);
        QTest::touchEvent(view, device).stationary(0).release(1, at(6, 6));
        // Lifting the second finger leaves the first one's attempt running. The first finger's own
        // release then places the stone at 3 + 27 = 30, while 6 + 54 = 60 stays empty.
        QVERIFY(_screen->board().attempt());
        QTest::touchEvent(view, device).release(0, at(3, 3));
        QCOMPARE(_screen->board().board().at(3 + 9 * 3), 1);
        QCOMPARE(_screen->board().board().at(6 + 9 * 6), 0);
        // The system takes a touch away.
        QTest::touchEvent(view, device).press(0, at(5, 5));
        hold(100);
        // The touch sequence has no cancel step, so the event is made by hand. sendEvent delivers
        // it before returning, and the message can be read at once.
        QTouchEvent cancel(QEvent::TouchCancel, device);
        QCoreApplication::sendEvent(view, &cancel);
        QCOMPARE(_screen->messageText(), QStringLiteral("着手キャンセル（入力中断）"));
    }

    void aWindowCloseClosesTheBoard()
    {
        QVERIFY(CloseBack348::tryBack());
        // Either outcome will do: the page is already deleted, or it is alive but no longer shown.
        QVERIFY(!_screen || !_screen->isShown());
        QCOMPARE(_navigator->pages().size(), 1);
        // Its back entry went with it.
        QVERIFY(!CloseBack348::tryBack());
    }

    void backButton()
    {
        QTest::mouseClick(_screen->backButton(), Qt::LeftButton);
        QVERIFY(!_screen || !_screen->isShown());
        // The button must end in the same state as the window close: the plain page alone, with no
        // back entry left to take the next one.
        QCOMPARE(_navigator->pages().size(), 1);
        QVERIFY(!CloseBack348::tryBack());
    }
};

KORVANE_TEST(TestGameScreen)
#include "test_game_screen.moc"
