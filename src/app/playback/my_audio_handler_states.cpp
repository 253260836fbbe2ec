// The playback state files and the equalizer.

#include "playback/my_audio_handler.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/playback_hooks.h"
#include "playback/playback_state_files.h"
#include "settings/playback_settings.h"

#include <QFile>

namespace vestrel {

// Takes a snapshot of the index, both play modes and the volume, and writes it in this call,
// unlike the queue, which goes through _stateWriter. The path stays empty until _prepare fills it
// in, and until then a save does nothing.
void MyAudioHandler::savePlayState() {
    if (_playState.isEmpty())
        return;
    const PlayState state{currentIndex, playModeNotifier.value(), tmpPlayMode, volumeNotifier.value()};
    writeJsonText(_playState, encodePlayState(state));
}

void MyAudioHandler::_savePlayQueueState() {
    if (_playQueueState.isEmpty())
        return;
    // Copies of the lists (shared until the queue changes again); the writer only reads
    // them and the ids of their records.
    _stateWriter.write(_playQueueState, [tmp = playQueueTmp, queue = playQueue] {
        // Runs when the writer calls it, on the captured lists, so later edits to the queue do not
        // reach this write.
        return encodePlayQueueState(tmp, queue);
    });
}

void MyAudioHandler::flushStateFiles() { _stateWriter.flush(); }

void MyAudioHandler::saveAllStates() {
    _savePlayQueueState();
    savePlayState();
}

void MyAudioHandler::_writePosition(milliseconds position) {
    // Written every second while playing: a failure is not worth a log line each time.
    if (!_positionState.isEmpty())
        writeFileAtomically(_positionState, encodePosition(position));
}

// The order matters: _prepare sets the paths the loaders read, the play state supplies
// currentIndex, and the queue supplies the list it points into. _tryPlay comes last because it
// checks one against the other and starts the song with the equalizer already applied.
QCoro::Task<> MyAudioHandler::loadStates() {
    _prepare();
    _loadPlayState();
    _loadPlayQueueState();
    co_await _loadEqualizerState();
    co_await _tryPlay();
}

void MyAudioHandler::_prepare() {
    const QString dir = getDirPathFrom(sourceType()) + QLatin1Char('/');
    _playQueueState = dir + QStringLiteral("play_queue_state.json");
    _playState = dir + QStringLiteral("play_state.json");
    _positionState = dir + QStringLiteral("position_state.json");
    // Kept outside the source's directory, so all sources share one equalizer setting while queue,
    // play state and position are kept per source.
    _equalizerState = appSupportDir() + QStringLiteral("/equalizer_state.json");
    // A source used for the first time starts from the values of the moment.
    if (!QFile::exists(_playQueueState))
        writeJsonText(_playQueueState, encodePlayQueueState(playQueueTmp, playQueue));
    if (!QFile::exists(_playState))
        savePlayState();
    if (!QFile::exists(_equalizerState))
        saveEqualizerState();
    if (!QFile::exists(_positionState))
        _writePosition(milliseconds(0));
}

void MyAudioHandler::_loadPlayState() {
    // These defaults apply when the file cannot be read, and they also replace a file that does
    // not decode.
    PlayState state;
    if (const std::optional<QByteArray> bytes = readStateFile(_playState)) {
        QString error;
        if (const std::optional<PlayState> read = decodePlayState(*bytes, &error))
            state = *read;
        else
            replaceCorruptStateFile(_playState, error, encodePlayState(state));
    }
    currentIndex = state.currentIndex;
    playModeNotifier.setValue(state.playMode);
    tmpPlayMode = state.tmpPlayMode;
    volumeNotifier.setValue(state.volume);
    setVolume(state.volume);
    emit currentIndexChanged();
}

void MyAudioHandler::_loadPlayQueueState() {
    // A queue write may still be pending; without the flush the read below could return an older
    // list.
    flushStateFiles();
    const std::optional<QByteArray> bytes = readStateFile(_playQueueState);
    if (!bytes)
        return;
    QString error;
    const std::optional<PlayQueueState> read = decodePlayQueueState(*bytes, &error);
    if (!read) {
        replaceCorruptStateFile(_playQueueState, error, encodePlayQueueState(playQueueTmp, playQueue));
        return;
    }
    const std::shared_ptr<Library> library = currentLibrary();
    // Without a library no id can be resolved, so the lists and the file stay as they are.
    if (!library)
        return;
    const auto append = [&library](SongList& target, const QStringList& ids) {
        target.reserve(target.size() + ids.size());
        // Ids the library no longer knows are dropped, which shifts later entries. With a, b, c
        // saved and b gone, the queue is a, c; a saved index of 2 is then out of range and
        // _tryPlay resets it to 0.
        for (const QString& id : ids) {
            if (SongPtr song = library->songMap.value(id))
                target.append(std::move(song));
        }
    };
    append(playQueueTmp, read->playQueueTmp);
    append(playQueue, read->playQueue);
    notifyPlayQueueChanged();
}

QCoro::Task<> MyAudioHandler::_loadEqualizerState() {
    if (const std::optional<QByteArray> bytes = readStateFile(_equalizerState)) {
        QString error;
        if (const std::optional<EqualizerGains> gains = decodeEqualizerGains(*bytes, &error))
            equalizer.setGains(*gains);
        else
            replaceCorruptStateFile(_equalizerState, error, encodeEqualizerGains(equalizer.gains));
    }
    // Runs even when no gains were read, so the player gets the gains in memory; it also writes
    // them back to the file.
    co_await applyEqualizer();
}

// Automatic playback belongs to the first call only. Later calls load the current song and leave
// the playing flag as it was.
QCoro::Task<> MyAudioHandler::_tryPlay() {
    const bool first = !_initialized;
    const bool autoPlay = first && autoPlayOnStartupNotifier().value();
    if (autoPlay) {
        if (playQueue.isEmpty()) {
            currentIndex = 0;
            if (const std::shared_ptr<Library> library = currentLibrary())
                playQueue = library->songList;
            notifyPlayQueueChanged();
        }
        if (!playQueue.isEmpty())
            isPlayingNotifier.setValue(true);
        else
            currentIndex = -1;
    }
    if (!playQueue.isEmpty()) {
        // Also catches the -1 of a state that had no song.
        if (currentIndex < 0 || currentIndex >= playQueue.size())
            currentIndex = 0;
        const std::optional<QByteArray> saved = readStateFile(_positionState);
        // An unreadable position file counts as "0", so the song starts at the beginning.
        const std::optional<milliseconds> start = decodePosition(saved.value_or(QByteArray("0")));
        co_await load(start);
        if (isPlayingNotifier.value())
            _startPositionTimer();
    }
    if (first) {
        _initialized = true;
        if (autoPlay && currentSongNotifier.value()) {
            if (const auto& open = playbackHooks().openLyricsPage)
                open();
        }
    }
}

QCoro::Task<> MyAudioHandler::applyEqualizer() {
    const QString filter = Equalizer::filterText(equalizer.gains);
    co_await _player->setAudioFilter(filter);
    // Saved after the player call has finished, using the gains as they are at that moment.
    saveEqualizerState();
}

void MyAudioHandler::saveEqualizerState() {
    if (!_equalizerState.isEmpty())
        writeJsonText(_equalizerState, encodeEqualizerGains(equalizer.gains));
}

}  // namespace vestrel
