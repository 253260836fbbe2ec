// The LibraryLoader's runs (busy flag, counter, first sync and its marker) and the migration of
// older versions' files.

#include "await_task.h"
#include "center_message_recorder.h"
#include "damaged_database.h"
#include "fake_stream_client.h"
#include "temp_app_dir.h"
#include "unreadable_file.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "library/library_hooks.h"
#include "settings/client_factories.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace vestrel;

namespace {

// Runs LibraryLoader against a temporary app directory and checks what a run leaves behind: the
// busy flag, the state counter, messages, log text, playlist files and the first sync marker. The
// LoaderRuns fixture replaces the library hooks with ones that write to a trace, which shows the
// order of the loader's calls; single tests swap a hook for one that throws or that changes
// playlists in the middle of a run. Source, library, client and playlist manager are global, so
// the order in which a test sets them, resets them and starts a run matters. The LegacyVersionData
// tests need no hooks: they write old files and call the migration directly.
class LoaderRuns : public test::TempAppDir {
protected:
    void SetUp() override {
        test::TempAppDir::SetUp();
        LibraryHooks& hooks = libraryHooks();
        // Replaces the whole set first, so a hook that this fixture does not define cannot remain
        // from elsewhere.
        hooks = LibraryHooks{};
        hooks.loadPlaybackStates = [this] { trace.append("loadPlaybackStates"); };
        hooks.syncPlayQueue = [this] { trace.append("syncPlayQueue"); };
        hooks.switchRootLayer = [this](const QString& key) { trace.append("switchRootLayer " + key); };
        hooks.clearDataLayers = [this] { trace.append("clearDataLayers"); };
        // Reads the member when it is called, so a test can switch the view between two runs
        // without installing the hook again.
        hooks.isNormalViewMode = [this] { return normalView; };
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        streamClient() = nullptr;
        isLibraryBusy() = false;
    }

    // The hooks refer to this fixture and, in some tests, to local variables of the test body, so
    // they are dropped before the fixture is destroyed.
    void TearDown() override {
        libraryHooks() = LibraryHooks{};
        streamClient() = nullptr;
    }

    // The notifier is static and SetUp does not reset it, so tests compare it with a value read
    // just before the run.
    int counter() const { return LibraryLoader::stateNotifier().value(); }

    // The favourites ["a", "b"] and the index ["Road"] of the local source, and both as
    // they are stored now.
    static void writePlaylistFiles() {
        const QString dir = getPlaylistConfigPath(SourceType::local);
        test::writeAll(dir + "/vestrel_playlists.json", R"(["Road"])");
        test::writeAll(dir + "/Favorite.json", R"(["a","b"])");
    }
    // Returns raw bytes, favourites first and index second. Comparing them also catches a file
    // that was rewritten with the same entries in another layout.
    static QByteArrayList playlistFiles() {
        const QString dir = getPlaylistConfigPath(SourceType::local);
        return {test::readAll(dir + "/Favorite.json"), test::readAll(dir + "/vestrel_playlists.json")};
    }

