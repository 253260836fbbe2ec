/*
 * Plays a queue of songs through one MediaPlayer and republishes its position, song and state as
 * notifiers and signals. Skips and choices from the queue set currentIndex and then call load,
 * which books the listening time of the song left, publishes the new one and opens it through
 * _open. Loading suspends several times, so _loadGeneration marks the newest load and an older one
 * gives up when it resumes. isPlayingNotifier holds the wish to play, which a load carries over to
 * the next song.
 */
#include "playback/my_audio_handler.h"

#include "collections/history.h"
#include "collections/loader.h"
#include "core/app_globals.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "library/library.h"
#include "lyrics/lyrics_loader.h"
#include "playback/mpv_player.h"
#include "playback/playback_hooks.h"
#include "settings/client_factories.h"
#include "settings/playback_settings.h"
#include "sources/redirect_check.h"
#include "sources/stream_client.h"

#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QFile>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace vestrel {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

MyAudioHandler::MyAudioHandler(std::unique_ptr<MediaPlayer> player, QObject* parent)
    : QObject(parent), _player(std::move(player)) {
    m_queueModel.setSource([this]() -> const SongList& { return playQueue; }, &playQueueNotifier);

    connect(_player.get(), &MediaPlayer::errorMessage, this,
            [](const QString& message) { logger().output(QStringLiteral("player error:") + message); });
    connect(_player.get(), &MediaPlayer::completed, this, [this] { _onCompleted(); });
    connect(_player.get(), &MediaPlayer::positionChanged, this, &MyAudioHandler::_onPosition);
    connect(_player.get(), &MediaPlayer::durationChanged, this, &MyAudioHandler::durationChanged);
    // A file that loads ends the run, so _failuresInRow counts only failures with no loaded file
    // between them.
    connect(_player.get(), &MediaPlayer::fileLoaded, this, [this] { _failuresInRow = 0; });
    connect(_player.get(), &MediaPlayer::openFailed, this, [this](const QString& error) {
        // A failure that arrives while another song loads belongs to the song left.
        if (!isTrackLoading && currentSongNotifier.value())
            _reportFailure(currentSongNotifier.value(), error);
    });

    // A pending pause was meant for the song that was current, so a change of song drops it.
    currentSongNotifier.listen(this, [this] {
        pauseAfterCurrentPending = false;
        if (const auto& changed = playbackHooks().currentSongChanged)
            changed(currentSongNotifier.value());
        emit currentSongChanged();
    });
    isPlayingNotifier.listen(this, [this] { emit playingChanged(); });
    playModeNotifier.listen(this, [this] { emit playModeChanged(); });
    volumeNotifier.listen(this, [this] { emit volumeChanged(); });
    // The lyric line stops replacing the title: the song is published with its own.
    controlCenterLyricsNotifier().listen(this, [this] {
        if (!controlCenterLyricsNotifier().value() && currentSongNotifier.value())
            updateServiceMediaItem(currentSongNotifier.value());
    });

    connect(&equalizer, &Equalizer::applyRequested, this, [this] { applyEqualizer(); });
    connect(&_positionTimer, &QTimer::timeout, this, [this] { _writePosition(getPosition()); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MyAudioHandler::flushStateFiles);
}

MyAudioHandler::~MyAudioHandler() = default;

// The static local makes the registration run once, however often this is called. C++ ownership
// keeps the QML engine from deleting the handler, which the rest of the program goes on using.
void MyAudioHandler::registerQmlType() {
    static const bool registered = [] {
        qmlRegisterSingletonType<MyAudioHandler>("Vestrel", 1, 0, "AudioHandler", [](QQmlEngine*, QJSEngine*) {
            QObject* handler = &audioHandler();
            QQmlEngine::setObjectOwnership(handler, QQmlEngine::CppOwnership);
            return handler;
        });
        return true;
    }();
    Q_UNUSED(registered);
}

// ---------------------------------------------------------------------------------------
// Transport

QCoro::Task<> MyAudioHandler::play() {
    if (playQueue.isEmpty())
        co_return;
    // Not awaited: a QCoro task runs at once up to its first suspension, so the request goes out
    // here and the new state is published without waiting for the engine's answer.
    _player->play();
    updateIsPlaying(true);
    updatePlaybackState();
    _startPositionTimer();
}

QCoro::Task<> MyAudioHandler::pause() {
    _player->pause();
    updateIsPlaying(false);
    updatePlaybackState();
    // With the timer stopped nothing saves the position periodically, so the place of the pause is
    // written once here.
    _positionTimer.stop();
    _writePosition(getPosition());
    co_return;
}

QCoro::Task<> MyAudioHandler::stop() {
    _player->stop();
    updateIsPlaying(false);
    updatePlaybackState(std::nullopt, true);
    _positionTimer.stop();
    _writePosition(milliseconds(0));
    co_return;
}

QCoro::Task<> MyAudioHandler::seek(milliseconds position) {
    // The target is published before the player has confirmed it, so a display can jump at once.
    // The position saved at the end is the one the player reports after the delay, not the target.
    updatePlaybackState(position);
    emit seekPublished(position);
    co_await _player->seek(position);
    co_await QCoro::sleepFor(lyricRefreshDelay);
    updateLyricsNotifier.setValue(updateLyricsNotifier.value() + 1);
    _writePosition(getPosition());
}

void MyAudioHandler::togglePlay() {
    if (playQueue.isEmpty())
        return;
    if (isPlayingNotifier.value())
        pause();
    else
        play();
}

// Logarithmic curve from 0..1 to the player's 0..100: 0 gives 0, 0.5 gives 100 * log10(5.5), about
// 74, and 1 gives 100. The callers clamp v first, which keeps the logarithm's argument between 1
// and 10.
double MyAudioHandler::playerVolume(double v) { return 100.0 * std::log10(9.0 * v + 1.0); }

void MyAudioHandler::setVolume(double v) { _player->setVolume(playerVolume(std::clamp(v, 0.0, 1.0))); }

milliseconds MyAudioHandler::getPosition() const { return duration_cast<milliseconds>(_player->position()); }

milliseconds MyAudioHandler::getCurrentDuration() const { return duration_cast<milliseconds>(_player->duration()); }

void MyAudioHandler::updateIsPlaying(bool value) {
    // _playStart is set only while a stretch of listening runs. Ending it adds its length to
    // _listened and clears it, so a second pause adds nothing.
    if (value) {
        _playStart = now();
    } else if (_playStart) {
        _listened += now() - *_playStart;
        _playStart.reset();
    }
    pauseAfterCurrentPending = false;
    isPlayingNotifier.setValue(value);
}

void MyAudioHandler::_startPositionTimer() {
    if (!_positionTimer.isActive())
        _positionTimer.start(positionSaveInterval);
}

void MyAudioHandler::_onPosition(microseconds position) {
    emit positionChanged();
    // positionChanged goes out for every report, but the now-playing display is touched only when
    // this call returns true and the control center shows lyrics.
    if (!_lyrics._updateCurrentLyricIndex(currentSongNotifier.value().get(), isTrackLoading, position))
        return;
    if (!controlCenterLyricsNotifier().value())
        return;
    const SongPtr& song = currentSongNotifier.value();
    const int index = _lyrics.currentLyricsIndexNotifier.value();
    const auto& lines = song->parsedLyrics->lines;
    // Before the first line the title shows.
    std::optional<QString> line;
    if (index >= 0 && index < int(lines.size()))
        line = lines[index].text;
    updateServiceMediaItem(song, line);
    updatePlaybackState();
}

QCoro::Task<> MyAudioHandler::_onCompleted() {
    // The cast drops fractions: with 2.9 s left this is 2 and counts as a real end, with 3.1 s
    // left it is 3 and playback pauses instead of moving on.
    const seconds left = duration_cast<seconds>(_player->duration() - _player->position());
    if (left.count() > 2 || isLibraryBusy()) {
        co_await pause();
        co_return;
    }
    // Pausing clears isPlayingNotifier, so the load below still moves on but opens its song
    // paused.
    if (pauseAfterCurrentPending)
        co_await pause();
    // Mode 2 loads the same index again; the other modes advance.
    if (playModeNotifier.value() == 2)
        co_await load();
    else
        co_await skipToNext();
}

// ---------------------------------------------------------------------------------------
// Loading a song

QCoro::Task<> MyAudioHandler::load(std::optional<milliseconds> start) {
    // Checked before the generation is raised, so a call with an invalid index does not cancel a
    // load under way.
    if (currentIndex < 0 || currentIndex >= playQueue.size())
        co_return;
    const quint64 generation = ++_loadGeneration;

    // Book the song being left.
    if (const SongPtr left = currentSongNotifier.value()) {
        // Adds the stretch still running; earlier ones are already in _listened.
        if (_playStart)
            _listened += now() - *_playStart;
        // Must be read before the new song is opened, while the player still holds the duration of
        // the song left. A duration of 0 books nothing and avoids the division.
        const qint64 durationSeconds = duration_cast<seconds>(_player->duration()).count();
        if (durationSeconds > 0) {
            const double share = double(duration_cast<seconds>(_listened).count()) / double(durationSeconds);
            // More than half must have been heard. Of a 200 s song, 100 s gives 0.5 and books
            // nothing, 120 s gives 0.6 and books one play, 520 s gives 2.6 and books three.
            if (share > 0.5) {
                if (const std::shared_ptr<Library> current = currentLibrary())
                    current->tryAddCache(left);
                history().addSongTimes(left, int(std::lround(share)));
            }
        }
    }
    // Cleared before the first suspension, so an overlapping load that finds the same song still
    // current does not book its time twice.
    _playStart.reset();
    _listened = Clock::duration::zero();

    savePlayState();
    // An own reference keeps the song alive across the waits below, even if the queue changes
    // meanwhile.
    const SongPtr song = playQueue[currentIndex];
    emit currentIndexChanged();
    isTrackLoading = true;

    co_await _setLyricsAndUpdateColors(song);
    // A newer load has taken over. isTrackLoading stays set here, since clearing it is up to that
    // load.
    if (generation != _loadGeneration)
        co_return;

    currentSongNotifier.setValue(song);
    _lyrics.reset();

    QString error;
    const bool opened = co_await _open(song, start, &error);
    if (generation != _loadGeneration)
        co_return;
    // Listening is counted from here, so the time spent opening the song is left out.
    if (opened && isPlayingNotifier.value())
        _playStart = now();

    updateServiceMediaItem(song);
    updatePlaybackState(milliseconds(0));
    // With a given start the saved position is left as it is.
    if (!start)
        _writePosition(milliseconds(0));
    // While this flag was set the openFailed handler ignored errors, so a refused open is reported
    // from here.
    isTrackLoading = false;
    if (!opened)
        _reportFailure(song, error);
}

QCoro::Task<bool> MyAudioHandler::_open(SongPtr song, std::optional<milliseconds> start, QString* error) {
    const quint64 generation = _loadGeneration;
    QString address;
    HttpHeaders headers;
    const SourceType source = sourceType();
    // A cached copy wins over every source, so neither the server nor the original file is
    // consulted.
    if (song->isCached && song->cachePath()) {
        address = *song->cachePath();
    } else if (source == SourceType::local) {
        address = song->path.value_or(song->id);
        if (!QFile::exists(address)) {
            *error = QStringLiteral("File not found");
            co_return false;
        }
    } else if (source == SourceType::webdav) {
        // The redirect target without the login, else the song's own escaped address with
        // it; a server that did not answer the check is still tried.
        const QString songUrl = song->path.value_or(song->id);
        const SongSource resolved = co_await resolveWebDavSong(songUrl);
        if (generation != _loadGeneration)
            co_return false;
        address = resolved.request.url;
        headers = resolved.request.headers;
    } else {
        // The shared pointer keeps the client alive while the ping is awaited.
        const std::shared_ptr<StreamClient> client = streamClient();
        if (client) {
            // Signs in when needed; the stream request itself tells whether it works.
            co_await client->ping();
            // The caller compares the generation too and discards this result, so no error text is
            // needed.
            if (generation != _loadGeneration)
                co_return false;
            const StreamAddress stream = client->streamAddress(song->id);
            address = stream.url;
            headers = stream.headers;
        } else {
            address = song->path.value_or(QString());
        }
    }
    if (address.isEmpty()) {
        *error = QStringLiteral("No address to play");
        co_return false;
    }
    // Read only after the waits above, so that a play or pause requested while the address was
    // being resolved still counts.
    const bool play = isPlayingNotifier.value();
    const bool opened = co_await _player->open(address, headers, start, play);
    if (!opened)
        *error = QStringLiteral("The player could not open the song");
    co_return opened;
}

void MyAudioHandler::_reportFailure(const SongPtr& song, const QString& error) {
    logger().output(QStringLiteral("[") + song->tags.title.value_or(QString()) + QStringLiteral("] ") + error);
    showCenterMessage(QStringLiteral("Cannot play ") + getTitle(song));
    ++_failuresInRow;
    // Decided once the caller is through: a load is often followed at once by `play`.
    // A newer load in the meantime makes the decision moot.
    const quint64 generation = _loadGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != _loadGeneration)
            return;
        // Skips on only while playback is wanted and the run of failures is below the limit;
        // otherwise a queue in which nothing can be played would be cycled through endlessly.
        if (isPlayingNotifier.value() && _failuresInRow < kMaxFailuresInRow && !playQueue.isEmpty()) {
            skipToNext();
            return;
        }
        _failuresInRow = 0;
        stop();
    });
}

