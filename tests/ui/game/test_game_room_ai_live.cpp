/*
 * Opens a game room on a rig with a game server and checks when the live AI bar appears and what
 * it says. Frames are sent as raw JSON, reach the member's session, and the room turns the latest
 * one into the bar's labels. A frame sent before the room opens tests the kept message, one sent
 * afterwards tests the live update. Watchers see the bar in both layouts, a player never does.
 */
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/room_rig.h"
#include "support/test_registry.h"
#include "ui/ai/ai_live_bar_321.h"
#include "ui/game/realtime_game_screen.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The live AI bar of a watched game, fed by the local game server's "ai_live" frames.
class TestGameRoomAiLive : public QObject {
    Q_OBJECT
private:
    // Must outlive the screen, which holds a plain pointer to the rig's session. cleanup()
    // therefore resets the screen first.
    std::unique_ptr<RoomRig> _rig;
    std::unique_ptr<RealtimeGameScreen> _screen;

    void send(const QString& frame) { _rig->link.games().sendRaw(_rig->game, frame); }

    // Sends a frame and waits until the member's link has kept it.
    bool sendKept(const QString& frame)
    {
        send(frame);
        // Compares parsed values and not text. A frame equal to the one already kept would end the
        // wait at once, so consecutive frames in a test have to differ.
        const Json expected = kvjson::parse(frame);
        return waitUntil([&] { return _rig->session->client().lastAiLive() == expected; });
    }

    // Colour 1 opens the room under the black player's name, another value under the watcher's.
    // The size is that of the body, and the screen is made 56 taller to leave it that height.
    bool open(int colour, QSize body)
    {
        RealtimeGameArgs args;
        args.gameId = _rig->game;
        args.color = colour;
        args.roomName = u"公式対局室"_s;
        args.session = _rig->session.get();
        args.myName = colour == 1 ? _rig->link.black.name : _rig->link.watcher.name;
        _screen = std::make_unique<RealtimeGameScreen>(args);
        _screen->show();
        _screen->resize(body.width(), body.height() + 56);
        return QTest::qWaitForWindowExposed(_screen.get());
    }

    AiLiveBar* bar() const
    {
        auto* found = _screen->findChild<AiLiveBar*>(u"ai_live_bar_321"_s);
        // Gives null both for a missing bar and for a hidden one, so the callers need not tell the
        // two apart.
        return found && found->isVisibleTo(_screen.get()) ? found : nullptr;
    }

    QString rateShown() const
    {
        AiLiveBar* b = bar();
        // The word "hidden" stands for no bar, which lets shows() wait for a disappearance just as
        // it waits for a rate.
        return b ? b->findChild<QLabel*>(u"ai_live_rate"_s)->text() : u"hidden"_s;
    }

    // The room shows a new message a few turns of the loop after it arrives.
    bool shows(const QString& rate)
    {
        return waitUntil([&] { return rateShown() == rate; });
    }

private slots:
    void cleanup()
    {
        _screen.reset();
        _rig.reset();
    }

    void watcherFollowsTheStream_data()
    {
        QTest::addColumn<QSize>("body");
        QTest::newRow("wide") << QSize(1000, 700);
        QTest::newRow("vertical") << QSize(700, 900);
    }
    void watcherFollowsTheStream()
    {
        QFETCH(QSize, body);
        _rig = std::make_unique<RoomRig>(0);
        QVERIFY(_rig->ready());
        // Sent before the room exists, so the room can only get it from what the session has kept.
        QVERIFY(sendKept(uR"({"type":"ai_live","m":12,"wr":0.25,"lead":-3.3})"_s));
        QVERIFY(open(0, body));
        // The layout turns vertical below a body width of 740: 700 is vertical, 1000 is wide.
        QCOMPARE(_screen->verticalBody(), body.width() < 740);
        // The kept message shows at once, under the progress strip.
        QCOMPARE(rateShown(), u"黒 25％　白 75％"_s);
        // A negative lead belongs to white: -3.3 is shown as about 3.5 points for white. The rate
        // 0.25 is black's share, which leaves white 75.
        QCOMPARE(bar()->findChild<QLabel*>(u"ai_live_lead"_s)->text(), u"白 約3.5目リード"_s);
        QCOMPARE(bar()->findChild<QLabel*>(u"ai_live_note"_s)->text(), u"AI の判定（参考）・12手目"_s);
        QWidget* progress = _screen->findChild<QWidget*>(u"roomProgressSlot"_s);
        QWidget* slot = bar()->parentWidget();
        QCOMPARE(slot->parentWidget(), progress->parentWidget());
        // QRect::bottom() is the last row inside the strip, so + 1 gives the first row below it
        // and + 4 the gap. A strip on rows 0 to 39 puts the slot at 44.
        QCOMPARE(slot->geometry().top(), progress->geometry().bottom() + 1 + 4);

        send(uR"({"type":"ai_live","m":13,"wr":0.6})"_s);
        QVERIFY(shows(u"黒 60％　白 40％"_s));
        // This frame carries no lead, so the label from the previous one must be gone and not keep
        // its old text.
        QVERIFY(!bar()->findChild<QLabel*>(u"ai_live_lead"_s));
        send(uR"({"type":"ai_live","off":true})"_s);
        QVERIFY(shows(u"hidden"_s));
        send(uR"({"type":"ai_live","m":14,"wr":0.7})"_s);
        QVERIFY(shows(u"黒 70％　白 30％"_s));
        // An unreadable message hides it too, until a readable one.
        send(uR"({"type":"ai_live","m":"15","wr":0.7})"_s);
        QVERIFY(shows(u"hidden"_s));
        send(uR"({"type":"ai_live","m":16,"wr":0.9})"_s);
        QVERIFY(shows(u"黒 90％　白 10％"_s));
    }

    void keptOffShowsNothing()
    {
        _rig = std::make_unique<RoomRig>(0);
        QVERIFY(_rig->ready());
        // The off flag wins over the rate in the same frame.
        QVERIFY(sendKept(uR"({"type":"ai_live","m":12,"wr":0.5,"off":true})"_s));
        QVERIFY(open(0, QSize(1000, 700)));
        QCOMPARE(rateShown(), u"hidden"_s);
        send(uR"({"type":"ai_live","m":13,"wr":0.5})"_s);
        QVERIFY(shows(u"黒 50％　白 50％"_s));
    }

    void playerNeverSeesIt_data()
    {
        QTest::addColumn<QSize>("body");
        QTest::newRow("wide") << QSize(1000, 700);
        QTest::newRow("vertical") << QSize(700, 900);
    }
    void playerNeverSeesIt()
    {
        QFETCH(QSize, body);
        _rig = std::make_unique<RoomRig>(1);
        QVERIFY(_rig->ready());
        QVERIFY(sendKept(uR"({"type":"ai_live","m":12,"wr":0.25})"_s));
        QVERIFY(open(1, body));
        // Waits until the player's own link has the frame, so a missing bar can't be put down to a
        // late message. The turns below then give the room time to react.
        QVERIFY(sendKept(uR"({"type":"ai_live","m":13,"wr":0.75})"_s));
        for (int turn = 0; turn < 8; ++turn)
            QApplication::processEvents();
        // Searches for the bar itself and not through bar(), so even a hidden one would fail.
        QVERIFY(!_screen->findChild<AiLiveBar*>());
    }
};

KORVANE_TEST(TestGameRoomAiLive)
#include "test_game_room_ai_live.moc"