    test::CenterMessageRecorder recorder;
    // Refers into the recorder declared above it, so clearing messages clears what the recorder
    // has collected.
    QStringList& messages = recorder.messages;
    QStringList trace;
    bool normalView = true;
};

TEST_F(LoaderRuns, LoadRaisesTheCounterTwiceAndReleasesTheFlag) {
    const int before = counter();
    bool busyInside = false;
    // The hook runs in the middle of the load, which is where a test can see the flag raised;
    // before and after the run it is down.
    libraryHooks().loadPlaybackStates = [&] { busyInside = isLibraryBusy(); };
    test::awaitTask(LibraryLoader::load());
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(isLibraryBusy());
    // One rise as the run starts and one as it ends, so listeners see both changes of the busy
    // flag.
    EXPECT_EQ(counter(), before + 2);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LoaderRuns, AFailingStepStillReleasesTheFlagAndTellsTheUser) {
    const QList<std::pair<const char*, std::function<void()>>> failures{
        {"load", [] { test::awaitTask(LibraryLoader::load()); }},
        {"sync", [] { test::awaitTask(LibraryLoader::sync()); }},
        {"firstSync", [] { test::awaitTask(LibraryLoader::firstSync()); }},
    };
    // Both hooks throw because the runs differ in the one they use: load calls loadPlaybackStates
    // and sync calls syncPlayQueue.
    libraryHooks().loadPlaybackStates = [] { throw std::runtime_error("queue file unreadable"); };
    libraryHooks().syncPlayQueue = [] { throw std::runtime_error("queue cannot be remapped"); };
    for (const auto& [name, run] : failures) {
        SCOPED_TRACE(name);
        messages.clear();
        const int before = counter();
        // The log keeps growing over the three runs, so the search covers just the text added
        // after this offset. Without it the first failure would satisfy the later checks.
        const qsizetype logBefore = logger().logText().size();
        run();
        EXPECT_FALSE(isLibraryBusy());
        EXPECT_EQ(counter(), before + 2);
        // A failure reaches the user once, as a short message; the cause goes to the log.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith("Library ")) << messages.first().toStdString();
        EXPECT_TRUE(logger().logText().mid(logBefore).contains(" failed: "))
            << logger().logText().mid(logBefore).toStdString();
    }
}

TEST_F(LoaderRuns, AFailedLoadKeepsThePlaylistsNotReadyAndTheirFilesAsTheyWere) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    writePlaylistFiles();
    const QByteArrayList stored = playlistFiles();
    // A directory where the database should be: it cannot be opened (not a damaged file,
    // which would be set aside).
    ASSERT_TRUE(QDir().mkpath(getDirPathFrom(SourceType::local) + "/metadata.db"));
    // A reset manager is not ready until a load has read its files. This load fails at the
    // database, so the manager stays in that state.
    playlistManager().reset();
    setLibrary(std::make_shared<Library>());
    test::awaitTask(LibraryLoader::load());
    ASSERT_EQ(messages, QStringList{"Library load failed"});
    messages.clear();

    // Every change is refused: a star would otherwise leave only this song in the
    // favourites, a new playlist would leave only itself in the index.
    const auto song = std::make_shared<Song>(SongTags{}, "c", Song::Options{.path = "c"});
    EXPECT_FALSE(playlistManager().favorite()->isReady);
    toggleFavoriteState(song);
    test::awaitTask(playlistManager().favorite()->add({song}));
    test::awaitTask(playlistManager().createPlaylist("New"));
    playlistManager().update();
    // One message each from the star, the add, the new playlist and the update.
    EXPECT_EQ(messages, QStringList(4, "Can not modify, it's updating"));  // the star says so too
    EXPECT_FALSE(song->favoriteNotifier().value());
    EXPECT_EQ(playlistFiles(), stored);
    // The refusal comes before a song file is made for the new playlist.
    EXPECT_FALSE(QFileInfo::exists(dir + "/New.json"));

