/*
 * Plays black's side of a game over a real link to the rig's server and checks how confirmation
 * dialogs affect what is asked, what is sent and how the clock runs. A test seats both players
 * with seated(), opens a dialog through confirms(), and later resolves the promise that the dialog
 * callback left in answers. The result shows in the room's fields, its status texts and the frames
 * the server received. Game time moves only when the rig's clock is advanced, so think times
 * compare exactly, while messages still travel in real time and have to be waited for.
 */
#include "net/game/game_confirmations.h"
#include "net/game/game_room.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/session_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using confirm_actions::ConfirmAsk;

namespace confirmations_test {

// Black's game room against white's bare line, the dialogs answered by the test.
struct Room {
    // If black cannot join, session stays null and room is never built. seated() therefore tests
    // session before it reaches through room.
    Room(GameLinkRig& rig, const QString& game) : white(rig.url()), whiteProbe(white)
    {
        white.connect(game, 2, rig.white.name, rig.whiteToken);
        session = joinedSession(rig, game, 1);
        if (!session)
            return;
        GameRoom::Args args;
        args.myName = rig.black.name;
        // Nothing is answered here: the room gets a pending promise and the test resolves it when
        // it likes. An ask and its promise share an index, so answers[1] belongs to asks[1] even
        // when two dialogs are open together.
        args.confirmDialog = [this](const ConfirmAsk& ask) {
            asks << ask;
            answers.append(Promise<ConfirmResult>());
            return answers.last().pending();
        };
        // One promise serves the whole Room, so a test can settle a single extension request.
        args.lessonExtend = [this] { return extension.pending(); };
        room = std::make_unique<GameRoom>(*session, args);
        // changed may fire many times with the same status, so a text is recorded only when it
        // differs from the last one. Empty statuses are not listed but still update lastStatus, so
        // a text that returns after being cleared counts again. Connecting before start() catches
        // the changes that starting brings.
        QObject::connect(room.get(), &GameRoom::changed, room.get(), [this] {
            if (room->_status != lastStatus && !room->_status.isEmpty())
                statuses << room->_status;
            lastStatus = room->_status;
        });
        room->start();
    }

    GameConfirmations& confirms() const { return room->confirmations(); }

    // Declared ahead of room, which is built on *session: members are destroyed in reverse order,
    // so the room goes before the session it refers to.
    std::unique_ptr<GameSession> session;
    RealtimeClient white;
    LinkProbe whiteProbe;
    std::unique_ptr<GameRoom> room;
    QString lastStatus;
    QStringList statuses;
    QList<ConfirmAsk> asks;
    QList<Promise<ConfirmResult>> answers;
    Promise<std::optional<Json>> extension;
};

}  // namespace confirmations_test

class TestGameConfirmations : public QObject {
    Q_OBJECT
private:
    using Room = confirmations_test::Room;
    // Shared by the tests of this class; what keeps them apart is that seated() makes a new game
    // and a new Room on it.
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<Room> _room;