QCoro::Task<> MyAudioHandler::skipToNext() {
    if (playQueue.isEmpty())
        co_return;
    // Wraps at the end: with 5 songs, index 4 goes to 0.
    currentIndex = (currentIndex + 1) % int(playQueue.size());
    co_await load();
}

QCoro::Task<> MyAudioHandler::skipToPrevious() {
    if (playQueue.isEmpty())
        co_return;
    const int size = int(playQueue.size());
    // Wraps at the start: with 5 songs, index 0 gives (5 + 0 - 1) % 5 = 4. The outer step is there
    // because a C++ remainder keeps the sign of a negative operand.
    currentIndex = ((size + currentIndex - 1) % size + size) % size;
    co_await load();
}

QCoro::Task<> MyAudioHandler::singlePlay(SongPtr song) {
    // When insert2Next returns false no load takes place and only play follows.
    if (insert2Next(song))
        co_await skipToNext();
    co_await play();
}

QCoro::Task<> MyAudioHandler::_setLyricsAndUpdateColors(SongPtr song) {
    co_await setParsedLyrics(song);
    // A copy of the function, so that what it captured stays alive until its coroutine has
    // finished, even if the hook is replaced meanwhile.
    const std::function<QCoro::Task<>(SongPtr)> colors = playbackHooks().updateSongColors;
    if (colors)
        co_await colors(song);
}

