#include "net/game/game_confirmations.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/session_rig.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using confirm_actions::ConfirmAsk;

namespace confirmations_test {

// A game room as the confirmations see it: black's session against white's bare line,
// every state handed to the no-result flow as the room does, the dialogs answered by the
// test.
struct Room {
    Room(GameLinkRig& rig, const QString& game) : white(rig.url()), whiteProbe(white)
    {
        white.connect(game, 2, rig.white.name, rig.whiteToken);
        session = joinedSession(rig, game, 1);
        GameConfirmations::Hooks hooks;
        hooks.shown = [this] { return shown; };
        hooks.myTurn = [this] {
            const auto& s = session->state();
            return s && s->status == u"playing"_s && s->turn == 1;
        };
        hooks.progressText = [] { return u"01:23"_s; };
        hooks.offline = [this] { return offline; };
        hooks.state = [this]() -> const GameState* { return session->state() ? &*session->state() : nullptr; };
        hooks.changed = [this] { ++redraws; };
        hooks.setStatus = [this](const QString& text) { statuses << text; };
        hooks.holdSent = [this] { ++holds; };
        hooks.closed = [this] { ++closings; };
        hooks.lessonExtend = [this] { return extension.pending(); };
        confirms = std::make_unique<GameConfirmations>(
            *session, 1,
            [this](const ConfirmAsk& ask) {
                asks << ask;
                answers.append(Promise<ConfirmResult>());
                return answers.last().pending();
            },
            hooks);
        QObject::connect(&session->client(), &RealtimeClient::states, confirms.get(),
                         [this](const GameState& s) { notices << confirms->handleNoResult(s); },
                         Qt::QueuedConnection);
    }

    std::unique_ptr<GameSession> session;
    RealtimeClient white;
    LinkProbe whiteProbe;
    std::unique_ptr<GameConfirmations> confirms;
    bool shown = true;
    bool offline = false;
    int redraws = 0;
    int holds = 0;
    int closings = 0;
    QStringList statuses;
    QStringList notices;
    QList<ConfirmAsk> asks;
    QList<Promise<ConfirmResult>> answers;
    Promise<std::optional<Json>> extension;
};

}  // namespace confirmations_test

class TestGameConfirmations : public QObject {
    Q_OBJECT
private:
    using Room = confirmations_test::Room;
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;
    std::unique_ptr<Room> _room;

