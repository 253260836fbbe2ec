/*
 * Turns a queue index into playback: commands such as skipToNext set m_currentIndex, load books
 * the song being left, reads the lyrics and has openSong find an address, and the player's signals
 * come back through onPosition and onCompleted, which may start the next load. Loads are
 * coroutines that can overlap, so each takes a number from m_loadGeneration and gives up after a
 * wait once a newer one has started. The playing flag must be set before the player opens a file,
 * because openSong reads it to open playing or paused.
 */
#include "playback/playback_engine.h"

#include "core/services.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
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

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace vestrel {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

PlaybackEngine::PlaybackEngine(std::unique_ptr<MediaPlayer> player, QObject* parent)
    : QObject(parent), m_player(std::move(player)) {
    // The model is given a getter returning a reference, so it reads the engine's own list instead
    // of a second copy that would have to be kept in step.
    m_queueModel.setSource([this]() -> const SongList& { return m_playQueue; }, &m_playQueueNotifier);

    connect(m_player.get(), &MediaPlayer::errorMessage, this,
            [](const QString& message) { logger().output(QStringLiteral("player error:") + message); });
    connect(m_player.get(), &MediaPlayer::completed, this, [this] { onCompleted(); });
    connect(m_player.get(), &MediaPlayer::positionChanged, this, &PlaybackEngine::onPosition);
    connect(m_player.get(), &MediaPlayer::durationChanged, this, &PlaybackEngine::durationChanged);
    // Only failures in an unbroken run count towards kMaxFailuresInRow; one file that loads starts
    // the count again.
    connect(m_player.get(), &MediaPlayer::fileLoaded, this, [this] { m_failuresInRow = 0; });
    connect(m_player.get(), &MediaPlayer::openFailed, this, [this](const QString& error) {
        // A failure that arrives while another song loads belongs to the song left.
        if (!m_isTrackLoading && m_currentSongNotifier.value())
            reportFailure(m_currentSongNotifier.value(), error);
    });

    m_currentSongNotifier.listen(this, [this] {
        m_pauseAfterCurrentPending = false;
        if (const auto& changed = playbackHooks().currentSongChanged)
            changed(m_currentSongNotifier.value());
        emit currentSongChanged();
    });
    m_isPlayingNotifier.listen(this, [this] { emit playingChanged(); });
    m_playModeNotifier.listen(this, [this] { emit playModeChanged(); });
    m_volumeNotifier.listen(this, [this] { emit volumeChanged(); });
    // The lyric line stops replacing the title: the song is published with its own.
    controlCenterLyricsNotifier().listen(this, [this] {
        if (!controlCenterLyricsNotifier().value() && m_currentSongNotifier.value())
            updateServiceMediaItem(m_currentSongNotifier.value());
    });

    connect(&equalizer, &Equalizer::applyRequested, this, [this] { applyEqualizer(); });
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { writePosition(getPosition()); });
    // The queue file is written in the background, so quitting has to wait for a write still on
    // its way.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PlaybackEngine::flushStateFiles);
}

PlaybackEngine::~PlaybackEngine() = default;

PlaybackEngine* PlaybackEngine::create(QQmlEngine* qmlEngine, QJSEngine*) {
    Services* services = Services::of(qmlEngine);
    PlaybackEngine* engine = services ? &services->engine() : &audioHandler();
    // Without this the QML engine would own the singleton and delete it on teardown, while C++
    // code still uses the same object.
    QQmlEngine::setObjectOwnership(engine, QQmlEngine::CppOwnership);
    return engine;
}

// ---------------------------------------------------------------------------------------
// Transport

QCoro::Task<> PlaybackEngine::play() {
    if (m_playQueue.isEmpty())
        co_return;
    m_player->play();
    updateIsPlaying(true);
    updatePlaybackState();
    startPositionTimer();
}

QCoro::Task<> PlaybackEngine::pause() {
    m_player->pause();
    updateIsPlaying(false);
    updatePlaybackState();
    m_positionTimer.stop();
    writePosition(getPosition());
    co_return;
}

QCoro::Task<> PlaybackEngine::stop() {
    m_player->stop();
    updateIsPlaying(false);
    updatePlaybackState(std::nullopt, true);
    // The timer stops before the zero is written; a later tick would otherwise overwrite it with
    // the player's position.
    m_positionTimer.stop();
    writePosition(milliseconds(0));
    co_return;
}

QCoro::Task<> PlaybackEngine::seek(milliseconds position) {
    updatePlaybackState(position);
    emit seekPublished(position);
    // Reset on both sides of the wait: position reports that arrive while the player is still
    // seeking set it again, and a short jump of, say, 2 s would then pass the maxListeningStep
    // test and count as listened.
    m_countedPosition.reset();
    co_await m_player->seek(position);
    m_countedPosition.reset();
    co_await QCoro::sleepFor(lyricRefreshDelay);
    m_updateLyricsNotifier.setValue(m_updateLyricsNotifier.value() + 1);
    writePosition(getPosition());
}

