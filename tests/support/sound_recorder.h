#pragma once

#include "net/sound/kv_sound.h"
#include "net/sound/kv_sound_bank.h"
#include "net/sound/sound_out_io.h"
#include "support/store_sandbox.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// For as long as it lives, sound is on (its store folder a temporary one) and every
// multimedia command string goes to the recorder instead of the system. It answers 0
// unless `answer` says otherwise. Sound starts over on both ends, so a test begins with no
// clip prepared, nothing muted, and leaves none behind.
class SoundRecorder {
public:
    SoundRecorder()
    {
        KvSoundBank::startOver();
        _previous = sound_out_io::setMciSend([this](const QString& command) {
            commands << command;
            return answer ? answer(command) : 0;
        });
    }
    ~SoundRecorder()
    {
        sound_out_io::setMciSend(std::move(_previous));
        KvSoundBank::startOver();
    }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // Every command sent, in order.
    QStringList commands;
    // The answer to each command; empty answers 0.
    std::function<int(const QString& command)> answer;

    // Makes every clip playable at once (files of a few bytes), as the preparation at
    // start-up does, and forgets the commands that sent.
    void prepareAll()
    {
        for (const QString& id : KvSound::all())
            sound_out_io::kvSoundRegister(id, id.toUtf8());
        commands.clear();
    }

    // The ids of the clips played, in order, read from the play commands.
    QStringList clips() const
    {
        QHash<QString, QString> idOfAlias;
        for (const QString& id : KvSound::all())
            idOfAlias.insert(kvMciAlias(id), id);
        QStringList played;
        for (const QString& command : commands)
            if (command.startsWith(QStringLiteral("play ")))
                played << idOfAlias.value(command.mid(5), command.mid(5));
        return played;
    }

    QString soundDir() const { return QDir(sandbox.storeDir()).filePath(QStringLiteral("sound")); }

    const StoreSandbox sandbox;

private:
    sound_out_io::MciSend _previous;
};
