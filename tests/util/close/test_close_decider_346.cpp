/*
 * Drives the decision whether a window may close, with the test answering the question put to the
 * member. With no question open and no approval standing, decide() tries the back action first,
 * then passes if nothing is held, and otherwise calls the opener and stays pending until its
 * promise is answered. The holds live in registers outside the decider, keyed by owner address, so
 * cleanup has to release them after each case.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/close/close_decider_346.h"

#include <QTest>

#include <optional>

// The member is asked through an opener that the test answers.
class TestCloseDecider346 : public QObject {
    Q_OBJECT
private:
    // Only the addresses of these two are used, as owner keys in CloseGuard and CloseBack348;
    // their values are not read.
    int game = 0;
    int practice = 0;
    // Gets one entry per call of the opener, so its size counts how often the member was asked.
    QList<QList<CloseReason>> asked;
    std::optional<Promise<bool>> question;

    CloseDecider346::Opener opener()
    {
        return [this](const QList<CloseReason>& reasons) {
            asked << reasons;
            // Discards the promise of an earlier question, so a test has to be done with that one
            // before it causes another.
            question.emplace();
            return question->pending();
        };
    }

    void playGame() { CloseGuard::hold(&game, [] { return std::optional(CloseReason::playing); }); }

private slots:
    void init()
    {
        asked.clear();
        question.reset();
    }

    void cleanup()
    {
        // QTest calls cleanup after a failed case as well, so no hold is left to change the result
        // of the next one.
        CloseGuard::release(&game);
        CloseBack348::release(&practice);
    }

    void nothingAtStakeClosesWithoutAsking()
    {
        CloseDecider346 decider(opener());
        QCOMPARE(settled(decider.decide()), true);
        QVERIFY(asked.isEmpty());
    }

    void backActionGoesFirstAndRefuses()
    {
        playGame();
        int backs = 0;
        // Returning true means the back action took the request: the close is refused, and the
        // member is not asked although a game is held too.
        CloseBack348::hold(&practice, [&] { ++backs; return true; });
        CloseDecider346 decider(opener());
        QCOMPARE(settled(decider.decide()), false);
        QCOMPARE(backs, 1);
        QVERIFY(asked.isEmpty());

        // The practice board has gone: the next request asks about the game.
        CloseBack348::release(&practice);
        Pending<bool> decision = decider.decide();
        QCOMPARE(asked, QList<QList<CloseReason>>{{CloseReason::playing}});
        question->resolve(false);
        QCOMPARE(settled(decision), false);
    }

    void failingBackActionIsDroppedAndTheCloseGoesOn()
    {
        int tries = 0;
        // Returning false drops the action, so the second decide() does not run it and tries stays
        // at 1. Nothing else is held, so both requests pass.
        CloseBack348::hold(&practice, [&] { ++tries; return false; });
        CloseDecider346 decider(opener());
        QCOMPARE(settled(decider.decide()), true);
        QCOMPARE(settled(decider.decide()), true);
        QCOMPARE(tries, 1);
    }

    void confirmingLetsTheNextRequestPassOnce()
    {
        playGame();
        CloseDecider346 decider(opener());
        Pending<bool> first = decider.decide();
        QVERIFY(decider.asking());
        question->resolve(true);
        QCOMPARE(settled(first), true);
        QVERIFY(!decider.asking());
        QVERIFY(decider.approved());

        // Uses up the approval given above: the opener is not called and asked stays at one entry.
        QCOMPARE(settled(decider.decide()), true);
        QCOMPARE(asked.size(), 1);

        // The approval is spent and the game is still held, so this request asks again.
        Pending<bool> third = decider.decide();
        QCOMPARE(asked.size(), 2);
        question->resolve(false);
        QCOMPARE(settled(third), false);
        QVERIFY(!decider.approved());
    }

    void requestWhileAskingIsRefusedAtOnce()
    {
        playGame();
        int backs = 0;
        CloseDecider346 decider(opener());
        Pending<bool> first = decider.decide();
        // A back action registered meanwhile does not run while the question is open.
        CloseBack348::hold(&practice, [&] { ++backs; return true; });
        QCOMPARE(settled(decider.decide()), false);
        QCOMPARE(backs, 0);
        QCOMPARE(asked.size(), 1);
        QVERIFY(!first.isDone());

        // Once the game is over, a request while the question is open passes.
        CloseGuard::release(&game);
        QCOMPARE(settled(decider.decide()), true);
    }

    void questionThatCannotBeShownLetsTheWindowClose()
    {
        playGame();
        CloseDecider346 decider(opener());
        Pending<bool> decision = decider.decide();
        question.reset();  // the opener's result is abandoned: a failure
        // A question that fails counts as leave to close; otherwise the member could not close the
        // window at all. It sets no approval, so nothing carries over to a later request.
        QCOMPARE(settled(decision), true);
        QVERIFY(!decider.asking());
        QVERIFY(!decider.approved());
    }
};

KORVANE_TEST(TestCloseDecider346)
#include "test_close_decider_346.moc"
