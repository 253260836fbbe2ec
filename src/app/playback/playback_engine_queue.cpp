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
    // Mode 1 is shuffle and mode 2 is repeat-one. Mode 0 answers false even if a backup is still
    // held.
    const int mode = m_playModeNotifier.value();
    // A backup held in repeat-one mode means repeat-one was entered from a shuffled queue.
    return mode == 1 || (mode == 2 && (m_tmpPlayMode == 1 || !m_playQueueTmp.isEmpty()));
}

void PlaybackEngine::notifyPlayQueueChanged() {
    // The value carries no queue data, just a count that differs after each change. The index
    // signal goes out with it because an edit may have moved the current entry.
    m_playQueueNotifier.setValue(m_playQueueNotifier.value() + 1);
    emit currentIndexChanged();
}

QCoro::Task<> PlaybackEngine::setPlayQueue(SongList songs, int mode, std::optional<int> targetIndex) {
    if (songs.isEmpty())
        co_return;
    const int size = int(songs.size());
    // Without a target index the mode picks the start: a random row for mode 1, otherwise row 0,
    // with the play mode set to match. With one, `mode` is ignored and the current play mode
    // stays; an index outside the list, such as 7 with 5 songs, falls back to 0.
    if (!targetIndex) {
        const bool shuffled = mode == 1;
        m_currentIndex = shuffled ? int(QRandomGenerator::global()->bounded(size)) : 0;
        m_playModeNotifier.setValue(shuffled ? 1 : 0);
    } else {
        m_currentIndex = *targetIndex >= 0 && *targetIndex < size ? *targetIndex : 0;
    }
    m_playQueue = std::move(songs);
    // The index has to be set by now, because shuffle() brings that song to the front. The other
    // branch drops a backup that belonged to the former queue.
    if (isShuffled())
        shuffle();
    else
        m_playQueueTmp.clear();
    notifyPlayQueueChanged();
    co_await loadAndPlay();
    saveAllStates();
}

QCoro::Task<> PlaybackEngine::replaceQueue(SongList songs, int index, std::optional<milliseconds> start) {
    // While shuffled the given order is also the one that leaving shuffle restores.
    const bool shuffled = isShuffled();
    m_playQueue = std::move(songs);
    m_playQueueTmp = shuffled ? m_playQueue : SongList();
    // An index outside the new list becomes -1, and then the queue is announced and saved without
    // a load.
    m_currentIndex = index >= 0 && index < m_playQueue.size() ? index : -1;
    commitQueueChange();
    if (m_currentIndex >= 0)
        co_await load(start);
}

QCoro::Task<> PlaybackEngine::playAt(int index) {
    if (index < 0 || index >= m_playQueue.size())
        co_return;
    m_currentIndex = index;
    co_await loadAndPlay();
}

bool PlaybackEngine::add2Last(const SongPtr& song) { return appendSongs({song}); }

bool PlaybackEngine::insert2Next(const SongPtr& song) { return insertSongsNext({song}); }

bool PlaybackEngine::appendSongs(const SongList& songs) {
    bool changed = false;
    // `|=` does not short-circuit, so the later songs are still inserted after one has succeeded.
    // The commit waits until the loop is done, which saves a batch once.
    for (const SongPtr& song : songs)
        changed |= applyInsert(PlayQueueLogic::add2Last(m_playQueue, m_currentIndex, song), song);
    if (changed)
        commitQueueChange();
    return changed;
}

bool PlaybackEngine::insertSongsNext(const SongList& songs) {
    bool changed = false;
    // Last first, so that each lands in front of the ones after it.
    for (auto song = songs.crbegin(); song != songs.crend(); ++song)
        changed |= applyInsert(PlayQueueLogic::insert2Next(m_playQueue, m_currentIndex, *song), *song);
    if (changed)
        commitQueueChange();
    return changed;
}

// Takes over the index that PlayQueueLogic worked out for the changed queue. The return value
// tells the batch loops whether there is something to commit.
bool PlaybackEngine::applyInsert(const std::optional<QueueInsertResult>& result, const SongPtr& song) {
    if (!result)
        return false;
    m_currentIndex = result->currentIndex;
    // While shuffled, an added song also goes to the end of the backup, or it would vanish when
    // shuffle is left.
    if (result->added && isShuffled())
        m_playQueueTmp.append(song);
    return true;
}

// Rearranges the playing order alone; the backup keeps its own, so leaving shuffle undoes the
// move.
void PlaybackEngine::moveEntry(int from, int to) {
    const int size = int(m_playQueue.size());
    if (from < 0 || to < 0 || from >= size || to >= size || from == to)
        return;
    m_playQueue.move(from, to);
    m_currentIndex = PlayQueueLogic::indexAfterMove(m_currentIndex, from, to);
    commitQueueChange();
}

