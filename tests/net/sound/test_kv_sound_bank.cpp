/*
 * Runs the sound bank against a recorder that notes device commands instead of sounding them.
 * Preloading goes through the clip ids, copies each embedded asset into the sound folder, opens it
 * under its alias and counts the clips made ready; playing then sends commands only for a clip
 * that is ready and while nothing mutes the bank. The bank's state is static and shared between
 * calls, so tests that need a fresh program start call startOver before they preload again.
 */
#include "net/sound/kv_sound.h"
#include "net/sound/kv_sound_bank.h"
#include "net/sound/sound_out_io.h"
#include "support/await_outcome.h"
#include "support/sound_recorder.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

// Gives an empty array when the asset cannot be opened. The caller checks for that first, or an
// absent asset and an absent copy would compare as equal.
QByteArray soundBankAsset(const QString& id)
{
    QFile file(":/assets/audio/" + id + ".mp3");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray soundBankContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestKvSoundBank : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that init and cleanup can build and destroy it around each test method,
    // and so that one test can drop it early.
    std::unique_ptr<SoundRecorder> rec;

    QString clipPath(const QString& id) const { return QDir(rec->soundDir()).filePath(kvSoundFileName(id)); }

private slots:
    void init() { rec = std::make_unique<SoundRecorder>(); }
    void cleanup() { rec.reset(); }

    void preloadCopiesAndOpensEveryClip()
    {
        const Pending<int> done = KvSoundBank::preload();
        // It leaves the caller at once: nothing is copied before the event loop runs.
        QVERIFY(!done.isDone());
        QVERIFY(rec->commands.isEmpty());
        AWAIT_VALUE(ready, done);
        QCOMPARE(ready, 31);

        QStringList opens;
        for (const QString& id : KvSound::all()) {
            const QByteArray asset = soundBankAsset(id);
            QVERIFY2(!asset.isEmpty(), qPrintable(id));
            QCOMPARE(soundBankContent(clipPath(id)), asset);
            // The expected commands are gathered in the order of the id list, so the comparison
            // after the loop also proves that clips are opened in that order.
            opens << sound_out_io::kvMciOpenCommand(QDir::toNativeSeparators(clipPath(id)), kvMciAlias(id));
        }
        QCOMPARE(rec->commands, opens);
        QCOMPARE(QDir(rec->soundDir()).entryList(QDir::Files).size(), 31);

        rec->commands.clear();
        KvSoundBank::play("9-3");
        QCOMPARE(rec->commands, (QStringList{"seek kv_9_3 to start", "play kv_9_3"}));
    }

    void preloadRunsOnce()
    {
        AWAIT_VALUE(first, KvSoundBank::preload());
        QCOMPARE(first, 31);
        rec->commands.clear();
        AWAIT_VALUE(second, KvSoundBank::preload());
        // The count is of clips made ready by this call, not of clips ready in total, so a
        // repeated preload answers 0.
        QCOMPARE(second, 0);
        QVERIFY(rec->commands.isEmpty());
    }

    void nextStartRewritesOnlyWrongLengths()
    {
        AWAIT_VALUE(first, KvSoundBank::preload());
        QCOMPARE(first, 31);
        const QByteArray stone = soundBankAsset("0-2");
        // Other bytes of the same length: they survive the next start, which shows that a file on
        // disk is judged by its size and not by its content.
        QByteArray sameLength(stone.size(), 'x');
        {
            // The inner scope closes both files, which flushes what was written. Otherwise the
            // next preload could still see the old lengths.
            QFile same(clipPath("0-2"));
            QVERIFY(same.open(QIODevice::WriteOnly | QIODevice::Truncate));
            same.write(sameLength);
            QFile shorter(clipPath("0-1"));
            QVERIFY(shorter.open(QIODevice::WriteOnly | QIODevice::Truncate));
            shorter.write("cut short");
        }
        QVERIFY(QFile::remove(clipPath("6-9")));

        // The next run of the program.
        KvSoundBank::startOver();
        AWAIT_VALUE(second, KvSoundBank::preload());
        // A clip counts as ready even when its file was kept, so the answer is 31 again although
        // just two files had to be written.
        QCOMPARE(second, 31);
        QCOMPARE(soundBankContent(clipPath("0-2")), sameLength);
        QCOMPARE(soundBankContent(clipPath("0-1")), soundBankAsset("0-1"));
        QCOMPARE(soundBankContent(clipPath("6-9")), soundBankAsset("6-9"));
    }

    void clipBeforeItsPreparationIsSilent()
    {
        const Pending<int> done = KvSoundBank::preload();
        // The preload has only been queued at this point, so the clip has no open device yet. The
        // play is dropped and not made up for later.
        KvSoundBank::play("0-2");
        QVERIFY(rec->commands.isEmpty());
        AWAIT_VALUE(ready, done);
        QCOMPARE(ready, 31);
    }

    void silentWhileMuted()
    {
        rec->prepareAll();
        // Muting is a count, not a switch: two raises and one lower leave 1, which still silences
        // the clip.
        KvSoundBank::raiseMute();  // the recorder screen, opened twice
        KvSoundBank::raiseMute();
        KvSoundBank::play("0-2");
        KvSoundBank::lowerMute();  // closed once
        QCOMPARE(KvSoundBank::muteCount(), 1);
        KvSoundBank::play("0-2");
        QVERIFY(rec->commands.isEmpty());

        KvSoundBank::lowerMute();
        KvSoundBank::play("0-2");
        QCOMPARE(rec->clips(), QStringList{"0-2"});

        // The count stops at 0. If it went to -1, the next raise would bring it only to 0 and the
        // screen would not be muted.
        KvSoundBank::lowerMute();  // closed more often than opened
        QCOMPARE(KvSoundBank::muteCount(), 0);
        KvSoundBank::play("0-1");
        QCOMPARE(rec->clips(), (QStringList{"0-2", "0-1"}));
    }

    void offUnderTheTestRunner()
    {
        // The recorder goes first, so that its own teardown does not run after this test has put
        // its sandbox and output in place.
        rec.reset();
        StoreSandbox underTest;
        underTest.set("KORVANE_TEST_RUNNER", "1");
        KvSoundBank::startOver();
        QStringList sent;
        // The call hands back the output it replaces, which is put back below. The new one refers
        // to a local list and must not stay installed after this method.
        const sound_out_io::MciSend before = sound_out_io::setMciSend([&sent](const QString& c) {
            sent << c;
            return 0;
        });
        AWAIT_VALUE(ready, KvSoundBank::preload());
        QVERIFY(!sound_out_io::kvSoundRegister("0-2", "stone"));
        KvSoundBank::play("0-2");
        sound_out_io::setMciSend(before);
        KvSoundBank::startOver();
        QCOMPARE(ready, 0);
        QVERIFY(sent.isEmpty());
        // Beyond sending no command, the bank must not even create the store folder.
        QVERIFY(!QFileInfo::exists(underTest.storeDir()));
    }
};

KORVANE_TEST(TestKvSoundBank)
#include "test_kv_sound_bank.moc"
