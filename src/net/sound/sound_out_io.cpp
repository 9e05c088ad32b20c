/*
 * Copies clips into files and drives them through command strings handed to the installed sender.
 * Registering writes a clip's file and records its path, opening gives it an alias, and seek and
 * play make it heard; kvSoundPlay opens a clip that is not open yet. The steps share one state for
 * the whole process, whose failure counts put an end to retries of a broken clip.
 */
#include "net/sound/sound_out_io.h"

#include "net/sound/kv_sound.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/flushed_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace sound_out_io {
namespace {

// Opens and plays that failed this often are not tried again in the run.
constexpr int kOpenTries = 3;
constexpr int kReopenTries = 3;

// What the output keeps for the whole run.
struct OutState {
    MciSend send;
    std::optional<bool> winOn;
    QHash<QString, QString> files;  // clip id -> its file, once registered
    QSet<QString> opened;           // clip ids open under their alias
    QHash<QString, int> failed;     // clip id -> failed opens
    QHash<QString, int> reopened;   // clip id -> reopens after a failed play
};

OutState& out()
{
    static OutState state;
    return state;
}

bool mci(const QString& command)
{
    // Without a sender every command fails, and openOnce counts that as a failed open, so the
    // sender has to be installed before clips are registered.
    if (!out().send)
        return false;
    // An exception from the sender becomes a plain failure and goes no further.
    try {
        return out().send(command) == 0;
    } catch (...) {
        return false;
    }
}

QString closeCommand(const QString& alias)
{
    return QStringLiteral("close ") + alias;
}

std::optional<QString> soundDir()
{
    const std::optional<QString> store = desktop_store_3093::desktopStoreDir();
    if (!store)
        return std::nullopt;
    return QDir(*store).filePath(QStringLiteral("sound"));
}

bool openOnce(const QString& id)
{
    OutState& s = out();
    if (s.opened.contains(id))
        return true;
    const auto file = s.files.constFind(id);
    // An unregistered id fails without being counted, so it can still be opened once it is
    // registered.
    if (s.failed.value(id) >= kOpenTries || file == s.files.cend())
        return false;
    if (mci(kvMciOpenCommand(*file, kvMciAlias(id)))) {
        s.opened.insert(id);
        return true;
    }
    ++s.failed[id];
    return false;
}

// Sends seek and play; the play's answer counts.
bool seekAndPlay(const QString& id)
{
    const QStringList commands = kvMciPlayCommands(kvMciAlias(id));
    mci(commands[0]);
    return mci(commands[1]);
}

bool writeClip(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && flushed_write::writeAll(file, bytes);
}

}  // namespace

MciSend setMciSend(MciSend send)
{
    MciSend previous = std::move(out().send);
    out().send = std::move(send);
    return previous;
}

bool winOn()
{
    std::optional<bool>& on = out().winOn;
    if (!on)
        on = desktop_store_3093::desktopRealWindows();
    return *on;
}

QString kvMciOpenCommand(const QString& path, const QString& alias)
{
    // The quotes keep a path with spaces in one piece.
    return QStringLiteral("open \"") + path + QStringLiteral("\" type mpegvideo alias ") + alias;
}

QStringList kvMciPlayCommands(const QString& alias)
{
    return {QStringLiteral("seek ") + alias + QStringLiteral(" to start"), QStringLiteral("play ") + alias};
}

bool kvSoundRegister(const QString& id, const QByteArray& bytes)
{
    if (!winOn() || out().files.contains(id))
        return false;
    const std::optional<QString> dir = soundDir();
    if (!dir || !QDir().mkpath(*dir))
        return false;
    const QString path = QDir::toNativeSeparators(QDir(*dir).filePath(kvSoundFileName(id)));
    const QFileInfo existing(path);
    const bool reusable = existing.isFile() && existing.size() == bytes.size();
    if (!reusable && !writeClip(path, bytes))
        return false;
    // Recorded only once the file is in place, so a clip whose write failed can be registered
    // again; openOnce reads the path from here.
    out().files.insert(id, path);
    openOnce(id);
    return true;
}

void kvSoundPlay(const QString& id)
{
    if (!winOn() || !openOnce(id) || seekAndPlay(id))
        return;
    OutState& s = out();
    if (s.reopened.value(id) >= kReopenTries)
        return;
    // The alias is closed first because the same one is opened again. This happens at most three
    // times per clip in a run; plays that succeed in between do not reset the count.
    ++s.reopened[id];
    mci(closeCommand(kvMciAlias(id)));
    s.opened.remove(id);
    if (openOnce(id))
        seekAndPlay(id);
}

void startOver()
{
    // The sender stays installed; only what the run has learned is cleared.
    OutState& s = out();
    s.winOn.reset();
    s.files.clear();
    s.opened.clear();
    s.failed.clear();
    s.reopened.clear();
}

}  // namespace sound_out_io
