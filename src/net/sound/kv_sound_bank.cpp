/*
 * Loads the built-in clips into the sound output one at a time and passes play requests on unless
 * muted. preload starts a helper object that queues one step per clip and deletes itself once it
 * has answered. The prepared flag and the mute count are shared by the whole process.
 */
#include "net/sound/kv_sound_bank.h"

#include "net/sound/kv_sound.h"
#include "net/sound/sound_out_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QObject>

namespace {

// One preparation: a clip per turn of the event loop, then the answer.
class SoundPreloadRun final : public QObject {
public:
    explicit SoundPreloadRun(QObject* parent) : QObject(parent) {}

    Pending<int> start()
    {
        next();
        return _done.pending();
    }

private:
    void next()
    {
        QMetaObject::invokeMethod(this, [this] { step(); }, Qt::QueuedConnection);
    }

    void step()
    {
        const QStringList& ids = KvSound::all();
        if (_index >= ids.size()) {
            _done.resolve(_ready);
            deleteLater();
            return;
        }
        // The index moves on before the clip is tried, so one that fails is skipped and is merely
        // missing from the answer.
        const QString& id = ids[_index++];
        QFile asset(QStringLiteral(":/assets/audio/") + id + QStringLiteral(".mp3"));
        if (asset.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = asset.readAll();
            if (asset.error() == QFileDevice::NoError && sound_out_io::kvSoundRegister(id, bytes))
                ++_ready;
        }
        next();
    }

    Promise<int> _done;
    qsizetype _index = 0;
    int _ready = 0;
};

}  // namespace

Pending<int> KvSoundBank::preload()
{
    if (_prepared || !sound_out_io::winOn())
        return Pending<int>::resolved(0);
    // Set before the run starts, so a second call during it answers 0 at once; while sound is off
    // it stays unset.
    _prepared = true;
    return (new SoundPreloadRun(QCoreApplication::instance()))->start();
}

void KvSoundBank::play(const QString& id)
{
    // A clip asked for while muted is dropped, not played later.
    if (_muteCount > 0)
        return;
    sound_out_io::kvSoundPlay(id);
}

int KvSoundBank::muteCount()
{
    return _muteCount;
}

void KvSoundBank::raiseMute()
{
    ++_muteCount;
}

void KvSoundBank::lowerMute()
{
    if (_muteCount > 0)
        --_muteCount;
}

void KvSoundBank::startOver()
{
    _prepared = false;
    _muteCount = 0;
    sound_out_io::startOver();
}
