#pragma once
// The realistic library of the library-scale benchmarks: 100,000 songs on about 10,000
// albums by about 3,000 artists, Chinese and Latin names, some songs by several artists,
// some without album or artist tags.

#include "collections/artist_album_manager.h"
#include "library/library.h"
#include "songs/song.h"

#include "bench_tag_text.h"

#include <QRandomGenerator>

#include <vector>

namespace vestrel::bench {

constexpr int kSongs = 100000;
constexpr int kArtists = 3000;
constexpr int kAlbums = 10000;

inline SongPtr record(SongTags tags, QRandomGenerator& random) {
    return std::make_shared<Song>(std::move(tags),
                                  QStringLiteral("%1").arg(random.generate64(), 16, 16, QLatin1Char('0')));
}

// The tags of the realistic library's songs, with the album artist of each song's album.
inline std::vector<SongTags> realisticTags(int count) {
    QRandomGenerator random(11);
    QStringList artists;
    for (int i = 0; i < kArtists; ++i)
        artists.append(randomTagText(random, i % 2) + QStringLiteral(" %1").arg(i));
    struct AlbumInfo {
        QString title;
        QString artist;
        int year;
    };
    std::vector<AlbumInfo> albums;
    for (int i = 0; i < kAlbums; ++i)
        albums.push_back({randomTagText(random, i % 3 == 0) + QStringLiteral(" %1").arg(i),
                          artists[random.bounded(kArtists)], 1970 + random.bounded(55)});
    std::vector<SongTags> songs;
    songs.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const AlbumInfo& album = albums[std::size_t(random.bounded(kAlbums))];
        SongTags tags;
        tags.title = randomTagText(random, random.bounded(2));
        tags.artist = album.artist;
        tags.albumArtist = album.artist;
        if (i % 10 == 0)  // a guest on the song
            tags.artist = album.artist + QStringLiteral(" & ") + artists[random.bounded(kArtists)];
        if (i % 97 != 0)
            tags.album = album.title;  // else "Unknown Album"
        if (i % 211 == 0)
            tags.artist.reset();  // "Unknown Artist"
        if (i % 7 != 0)
            tags.year = album.year;
        tags.track = 1 + random.bounded(15);
        tags.disc = random.bounded(10) == 0 ? 2 : 1;
        tags.duration = std::chrono::milliseconds(random.bounded(60000, 400000));
        songs.push_back(std::move(tags));
    }
    return songs;
}

inline SongList buildLibrary(int count) {
    prepareStreamingAppDir();
    QRandomGenerator random(13);
    SongList songs;
    songs.reserve(count);
    for (SongTags& tags : realisticTags(count))
        songs.append(record(std::move(tags), random));
    return songs;
}

// Makes a synced library of `count` realistic songs the current one, with its artist and
// album index.
inline std::shared_ptr<Library> installLibrary(int count) {
    auto library = std::make_shared<Library>();
    library->songList = buildLibrary(count);
    for (const SongPtr& song : library->songList)
        library->songMap.insert(song->id, song);
    library->isSynced = true;
    setLibrary(library);
    artistAlbumManager().classify(library->songList);
    return library;
}

}  // namespace vestrel::bench
