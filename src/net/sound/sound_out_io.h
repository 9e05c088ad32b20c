#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The sound output: every clip is a file in the store folder's "sound" folder, opened once
// under an alias of its own and played by the multimedia command strings
// (open "<path>" type mpegvideo alias <alias>, seek <alias> to start, play <alias>,
// close <alias>). The platform installs what carries the commands out; without it, and
// under the test runner, every clip is silent. A failure anywhere is silence, never an
// error.
namespace sound_out_io {

// Carries out one command string and answers as the system's multimedia command call
// does: 0 when it succeeded, else an error number.
using MciSend = std::function<int(const QString& command)>;

// Installs the output (an empty one removes it); answers the one it replaces.
MciSend setMciSend(MciSend send);

// Whether sound is on in this run: decided once, off under the test runner.
bool winOn();

QString kvMciOpenCommand(const QString& path, const QString& alias);
// The seek and the play command, in this order.
QStringList kvMciPlayCommands(const QString& alias);

// Makes a clip playable: writes `bytes` into its file unless a file of that length is
// there, and opens it. True when the clip's file is in place (its open may still have
// failed). Only while sound is on, once per id.
bool kvSoundRegister(const QString& id, const QByteArray& bytes);

// Plays a clip from its start; a clip that is not registered, or fails, is silent.
void kvSoundPlay(const QString& id);

// Forgets the registered clips, their failure counts and the on/off decision, as at the
// start of a run (tests start from here).
void startOver();

}  // namespace sound_out_io