void PlaybackEngine::togglePlay() {
    if (m_playQueue.isEmpty())
        return;
    // The returned tasks are dropped; a QCoro task starts when called and runs on without being
    // awaited.
    if (m_isPlayingNotifier.value())
        pause();
    else
        play();
}

// Maps 0 to 0 and 1 to 100 on a logarithmic curve; the default 0.3 gives 100 * log10(3.7), about
// 56.8.
double PlaybackEngine::playerVolume(double v) { return 100.0 * std::log10(9.0 * v + 1.0); }

void PlaybackEngine::setVolume(double v) { m_player->setVolume(playerVolume(std::clamp(v, 0.0, 1.0))); }

milliseconds PlaybackEngine::getPosition() const { return duration_cast<milliseconds>(m_player->position()); }

milliseconds PlaybackEngine::getCurrentDuration() const { return duration_cast<milliseconds>(m_player->duration()); }

void PlaybackEngine::updateIsPlaying(bool value) {
    // Cleared even when the flag keeps its value, so any play or pause command cancels a pending
    // pause after the current song.
    m_pauseAfterCurrentPending = false;
    m_isPlayingNotifier.setValue(value);
}

void PlaybackEngine::startPositionTimer() {
    if (!m_positionTimer.isActive())
        m_positionTimer.start(positionSaveInterval);
}

void PlaybackEngine::onPosition(microseconds position) {
    if (m_countedPosition && m_isPlayingNotifier.value() && !m_isTrackLoading) {
        const microseconds step = position - *m_countedPosition;
        // With a last report at 10.0 s, one at 10.5 s adds 0.5 s; one at 9 s or at 14 s adds
        // nothing but still becomes the new starting point below.
        if (step > microseconds(0) && step <= maxListeningStep)
            m_listened += step;
    }
    m_countedPosition = position;
    emit positionChanged();
    if (!m_lyrics.updateCurrentLyricIndex(m_currentSongNotifier.value().get(), m_isTrackLoading, position))
        return;
    if (!controlCenterLyricsNotifier().value())
        return;
    const SongPtr& song = m_currentSongNotifier.value();
    const int index = m_lyrics.currentLyricsIndexNotifier.value();
    const auto& lines = song->parsedLyrics->lines;
    // Before the first line the title shows.
    std::optional<QString> line;
    if (index >= 0 && index < int(lines.size()))
        line = lines[index].text;
    updateServiceMediaItem(song, line);
    updatePlaybackState();
}

QCoro::Task<> PlaybackEngine::onCompleted() {
    // The cast drops fractions: 2.9 s left counts as 2 and playback moves on, 3.0 s left pauses.
    const seconds left = duration_cast<seconds>(m_player->duration() - m_player->position());
    if (left.count() > 2 || isLibraryBusy()) {
        co_await pause();
        co_return;
    }
    // The pause does not end the function. It clears the playing flag, so the load below still
    // brings up the next song (or the same one in mode 2) but opens it paused.
    if (m_pauseAfterCurrentPending)
        co_await pause();
    if (m_playModeNotifier.value() == 2)
        co_await load();
    else
        co_await skipToNext();
}

// ---------------------------------------------------------------------------------------
// Loading a song

