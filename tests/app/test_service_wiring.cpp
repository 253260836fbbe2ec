// Start-up connects the configuration, the library and lyric loading to whichever
// streaming or WebDAV client is current, and the pictures and colours to their owners.

#include "await_task.h"
#include "fake_subsonic_server.h"
#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "core/app_globals.h"
#include "library/library_hooks.h"
#include "library/library_services.h"
#include "lyrics/lyrics_loader.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "settings/setting.h"
#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "songs/song_sort.h"
#include "sources/stream_client.h"
#include "sources/web_dav_client.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QJsonArray>

using namespace vestrel;

class ServiceWiring : public test::TempAppDir {
protected:
    // Both clients sit in process-wide slots. One left behind would break the checks above that
    // expect empty answers while there is no client.
    void TearDown() override {
        streamClient().reset();
        webDavClient().reset();
    }
};

TEST_F(ServiceWiring, HooksFollowTheCurrentClients) {
    connectServices();
    test::FakeSubsonicServer server;
    ASSERT_TRUE(server.start());
    server.songs.append(test::FakeSubsonicServer::song("n1", "One"));
    // The structured lyrics are an empty array, so the lookup has to go on to the plain value,
    // which is the text expected further down.
    server.lyrics["n1"] = QJsonObject{{"lyricsList", QJsonObject{{"structuredLyrics", QJsonArray()}}},
                                      {"lyrics", QJsonObject{{"value", "plain words"}}}};

    // No client yet: every hook answers empty.
    EXPECT_EQ(test::awaitTask(lyricSourceHooks().getLyricsById("n1")), "");
    // Without a client the download tasks still finish and give false, so a caller can await them
    // without first asking whether a client exists.
    EXPECT_FALSE(test::awaitTask(libraryServices().streamDownloadSong("n1", path("song"))));
    EXPECT_FALSE(test::awaitTask(lyricSourceHooks().webDavDownload(path("x.lrc"), "/x.lrc")));

    const ServerCredentials credentials{server.url(), server.user, server.password};
    // The client is put in place after connectServices() has run, so the hooks must look up the
    // current client at each call; one remembered from wiring time would still be empty.
    streamClient() = clientFactories().createStreamClient(SourceType::navidrome, credentials);
    ASSERT_TRUE(streamClient());
    EXPECT_EQ(streamClient()->sourceType(), SourceType::navidrome);
    EXPECT_EQ(test::awaitTask(lyricSourceHooks().getLyricsById("n1")), "plain words");
    EXPECT_TRUE(test::awaitTask(libraryServices().streamDownloadSong("n1", path("caches/n1"))));
    // Equal sizes show that the whole body reached the file, beyond the task merely reporting
    // success.
    EXPECT_EQ(QFileInfo(path("caches/n1")).size(), server.audio.size());

    // These values only make a round trip: they go into the factory and must come back equal from
    // the client it made, so no answer from a server is needed.
    const ServerCredentials dav{"http://127.0.0.1:1/dav", "u", "p"};
    webDavClient() = clientFactories().createWebDavClient(dav);
    ASSERT_TRUE(webDavClient());
    EXPECT_EQ(clientFactories().webDavCredentials(*webDavClient()), dav);
}

TEST_F(ServiceWiring, SongListsSortByTheAlbumYearsOfTheIndex) {
    connectServices();
    setSourceType(SourceType::local);
    SongList list;
    // The years run against the titles: Aaa is from 2005 and Bbb from 1999. Sorting by title would
    // leave the list as it is, so only sorting by year gives the swapped order expected below.
    for (const auto& [album, year] : {std::pair{"Aaa", 2005}, std::pair{"Bbb", 1999}}) {
        const QString id = path(QStringLiteral("%1.mp3").arg(QLatin1String(album)));
        list.append(
            std::make_shared<Song>(SongTags{.artist = "X", .album = album, .year = year}, id, SongFields{.path = id}));
    }
    // The index has to be filled before the sort, which is given no year lookup here and relies on
    // the one wired at start-up. Clearing it afterwards keeps these albums out of later tests; the
    // sorted copy is already complete.
    artistAlbumManager().classify(list);
    SongList sorted = list;
    sortSongList(artistAscending, sorted);
    artistAlbumManager().clear();
    EXPECT_EQ(sorted, (SongList{list[1], list[0]}));
}

TEST_F(ServiceWiring, PicturesAndColoursReachTheirOwners) {
    connectServices();

    // The settings load sets the hover colour from the theme it read; the loader's colour
    // update gives every themed colour its value.
    test::writeAll(path("setting.json"), R"({"mainPageTheme": "dark"})");
    test::awaitTask(setting().load());
    EXPECT_TRUE(colorManager().lightHoverFocusColorNotifier.value());
    libraryHooks().updateColors();
    EXPECT_EQ(colorManager().textColor()->value(), QColor::fromRgba(0xFFBDBDBD));
    // The theme notifier is process-wide, so dark is not left standing for the tests that follow.
    mainPageThemeNotifier().setValue(ThemeType::vivid);

    // A record reset makes the scheduler load its key again.
    int loads = 0;
    // The coroutine never suspends, so each run is counted by the time the call returns and the
    // checks need no event loop.
    const std::function<QCoro::Task<>()> load = [&loads]() -> QCoro::Task<> {
        ++loads;
        co_return;
    };
    const CoverPicturePtr picture = CoverPicture::form(QStringLiteral("/music/a.mp3"));
    pictureLoadScheduler().request(picture->key, load);
    // A second request for a key already loaded runs nothing, so two requests count as one load.
    pictureLoadScheduler().request(picture->key, load);
    EXPECT_EQ(loads, 1);
    picture->reset();
    pictureLoadScheduler().request(picture->key, load);
    EXPECT_EQ(loads, 2);

    // Clearing the picture cache clears the scheduler and the decoded images.
    const int generation = imageCacheGenerationNotifier().value();
    libraryServices().clearPictureScheduler();
    libraryServices().clearImageCache();
    pictureLoadScheduler().request(picture->key, load);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(imageCacheGenerationNotifier().value(), generation + 1);
}
