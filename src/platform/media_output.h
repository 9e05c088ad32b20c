#pragma once

#include <QString>
#include <QtPlugin>

#include <memory>

// The media player behind the sound output. It lives in a module of its own that links Qt
// Multimedia (korvane_media_output, beside the program), loaded at the first clip: the
// media libraries and the sound system then cost the start-up nothing.
class MediaOutput {
public:
    virtual ~MediaOutput() = default;
    // Whether the system has an audio output at all.
    virtual bool audible() = 0;
    // The file played from now on; an empty path lets go of the one held.
    virtual void setSource(const QString& path) = 0;
    // Plays the file from where it stands.
    virtual void play() = 0;
    // Stops the file and rewinds it.
    virtual void stop() = 0;
};

// What the module hands out: a player at no volume when `muted` (tests).
class MediaOutputMaker {
public:
    virtual ~MediaOutputMaker() = default;
    virtual std::unique_ptr<MediaOutput> make(bool muted) = 0;
};

#define KORVANE_MEDIA_OUTPUT_IID "jp.korvane.MediaOutputMaker/1"
Q_DECLARE_INTERFACE(MediaOutputMaker, KORVANE_MEDIA_OUTPUT_IID)