    // A load that succeeds makes them ready again.
    QDir(getDirPathFrom(SourceType::local) + "/metadata.db").removeRecursively();
    // reload() puts a new Library in place, so nothing of the one that failed to open its database
    // is carried over.
    test::awaitTask(LibraryLoader::reload());
    EXPECT_TRUE(playlistManager().favorite()->isReady);
    ASSERT_TRUE(playlistManager().getPlaylistByName("Road"));
    messages.clear();
    test::awaitTask(playlistManager().createPlaylist("New"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(playlistManager().getPlaylistByName("New"));
}

// Each case first builds a working library with playlists, then spoils the database, reloads, and
// finally syncs. The point between the last two is the risky one: the library is empty, so no
// playlist id can be resolved, and saving the lists as they look in memory would wipe them.
TEST_F(LoaderRuns, AMissingEmptyOrDamagedDatabaseKeepsEveryPlaylistIdAndTheNextSyncFillsIt) {
    enum class Db { missing, empty, notADatabase, damagedPage };
    const std::pair<const char*, Db> cases[] = {
        {"missing", Db::missing},
        {"empty", Db::empty},
        {"not a database", Db::notADatabase},
        {"damaged page", Db::damagedPage},
    };
    for (const auto& [name, state] : cases) {
        SCOPED_TRACE(name);
        // Every case gets its own app directory, so a .corrupt file or a playlist of an earlier
        // case cannot affect the checks.
        QTemporaryDir root;
        setAppSupportDir(root.path());
        const QString music = root.filePath("music");
        ASSERT_TRUE(QDir().mkpath(music));
        for (const char* file : {"tagged.mp3", "tagged.flac", "tagged.ogg"})
            ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("audio/") + file), music + "/" + file));
        // A library of three songs, two starred, one playlist holding the third twice.
        setLibrary(std::make_shared<Library>());
        // The folder has to be registered before the sync, which then finds the three copied files
        // in it.
        ASSERT_TRUE(test::awaitTask(library().updateFolders({music})));
        test::awaitTask(LibraryLoader::sync());
        ASSERT_EQ(library().songList.size(), 3);
        const QString mp3 = music + "/tagged.mp3", flac = music + "/tagged.flac", ogg = music + "/tagged.ogg";
        const QString dir = getPlaylistConfigPath(SourceType::local);
        // Written by hand after the sync, so the playlist manager does not know these lists until
        // the reload reads them.
        test::writeAll(dir + "/Favorite.json", QStringLiteral(R"(["%1","%2"])").arg(mp3, flac).toUtf8());
        test::writeAll(dir + "/vestrel_playlists.json", R"(["Road"])");
        // arg() replaces both %1 markers with the same path, which gives the repeated entry.
        test::writeAll(dir + "/Road.json", QStringLiteral(R"(["%1","%1"])").arg(ogg).toUtf8());
        const QStringList files{"/Favorite.json", "/vestrel_playlists.json", "/Road.json"};
        QByteArrayList stored;
        for (const QString& file : files)
            stored << test::readAll(dir + file);

        const QString db = getDirPathFrom(SourceType::local) + "/metadata.db";
        setLibrary(nullptr);  // the file is closed
        switch (state) {
            case Db::missing:
                ASSERT_TRUE(QFile::remove(db));
                break;
            case Db::empty:
                test::writeAll(db, "");
                break;
            case Db::notADatabase:
                // Has content but no database header, unlike the empty file, which is accepted as
                // a new database.
                test::writeAll(db, QByteArray(4096, 'x'));
                break;
            case Db::damagedPage:
                test::damageDatabasePage(db, 2);
                break;
        }
        // A missing or empty file is a plain new start: nothing is set aside and the user is told
        // nothing. The two states with unusable content are moved to .corrupt and reported.
        const bool damaged = state == Db::notADatabase || state == Db::damagedPage;
        // Compared just in the damaged states, where the file set aside must hold exactly these
        // bytes.
        const QByteArray before = test::readAll(db);
        messages.clear();
        const qsizetype logBefore = logger().logText().size();

        test::awaitTask(LibraryLoader::reload());
        EXPECT_TRUE(library().songList.isEmpty());
        // No id in these files matches a song now, yet the bytes must be the same: a reload does
        // not write back what it failed to resolve.
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(test::readAll(dir + files[i]), stored[i]) << files[i].toStdString();
        // An empty library is still a successful load, so changes are accepted again. A database
        // that cannot be opened leaves the favourites not ready instead.
        EXPECT_TRUE(playlistManager().favorite()->isReady);
        EXPECT_EQ(QFileInfo::exists(db + ".corrupt"), damaged);
        if (damaged) {
            EXPECT_EQ(test::readAll(db + ".corrupt"), before);
            EXPECT_EQ(messages, QStringList{Library::kDamagedDatabaseMessage});
            EXPECT_TRUE(logger().logText().mid(logBefore).contains("Damaged song database " + db))
                << logger().logText().mid(logBefore).toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        }

