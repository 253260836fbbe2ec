// The play queue, its shuffle backup and the play modes.

#include "playback/playback_engine.h"

#include "library/library.h"
#include "playback/play_queue_logic.h"
#include "playback/playback_hooks.h"

#include <QRandomGenerator>

#include <algorithm>
#include <random>

namespace vestrel {

namespace {

void resetCoverColor() {
    if (const auto& colors = playbackHooks().updateSongColors)
        colors(nullptr);
}

}  // namespace

bool PlaybackEngine::isShuffled() const {
    const int mode = playModeNotifier.value();
    // A backup held in repeat-one mode means repeat-one was entered from a shuffled queue.
    return mode == 1 || (mode == 2 && (tmpPlayMode == 1 || !playQueueTmp.isEmpty()));
}

void PlaybackEngine::notifyPlayQueueChanged() {
    playQueueNotifier.setValue(playQueueNotifier.value() + 1);
    emit currentIndexChanged();
}

QCoro::Task<> PlaybackEngine::setPlayQueue(SongList songs, int mode, std::optional<int> targetIndex) {
    if (songs.isEmpty())
        co_return;
    const int size = int(songs.size());
    if (!targetIndex) {
        const bool shuffled = mode == 1;
        currentIndex = shuffled ? int(QRandomGenerator::global()->bounded(size)) : 0;
        playModeNotifier.setValue(shuffled ? 1 : 0);
    } else {
        currentIndex = *targetIndex >= 0 && *targetIndex < size ? *targetIndex : 0;
    }
    playQueue = std::move(songs);
    if (isShuffled())
        shuffle();
    else
        playQueueTmp.clear();
    notifyPlayQueueChanged();
    co_await loadAndPlay();
    saveAllStates();
}

bool PlaybackEngine::add2Last(const SongPtr& song) {
    return applyInsert(PlayQueueLogic::add2Last(playQueue, currentIndex, song), song);
}

bool PlaybackEngine::insert2Next(const SongPtr& song) {
    return applyInsert(PlayQueueLogic::insert2Next(playQueue, currentIndex, song), song);
}

bool PlaybackEngine::applyInsert(const std::optional<QueueInsertResult>& result, const SongPtr& song) {
    if (!result)
        return false;
    currentIndex = result->currentIndex;
    if (result->added && isShuffled())
        playQueueTmp.append(song);
    notifyPlayQueueChanged();
    return true;
}

void PlaybackEngine::shuffle() {
    if (playQueue.isEmpty())
        return;
    playQueueTmp = playQueue;
    std::mt19937 random(QRandomGenerator::global()->generate());
    if (currentIndex >= 0 && currentIndex < playQueue.size()) {
        playQueue.swapItemsAt(0, currentIndex);
        std::shuffle(playQueue.begin() + 1, playQueue.end(), random);
        currentIndex = 0;
    } else {
        // No current entry: the whole queue is backed up and shuffled.
        std::shuffle(playQueue.begin(), playQueue.end(), random);
        currentIndex = -1;
    }
    notifyPlayQueueChanged();
}

QCoro::Task<> PlaybackEngine::changePlayMode(int mode) {
    if (mode == playModeNotifier.value())
        co_return;
    if (mode == 1) {
        if (playQueueTmp.isEmpty())
            shuffle();
    } else if (mode == 0 && !playQueueTmp.isEmpty()) {
        playQueue = playQueueTmp;
        playQueueTmp.clear();
        const SongPtr& current = currentSongNotifier.value();
        currentIndex = current ? int(playQueue.indexOf(current)) : -1;
        notifyPlayQueueChanged();
    }
    playModeNotifier.setValue(mode);
    if (mode != 2)
        savePlayQueueState();
    savePlayState();
}

void PlaybackEngine::reversePlayQueue() {
    if (playQueue.isEmpty())
        return;
    std::reverse(playQueue.begin(), playQueue.end());
    const SongPtr& current = currentSongNotifier.value();
    currentIndex = current ? int(playQueue.indexOf(current)) : -1;
    notifyPlayQueueChanged();
    saveAllStates();
}

void PlaybackEngine::deleteAt(int index) {
    if (index < 0 || index >= playQueue.size())
        return;
    if (!playQueueTmp.isEmpty())
        playQueueTmp.removeOne(playQueue[index]);
    playQueue.removeAt(index);
    notifyPlayQueueChanged();
}

QCoro::Task<> PlaybackEngine::clear() {
    stop();
    emptyQueue();
    saveAllStates();
    co_return;
}

void PlaybackEngine::justClear() {
    m_player->stop();
    updateIsPlaying(false);
    updatePlaybackState(std::nullopt, true);
    m_positionTimer.stop();
    emptyQueue();
}

void PlaybackEngine::emptyQueue() {
    // A load still on its way must not bring its song back.
    ++m_loadGeneration;
    isTrackLoading = false;
    playQueue.clear();
    playQueueTmp.clear();
    currentIndex = -1;
    currentSongNotifier.setValue(nullptr);
    resetCoverColor();
    notifyPlayQueueChanged();
}

SongList PlaybackEngine::getNewQueue(const SongList& songs) const {
    const std::shared_ptr<Library> current = currentLibrary();
    if (!current)
        return {};
    SongList mapped;
    mapped.reserve(songs.size());
    for (const SongPtr& song : songs) {
        if (SongPtr record = current->songMap.value(song->id))
            mapped.append(std::move(record));
    }
    return mapped;
}

QCoro::Task<> PlaybackEngine::sync() {
    playQueue = getNewQueue(playQueue);
    playQueueTmp = getNewQueue(playQueueTmp);
    notifyPlayQueueChanged();
    if (const SongPtr current = currentSongNotifier.value()) {
        const std::shared_ptr<Library> library = currentLibrary();
        const SongPtr record = library ? library->songMap.value(current->id) : nullptr;
        if (!record) {
            currentSongNotifier.setValue(nullptr);
            currentIndex = -1;
            if (!playQueue.isEmpty())
                co_await skipToNext();
            else
                co_await stop();
        } else {
            co_await setLyricsAndUpdateColors(record);
            currentSongNotifier.setValue(record);
            currentIndex = int(playQueue.indexOf(record));
            emit currentIndexChanged();
            updateServiceMediaItem(record);
        }
    }
    saveAllStates();
}

}  // namespace vestrel
