/*
 * Drives a RealtimeGameScreen from the outside and checks what it shows and sends. open() builds a
 * RoomRig, hands its session to a new screen, shows the window and lets events settle; two tests
 * build these pieces by hand because they need another session or setup. A test then sends mouse
 * events to the board, moves the rig's clock or acts on the game server, waits for the result,
 * calls settle() and compares exact texts, sizes or counters. The screen holds a raw pointer to a
 * session, so the screen has to be destroyed before whatever owns that session.
 */
#include "net/game/game_room.h"
#include "net/game/realtime_client.h"
#include "net/sound/announce_service.h"
#include "support/room_rig.h"
#include "support/test_registry.h"
#include "ui/game/game_info_panel.h"
#include "ui/game/game_room_board.h"
#include "ui/game/game_view_parts.h"
#include "ui/game/realtime_game_screen.h"
#include "util/json/json.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

// Named, as a member type of the test class.
namespace realtime_screen_test {

// The texts of the message box.
inline QStringList lineTexts(const RealtimeGameScreen& screen)
{
    QStringList texts;
    for (const GvMsgLine& line : screen.messageLines())
        texts << line.text;
    return texts;
}

// Keeps the order of the strip, so comparing the result with a list checks the order of the
// enabled buttons as well as which ones they are.
inline QStringList enabledTools(const RealtimeGameScreen& screen)
{
    QStringList labels;
    for (const auto& [label, enabled] : screen.toolButtons())
        if (enabled)
            labels << label;
    return labels;
}

// Disabled buttons count too: this pins which buttons exist and in what order, while
// enabledTools() pins their state.
inline QStringList allTools(const RealtimeGameScreen& screen)
{
    QStringList labels;
    for (const auto& button : screen.toolButtons())
        labels << button.first;
    return labels;
}

}  // namespace realtime_screen_test

// Qt Test runs the private slots as tests, apart from cleanup() and the _data slots, which supply
// the rows for the slot of the same name. The helpers in the plain private section are not run by
// themselves.
class TestRealtimeGameScreen : public QObject {
    Q_OBJECT
private:
    // Declared before _screen, because members are destroyed in reverse order and the screen
    // points into the rig's session.
    std::unique_ptr<RoomRig> _rig;
    std::unique_ptr<RealtimeGameScreen> _screen;
    // Counts calls of the onLeave callback. It goes back to 0 after each test, so a test can
    // compare it with an exact number.
    int _leaves = 0;

    // Needs _rig to be set. Colour 1 takes black's name and any other value takes the watcher's,
    // so 2 would not give white's name.
    RealtimeGameArgs argsFor(int colour)
    {
        RealtimeGameArgs args;
        args.gameId = _rig->game;
        args.color = colour;
        args.roomName = u"公式対局室"_s;
        args.session = _rig->session.get();
        args.myName = colour == 1 ? _rig->link.black.name : _rig->link.watcher.name;
        args.onLeave = [this] { ++_leaves; };
        return args;
    }

    // The screen of the rig's member, shown with a body of `body` (the bar is above it).
    bool open(int colour = 1, QSize body = QSize(1000, 700), bool compact = false)
    {
        // Meant for one call per test: assigning a new rig destroys the old one at once, while an
        // earlier screen would still point at its session.
        _rig = std::make_unique<RoomRig>(colour);
        if (!_rig->ready())
            return false;
        // compact has to be in the arguments before the screen is built, and barHeight() later
        // reads it back from the screen.
        RealtimeGameArgs args = argsFor(colour);
        args.compact = compact;
        _screen = std::make_unique<RealtimeGameScreen>(args);
        return showWithBody(body);
    }

    bool showWithBody(QSize body)
    {
        _screen->show();
        // The caller thinks in body sizes, but resize() sets the whole widget. A body of 1000 x
        // 700 becomes 1000 x 756, or 1000 x 738 when compact.
        _screen->resize(body.width(), body.height() + barHeight());
        if (!QTest::qWaitForWindowExposed(_screen.get()))
            return false;
        settle();
        return true;
    }

    // These heights must agree with the bar the screen really draws. One pixel of difference would
    // shift the 559 and 560 high rows of layoutFollowsTheBody() across their limit.
    int barHeight() const { return _screen->args().compact ? 38 : 56; }

