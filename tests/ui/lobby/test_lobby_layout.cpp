/*
 * Checks how the lobby screen is laid out, coloured and worded. The service is filled first and
 * the screen opened after it, so the texts can be read twice: as placeholders straight after
 * opening, and with real numbers once the first list is in. Layout is driven by the size of the
 * navigator, and a resize during a test has to keep the panels and the member's choices. Colours
 * are compared with the room's own colour set, through palettes for plain fills and through
 * grabbed images where something is painted.
 */
#include "localservice/lobby_residents.h"
#include "net/sound/announce_service.h"
#include "support/pointer_ground.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel.h"
#include "ui/lobby/lobby_app_bar.h"
#include "ui/lobby/lobby_basic_info_card.h"
#include "ui/lobby/lobby_info_bar.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_stats_card.h"
#include "ui/lobby/lobby_sub_row.h"
#include "ui/lobby/lobby_sub_screen.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/lobby/telop_bar.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Reads the Window colour of the palette, which is the fill a widget is given. It says nothing of
// what is painted on top; the tests grab an image for that.
QColor layoutFill(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}

// Keeps the order of the buttons, so comparing the result checks their places as well as their
// captions.
QStringList layoutButtonTexts(const QList<QPushButton*>& buttons)
{
    QStringList texts;
    for (const QPushButton* button : buttons)
        texts << button->text();
    return texts;
}

}  // namespace

