#include "platform/mci_interpreter.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Keywords are matched without regard to case, as the system does; so are aliases.
constexpr auto kMciCaseFree = QRegularExpression::CaseInsensitiveOption;
const QRegularExpression kMciOpenPattern(QStringLiteral("^open \"([^\"]+)\" type mpegvideo alias (\\S+)$"),
                                         kMciCaseFree);
const QRegularExpression kMciSeekPattern(QStringLiteral("^seek (\\S+) to start$"), kMciCaseFree);
const QRegularExpression kMciAliasPattern(QStringLiteral("^(play|close) (\\S+)$"), kMciCaseFree);

}  // namespace

MciInterpreter::MciInterpreter(bool muted) : _muted(muted) {}

MciInterpreter::~MciInterpreter()
{
    if (_player)
        _player->stop();
    // The player uses the output: it goes first.
    _player.reset();
    _output.reset();
}

int MciInterpreter::send(const QString& command)
{
    if (const QRegularExpressionMatch m = kMciOpenPattern.match(command); m.hasMatch())
        return open(m.captured(1), m.captured(2).toLower());
    if (const QRegularExpressionMatch m = kMciSeekPattern.match(command); m.hasMatch())
        return seek(m.captured(1).toLower());
    if (const QRegularExpressionMatch m = kMciAliasPattern.match(command); m.hasMatch()) {
        const QString alias = m.captured(2).toLower();
        return m.captured(1).compare(QStringLiteral("play"), Qt::CaseInsensitive) == 0 ? play(alias) : close(alias);
    }
    return kUnknownCommand;
}

int MciInterpreter::open(const QString& path, const QString& alias)
{
    if (_files.contains(alias))
        return kAliasInUse;
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return kNoFile;
    _files.insert(alias, file.absoluteFilePath());
    return 0;
}

int MciInterpreter::seek(const QString& alias)
{
    if (!_files.contains(alias))
        return kUnknownAlias;
    if (_player && _loaded == alias)
        _player->stop();  // stopping rewinds
    return 0;
}

int MciInterpreter::play(const QString& alias)
{
    const auto file = _files.constFind(alias);
    if (file == _files.cend())
        return kUnknownAlias;
    // Nothing can be heard: spare the player and the sound system.
    if (QMediaDevices::audioOutputs().isEmpty())
        return 0;
    QMediaPlayer* p = player();
    if (_loaded != alias) {
        p->setSource(QUrl::fromLocalFile(*file));
        _loaded = alias;
    }
    p->play();
    return 0;
}

int MciInterpreter::close(const QString& alias)
{
    if (!_files.remove(alias))
        return kUnknownAlias;
    if (_player && _loaded == alias) {
        _player->stop();
        _player->setSource(QUrl());
        _loaded.clear();
    }
    return 0;
}

QMediaPlayer* MciInterpreter::player()
{
    if (!_player) {
        _output = std::make_unique<QAudioOutput>();
        _output->setMuted(_muted);
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
    }
    return _player.get();
}
