#include "net/game/realtime_client.h"
#include "net/game/recorder_room.h"
#include "net/sound/kv_sound_bank.h"
#include "support/dialog_probe.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/hostile_peer.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "support/texts.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/game_room_board.h"
#include "ui/recorder/recorder_screen.h"
#include "ui/recorder/recorder_side_rows.h"
#include "util/async/manual_clock.h"
#include "util/game/game_view_rules.h"
#include "util/json/json.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

// Waits as waitUntil does, running what the program's clock holds due now: the page draws
// the events of a burst once, on a zero-delay timer of that clock.
template <class Predicate>
bool waitDrawn(Predicate done, int capMs = 5000)
{
    return waitUntil(
        [&] {
            if (auto* manual = dynamic_cast<ManualClock*>(&Clock::current()))
                manual->advance(0);
            return done();
        },
        capMs);
}

// Named, as a member type of the test class.
namespace recorder_screen_test {

// The recorder's page on a navigator, on a recorded game of the local service.
struct Rig {
    GameLinkRig link;
    std::unique_ptr<KvNavigator> navigator;
    QPointer<RecorderScreen> screen;
    QString game;

    // The page of a fresh recorded game of 9 lines, with `room` as the lobby's room.
    bool open(GameSetup setup = {}, std::optional<int> room = 0, QSize size = QSize(1000, 760),
              qint64 stateRoom = 9)
    {
        setup.size = setup.size == 19 ? 9 : setup.size;
        game = link.recordedGame(setup, stateRoom);
        return show(room, size);
    }
    bool show(std::optional<int> room = 0, QSize size = QSize(1000, 760))
    {
        if (!navigator) {
            navigator = std::make_unique<KvNavigator>();
            navigator->resize(size);
            navigator->show();
        }
        screen = new RecorderScreen(link.url(), game, link.watcherToken, room, u"ロビーの題"_s);
        navigator->push(static_cast<KvPage*>(screen.data()));
        return QTest::qWaitForWindowExposed(navigator.get());
    }
    bool hasState() { return waitDrawn([this] { return screen && screen->room().state().has_value(); }); }
    // Waits until the last state satisfies `done`.
    bool until(const std::function<bool(const GameState&)>& done)
    {
        return waitDrawn([&] { return screen && screen->room().state() && done(*screen->room().state()); });
    }
    const GameState& state() const { return *screen->room().state(); }

    // The frames the recorder sent after the join.
    QStringList sent() const
    {
        QStringList frames = link.frames(game);
        if (!frames.isEmpty())
            frames.removeFirst();
        return frames;
    }
    bool sends(const QString& frame)
    {
        return waitDrawn([&] { return sent().contains(frame); });
    }

    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    bool shows(const QString& text)
    {
        return waitDrawn([&] { return button(text) != nullptr; });
    }
    // The visible buttons as "label+" (enabled) or "label-".
    QStringList buttons() const
    {
        QStringList out;
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->isVisible())
                out << b->text() + (b->isEnabled() ? u"+"_s : u"-"_s);
        return out;
    }
    // Waits until the button shows enabled (a rebuilt part shows on the next turn of the
    // event loop).
    QPushButton* ready(const QString& text)
    {
        QPushButton* b = nullptr;
        return waitDrawn([&] { return (b = button(text)) && b->isEnabled(); }) ? b : nullptr;
    }
    // Clicks the button once it shows enabled.
    bool click(const QString& text)
    {
        QPushButton* b = ready(text);
        if (!b)
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    QStringList lines() const
    {
        QStringList texts;
        for (const GvMsgLine& line : screen->messageLines())
            texts << line.text;
        return texts;
    }

    void tap(Pt point, Qt::MouseButton button = Qt::LeftButton)
    {
        GameRoomBoard& board = *screen->boardArea();
        const QPointF at = board.centreOf(point);
        QMouseEvent press(QEvent::MouseButtonPress, at, board.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&board, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, board.mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&board, &release);
    }

    // Started, with `moves` entered.
    bool playing(const QList<Pt>& moves = {})
    {
        if (!hasState() || !click(u"開始"_s) || !until([](const GameState& s) { return s.status == u"playing"_s; }))
            return false;
        for (const Pt& p : moves) {
            const int before = state().moveNo;
            tap(p);
            if (!until([before](const GameState& s) { return s.moveNo == before + 1; }))
                return false;
        }
        return true;
    }
    void advance(qint64 ms)
    {
        link.clock->advance(ms);
        QApplication::processEvents();
        link.clock->advance(0);
    }

    // Play stopped by two passes, with black's stone at (2, 2) and white's at (6, 6).
    bool stopped()
    {
        if (!playing({{2, 2}, {6, 6}}))
            return false;
        for (int moveNo : {3, 4})
            if (!click(u"パス"_s) || !until([moveNo](const GameState& s) { return s.moveNo == moveNo; }))
                return false;
        return until([](const GameState& s) { return s.status == u"negotiation"_s; })
            && waitDrawn([this] { return screen->controls().kind == recorder_screen::RecControls::Kind::endgame; });
    }
    // Both sides pressed 完了 in the joint marking, each on its own side: the count.
    bool counted()
    {
        return pick(u"黒の立場"_s) && click(u"完了"_s) && waitDrawn([this] { return chosen(u"白の立場"_s); })
            && click(u"完了"_s) && until([](const GameState& s) { return s.endgame && s.endgame->egState == u"calculated"_s; });
    }
    QRadioButton* choice(const QString& text) const
    {
        for (QRadioButton* r : screen->findChildren<QRadioButton*>())
            if (r->text() == text && r->isVisible())
                return r;
        return nullptr;
    }
    bool chosen(const QString& text) const
    {
        const QRadioButton* r = choice(text);
        return r && r->isChecked();
    }
    // Chooses いまの立場 and waits for the controls to show it.
    bool pick(const QString& text)
    {
        QRadioButton* r = nullptr;
        if (!waitDrawn([&] { return (r = choice(text)) != nullptr; }))
            return false;
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
        return waitDrawn([&] { return chosen(text); });
    }
    // Sends the recorder an update of the game as the service holds it, changed by
    // `edit` (a situation the local game does not reach by itself).
    void push(const std::function<void(Json&)>& edit)
    {
        Json state = link.games().table(game)->state();
        edit(state);
        link.games().sendRaw(game, kvjson::toQString(kvjson::dump(Json{{"type", "update"}, {"event", "test"}, {"state", state}})));
    }
};

inline QString rec(const char* body)
{
    return uR"({"type":"rec",%1})"_s.arg(QString::fromUtf8(body));
}

}  // namespace recorder_screen_test

class TestRecorderScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<recorder_screen_test::Rig> _rig;
    using Rig = recorder_screen_test::Rig;

    Rig& rig()
    {
        if (!_rig)
            _rig = std::make_unique<Rig>();
        return *_rig;
    }
    KvDialog* dialog() const { return openDialog(_rig->navigator.get()); }
    QRadioButton* choice(const QString& label) const
    {
        for (QRadioButton* r : dialog()->findChildren<QRadioButton*>())
            if (r->text() == label)
                return r;
        return nullptr;
    }
    QString dialogText() const
    {
        return shownTexts(dialog()).join(u'\n');
    }

private slots:
    void init() { KvSoundBank::startOver(); }
    void cleanup()
    {
        _rig.reset();
        KvSoundBank::startOver();
    }

    void beforeTheFirstState()
    {
        GameSetup setup;
        rig().game = rig().link.recordedGame(setup);
        rig().link.games().faults(rig().game).lateMs = 60'000;  // nothing answers for now
        QVERIFY(rig().show(0));
        QVERIFY(waitDrawn([&] { return rig().link.frames(rig().game).size() == 1; }));
        QCOMPARE(rig().link.frames(rig().game).first(),
                 uR"({"type":"join","game":"%1","color":0,"token":"%2","recorder":true,"rec_ver":328})"_s.arg(
                     rig().game, rig().link.watcherToken));
        RecorderScreen& screen = *rig().screen;
        QCOMPARE(screen.titleText(), u"コルヴァン － 記録係の盤"_s);
        QVERIFY(screen.findChild<QLabel*>(u"recorderMuted"_s));
        QCOMPARE(KvSoundBank::muteCount(), 1);
        QCOMPARE(screen.boardArea()->scene().view.lines, 19);
        QCOMPARE(screen.boardArea()->scene().view.board, QList<int>(361, 0));
        QCOMPARE(screen.findChild<QLabel*>(u"recorderTitle"_s)->text(), u"ロビーの題"_s);
        QCOMPARE(rig().lines(), QStringList{u"接続中…"_s});
        QCOMPARE(rig().buttons(), QStringList{u"対局室へ戻る+"_s});
        rig().tap({3, 3});
        QApplication::processEvents();
        QCOMPARE(rig().lines(), QStringList{u"接続中…"_s});

        QVERIFY(rig().click(u"対局室へ戻る"_s));
        QVERIFY(QTest::qWaitFor([&] { return !rig().screen; }));
        QCOMPARE(KvSoundBank::muteCount(), 0);
    }

    // Board taps: a hint before the start, moves and fixes while playing, nothing for
    // the right button.
    void tapsOnTheBoard()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().hasState());
        rig().tap({2, 2}, Qt::RightButton);
        rig().tap({2, 2});
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"先に［開始］を押す（立会人の合図で）。"_s); }));
        QVERIFY(rig().sent().isEmpty());

        QVERIFY(rig().playing());
        rig().tap({2, 3});
        QVERIFY(rig().until([](const GameState& s) { return s.moveNo == 1; }));
        QVERIFY(!rig().lines().contains(u"先に［開始］を押す（立会人の合図で）。"_s));
        QCOMPARE(rig().screen->boardArea()->scene().view.lastIndex, 2 + 9 * 3);
        rig().tap({4, 4}, Qt::RightButton);
        QVERIFY(rig().click(u"置き直す"_s));
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"正しい所に着手する（時計と考慮回数はそのまま）。"_s); }));
        QVERIFY(rig().shows(u"置き直しをやめる"_s));
        rig().tap({5, 5});
        QVERIFY(rig().until([](const GameState& s) { return s.stoneAt(5, 5) == 1; }));
        QCOMPARE(rig().sent(), QStringList({rec(R"("op":"start")"), rec(R"("op":"move","x":2,"y":3)"),
                                            rec(R"("op":"fix","x":5,"y":5)")}));
        QVERIFY(rig().shows(u"置き直す"_s));
        QVERIFY(!rig().lines().contains(u"正しい所に着手する（時計と考慮回数はそのまま）。"_s));
    }

    // What each button sends, once the state enables it.
    void buttonsSend_data()
    {
        QTest::addColumn<QString>("steps");  // ';'-separated labels pressed before
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("frame");
        QTest::newRow("開始") << "" << "開始" << R"("op":"start")";
        QTest::newRow("開始の取り消し") << "開始" << "開始の取り消し" << R"("op":"unstart")";
        QTest::newRow("パス") << "開始" << "パス" << R"("op":"pass")";
        QTest::newRow("休憩") << "開始" << "休憩" << R"("op":"pause")";
        QTest::newRow("再開") << "開始;休憩" << "再開" << R"("op":"resume")";
        QTest::newRow("休憩の取り消し, at once") << "開始;休憩" << "休憩の取り消し" << R"("op":"unpause")";
        QTest::newRow("1手戻す") << "開始;パス" << "1手戻す" << R"("op":"undo")";
        QTest::newRow("考慮−1 out of main time") << "開始" << "考慮−1" << R"("op":"consider","color":1,"delta":-1)";
        QTest::newRow("黒の考慮＋1 below the maximum")
            << "開始;考慮−1" << "黒の考慮＋1" << R"("op":"consider","color":1,"delta":1)";
    }
    void buttonsSend()
    {
        QFETCH(QString, steps);
        QFETCH(QString, press);
        QFETCH(QString, frame);
        GameSetup setup;
        setup.mainSec = 0;  // both sides are in byo-yomi from the start
        setup.periods = 3;
        QVERIFY(rig().open(setup));
        QVERIFY(rig().hasState());
        for (const QString& step : steps.split(u';', Qt::SkipEmptyParts)) {
            const QStringList before = rig().buttons();
            QVERIFY2(rig().click(step), qPrintable(step + u" in "_s + before.join(u' ')));
            QVERIFY(waitDrawn([&] { return rig().buttons() != before; }));
        }
        QVERIFY2(rig().click(press), qPrintable(rig().buttons().join(u' ')));
        QVERIFY(rig().sends(recorder_screen_test::rec(frame.toUtf8().constData())));
    }

    // The corrections stand in their order, the passing ones first (開始の取り消し before
    // the first move, 休憩の取り消し while paused), and 置き直す takes the width of its label.
    void correctionsInTheirOrder()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().playing());
        // In reading order, as the box lays them out.
        const auto fixes = [&] {
            spinEvents();
            QList<QPushButton*> row;
            for (QPushButton* b : rig().screen->findChildren<QPushButton*>())
                if (b->isVisible() && b->parentWidget()->parentWidget()->objectName() == u"recorderFixBox"_s)
                    row << b;
            std::sort(row.begin(), row.end(), [&](QPushButton* a, QPushButton* b) {
                const QPoint at = a->mapTo(rig().screen, QPoint());
                const QPoint bt = b->mapTo(rig().screen, QPoint());
                return std::pair(at.y(), at.x()) < std::pair(bt.y(), bt.x());
            });
            QStringList out;
            for (QPushButton* b : row)
                out << b->text();
            return out;
        };
        QVERIFY(rig().ready(u"開始の取り消し"_s));
        QCOMPARE(fixes(), (QStringList{u"開始の取り消し"_s, u"1手戻す"_s, u"置き直す"_s, u"黒の考慮＋1"_s, u"白の考慮＋1"_s}));
        QVERIFY(rig().click(u"休憩"_s));
        QVERIFY(rig().ready(u"休憩の取り消し"_s));
        QCOMPARE(fixes(), (QStringList{u"開始の取り消し"_s, u"休憩の取り消し"_s, u"1手戻す"_s, u"置き直す"_s,
                                       u"黒の考慮＋1"_s, u"白の考慮＋1"_s}));
        QVERIFY(rig().click(u"再開"_s));
        QVERIFY(rig().until([](const GameState& s) { return !s.relayPaused; }));
        QVERIFY(waitDrawn([&] { return !rig().button(u"休憩の取り消し"_s); }));

        rig().tap({2, 2});
        QVERIFY(rig().until([](const GameState& s) { return s.moveNo == 1; }));
        QVERIFY(waitDrawn([&] { return !rig().button(u"開始の取り消し"_s); }));
        QCOMPARE(fixes(), (QStringList{u"1手戻す"_s, u"置き直す"_s, u"黒の考慮＋1"_s, u"白の考慮＋1"_s}));
        QPushButton* fix = rig().ready(u"置き直す"_s);
        QVERIFY(fix);
        const int narrow = fix->width();
        QCOMPARE(narrow, fix->sizeHint().width());
        QVERIFY(rig().click(u"置き直す"_s));
        QVERIFY(rig().shows(u"置き直しをやめる"_s));
        spinEvents();
        QCOMPARE(fix->width(), fix->sizeHint().width());
        QVERIFY(fix->width() > narrow);
    }

    // A step the state puts where the pressed one stood is ready at once: nothing holds it
    // (再開 after 休憩, 承認 after 提示), and each press goes out once.
    void aStepTheStateShowsIsReadyAtOnce()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().playing());
        QVERIFY(rig().click(u"休憩"_s));
        QVERIFY(rig().until([](const GameState& s) { return s.relayPaused; }));
        QVERIFY(rig().shows(u"再開"_s));
        spinEvents();
        QPushButton* resume = rig().button(u"再開"_s);
        QVERIFY(resume && resume->isEnabled());
        QTest::mouseClick(resume, Qt::LeftButton);
        QVERIFY(rig().sends(rec(R"("op":"resume")")));
        QCOMPARE(rig().sent().count(rec(R"("op":"pause")")), 1);
        QCOMPARE(rig().sent().count(rec(R"("op":"resume")")), 1);
    }

    void approvalAfterPresenting()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        QVERIFY(rig().counted());
        QVERIFY(rig().pick(u"黒の立場"_s));
        QVERIFY(rig().click(u"提示"_s));
        QVERIFY(waitDrawn([&] { return rig().chosen(u"白の立場"_s); }));
        QVERIFY(rig().shows(u"承認"_s));
        spinEvents();
        QPushButton* admit = rig().button(u"承認"_s);
        QVERIFY(admit && admit->isEnabled());
        QTest::mouseClick(admit, Qt::LeftButton);
        QVERIFY(rig().sends(rec(R"("op":"eg","as":2,"action":"admit")")));
    }

    // The finish dialog as the state at its opening allows it.
    void finishBeforeTheStart()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().hasState());
        QVERIFY(rig().click(u"終局"_s));
        QVERIFY(dialog());
        QVERIFY(choice(u"不戦敗"_s)->isChecked());
        QVERIFY(!choice(u"中押勝（投了）"_s)->isEnabled());
        QVERIFY(!choice(u"時間切れ"_s)->isEnabled());
        QVERIFY(choice(u"黒"_s)->isVisible());
        QVERIFY(dialogText().contains(u"開始の前は、投了・時間切れは選べない（不戦敗・棄権など）。"_s));
        choice(u"両負け"_s)->click();
        QVERIFY(!choice(u"黒"_s)->isVisible());
        QVERIFY(pressDialogButton(rig().navigator.get(), u"確認"_s));
        QVERIFY(rig().sends(recorder_screen_test::rec(R"("op":"result","how":"both_lose")")));
    }

    // White to move resigns: black wins, whatever was chosen. The pending result then
    // offers to choose again from what it holds.
    void finishWhiteToMove()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().playing({{2, 2}}));
        QVERIFY(rig().click(u"終局"_s));
        QVERIFY(choice(u"中押勝（投了）"_s)->isChecked());
        QVERIFY(choice(u"黒"_s)->isChecked());
        QVERIFY(!choice(u"黒"_s)->isEnabled());
        QVERIFY(!choice(u"白"_s)->isEnabled());
        QVERIFY(pressDialogButton(rig().navigator.get(), u"確認"_s));
        QVERIFY(rig().sends(recorder_screen_test::rec(R"("op":"result","how":"resign","winner":"black")")));
        QVERIFY(rig().until([](const GameState& s) { return s.relayRecPending.has_value(); }));
        QCOMPARE(rig().lines(), QStringList{u"時計を止めている。下の枠で［確定］か［戻る］。"_s});
        QVERIFY(rig().shows(u"選び直す"_s));
        QVERIFY(!rig().button(u"パス"_s));

        // Chosen again as an abstention of black: white wins.
        QVERIFY(rig().click(u"選び直す"_s));
        QVERIFY(choice(u"中押勝（投了）"_s)->isChecked());
        choice(u"棄権"_s)->click();
        QVERIFY(choice(u"黒"_s)->isEnabled());
        choice(u"白"_s)->click();
        QVERIFY(pressDialogButton(rig().navigator.get(), u"確認"_s));
        QVERIFY(rig().until([](const GameState& s) {
            return s.relayRecPending && kvjson::dump(*s.relayRecPending).find("棄権") != std::string::npos;
        }));
        QVERIFY(rig().click(u"選び直す"_s));
        QVERIFY(choice(u"棄権"_s)->isChecked());
        QVERIFY(choice(u"白"_s)->isChecked());
        QVERIFY(pressDialogButton(rig().navigator.get(), u"取消"_s));
        QVERIFY(!dialog());

        QVERIFY(rig().click(u"戻る"_s));
        QVERIFY(rig().sends(recorder_screen_test::rec(R"("op":"back")")));
        QVERIFY(rig().shows(u"パス"_s));
    }

    // In the joint marking black's 完了 hands the turn to white by itself; back on
    // black's side a tap is answered with the hint, and nothing is sent.
    void jointMarking()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        QVERIFY(waitDrawn([&] { return rig().chosen(u"黒の立場"_s); }));
        QVERIFY(rig().shows(u"完了"_s));
        QVERIFY(rig().shows(u"独自案作成"_s));
        QCOMPARE(rig().screen->boardArea()->scene().view.lastIndex, -1);
        rig().tap({6, 6});
        QVERIFY(rig().sends(rec(R"("op":"eg","as":1,"action":"dead","x":6,"y":6,"own":true)")));
        QVERIFY(rig().until([](const GameState& s) { return s.endgame && s.endgame->dead == QList<int>{60}; }));
        // The joint marking takes no marks for the other side.
        rig().tap({6, 6}, Qt::RightButton);
        QVERIFY(waitDrawn([&] {
            return rig().lines().contains(u"共同終局案作成では右クリックは使えない（取り消しは同じ所を再クリック）。"_s);
        }));
        QVERIFY(rig().click(u"完了"_s));
        QVERIFY(rig().sends(rec(R"("op":"eg","as":1,"action":"propose")")));
        QVERIFY(waitDrawn([&] { return rig().chosen(u"白の立場"_s); }));
        QVERIFY(rig().buttons().contains(u"完了+"_s));
        QVERIFY(rig().buttons().contains(u"独自案作成+"_s));
        QVERIFY(rig().pick(u"黒の立場"_s));
        QVERIFY(rig().shows(u"訂正"_s));
        QVERIFY(rig().buttons().contains(u"独自案作成-"_s));
        const qsizetype sent = rig().sent().size();
        rig().tap({6, 6});
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"「完了」済み。［訂正］で終局案作成に戻ってから操作する。"_s); }));
        QCOMPARE(rig().sent().size(), sent);
    }

    // Outside the joint marking the right button marks for the other side; one actor
    // named at a new situation takes over and the side mode returns to 自分方; two change
    // nothing.
    void ownMarkingAndActors()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        QVERIFY(rig().click(u"独自案作成"_s));
        QVERIFY(rig().sends(rec(R"("op":"eg","as":1,"action":"solo_start")")));
        QVERIFY(rig().shows(u"相手方"_s));
        rig().tap({6, 6}, Qt::RightButton);
        QVERIFY(rig().sends(rec(R"("op":"eg","as":1,"action":"dead","x":6,"y":6,"own":false)")));
        QVERIFY(rig().click(u"相手方"_s));
        QVERIFY(waitDrawn([&] { return !rig().screen->room().ownSide(); }));
        rig().push([](Json& s) {
            s["relay"]["actors"] = Json::array({2});
            s["endgame"]["window_key"] = Json::array({"eg", 7});
        });
        QVERIFY(waitDrawn([&] { return rig().chosen(u"白の立場"_s); }));
        QVERIFY(rig().screen->room().ownSide());
        QVERIFY(rig().pick(u"黒の立場"_s));
        rig().push([](Json& s) {
            s["relay"]["actors"] = Json::array({1, 2});
            s["endgame"]["window_key"] = Json::array({"eg", 8});
        });
        QVERIFY(waitDrawn([&] { return rig().screen->room().autoKey().contains(u"eg/8"_s); }));
        QVERIFY(waitDrawn([&] { return rig().chosen(u"黒の立場"_s); }));
    }

    // The count: 否認 denies it and a tap is answered with the ［訂正］ hint. A proposal by
    // black is answered on white's side: 否認 starts a correction, a tap is answered with
    // the 認否中 hint; on black's side nothing is left to press.
    void countAndProposal()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        QVERIFY(rig().counted());
        rig().tap({2, 2});
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"［訂正］で終局案作成に戻ってから操作する。"_s); }));
        QVERIFY(rig().pick(u"黒の立場"_s));
        QVERIFY(rig().click(u"提示"_s));
        QVERIFY(rig().sends(rec(R"("op":"eg","as":1,"action":"confirm")")));
        QVERIFY(waitDrawn([&] { return rig().chosen(u"白の立場"_s); }));
        QVERIFY(rig().shows(u"承認"_s));
        rig().tap({2, 2});
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"認否中は盤上クリックはできない（「承認」か「否認」）。"_s); }));
        QVERIFY(rig().pick(u"黒の立場"_s));
        QVERIFY(waitDrawn([&] {
            const QLabel* none = rig().screen->findChild<QLabel*>(u"recorderNoAction"_s);
            return none && none->isVisible() && none->text() == u"黒の立場では押すものなし（白の立場へ切り替える）。"_s;
        }));
        QVERIFY(!rig().button(u"承認"_s));
        QVERIFY(rig().pick(u"白の立場"_s));
        QVERIFY(rig().click(u"否認"_s));
        QVERIFY(rig().sends(rec(R"("op":"eg","as":2,"action":"start_correct")")));
        QVERIFY(rig().until([](const GameState& s) { return s.endgame && s.endgame->correcting; }));

        rig().screen.clear();
        _rig.reset();
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        QVERIFY(rig().counted());
        QVERIFY(rig().click(u"否認"_s));
        QVERIFY(rig().sends(rec(R"("op":"eg","as":2,"action":"deny_calc")")));
    }

    // An agreement waits for the recorder: the pending panel without 選び直す; 戻る goes
    // back to the start of the endgame, 確定 asks first and records it.
    void agreement()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(rig().counted());
            QVERIFY(rig().pick(u"黒の立場"_s));
            QVERIFY(rig().click(u"提示"_s));
            QVERIFY(waitDrawn([&] { return rig().chosen(u"白の立場"_s); }));
            QVERIFY(rig().click(u"承認"_s));
            QVERIFY(rig().until([](const GameState& s) { return s.relayRecPending.has_value(); }));
            QVERIFY(rig().shows(u"確定"_s));
            QVERIFY(!rig().button(u"選び直す"_s));
            QVERIFY(!rig().button(u"承認"_s));
            QVERIFY(rig().screen->controls().pendingNotes.contains(u"［戻る］＝終局処理のはじめへ戻る。"_s));
            if (round == 0) {
                QVERIFY(rig().click(u"戻る"_s));
                QVERIFY(rig().sends(rec(R"("op":"back")")));
                QVERIFY(rig().shows(u"完了"_s));
            }
        }
        QCOMPARE(rig().sent().count(rec(R"("op":"eg","as":2,"action":"admit")")), 2);
        QVERIFY(rig().click(u"確定"_s));
        QVERIFY(dialog());
        QVERIFY(pressDialogButton(rig().navigator.get(), u"確定"_s));
        QVERIFY(rig().sends(rec(R"("op":"confirm")")));
        QVERIFY(rig().until([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(kvjson::stringOr(*rig().state().result, "reason"), u"双方合意"_s);
    }

    // The corrections of the endgame: 1手戻す only before the endgame was touched,
    // はじめから back to the stop of play, the plus buttons shown and disabled.
    void endgameCorrections()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().stopped());
        QVERIFY(rig().ready(u"1手戻す"_s));
        QVERIFY(rig().buttons().contains(u"黒の考慮＋1-"_s));
        QVERIFY(rig().buttons().contains(u"白の考慮＋1-"_s));
        QVERIFY(rig().buttons().contains(u"終局+"_s));
        QVERIFY(rig().click(u"1手戻す"_s));
        QVERIFY(rig().sends(rec(R"("op":"undo")")));
        QVERIFY(rig().until([](const GameState& s) { return s.status == u"playing"_s && s.moveNo == 3; }));
        QVERIFY(rig().click(u"パス"_s));
        QVERIFY(rig().until([](const GameState& s) { return s.status == u"negotiation"_s; }));
        rig().tap({6, 6});
        QVERIFY(rig().until([](const GameState& s) { return s.endgame && !s.endgame->dead.isEmpty(); }));
        QVERIFY(waitDrawn([&] { return rig().buttons().contains(u"1手戻す-"_s); }));
        QVERIFY(rig().click(u"はじめから"_s));
        QVERIFY(rig().sends(rec(R"("op":"restart")")));
        QVERIFY(rig().until([](const GameState& s) { return s.endgame && s.endgame->dead.isEmpty(); }));
        QVERIFY(waitDrawn([&] { return rig().buttons().contains(u"1手戻す+"_s); }));

        // Another recorder took the game: the corrections and 終局 go grey.
        rig().link.games().appointRecorder(rig().game, rig().link.black.id);
        QVERIFY(waitDrawn([&] { return rig().buttons().contains(u"はじめから-"_s); }));
        QVERIFY(rig().buttons().contains(u"1手戻す-"_s));
        QVERIFY(rig().buttons().contains(u"終局-"_s));
    }

    // The final question, and in the event room the event series it goes to.
    void finalQuestion_data()
    {
        QTest::addColumn<int>("argument");  // -1: none
        QTest::addColumn<int>("stateRoom");
        QTest::addColumn<bool>("series");
        QTest::newRow("room 9 by the argument") << 9 << 9 << true;
        QTest::newRow("room 3 by the argument, 9 by the state") << 3 << 9 << false;
        QTest::newRow("room 9 by the state") << -1 << 9 << true;
        QTest::newRow("another room") << -1 << 0 << false;
    }
    void finalQuestion()
    {
        QFETCH(int, argument);
        QFETCH(int, stateRoom);
        QFETCH(bool, series);
        QVERIFY(rig().open({}, argument < 0 ? std::nullopt : std::optional(argument), QSize(1000, 760), stateRoom));
        QVERIFY(rig().playing());
        rig().screen->room().sendResult(u"held"_s, std::nullopt);
        QVERIFY(rig().click(u"確定"_s));
        QVERIFY(dialog());
        QVERIFY(dialogText().contains(u"コルヴァン － 結果の確定（確認）"_s));
        QCOMPARE(dialogText().contains(u"ミルダへ送る。送ったあとは直せない。会場で結果が確定したことを確かめる。"_s), series);
        QCOMPARE(dialogText().contains(u"結果を記録する。記録したあとは直せない。会場で結果が確定したことを確かめる。"_s),
                 !series);
        QVERIFY(pressDialogButton(rig().navigator.get(), u"取消"_s));
        QVERIFY(rig().click(u"確定"_s));
        QVERIFY(pressDialogButton(rig().navigator.get(), u"確定"_s));
        QVERIFY(rig().until([](const GameState& s) { return s.status == u"finished"_s; }));
        QCOMPARE(rig().sent().count(recorder_screen_test::rec(R"("op":"confirm")")), 1);
        QCOMPARE(rig().lines(), QStringList{u"終局（勝敗預かり）。記録済み。"_s});
        QCOMPARE(rig().screen->controls().kind, recorder_screen::RecControls::Kind::none);
    }

    // A pause cancelled within a minute goes at once; a longer one is asked about first.
    void pauseCancelled_data()
    {
        QTest::addColumn<qint64>("pausedMs");
        QTest::addColumn<QString>("question");  // empty: none
        QTest::newRow("59 seconds") << qint64(59'000) << "";
        QTest::newRow("61 seconds") << qint64(61'000) << "休憩中の 1分1秒 を、手番の方の持ち時間から引く";
    }
    void pauseCancelled()
    {
        QFETCH(qint64, pausedMs);
        QFETCH(QString, question);
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().playing());
        QVERIFY(rig().click(u"休憩"_s));
        QVERIFY(rig().until([](const GameState& s) { return s.relayPaused; }));
        rig().advance(pausedMs);
        QVERIFY(rig().click(u"休憩の取り消し"_s));
        if (question.isEmpty()) {
            QVERIFY(rig().sends(rec(R"("op":"unpause")")));
            QVERIFY(!dialog());
            return;
        }
        QVERIFY(dialog());
        QVERIFY2(dialogText().contains(question), qPrintable(dialogText()));
        QVERIFY(dialogText().contains(u"本当の休憩のあとは［取消］→［再開］。"_s));
        QVERIFY(pressDialogButton(rig().navigator.get(), u"取消"_s));
        QVERIFY(rig().click(u"休憩の取り消し"_s));
        QVERIFY(pressDialogButton(rig().navigator.get(), u"数える"_s));
        QVERIFY(rig().sends(rec(R"("op":"unpause")")));
        QCOMPARE(rig().sent().count(rec(R"("op":"unpause")")), 1);
    }

    // The side rows' clocks from the server's milliseconds: they count down each second,
    // stop at 秒読み, and a pause freezes them.
    void clocksCountDown()
    {
        GameSetup setup;
        setup.mainSec = 3;
        QVERIFY(rig().open(setup));
        QVERIFY(rig().playing());
        const recorder_screen::RecSideRow& black = rig().screen->findChild<RecorderSideRows*>()->shown(1);
        QCOMPARE(black.clock, u"3秒"_s);
        QVERIFY(black.toMove);
        const int rebuilds = rig().screen->rebuilds();
        const int paints = rig().screen->boardArea()->paints();
        rig().advance(RecorderRoom::kClockTickMs);
        rig().advance(RecorderRoom::kClockTickMs);
        QCOMPARE(rig().screen->findChild<RecorderSideRows*>()->shown(1).clock, u"3秒"_s);
        rig().advance(RecorderRoom::kClockTickMs * 2);
        QCOMPARE(rig().screen->findChild<RecorderSideRows*>()->shown(1).clock, u"2秒"_s);
        QCOMPARE(rig().screen->rebuilds(), rebuilds);
        QCOMPARE(rig().screen->boardArea()->paints(), paints);
        for (int i = 0; i < 40; ++i)
            rig().advance(RecorderRoom::kClockTickMs);
        const recorder_screen::RecSideRow& out = rig().screen->findChild<RecorderSideRows*>()->shown(1);
        QCOMPARE(out.clock, u"秒読み"_s);
        QVERIFY(out.clockRed);
        QCOMPARE(rig().lines(), QStringList({u"黒の手番"_s, u"黒秒読み"_s}));
        QVERIFY(rig().screen->room().remainOf(1, Clock::current().now()) == 0);

        // White's clock, paused at its value when the state came.
        rig().tap({2, 2});
        QVERIFY(rig().until([](const GameState& s) { return s.moveNo == 1; }));
        rig().advance(1200);
        QVERIFY(rig().click(u"休憩"_s));
        QVERIFY(rig().until([](const GameState& s) { return s.relayPaused; }));
        const QString paused = rig().screen->findChild<RecorderSideRows*>()->shown(2).clock;
        QCOMPARE(paused, u"2秒"_s);
        for (int i = 0; i < 20; ++i)
            rig().advance(RecorderRoom::kClockTickMs);
        QCOMPARE(rig().screen->findChild<RecorderSideRows*>()->shown(2).clock, paused);
        QCOMPARE(rig().lines(), QStringList({u"休憩中"_s, u"黒秒読み"_s}));
    }

    // Without milliseconds the row counts from the seconds and the turn's elapsed time,
    // and may fall below 1.
    void clocksFromSeconds()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().playing());
        Json state = rig().link.games().table(rig().game)->state();
        state["relay"].erase("main_ms");
        state["relay"]["turn_elapsed"] = 1;
        state["clock"]["black"]["main"] = 3;
        rig().link.games().sendRaw(rig().game, kvjson::toQString(kvjson::dump(Json{{"type", "update"}, {"event", "rec"}, {"state", state}})));
        QVERIFY(rig().until([](const GameState& s) { return !s.relayBlackMainMs; }));
        QCOMPARE(rig().screen->findChild<RecorderSideRows*>()->shown(1).clock, u"2秒"_s);
        for (int i = 0; i < 16; ++i)
            rig().advance(RecorderRoom::kClockTickMs);
        QCOMPARE(rig().screen->room().remainOf(1, Clock::current().now()), -2);
        QCOMPARE(rig().screen->findChild<RecorderSideRows*>()->shown(1).clock, u"秒読み"_s);
        QVERIFY(rig().screen->findChild<RecorderSideRows*>()->shown(1).clockRed);
        QVERIFY(rig().lines().contains(u"黒秒読み"_s));
    }

    // Every clip stays muted while any recorder is open; closing never takes the count
    // below 0.
    void soundStaysMuted()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().hasState());
        QPointer<RecorderScreen> first = rig().screen;
        QVERIFY(rig().show());
        QCOMPARE(KvSoundBank::muteCount(), 2);
        first->room().dispose();
        QCOMPARE(KvSoundBank::muteCount(), 1);
        rig().navigator->removePage(first);
        QVERIFY(QTest::qWaitFor([&] { return !first; }));
        QCOMPARE(KvSoundBank::muteCount(), 1);
        KvSoundBank::startOver();
        QVERIFY(rig().click(u"対局室へ戻る"_s));
        QVERIFY(QTest::qWaitFor([&] { return !rig().screen; }));
        QCOMPARE(KvSoundBank::muteCount(), 0);
    }

    // Another recorder took the game: the line stays at the top and nothing more goes.
    void replacedRecorder()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().playing());
        rig().link.games().appointRecorder(rig().game, rig().link.black.id);
        QVERIFY(waitDrawn([&] { return rig().screen->room().blocked(); }));
        QCOMPARE(rig().lines().first(), u"記録係が替わった。この盤からは入力できない。［対局室へ戻る］。"_s);
        QVERIFY(waitDrawn([&] { return !rig().buttons().contains(u"パス+"_s); }));
        const qsizetype sent = rig().sent().size();
        rig().tap({3, 3});
        rig().screen->room().press(recorder_screen::RecControl::pass);
        rig().screen->room().sendResult(u"held"_s, std::nullopt);
        QCOMPARE(rig().buttons().filter(u"+"_s), QStringList{u"対局室へ戻る+"_s});
        QVERIFY(rig().click(u"対局室へ戻る"_s));
        QVERIFY(QTest::qWaitFor([&] { return !rig().screen; }));
        QCOMPARE(rig().sent().size(), sent);
    }

    // What the server sends wrong: a refusal shows and leaves the state; an unreadable
    // frame changes nothing; a lower move number asks for the whole list.
    void badAnswers()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().playing({{2, 2}, {3, 3}}));
        rig().tap({3, 3});
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"そこには打てません。"_s); }));
        QCOMPARE(rig().state().moveNo, 2);
        const QStringList before = rig().lines();
        GameSide& side = rig().link.games();
        side.sendRaw(rig().game, uR"({"type":"update","event":"rec","state":{"board":["x"],"move_no":0}})"_s);
        side.sendRaw(rig().game, u"{not json"_s);
        side.sendRaw(rig().game, uR"({"type":"update","event":"move","by":1,"detail":{"x":40,"y":2}})"_s);
        // A lower move number than the last state taken: the broken state above was not.
        Json lower = side.table(rig().game)->state();
        lower["move_no"] = 1;
        side.sendRaw(rig().game, kvjson::toQString(kvjson::dump(Json{{"type", "update"}, {"event", "rec"}, {"state", lower}})));
        QVERIFY(rig().sends(uR"({"type":"moves_sync"})"_s));
        QCOMPARE(rig().lines(), before);
        QVERIFY(waitDrawn([&] { return rig().screen->room().lastIndex() == 3 + 9 * 3; }));

        // The next operation clears the refusal.
        QVERIFY(rig().click(u"休憩"_s));
        QVERIFY(waitDrawn([&] { return !rig().lines().contains(u"そこには打てません。"_s); }));
    }

    // States that come back to back, faster than the page could draw them, are all taken
    // (the last one shows) and drawn once for the burst, not once each.
    void burstDrawsOnce()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().playing());
        int updates = 0;
        QObject::connect(&rig().screen->room(), &RecorderRoom::changed, rig().screen, [&] { ++updates; });
        Json state = rig().link.games().table(rig().game)->state();
        constexpr int kStates = 300;
        for (int n = 1; n <= kStates; ++n) {
            state["move_no"] = n;
            state["turn"] = n % 2 + 1;
            state["relay"]["paused"] = n % 2 == 0;
            rig().link.games().sendRaw(rig().game, kvjson::toQString(kvjson::dump(Json{
                                                       {"type", "update"}, {"event", "rec"}, {"state", state}})));
        }
        QVERIFY(rig().until([](const GameState& s) { return s.moveNo == kStates; }));
        QVERIFY(waitDrawn([&] { return rig().screen->controls().row.size() == 3 && rig().button(u"再開"_s); }));
        QVERIFY2(updates <= kStates / 20, qPrintable(QString::number(updates)));
        QCOMPARE(rig().lines(), QStringList{u"休憩中"_s});
    }

    // A server that streams states as fast as the line carries them (from a thread of its
    // own, so they arrive in bulk): no turn of the loop is held long, the memory stays
    // level, and the last state shows.
    void floodOfStatesTakesShortTurns()
    {
        const auto state = [](int n) {
            QByteArray board = "0";
            for (int i = 1; i < 361; ++i)
                board += i == n % 361 ? ",1" : ",0";
            return R"({"size":19,"status":"playing","turn":)" + QByteArray::number(n % 2 + 1) + R"(,"move_no":)"
                + QByteArray::number(n) + R"(,"board":[)" + board + R"(],"relay":{"paused":)"
                + (n % 2 ? "false" : "true") + "}}";
        };
        HostileWsPeer peer([&state](const QString& text) {
            return text.contains(QLatin1String("\"join\""))
                ? QList<QByteArray>{R"({"type":"joined","state":)" + state(0) + "}"}
                : QList<QByteArray>();
        });
        QVERIFY(peer.listening());
        KvNavigator navigator;
        navigator.resize(1000, 760);
        navigator.show();
        auto* screen = new RecorderScreen(peer.url(u"/game"_s), u"1"_s, u"t"_s, 0, std::nullopt);
        navigator.push(static_cast<KvPage*>(screen));
        QVERIFY(waitUntil([&] { return screen->room().state().has_value(); }));
        constexpr int kStates = 5000;
        const auto update = [&state](int n) { return R"({"type":"update","event":"rec","state":)" + state(n) + "}"; };
        // A turn reads what the link takes from the line at once (states drawn once for it),
        // whatever the number of states behind it: the yardstick is the same stream under a
        // type nobody reads, read just before.
        Yardstick turns("the same states under a type nobody reads", Yardstick::kPlainMessage);
        LongestTurn plain;
        for (int n = 1; n <= kStates; ++n)
            peer.send(unreadTwin(update(n)));
        peer.send(update(kStates + 1));
        QVERIFY(waitUntil([&] { return screen->room().state()->moveNo == kStates + 1; }, 30'000));
        turns.yardstick(plain.longestMs());
        spinEvents();
        LoopCost cost;
        for (int n = 1; n <= kStates; ++n)
            peer.send(update(n));
        QVERIFY(waitUntil(
            [&] { return screen->room().state()->moveNo == kStates && screen->controls().row.size() == 3; }, 30'000));
        turns.work(cost.longestTurnMs());
        QVERIFY2(cost.grewWithinLimit(), cost.figures());
        QVERIFY2(turns.holds(), turns.figures());
    }

    // A change of the buttons' labels or enabled states changes those buttons: the part
    // stays, and its buttons still do what they now say.
    void buttonsChangeInPlace()
    {
        using recorder_screen_test::rec;
        QVERIFY(rig().open());
        QVERIFY(rig().playing({{2, 2}, {3, 3}}));
        const int rebuilds = rig().screen->rebuilds();
        QPointer<QPushButton> fix = rig().button(u"置き直す"_s);
        QPointer<QPushButton> pass = rig().button(u"パス"_s);
        QVERIFY(fix && pass);
        QVERIFY(rig().click(u"置き直す"_s));
        QVERIFY(rig().shows(u"置き直しをやめる"_s));
        QCOMPARE(rig().button(u"置き直しをやめる"_s), fix.data());
        // A pass leaves no last move: 置き直す can no longer be pressed.
        QVERIFY(rig().click(u"置き直しをやめる"_s));
        QVERIFY(rig().shows(u"置き直す"_s));
        QVERIFY(rig().click(u"パス"_s));
        QVERIFY(rig().until([](const GameState& s) { return s.moveNo == 3; }));
        QVERIFY(waitDrawn([&] { return fix && !fix->isEnabled(); }));
        QCOMPARE(rig().button(u"パス"_s), pass.data());
        QCOMPARE(rig().screen->rebuilds(), rebuilds);
        QVERIFY(rig().click(u"1手戻す"_s));
        QVERIFY(rig().sends(rec(R"("op":"undo")")));
        QVERIFY(rig().until([](const GameState& s) { return s.moveNo == 2; }));
        QVERIFY(waitDrawn([&] { return fix && fix->isEnabled(); }));
        QVERIFY(rig().click(u"置き直す"_s));
        rig().tap({5, 5});
        QVERIFY(rig().sends(rec(R"("op":"fix","x":5,"y":5)")));
    }

    void lostLine()
    {
        QVERIFY(rig().open());
        QVERIFY(rig().hasState());
        rig().link.games().dropLines(rig().game);
        QVERIFY(waitDrawn([&] { return rig().lines().contains(u"再接続中…"_s); }));
        rig().advance(2000);
        QVERIFY(waitDrawn([&] { return !rig().lines().contains(u"再接続中…"_s); }));
        // The line's error stays until the next operation.
        QCOMPARE(rig().lines(), QStringList({kUnreachable, u"立会人の合図で［開始］を押す。"_s}));
    }

    // The board beside the panel, or above it below 740 pixels, its side from the body's
    // width and height (the larger of the height less 164 and 200, at most the width).
    void layouts_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("wide") << QSize(1000, 900) << false;
        QTest::newRow("740") << QSize(740, 900) << false;
        QTest::newRow("narrow") << QSize(739, 900) << true;
        QTest::newRow("narrow and low") << QSize(600, 400) << true;
    }
    void layouts()
    {
        QFETCH(QSize, window);
        QFETCH(bool, vertical);
        QVERIFY(rig().open({}, 0, window));
        QVERIFY(rig().hasState());
        QVERIFY(waitDrawn([&] { return rig().screen->verticalBody() == vertical; }));
        QWidget* board = rig().screen->boardArea();
        QWidget* title = rig().screen->findChild<QLabel*>(u"recorderTitle"_s);
        // Once laid out: the title under the board's square, or right of it.
        QVERIFY(waitDrawn([&] {
            const QRect square = rig().screen->boardArea()->boardRect().toRect().translated(board->mapTo(rig().screen, QPoint()));
            const QPoint titleAt = title->mapTo(rig().screen, QPoint(0, 0));
            return vertical ? titleAt.y() >= square.bottom() : titleAt.x() >= square.right();
        }));
        if (!vertical) {
            const int panel = rig().screen->width() - board->width();
            QVERIFY2(panel >= 320 && panel <= 560, qPrintable(QString::number(panel)));
        } else {
            const QSize body = rig().screen->size() - QSize(0, rig().screen->findChild<KvAppBar*>()->height());
            QCOMPARE(board->height(), int(game_view_parts::gvVerticalBoardSide348(body.width(), body.height())));
        }
    }
};

KORVANE_TEST(TestRecorderScreen)
#include "test_recorder_screen.moc"
