/*
 * Orders a song list in place by a chosen sort type, and filters one by a search text. The sorts
 * run over an array of indices and move the shared pointers into place once at the end. They are
 * stable, so songs that compare equal keep the order they had, in descending sorts too. Descending
 * applies to the main key alone: disc and track still ascend within an album, and songs without a
 * value stay last.
 */
#include "library/song_sort.h"

#include "library/metadata_utils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace vestrel {

namespace {

// Stands in for an absent year, disc or track, so such a song comes after those with ordinary
// numbers.
constexpr int kMissingNumber = 9999;

// The disc decides before the track: disc 1 track 12 comes before disc 2 track 1.
int discTrackOrder(const MyAudioMetadata& a, const MyAudioMetadata& b) {
    const int discA = a.tags.disc.value_or(kMissingNumber);
    const int discB = b.tags.disc.value_or(kMissingNumber);
    if (discA != discB)
        return discA < discB ? -1 : 1;
    const int trackA = a.tags.track.value_or(kMissingNumber);
    const int trackB = b.tags.track.value_or(kMissingNumber);
    return trackA == trackB ? 0 : (trackA < trackB ? -1 : 1);
}

// Goes by the sign because QString::compare promises no particular size for its result. Ties stay
// 0, which keeps the descending sort stable.
int reversed(int c) { return c < 0 ? 1 : (c > 0 ? -1 : 0); }

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sorts `list` stably by a three-way comparison of its records.
template <typename Compare>
void stableSortBy(SongList& list, Compare compare) {
    // Plain pointers spare the comparison the reference counting of SongPtr. They stay valid
    // during the sort because the list still owns the records.
    std::vector<const MyAudioMetadata*> songs;
    songs.reserve(size_t(list.size()));
    for (const SongPtr& song : list)
        songs.push_back(song.get());
    std::vector<int> order(songs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*songs[size_t(a)], *songs[size_t(b)]) < 0; });
    // For the titles C, A, B the order is 1, 2, 0. Each index occurs once, so each pointer can be
    // moved out instead of copied.
    SongList sorted;
    sorted.reserve(list.size());
    for (int i : order)
        sorted.append(std::move(list[i]));
    list = std::move(sorted);
}

// Works out each song's keys once, before sorting, so the album lookup runs once per song and not
// once per comparison. An album the lookup knows supplies its year and compare name. Without a
// lookup or an entry, the song's own album key is used and the year counts as missing, which puts
// the album behind the artist's dated ones.
void sortByArtist(SongList& list, bool descending, const AlbumLookup& albums) {
    struct Key {
        const MyAudioMetadata* song;
        int year;
        QString albumKey;
        QString albumTitle;  // keeps two different entries with one key apart
    };
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (const SongPtr& song : list) {
        const QString title = getAlbum(song);
        std::optional<AlbumSortEntry> entry;
        if (albums)
            entry = albums(title);
        if (entry)
            keys.push_back({song.get(), entry->year.value_or(kMissingNumber), entry->compareName, title});
        else
            keys.push_back({song.get(), kMissingNumber, song->compareAlbum, title});
    }
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
        const Key& a = keys[size_t(ia)];
        const Key& b = keys[size_t(ib)];
        int c = QString::compare(a.song->compareArtist, b.song->compareArtist);
        // The direction ends here: below the artist, albums run from the oldest year and tracks
        // from the first, even when artists run backwards.
        if (c != 0)
            return descending ? c > 0 : c < 0;
        if (a.year != b.year)
            return a.year < b.year;
        if ((c = QString::compare(a.albumKey, b.albumKey)) != 0)
            return c < 0;
        if ((c = QString::compare(a.albumTitle, b.albumTitle)) != 0)
            return c < 0;
        return discTrackOrder(*a.song, *b.song) < 0;
    });
    SongList sorted;
    sorted.reserve(list.size());
    for (int i : order)
        sorted.append(std::move(list[i]));
    list = std::move(sorted);
}

// Songs with the value first, ordered by it; songs without it last.
template <typename Get>
void sortByOptional(SongList& list, bool descending, Get get) {
    // The missing case returns before the direction is looked at. Durations 200, none, 100 become
    // 100, 200, none ascending and 200, 100, none descending. Getters return references to the
    // record's own field, so no value is copied per comparison.
    stableSortBy(list, [&](const MyAudioMetadata& a, const MyAudioMetadata& b) {
        const auto& va = get(a);
        const auto& vb = get(b);
        if (!va || !vb)
            return va ? -1 : (vb ? 1 : 0);
        return descending ? threeWay(*vb, *va) : threeWay(*va, *vb);
    });
}

}  // namespace

// A sort type without a case here leaves the list as it is.
void sortSongList(int sortType, SongList& list, const AlbumLookup& albums) {
    switch (sortType) {
    case titleAscending:
    case titleDescending: {
        const bool descending = sortType == titleDescending;
        stableSortBy(list, [descending](const MyAudioMetadata& a, const MyAudioMetadata& b) {
            const int c = QString::compare(a.compareTitle, b.compareTitle);
            return descending ? reversed(c) : c;
        });
        break;
    }
    case artistAscending:
    case artistDescending:
        sortByArtist(list, sortType == artistDescending, albums);
        break;
    case albumAscending:
    case albumDescending: {
        const bool descending = sortType == albumDescending;
        stableSortBy(list, [descending](const MyAudioMetadata& a, const MyAudioMetadata& b) {
            const int c = QString::compare(a.compareAlbum, b.compareAlbum);
            if (c != 0)
                return descending ? reversed(c) : c;
            return discTrackOrder(a, b);
        });
        break;
    }
    case durationAscending:
    case durationDescending:
        sortByOptional(list, sortType == durationDescending,
                       [](const MyAudioMetadata& s) -> const auto& { return s.tags.duration; });
        break;
    case modifiedAscending:
    case modifiedDescending:
        sortByOptional(list, sortType == modifiedDescending,
                       [](const MyAudioMetadata& s) -> const auto& { return s.modified; });
        break;
    case randomTemporary:
        // Draws a new order on each call, so sorting again doesn't bring back the previous one.
        std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
        break;
    default:
        break;
    }
}

// An empty query returns the whole list. Otherwise a song stays if its title, artist or album
// contains the query, ignoring case, and the order is kept. The query isn't trimmed, so spaces in
// it must match too.
SongList filterSongList(const SongList& list, const QString& query) {
    if (query.isEmpty())
        return list;
    const QString needle = query.toLower();
    SongList result;
    for (const SongPtr& song : list) {
        if (getTitle(song).toLower().contains(needle) || getArtist(song).toLower().contains(needle) ||
            getAlbum(song).toLower().contains(needle))
            result.append(song);
    }
    return result;
}

}  // namespace vestrel
