// The whole road of a local-folder library without any screen: the folder is scanned and
// stored by a sync, the library is rebuilt from its database by a reload, and songs,
// folders, artists, albums, playlists, favourites and history are listed from it.

#include "await_task.h"
#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "songs/metadata_utils.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vestrel;

namespace {

class LibraryRoad : public test::TempAppDir {};

QStringList idsOf(const SongList& songs) {
    QStringList ids;
    for (const SongPtr& song : songs)
        ids.append(song->id);
    return ids;
}

TEST_F(LibraryRoad, LocalFolderIsScannedStoredReloadedAndListed) {
    setSourceType(SourceType::local);
    streamClient() = nullptr;
    LibraryLoader::handleLegacyVersionData();
    setLibrary(std::make_shared<Library>());

    // The music folder: a copy of the committed fixtures, one file per scanned format.
    const QString music = path("music");
    ASSERT_TRUE(QDir().mkpath(music));
    const QDir fixtures(test::fixturePath("audio"));
    const QStringList files = fixtures.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 17);
    for (const QString& file : files)
        ASSERT_TRUE(QFile::copy(fixtures.filePath(file), music + "/" + file));
    ASSERT_TRUE(test::awaitTask(library().updateFolders({music})));

    test::awaitTask(LibraryLoader::sync());
    EXPECT_FALSE(isLibraryBusy());
    ASSERT_EQ(library().songList.size(), files.size());
    EXPECT_TRUE(library().isSynced);
    const QStringList ids = idsOf(library().songList);
    for (const SongPtr& song : std::as_const(library().songList)) {
        const QString suffix = QFileInfo(song->id).suffix();
        EXPECT_EQ(getTitle(song), "Fixture " + suffix) << song->id.toStdString();
    }
    ASSERT_TRUE(artistAlbumManager().isClassified);
    ASSERT_EQ(artistAlbumManager().albums.size(), 1);
    EXPECT_EQ(artistAlbumManager().albums.first()->name, "Vestrel Album");
    EXPECT_EQ(artistAlbumManager().albums.first()->songs.size(), files.size());

    // What the user adds: a playlist, a favourite, two counted plays.
    const SongList& songs = library().songList;
    test::awaitTask(playlistManager().createPlaylist("Road"));
    const PlaylistPtr road = playlistManager().getPlaylistByName("Road");
    ASSERT_TRUE(road);
    test::awaitTask(road->add({songs[0], songs[1]}));
    test::awaitTask(playlistManager().favorite()->add({songs[2]}));
    test::awaitTask(history().addSongTimes(songs[3], 2));
    const QString played = songs[3]->id;
    const QStringList roadIds = idsOf(road->songs);
    const std::shared_ptr<Library> scanned = currentLibrary();

    // Reload: a new library read back from "metadata.db" and the stores rebuilt from it.
    test::awaitTask(LibraryLoader::reload());
    EXPECT_FALSE(isLibraryBusy());
    ASSERT_NE(currentLibrary(), scanned);
    EXPECT_EQ(idsOf(library().songList), ids);
    EXPECT_EQ(library().songListModel()->rowCount(), ids.size());
    ASSERT_EQ(library().folderList.size(), 1);
    EXPECT_EQ(library().folderList.first()->songs.size(), ids.size());
    EXPECT_EQ(artistAlbumManager().artists.size(), 1);
    EXPECT_EQ(artistAlbumManager().artists.first()->songs.size(), ids.size());

    const PlaylistPtr reloaded = playlistManager().getPlaylistByName("Road");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(idsOf(reloaded->songs), roadIds);
    EXPECT_EQ(reloaded->songs.first(), library().songMap.value(roadIds.first()));  // the new records
    const SongPtr favorite = library().songMap.value(ids[2]);
    EXPECT_EQ(playlistManager().favorite()->songs, SongList{favorite});
    EXPECT_TRUE(favorite->favoriteNotifier().value());
    ASSERT_EQ(history().frequentlyList.size(), 1);
    EXPECT_EQ(history().frequentlyList.first()->id, played);
    EXPECT_EQ(history().frequentlyList.first()->playCount, 2);
    EXPECT_EQ(history().recentlyList, history().frequentlyList);
}

}  // namespace
