#include "platform/mci_interpreter.h"
#include "support/test_registry.h"
#include "support/yardstick.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The interpreter runs muted here: tests never make a sound, with or without an audio
// device on the machine.
class TestMciInterpreter : public QObject {
    Q_OBJECT
    // Two more sources set and three more plays cost a little each; a stall of the media
    // backend (a second) costs many times one player's making.
    static constexpr double kStallMultiple = 10;

private:
    QTemporaryDir dir;
    std::unique_ptr<MciInterpreter> mci;

    QString clip(const QString& id)
    {
        const QString path = QDir(dir.path()).filePath(id + ".mp3");
        if (!QFile::exists(path))
            QFile::copy(":/assets/audio/" + id + ".mp3", path);
        return QDir::toNativeSeparators(path);
    }
    int open(const QString& id, const QString& alias)
    {
        return mci->send("open \"" + clip(id) + "\" type mpegvideo alias " + alias);
    }
    // Whether the process has the media library mapped.
    static bool mediaMapped()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
    }

private slots:
    // The player's module lies beside the program, in the build's program folder.
    static QString moduleDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src"); }
    void init() { mci = std::make_unique<MciInterpreter>(true, moduleDir()); }
    void cleanup() { mci.reset(); }

    // First of all: once loaded, the module stays for the rest of the process.
    void mediaLoadedAtTheFirstPlay()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("no map of the process to read");
        QVERIFY(!mediaMapped());
        QCOMPARE(open("0-2", "kv_0_2"), 0);
        QCOMPARE(mci->send("seek kv_0_2 to start"), 0);
        QCOMPARE(mci->send("play kv_0_1"), MciInterpreter::kUnknownAlias);
        QVERIFY(!mediaMapped());
        QCOMPARE(mci->send("play kv_0_2"), 0);
        QVERIFY(mediaMapped());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::newRow("seek") << "seek kv_0_2 to start" << 0;
        QTest::newRow("play") << "play kv_0_2" << 0;
        QTest::newRow("keywords in capitals") << "PLAY KV_0_2" << 0;
        QTest::newRow("close") << "close kv_0_2" << 0;
        QTest::newRow("play of another alias") << "play kv_0_1" << MciInterpreter::kUnknownAlias;
        QTest::newRow("seek of another alias") << "seek kv_0_1 to start" << MciInterpreter::kUnknownAlias;
        QTest::newRow("close of another alias") << "close kv_0_1" << MciInterpreter::kUnknownAlias;
        QTest::newRow("seek elsewhere") << "seek kv_0_2 to end" << MciInterpreter::kUnknownCommand;
        QTest::newRow("another command") << "status kv_0_2 mode" << MciInterpreter::kUnknownCommand;
        QTest::newRow("empty") << "" << MciInterpreter::kUnknownCommand;
        QTest::newRow("missing file") << "open \"/nowhere/0-2.mp3\" type mpegvideo alias kv_x"
                                      << MciInterpreter::kNoFile;
        QTest::newRow("unquoted path") << "open /nowhere/0-2.mp3 type mpegvideo alias kv_x"
                                       << MciInterpreter::kUnknownCommand;
    }
    void answers()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QCOMPARE(open("0-2", "kv_0_2"), 0);
        QCOMPARE(mci->send(command), answer);
    }

    void aliasOpenedOnce()
    {
        QCOMPARE(open("0-2", "kv_0_2"), 0);
        QCOMPARE(open("0-2", "kv_0_2"), MciInterpreter::kAliasInUse);
        QCOMPARE(open("0-2", "KV_0_2"), MciInterpreter::kAliasInUse);
        QCOMPARE(mci->send("close kv_0_2"), 0);
        QCOMPARE(mci->send("play kv_0_2"), MciInterpreter::kUnknownAlias);
        QCOMPARE(open("0-2", "kv_0_2"), 0);
        QCOMPARE(mci->send("play kv_0_2"), 0);
    }

    // No stall: two clips played four times by a new interpreter cost at most a few times
    // what one clip played once costs an interpreter of its own (each makes its one
    // player), on the wall clock, as the media backend works on threads of its own.
    void playingIsHarmlessAndQuick()
    {
        Yardstick time("one clip played once by an interpreter of its own", kStallMultiple);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            {
                MciInterpreter one(true, moduleDir());
                QElapsedTimer elapsed;
                elapsed.start();
                QCOMPARE(one.send("open \"" + clip("0-2") + "\" type mpegvideo alias kv_one"), 0);
                QCOMPARE(one.send("play kv_one"), 0);
                time.wallYardstick(double(elapsed.nsecsElapsed()) / 1e6);
            }
            if (sample > 0)
                init();
            QElapsedTimer elapsed;
            elapsed.start();
            QCOMPARE(open("0-2", "kv_0_2"), 0);
            QCOMPARE(open("9-3", "kv_9_3"), 0);
            for (const QString alias : {"kv_0_2", "kv_0_2", "kv_9_3", "kv_0_2"}) {
                QCOMPARE(mci->send("seek " + alias + " to start"), 0);
                QCOMPARE(mci->send("play " + alias), 0);
            }
            time.work(double(elapsed.nsecsElapsed()) / 1e6);
        }
        QVERIFY2(time.holds(), time.figures());
        // Lets the media backend run, then leaves the interpreter while a clip may sound.
        QTest::qWait(300);
        QCOMPARE(mci->send("close kv_9_3"), 0);
        QCOMPARE(mci->send("seek kv_0_2 to start"), 0);
        QCOMPARE(mci->send("play kv_0_2"), 0);
        mci.reset();
        QTest::qWait(100);
    }
};

KORVANE_TEST(TestMciInterpreter)
#include "test_mci_interpreter.moc"
