#pragma once

#include <QHash>
#include <QString>

#include <memory>

class MediaOutput;

// Carries out the sound output's multimedia command strings with Qt Multimedia, where the
// system has no such command interface:
//   open "<path>" type mpegvideo alias <alias>   the file must exist; an alias is opened once
//   seek <alias> to start                         stops the clip and rewinds it
//   play <alias>                                  plays it from where it stands
//   close <alias>
// Each answers 0 when it succeeded, else an error number, as the system's call does.
// One player serves every clip, so a clip cuts the one still sounding (the system
// would let different clips sound together). The player's module (media_output.h) is
// loaded at the first play and the player made at the first play that can be heard. On a
// machine without an audio output, or without the module, nothing is played.
class MciInterpreter {
public:
    // `muted`: the player runs at no volume (tests). `moduleDir`: where the player's
    // module lies; the program's own folder when empty.
    explicit MciInterpreter(bool muted = false, QString moduleDir = {});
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
    MediaOutput* output();

    bool _muted;
    QString _moduleDir;
    QHash<QString, QString> _files;  // alias (lower case) -> file path
    QString _loaded;                 // alias whose file the player holds
    bool _moduleTried = false;
    std::unique_ptr<MediaOutput> _output;
};