    bool seated()
    {
        GameSetup setup;
        setup.size = 9;
        _game = _rig->newGame(setup);
        _room = std::make_unique<Room>(*_rig, _game);
        return _room->session
            && waitUntil([&] { return _room->session->state() && _rig->games().lines(_game) == 2; });
    }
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
        return waitUntil([&] {
            const auto& s = _room->session->state();
            return s && s->noResultOffer.value_or(0) == colour;
        });
    }
    // Deferred work runs (zero-delay timers on the program's clock).
    void settle()
    {
        QTest::qWait(20);
        _rig->clock->advance(0);
        QTest::qWait(20);
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }
    void cleanup() { _room.reset(); }

    // Opened 42.9 s into the turn and confirmed after 7 s: the hold asks for 10.5 s, the
    // resignation carries 42 and 7, and the clock stops at the opening.
    void resignConfirmed()
    {
        QVERIFY(seated());
        _rig->clock->advance(42'900);
        const qint64 opened = _rig->clock->monotonicMs();
        _room->confirms->doResign();
        QCOMPARE(_room->asks.size(), 1);
        QCOMPARE(_room->asks[0].seconds, 10);
        QCOMPARE(_room->asks[0].question, u"投了になります。よろしいですか？"_s);
        QVERIFY(_room->confirms->confirmOpen());
        QCOMPARE(_room->confirms->confirmOpenedAt(), opened);
        QCOMPARE(_room->confirms->confirmThinkMs(), 42'900);
        QCOMPARE(_room->confirms->confirmProgress(), u"01:23"_s);
        QCOMPARE(_room->holds, 1);
        QVERIFY(waitUntil([&] { return framesOf(u"hold"_s).size() == 1; }));
        QCOMPARE(framesOf(u"hold"_s)[0], uR"({"type":"hold","on":true,"confirm":true,"think_ms":42900,"cap_ms":10500})"_s);

        _rig->clock->advance(7000);
        _rig->games().faults(_game).lateMs = 60'000;  // the answer waits, so the stopped clock shows
        _room->answers[0].resolve({true, 7});
        QVERIFY(waitUntil([&] { return framesOf(u"resign"_s).size() == 1; }));
        QCOMPARE(framesOf(u"resign"_s)[0], uR"({"type":"resign","elapsed":42,"confirm_elapsed":7})"_s);
        QVERIFY(!_room->confirms->confirmOpen());
        QVERIFY(!_room->confirms->confirmProgress());
        QCOMPARE(_room->confirms->confirmOpenedAt(), opened);
        QCOMPARE(_room->session->clock().moveSentAt(), opened);
        QVERIFY(!_room->session->finished());
        settle();
        QCOMPARE(_room->closings, 1);
    }

    // A countdown that runs out is a no: nothing is sent.
    void countdownRunsOut()
    {
        QVERIFY(seated());
        _room->confirms->doPass();
        QCOMPARE(_room->asks[0].question, u"着手パスになります。よろしいですか？"_s);
        QVERIFY(_room->asks[0].atTop);
        _room->answers[0].resolve({false, 10});
        settle();
        QVERIFY(!_room->confirms->confirmOpen());
        QCOMPARE(framesOf(u"pass"_s).size(), 0);
        QVERIFY(!_room->session->clock().moveSentAt());
    }

    // Off the member's turn: no hold, nothing frozen.
    void offTurnHoldsNothing()
    {
        QVERIFY(seated());
        _room->session->client().sendMove(4, 4, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 2; }));
        _room->confirms->doNoResultOffer();
        QCOMPARE(_room->asks[0].seconds, 30);
        QCOMPARE(_room->asks[0].question, u"無勝負を申し出ます。よろしいですか？"_s);
        QVERIFY(_room->confirms->confirmOpen());
        QVERIFY(!_room->confirms->confirmOpenedAt());
        QCOMPARE(_room->confirms->confirmThinkMs(), 0);
        QVERIFY(!_room->confirms->confirmProgress());
        QCOMPARE(_room->holds, 0);
        _room->answers[0].resolve({true, 2});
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
        _room->confirms->doResign();
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(_room->confirms->noResultAsking());
        QVERIFY(_room->confirms->noResultAskPending());
        _room->answers[0].resolve({false, 4});
        QVERIFY(waitUntil([&] { return !_room->confirms->confirmOpen(); }));
        settle();
        QCOMPARE(_room->asks.size(), 2);
        QCOMPARE(_room->asks[1].seconds, 30);
        QCOMPARE(_room->asks[1].question,
                 u"相手方から無勝負の申し出がありました。同意しますか？（同意しない場合は対局を続けます）"_s);
        _room->answers[1].resolve({true, 3});
        QVERIFY(waitUntil([&] { return _room->session->finished(); }));
        QCOMPARE(framesOf(u"no_result_accept"_s).size(), 1);
        QVERIFY(!_room->confirms->noResultAsking());
    }

    // The game finished meanwhile: the pending question is dropped.
    void finishedGameDropsTheQuestion()
    {
        QVERIFY(seated());
        _room->confirms->doArbitration();
        QCOMPARE(_room->asks[0].seconds, 30);
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        _room->white.sendResign(1, 1);
        QVERIFY(waitUntil([&] { return _room->session->finished(); }));
        _room->answers[0].resolve({false, 9});
        QVERIFY(waitUntil([&] { return !_room->confirms->confirmOpen(); }));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(!_room->confirms->noResultAsking());
        QVERIFY(!_room->confirms->noResultAskPending());
    }

    // The opponent withdraws the offer (plays on) while the question waits: dropped.
    void withdrawnOfferIsDropped()
    {
        QVERIFY(seated());
        _room->session->client().sendMove(2, 2, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 2; }));
        _room->confirms->doNoResultOffer();
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        _room->white.sendMove(6, 6, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 1; }));
        QVERIFY(offerIs(0));
        _room->answers[0].resolve({false, 1});
        QVERIFY(waitUntil([&] { return !_room->confirms->confirmOpen(); }));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(!_room->confirms->noResultAsking());
    }

    // While the member's move is on its way the question waits; the next state asks it.
    void questionWaitsForTheMoveOnItsWay()
    {
        QVERIFY(seated());
        _room->confirms->doPass();
        _room->white.sendNoResultOffer();
        QVERIFY(offerIs(2));
        settle();
        _room->session->markMoveSent();
        _room->answers[0].resolve({false, 5});
        QVERIFY(waitUntil([&] { return !_room->confirms->confirmOpen(); }));
        settle();
        QCOMPARE(_room->asks.size(), 1);
        QVERIFY(_room->confirms->noResultAskPending());
        _room->session->client().sendMove(3, 3, 2);
        QVERIFY(waitUntil([&] { return _room->session->state()->turn == 2; }));
        settle();
        QCOMPARE(_room->asks.size(), 2);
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
        _room->offline = true;
        _room->answers[0].resolve({true, 6});
        QVERIFY(waitUntil([&] { return _room->confirms->noResultRecheck(); }));
        QCOMPARE(framesOf(u"no_result_accept"_s).size(), 0);
        QVERIFY(!_room->confirms->noResultAsking());
        _room->offline = false;
        _room->session->client().sendMove(5, 5, 1);
        QVERIFY(waitUntil([&] { return _room->session->state()->moveNo == 1; }));
        settle();
        QCOMPARE(_room->asks.size(), 2);
        _room->answers[1].resolve({true, 2});
        QVERIFY(waitUntil([&] { return _room->session->finished(); }));
        QCOMPARE(framesOf(u"no_result_accept"_s).size(), 1);
    }

    // Nested confirmations: one hold, one closing, the fields kept by the outermost.
    void nestedConfirmations()
    {
        QVERIFY(seated());
        _room->confirms->doResign();
        _room->confirms->doArbitration();
        QCOMPARE(_room->confirms->depth(), 2);
        QCOMPARE(_room->holds, 1);
        _room->answers[1].resolve({false, 1});
        settle();
        QVERIFY(_room->confirms->confirmOpen());
        QCOMPARE(_room->confirms->depth(), 1);
        QCOMPARE(_room->closings, 0);
        _room->answers[0].resolve({false, 2});
        settle();
        QVERIFY(!_room->confirms->confirmOpen());
        QCOMPARE(_room->closings, 1);
    }

    void lessonExtension_data()
    {
        QTest::addColumn<QString>("answer");  // empty: no answer; "fail": the request failed
        QTest::addColumn<QString>("status");
        QTest::newRow("added") << uR"({"ok":true,"minutes":10,"amount":550,"message":"10分追加しました。"})"_s
                               << u"10分追加しました。"_s;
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
        _room->confirms->doLessonExtend();
        QCOMPARE(_room->asks[0].question,
                 u"持時間を10分追加いたします。よろしゅうございますか。（ご登録のカードからお代を頂戴いたします）"_s);
        QCOMPARE(_room->asks[0].seconds, 30);
        _room->answers[0].resolve({true, 3});
        QVERIFY(waitUntil([&] { return _room->confirms->extending(); }));
        _room->confirms->doLessonExtend();
        QCOMPARE(_room->asks.size(), 1);
        if (answer == u"fail"_s)
            _room->extension.reject(Failure::transport(u"x"_s));
        else
            _room->extension.resolve(answer.isEmpty() ? std::nullopt : std::optional(kvjson::parse(answer)));
        QVERIFY(waitUntil([&] { return !_room->confirms->extending(); }));
        QCOMPARE(_room->statuses, QStringList{status});
    }
};

KORVANE_TEST(TestGameConfirmations)
#include "test_game_confirmations.moc"
