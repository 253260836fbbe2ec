// The playback state files and the equalizer.

#include "playback/playback_engine.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/playback_hooks.h"
#include "playback/playback_state_files.h"
#include "settings/playback_settings.h"

#include <QFile>

namespace vestrel {

void PlaybackEngine::savePlayState() {
    // The path is empty until prepare() has set it; until then there is no file to write to.
    if (m_playState.isEmpty())
        return;
    const PlayState state{m_currentIndex, m_playModeNotifier.value(), m_tmpPlayMode, m_volumeNotifier.value()};
    writeJsonText(m_playState, encodePlayState(state));
}

void PlaybackEngine::savePlayQueueState() {
    if (m_playQueueState.isEmpty())
        return;
    // Copies of the lists (shared until the queue changes again); the writer only reads
    // them and the ids of their records.
    m_stateWriter.write(m_playQueueState,
                        [tmp = m_playQueueTmp, queue = m_playQueue] { return encodePlayQueueState(tmp, queue); });
}

void PlaybackEngine::flushStateFiles() { m_stateWriter.flush(); }

void PlaybackEngine::saveAllStates() {
    savePlayQueueState();
    savePlayState();
}

void PlaybackEngine::writePosition(milliseconds position) {
    // Written every second while playing: a failure is not worth a log line each time.
    if (!m_positionState.isEmpty())
        writeFileAtomically(m_positionState, encodePosition(position));
}

// The order matters: prepare() sets the paths that the loaders read, and tryPlay() needs the queue
// and the index in place.
QCoro::Task<> PlaybackEngine::loadStates() {
    prepare();
    loadPlayState();
    loadPlayQueueState();
    co_await loadEqualizerState();
    co_await tryPlay();
}

void PlaybackEngine::prepare() {
    // The queue, play and position files lie in the folder of the source type, so each source type
    // resumes on its own. The equalizer file lies in the support folder and is shared between
    // them.
    const QString dir = getDirPathFrom(sourceType()) + QLatin1Char('/');
    m_playQueueState = dir + QStringLiteral("play_queue_state.json");
    m_playState = dir + QStringLiteral("play_state.json");
    m_positionState = dir + QStringLiteral("position_state.json");
    m_equalizerState = appSupportDir() + QStringLiteral("/equalizer_state.json");
    // A source used for the first time starts from the values of the moment.
    if (!QFile::exists(m_playQueueState))
        writeJsonText(m_playQueueState, encodePlayQueueState(m_playQueueTmp, m_playQueue));
    // The save functions return early on an empty path, so the paths above have to be set before
    // these checks.
    if (!QFile::exists(m_playState))
        savePlayState();
    if (!QFile::exists(m_equalizerState))
        saveEqualizerState();
    if (!QFile::exists(m_positionState))
        writePosition(milliseconds(0));
}

void PlaybackEngine::loadPlayState() {
    PlayState state;
    // Without bytes, because the file is missing or unreadable, the defaults apply and nothing is
    // written here. Text that does not decode leaves `state` untouched, so the defaults are also
    // what replaces the file.
    if (const std::optional<QByteArray> bytes = readStateFile(m_playState)) {
        QString error;
        if (const std::optional<PlayState> read = decodePlayState(*bytes, &error))
            state = *read;
        else
            replaceCorruptStateFile(m_playState, error, encodePlayState(state));
    }
    // Taken as stored, since the queue is not loaded yet; tryPlay() later turns an index outside
    // the queue into 0.
    m_currentIndex = state.currentIndex;
    m_playModeNotifier.setValue(state.playMode);
    m_tmpPlayMode = state.tmpPlayMode;
    m_volumeNotifier.setValue(state.volume);
    setVolume(state.volume);
    emit currentIndexChanged();
}

void PlaybackEngine::loadPlayQueueState() {
    // An earlier save may still be waiting in the writer; without the flush the file could be read
    // in its older state.
    flushStateFiles();
    const std::optional<QByteArray> bytes = readStateFile(m_playQueueState);
    if (!bytes)
        return;
    QString error;
    const std::optional<PlayQueueState> read = decodePlayQueueState(*bytes, &error);
    if (!read) {
        replaceCorruptStateFile(m_playQueueState, error, encodePlayQueueState(m_playQueueTmp, m_playQueue));
        return;
    }
    // Ids cannot be turned into songs without a library; the lists and the file then stay as they
    // are.
    const std::shared_ptr<Library> library = currentLibrary();
    if (!library)
        return;
    // Adds to what the target already holds, so both lists should be empty before a load. Ids
    // unknown to the library are skipped, which keeps null entries out of the queue.
    const auto append = [&library](SongList& target, const QStringList& ids) {
        target.reserve(target.size() + ids.size());
        for (const QString& id : ids) {
            if (SongPtr song = library->songMap.value(id))
                target.append(std::move(song));
        }
    };
    append(m_playQueueTmp, read->playQueueTmp);
    append(m_playQueue, read->playQueue);
    notifyPlayQueueChanged();
}

QCoro::Task<> PlaybackEngine::loadEqualizerState() {
    if (const std::optional<QByteArray> bytes = readStateFile(m_equalizerState)) {
        QString error;
        if (const std::optional<EqualizerGains> gains = decodeEqualizerGains(*bytes, &error))
            equalizer.setGains(*gains);
        else
            replaceCorruptStateFile(m_equalizerState, error, encodeEqualizerGains(equalizer.gains));
    }
    // Also runs when no file was read, so that the player gets the gains now in `equalizer`.
    co_await applyEqualizer();
}

QCoro::Task<> PlaybackEngine::tryPlay() {
    // Auto-play belongs to the first call alone: m_initialized is set at the end of it, so a later
    // loadStates() does not switch playing on by itself.
    const bool first = !m_initialized;
    const bool autoPlay = first && autoPlayOnStartupNotifier().value();
    if (autoPlay) {
        // An empty queue is filled with the library's whole song list, to start at its first song.
        // If that is empty too, the index goes back to -1 below.
        if (m_playQueue.isEmpty()) {
            m_currentIndex = 0;
            if (const std::shared_ptr<Library> library = currentLibrary())
                m_playQueue = library->songList;
            notifyPlayQueueChanged();
        }
        if (!m_playQueue.isEmpty())
            m_isPlayingNotifier.setValue(true);
        else
            m_currentIndex = -1;
    }
    if (!m_playQueue.isEmpty()) {
        if (m_currentIndex < 0 || m_currentIndex >= m_playQueue.size())
            m_currentIndex = 0;
        const std::optional<QByteArray> saved = readStateFile(m_positionState);
        // A missing or unreadable file counts as "0", so the song then starts from its beginning.
        const std::optional<milliseconds> start = decodePosition(saved.value_or(QByteArray("0")));
        co_await load(start);
        if (m_isPlayingNotifier.value())
            startPositionTimer();
    }
    if (first) {
        m_initialized = true;
        // Checked after the load, because the page is wanted only if a current song came out of
        // it.
        if (autoPlay && m_currentSongNotifier.value()) {
            if (const auto& open = playbackHooks().openLyricsPage)
                open();
        }
    }
}

QCoro::Task<> PlaybackEngine::applyEqualizer() {
    const QString filter = Equalizer::filterText(equalizer.gains);
    // The gains are read again for the save, so a change made during this wait is what gets
    // written, although the filter was built from the earlier ones.
    co_await m_player->setAudioFilter(filter);
    saveEqualizerState();
}

void PlaybackEngine::saveEqualizerState() {
    if (!m_equalizerState.isEmpty())
        writeJsonText(m_equalizerState, encodeEqualizerGains(equalizer.gains));
}

}  // namespace vestrel
