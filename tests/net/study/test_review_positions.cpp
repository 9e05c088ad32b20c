/*
 * Checks the key that names a review position, the note shown after a refresh, and the loading and
 * clearing of the phrase book. The first two run on tables: Qt calls each _data slot first, then
 * the slot of the same name once for every row. The phrase book is static state, so its test
 * clears it before and after.
 */
#include "net/study/kv_review.h"
#include "net/study/review_positions.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReviewPositions : public QObject {
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("key");
        QTest::newRow("the game") << u"R"_s << qint64(12) << u"R:12"_s;
        QTest::newRow("the start") << u"R"_s << qint64(0) << u"R:0"_s;
        // The number counts only for R: 12 gives R:12 there, while v3 keeps its bare id.
        QTest::newRow("a line") << u"v3"_s << qint64(12) << u"v3"_s;
    }
    void keys()
    {
        QFETCH(QString, theme);
        QFETCH(qint64, n);
        QFETCH(QString, key);
        QCOMPARE(review_screen::ktPosKey(theme, n), key);
    }

    void refreshNote_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("note");
        // Zero and below give the same note whichever way the flag is set.
        QTest::newRow("none yet") << qint64(0) << true << u"実戦の着手がまだ届いていません（対局の進行をお待ちください）。"_s;
        QTest::newRow("below zero") << qint64(-1) << false << u"実戦の着手がまだ届いていません（対局の進行をお待ちください）。"_s;
        QTest::newRow("after the game") << qint64(1) << true << u"実戦最終局面（1手）へ移動しました。"_s;
        QTest::newRow("running") << qint64(212) << false << u"実戦最新局面（212手）へ更新しました。"_s;
    }
    void refreshNote()
    {
        QFETCH(qint64, n);
        QFETCH(bool, after);
        QFETCH(QString, note);
        QCOMPARE(review_screen::ktRefreshNote(n, after), note);
    }

    // The phrase book is read once and kept; starting over forgets it.
    void phraseBook()
    {
        KvReview::startOver();
        QVERIFY(KvReview::data().empty());
        // isDone is read straight after the call, with no event loop in between, so the load must
        // have finished on return.
        QVERIFY(KvReview::ensureLoaded().isDone());
        QVERIFY(KvReview::data().is_object() && !KvReview::data().empty());
        KvReview::startOver();
        QVERIFY(KvReview::data().empty());
    }
};

KORVANE_TEST(TestReviewPositions)
#include "test_review_positions.moc"
