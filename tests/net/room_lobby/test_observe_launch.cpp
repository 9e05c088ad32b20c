/*
 * Checks how a request to watch games becomes a plan: a refusal, or the ids that are new, those to
 * announce and the board to show first. Rows write their inputs as short comma-separated texts,
 * which the helpers turn into id lists and watched sessions, and the plan's ids are turned back
 * into text for comparison. The limits count the games already watched together with the new ones,
 * so many rows differ only in which side a game stands on.
 */
#include "net/room_lobby/observe_launch.h"
#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

using room_lobby_screen::WatchedGame;

namespace {

// Games 1 to 6 running, 7 and 8 finished.
QList<OngoingGame> launchGames()
{
    QList<OngoingGame> games;
    for (qint64 id = 1; id <= 8; ++id) {
        OngoingGame g;
        g.game = id;
        g.finished = id >= 7;
        games << g;
    }
    return games;
}

// "2,3!" gives session 2 as not finished and session 3 as finished, with the mark cut off the id.
QList<WatchedGame> launchWatched(const QString& spec)
{
    QList<WatchedGame> watched;
    for (const QString& part : spec.split(u',', Qt::SkipEmptyParts))
        watched << WatchedGame{part.chopped(part.endsWith(u'!') ? 1 : 0), part.endsWith(u'!')};
    return watched;
}

QList<qint64> launchIds(const QString& spec)
{
    QList<qint64> ids;
    // Skipping empty parts makes "" an empty list. Otherwise it would split into one empty part,
    // which toLongLong turns into id 0.
    for (const QString& part : spec.split(u',', Qt::SkipEmptyParts))
        ids << part.toLongLong();
    return ids;
}

QString launchText(const QList<qint64>& ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

}  // namespace

class TestObserveLaunch : public QObject {
    Q_OBJECT
private slots:
    void plans_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("watched");  // ids as text; "!" marks a session that says finished
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("newIds");
        QTest::addColumn<QString>("announce");
        QTest::addColumn<QString>("first");

        const QString free = QStringLiteral("マルチ観戦（複数選択の観戦）は正会員の機能です。");
        const QString oneFinished = QStringLiteral("終わった対局は1局だけお選びください。");
        const QString four = QStringLiteral("マルチ観戦は最大4局までです。");
        QTest::newRow("one new game") << "3" << "" << "regular" << "" << "3" << "3" << "3";
        // Game 2 is already open, so it is neither new nor announced, and the first board is the
        // new game 3 although 2 was given first.
        QTest::newRow("a watched game and a new one count the new one")
            << "2,3" << "2" << "regular" << "" << "3" << "3" << "3";
        // With nothing new, the order given decides: 4 comes first although 2 was opened earlier.
        QTest::newRow("only watched games: the first given, nothing sent")
            << "4,2" << "2,4" << "regular" << "" << "" << "" << "4";
        // Nothing is given, so the current board passed in by plans() comes back as the first.
        QTest::newRow("盤へ戻る: the board shown last") << "" << "2,4" << "regular" << "" << "" << "" << "<current>";
        QTest::newRow("free member, one game") << "3" << "" << "free" << "" << "3" << "3" << "3";
        // One watched plus one new makes two. A refused plan still lists the new ids, but
        // announces nothing and names no first board.
        QTest::newRow("free member, a second game") << "3" << "2" << "free" << free << "3" << "" << "";
        QTest::newRow("free member, two at once") << "3,4" << "" << "free" << free << "3,4" << "" << "";
        QTest::newRow("free member back to the board") << "" << "2" << "free" << "" << "" << "" << "<current>";
        QTest::newRow("a finished game alone, not announced") << "7" << "" << "regular" << "" << "7" << "" << "7";
        // Game 7 is opened but left out of the announcement, and the others keep their given
        // order.
        QTest::newRow("a finished game with running ones") << "1,7,2" << "" << "regular" << "" << "1,7,2" << "1,2"
                                                          << "1";
        QTest::newRow("two finished games") << "7,8" << "" << "regular" << oneFinished << "7,8" << "" << "";
        QTest::newRow("a finished game beside a finished one watched")
            << "7" << "8" << "regular" << oneFinished << "7" << "" << "";
        // The game list still has 3 as running, but the session's own finished mark counts, so 7
        // would be a second finished game.
        QTest::newRow("beside a session that finished since") << "7" << "3!" << "regular" << oneFinished << "7"
                                                              << "" << "";
        QTest::newRow("a running game beside a finished one") << "3" << "8" << "regular" << "" << "3" << "3" << "3";
        QTest::newRow("four watched and one more") << "5" << "1,2,3,4" << "regular" << four << "5" << "" << "";
        QTest::newRow("five at once") << "1,2,3,4,5" << "" << "regular" << four << "1,2,3,4,5" << "" << "";
        // Two watched and two new reach exactly four, which is allowed.
        QTest::newRow("four in all") << "3,4" << "1,2" << "regular" << "" << "3,4" << "3,4" << "3";
        // This request breaks two rules, a free member's and the one on finished games; the
        // membership text is the one returned.
        QTest::newRow("free member's rule first") << "7,8" << "" << "free" << free << "7,8" << "" << "";
    }
    void plans()
    {
        QFETCH(QString, given);
        QFETCH(QString, watched);
        QFETCH(QString, memberType);
        QFETCH(QString, refusal);
        QFETCH(QString, newIds);
        QFETCH(QString, announce);
        QFETCH(QString, first);
        const room_lobby_screen::ObservePlan plan = room_lobby_screen::observePlan(
            launchIds(given), launchWatched(watched), launchGames(), memberType, QStringLiteral("<current>"));
        // A refused plan is not an empty one, so this holds for the refusal rows too.
        QVERIFY(!plan.nothing);
        QCOMPARE(plan.refusal.value_or(QString()), refusal);
        QCOMPARE(launchText(plan.newIds), newIds);
        QCOMPARE(launchText(plan.announce), announce);
        QCOMPARE(plan.first.value_or(QString()), first);
    }

    void nothingToWatch()
    {
        // Only with no ids, no sessions and no current board is there nothing to do; the rows
        // above with just a current board still give a plan.
        QVERIFY(room_lobby_screen::observePlan({}, {}, launchGames(), QStringLiteral("regular"), std::nullopt).nothing);
        QVERIFY(room_lobby_screen::isFinishedGid(launchGames(), 7));
        QVERIFY(!room_lobby_screen::isFinishedGid(launchGames(), 3));
        // A game missing from the list does not count as finished.
        QVERIFY(!room_lobby_screen::isFinishedGid(launchGames(), 99));
    }
};

KORVANE_TEST(TestObserveLaunch)
#include "test_observe_launch.moc"
