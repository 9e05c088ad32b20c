/*
 * Checks the two registers consulted when a window is to close, and the texts built from the
 * answers. CloseGuard keeps one callback per owner; reasons() gathers their distinct answers in a
 * fixed order, and the two body functions turn such a list into a question. CloseBack348 keeps
 * back actions like a stack, and tryBack() runs the newest. Both registers outlast a single case,
 * so the cases count on cleanup to empty them.
 */
#include "support/test_registry.h"
#include "util/close/close_guard_346.h"

#include <QTest>

// QTest columns carry their values through the metatype system, and this declares the list of
// reasons to it.
Q_DECLARE_METATYPE(QList<CloseReason>)

class TestCloseGuard346 : public QObject {
    Q_OBJECT
private:
    // Only the addresses matter: an element stands for one owner in either register.
    int owners[4] = {};

private slots:
    void cleanup()
    {
        // The loop variable has to be a reference. A copy would have its own address, and the
        // release would miss the owner. An owner that holds nothing may be released too, so this
        // runs whatever the case registered.
        for (const int& owner : owners) {
            CloseGuard::release(&owner);
            CloseBack348::release(&owner);
        }
    }

    void reasonsAreDistinctInFixedOrder()
    {
        QVERIFY(CloseGuard::reasons().isEmpty());
        CloseGuard::hold(&owners[0], [] { return std::optional(CloseReason::mailDraft); });
        CloseGuard::hold(&owners[1], [] { return std::optional(CloseReason::review); });
        // An owner may be registered with nothing at stake; its empty optional adds no reason.
        CloseGuard::hold(&owners[2], [] { return std::optional<CloseReason>(); });
        CloseGuard::hold(&owners[3], [] { return std::optional(CloseReason::review); });
        // Four holds give two reasons: the two review answers merge and the empty one drops out.
        // mailDraft was held first but comes last, so the order does not follow registration.
        QCOMPARE(CloseGuard::reasons(), (QList<CloseReason>{CloseReason::review, CloseReason::mailDraft}));

        // Holding again replaces the owner's callback; releasing answers it.
        CloseGuard::hold(&owners[0], [] { return std::optional(CloseReason::playing); });
        QCOMPARE(CloseGuard::reasons(),
                 (QList<CloseReason>{CloseReason::playing, CloseReason::review}));
        // release hands back the removed callback, still callable. For an owner that holds nothing
        // it gives an empty one, as the second release below shows.
        CloseGuard::Callback removed = CloseGuard::release(&owners[0]);
        QVERIFY(removed);
        QCOMPARE(*removed(), CloseReason::playing);
        QVERIFY(!CloseGuard::release(&owners[0]));
        QCOMPARE(CloseGuard::reasons(), QList<CloseReason>{CloseReason::review});
    }

    void confirmBodies_data()
    {
        QTest::addColumn<QList<CloseReason>>("reasons");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("leave");
        // The two texts differ only in the last line, 閉じて against 退室して, and a blank line parts the
        // reasons from the question.
        QTest::newRow("playing")
            << QList<CloseReason>{CloseReason::playing}
            << QStringLiteral("・対局中の盤があります。\n\n閉じてもよろしいですか？")
            << QStringLiteral("・対局中の盤があります。\n\n退室してもよろしいですか？");
        QTest::newRow("all three")
            << QList<CloseReason>{CloseReason::playing, CloseReason::review, CloseReason::mailDraft}
            << QStringLiteral("・対局中の盤があります。\n・検討中の盤があります。\n"
                              "・メール対局で、まだ送っていない便（送信待ち・書きかけ）があります。\n\n"
                              "閉じてもよろしいですか？")
            << QStringLiteral("・対局中の盤があります。\n・検討中の盤があります。\n"
                              "・メール対局で、まだ送っていない便（送信待ち・書きかけ）があります。\n\n"
                              "退室してもよろしいですか？");
    }

    void confirmBodies()
    {
        QFETCH(QList<CloseReason>, reasons);
        QFETCH(QString, close);
        QFETCH(QString, leave);
        QCOMPARE(close_guard_346::closeConfirmBody(reasons), close);
        QCOMPARE(close_guard_346::leaveConfirmBody348(reasons), leave);
    }

    void holdersOfReviewAndPlayingPutTheGameFirst()
    {
        CloseGuard::hold(&owners[0], [] { return std::optional(CloseReason::review); });
        CloseGuard::hold(&owners[1], [] { return std::optional(CloseReason::playing); });
        // Passes the output of reasons() straight on, so the order of the lines is the register's:
        // review was held first and still comes second.
        const QStringList lines = close_guard_346::closeConfirmBody(CloseGuard::reasons()).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("・対局中の盤があります。"));
        QCOMPARE(lines.at(1), QStringLiteral("・検討中の盤があります。"));
    }

    void mailRoomDraft_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("draft");
        QTest::newRow("nothing") << QString() << 0 << QString() << false;
        // Space, tab, ideographic space and line break count as blank, so text made of these alone
        // is no draft.
        QTest::newRow("blanks only") << QStringLiteral(" \t") << 0 << QStringLiteral("\u3000\n") << false;
        // A count above 0 is enough by itself, even with both texts empty.
        QTest::newRow("one queued") << QString() << 1 << QString() << true;
        QTest::newRow("text in A") << QStringLiteral(" 打ちます ") << 0 << QString() << true;
        QTest::newRow("text in B") << QString() << 0 << QStringLiteral("x") << true;
    }

    void mailRoomDraft()
    {
        QFETCH(QString, a);
        QFETCH(int, count);
        QFETCH(QString, b);
        QFETCH(bool, draft);
        QCOMPARE(close_guard_346::mailRoomDraft346(a, count, b), draft);
    }

    void backRunsNewestAndDropsFailures()
    {
        QVERIFY(!CloseBack348::tryBack());
        QStringList ran;
        CloseBack348::hold(&owners[0], [&] { ran << "first"; return true; });
        CloseBack348::hold(&owners[1], [&] { ran << "second"; return true; });
        // An action that succeeds stays registered, and the ones under it are not run.
        QVERIFY(CloseBack348::tryBack());
        QCOMPARE(ran, QStringList{"second"});

        // Holding again moves the owner's entry to the newest place.
        CloseBack348::hold(&owners[0], [&] { ran << "first again"; return true; });
        QVERIFY(CloseBack348::tryBack());
        QCOMPARE(ran.last(), QStringLiteral("first again"));

        // A failing action is dropped; the one under it is next.
        CloseBack348::hold(&owners[2], [&] { ran << "failing"; return false; });
        // The failing call answers false itself and does not go on to the next action; that takes
        // another tryBack().
        QVERIFY(!CloseBack348::tryBack());
        QVERIFY(CloseBack348::tryBack());
        // The first two entries, second and first again, were checked above, so mid(2) leaves the
        // last two runs.
        QCOMPARE(ran.mid(2), (QStringList{"failing", "first again"}));

        // Taking away the newest entry uncovers second, which is still registered because it
        // succeeded when it ran.
        CloseBack348::release(&owners[0]);
        QVERIFY(CloseBack348::tryBack());
        QCOMPARE(ran.last(), QStringLiteral("second"));
        CloseBack348::release(&owners[1]);
        QVERIFY(!CloseBack348::tryBack());
    }
};

KORVANE_TEST(TestCloseGuard346)
#include "test_close_guard_346.moc"