    // Makes a 9 × 9 game and waits until black's room has a state, the server counts two lines and
    // white is shown as arrived. Waiting for less would let a test send white's offer or move
    // before both sides are in the game. False means that the join or the wait failed.
    bool seated()
    {
        GameSetup setup;
        setup.size = 9;
        _game = _rig->newGame(setup);
        _room = std::make_unique<Room>(*_rig, _game);
        return _room->session && waitUntil([&] {
            return _room->room->_state && _rig->games().lines(_game) == 2
                && _room->room->_state->whitePresence && !_room->room->_state->whitePresence->notArrived;
        });
    }
    // Picks frames by plain text, so it relies on there being no space after the colon. The
    // closing quote belongs to the match: asking for "pass" would not find a type that merely
    // begins with pass.
    QStringList framesOf(const QString& type) const
    {
        QStringList out;
        for (const QString& frame : _rig->frames(_game))
            if (frame.contains(u"\"type\":\""_s + type + u'"'))
                out << frame;
        return out;
    }
    // The room's state holds this no-result offer (none: 0).
    bool offerIs(int colour)
    {
        // A missing state never matches, not even for 0, so offerIs(0) means that a state is there
        // and carries no offer.
        return waitUntil([&] {
            const auto& s = _room->room->_state;
            return s && s->noResultOffer.value_or(0) == colour;
        });
    }
    // Deferred work runs (zero-delay timers on the program's clock).
    void settle()
    {
        // The first wait lets messages in transit arrive, advance(0) fires timers already due
        // without adding think time, and the second wait delivers what those timers started.
        // Checks that something did not happen come after this, or they would pass merely by being
        // early.
        QTest::qWait(20);
        _rig->clock->advance(0);
        QTest::qWait(20);
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        // A failure here makes Qt Test skip the test functions, none of which could run without
        // the server.
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // the old room is gone before the next game is made.
    void cleanup() { _room.reset(); }

    // Opened 42.9 s into the turn and confirmed after 7 s: the hold asks for 10.5 s, the
    // resignation carries 42 and 7, and the clock stops at the opening.
    void resignConfirmed()
    {
        QVERIFY(seated());
        _rig->clock->advance(42'900);
        // The clock stands still between this reading and doResign(), so the opening time can be
        // compared for equality.
        const qint64 opened = _rig->clock->monotonicMs();
        _room->confirms().doResign();
        QCOMPARE(_room->asks.size(), 1);
        QCOMPARE(_room->asks[0].seconds, 10);
        QCOMPARE(_room->asks[0].question, u"投了になります。よろしいですか？"_s);
        QVERIFY(_room->room->_confirmOpen);
        QCOMPARE(_room->room->_confirmOpenedAt, opened);
        QCOMPARE(_room->confirms().confirmThinkMs(), 42'900);
        // Whole seconds, rounded down: 42,900 ms shows as 00:42.
        QCOMPARE(_room->room->_confirmProgress, u"00:42"_s);
        QCOMPARE(_room->room->progressTimer(), u"00:42"_s);
        QVERIFY(_room->room->holdSent());
        // holdSent() is already true on the room's side, but the frame still has to cross the
        // link. Its cap is the dialog's 10 s plus 500 ms.
        QVERIFY(waitUntil([&] { return framesOf(u"hold"_s).size() == 1; }));
        QCOMPARE(framesOf(u"hold"_s)[0], uR"({"type":"hold","on":true,"confirm":true,"think_ms":42900,"cap_ms":10500})"_s);

        _rig->clock->advance(7000);
        _rig->games().faults(_game).lateMs = 60'000;  // the answer waits, so the stopped clock shows
        _room->answers[0].resolve({true, 7});
        QVERIFY(waitUntil([&] { return framesOf(u"resign"_s).size() == 1; }));
        // The two spans stay apart: 42,900 + 7,000 ms would be 49 whole seconds, yet elapsed is 42
        // and the 7 s spent in the dialog travel as confirm_elapsed.
        QCOMPARE(framesOf(u"resign"_s)[0], uR"({"type":"resign","elapsed":42,"confirm_elapsed":7})"_s);
        QVERIFY(!_room->room->_confirmOpen);
        QVERIFY(!_room->room->_confirmProgress);
        // Closing the dialog clears the progress text but keeps the opening time, which the
        // session's clock then takes as the moment the move was sent.
        QCOMPARE(_room->room->_confirmOpenedAt, opened);
        QCOMPARE(_room->session->clock().moveSentAt(), opened);
        QVERIFY(!_room->session->finished());
    }

    // A countdown that runs out is a no: nothing is sent.
    void countdownRunsOut()
    {
        QVERIFY(seated());
        _room->confirms().doPass();
        QCOMPARE(_room->asks[0].question, u"着手パスになります。よろしいですか？"_s);
        QVERIFY(_room->asks[0].atTop);
        _room->answers[0].resolve({false, 10});
        // Gives a wrongly sent pass the time to reach the server before its absence is checked.
        settle();
        QVERIFY(!_room->room->_confirmOpen);
        QCOMPARE(framesOf(u"pass"_s).size(), 0);
        QVERIFY(!_room->session->clock().moveSentAt());
    }

    // Off the member's turn: no hold, nothing frozen.
    void offTurnHoldsNothing()
    {
        QVERIFY(seated());
        // Sent straight through the client, without a confirmation, just to hand the turn to
        // white.
        _room->session->client().sendMove(4, 4, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 2; }));
        _room->confirms().doNoResultOffer();
        QCOMPARE(_room->asks[0].seconds, 30);
        QCOMPARE(_room->asks[0].question, u"無勝負を申し出ます。よろしいですか？"_s);
        QVERIFY(_room->room->_confirmOpen);
        // With no opening time there is nothing to measure from, so the think time is 0 rather
        // than the time since the turn began.
        QVERIFY(!_room->room->_confirmOpenedAt);
        QCOMPARE(_room->confirms().confirmThinkMs(), 0);
        QVERIFY(!_room->room->_confirmProgress);
        QVERIFY(!_room->room->holdSent());
        _room->answers[0].resolve({true, 2});
        // The offer carries the colour of the player who made it, here 1 for black.
        QVERIFY(offerIs(1));
        QCOMPARE(framesOf(u"hold"_s).size(), 0);
        QVERIFY(waitUntil([&] { return _room->statuses.size() == 1; }));
        QCOMPARE(_room->statuses, QStringList{u"無勝負を申し出ました。相手方の返事を待っています。"_s});
        // Refused while play goes on.
        _room->white.sendNoResultDecline();
        QVERIFY(offerIs(0));
        QVERIFY(waitUntil([&] { return _room->statuses.size() == 2; }));
        QCOMPARE(_room->statuses[1], u"相手方は無勝負に同意しませんでした。対局を続けます。"_s);
    }

    // An offer that arrives during the resign countdown is asked after it closes; yes
    // ends the game without result.
    void offerAskedAfterTheOpenConfirmation()
    {
        QVERIFY(seated());
        _room->confirms().doResign();
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        // Asking is already true while the question only waits behind the resign dialog; pending
        // tells that it has not been shown yet.
        QVERIFY(_room->confirms().noResultAsking());
        QVERIFY(_room->confirms().noResultAskPending());
        _room->answers[0].resolve({false, 4});
        QVERIFY(waitUntil([&] { return !_room->room->_confirmOpen; }));
        settle();
        QCOMPARE(_room->asks.size(), 2);
        QCOMPARE(_room->asks[1].seconds, 30);
        QCOMPARE(_room->asks[1].question,
                 u"相手方から無勝負の申し出がありました。同意しますか？（同意しない場合は対局を続けます）"_s);
        _room->answers[1].resolve({true, 3});
        QVERIFY(waitUntil([&] { return _room->session->finished(); }));
        QCOMPARE(framesOf(u"no_result_accept"_s).size(), 1);
        QVERIFY(!_room->confirms().noResultAsking());
    }

    // The game finished meanwhile: the pending question is dropped.
    void finishedGameDropsTheQuestion()
    {
        QVERIFY(seated());
        _room->confirms().doArbitration();
        QCOMPARE(_room->asks[0].seconds, 30);
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        // White resigns while black's arbitration dialog is still open, so the offer is overtaken
        // before its question could be put.
        _room->white.sendResign(1, 1);
        QVERIFY(waitUntil([&] { return _room->session->finished(); }));
        _room->answers[0].resolve({false, 9});
        QVERIFY(waitUntil([&] { return !_room->room->_confirmOpen; }));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(!_room->confirms().noResultAsking());
        QVERIFY(!_room->confirms().noResultAskPending());
    }

    // The opponent withdraws the offer (plays on) while the question waits: dropped.
    void withdrawnOfferIsDropped()
    {
        QVERIFY(seated());
        // Black moves first so that white has the turn and can later play on, which is what takes
        // the offer back.
        _room->session->client().sendMove(2, 2, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 2; }));
        _room->confirms().doNoResultOffer();
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        _room->white.sendMove(6, 6, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 1; }));
        QVERIFY(offerIs(0));
        // Answered no, so black makes no offer of its own and the only offer in play is the one
        // white withdrew.
        _room->answers[0].resolve({false, 1});
        QVERIFY(waitUntil([&] { return !_room->room->_confirmOpen; }));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(!_room->confirms().noResultAsking());
    }

    // While the member's move is on its way the question waits; the next state asks it.
    void questionWaitsForTheMoveOnItsWay()
    {
        QVERIFY(seated());
        _room->confirms().doPass();
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        settle();
        // Marks a move as on its way without sending one, which holds the question back even
        // though no dialog is open any more.
        _room->session->markMoveSent();
        _room->answers[0].resolve({false, 5});
        QVERIFY(waitUntil([&] { return !_room->room->_confirmOpen; }));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(_room->confirms().noResultAskPending());
        // Black's own move leaves white's offer standing, unlike a move by white, so the state
        // that follows brings the question up.
        _room->session->client().sendMove(3, 3, 2);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 2; }));
        settle();
        QCOMPARE(_room->asks.size(), 2);
        // Letting all 30 s run out still sends a decline, because white is waiting for a reply; a
        // pass that runs out sends nothing.
        _room->answers[1].resolve({false, 30});
        QVERIFY(waitUntil([&] { return framesOf(u"no_result_decline"_s).size() == 1; }));
    }

    // The line drops while the question is open and the member says yes: nothing is
    // sent; the first state after the line is back asks again.
    void answerWhileOfflineAsksAgain()
    {
        QVERIFY(seated());
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        QVERIFY(waitUntil([&] { return _room->asks.size() == 1; }));
        _rig->games().dropLines(_game);
        // Both sides of the client must have noticed the drop, or the yes below could still go out
        // on the old line.
        QVERIFY(waitUntil([&] { return _room->room->_offline && !_room->session->online(); }));
        _room->answers[0].resolve({true, 6});
        QVERIFY(waitUntil([&] { return !_room->confirms().noResultAsking(); }));
        QVERIFY(_room->room->_noResultRecheck);
        QCOMPARE(framesOf(u"no_result_accept"_s).size(), 0);
        // Back on the line: the state of the rejoin asks again.
        _rig->clock->advance(2000);
        QVERIFY(waitUntil([&] { return !_room->room->_offline && _room->session->online(); }));
        // The rejoin's state arrives at no fixed moment and the question is deferred work, so the
        // loop settles again on each try.
        QVERIFY(waitUntil([&] {
            settle();
            return _room->asks.size() == 2;
        }));
        _room->answers[1].resolve({true, 2});
        QVERIFY(waitUntil([&] { return _room->session->finished(); }));
        // A single accept in the whole game shows that the yes given offline was not kept and sent
        // later.
        QCOMPARE(framesOf(u"no_result_accept"_s).size(), 1);
    }

    // Nested confirmations: one hold, the fields kept by the outermost; a study
    // invitation that came meanwhile opens only once the last one closed.
    void nestedConfirmations()
    {
        QVERIFY(seated());
        QSignalSpy asked(_room->room.get(), &GameRoom::reviewAsked);
        _room->confirms().doResign();
        _room->confirms().doArbitration();
        QCOMPARE(_room->confirms().depth(), 2);
        _rig->games().sendRaw(_game, uR"({"type":"review_invite","by":"白石花子","phase":"post"})"_s);
        // White's copy of the invitation shows that the server has sent it out; the settle() after
        // the inner answer gives black's line time to handle its own.
        QVERIFY(waitUntil([&] { return _room->whiteProbe.of("invite").size() == 1; }));
        // The inner dialog closes first: depth falls from 2 to 1 and the confirmation still counts
        // as open, so the invitation keeps waiting.
        _room->answers[1].resolve({false, 1});
        settle();
        QVERIFY(_room->room->_confirmOpen);
        QCOMPARE(_room->confirms().depth(), 1);
        QCOMPARE(asked.size(), 0);
        _room->answers[0].resolve({false, 2});
        settle();
        QVERIFY(!_room->room->_confirmOpen);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), u"postgameOpp"_s);
        _rig->clock->advance(100);  // the room's tick releases the hold
        // Two hold frames for two dialogs: one on from the outermost opening and one off at the
        // end, with none from the inner dialog.
        QVERIFY(waitUntil([&] { return framesOf(u"hold"_s).size() == 2; }));
        QCOMPARE(framesOf(u"hold"_s).last(), uR"({"type":"hold","on":false})"_s);
    }

    void lessonExtension_data()
    {
        QTest::addColumn<QString>("answer");  // empty: no answer; "fail": the request failed
        QTest::addColumn<QString>("status");
        QTest::newRow("added") << uR"({"ok":true,"minutes":10,"amount":550,"message":"10分追加しました。"})"_s
                               << u"10分追加しました。"_s;
        // Without a message in the reply, the room falls back to its own short text.
        QTest::newRow("added, no message") << uR"({"ok":true})"_s << u"＋10分"_s;
        QTest::newRow("refused") << uR"({"ok":false,"error":"カードの登録がありません。"})"_s
                                 << u"カードの登録がありません。"_s;
        QTest::newRow("no answer") << QString() << u"持時間の追加ができませんでした。"_s;
        QTest::newRow("failed") << u"fail"_s << u"持時間の追加ができませんでした。"_s;
    }
    void lessonExtension()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QVERIFY(seated());
        _room->confirms().doLessonExtend();
        QCOMPARE(_room->asks[0].question,
                 u"持時間を10分追加いたします。よろしゅうございますか。（ご登録のカードからお代を頂戴いたします）"_s);
        QCOMPARE(_room->asks[0].seconds, 30);
        _room->answers[0].resolve({true, 3});
        QVERIFY(waitUntil([&] { return _room->confirms().extending(); }));
        // A second request while the first is unanswered opens no dialog, so the card cannot be
        // charged twice by pressing again.
        _room->confirms().doLessonExtend();
        QCOMPARE(_room->asks.size(), 1);
        // Rejection and an empty result reach the room by different paths, yet both end in the
        // same failure text.
        if (answer == u"fail"_s)
            _room->extension.reject(Failure::transport(u"x"_s));
        else
            _room->extension.resolve(answer.isEmpty() ? std::nullopt : std::optional(kvjson::parse(answer)));
        QVERIFY(waitUntil([&] { return !_room->confirms().extending(); }));
        QCOMPARE(_room->statuses, QStringList{status});
    }
};

// The class sits in a .cpp file with Q_OBJECT, so its generated .moc has to be included after it
// for the slots to be found.
KORVANE_TEST(TestGameConfirmations)
#include "test_game_confirmations.moc"
