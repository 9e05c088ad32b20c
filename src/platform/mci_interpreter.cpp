/*
 * Parses a command string, keeps a table of opened aliases and drives a single media player for
 * them. send() matches the command against three patterns and passes the lower-case alias to open,
 * seek, play or close. An alias must be opened before the other three accept it. Only play fetches
 * the player, through output(); seek and close touch it just when it already exists, and _loaded
 * tells them whose file it holds.
 */
#include "platform/mci_interpreter.h"

#include "platform/media_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QRegularExpression>

#include <utility>

namespace {

// Keywords are matched without regard to case, as the system does; so are aliases.
constexpr auto kMciCaseFree = QRegularExpression::CaseInsensitiveOption;
// The path may contain spaces but no quotation mark, the alias no white space; further words after
// the alias make the match fail.
const QRegularExpression kMciOpenPattern(QStringLiteral("^open \"([^\"]+)\" type mpegvideo alias (\\S+)$"),
                                         kMciCaseFree);
const QRegularExpression kMciSeekPattern(QStringLiteral("^seek (\\S+) to start$"), kMciCaseFree);
const QRegularExpression kMciAliasPattern(QStringLiteral("^(play|close) (\\S+)$"), kMciCaseFree);

}  // namespace

MciInterpreter::MciInterpreter(bool muted, QString moduleDir) : _muted(muted), _moduleDir(std::move(moduleDir)) {}

MciInterpreter::~MciInterpreter() = default;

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
    if (_output && _loaded == alias)
        _output->stop();
    return 0;
}

int MciInterpreter::play(const QString& alias)
{
    const auto file = _files.constFind(alias);
    if (file == _files.cend())
        return kUnknownAlias;
    // Nothing can be heard: spare the player and the sound system.
    MediaOutput* out = output();
    // Answering 0 keeps a silent machine from looking like an error; _loaded stays as it was,
    // since no file was handed over.
    if (!out || !out->audible())
        return 0;
    if (_loaded != alias) {
        out->setSource(*file);
        _loaded = alias;
    }
    out->play();
    return 0;
}

int MciInterpreter::close(const QString& alias)
{
    if (!_files.remove(alias))
        return kUnknownAlias;
    if (_output && _loaded == alias) {
        // Letting go of the file and clearing _loaded means that the same alias, opened again with
        // another file, is not taken for already loaded.
        _output->setSource(QString());
        _loaded.clear();
    }
    return 0;
}

MediaOutput* MciInterpreter::output()
{
    if (!_moduleTried) {
        // Set before the attempt, so a failed load is not tried again and later calls get null.
        _moduleTried = true;
        const QDir dir(_moduleDir.isEmpty() ? QCoreApplication::applicationDirPath() : _moduleDir);
        // The loader adds the system's prefix and suffix to the name; the module stays
        // loaded for the rest of the process.
        QPluginLoader module(dir.filePath(QStringLiteral("korvane_media_output")));
        if (auto* maker = qobject_cast<MediaOutputMaker*>(module.instance()))
            _output = maker->make(_muted);
    }
    return _output.get();
}
