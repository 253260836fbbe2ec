#pragma once
// Sort types of the song lists and the search filter. Sorting compares the sort keys
// precomputed in each record (no pinyin work here), texts by UTF-16 code units and
// case-sensitively.

#include "songs/song.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vestrel {

// An integer 0 to 12, held by the library, each folder view and each playlist.
namespace song_sort_types {
Q_NAMESPACE
QML_NAMED_ELEMENT(SongSort)

enum SongSortType : int {
    defaultOrder = 0,  // the list's own order
    titleAscending = 1,
    titleDescending = 2,
    artistAscending = 3,
    artistDescending = 4,
    albumAscending = 5,
    albumDescending = 6,
    durationAscending = 7,
    durationDescending = 8,
    modifiedAscending = 9,  // local and WebDAV libraries and folders only
    modifiedDescending = 10,
    randomTemporary = 11,  // a new random order on every sort
    randomPermanent = 12,  // never held: the list's own order is shuffled and saved instead
};
Q_ENUM_NS(SongSortType)

// The same types for QML, by name: `SongSort.Type.titleAscending` (QML reaches enum values
// that start in lower case only through a scoped enum's name).
enum class Type : int {
    defaultOrder = SongSortType::defaultOrder,
    titleAscending = SongSortType::titleAscending,
    titleDescending = SongSortType::titleDescending,
    artistAscending = SongSortType::artistAscending,
    artistDescending = SongSortType::artistDescending,
    albumAscending = SongSortType::albumAscending,
    albumDescending = SongSortType::albumDescending,
    durationAscending = SongSortType::durationAscending,
    durationDescending = SongSortType::durationDescending,
    modifiedAscending = SongSortType::modifiedAscending,
    modifiedDescending = SongSortType::modifiedDescending,
    randomTemporary = SongSortType::randomTemporary,
    randomPermanent = SongSortType::randomPermanent,
};
Q_ENUM_NS(Type)
}  // namespace song_sort_types

using song_sort_types::SongSortType;
using enum song_sort_types::SongSortType;

// What the artist sorts need of an entry of the artist-and-album index: entries compare
// by identity, then their year and pinyin key order them.
struct AlbumSortEntry {
    const void* identity = nullptr;
    std::optional<int> year;
    QString compareName;
};
// Finds the album entry of a display album title (getAlbum); none when the index has no
// such album. The artist-and-album index supplies it.
using AlbumLookup = std::function<std::optional<AlbumSortEntry>(const QString& displayAlbum)>;

// Where the song lists' sorts find the album entries: the artist-and-album index fills
// `albums` at start-up. An empty slot leaves the artist sorts with the songs' album keys.
struct SongSortHooks {
    AlbumLookup albums;
};
SongSortHooks& songSortHooks();

// Reorders `list` in place by `sortType`. 0, 12 and values outside 1..11 leave it as it
// is. The sort is stable and a total order, so equal songs keep their order:
// - descending reverses only the first key; disc then track (absent = 9999) break ties;
// - artist sorts: artist key, then the album entry's year (absent = 9999) and pinyin key,
//   then disc and track. A song whose album is not in the index (or without `albums`)
//   counts as an album without a year whose key is the song's own album key;
// - duration and modification-time sorts put songs without the value last, in their
//   previous order, whatever the direction.
void sortSongList(int sortType, SongList& list, const AlbumLookup& albums);
// The same with the album entries of `songSortHooks`: how every song list sorts.
void sortSongList(int sortType, SongList& list);

// The songs whose display title, artist or album contains the query, both lower-cased, in
// their order. The query is not trimmed; an empty query returns a copy of the list.
SongList filterSongList(const SongList& list, const QString& query);

}  // namespace vestrel
