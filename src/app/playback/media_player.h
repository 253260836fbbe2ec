#pragma once
// What the playback engine needs of a media engine, and no more: open one address (with
// request headers, a start position and whether to start playing), play, pause, stop,
// seek, volume and the audio filter, and the events of position, duration, the end of the
// track and failures. The program plays through libmpv (MpvPlayer); tests of the engine's
// rules put a fake behind this interface.

#include "sources/http_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

// Why a song could not be played, as far as the user can act on it.
enum class PlayFailure { unknown, noAudioOutput, fileNotFound, serverRefused, unsupportedFormat };

// The reason behind an error text of the player (`openFailed`) or of the engine's own
// checks ("File not found").
PlayFailure playFailureOf(const QString& error);

class MediaPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Replaces whatever is open by `address` (a file path or an http(s) URL) and awaits
    // until the engine has taken it. `headers` go with every request for that address
    // only; `start` is where playback begins (none: the beginning); `play` false opens it
    // paused. False when the engine refused the request; a file that turns out to be
    // unplayable is reported later by `openFailed`.
    virtual QCoro::Task<bool> open(QString address, HttpHeaders headers, std::optional<std::chrono::milliseconds> start,
                                   bool play) = 0;
    // Plays; after a reported end of the track it starts again from the beginning. A track
    // that stands at its end without a report (paused there, or opened there) reports its
    // end now (`completed`, after this returns), since nothing more of it can sound.
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    // Closes the address; position and duration read 0 afterwards.
    virtual QCoro::Task<> stop() = 0;
    // Jumps to `position` of the open track and withdraws a reported end of the track.
    virtual QCoro::Task<> seek(std::chrono::milliseconds position) = 0;
    // 0 to 100.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    // The audio filter chain in the engine's own syntax ("" removes every filter). False
    // when the engine rejected it.
    virtual QCoro::Task<bool> setAudioFilter(QString filter) = 0;

    // Ends the engine at once (at exit): the sound stops and its threads end. Every
    // request afterwards does nothing.
    virtual void shutdown() = 0;

    // The last position and duration the engine reported (0 when nothing is open).
    virtual std::chrono::microseconds position() const = 0;
    virtual std::chrono::microseconds duration() const = 0;

signals:
    // Each differs from the one before.
    void positionChanged(std::chrono::microseconds position);
    void durationChanged(std::chrono::microseconds duration);
    // The open track reached its end while the player was told to play, or was told to
    // play while standing at its end.
    void completed();
    // The open address was loaded and can play.
    void fileLoaded();
    // The open address could not be played (missing, unsupported, the stream failed).
    void openFailed(const QString& error);
    // An error message of the engine, for the log.
    void errorMessage(const QString& message);
};

}  // namespace vestrel