        // The next sync fills the new file, and every playlist finds its songs again.
        messages.clear();
        test::awaitTask(LibraryLoader::sync());
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        // Counts the rows in the database itself, so the songs are known to be stored and not just
        // listed in memory.
        EXPECT_EQ(test::awaitTask(library().db.countRows()), 3);
        EXPECT_EQ(playlistManager().favorite()->songs.size(), 2);
        // The playlist holds the same song object twice, as its file names the id twice.
        EXPECT_EQ(playlistManager().getPlaylistByName("Road")->songs, SongList(2, library().songMap.value(ogg)));
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(test::readAll(dir + files[i]), stored[i]) << files[i].toStdString();
        // Lets go of the library that used the database in root before root and its files are
        // deleted at the end of the iteration.
        setLibrary(std::make_shared<Library>());
    }
}

// Uses hooks as a way into the middle of a run, after the library has its songs and before the
// playlists are read. A change accepted at that moment would be saved from a list that is still
// empty and would replace the stored one.
TEST_F(LoaderRuns, ChangesBeforeTheRunHasReadThePlaylistsAreRefused) {
    // A library of three songs, the first starred, one playlist.
    const QString music = path("music");
    ASSERT_TRUE(QDir().mkpath(music));
    for (const char* name : {"tagged.mp3", "tagged.flac", "tagged.ogg"})
        ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("audio/") + name), music + "/" + name));
    ASSERT_TRUE(test::awaitTask(library().updateFolders({music})));
    test::awaitTask(LibraryLoader::sync());
    ASSERT_EQ(library().songList.size(), 3);
    // Ids are kept instead of song pointers, because a reload makes a new library and the songs
    // have to be looked up in it again.
    const QString starredId = library().songList[0]->id, otherId = library().songList[1]->id;
    // These changes go through the manager, so the stored bytes are in its own layout and a later
    // comparison can be exact.
    test::awaitTask(playlistManager().favorite()->add({library().songList[0]}));
    test::awaitTask(playlistManager().createPlaylist("Road"));
    const QByteArrayList stored = playlistFiles();

    // A star and a new playlist after the library is read, before the playlists are.
    const auto changeBeforeThePlaylistsAreRead = [&] {
        EXPECT_FALSE(playlistManager().favorite()->isReady);
        toggleFavoriteState(library().songMap.value(otherId));
        // The hook is a plain callback and cannot wait for the task, so the task is just held
        // until the callback ends.
        auto created = playlistManager().createPlaylist("New");  // done at once on this source
    };
    // reload passes through loadPlaybackStates and sync through syncPlayQueue. With both set, each
    // run meets the lambda once, which gives the two messages expected per run.
    libraryHooks().loadPlaybackStates = changeBeforeThePlaylistsAreRead;
    libraryHooks().syncPlayQueue = changeBeforeThePlaylistsAreRead;
    const QList<std::pair<const char*, std::function<void()>>> runs{
        {"reload", [] { test::awaitTask(LibraryLoader::reload()); }},
        {"sync", [] { test::awaitTask(LibraryLoader::sync()); }},
    };
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        messages.clear();
        run();
        EXPECT_EQ(messages, QStringList(2, "Can not modify, it's updating"));  // the star and the playlist
        EXPECT_EQ(playlistFiles(), stored);
        // The starred song is back from the file, and the star attempted during the run was not
        // kept for later.
        EXPECT_EQ(playlistManager().favorite()->songs, SongList{library().songMap.value(starredId)});
        EXPECT_FALSE(library().songMap.value(otherId)->favoriteNotifier().value());
        EXPECT_TRUE(playlistManager().getPlaylistByName("Road"));
        EXPECT_TRUE(playlistManager().isReady);
        for (const PlaylistPtr& p : playlistManager().playlists)
            EXPECT_TRUE(p->isReady) << p->name.toStdString();
    }
}

