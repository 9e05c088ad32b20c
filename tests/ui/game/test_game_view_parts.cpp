/*
 * Builds the small widgets of the game view one by one, without a game behind them, and checks
 * what they show and how they take their space. Badges and message boxes that are changed in place
 * are compared with ones newly made from the same values, so both ways must give the same look.
 * Strips, boxes and buttons are shown at chosen sizes to see wrapping, scrolling and clicks. The
 * tests share one piece of state, the global kvTouchLayout, which button sets and cleanup puts
 * back.
 */
#include "support/test_registry.h"
#include "ui/frame/kv_touch_layout.h"
#include "ui/game/game_view_parts.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using game_view_parts::GvMsgLine;

class TestGameViewParts : public QObject {
    Q_OBJECT
private slots:
    // Reset here and not at the end of button(), because a failed check returns from the test
    // early and would leave the touch layout on for the tests after it.
    void cleanup() { kvTouchLayout = false; }

    void moveBadge_data()
    {
        QTest::addColumn<int>("moveNo");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "000";
        QTest::newRow("seven") << 7 << "007";
        QTest::newRow("three digits") << 212 << "212";
        QTest::newRow("four digits as they are") << 1234 << "1234";
    }
    void moveBadge()
    {
        QFETCH(int, moveNo);
        QFETCH(QString, text);
        // The number is padded with zeros to three digits and never cut: 7 gives 007, 1234 stays
        // whole.
        std::unique_ptr<QLabel> badge(game_view_parts::gvMoveNoBadge(moveNo, true));
        QCOMPARE(badge->text(), text);
        QVERIFY(badge->font().bold());
        QCOMPARE(badge->font().pointSizeF(), 13.0);
    }

    // A message box refilled in place shows what a box made for the new lines shows: the
    // texts, weights and colours, a line without a colour in the box's own again. A box
    // of another number of lines is left as it was.
    void messageBoxRefilledInPlace()
    {
        // Turns each label into text, weight and colour, so the first line below reads
        // "黒の考慮中です。|1|#fff44336". Comparing with a fresh box means the box's own colour need not
        // be known here.
        const auto shown = [](QWidget* box) {
            QStringList lines;
            for (QLabel* label : box->findChildren<QLabel*>())
                lines << QStringLiteral("%1|%2|%3").arg(label->text()).arg(label->font().bold()).arg(
                    label->palette().color(QPalette::WindowText).name(QColor::HexArgb));
            return lines;
        };
        const QList<GvMsgLine> first{{QStringLiteral("黒の考慮中です。"), 0xFFF44336, true}};
        const QList<GvMsgLine> second{{QStringLiteral("白の番です。"), std::nullopt, false}};
        std::unique_ptr<QWidget> box(game_view_parts::gvMessageBox(first, 80));
        std::unique_ptr<QWidget> fresh(game_view_parts::gvMessageBox(second, 80));
        // The new line is neither bold nor coloured, so red or bold left over from the first one
        // would show up in the comparison.
        QVERIFY(game_view_parts::gvRefillMessageBox(box.get(), second));
        QCOMPARE(shown(box.get()), shown(fresh.get()));
        QVERIFY(game_view_parts::gvRefillMessageBox(box.get(), first));
        std::unique_ptr<QWidget> again(game_view_parts::gvMessageBox(first, 80));
        QCOMPARE(shown(box.get()), shown(again.get()));
        // More lines, then fewer: the box keeps its first line and matches a fresh box.
        QPointer<QLabel> kept = box->findChildren<QLabel*>().value(0);
        QVERIFY(game_view_parts::gvRefillMessageBox(box.get(), first + second));
        std::unique_ptr<QWidget> both(game_view_parts::gvMessageBox(first + second, 80));
        QCOMPARE(shown(box.get()), shown(both.get()));
        // Two lines shrink to the single blank label of an empty box. Labels only marked for later
        // deletion would still be found as children, so the surplus one must be gone from the box
        // when the call returns.
        QVERIFY(game_view_parts::gvRefillMessageBox(box.get(), {}));
        std::unique_ptr<QWidget> none(game_view_parts::gvMessageBox({}, 80));
        QCOMPARE(shown(box.get()), shown(none.get()));
        QCOMPARE(box->findChildren<QLabel*>().value(0), kept.data());
        // A widget that is no message box is refused with false.
        QLabel plain;
        QVERIFY(!game_view_parts::gvRefillMessageBox(&plain, first));

        std::unique_ptr<QLabel> badge(game_view_parts::gvMoveNoBadge(7, true));
        game_view_parts::gvSetMoveNoBadge(badge.get(), 8, false);
        std::unique_ptr<QLabel> made(game_view_parts::gvMoveNoBadge(8, false));
        QCOMPARE(badge->text(), made->text());
        QCOMPARE(badge->styleSheet(), made->styleSheet());
    }

