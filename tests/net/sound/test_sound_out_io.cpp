/*
 * Checks the layer that writes clip files and speaks to the Windows MCI device through text
 * commands. Registering a clip puts its bytes on disk and sends an open; playing sends a seek and
 * a play, and on failure may open the clip anew. A replaceable send function stands between this
 * layer and the device: the recorder notes the commands and lets a test choose the answer, where 0
 * is success and other values are failure. The retry tests rest on a clip's failures being counted
 * across register and play calls.
 */
#include "net/sound/kv_sound.h"
#include "net/sound/kv_sound_bank.h"
#include "net/sound/sound_out_io.h"
#include "support/sound_recorder.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

QByteArray soundOutIoContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first, since opening a file for writing does not. The file closes on return,
// so the length is on disk before the code under test looks at it.
bool soundOutIoWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

class TestSoundOutIo : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SoundRecorder> rec;

    // Native separators matter here because the path is compared as part of a command text, not
    // just used to open a file.
    QString clipPath(const QString& id) const
    {
        return QDir::toNativeSeparators(QDir(rec->soundDir()).filePath(kvSoundFileName(id)));
    }
    // Spelled out by hand and not built with kvMciOpenCommand, so a change to the command's form
    // shows up as a failure.
    QString openCommand(const QString& id) const
    {
        return "open \"" + clipPath(id) + "\" type mpegvideo alias " + kvMciAlias(id);
    }

