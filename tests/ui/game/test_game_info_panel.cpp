/*
 * Feeds hand-made views to the game information panel and checks the texts, colours and rows it
 * shows for the two sides, where 1 is black and 2 is white. Each test fills a View, passes it to
 * showGame() and reads the cells back by row label and side; later calls on the same panel check
 * what an update changes. One test looks at the drawn pixels instead, since a colour that the
 * panel reports need not be the one on screen.
 */
#include "support/test_registry.h"
#include "ui/game/game_info_panel.h"

#include <QImage>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives both sides the same ordinary texts, so a test sets only the fields it is about. Warning,
// connection, seat and name colour keep their defaults.
GameRoomState::SideInfo infoSide(bool running = false)
{
    GameRoomState::SideInfo info;
    info.running = running;
    info.mainText = u"05:00 分"_s;
    info.byoText = u"30 秒"_s;
    info.thinkText = u"60 秒"_s;
    info.periodsText = u"3 回"_s;
    info.discText = u"300 秒"_s;
    info.capsText = u"2 子"_s;
    return info;
}

}  // namespace

class TestGameInfoPanel : public QObject {
    Q_OBJECT
private slots:
    void nhkRowsAndColours()
    {
        GameInfoPanel panel;
        GameInfoPanel::View view;
        // The relay mark in the title is rewritten to match the status: with playing it becomes
        // 【中継中】, as checked below.
        view.title = u"【中継】名人戦 第一局"_s;
        view.status = u"playing"_s;
        view.nhk = true;
        view.black = {u"黒石"_s, u"九段"_s, infoSide(true)};
        view.black.info.warn = true;
        view.black.info.byoText = u"8 秒"_s;
        view.white = {u"白石"_s, u"—"_s, infoSide()};
        view.white.info.offline = true;
        view.white.info.discText = u"残り210秒"_s;
        view.white.info.nameColor = GameRoomState::kSideRed;
        panel.showGame(view);

        QCOMPARE(panel.shownTitle(), u"【中継中】名人戦 第一局"_s);
        QCOMPARE(GameInfoPanel::rowLabels(true),
                 (QStringList{u"段級位"_s, u"秒読み"_s, u"考慮時間"_s, u"考慮回数"_s, u"断線時間"_s, u"ハマ"_s}));
        QCOMPARE(panel.valueText(u"段級位"_s, 1), u"九段"_s);
        QCOMPARE(panel.valueText(u"秒読み"_s, 1), u"8 秒"_s);
        QCOMPARE(panel.valueText(u"考慮時間"_s, 1), u"60 秒"_s);
        // This row is missing from the nhk layout, and asking for a missing row gives an empty
        // string.
        QCOMPARE(panel.valueText(u"持時間"_s, 1), QString());
        const QColor red(0xFFF44336);
        // The running side's values are bold; its warned byo-yomi is red, its thinking time not.
        QCOMPARE(panel.valueColour(u"秒読み"_s, 1), red);
        QVERIFY(panel.valueColour(u"考慮時間"_s, 1) != red);
        QVERIFY(panel.valueBold(u"秒読み"_s, 1));
        // White has the same row but is not running, so its value is not bold.
        QVERIFY(!panel.valueBold(u"秒読み"_s, 2));
        // The lost side: its allowance and its name in red.
        QCOMPARE(panel.valueText(u"断線時間"_s, 2), u"残り210秒"_s);
        QCOMPARE(panel.valueColour(u"断線時間"_s, 2), red);
        QCOMPARE(panel.nameColour(2), red);
        QVERIFY(panel.valueColour(u"断線時間"_s, 1) != red);

        // A clock's second only changes texts.
        const int builds = panel.builds();
        view.black.info.byoText = u"7 秒"_s;
        // The build count must stay the same: a new text goes into the existing cells and the rows
        // are not built again.
        panel.showGame(view);
        QCOMPARE(panel.builds(), builds);
        QCOMPARE(panel.valueText(u"秒読み"_s, 1), u"7 秒"_s);
    }