    void button_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<int>("height");
        QTest::addColumn<qreal>("points");
        QTest::newRow("desktop") << false << 28 << 12.0;
        QTest::newRow("touch-sized") << true << 40 << 13.0;
    }
    void button()
    {
        QFETCH(bool, touch);
        QFETCH(int, height);
        QFETCH(qreal, points);
        kvTouchLayout = touch;
        int presses = 0;
        std::unique_ptr<QPushButton> live(game_view_parts::gvBtn(QStringLiteral("投了"), 0xFFC62828, [&presses] { ++presses; }));
        // Without a callback the button comes out disabled.
        std::unique_ptr<QPushButton> dead(game_view_parts::gvBtn(QStringLiteral("パス"), 0xFFC62828));
        QCOMPARE(live->height(), height);
        QCOMPARE(live->font().pointSizeF(), points);
        QVERIFY(live->minimumWidth() >= 34);
        live->show();
        QTest::mouseClick(live.get(), Qt::LeftButton);
        QCOMPARE(presses, 1);
        QVERIFY(!dead->isEnabled());
        // The disabled button is grey, the live one its colour.
        dead->resize(60, height);
        live->resize(60, height);
        // Both buttons have the same size and are sampled near the left edge at half height,
        // beside the text and away from the corners. grab renders the second button although it
        // was never shown.
        const QImage off = dead->grab().toImage();
        const QImage on = live->grab().toImage();
        QCOMPARE(QColor(off.pixel(3, height / 2)), QColor::fromRgba(0xFFB6BEC6));
        QCOMPARE(QColor(on.pixel(3, height / 2)), QColor::fromRgba(0xFFC62828));
    }

    void messageBox()
    {
        // With no lines the box keeps its given height and holds one blank label.
        std::unique_ptr<QWidget> empty(game_view_parts::gvMessageBox({}, 80));
        QCOMPARE(empty->height(), 80);
        QCOMPARE(empty->findChildren<QLabel*>().size(), 1);
        QCOMPARE(empty->findChildren<QLabel*>().first()->text(), QString());

        const QList<GvMsgLine> lines{{QStringLiteral("あなたの番です。"), 0xFFD32F2F, true},
                                     {QStringLiteral("<b>整地</b>"), std::nullopt, false}};
        std::unique_ptr<QWidget> box(game_view_parts::gvMessageBox(lines, 120));
        const QList<QLabel*> labels = box->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QVERIFY(labels[0]->font().bold());
        QCOMPARE(labels[0]->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFD32F2F));
        QCOMPARE(labels[1]->textFormat(), Qt::PlainText);  // markup shows as written
    }

    // Lines that outgrow the box show their end: the newest line is in view.
    void messageBoxShowsTheNewest()
    {
        QList<GvMsgLine> lines;
        for (int i = 0; i < 8; ++i)
            lines << GvMsgLine{QStringLiteral("%1行目の知らせです。").arg(i + 1), std::nullopt, false};
        std::unique_ptr<QWidget> box(game_view_parts::gvMessageBox(lines, 80));
        box->resize(240, 80);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        auto* scroll = qobject_cast<QScrollArea*>(box.get());
        // The lines must really overflow, or the check for the last one would pass without any
        // scrolling. The cast is tested first, so a box that is no scroll area fails here and is
        // not dereferenced.
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        const QLabel* last = box->findChildren<QLabel*>().last();
        // Taken in viewport coordinates, since the label's own position does not tell how far the
        // content is scrolled.
        const QRect inView = QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(scroll->viewport()->rect().contains(inView));
    }

    void elidedText()
    {
        std::unique_ptr<QLabel> text(game_view_parts::gvText(QStringLiteral("とても長い名前の対局者さん"), true));
        text->resize(40, 20);
        text->show();
        QCOMPARE(text->text(), QStringLiteral("とても長い名前の対局者さん"));  // the whole text is kept
        QCOMPARE(text->font().pointSizeF(), 11.5);
        QCOMPARE(text->minimumSizeHint().width(), 0);  // it may shrink below its text
    }

    void topPanelTabs()
    {
        // No tab has the index -1, so a callback that never ran is told apart from a click on the
        // first tab, which is 0.
        int picked = -1;
        std::unique_ptr<QWidget> frame(game_view_parts::gvTopPanelFrame(
            1, new QLabel(QStringLiteral("本文")), 200, [&picked](int i) { picked = i; },
            {QStringLiteral("情報"), QStringLiteral("観戦者"), QStringLiteral("条件")}));
        const QList<QPushButton*> tabs = frame->findChildren<QPushButton*>();
        QCOMPARE(tabs.size(), 3);
        // A given height puts the body in a scroll area; the frame below, made with std::nullopt,
        // has none.
        QVERIFY(frame->findChild<QScrollArea*>());
        frame->show();
        QTest::mouseClick(tabs[2], Qt::LeftButton);
        QCOMPARE(picked, 2);
        std::unique_ptr<QWidget> plain(game_view_parts::gvTopPanelFrame(0, new QLabel, std::nullopt, {}, {}));
        QVERIFY(!plain->findChild<QScrollArea*>());
    }

    void toolStripWraps()
    {
        QList<QWidget*> buttons;
        for (int i = 0; i < 8; ++i)
            buttons << game_view_parts::gvBtn(QStringLiteral("ボタン%1").arg(i), 0xFF2E75B6, [] {});
        std::unique_ptr<QWidget> strip(game_view_parts::gvToolStripRow(buttons, {new QLabel(QStringLiteral("末尾"))}));
        // heightForWidth gives no positive value where a widget's height does not depend on its
        // width; 40 then stands in.
        strip->resize(900, strip->heightForWidth(900) > 0 ? strip->heightForWidth(900) : 40);
        strip->show();
        QVERIFY(QTest::qWaitForWindowExposed(strip.get()));
        const int oneRow = buttons.last()->geometry().top();
        strip->resize(260, 200);
        QCoreApplication::processEvents();
        QVERIFY(buttons.last()->geometry().top() > oneRow);  // wrapped to a later row
        // right() is the last pixel inside the button, hence the extra 1: a button ending at pixel
        // 49 and the next starting at 54 are 4 apart.
        QCOMPARE(buttons[1]->geometry().left() - buttons[0]->geometry().right() - 1, 4);
    }

    // In a column the strip grows to its wrapped rows: no button is cut off.
    void aWrappedStripIsAsHighAsItsRows()
    {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        QList<QWidget*> buttons;
        for (int i = 0; i < 7; ++i)
            buttons << game_view_parts::gvBtn(QStringLiteral("ボタン%1").arg(i), 0xFF2E75B6);
        QWidget* strip = game_view_parts::gvToolStripRow(buttons, {game_view_parts::gvBtn(QStringLiteral("↓"), 0xFF546E7A)});
        layout->addWidget(strip);
        // The stretch takes the spare height, so the strip gets only what it asks for. If it asked
        // for a single row, the lower buttons would stick out and the loop below would fail.
        layout->addStretch(1);
        column.resize(300, 400);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Makes sure that 300 is narrow enough to wrap, without which the loop would prove
        // nothing.
        QVERIFY(buttons.last()->geometry().top() > buttons.first()->geometry().top());
        for (QWidget* button : buttons) {
            const QRect inStrip(button->mapTo(strip, QPoint(0, 0)), button->size());
            QVERIFY(strip->rect().contains(inStrip));
        }
    }
};

KORVANE_TEST(TestGameViewParts)
#include "test_game_view_parts.moc"