private slots:
    void init() { rec = std::make_unique<SoundRecorder>(); }
    void cleanup() { rec.reset(); }

    void commandTexts()
    {
        // The quotes keep a path with a blank, as in "a b", together as one argument of the
        // command.
        QCOMPARE(sound_out_io::kvMciOpenCommand("C:\\Users\\a b\\sound\\1-600.mp3", "kv_1_600"),
                 QStringLiteral("open \"C:\\Users\\a b\\sound\\1-600.mp3\" type mpegvideo alias kv_1_600"));
        QCOMPARE(sound_out_io::kvMciPlayCommands("kv_9_3"),
                 (QStringList{"seek kv_9_3 to start", "play kv_9_3"}));
    }

    void firstAndRepeatedPlay()
    {
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        QCOMPARE(rec->commands, QStringList{openCommand("0-2")});
        QCOMPARE(soundOutIoContent(clipPath("0-2")), QByteArray("stone"));

        sound_out_io::kvSoundPlay("0-2");
        // The second play sends a seek again but no open. A device that has played to its end
        // stays there, so without the seek the repeat would be silent.
        sound_out_io::kvSoundPlay("0-2");
        QCOMPARE(rec->commands, (QStringList{openCommand("0-2"), "seek kv_0_2 to start", "play kv_0_2",
                                             "seek kv_0_2 to start", "play kv_0_2"}));
    }

    void registeredOnce()
    {
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        // A repeated registration answers false and leaves things as they were: no second open,
        // and the first bytes stay in the file.
        QVERIFY(!sound_out_io::kvSoundRegister("0-2", "other bytes"));
        QCOMPARE(rec->commands.size(), 1);
        QCOMPARE(soundOutIoContent(clipPath("0-2")), QByteArray("stone"));
    }

    void unregisteredClipIsSilent()
    {
        sound_out_io::kvSoundPlay("0-2");
        QVERIFY(rec->commands.isEmpty());
    }

    void fileOfTheSameLengthIsKept()
    {
        // "STONE" and "stone" are both five bytes, so the old file is kept. The other old file has
        // 17 bytes against the five of "offer" and is replaced. Both clips are opened either way.
        QVERIFY(soundOutIoWrite(clipPath("0-2"), "STONE"));
        QVERIFY(soundOutIoWrite(clipPath("0-1"), "a longer old clip"));
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        QVERIFY(sound_out_io::kvSoundRegister("0-1", "offer"));
        QCOMPARE(soundOutIoContent(clipPath("0-2")), QByteArray("STONE"));
        QCOMPARE(soundOutIoContent(clipPath("0-1")), QByteArray("offer"));
        QCOMPARE(rec->commands, (QStringList{openCommand("0-2"), openCommand("0-1")}));
    }

    void idOfOtherCharacters()
    {
        QVERIFY(sound_out_io::kvSoundRegister("a b", "x"));
        QVERIFY(QFileInfo::exists(QDir(rec->soundDir()).filePath("a_b.mp3")));
        sound_out_io::kvSoundPlay("a b");
        QCOMPARE(rec->commands.last(), QStringLiteral("play kv_a_b"));
    }

    void unwritableFileIsNotRegistered()
    {
        // A folder where the clip's file belongs.
        QVERIFY(QDir().mkpath(clipPath("0-2")));
        QVERIFY(!sound_out_io::kvSoundRegister("0-2", "stone"));
        sound_out_io::kvSoundPlay("0-2");
        QVERIFY(rec->commands.isEmpty());
    }

    void failedOpenIsTriedThreeTimes()
    {
        int opens = 0;
        // Fails the opens and lets other commands through, while counting how many opens are
        // tried.
        rec->answer = [&opens](const QString& command) {
            if (!command.startsWith("open "))
                return 0;
            ++opens;
            return 263;
        };
        // Registration answers true although the open failed: the file is in place, and a later
        // play may still open it. Only a file that cannot be written makes it false.
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        for (int i = 0; i < 4; ++i)
            sound_out_io::kvSoundPlay("0-2");
        // The open at registration and two plays' opens; then the clip stays silent.
        QCOMPARE(opens, 3);
        QCOMPARE(rec->commands, QStringList(3, openCommand("0-2")));
    }

    void openThatSucceedsLateSounds()
    {
        int opens = 0;
        // The counter moves only for open commands, because && stops at the first false operand.
        // Opens 1 and 2 answer 263 and the third answers 0.
        rec->answer = [&opens](const QString& command) { return command.startsWith("open ") && ++opens < 3 ? 263 : 0; };
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        sound_out_io::kvSoundPlay("0-2");
        sound_out_io::kvSoundPlay("0-2");
        // One clip, not two: the first play met a failed open and was dropped, not kept for later.
        QCOMPARE(rec->clips(), QStringList{"0-2"});
    }

    void failedPlayReopensThreeTimesInARun()
    {
        // Opens and seeks succeed and only the play fails, which leads to the close and reopen
        // path instead of the failed-open path.
        rec->answer = [](const QString& command) { return command.startsWith("play ") ? 1 : 0; };
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        rec->commands.clear();
        sound_out_io::kvSoundPlay("0-2");
        QCOMPARE(rec->commands, (QStringList{"seek kv_0_2 to start", "play kv_0_2", "close kv_0_2", openCommand("0-2"),
                                             "seek kv_0_2 to start", "play kv_0_2"}));
        // These two plays use up the second and third reopen. The fourth play, recorded on its own
        // below, fails as before but sends no close and no open.
        sound_out_io::kvSoundPlay("0-2");
        sound_out_io::kvSoundPlay("0-2");
        rec->commands.clear();
        sound_out_io::kvSoundPlay("0-2");
        QCOMPARE(rec->commands, (QStringList{"seek kv_0_2 to start", "play kv_0_2"}));
    }

    void reopenThatFailsStopsThere()
    {
        int opens = 0;
        rec->answer = [&opens](const QString& command) {
            // The first open, at registration, succeeds; from the second on they fail. The play
            // therefore gets as far as its reopen and ends there, without another seek or play.
            if (command.startsWith("open "))
                return ++opens > 1 ? 1 : 0;
            return command.startsWith("play ") ? 1 : 0;
        };
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        rec->commands.clear();
        sound_out_io::kvSoundPlay("0-2");
        QCOMPARE(rec->commands,
                 (QStringList{"seek kv_0_2 to start", "play kv_0_2", "close kv_0_2", openCommand("0-2")}));
    }

    void withoutOutputAllIsSilent()
    {
        // An empty function means there is no output, and an open then counts as failed. The
        // recorder is handed back here and reinstalled before the last play, so it sees only the
        // third open.
        const sound_out_io::MciSend recorder = sound_out_io::setMciSend({});
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        sound_out_io::kvSoundPlay("0-2");
        sound_out_io::setMciSend(recorder);
        // The open failed once at registration and once at the play; the third try sounds.
        sound_out_io::kvSoundPlay("0-2");
        QCOMPARE(rec->commands, (QStringList{openCommand("0-2"), "seek kv_0_2 to start", "play kv_0_2"}));
    }

    void throwingOutputIsSilent()
    {
        // An exception from the output is treated like a failing answer and does not reach the
        // caller. The explicit return type is needed because the body has no return to deduce int
        // from.
        rec->answer = [](const QString&) -> int { throw std::runtime_error("device gone"); };
        QVERIFY(sound_out_io::kvSoundRegister("0-2", "stone"));
        sound_out_io::kvSoundPlay("0-2");
        QCOMPARE(rec->commands.size(), 2);  // two failed opens
    }
};

KORVANE_TEST(TestSoundOutIo)
#include "test_sound_out_io.moc"