TEST_F(LoaderRuns, AFailedRebuildAfterAFailedSyncKeepsThePlaylistsNotReady) {
    writePlaylistFiles();
    const QByteArrayList stored = playlistFiles();
    // A view of the history fails on its update, in the sync and in the rebuild after it.
    auto failingView = std::make_unique<QObject>();
    // The history raises this notifier when its lists change, so the exception is thrown from
    // inside the loader's run and not from one of its hooks.
    history().recentlyNotifier.listen(failingView.get(), [] { throw std::runtime_error("view failed"); });
    const qsizetype logBefore = logger().logText().size();
    test::awaitTask(LibraryLoader::sync());
    // The view is deleted once the run is over, as the listener was registered with it as its
    // owner.
    failingView.reset();
    // The user hears of the failed sync alone; that the rebuild failed as well is found in the
    // log.
    ASSERT_EQ(messages, QStringList{"Library sync failed"});
    ASSERT_TRUE(logger().logText().mid(logBefore).contains("Library stores could not be rebuilt"));
    messages.clear();

    const auto song = std::make_shared<Song>(SongTags{}, "c", Song::Options{.path = "c"});
    // Neither the sync nor the rebuild got as far as reading the playlists. The lists in memory do
    // not match the files, and a save would overwrite ["a","b"].
    EXPECT_FALSE(playlistManager().favorite()->isReady);
    toggleFavoriteState(song);
    test::awaitTask(playlistManager().createPlaylist("New"));
    EXPECT_EQ(messages, QStringList(2, "Can not modify, it's updating"));
    EXPECT_FALSE(song->favoriteNotifier().value());
    EXPECT_EQ(playlistFiles(), stored);
}

