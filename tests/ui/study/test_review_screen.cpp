/*
 * Runs the study page on a real navigator against a room served by a local rig and checks what the
 * member sees and what the room receives. A test prepares the room's grants, faults or other
 * members first, builds the page's arguments, and then opens the page, because joining starts from
 * there. From then on, network effects are awaited with waitUntil, while timed behaviour is driven
 * by stepping the rig's manual clock, so no test sleeps through a real delay. Tests without a room
 * address replace the game's data with local callbacks and count how often the page calls them.
 */
#include "localservice/study_member.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "util/close/close_guard_346.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestReviewScreen : public QObject {
    Q_OBJECT
private:
    // The rig owns the service, the room and the clock, so it is made before the navigator and
    // destroyed after it.
    std::unique_ptr<GameLinkRig> _rig;
    std::unique_ptr<KvNavigator> _navigator;
    // The navigator holds the page; this pointer only watches it. It turns null once the page is
    // destroyed, which is how the tests recognise a study that closed itself.
    QPointer<ReviewScreen> _screen;
    QString _game;

    StudySide& studies() { return _rig->service->studies(); }

    // A room study of the rig's game for its observer.
    ReviewScreenArgs roomArgs(ReviewLaunch launch)
    {
        ReviewScreenArgs args;
        args.launch = launch;
        args.size = 9;
        args.board = QList<int>(81, 0);
        args.kentouUrl = studyUrl(*_rig);
        args.gid = _game;
        args.uid = _rig->watcher.name;
        args.loginToken = _rig->watcherToken;
        // The join carries this value to the room: liveStudy looks for "phase":"live" in the last
        // frame received.
        args.phase = u"live"_s;
        return args;
    }

    // Pushes the page and lets it paint its first frame and run what follows it.
    void open(ReviewScreenArgs args)
    {
        // Painting has to come before the clock step, since work is queued behind the first frame.
        // advance(0) then fires timers that are due at once without moving the time, so tests can
        // count their milliseconds from zero after this call. The last spinEvents delivers what
        // those timers posted.
        _screen = new ReviewScreen(std::move(args));
        _navigator->push(_screen);
        spinEvents();
        _navigator->repaint();
        _screen->repaint();
        _rig->clock->advance(0);
        spinEvents();
    }

    ReviewScreenState& state() { return _screen->state(); }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        _game = _rig->newGame();
        // These settings are global to the process, so they are reset both here and in cleanup().
        // invitationAnswersItself depends on the defaults being in force.
        gEnvSettings() = GameEnvSettings();
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(700, 900);
        // A plain page lies beneath the study, so the study can be popped and the navigator still
        // has a page to show.
        _navigator->push(new KvPage);
        _navigator->show();
        spinEvents();
    }
    void cleanup()
    {
        // The pages go first, while the room and clock they run against still exist. Only after
        // that can the close guard be expected to hold no reasons; one left over would leak into
        // the next test.
        _navigator.reset();
        _rig.reset();
        gEnvSettings() = GameEnvSettings();
        QVERIFY(CloseGuard::reasons().isEmpty());
    }

    // An observer's live study against the room: the join, the grants, the snapshot
    // whose holder it follows, then the room's events.
    void liveStudy()
    {
        // Grants are set before the page opens, so the answer to the join already makes this
        // member a watcher.
        StudyGrants watch;
        watch.watchOnly = true;
        watch.aiPro = true;
        studies().setGrants(_game, _rig->watcher.name, watch);
        StudyMember holder(studies(), _game, u"花子"_s);
        // The other member takes the edit right and shows its view before the observer joins, so
        // the holder has to reach the observer through the snapshot and not through a later event.
        holder.hold();
        holder.view(Json{{"theme", "R"}, {"cursor", 0}});
        spinEvents();

        open(roomArgs(ReviewLaunch::observe));
        QVERIFY(waitUntil([&] { return state()._client->role() == u"watch"; }));
        spinEvents();
        const QStringList frames = studies().received(_game);
        QVERIFY(!frames.isEmpty() && frames.last().contains(u"\"phase\":\"live\""_s));
        QVERIFY(CloseGuard::reasons().contains(CloseReason::review));
        QVERIFY(!_screen->loading());
        QCOMPARE(state()._tab, 5);
        QVERIFY(state()._toKaiwa && state()._watchOnly && state()._aiProOn);
        QVERIFY(state()._followOn);
        QCOMPARE(state()._sigHolder, u"花子"_s);

        holder.send(Json{{"type", "add_variation"}, {"parent", "R"}, {"moves", Json::array({Json::array({"B", 2, 2})})},
                         {"comment", "見て"}});
        QVERIFY(waitUntil([&] { return state()._theme == u"v1"; }));
        QCOMPARE(state()._notice, u"参考図 v1 が投稿されました"_s);
        QCOMPARE(state()._feedLines.value(u"v1"_s), QStringList());  // the line's text comes with its comment event
        // A newly posted line moves the study to v1 and ends the following of the holder's view.
        QVERIFY(!state()._followOn);

        studies().table(_game)->setMoves(Json::array({Json::array({"B", 4, 4}), Json::array({"W", 5, 5})}));
        QVERIFY(waitUntil([&] { return state()._realMoves.size() == 2; }));
        // Two moves arrive, yet the cursor stays at 0: new game moves extend the record without
        // pulling the member off the position being studied.
        QCOMPARE(state()._cursor, 0);

        KvSnackBar* snacks = _navigator->snackBar();
        // The job is first seen running, which must stay silent; the message comes when the same
        // job id is later reported done.
        studies().table(_game)->broadcast(Json{{"type", "ai_pro"}, {"jobs", Json::array({Json{{"id", 1}, {"status", "running"}}})}});
        QVERIFY(waitUntil([&] { return state()._aiProSeen; }));
        QCOMPARE(snacks->currentText(), QString());
        studies().table(_game)->broadcast(Json{{"type", "ai_pro"}, {"jobs", Json::array({Json{{"id", 1}, {"status", "done"}}})}});
        QVERIFY(waitUntil([&] { return state()._aiProDoneId == 1; }));
        QCOMPARE(snacks->currentText(), u"合同の AI 検討の答えができました（［AI（合同）］でご覧になれます）。"_s);

        _navigator->pop();
        spinEvents();
        QVERIFY(CloseGuard::reasons().isEmpty());
        QVERIFY(waitUntil([&] { return studies().lines(_game) == 0; }));
    }

    // A snapshot the session cannot take leaves the study as it was; the grants hold.
    void refusedSnapshot()
    {
        StudyGrants watch;
        watch.watchOnly = true;
        studies().setGrants(_game, _rig->watcher.name, watch);
        ReviewScreenArgs args = roomArgs(ReviewLaunch::observe);
        // One own move gives the study something to lose, so a snapshot applied in part would show
        // up in the counts below.
        args.moves = {Json{{"color", "B"}, {"x", 3}, {"y", 3}}};
        open(args);
        QVERIFY(waitUntil([&] { return state()._client->role() == u"watch"; }));
        spinEvents();
        const int size = state()._sess.size;
        QCOMPARE(state()._realMoves.size(), 1);
        // A room's later joined answer, now with a board no study holds.
        studies().sendRaw(_game, uR"({"type":"joined","role":"join","snapshot":{"game":{"size":99},"symbols":{"1,1":{"t":"CR"}}}})"_s);
        // The refused message carries no watch grant, and the flag clearing shows that its grants
        // were taken. It also marks the moment when the message has been handled, so the unchanged
        // values below are not merely read too early.
        QVERIFY(waitUntil([&] { return !state()._watchOnly; }));
        QCOMPARE(state()._realMoves.size(), 1);
        QCOMPARE(state()._sess.size, size);
        QCOMPARE(state()._sess.moves.size(), 1);
        // The symbol in the refused snapshot was valid on its own point but must not be drawn
        // either.
        QVERIFY(state()._layers.isEmpty());
        QCOMPARE(state()._tab, 5);
    }

    // The own view goes to the room only while the member holds the edit right.
    void broadcastView()
    {
        open(roomArgs(ReviewLaunch::postgameObserve));
        QVERIFY(waitUntil([&] { return state()._client->role() == u"join"; }));
        state()._cursor = 7;
        // The two ends are given in reverse with a gap; the frame below carries them as 1,2,3,
        // sorted and with the 2 filled in.
        state()._sel.nums = {3, 1};
        // Called before the edit right is held, so nothing may go out. Had it sent a view, the
        // list compared at the end would hold two frames instead of one.
        state()._broadcastView();
        state()._client->acquire();
        QVERIFY(waitUntil([&] { return state()._held(); }));
        state()._broadcastView();
        QVERIFY(waitUntil([&] { return studies().received(_game).last().contains(u"kt96"_s); }));
        QStringList sent;
        for (const QString& frame : studies().received(_game))
            if (frame.contains(u"\"op\""_s))
                sent << frame;
        QCOMPARE(sent, QStringList{uR"({"type":"op","op":{"act":"kt96","sub":"view","by":"観戦者","theme":"R","cursor":7,"trialActive":false,"trialParent":"R","trial":[],"selNums":[1,2,3]}})"_s});
    }

    // The launch decides the button texts: an in-game invitation asks yes or no, the other rows
    // offer to decline or to study. The enum travels as an int and is cast back in the test.
    void invitation_data()
    {
        QTest::addColumn<int>("launch");
        QTest::addColumn<QString>("decline");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("in game, yes") << int(ReviewLaunch::ingame) << u"いいえ(N)"_s << u"はい(Y)"_s << true;
        QTest::newRow("in game, no") << int(ReviewLaunch::ingame) << u"いいえ(N)"_s << u"はい(Y)"_s << false;
        QTest::newRow("live study, yes") << int(ReviewLaunch::observe) << u"辞退"_s << u"検討"_s << true;
        QTest::newRow("after the game, no") << int(ReviewLaunch::postgameOpp) << u"辞退"_s << u"検討"_s << false;
    }
    void invitation()
    {
        QFETCH(int, launch);
        QFETCH(QString, decline);
        QFETCH(QString, accept);
        QFETCH(bool, accepts);
        ReviewScreenArgs args = roomArgs(ReviewLaunch(launch));
        args.asInvitee = true;
        open(args);
        KvDialog* dialog = openDialog(_navigator.get());
        QVERIFY(dialog);
        QVERIFY(dialogButton(dialog, decline) && dialogButton(dialog, accept));
        // The room must not see a join while the question is still open.
        QCOMPARE(studies().joins(_game), 0);
        QVERIFY(pressDialogButton(_navigator.get(), accepts ? accept : decline));
        spinEvents();
        if (accepts) {
            QVERIFY(waitUntil([&] { return studies().joins(_game) == 1; }));
            QCOMPARE(_navigator->currentPage(), _screen.data());
        } else {
            // Declining destroys the page without a join ever having been sent.
            QVERIFY(!_screen);
            QCOMPARE(studies().joins(_game), 0);
        }
    }

    // An invited observer with the default guide settings: the dialog answers no by
    // itself after 3 seconds, and the page closes.
    void invitationAnswersItself()
    {
        ReviewScreenArgs args = roomArgs(ReviewLaunch::observe);
        args.asInvitee = true;
        args.inviteeObserver = true;
        open(args);
        QVERIFY(openDialog(_navigator.get()));
        // The two steps pin the limit exactly: the dialog is still there at 2999 ms and gone at
        // 3000 ms.
        _rig->clock->advance(2999);
        spinEvents();
        QVERIFY(openDialog(_navigator.get()));
        _rig->clock->advance(1);
        spinEvents();
        QVERIFY(!openDialog(_navigator.get()));
        QVERIFY(!_screen);
        QCOMPARE(studies().joins(_game), 0);
    }

    // Only the first refusal shows its dialog; the page then closes itself.
    void refusals()
    {
        studies().faults(_game).denial = Json{{"type", "join_denied"}, {"reason", "full"}};
        open(roomArgs(ReviewLaunch::observe));
        QVERIFY(waitUntil([&] { return openDialog(_navigator.get()) != nullptr; }));
        const QString first = state()._notice;
        QVERIFY(!first.isEmpty());
        // The second refusal is raised directly on the client's signal, with a different text, so
        // a replaced notice or a second dialog would be noticed.
        emit state()._client->denied(u"二度目"_s);
        spinEvents();
        QCOMPARE(state()._notice, first);
        QCOMPARE(_navigator->findChildren<KvDialog*>().size(), 1);
        QVERIFY(pressDialogButton(_navigator.get(), u"了解"_s));
        spinEvents();
        QVERIFY(!_screen);
    }

    // A running game whose moves have not come: 12 retries 400 ms apart, then none.
    void movesRetries()
    {
        int asked = 0;
        ReviewScreenArgs args;
        args.launch = ReviewLaunch::observe;
        args.size = 9;
        args.movesSource = [&asked] {
            ++asked;
            return QList<Json>();
        };
        open(args);
        QCOMPARE(asked, 1);
        _rig->clock->advance(399);
        QCOMPARE(asked, 1);
        // Twenty steps are more than the twelve retries allowed, so a page that kept asking would
        // be caught. The total is 13: one request on opening plus 12 retries.
        for (int i = 0; i < 20; ++i)
            _rig->clock->advance(400);
        QCOMPARE(asked, 13);
    }

    void finishWatch_data()
    {
        // The diagram row uses the in-game launch, which is otherwise watched, to show that a
        // diagram page switches the watch off.
        QTest::addColumn<int>("launch");
        QTest::addColumn<bool>("diagram");
        QTest::addColumn<bool>("watched");
        QTest::newRow("in game") << int(ReviewLaunch::ingame) << false << true;
        QTest::newRow("live study") << int(ReviewLaunch::observe) << false << true;
        QTest::newRow("after the game") << int(ReviewLaunch::postgameSelf) << false << false;
        QTest::newRow("diagram page") << int(ReviewLaunch::ingame) << true << false;
    }
    void finishWatch()
    {
        QFETCH(int, launch);
        QFETCH(bool, diagram);
        QFETCH(bool, watched);
        bool finished = false;
        int checks = 0;
        ReviewScreenArgs args;
        args.launch = ReviewLaunch(launch);
        args.diagramPage = diagram;
        args.size = 9;
        args.isFinished = [&] {
            ++checks;
            return finished;
        };
        open(args);
        _rig->clock->advance(3000);
        // The game ends just after a check, so the page cannot know it until the next one 3000 ms
        // later; at 2999 ms it still shows nothing.
        finished = true;
        _rig->clock->advance(2999);
        QCOMPARE(state()._postgameSeen, false);
        _rig->clock->advance(1);
        QCOMPARE(state()._postgameSeen, watched);
        QCOMPARE(state()._notice, watched ? u"対局が終了しました。［最終］で実戦最終局面へ移動できます。"_s : QString());
        // Three checks in all: two within the first 3000 ms, which saw a running game, and the one
        // at 6000 ms that saw it finished. Unwatched rows never call the callback.
        QCOMPARE(checks, watched ? 3 : 0);
        // Another 9000 ms would fit three more checks; the unchanged count shows that the watch
        // stops once the end has been seen.
        _rig->clock->advance(9000);
        QCOMPARE(checks, watched ? 3 : 0);
    }
};

// The class is declared in a .cpp with Q_OBJECT, so its moc output has to be included here, after
// the class definition.
KORVANE_TEST(TestReviewScreen)
#include "test_review_screen.moc"