// ---------------------------------------------------------------------------------------
// Now-playing display

void MyAudioHandler::updatePlaybackState(std::optional<milliseconds> position, bool stop) {
    emit playbackStateUpdated(position.value_or(getPosition()), isPlayingNotifier.value(), stop);
}

void MyAudioHandler::updateServiceMediaItem(const SongPtr& song, std::optional<QString> lyric) {
    emit serviceMediaItemUpdated(song, std::move(lyric));
}

// ---------------------------------------------------------------------------------------
// Exit

void MyAudioHandler::shutdown() {
    // The position is read and the state files are flushed before the player ends. Without a
    // current song the saved position is not overwritten.
    _positionTimer.stop();
    if (currentSongNotifier.value())
        _writePosition(getPosition());
    savePlayState();
    flushStateFiles();
    _player->shutdown();
}

// ---------------------------------------------------------------------------------------
// QML

void MyAudioHandler::setPlayModeFromQml(int mode) {
    // Modes outside 0 to 2 are ignored.
    if (mode >= 0 && mode <= 2)
        changePlayMode(mode);
}

void MyAudioHandler::changeVolume(double v) {
    // The notifier holds the linear 0..1 value; the logarithmic curve is applied only to what the
    // player gets.
    const double value = std::clamp(v, 0.0, 1.0);
    volumeNotifier.setValue(value);
    setVolume(value);
    savePlayState();
}

void MyAudioHandler::skipNext() { skipToNext(); }

void MyAudioHandler::skipPrevious() { skipToPrevious(); }

void MyAudioHandler::seekTo(qint64 positionMs) { seek(milliseconds(std::max<qint64>(0, positionMs))); }

void MyAudioHandler::playIndex(int index) {
    if (index < 0 || index >= playQueue.size())
        return;
    currentIndex = index;
    // The handler is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would live in this temporary lambda and be gone after the
    // first suspension.
    [](MyAudioHandler* self) -> QCoro::Task<> {
        co_await self->load();
        co_await self->play();
    }(this);
}

MyAudioHandler& audioHandler() {
    // Created on the first call and held by a plain pointer, so no destructor runs at static
    // destruction; shutdown is what ends the player.
    static auto* handler = new MyAudioHandler(std::make_unique<MpvPlayer>());
    return *handler;
}

}  // namespace vestrel