    // Handling one event can post another, so a single pass may leave a relayout or repaint
    // pending. This only handles what is already queued; it does not move the rig's clock.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    GameRoomBoard& board() const { return *_screen->boardArea(); }

    // Sends the event straight to the board, so its handler has run by the time this returns and
    // the real cursor plays no part. In Qt a move event names no causing button, hence NoButton,
    // while the held button still appears in `buttons`.
    void mouse(QEvent::Type type, Pt point, Qt::MouseButtons buttons)
    {
        const QPointF at = board().centreOf(point);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, board().mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&board(), &event);
    }
    void press(Pt point) { mouse(QEvent::MouseButtonPress, point, Qt::LeftButton); }
    void slide(Pt point) { mouse(QEvent::MouseMove, point, Qt::LeftButton); }
    // `buttons` is the state after the event, so a release of the only held button passes
    // NoButton.
    void release(Pt point) { mouse(QEvent::MouseButtonRelease, point, Qt::NoButton); }

    // Finds the first visible button with exactly this text, or nullptr. Hidden buttons with the
    // same text are passed over.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : _screen->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

private slots:
    // Runs after every test function and every data row. The screen goes first, while the session
    // it points at still exists.
    void cleanup()
    {
        _screen.reset();
        _rig.reset();
        _leaves = 0;
    }

    void titleAndSoundSwitch_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("title");
        QTest::newRow("black") << 1 << "コルヴァン － 対局：黒石太郎（黒番）";
        QTest::newRow("observer") << 0 << "コルヴァン － 観戦：観戦者";
    }
    void titleAndSoundSwitch()
    {
        QFETCH(int, colour);
        QFETCH(QString, title);
        QVERIFY(open(colour));
        QCOMPARE(_screen->titleText(), title);
        // Takes the first QToolButton found, so the tooltip check below confirms that it is the
        // sound switch before it is clicked.
        auto* sound = _screen->findChild<QToolButton*>();
        QVERIFY(sound);
        QCOMPARE(sound->toolTip(), u"音声"_s);
        QVERIFY(_screen->soundOn());
        // The switch writes through to the session: sound starts on, the first click turns
        // announce().enabled off and the second turns it on again.
        sound->click();
        QVERIFY(!_rig->session->announce().enabled);
        sound->click();
        QVERIFY(_rig->session->announce().enabled);
    }

    // The rows sit on both sides of each limit: 739 against 740 for the width, 559 against 560 for
    // the height. A vertical body scrolls even when 1200 high, and a compact one does neither,
    // even at 500 x 300.
    void layoutFollowsTheBody_data()
    {
        QTest::addColumn<QSize>("body");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("739 wide is vertical") << QSize(739, 700) << false << true << true;
        QTest::newRow("739 wide and tall is vertical") << QSize(739, 1200) << false << true << true;
        QTest::newRow("740 wide is wide") << QSize(740, 700) << false << false << false;
        QTest::newRow("559 high scrolls") << QSize(1000, 559) << false << false << true;
        QTest::newRow("560 high does not") << QSize(1000, 560) << false << false << false;
        QTest::newRow("compact is never vertical") << QSize(500, 300) << true << false << false;
    }
    void layoutFollowsTheBody()
    {
        QFETCH(QSize, body);
        QFETCH(bool, compact);
        QFETCH(bool, vertical);
        QFETCH(bool, scrolls);
        QVERIFY(open(1, body, compact));
        QCOMPARE(_screen->verticalBody(), vertical);
        // The body's own rule, without a need of the chat: the chat is folded.
        if (_screen->chatOpen()) {
            button(u"↓"_s)->click();
            settle();
        }
        QCOMPARE(_screen->sideScrolls(), scrolls);
        const QRectF square = board().boardRect();
        // Rounded before comparing, since the sides are floating point and may differ by a
        // fraction of a pixel.
        QCOMPARE(qRound(square.width()), qRound(square.height()));
        QVERIFY(square.width() > 100);
    }

    void chatNeedScrollsTheColumnUntilFolded()
    {
        QVERIFY(open(1, QSize(1000, 800)));
        QVERIFY(!_screen->sideScrolls());
        // The column fits an 800 high body until the chat asks for 850. The need is never lowered
        // again, so the later return to no scrolling comes from the folding alone.
        _screen->setChatNeedHeight(850);
        QVERIFY(_screen->sideScrolls());
        QPushButton* fold = button(u"↓"_s);
        QVERIFY(fold && fold->isEnabled());
        fold->click();
        settle();
        QVERIFY(!_screen->chatOpen());
        QVERIFY(!_screen->sideScrolls());
        QVERIFY(button(u"↑"_s)->isEnabled());
    }

    void beforeTheFirstState()
    {
        _rig = std::make_unique<RoomRig>(1);
        QVERIFY(_rig->ready());
        // A second session that never gets its state.
        _rig->link.games().faults(_rig->game).silentJoins = 1;
        // Built after the rig is ready and the fault is set, so the one silent join falls to this
        // session and not to the rig's own.
        auto waiting = std::make_unique<GameSession>(_rig->game, false, 1, _rig->link.black.name, _rig->link.blackToken,
                                                     _rig->link.url());
        RealtimeGameArgs args = argsFor(1);
        // The other arguments still come from the rig; only the session is swapped for the waiting
        // one.
        args.session = waiting.get();
        _screen = std::make_unique<RealtimeGameScreen>(args);
        QVERIFY(showWithBody(QSize(1000, 700)));
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"接続中…"_s});
        QCOMPARE(realtime_screen_test::allTools(*_screen), (QStringList{u"退席"_s, u"↑"_s, u"↓"_s}));
        QCOMPARE(realtime_screen_test::enabledTools(*_screen), QStringList{u"↓"_s});
        bool placeholder = false;
        // Text alone would not do: the label must also be visible and exactly 190 high, so that
        // the panel's space is held before there is anything to fill it.
        for (QLabel* label : _screen->findChildren<QLabel*>())
            placeholder = placeholder || (label->text() == u"—"_s && label->isVisible() && label->height() == 190);
        QVERIFY(placeholder);
        // `waiting` is local and would be gone before cleanup() runs, so the screen that points at
        // it is destroyed here first.
        _screen.reset();
        waiting.reset();
    }

    // During play the player sees nine tools, with 無勝負, 検討, ロビー, 退席 and ↑ disabled. An observer
    // has eight and may leave at any time, so 退席 is enabled there.
    void toolStripByRole_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("player, playing") << 1
                                         << QStringList{u"パス"_s, u"裁定"_s, u"無勝負"_s, u"投了"_s, u"検討"_s,
                                                        u"ロビー"_s, u"退席"_s, u"↑"_s, u"↓"_s}
                                         << QStringList{u"パス"_s, u"裁定"_s, u"投了"_s, u"↓"_s};
        QTest::newRow("observer") << 0
                                  << QStringList{u"検討"_s, u"再生"_s, u"転送"_s, u"保存"_s, u"ロビー"_s, u"退席"_s,
                                                 u"↑"_s, u"↓"_s}
                                  << QStringList{u"退席"_s, u"↓"_s};
    }
    void toolStripByRole()
    {
        QFETCH(int, colour);
        QFETCH(QStringList, tools);
        QFETCH(QStringList, enabled);
        QVERIFY(open(colour));
        QCOMPARE(realtime_screen_test::allTools(*_screen), tools);
        QCOMPARE(realtime_screen_test::enabledTools(*_screen), enabled);
    }

    // Black plays with the press-and-hold guard, the seat answers, both clocks run, the
    // seat resigns and the member reads the result.
    void aWholeGameAgainstTheSeat()
    {
        QVERIFY(open(1));
        GameInfoPanel& info = *_screen->infoPanel();
        QCOMPARE(info.nameText(1), _rig->link.black.name);
        QCOMPARE(info.nameText(2), _rig->link.white.name);
        QCOMPARE(info.valueText(u"持時間"_s, 1), u"10:00 分"_s);
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"黒の考慮中です。"_s});
        // Three seconds on the rig's clock take black from 10:00 to 09:57 and bring the progress
        // text to 00:03.
        _rig->advance(3000);
        settle();
        QCOMPARE(info.valueText(u"持時間"_s, 1), u"09:57 分"_s);
        QCOMPARE(_screen->progressText(), u"00:03"_s);

        // Queued before black moves, so the answer is ready when the turn passes. The 2000 ms are
        // used up further down by advances of 1100 and 900.
        _rig->whiteSeat->queue(ScriptedSeat::Step::play(6, 6, 2000));
        press(Pt{2, 2});
        settle();
        QVERIFY(board().loupeShown());
        QVERIFY(board().scene().ghost == (Pt{2, 2}));
        // The ghost shows whether the guard time has passed: 90 just after the press, 50 once 320
        // ms have gone by. A release while it is still 90 would cancel the move.
        QVERIFY(board().scene().ghostOpacity == 90);
        _rig->advance(320);
        settle();
        QVERIFY(board().scene().ghostOpacity == 50);
        release(Pt{2, 2});
        QVERIFY(!board().loupeShown());
        // Read before waiting for the server, because the line changes once the move is accepted.
        // The text counts from 1, so the point (2,2) reads (3,3).
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"着手送信 (3,3)"_s});
        QVERIFY(_rig->at(1));
        settle();
        // 3000 ms plus the 320 ms hold is sent as 3 whole seconds. The coordinates in the frame
        // count from 0.
        QCOMPARE(kvjson::dump(_rig->lastFrame(u"move"_s)), R"({"type":"move","x":2,"y":2,"elapsed":3})");
        // The board is a flat list of 81 cells indexed x + 9 * y, so (2,2) is cell 20 and white's
        // (6,6) below is cell 60.
        QCOMPARE(board().scene().view.board[2 + 9 * 2], 1);
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"白の考慮中です。"_s});
        QCOMPARE(info.valueText(u"持時間"_s, 2), u"10:00 分"_s);

        // The clock cells follow on the 100 ms tick after white's first second.
        _rig->advance(1100);
        settle();
        QCOMPARE(info.valueText(u"持時間"_s, 2), u"09:59 分"_s);
        QCOMPARE(info.valueText(u"持時間"_s, 1), u"09:57 分"_s);
        _rig->advance(900);
        QVERIFY(_rig->at(2));
        settle();
        QCOMPARE(board().scene().view.board[6 + 9 * 6], 2);
        QCOMPARE(board().scene().view.lastIndex, 6 + 9 * 6);

        QCOMPARE(_rig->whiteSeat->resign(), std::nullopt);
        // The result is dereferenced below, so the test must first see the session finished.
        QVERIFY(waitUntil([&] { return _rig->session->finished(); }));
        settle();
        const QString sentence = _rig->session->resultMessage(*_rig->session->state()->result);
        QVERIFY(!sentence.isEmpty());
        // value(0) gives an empty string for an empty list. The check that the sentence is not
        // empty keeps two empty strings from passing as a match.
        QCOMPARE(realtime_screen_test::lineTexts(*_screen).value(0), sentence);
        QVERIFY(realtime_screen_test::enabledTools(*_screen).contains(u"退席"_s));
        button(u"退席"_s)->click();
        QCOMPARE(_leaves, 1);
    }

    // Two ways to cancel a press: letting go after 100 ms, before the guard time is over, and
    // holding long enough but letting go too far away. From (4,4), (5,4) is a neighbour, while
    // (6,4) is two points off and outside the eight around it.
    void aQuickReleaseAndASlideOffSendNothing()
    {
        QVERIFY(open(1));
        press(Pt{4, 4});
        _rig->advance(100);
        release(Pt{4, 4});
        settle();
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"着手キャンセル：タイムラグ未了（誤着防御）"_s});
        press(Pt{4, 4});
        _rig->advance(320);
        slide(Pt{5, 4});
        slide(Pt{6, 4});
        release(Pt{6, 4});
        settle();
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"着手キャンセル：周囲8点外でのアップ"_s});
        // Real time, not rig time: a frame sent by mistake gets a chance to arrive before the
        // count is compared with 0.
        QTest::qWait(50);
        QCOMPARE(_rig->frames(u"move"_s), 0);
        QVERIFY(!board().scene().ghost);
    }

    void theLineDropsAndTheBoardIsWholeAgain()
    {
        QVERIFY(open(1));
        // Plays black's move on the server, past the screen and its press guard. An empty return
        // means the move was accepted, hence the negation.
        QVERIFY(!_rig->link.games().actFor(_rig->game, 1, Json{{"type", "move"}, {"x", 3}, {"y", 3}}));
        QVERIFY(_rig->at(1));
        _rig->link.games().dropLines(_rig->game);
        QVERIFY(waitUntil([&] { return _screen->room()._offline; }));
        settle();
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{GameRoomState::kReconnecting});
        // Meanwhile white plays on the server.
        QVERIFY(!_rig->whiteSeat->play(5, 5));
        _rig->advance(2000);
        // Both conditions are needed: being online again does not by itself show that white's
        // move, made while the line was down, has reached the session.
        QVERIFY(waitUntil([&] { return !_screen->room()._offline && _rig->session->state()->moveNo == 2; }));
        settle();
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{u"黒の考慮中です。"_s});
        // The whole board is compared, so a lost or doubled stone fails too. Black's (3,3) is cell
        // 30 and white's (5,5) is cell 50.
        QList<int> expected(81, 0);
        expected[3 + 9 * 3] = 1;
        expected[5 + 9 * 5] = 2;
        QCOMPARE(board().scene().view.board, expected);
        QCOMPARE(board().scene().view.lastIndex, 5 + 9 * 5);
    }

    void theGiveUpBar()
    {
        QVERIFY(open(1));
        QVERIFY(!_screen->reconnectBarShown());
        // Emits the client's signal by hand, so the test need not run through real failed attempts
        // to reconnect.
        emit _rig->session->client().status(u"gave_up"_s);
        QVERIFY(waitUntil([&] { return _screen->reconnectBarShown(); }));
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{GameRoomState::kGaveUp});
        button(u"対局室へ戻る"_s)->click();
        // The button only calls onLeave; closing the room is left to the owner. The screen is
        // still there, so the test can go on to the reconnect button.
        QCOMPARE(_leaves, 1);
        // Taken before the click, so that the last check sees exactly one new join whatever came
        // before.
        const int joins = _rig->link.games().joins(_rig->game);
        button(u"再接続"_s)->click();
        QVERIFY(!_screen->reconnectBarShown());
        QCOMPARE(realtime_screen_test::lineTexts(*_screen), QStringList{GameRoomState::kReconnecting});
        QVERIFY(waitUntil([&] { return _rig->link.games().joins(_rig->game) == joins + 1; }));
    }

    // A move changes what the room's parts show, not the parts: the same panel, buttons and
    // message box, at the same height, with the side to move's colours and the tools of
    // the turn.
    void aMoveShowsInTheRoomsPartsInPlace()
    {
        QVERIFY(open(1));
        settle();
        GameInfoPanel* info = _screen->infoPanel();
        // Reads the colour really painted: it grabs the whole screen and picks a pixel 3 px inside
        // the corner of the name's cell, clear of the text. The point is in widget coordinates,
        // which match image pixels at a device pixel ratio of 1.
        const auto nameBackground = [&](int colour) {
            QWidget* cell = info->nameCell(colour)->parentWidget();
            const QPoint inside = cell->mapTo(_screen.get(), QPoint(3, 3));
            return _screen->grab().toImage().pixelColor(inside);
        };
        const QColor running(0xFFFFF8E1);
        QCOMPARE(nameBackground(1), running);
        QCOMPARE(nameBackground(2), QColor(Qt::white));
        // Counters and pointers are noted before the move. Equal values afterwards mean that the
        // parts were updated and not built again.
        const int builds = info->builds();
        auto* topBox = _screen->findChild<QWidget*>(u"gvTopPanelBox"_s);
        QVERIFY(topBox);
        const int topHeight = topBox->height();
        const QList<QPushButton*> tools = _screen->toolSlot()->findChildren<QPushButton*>();
        auto* messages = _screen->findChild<QWidget*>(u"gvMessageBox"_s);
        QVERIFY(button(u"パス"_s) && button(u"パス"_s)->isEnabled());
        const QString linesBefore = realtime_screen_test::lineTexts(*_screen).join(u'\n');

        QVERIFY(!_rig->link.games().actFor(_rig->game, 1, Json{{"type", "move"}, {"x", 3}, {"y", 3}}));
        QVERIFY(_rig->at(1));
        settle();

        QCOMPARE(info->builds(), builds);
        QCOMPARE(nameBackground(1), QColor(Qt::white));
        QCOMPARE(nameBackground(2), running);
        QCOMPARE(_screen->findChild<QWidget*>(u"gvTopPanelBox"_s), topBox);
        QCOMPARE(topBox->height(), topHeight);
        // Compares pointers, so the buttons must be the same objects in the same order; only their
        // enabled state may change.
        QCOMPARE(_screen->toolSlot()->findChildren<QPushButton*>(), tools);
        QVERIFY(!button(u"パス"_s)->isEnabled());
        QCOMPARE(_screen->findChild<QWidget*>(u"gvMessageBox"_s), messages);
        QVERIFY(realtime_screen_test::lineTexts(*_screen).join(u'\n') != linesBefore);
        // messageLines() tells what the screen means to show, so the labels in the box are read as
        // well to prove that they follow it.
        QStringList shownLines;
        for (QLabel* label : messages->findChildren<QLabel*>())
            shownLines << label->text();
        QCOMPARE(shownLines, realtime_screen_test::lineTexts(*_screen));
        bool badge = false;
        for (QLabel* label : _screen->findChildren<QLabel*>())
            badge = badge || (label->text() == game_view_parts::gvMoveNoText(1) && label->isVisible());
        QVERIFY(badge);
    }

    void theClockTickRepaintsNoBoard()
    {
        QVERIFY(open(1));
        const int paints = board().paints();
        // Guards the comparison below: a counter stuck at 0 would make "no repaint" pass without
        // proving anything.
        QVERIFY(paints > 0);
        const QString before = _screen->infoPanel()->valueText(u"持時間"_s, 1);
        const int builds = _screen->infoPanel()->builds();
        for (int s = 0; s < 5; ++s) {
            _rig->advance(1000);
            settle();
        }
        QCOMPARE(board().paints(), paints);
        QVERIFY(_screen->infoPanel()->valueText(u"持時間"_s, 1) != before);
        QCOMPARE(_screen->infoPanel()->builds(), builds);
        // The opposite case: a real move must raise the count, so the equality above cannot come
        // from a board that has stopped painting.
        QVERIFY(!_rig->link.games().actFor(_rig->game, 1, Json{{"type", "move"}, {"x", 3}, {"y", 3}}));
        QVERIFY(_rig->at(1));
        settle();
        QVERIFY(board().paints() > paints);
        // A resize paints the board again at its new size.
        const int moved = board().paints();
        _screen->resize(_screen->width() + 100, _screen->height());
        settle();
        QVERIFY(board().paints() > moved);
    }

    // An event game's start line tells the time left, and counts it down with the clock
    // between the states.
    void theStartLineCountsDown()
    {
        // open() has no way to pass a setup, so the rig and the screen are built by hand here.
        GameSetup setup = RoomRig::nineLines();
        setup.startByPlayers = true;
        setup.fixedStartSec = 0;
        _rig = std::make_unique<RoomRig>(1, setup);
        QVERIFY(_rig->ready());
        _screen = std::make_unique<RealtimeGameScreen>(argsFor(1));
        QVERIFY(showWithBody(QSize(1000, 700)));
        const auto line = [this] {
            const QList<game_view_parts::GvMsgLine> lines = _screen->messageLines();
            return lines.isEmpty() ? QString() : lines.first().text;
        };
        // The scripted white presses 開始 at once.
        QTRY_COMPARE(line(), u"お相手が［開始］を押されました。［開始］を押してください（あと 00:30 で始まります）。"_s);
        for (int s = 0; s < 5; ++s) {
            _rig->advance(1000);
            settle();
        }
        QCOMPARE(line(), u"お相手が［開始］を押されました。［開始］を押してください（あと 00:25 で始まります）。"_s);
    }

    void closingEndsTheRoom()
    {
        QVERIFY(open(1));
        // There is no release: the screen has to be closed in the middle of a press for the checks
        // below to mean something.
        press(Pt{4, 4});
        QVERIFY(_screen->room().pressLoopRunning());
        // Counted while the press is held, so that both of the screen's timers are in the number.
        const int timers = _rig->link.clock->pendingTimers();
        _screen.reset();
        QCOMPARE(_rig->link.clock->pendingTimers(), timers - 2);  // the 100 ms timer and the press loop
        GameSession& session = *_rig->session;
        // The rig owns the session, which outlives the screen. Marks left by the open room and the
        // unfinished press must therefore be cleared when the screen goes.
        QVERIFY(!session.screenHolds && !session.penDownAt && !session.confirmOpenedAt);
        QVERIFY(waitUntil([&] { return _rig->frames(u"hold"_s) == 2; }));
        // Closing the screen ends the room but not the session, which stays open for its owner.
        QVERIFY(!session.closed());
    }
};

KORVANE_TEST(TestRealtimeGameScreen)
#include "test_realtime_game_screen.moc"
