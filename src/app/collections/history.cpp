/*
 * Fills and updates two song lists, raising a counter for each so that listeners know to read them
 * again. A load empties both, then takes them from the server or derives them from play counts and
 * last-played times. A play only shifts one song within the lists instead of sorting again. Both
 * roads set `source` first, since later steps branch on it.
 */
#include "collections/history.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/library_services.h"
#include "settings/client_factories.h"
#include "songs/song_changes.h"
#include "sources/stream_client.h"

#include <algorithm>

namespace vestrel {

namespace {

void raise(Notifier<int>& notifier) { notifier.setValue(notifier.value() + 1); }

bool keepsServerRecently(SourceType source) { return source == SourceType::emby || source == SourceType::feiniu; }

}  // namespace

QCoro::Task<> History::load(SongList songList) {
    clear();
    source = sourceType();
    // Held by value, so the client outlives the awaits even if the source is switched meanwhile.
    const std::shared_ptr<StreamClient> client = streamClient();
    if (source == SourceType::emby) {
        if (client) {
            if (const auto frequently = co_await client->getFrequentlySongs())
                frequentlyList.append(*frequently);
            raise(frequentlyNotifier);
            if (const auto recently = co_await client->getRecentlySongs())
                recentlyList.append(*recently);
        } else {
            // Without a client both lists stay empty; the counters still rise, because clear() did
            // not announce the emptying.
            raise(frequentlyNotifier);
        }
    } else {
        std::optional<SongList> serverRecently;
        if (source == SourceType::feiniu && client)
            serverRecently = co_await client->getRecentlySongs();
        loadFromSongs(songList, serverRecently);
    }
    raise(recentlyNotifier);
}

QCoro::Task<> History::addSongTimes(SongPtr song, int count) {
    source = sourceType();
    const SourceType songSource = source;
    // The server of the song's own source, taken now: the awaits below may outlast a
    // source switch, and a play must never be reported to another server.
    std::shared_ptr<StreamClient> client = streamClient();
    if (client && client->sourceType() != songSource)
        client.reset();
    addToRecentlyPlayed(song);
    if (source != SourceType::emby) {
        recordSongTimes(song, count);
        // Set before the change is published and the row updated, so the record already holds the
        // new count and time.
        song->lastPlayed = QDateTime::currentDateTime();
        publishSongChange(song, SongChange::plays);
        if (const std::shared_ptr<Library> current = currentLibrary())
            co_await current->updatePlayCount(song);
    }
    // One report per counted play: a count of 3 sends three, one after another.
    if (isStreamSourceType(songSource) && client) {
        for (int i = 0; i < count; ++i)
            co_await client->scrobble(song->id);
    }
    if (songSource == SourceType::emby && client && sourceType() == songSource) {
        const std::optional<SongList> frequently = co_await client->getFrequentlySongs();
        // The source is checked again because it may have changed during the fetch; a failed or
        // empty answer keeps the present list.
        if (frequently && !frequently->isEmpty() && sourceType() == songSource) {
            frequentlyList = *frequently;
            raise(frequentlyNotifier);
        }
    }
    callService(libraryServices().updateBackground);
}

void History::clear() {
    frequentlyList.clear();
    recentlyList.clear();
}

void History::loadFromSongs(const SongList& songList, const std::optional<SongList>& serverRecently) {
    for (const SongPtr& song : songList) {
        // The sorts below dereference `lastPlayed`, so songs without one must not get in.
        if (song->playCount <= 0 || !song->lastPlayed)
            continue;
        frequentlyList.append(song);
        if (source != SourceType::feiniu)
            recentlyList.append(song);
    }
    std::stable_sort(frequentlyList.begin(), frequentlyList.end(), [](const SongPtr& a, const SongPtr& b) {
        if (a->playCount != b->playCount)
            return a->playCount > b->playCount;
        // Among equal counts the song played longest ago leads, which matches where
        // recordSongTimes puts a fresh play.
        return *a->lastPlayed < *b->lastPlayed;
    });
    if (source == SourceType::feiniu) {
        if (serverRecently)
            recentlyList.append(*serverRecently);
    } else {
        std::stable_sort(recentlyList.begin(), recentlyList.end(),
                         [](const SongPtr& a, const SongPtr& b) { return *a->lastPlayed > *b->lastPlayed; });
    }
    raise(frequentlyNotifier);
}

void History::addToRecentlyPlayed(const SongPtr& song) {
    // Removed first, so a replayed song moves to the front instead of appearing twice.
    recentlyList.removeOne(song);
    recentlyList.prepend(song);
    if (keepsServerRecently(source) && recentlyList.size() > kServerRecentlyCap)
        recentlyList.resize(kServerRecentlyCap);
    raise(recentlyNotifier);
}

// Relies on the list being in descending count order. With counts 9, 5, 5, 4, two more plays of
// the last song make it 6: it passes both fives and stops at index 1.
void History::recordSongTimes(const SongPtr& song, int count) {
    qsizetype index = frequentlyList.indexOf(song);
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

History& history() {
    // Never deleted, so references stay valid until the process ends.
    static auto* instance = new History();
    return *instance;
}

}  // namespace vestrel
