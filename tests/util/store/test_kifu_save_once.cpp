/*
 * Checks that a kifu key counts as new only once: after a restart, between two running copies, and
 * while the store cannot be read. runKifu hands calls to a helper process that shares no memory
 * with this one, so what it knows at its start comes from the store. storedKeys reads the same
 * list straight from its stored value, past the registry. The tests that mark keys in this process
 * end with resetForTests, as the registry's state would otherwise outlive their sandbox.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/kifu_save_once.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Runs the registry in a fresh process, as a new run of the program: one line per call.
QStringList runKifu(const QStringList& calls)
{
    QProcess helper;
    helper.start(StoreSandbox::helper(), QStringList{QStringLiteral("kifu")} + calls);
    // A helper that hangs, crashes or exits with an error gives one odd line, so the caller's
    // comparison fails with that text in view.
    if (!helper.waitForFinished(60000) || helper.exitCode() != 0)
        return {QStringLiteral("helper failed")};
    // The output ends in a line break, and the empty piece after it must not count as an answer.
    return QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList storedKeys()
{
    // The stored value is itself JSON text, so it needs a parse of its own.
    const Json list = kvjson::parse(DesktopLocalStorage::value(QStringLiteral("kv_kifu_saved")).value_or(QString()));
    QStringList keys;
    for (const Json& key : list)
        keys.append(kvjson::textForm(key));
    return keys;
}

}  // namespace

class TestKifuSaveOnce : public QObject {
    Q_OBJECT
private slots:
    void keys()
    {
        QCOMPARE(KifuSaveOnce::netKey(QStringLiteral("12")), QStringLiteral("net:12"));
        QCOMPARE(KifuSaveOnce::mailKey(12), QStringLiteral("mail:12"));
    }

    void firstMarkOnlyAlsoAfterARestart()
    {
        StoreSandbox box;
        // The number 12 alone does not make two keys equal: mail:12 is still unsaved after net:12
        // was marked.
        QCOMPARE(runKifu({"markIfFirst", "net:12", "markIfFirst", "net:12", "saved", "mail:12", "saved", "net:12"}),
                 (QStringList{"true", "false", "false", "true"}));
        QCOMPARE(storedKeys(), QStringList{"net:12"});
        // A second process refuses net:12 from the store alone. A plain mark answers "-", yet it
        // counts for the markIfFirst after it.
        QCOMPARE(runKifu({"markIfFirst", "net:12", "saved", "net:12", "mark", "mail:12", "markIfFirst", "mail:12"}),
                 (QStringList{"false", "true", "-", "false"}));
        QCOMPARE(storedKeys(), (QStringList{"net:12", "mail:12"}));
    }

    void keepsTheNewest300()
    {
        StoreSandbox box;
        QStringList calls;
        // Makes 301 keys, net:0 to net:300, one more than the list holds.
        for (int i = 0; i <= 300; ++i)
            calls << QStringLiteral("markIfFirst") << QStringLiteral("net:%1").arg(i);
        calls << "saved" << "net:0" << "saved" << "net:1";
        const QStringList answers = runKifu(calls);
        QCOMPARE(answers.size(), 303);
        // All 301 marks are new, and so is the "true" for net:1, which gives 302; the one "false"
        // is net:0, pushed out by net:300.
        QCOMPARE(answers.count(QStringLiteral("true")), 302);
        QCOMPARE(answers.mid(301), (QStringList{"false", "true"}));
        const QStringList stored = storedKeys();
        QCOMPARE(stored.size(), 300);
        QCOMPARE(stored.first(), QStringLiteral("net:1"));
        QCOMPARE(stored.last(), QStringLiteral("net:300"));

        // A key that was pushed out counts as new again. Adding net:0 at the end pushes out net:1,
        // so the list then runs from net:2 to net:0.
        QCOMPARE(runKifu({"saved", "net:0", "markIfFirst", "net:0", "saved", "net:1"}),
                 (QStringList{"false", "true", "false"}));
        QCOMPARE(storedKeys().first(), QStringLiteral("net:2"));
        QCOMPARE(storedKeys().last(), QStringLiteral("net:0"));
    }

    // Two running copies each mark records while the other runs: the store keeps both
    // copies' marks, and a copy that marks a record the other saved meanwhile learns it
    // was saved.
    void twoRunningCopiesKeepEachOthersMarks()
    {
        StoreSandbox box;
        KifuSaveOnce::resetForTests();
        // The order matters: this process must load its empty list before the helper writes, or it
        // would simply read the helper's marks at its first load.
        QVERIFY(!KifuSaveOnce::saved(QStringLiteral("net:0")));  // this copy has loaded
        QStringList calls;
        for (int i = 0; i < 30; ++i)
            calls << QStringLiteral("mark") << QStringLiteral("net:b%1").arg(i);
        calls << QStringLiteral("mark") << QStringLiteral("net:both");
        QCOMPARE(runKifu(calls).size(), 31);
        for (int i = 0; i < 30; ++i)
            KifuSaveOnce::mark(QStringLiteral("net:a%1").arg(i));
        // This copy's early load knew nothing of net:both, so the answer has to come from a fresh
        // look at the store.
        QVERIFY(!KifuSaveOnce::markIfFirst(QStringLiteral("net:both")));
        QVERIFY(KifuSaveOnce::saved(QStringLiteral("net:b7")));

        const QStringList stored = storedKeys();
        // 30 marks of each copy and net:both, which is stored once: 61.
        QCOMPARE(stored.size(), 61);
        for (int i = 0; i < 30; ++i) {
            QVERIFY(stored.contains(QStringLiteral("net:a%1").arg(i)));
            QVERIFY(stored.contains(QStringLiteral("net:b%1").arg(i)));
        }
        KifuSaveOnce::resetForTests();
    }

    // A record saved while the store file cannot be read is remembered all the same: the
    // key waits, read as stored, and reaches the file once it reads again.
    void aMarkOnAnUnreadableStoreWaits()
    {
        ManualClock clock;
        StoreSandbox box;
        KifuSaveOnce::mark(QStringLiteral("net:1"));
        const QString aside = box.path(QStringLiteral("aside"));
        QVERIFY(QFile::rename(box.storeFile(), aside));
        // A folder in the file's place makes every read and write of it fail, whatever rights the
        // user running the test has.
        QVERIFY(QDir().mkdir(box.storeFile()));
        // The answer is "true" although nothing can reach the file yet.
        QVERIFY(KifuSaveOnce::markIfFirst(QStringLiteral("net:2")));
        QVERIFY(QDir().rmdir(box.storeFile()));
        QVERIFY(QFile::rename(aside, box.storeFile()));
        // Time has not moved, so net:2 is still waiting and is merged in on reading. Only after
        // the advance can another process see it, which the helper then confirms.
        QCOMPARE(storedKeys(), (QStringList{"net:1", "net:2"}));
        clock.advance(1000);
        QCOMPARE(runKifu({"saved", "net:2"}), QStringList{"true"});
        KifuSaveOnce::resetForTests();
    }

    void loadsLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("afterMark");  // stored keys after mark("net:5")
        // Anything but a JSON list counts as empty, and the next mark replaces it.
        QTest::newRow("json object") << R"({"net:1":"x"})" << QStringList{"net:5"};
        QTest::newRow("not json") << "net:1" << QStringList{"net:5"};
        // The number 7 becomes the text "7", the empty key and the second net:1 go, and net:5
        // joins at the end.
        QTest::newRow("empties and repeats dropped")
            << R"(["net:1","",7,"net:1"])" << QStringList{"net:1", "7", "net:5"};
    }
    void loadsLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, afterMark);
        StoreSandbox box;
        DesktopLocalStorage::setValue(QStringLiteral("kv_kifu_saved"), stored);
        // Only the row that stores 7 expects "true" for it, so the answer is derived from the
        // expected keys.
        QCOMPARE(runKifu({"mark", "net:5", "saved", "7"}), (QStringList{"-", afterMark.contains("7") ? "true" : "false"}));
        QCOMPARE(storedKeys(), afterMark);
    }
};

// A Q_OBJECT class in a .cpp file needs its moc output included after the class, as below.
KORVANE_TEST(TestKifuSaveOnce)
#include "test_kifu_save_once.moc"