    // The colours are the ones drawn: a warned clock in red, the row labels in grey, the
    // running side's name cell pale yellow, also after the side to move changes.
    void coloursAsDrawn()
    {
        GameInfoPanel panel;
        GameInfoPanel::View view;
        view.title = u"自由対局"_s;
        view.status = u"playing"_s;
        view.black = {u"黒石"_s, u"初段"_s, infoSide(true)};
        view.black.info.warn = true;
        view.white = {u"白石"_s, u"初段"_s, infoSide()};
        panel.showGame(view);
        panel.resize(420, panel.sizeHint().height());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        // Taken once and shared by the ink() calls, so it shows the panel as it was before the
        // running side changes.
        const QImage drawn = panel.grab().toImage();
        // The darkest pixel of a label as drawn: its text's colour at full cover.
        const auto ink = [&](QWidget* label) {
            // The label's rectangle in panel coordinates. These serve directly as image
            // coordinates, which holds at a device pixel ratio of 1.
            const QRect box(label->mapTo(&panel, QPoint(0, 0)), label->size());
            QColor darkest(Qt::white);
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    // Smoothed glyph edges blend towards the background and are lighter, so the
                    // darkest pixel is the one nearest the true text colour.
                    if (c.lightness() < darkest.lightness())
                        darkest = c;
                }
            return darkest;
        };
        // Returns the first label with exactly this text, or null, which ink() does not check.
        const auto labelOf = [&](const QString& text) -> QLabel* {
            for (QLabel* label : panel.findChildren<QLabel*>())
                if (label->text() == text)
                    return label;
            return nullptr;
        };
        QVERIFY(labelOf(u"段級位"_s));
        QCOMPARE(ink(labelOf(u"段級位"_s)), QColor(0xFF616161));
        // Both sides have this text, and the first match has to be the cell of black, the warned
        // side.
        QCOMPARE(ink(labelOf(u"05:00 分"_s)), QColor(0xFFF44336));
        const auto background = [&](int colour) {
            QWidget* cell = panel.nameCell(colour)->parentWidget();
            // Grabs the panel anew on each call, because the running side changes between the
            // checks. The point lies near the corner of the cell, away from the name.
            return panel.grab().toImage().pixelColor(cell->mapTo(&panel, QPoint(3, 3)));
        };
        QCOMPARE(background(1), QColor(0xFFFFF8E1));
        QCOMPARE(background(2), QColor(Qt::white));
        view.black.info.running = false;
        view.white.info.running = true;
        panel.showGame(view);
        QCOMPARE(background(1), QColor(Qt::white));
        QCOMPARE(background(2), QColor(0xFFFFF8E1));
    }

    void holdTimeRowsAndSeats()
    {
        GameInfoPanel panel;
        GameInfoPanel::View view;
        view.title = u"自由対局"_s;
        view.status = u"finished"_s;
        view.black = {u"黒石"_s, u"—"_s, infoSide()};
        // Neither side is running and the game is over, yet the warning still colours both clock
        // rows of black red.
        view.black.info.warn = true;
        view.white = {u"白石"_s, u"—"_s, infoSide()};
        view.white.info.seatText = u"退席中"_s;
        view.white.info.seatColor = GameRoomState::kSideBlue;
        view.white.info.nameColor = GameRoomState::kSideBlue;
        panel.showGame(view);
        // A title without the relay mark passes through unchanged, whatever the status.
        QCOMPARE(panel.shownTitle(), u"自由対局"_s);
        QCOMPARE(panel.valueText(u"持時間"_s, 1), u"05:00 分"_s);
        QCOMPARE(panel.valueText(u"秒読み"_s, 1), u"30 秒"_s);
        QCOMPARE(panel.valueColour(u"持時間"_s, 1), QColor(0xFFF44336));
        QCOMPARE(panel.valueColour(u"秒読み"_s, 1), QColor(0xFFF44336));
        QCOMPARE(panel.seatText(2), u"退席中"_s);
        QCOMPARE(panel.seatText(1), QString());
        QCOMPARE(panel.nameColour(2), QColor(0xFF2196F3));

        // The same mark follows the status: 【中継前】 before the game and 【中継終了】 after it.
        view.status = u"pregame"_s;
        view.title = u"【中継】王座戦"_s;
        panel.showGame(view);
        QCOMPARE(panel.shownTitle(), u"【中継前】王座戦"_s);
        view.status = u"finished"_s;
        panel.showGame(view);
        QCOMPARE(panel.shownTitle(), u"【中継終了】王座戦"_s);
    }
};

KORVANE_TEST(TestGameInfoPanel)
#include "test_game_info_panel.moc"
