/*
 * Keeps two lists of a library's songs, one ranked by play count and one with the latest played
 * first. _loadFromSongs() fills both by appending, so clear() must come before a second load; for
 * one source type the recent list comes from the server instead. After that single plays move one
 * song at a time, without a new sort.
 */
#include "library/history.h"

#include <algorithm>

namespace vestrel {

namespace {

void raise(Notifier<int>& notifier) { notifier.setValue(notifier.value() + 1); }

bool keepsServerRecently(SourceType source) {
    return source == SourceType::emby || source == SourceType::feiniu;
}

}  // namespace

void History::clear() {
    frequentlyList.clear();
    recentlyList.clear();
}

void History::_loadFromSongs(const SongList& songList, const std::optional<SongList>& serverRecently) {
    for (const SongPtr& song : songList) {
        if (song->playCount <= 0 || !song->lastPlayed)
            continue;
        frequentlyList.append(song);
        if (source != SourceType::feiniu)
            recentlyList.append(song);
    }
    // On equal counts the song played longer ago leads, which agrees with _addSongTimes(), where a
    // song that reaches a count goes behind those already there. lastPlayed is set for every song
    // kept above.
    std::stable_sort(frequentlyList.begin(), frequentlyList.end(), [](const SongPtr& a, const SongPtr& b) {
        if (a->playCount != b->playCount)
            return a->playCount > b->playCount;
        return *a->lastPlayed < *b->lastPlayed;
    });
    if (source == SourceType::feiniu) {
        if (serverRecently)
            recentlyList.append(*serverRecently);
    } else {
        std::stable_sort(recentlyList.begin(), recentlyList.end(), [](const SongPtr& a, const SongPtr& b) {
            return *a->lastPlayed > *b->lastPlayed;
        });
    }
    raise(frequentlyNotifier);
}

void History::_add2Recently(const SongPtr& song) {
    recentlyList.removeOne(song);
    recentlyList.prepend(song);
    if (keepsServerRecently(source) && recentlyList.size() > kServerRecentlyCap)
        recentlyList.resize(kServerRecentlyCap);
    raise(recentlyNotifier);
}

void History::_addSongTimes(const SongPtr& song, int count) {
    qsizetype index = frequentlyList.indexOf(song);
    // Raised before the search, which only moves forward, so `count` must not be negative.
    song->playCount += count;
    if (index < 0) {
        frequentlyList.append(song);
        index = frequentlyList.size() - 1;
    }
    // Ahead of every song with a lower count, behind the first with an equal or higher one.
    while (index > 0 && frequentlyList[index - 1]->playCount < song->playCount) {
        frequentlyList.swapItemsAt(index - 1, index);
        --index;
    }
    raise(frequentlyNotifier);
}

}  // namespace vestrel