QCoro::Task<> PlaybackEngine::load(std::optional<milliseconds> start) {
    if (m_currentIndex < 0 || m_currentIndex >= m_playQueue.size())
        co_return;
    // Every load that passes the range check takes a new number; a mismatch after a wait means a
    // newer load has taken over and this one must publish nothing more.
    const quint64 generation = ++m_loadGeneration;

    // Book the song being left.
    if (const SongPtr left = m_currentSongNotifier.value()) {
        // Has to run before the new file opens, while the player's duration and m_listened still
        // belong to the song being left.
        const qint64 durationSeconds = duration_cast<seconds>(m_player->duration()).count();
        if (durationSeconds > 0) {
            const double share = double(duration_cast<seconds>(m_listened).count()) / double(durationSeconds);
            if (share > 0.5) {
                if (const std::shared_ptr<Library> current = currentLibrary())
                    current->tryAddCache(left);
                // A share above 0.5 rounds to at least 1: 150 s heard of 200 s is 0.75 and counts
                // once, while 320 s, possible after seeking back, is 1.6 and counts twice.
                history().addSongTimes(left, int(std::lround(share)));
            }
        }
    }
    // Zeroed at once, so a second load started before the new song is published does not book the
    // old song again.
    m_listened = microseconds(0);
    m_countedPosition.reset();

    savePlayState();
    // The local pointer keeps the song alive and fixed across the waits below, during which the
    // queue and m_currentIndex may change.
    const SongPtr song = m_playQueue[m_currentIndex];
    emit currentIndexChanged();
    // An overtaken load returns without clearing this, since the newer load is still under way and
    // clears it when it finishes.
    m_isTrackLoading = true;

    // The player gets the file first; the lyrics are read meanwhile (a local song's at
    // once, a server's over the network while the file opens).
    QCoro::Task<> lyrics = setParsedLyrics(song);
    // The call itself starts the work, so openSong records the current generation now, and its own
    // checks give up together with this load.
    QCoro::Task<Opening> opening = openSong(song, start);
    co_await lyrics;
    if (generation != m_loadGeneration)
        co_return;

    m_currentSongNotifier.setValue(song);
    m_lyrics.reset();
    // Started without waiting: a colour that arrives after a newer song's is dropped by
    // the colour manager.
    if (const auto& colors = playbackHooks().updateSongColors)
        colors(song);

    const Opening result = co_await opening;
    if (generation != m_loadGeneration)
        co_return;

    updateServiceMediaItem(song);
    updatePlaybackState(milliseconds(0));
    // With a given start the position file is left alone, as zero would overwrite the place being
    // resumed.
    if (!start)
        writePosition(milliseconds(0));
    m_isTrackLoading = false;
    if (!result.opened)
        reportFailure(song, result.error);
}

QCoro::Task<> PlaybackEngine::loadAndPlay() {
    if (m_currentIndex < 0 || m_currentIndex >= m_playQueue.size())
        co_return;
    // Set ahead of the load because openSong passes this flag to the player.
    updateIsPlaying(true);
    co_await load();
    co_await play();
}

QCoro::Task<PlaybackEngine::Opening> PlaybackEngine::openSong(SongPtr song, std::optional<milliseconds> start) {
    const quint64 generation = m_loadGeneration;
    QString address;
    HttpHeaders headers;
    const SourceType source = sourceType();
    // A cached copy wins whatever the source is, so no server is contacted for it.
    if (song->isCached && song->cachePath()) {
        address = *song->cachePath();
    } else if (source == SourceType::local) {
        address = song->path.value_or(song->id);
        // Checked here so that this specific text reaches reportFailure, which passes it to
        // playFailureOf for the reason shown to the user.
        if (!QFile::exists(address)) {
            co_return Opening{false, QStringLiteral("File not found")};
        }
    } else if (source == SourceType::webdav) {
        // The redirect target without the login, else the song's own escaped address with
        // it; a server that did not answer the check is still tried.
        const QString songUrl = song->path.value_or(song->id);
        const SongSource resolved = co_await resolveWebDavSong(songUrl);
        // The empty result is never reported: load compares the same generation and returns before
        // looking at it.
        if (generation != m_loadGeneration)
            co_return Opening{};
        address = resolved.request.url;
        headers = resolved.request.headers;
    } else {
        const std::shared_ptr<StreamClient> client = streamClient();
        if (client) {
            // Signs in when needed; the stream request itself tells whether it works.
            co_await client->ping();
            if (generation != m_loadGeneration)
                co_return Opening{};
            const StreamAddress stream = client->streamAddress(song->id);
            address = stream.url;
            headers = stream.headers;
        } else {
            address = song->path.value_or(QString());
        }
    }
    if (address.isEmpty()) {
        co_return Opening{false, QStringLiteral("No address to play")};
    }
    // Read only after the network waits, so a pause or play given while the address was being
    // resolved is respected.
    const bool play = m_isPlayingNotifier.value();
    if (co_await m_player->open(address, headers, start, play))
        co_return Opening{true, QString()};
    co_return Opening{false, QStringLiteral("The player could not open the song")};
}

void PlaybackEngine::reportFailure(const SongPtr& song, const QString& error) {
    logger().output(QStringLiteral("[") + getTitle(song) + QStringLiteral("] ") + error);
    showCenterMessage(cannotPlayMessage(getAppLocalizations(), getTitle(song), playFailureOf(error)));
    ++m_failuresInRow;
    // Decided once the caller is through: a load is often followed at once by `play`.
    // A newer load in the meantime makes the decision moot.
    const quint64 generation = m_loadGeneration;
    // The count was raised above, so with a limit of 3 the first and second failures skip ahead
    // and the third stops. This also ends the loop in a queue of one song, where the next entry is
    // the same one again.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_loadGeneration)
            return;
        if (m_isPlayingNotifier.value() && m_failuresInRow < kMaxFailuresInRow && !m_playQueue.isEmpty()) {
            skipToNext();
            return;
        }
        // Starting from zero gives the user's next attempt the full number of tries.
        m_failuresInRow = 0;
        stop();
    });
}

