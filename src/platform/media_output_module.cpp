// The module that links Qt Multimedia: one QMediaPlayer on one QAudioOutput, both made at
// the first clip that can be heard (making them holds the thread for about 0.1 s).

#include "platform/media_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

namespace {

class QtMediaOutput final : public MediaOutput {
public:
    explicit QtMediaOutput(bool muted) : _muted(muted) {}
    ~QtMediaOutput() override
    {
        if (_player)
            _player->stop();
        // The player uses the output: it goes first.
        _player.reset();
        _output.reset();
    }

    bool audible() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    void setSource(const QString& path) override
    {
        if (path.isEmpty()) {
            if (_player) {
                _player->stop();
                _player->setSource(QUrl());
            }
            return;
        }
        player()->setSource(QUrl::fromLocalFile(path));
    }
    void play() override { player()->play(); }
    void stop() override
    {
        if (_player)
            _player->stop();  // stopping rewinds
    }

private:
    QMediaPlayer* player()
    {
        if (!_player) {
            _output = std::make_unique<QAudioOutput>();
            _output->setMuted(_muted);
            _player = std::make_unique<QMediaPlayer>();
            _player->setAudioOutput(_output.get());
        }
        return _player.get();
    }

    bool _muted;
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};

}  // namespace

class MediaOutputModule : public QObject, public MediaOutputMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KORVANE_MEDIA_OUTPUT_IID)
    Q_INTERFACES(MediaOutputMaker)

public:
    std::unique_ptr<MediaOutput> make(bool muted) override { return std::make_unique<QtMediaOutput>(muted); }
};

#include "media_output_module.moc"
