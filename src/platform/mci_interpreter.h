#pragma once

#include <QHash>
#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Carries out the sound output's multimedia command strings with Qt Multimedia, where the
// system has no such command interface:
//   open "<path>" type mpegvideo alias <alias>   the file must exist; an alias is opened once
//   seek <alias> to start                         stops the clip and rewinds it
//   play <alias>                                  plays it from where it stands
//   close <alias>
// Each answers 0 when it succeeded, else an error number, as the system's call does.
// One player serves every clip, so a clip cuts the one still sounding (the system
// would let different clips sound together). The player is made at the first play that
// can be heard: making one holds the thread for about 0.1 s. On a machine without an
// audio output nothing is played and no player is made.
class MciInterpreter {
public:
    // `muted`: the player runs at no volume (tests).
    explicit MciInterpreter(bool muted = false);
    ~MciInterpreter();
    MciInterpreter(const MciInterpreter&) = delete;
    MciInterpreter& operator=(const MciInterpreter&) = delete;

    int send(const QString& command);

    // Error numbers of the answers.
    static constexpr int kUnknownCommand = 1;
    static constexpr int kUnknownAlias = 2;
    static constexpr int kAliasInUse = 3;
    static constexpr int kNoFile = 4;

private:
    int open(const QString& path, const QString& alias);
    int seek(const QString& alias);
    int play(const QString& alias);
    int close(const QString& alias);
    QMediaPlayer* player();

    bool _muted;
    QHash<QString, QString> _files;  // alias (lower case) -> file path
    QString _loaded;                 // alias whose file the player holds
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};