// Four runs in a row, each starting from what the one before left: a first sync without an answer,
// one that succeeds, an ordinary load, and a sync after the connection is gone.
TEST_F(LoaderRuns, StreamingSourceSyncsFirstOnceAndTheMarkerFollowsTheConnection) {
    setSourceType(SourceType::emby);
    setLibrary(std::make_shared<Library>());
    auto client = std::make_shared<test::FakeStreamClient>(SourceType::emby);
    // An empty list is an answer that says there are no playlists. An unset value, as after
    // songs.reset() below, is no answer at all.
    client->playlists = QList<ServerPlaylist>{};
    streamClient() = client;
    const QString marker = getSyncedFilePath(SourceType::emby);

    // A first sync whose server does not answer is given up: no marker, the flag released,
    // and the playlists emptied for the sync come back from their files.
    test::writeAll(getPlaylistConfigPath(SourceType::emby) + "/vestrel_playlists.json",
                   R"([{"id":"p1","name":"Kept"}])");
    client->songs.reset();
    // With no marker on disk, load() turns into a first sync.
    test::awaitTask(LibraryLoader::load());
    EXPECT_FALSE(isLibraryBusy());
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(messages, QStringList{"Library sync failed"});
    ASSERT_TRUE(playlistManager().getPlaylistByName("Kept"));
    EXPECT_EQ(playlistManager().getPlaylistByName("Kept")->id, "p1");
    EXPECT_TRUE(playlistManager().isReady);  // restored, so ready again
    EXPECT_TRUE(playlistManager().getPlaylistByName("Kept")->isReady);
    // The server now answers with no songs at all, and that is enough: the first sync counts as
    // done and writes its marker.
    client->songs = SongList{};
    trace.clear();

    int before = counter();
    const qsizetype logBefore = logger().logText().size();
    test::awaitTask(LibraryLoader::load());
    EXPECT_EQ(counter(), before + 3);  // load's start, the first sync's start and end
    EXPECT_FALSE(isLibraryBusy());
    EXPECT_TRUE(logger().logText().mid(logBefore).contains("] emby first sync"));
    // The first sync shows the songs layer before the playback states are loaded. The ordinary
    // load below leaves the layer alone.
    EXPECT_EQ(trace, QStringList({"switchRootLayer songs", "loadPlaybackStates"}));
    EXPECT_TRUE(QFileInfo::exists(marker));

    trace.clear();
    before = counter();
    test::awaitTask(LibraryLoader::load());
    // The marker exists, so there is no inner first sync and the counter rises by 2 instead of 3.
    EXPECT_EQ(counter(), before + 2);
    EXPECT_EQ(trace, QStringList({"loadPlaybackStates"}));

    // The connection was deleted: a sync removes the marker, so a new connection syncs first.
    streamClient() = nullptr;
    trace.clear();
    test::awaitTask(LibraryLoader::sync());
    EXPECT_EQ(trace, QStringList({"clearDataLayers", "syncPlayQueue"}));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(LoaderRuns, SyncInTheMiniViewLeavesTheLayersAndReloadLoadsTheNewLibrary) {
    normalView = false;
    // clearDataLayers is missing from the trace because isNormalViewMode answered false; the play
    // queue is synced in either view.
    test::awaitTask(LibraryLoader::sync());
    EXPECT_EQ(trace, QStringList({"syncPlayQueue"}));
    trace.clear();
    normalView = true;
    // Holding the old library keeps its address in use, so the comparison below cannot be fooled
    // by a new library at the same address.
    const std::shared_ptr<Library> old = currentLibrary();
    test::awaitTask(LibraryLoader::reload());
    EXPECT_EQ(trace, QStringList({"clearDataLayers", "loadPlaybackStates"}));
    EXPECT_NE(currentLibrary(), old);
    EXPECT_TRUE(library().isSynced);
}

TEST_F(LoaderRuns, InitOnAFirstStartMakesAnEmptyLibraryOfTheConfiguredSource) {
    // init() has to make the library itself, so the one from SetUp is taken away.
    setLibrary(nullptr);
    isFirstLaunch() = true;
    int colorUpdates = 0;
    libraryHooks().updateColors = [&] { ++colorUpdates; };
    test::awaitTask(LibraryLoader::init());
    // The directory holds no version.json, so the flag stays as it was set.
    EXPECT_TRUE(isFirstLaunch());
    // Written only once the first screen's choice is made.
    EXPECT_FALSE(QFileInfo::exists(path("version.json")));
    EXPECT_EQ(colorUpdates, 1);
    ASSERT_TRUE(currentLibrary());
    EXPECT_TRUE(library().songList.isEmpty());
    EXPECT_FALSE(isLibraryBusy());
}

class LegacyVersionData : public test::TempAppDir {};

// A version file that cannot be read is neither a first start nor a damaged file. The flag is
// cleared, since the file does exist, but nothing is set aside, rewritten or migrated.
TEST_F(LegacyVersionData, AnUnreadableVersionFileIsLeftAsItIsAndNothingMigrated) {
    const QString versionFile = path("version.json");
    test::writeAll(versionFile, "\"4.0.0\"");
    const QString playlists = getPlaylistConfigPath(SourceType::local) + "/vestrel_playlists.json";
    test::writeAll(playlists, R"(["Favorite","Road"])");
    isFirstLaunch() = true;
    const qsizetype logBefore = logger().logText().size();
    {
        // The lock ends with this block, so the checks that follow can read the file again.
        test::UnreadableFile locked(versionFile);
        // Where permissions do not stop a read, for example for the root user, the situation
        // cannot be produced and the test is skipped.
        if (!locked.holds())
            GTEST_SKIP() << "files cannot be made unreadable here";
        LibraryLoader::handleLegacyVersionData();
    }
    EXPECT_FALSE(isFirstLaunch());
    EXPECT_EQ(test::readAll(versionFile), "\"4.0.0\"");  // so a later start still migrates
    EXPECT_FALSE(QFileInfo::exists(versionFile + ".corrupt"));
    // Version 4.0.0 would have dropped "Favorite" from this list, so the unchanged bytes show that
    // the migration did not run.
    EXPECT_EQ(test::readAll(playlists), R"(["Favorite","Road"])");
    EXPECT_TRUE(logger().logText().mid(logBefore).contains("Could not read " + versionFile));
}

TEST_F(LegacyVersionData, MigratesByStoredVersion) {
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;  // none: no "version.json"
        bool dropsFavorite;
        bool deletesOldDirs;
        bool corrupt;
    };
    // The versions lie on both sides of each step: 4.0.0 needs both, 4.1.5 just the removal of the
    // old directories, and from 4.2.0 on neither. Content that is not exactly one version string
    // is set aside without migrating. The last case starts with a valid "4.0.0", but the text
    // after it makes the whole file invalid, so it is not taken for that version.
    const Case cases[] = {
        {"missing", std::nullopt, false, false, false},
        {"4.0.0", QByteArray("\"4.0.0\""), true, true, false},
        {"4.1.5", QByteArray("\"4.1.5\""), false, true, false},
        {"4.2.0", QByteArray("\"4.2.0\""), false, false, false},
        {"4.6.1", QByteArray("\"4.6.1\""), false, false, false},
        {"garbage", QByteArray("{not json"), false, false, true},
        {"number", QByteArray("4"), false, false, true},
        {"not a version", QByteArray("\"latest\""), false, false, true},
        {"two strings", QByteArray("\"4.0.0\"],[\"x\""), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        setAppSupportDir(root.path());
        const QString versionFile = root.filePath("version.json");
        if (c.stored)
            test::writeAll(versionFile, *c.stored);
        // Each source keeps its own list in its own directory, so two are written to show that the
        // migration visits more than the active source.
        for (SourceType source : {SourceType::local, SourceType::webdav})
            test::writeAll(getPlaylistConfigPath(source) + "/vestrel_playlists.json", R"(["Favorite","Road"])");
        // A file inside each directory makes sure that removing it has to be recursive.
        for (const char* dir : {"subsonic", "navidrome", "emby"})
            test::writeAll(root.filePath(QString::fromLatin1(dir) + "/metadata.db"), "x");
        isFirstLaunch() = true;
        const qsizetype logBefore = logger().logText().size();

        LibraryLoader::handleLegacyVersionData();

        // A damaged file still proves an earlier start, so the flag stays true just when there was
        // no file.
        EXPECT_EQ(isFirstLaunch(), !c.stored.has_value());
        // Any file that was there, damaged ones included, ends up with the current version. With
        // no file, none is written here.
        if (c.stored)
            EXPECT_EQ(test::readAll(versionFile), "\"4.6.1\"");
        else
            EXPECT_FALSE(QFileInfo::exists(versionFile));
        for (SourceType source : {SourceType::local, SourceType::webdav}) {
            const QByteArray playlists = test::readAll(getPlaylistConfigPath(source) + "/vestrel_playlists.json");
            EXPECT_EQ(playlists, c.dropsFavorite ? QByteArray(R"(["Road"])") : QByteArray(R"(["Favorite","Road"])"));
        }
        for (const char* dir : {"subsonic", "navidrome", "emby"})
            EXPECT_EQ(QFileInfo::exists(root.filePath(QString::fromLatin1(dir))), !c.deletesOldDirs) << dir;
        EXPECT_EQ(QFileInfo::exists(versionFile + ".corrupt"), c.corrupt);
        EXPECT_EQ(logger().logText().mid(logBefore).contains("version.json"), c.corrupt);
    }
}

}  // namespace
