/*
 * Checks the summary of a job list: how many jobs still wait or run, and the id of the newest
 * finished one. Each row goes in as JSON text through the parser, and the two results are compared
 * separately, so a bad entry may cost one without spoiling the other.
 */
#include "support/test_registry.h"
#include "util/ai/ai_pro_321.h"
#include "util/json/json.h"

#include <QTest>

class TestAiPro321 : public QObject {
    Q_OBJECT
private slots:
    void summary_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<int>("running");
        QTest::addColumn<qint64>("newest");  // -1: none
        QTest::newRow("two done, one running, a stray text")
            << R"([{"id":5,"status":"done"},{"id":9,"status":"done"},{"id":11,"status":"running"},"x"])" << 1
            << qint64(9);
        // Queued, preparing and running add up to 3; the failed job is in neither result.
        QTest::newRow("every waiting status counts")
            << R"([{"id":1,"status":"queued"},{"id":2,"status":"preparing"},{"id":3,"status":"running"},{"id":4,"status":"failed"}])"
            << 3 << qint64(-1);
        // Unlike a real number, which is cut, an id sent as text is not converted.
        QTest::newRow("done ids as texts") << R"([{"id":"9","status":"done"}])" << 0 << qint64(-1);
        QTest::newRow("a real id is cut to its whole part") << R"([{"id":7.8,"status":"done"}])" << 0 << qint64(7);
        QTest::newRow("done without an id") << R"([{"status":"done"}])" << 0 << qint64(-1);
        QTest::newRow("no status") << R"([{"id":3}])" << 0 << qint64(-1);
        QTest::newRow("not a list") << R"({"id":3,"status":"done"})" << 0 << qint64(-1);
        QTest::newRow("null") << "null" << 0 << qint64(-1);
    }
    void summary()
    {
        QFETCH(QString, jobs);
        QFETCH(int, running);
        QFETCH(qint64, newest);
        const ai_pro_321::KvAiProSummary summary = ai_pro_321::kvAiProSummary(kvjson::parse(jobs));
        QCOMPARE(summary.running, running);
        // -1 stands for no finished job, so no row can use it as a real id.
        QCOMPARE(summary.newestDoneId.value_or(-1), newest);
    }
};

KORVANE_TEST(TestAiPro321)
#include "test_ai_pro_321.moc"