// The slots ending in _data supply the rows for the slot of the same name, which then runs once
// per row with a fresh rig.
class TestLobbyLayout : public QObject {
    Q_OBJECT
private slots:
    // 740 and 739 sit on the two sides of the limit, so moving it by one pixel in either direction
    // breaks a row. 1280 and 400 are plain cases far from it.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("740: wide") << 740 << false;
        QTest::newRow("739: vertical") << 739 << true;
        QTest::newRow("1280: wide") << 1280 << false;
        QTest::newRow("400: vertical") << 400 << true;
    }
    // Opens at the row's width and then resizes across the limit, so the change of layout is
    // tested in both directions.
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, vertical);
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open(QStringLiteral("公式対局室"), width, 800);
        spinEvents();
        QCOMPARE(rig.screen->width(), width);
        QCOMPARE(rig.screen->state()._vertical, vertical);
        // Only the vertical body is a scroll area, so the result of the cast tells which body is
        // in use.
        QCOMPARE(qobject_cast<QScrollArea*>(rig.screen->body()) != nullptr, vertical);
        // Panels of fixed height in the vertical body.
        QCOMPARE(rig.screen->rosterPanel()->height() == 240, vertical);
        // The wide body is at most 960 wide; the vertical one takes the width.
        QVERIFY(rig.screen->gamesPanel()->isVisible());
        if (!vertical)
            QVERIFY(rig.screen->infoBar()->width() <= 960);

        // And back the other way.
        rig.navigator->resize(vertical ? 1000 : 600, 800);
        spinEvents();
        QCOMPARE(rig.screen->state()._vertical, !vertical);
        QCOMPARE(qobject_cast<QScrollArea*>(rig.screen->body()) != nullptr, !vertical);
        // The panels have to be shown in the new body too, and not be lost with the old one.
        QVERIFY(rig.screen->rosterPanel()->isVisible());
        QVERIFY(rig.screen->chatArea()->isVisible());
    }

    // The last two rooms are the professional ones, whose colour sets have an accent; the others
    // check that no line is drawn without one.
    void roomColours_data()
    {
        QTest::addColumn<QString>("room");
        QTest::newRow("official") << QStringLiteral("公式対局室");
        QTest::newRow("friendly") << QStringLiteral("交遊対局室");
        QTest::newRow("lesson") << QStringLiteral("指導対局室");
        QTest::newRow("title: an accent line") << QStringLiteral("タイトル棋戦");
        QTest::newRow("event: an accent line") << QStringLiteral("イベント対局");
    }
    // Runs through the parts of the screen that take their colour from the room, first by palette
    // and then by painted pixels.
    void roomColours()
    {
        QFETCH(QString, room);
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open(room);
        spinEvents();
        // The expected colours are looked up by room name, so the test holds none of its own and
        // follows a change to the colour table.
        const KvRoomColors& c = korvane_rooms::kvRoomColorsOfName(room);
        QCOMPARE(rig.screen->appBar()->title(), QStringLiteral("コルヴァン － ") + room);
        // fromRgba keeps the alpha of the value, which the plain QColor constructor from a QRgb
        // drops, so opacity is compared as well.
        QCOMPARE(layoutFill(rig.screen->appBar()), QColor::fromRgba(c.titleBar));
        QCOMPARE(layoutFill(rig.screen), QColor::fromRgba(c.background));
        QCOMPARE(layoutFill(rig.screen->basicInfoCard()), QColor::fromRgba(c.infoPanel));
        QCOMPARE(layoutFill(rig.screen->rosterPanel()->header()), QColor::fromRgba(c.header));
        QCOMPARE(layoutFill(rig.screen->gamesPanel()->header()), QColor::fromRgba(c.header));
        QCOMPARE(layoutFill(rig.screen->toolBar()), QColor::fromRgba(c.buttonBar));
        QCOMPARE(layoutFill(rig.screen->subRow()), QColor::fromRgba(c.buttonBar));
        // The chat frame is coloured by a style sheet and not by its palette, so the colour is
        // searched for in the sheet as #AARRGGBB.
        QVERIFY(rig.screen->chatArea()->frame()->styleSheet().contains(QColor::fromRgba(c.titleBar).name(QColor::HexArgb)));

        // The accent line crosses the bar 40 below its top, in the two professional rooms only.
        const QImage bar = rig.screen->appBar()->grab().toImage();
        // One pixel a third of the way across, at the height where the line starts. In a room
        // without an accent the same pixel has to show the bar's own colour.
        const QColor atLine = bar.pixelColor(bar.width() / 3, LobbyAppBar::kAccentTop);
        QCOMPARE(rig.screen->appBar()->accent().has_value(), c.accent.has_value());
        if (c.accent)
            QCOMPARE(atLine, QColor::fromRgba(*c.accent));
        else
            QCOMPARE(atLine, QColor::fromRgba(c.titleBar));
        // The bar's white icons keep a dark ground under the pointer.
        for (QToolButton* button : rig.screen->appBar()->findChildren<QToolButton*>()) {
            // Lightness runs from 0 to 1 and anything under 0.4 counts as dark here. An invalid
            // colour fails too, and the message names the button by its tool tip.
            const QColor ground = groundUnderPointer(rig.screen->appBar(), button);
            QVERIFY2(ground.isValid() && ground.lightnessF() < 0.4, qPrintable(button->toolTip() + u' ' + ground.name()));
        }
        // Column headers in the column-header colour.
        const QImage roster = rig.screen->rosterPanel()->table()->grab().toImage();
        // The point 2, 2 lies at the top left corner of the table, inside its column headers.
        QCOMPARE(roster.pixelColor(2, 2), QColor::fromRgba(c.listPanel));
    }

    // The professional rooms list games under the name of the tournament and have buttons leading
    // to each other. An ordinary room is opened beside them to show that both are missing there.
    void professionalRooms()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open(QStringLiteral("タイトル棋戦"), 1280, 800);
        spinEvents();
        QCOMPARE(rig.screen->gamesPanel()->table()->columns().labels.first(), QStringLiteral("棋戦名"));
        QCOMPARE(rig.screen->rosterPanel()->table()->columns().labels.join(u'/'),
                 QStringLiteral("公開名/段級位/状態/会員/地域"));
        // The row of small buttons in its box of 72, with the two professional rooms.
        QCOMPARE(rig.screen->subRow()->height(), 72);
        QVERIFY(rig.screen->subRow()->button(QStringLiteral("イベント対局")));
        QVERIFY(rig.screen->subRow()->button(QStringLiteral("タイトル棋戦")));
        // The other rooms have no such buttons.
        LobbyRig plain;
        // The second rig is started and signed in on its own while the first is still alive, so
        // neither screen takes its state from the other.
        QVERIFY(plain.listen());
        QVERIFY(plain.signIn());
        plain.open(QStringLiteral("自由対局室"));
        spinEvents();
        QVERIFY(!plain.screen->subRow()->button(QStringLiteral("イベント対局")));
        QCOMPARE(plain.screen->gamesPanel()->table()->columns().labels.first(), QStringLiteral("白"));
    }

    // Reads the same texts before and after the first list. The reads before started() must stay
    // directly after open(), with no events run between, or the numbers could already be there.
    void infoBarBeforeAndAfterTheFirstList()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        LobbyResidents& residents = rig.service.lobby().residents();
        // Together with the signed-in member these two make 入室数 3, and r1 alone is seeking, which
        // makes 対局待ち数 1.
        residents.addMember(0, Json{{"uid", "r1"}, {"name", "a"}, {"status", "seeking"}});
        residents.addMember(0, Json{{"uid", "r2"}, {"name", "b"}, {"status", "online"}});
        // Room 1 is 自由対局室 and room 10 is タイトル棋戦, which later show 3 and 2; the rooms left empty
        // show 0.
        residents.fillMembers(1, 3);
        residents.fillMembers(10, 2);
        residents.addGame(0, Json{{"game", 1}, {"white", "w"}, {"black", "b"}});
        // Finished games are not counted: of the three added here, 1 and 3 remain, hence 対局数 2.
        residents.addGame(0, Json{{"game", 2}, {"white", "w"}, {"black", "b"}, {"finished", true}});
        residents.addGame(0, Json{{"game", 3}, {"white", "w"}, {"black", "b"}});
        rig.open();
        LobbyInfoBar* bar = rig.screen->infoBar();
        // The counts of the member's own room start at 0, while other rooms show a dash, so an
        // unknown number differs from an empty room.
        QCOMPARE(bar->countsText(), QStringLiteral("入室数：0　対局数：0　対局待ち数：0"));
        QCOMPARE(bar->otherRoomsText(),
                 QStringLiteral("イベント対局：－　タイトル棋戦：－　ぽるめ対局室：－　交遊対局室：－　指導対局室：－"
                                "　自由対局室：－"));
        QVERIFY(bar->lineOk());
        QCOMPARE(rig.screen->rosterPanel()->title(), QStringLiteral("入室一覧（0）"));
        QCOMPARE(rig.screen->gamesPanel()->title(), QStringLiteral("対局一覧（0）"));
        QCOMPARE(rig.screen->subScreen()->headerText(), QStringLiteral("サブ画面"));
        QCOMPARE(rig.screen->telop()->text(),
                 QStringLiteral("コルヴァンへようこそ。初級者からコルヴァン八段まで何度でも挑戦できます。"));
        QCOMPARE(rig.screen->basicInfoCard()->feeText(), QStringLiteral("会費残日数：－"));
        // Before the first list only the name is known, from the sign-in; the record shows zeros
        // and the remaining fields dashes.
        QCOMPARE(rig.screen->statsCard()->values(),
                 (QStringList{"taro", "－", "－", "0", "0", "0", "－", "－", "－"}));

        QVERIFY(rig.started());
        // Members and games are requested separately, so the games may come in after started().
        // Once this title is right, the texts below can be compared without waiting.
        QTRY_COMPARE(rig.screen->gamesPanel()->title(), QStringLiteral("対局一覧（2）"));
        QCOMPARE(bar->countsText(), QStringLiteral("入室数：3　対局数：2　対局待ち数：1"));
        QCOMPARE(bar->otherRoomsText(),
                 QStringLiteral("イベント対局：0　タイトル棋戦：2　ぽるめ対局室：0　交遊対局室：0　指導対局室：0"
                                "　自由対局室：3"));
        QCOMPARE(rig.screen->rosterPanel()->title(), QStringLiteral("入室一覧（3）"));
        QCOMPARE(rig.screen->subScreen()->headerText(), QStringLiteral("お知らせ"));
        QCOMPARE(rig.screen->subScreen()->lines(), QStringList{"ローカルのテスト用サービスです。"});
        QCOMPARE(rig.screen->basicInfoCard()->feeText(), QStringLiteral("会費残日数：120"));
        QCOMPARE(rig.screen->basicInfoCard()->roomText(), QStringLiteral("公式対局室"));
        // The member's record (as the standings give it) and the member's roster row.
        const QString wins = QString::number(10 + rig.user.id);
        const QString losses = QString::number(5 + rig.user.id % 3);
        const QString draws = QString::number(rig.user.id % 2);
        QCOMPARE(rig.screen->statsCard()->values(),
                 (QStringList{"taro", "初段", "30", wins, losses, draws, wins, losses, draws}));
    }

    // The state keeps the notice as the service sent it, spaces included; the bar trims it only
    // for display.
    void theNoticeComesWithTheList()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.service.lobby().residents().setTelop(QStringLiteral("  本日は名人戦の中継がございます。 "));
        rig.open();
        QVERIFY(rig.started());
        QCOMPARE(rig.screen->state()._telop, QStringLiteral("  本日は名人戦の中継がございます。 "));
        QCOMPARE(rig.screen->telop()->text(), QStringLiteral("本日は名人戦の中継がございます。"));
    }

    // Hides and shows the chat and the sub screen with their arrow buttons, and checks that the
    // neighbouring panel takes over the space set free.
    void hidingAreas()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open();
        spinEvents();
        LobbyToolBar* tools = rig.screen->toolBar();
        QCOMPARE(layoutButtonTexts(tools->buttons()),
                 (QStringList{"設定", "条件", "表示", "対局", "観戦", "検討", "棋譜", "↓", "退室"}));
        // Watching waits for a selected game.
        QStringList open;
        // 観戦 and 検討 are the two that drop out, as no game is selected.
        for (QPushButton* button : tools->buttons())
            if (button->isEnabled())
                open << button->text();
        QCOMPARE(open, (QStringList{"設定", "条件", "表示", "対局", "棋譜", "↓", "退室"}));
        const int gamesHeight = rig.screen->gamesPanel()->height();
        // The arrow turns to ↑ with the press, so the button has to be looked up under the other
        // caption to bring the chat back.
        QTest::mouseClick(tools->button(QStringLiteral("↓")), Qt::LeftButton);
        spinEvents();
        QVERIFY(!rig.screen->chatArea()->isVisible());
        QVERIFY(!rig.screen->state()._chatShown);
        QVERIFY(tools->button(QStringLiteral("↑")));
        QVERIFY(rig.screen->gamesPanel()->height() > gamesHeight);
        QTest::mouseClick(tools->button(QStringLiteral("↑")), Qt::LeftButton);
        spinEvents();
        QVERIFY(rig.screen->chatArea()->isVisible());

        LobbySubRow* sub = rig.screen->subRow();
        QCOMPARE(sub->toggle()->text(), QStringLiteral("↓"));
        QVERIFY(sub->toggle()->isEnabled());
        QVERIFY(sub->button(QStringLiteral("案内"))->isEnabled());
        QVERIFY(sub->button(QStringLiteral("休憩"))->isEnabled());
        QVERIFY(sub->button(QStringLiteral("〒対局"))->isEnabled());
        // Measured after the chat is back, so the growth checked below comes from hiding the sub
        // screen alone.
        const int rosterHeight = rig.screen->rosterPanel()->height();
        QTest::mouseClick(sub->toggle(), Qt::LeftButton);
        spinEvents();
        QVERIFY(!rig.screen->subScreen()->isVisible());
        QCOMPARE(sub->toggle()->text(), QStringLiteral("↑"));
        QVERIFY(rig.screen->rosterPanel()->height() > rosterHeight);
        // The choices hold across a change of layout.
        rig.navigator->resize(600, 900);
        spinEvents();
        QVERIFY(rig.screen->state()._vertical);
        QVERIFY(!rig.screen->subScreen()->isVisible());
        QVERIFY(rig.screen->chatArea()->isVisible());
    }

    // The bar is changed here by what the service sends and not by a press: a game marked
    // you_record brings 記録, and a list naming rooms with a running seek turns 対局 into 取消.
    void theToolBarFollowsTheState()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.service.lobby().residents().addGame(
            0, Json{{"game", 5}, {"white", "w"}, {"black", "b"}, {"you_record", true}});
        rig.open();
        QVERIFY(rig.started());
        // Room numbers 0 and 2 are 公式対局室 and 交遊対局室; the bar has to show them by name. The list
        // goes out over the member's connection, so its effect is waited for.
        QVERIFY(rig.service.lobby().sendTo(
            rig.uid(), Json{{"type", "list"}, {"players", Json::array()}, {"my_seek_rooms", {0, 2}}}));
        QTRY_VERIFY(rig.screen->state()._seeking);
        LobbyToolBar* tools = rig.screen->toolBar();
        QVERIFY(tools->button(QStringLiteral("取消")));
        QVERIFY(tools->button(QStringLiteral("記録")));
        QStringList labels;
        QList<QColor> colours;
        // Hidden labels stay children of the bar and would spoil the comparison, so they are left
        // out.
        for (const QLabel* label : tools->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(tools))
                continue;
            labels << label->text();
            colours << label->palette().color(QPalette::WindowText);
        }
        QCOMPARE(labels, (QStringList{"公式対局室", "交遊対局室"}));
        // The second room, which is not the one the member is in, is marked in red; the open
        // room's name has to look different.
        QCOMPARE(colours.at(1), QColor::fromRgba(0xFFD32F2F));
        QVERIFY(colours.at(0) != colours.at(1));
    }

    // The sound button is pressed twice, so that both directions are tested and the announcements
    // end up switched on again.
    void appBarActions()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        QToolButton* sound = rig.screen->appBar()->soundButton();
        QCOMPARE(sound->toolTip(), QStringLiteral("音声"));
        QVERIFY(rig.screen->state()._announce->enabled);
        QTest::mouseClick(sound, Qt::LeftButton);
        QVERIFY(!rig.screen->state()._announce->enabled);
        QTest::mouseClick(sound, Qt::LeftButton);
        QVERIFY(rig.screen->state()._announce->enabled);

        // Entering the lobby has requested both lists already, so the refresh is measured as one
        // more of each.
        const int lists = rig.received(QStringLiteral("list"));
        const int games = rig.received(QStringLiteral("games"));
        QTest::mouseClick(rig.screen->appBar()->refreshButton(), Qt::LeftButton);
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        QVERIFY(rig.receives(QStringLiteral("games"), games + 1));
    }
};

KORVANE_TEST(TestLobbyLayout)
#include "test_lobby_layout.moc"
