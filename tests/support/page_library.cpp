/*
 * Turns each audio fixture into a song with made-up names, publishes the songs as the current
 * library, and then fills the artist and album index, the history and the playlists from the same
 * list. All of them share the same Song objects, so a change to a song shows everywhere.
 */
#include "page_library.h"

#include "await_task.h"
#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"

#include <QDir>

namespace vestrel::test {

namespace {

const char* const kAlbums[] = {"Blue Horizons", "Night Drive", "城市之光", "Paper Boats", "Winter Tales", "Echoes"};
const char* const kArtists[] = {"Mara Lind", "The Lanterns", "林小雨", "Oskar Vey"};
const char* const kTitles[] = {"Morning Light", "Slow River",  "夜空",          "Glass Hearts", "Northern Road",
                               "Tin Soldier",   "Open Window", "Silver Lining", "雨后",         "Old Maps",
                               "Last Ferry",    "Quiet Storm", "Golden Hour",   "风的歌",       "Low Tide",
                               "Paper Moon",    "Afterglow"};

}  // namespace

PageLibrary buildPageLibrary() {
    PageLibrary built;
    setSourceType(SourceType::local);
    auto lib = std::make_shared<Library>();
    const QDir fixtures(fixturePath(QStringLiteral("audio")));
    // Sorted by name, so a given file gets the same title, artist and album on each run.
    const QStringList files = fixtures.entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < files.size(); ++i) {
        const QString path = fixtures.filePath(files.at(i));
        // A file whose tags can't be read still becomes a song, starting from empty tags.
        SongTags tags = TagReader::readLocalFile(path, false).tags.value_or(SongTags{});
        // The three lists wrap at different lengths: file 7 gets "Silver Lining", artist 3 (7 % 4)
        // and album 1 (7 % 6). Album 1 also holds file 1 by artist 1, so an album can have several
        // artists.
        tags.title = QString::fromUtf8(kTitles[i % std::size(kTitles)]);
        tags.artist = QString::fromUtf8(kArtists[i % std::size(kArtists)]);
        tags.album = QString::fromUtf8(kAlbums[i % std::size(kAlbums)]);
        tags.albumArtist = tags.artist;
        Song::Options options;
        options.path = path;
        auto song = std::make_shared<Song>(tags, path, options);
        lib->songMap.insert(path, song);
        lib->songList.append(song);
    }
    lib->isSynced = true;
    built.songs = lib->songList;
    built.folder = std::make_shared<Folder>(QStringLiteral("f1"), fixtures.absolutePath(), false);
    built.folder->songs = built.songs;
    built.emptyFolder = std::make_shared<Folder>(QStringLiteral("f2"), QStringLiteral("/music/empty folder"), false);
    lib->folderList = {built.folder, built.emptyFolder};
    setLibrary(lib);
    lib->foldersNotifier.setValue(lib->foldersNotifier.value() + 1);

    artistAlbumManager().classify(built.songs);

    History& played = history();
    // Songs 0 to 6 here and 5 to 12 below, so 5 and 6 are in both lists. The counters are raised
    // once both lists are in place.
    played.frequentlyList = built.songs.mid(0, 7);
    played.recentlyList = built.songs.mid(5, 8);
    played.frequentlyNotifier.setValue(played.frequentlyNotifier.value() + 1);
    played.recentlyNotifier.setValue(played.recentlyNotifier.value() + 1);

    PlaylistManager& playlists = playlistManager();
    playlists.reset();
    // Each task is awaited to its end because the playlists are looked up and dereferenced right
    // below.
    awaitTask(playlists.load(SongMap()));
    for (const char* name : {"Road Trip", "Empty"})
        awaitTask(playlists.createPlaylist(QString::fromLatin1(name)));
    // Songs 2 to 4 here and 8 to 12 in "Road Trip", set directly on the playlists; the single
    // raiseUpdate() afterwards announces both.
    playlists.favorite()->songs = built.songs.mid(2, 3);
    playlists.getPlaylistByName(QStringLiteral("Road Trip"))->songs = built.songs.mid(8, 5);
    playlists.raiseUpdate();
    return built;
}

}  // namespace vestrel::test