QCoro::Task<> PlaybackEngine::removeEntries(QList<int> rows) {
    const int size = int(m_playQueue.size());
    rows.removeIf([size](int row) { return row < 0 || row >= size; });
    // Highest row first: a removal shifts the rows after it, so the rows still to come stay valid.
    // Sorting also puts duplicates side by side, as std::unique needs. Rows {2, 5, 2} become {5,
    // 2}.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        co_return;
    // The rows are valid and distinct here, so an equal count means the whole queue goes.
    if (rows.size() == size) {
        co_await clear();
        co_return;
    }
    // Both values are taken before deleteAt() runs, as they use the row numbers from before the
    // removal. With current row 4 and rows {5, 4, 1}, `before` is 1 and the index becomes 3, where
    // old row 6 now stands.
    const bool removedCurrent = rows.contains(m_currentIndex);
    const int before = int(std::count_if(rows.begin(), rows.end(), [this](int row) { return row < m_currentIndex; }));
    for (const int row : std::as_const(rows))
        deleteAt(row);
    // Without the current entry the one that followed it now stands at its place.
    m_currentIndex -= before;
    // Nothing followed the removed entry, so the queue starts over at its first row.
    if (removedCurrent && m_currentIndex >= m_playQueue.size())
        m_currentIndex = 0;
    commitQueueChange();
    if (removedCurrent)
        co_await load();
}

void PlaybackEngine::commitQueueChange() {
    notifyPlayQueueChanged();
    saveAllStates();
}

void PlaybackEngine::shuffle() {
    if (m_playQueue.isEmpty())
        return;
    // The backup has to be taken before the first swap, which already disturbs the given order.
    m_playQueueTmp = m_playQueue;
    std::mt19937 random(QRandomGenerator::global()->generate());
    if (m_currentIndex >= 0 && m_currentIndex < m_playQueue.size()) {
        // The current song goes to row 0 and the rest is shuffled behind it, so the other songs
        // still lie ahead. With [A, B, C, D] and index 2 the swap gives [C, B, A, D]; then B, A
        // and D are mixed.
        m_playQueue.swapItemsAt(0, m_currentIndex);
        std::shuffle(m_playQueue.begin() + 1, m_playQueue.end(), random);
        m_currentIndex = 0;
    } else {
        // No current entry: the whole queue is backed up and shuffled.
        std::shuffle(m_playQueue.begin(), m_playQueue.end(), random);
        m_currentIndex = -1;
    }
    notifyPlayQueueChanged();
}

QCoro::Task<> PlaybackEngine::changePlayMode(int mode) {
    if (mode == m_playModeNotifier.value())
        co_return;
    if (mode == 1) {
        // A backup already there means the queue is still shuffled, as when coming back from
        // repeat-one. Shuffling again would overwrite the given order with the shuffled one.
        if (m_playQueueTmp.isEmpty())
            shuffle();
    } else if (mode == 0 && !m_playQueueTmp.isEmpty()) {
        m_playQueue = m_playQueueTmp;
        m_playQueueTmp.clear();
        // The old index counted rows of the shuffled list, so the current song is looked up again
        // in the restored one; -1 if there is no such song.
        const SongPtr& current = m_currentSongNotifier.value();
        m_currentIndex = current ? int(m_playQueue.indexOf(current)) : -1;
        notifyPlayQueueChanged();
    }
    m_playModeNotifier.setValue(mode);
    // Entering mode 2 touches neither list, so the queue file can stay as it is; the mode itself
    // goes into the play state.
    if (mode != 2)
        savePlayQueueState();
    savePlayState();
}

void PlaybackEngine::reversePlayQueue() {
    if (m_playQueue.isEmpty())
        return;
    std::reverse(m_playQueue.begin(), m_playQueue.end());
    const SongPtr& current = m_currentSongNotifier.value();
    m_currentIndex = current ? int(m_playQueue.indexOf(current)) : -1;
    commitQueueChange();
}

void PlaybackEngine::deleteAt(int index) {
    if (index < 0 || index >= m_playQueue.size())
        return;
    // The backup has another order, so the song is searched there, and this has to happen while
    // the queue row still holds it. The index, the notification and the save are left to the
    // caller.
    if (!m_playQueueTmp.isEmpty())
        m_playQueueTmp.removeOne(m_playQueue[index]);
    m_playQueue.removeAt(index);
}

QCoro::Task<> PlaybackEngine::clear() {
    stop();
    emptyQueue();
    saveAllStates();
    co_return;
}

// Unlike clear(), this does not call saveAllStates() after emptying the queue.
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
    m_isTrackLoading = false;
    m_playQueue.clear();
    m_playQueueTmp.clear();
    m_currentIndex = -1;
    m_currentSongNotifier.setValue(nullptr);
    resetCoverColor();
    notifyPlayQueueChanged();
}

// Maps songs to the current library's records by id and keeps their order. Ids the library does
// not have are dropped, so the result may be shorter and old indices need not fit it. Without a
// library it is empty.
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
    m_playQueue = getNewQueue(m_playQueue);
    m_playQueueTmp = getNewQueue(m_playQueueTmp);
    notifyPlayQueueChanged();
    if (const SongPtr current = m_currentSongNotifier.value()) {
        const std::shared_ptr<Library> library = currentLibrary();
        const SongPtr record = library ? library->songMap.value(current->id) : nullptr;
        if (!record) {
            m_currentSongNotifier.setValue(nullptr);
            m_currentIndex = -1;
            if (!m_playQueue.isEmpty())
                co_await skipToNext();
            else
                co_await stop();
        } else {
            co_await setLyricsAndUpdateColors(record);
            m_currentSongNotifier.setValue(record);
            // Dropped songs shift the rows, so the index is searched anew: with [A, B, C], B
            // dropped and C current, it goes from 2 to 1.
            m_currentIndex = int(m_playQueue.indexOf(record));
            emit currentIndexChanged();
            updateServiceMediaItem(record);
        }
    }
    saveAllStates();
}

}  // namespace vestrel