QString PlaybackEngine::cannotPlayMessage(const AppLocalizations& l, const QString& title, PlayFailure reason) {
    QString because;
    switch (reason) {
        case PlayFailure::noAudioOutput:
            because = l.noAudioOutput();
            break;
        case PlayFailure::fileNotFound:
            because = l.fileNotFound();
            break;
        case PlayFailure::serverRefused:
            because = l.serverRefused();
            break;
        case PlayFailure::unsupportedFormat:
            because = l.formatNotSupported();
            break;
        case PlayFailure::unknown:
            break;
    }
    // An unknown reason leaves just the title, without a dangling colon; Chinese text gets the
    // full-width colon, which needs no space after it.
    QString message = l.cannotPlay() + QLatin1Char(' ') + title;
    if (!because.isEmpty())
        message += (l.isChinese() ? QStringLiteral("：") : QStringLiteral(": ")) + because;
    return message;
}

QCoro::Task<> PlaybackEngine::skipToNext() {
    if (m_playQueue.isEmpty())
        co_return;
    // Wraps at the end, and from -1 (no current entry) gives 0, the first song. The playing flag
    // is untouched, so a paused engine opens the next song paused.
    m_currentIndex = (m_currentIndex + 1) % int(m_playQueue.size());
    co_await load();
}

QCoro::Task<> PlaybackEngine::skipToPrevious() {
    if (m_playQueue.isEmpty())
        co_return;
    const int size = int(m_playQueue.size());
    // The size is added before the remainder so that going back from the first entry wraps: with 5
    // songs, index 0 gives (5 + 0 - 1) % 5 = 4.
    m_currentIndex = ((size + m_currentIndex - 1) % size + size) % size;
    co_await load();
}

QCoro::Task<> PlaybackEngine::singlePlay(SongPtr song) {
    // On success insert2Next has already corrected m_currentIndex, so the song sits one behind it:
    // with current 3 and the song at 1, the index becomes 2 and then 3. It returns false when the
    // song is already current, which then just plays on without a reload.
    if (insert2Next(song)) {
        m_currentIndex = (m_currentIndex + 1) % int(m_playQueue.size());
        co_await loadAndPlay();
    } else {
        co_await play();
    }
}

QCoro::Task<> PlaybackEngine::setLyricsAndUpdateColors(SongPtr song) {
    co_await setParsedLyrics(song);
    // Copied rather than referenced, so the function object stays alive during the wait even if
    // the hook is replaced meanwhile.
    const std::function<QCoro::Task<>(SongPtr)> colors = playbackHooks().updateSongColors;
    if (colors)
        co_await colors(song);
}

// ---------------------------------------------------------------------------------------
// Now-playing display

void PlaybackEngine::updatePlaybackState(std::optional<milliseconds> position, bool stop) {
    emit playbackStateUpdated(position.value_or(getPosition()), m_isPlayingNotifier.value(), stop);
}

void PlaybackEngine::updateServiceMediaItem(const SongPtr& song, std::optional<QString> lyric) {
    emit serviceMediaItemUpdated(song, std::move(lyric));
}

// ---------------------------------------------------------------------------------------
// Exit

void PlaybackEngine::shutdown() {
    // The order matters: the position has to be read while the player still runs, and the pending
    // queue write has to finish, before the media engine is ended last.
    m_positionTimer.stop();
    if (m_currentSongNotifier.value())
        writePosition(getPosition());
    savePlayState();
    flushStateFiles();
    m_player->shutdown();
}

// ---------------------------------------------------------------------------------------
// QML

void PlaybackEngine::setPlayModeFromQml(int mode) {
    // Values outside 0 to 2 coming from QML are ignored and the mode stays as it is.
    if (mode >= 0 && mode <= 2)
        changePlayMode(mode);
}

void PlaybackEngine::changeVolume(double v) {
    applyVolume(v);
    savePlayState();
}

void PlaybackEngine::applyVolume(double v) {
    const double value = std::clamp(v, 0.0, 1.0);
    // The notifier holds the linear control value that sliders show; only the player receives the
    // logarithmic one.
    m_volumeNotifier.setValue(value);
    setVolume(value);
}

void PlaybackEngine::skipNext() { skipToNext(); }

void PlaybackEngine::skipPrevious() { skipToPrevious(); }

void PlaybackEngine::seekTo(qint64 positionMs) { seek(milliseconds(std::max<qint64>(0, positionMs))); }

PlaybackEngine& audioHandler() {
    // Built on the first call and not deleted at exit, so no destructor runs after the Qt
    // application object is gone; shutdown ends the media engine instead.
    static auto* handler = new PlaybackEngine(std::make_unique<MpvPlayer>());
    return *handler;
}

}  // namespace vestrel
