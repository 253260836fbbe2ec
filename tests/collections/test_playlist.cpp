// Playlists and favourites on a folder source and, against a fake client, on a server.

#include "await_task.h"
#include "center_message_recorder.h"
#include "fake_stream_client.h"
#include "gate.h"
#include "temp_app_dir.h"
#include "unreadable_file.h"

#include "collections/playlist.h"
#include "core/app_globals.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "settings/client_factories.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <optional>

using namespace vestrel;

namespace {

// Checks PlaylistManager and its playlists on real files and, for server sources, against a fake
// client that records requests and gives answers the test can set. useSource() puts the global
// manager, the client and the song map into a fresh state; a test then changes lists and compares
// memory, JSON files, recorded requests and messages. A restart is imitated by reset() followed by
// load() or sync(), because a reset manager refuses changes until its files have been read. On a
// folder source a background writer writes the list files, so a test that toggles a star waits for
// the writer before it reads the file.
class Playlists : public test::TempAppDir {
protected:
    void SetUp() override {
        test::TempAppDir::SetUp();
        useSource(SourceType::local);
    }

    // The client is global and would otherwise keep the fake installed after the test.
    void TearDown() override { streamClient() = nullptr; }

    // Makes `source` active with a fresh library and a fresh favourites list, read from the
    // (empty) files as the LibraryLoader does; a streaming source gets a fake client.
    void useSource(SourceType source) {
        // The source comes first: the manager's load takes no source argument, so it reads the
        // lists of the one that is active.
        setSourceType(source);
        songMap.clear();
        if (isStreamSourceType(source)) {
            client = std::make_shared<test::FakeStreamClient>(source);
            streamClient() = client;
        } else {
            client = nullptr;
            streamClient() = nullptr;
        }
        // Resetting drops the playlists of the source used before. Until the load on the next line
        // is done the manager refuses changes.
        playlistManager().reset();
        test::awaitTask(playlistManager().load(songMap));
    }

    // Also enters the song into songMap, without which load() and sync() could not turn its id
    // into a song. Tests that need a song unknown to the library write its id to a file and do not
    // call this.
    SongPtr song(const QString& id) {
        auto s = std::make_shared<Song>(SongTags{}, id, Song::Options{.path = id});
        songMap.insert(id, s);
        return s;
    }

    // Text that is not valid JSON comes out as an empty array, so an empty result does not prove
    // that the file holds "[]".
    static QJsonArray fileArray(const QString& file) { return QJsonDocument::fromJson(test::readAll(file)).array(); }

    // An entry that is not a string becomes an empty string and is not dropped, so an unexpected
    // value shows up in a comparison.
    static QStringList idsInFile(const QString& file) {
        QStringList ids;
        for (const QJsonValue& v : fileArray(file))
            ids.append(v.toString());
        return ids;
    }

    static QStringList ids(const SongList& songs) {
        QStringList out;
        for (const SongPtr& s : songs)
            out.append(s->id);
        return out;
    }

    // The favourites are part of the manager's list, so "Favorite" appears here although the
    // playlists file never names it.
    QStringList names() const {
        QStringList out;
        for (const PlaylistPtr& p : playlistManager().playlists)
            out.append(p->name);
        return out;
    }

    SongMap songMap;  // the library's id map
    test::CenterMessageRecorder recorder;
    QStringList& messages = recorder.messages;
    std::shared_ptr<test::FakeStreamClient> client;
};

TEST_F(Playlists, AddAndRemoveKeepOrderAndFavouriteFlags) {
    PlaylistManager& manager = playlistManager();
    test::awaitTask(manager.createPlaylist(QStringLiteral("Mix")));
    const PlaylistPtr mix = manager.getPlaylistByName(QStringLiteral("Mix"));
    ASSERT_TRUE(mix);
    const SongPtr a = song("/m/a.mp3"), b = song("/m/b.mp3"), x = song("/m/x.mp3");

    test::awaitTask(mix->add({x}));
    // Songs go to the front one after the other: [x] becomes [a, x] and then [b, a, x], so the
    // last song of an add ends up first.
    test::awaitTask(mix->add({a, b}));
    EXPECT_EQ(ids(mix->songs), QStringList({"/m/b.mp3", "/m/a.mp3", "/m/x.mp3"}));
    // The file is emptied behind the playlist's back. If an add with nothing new skipped its save,
    // the next check would find the file still empty.
    test::writeAll(mix->songListFile, "[]");
    test::awaitTask(mix->add({x}));  // nothing new, still saved
    EXPECT_EQ(idsInFile(mix->songListFile), ids(mix->songs));
    // A playlist shows the picture of its first song.
    EXPECT_EQ(mix->picture(), b->picture());
    EXPECT_FALSE(b->favoriteNotifier().value());  // only the favourites set stars

    const PlaylistPtr favorite = manager.favorite();
    test::awaitTask(favorite->add({a}));
    EXPECT_TRUE(a->favoriteNotifier().value());
    b->favoriteNotifier().setValue(true);  // starred but not in the list
    // remove() clears the star of each song it is given, even of b, which was not in the list. A
    // star that has come apart from the list can be cleared this way.
    test::awaitTask(favorite->remove({b, a}));
    EXPECT_FALSE(a->favoriteNotifier().value());
    EXPECT_FALSE(b->favoriteNotifier().value());
    EXPECT_TRUE(favorite->songs.isEmpty());

    toggleFavoriteState(x);
    EXPECT_EQ(favorite->songs, SongList{x});
    EXPECT_TRUE(x->favoriteNotifier().value());

    // The favourites are never written to the playlists file.
    EXPECT_EQ(fileArray(manager.m_playlistsFile), QJsonArray({"Mix"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(Playlists, RefusedChangesShowTheirMessages) {
    PlaylistManager& manager = playlistManager();
    // The favourites hold this name from the start, so no second playlist can take it.
    test::awaitTask(manager.createPlaylist(QStringLiteral("Favorite")));
    EXPECT_EQ(messages, QStringList({"Playlist exists"}));
    EXPECT_EQ(manager.playlists.size(), 1);

    const PlaylistPtr favorite = manager.favorite();
    const SongPtr a = song("/m/a.mp3");
    // Cleared by hand with no save running. That is what makes the star below a refusal; during a
    // save a toggle is kept for later, as the next test shows.
    favorite->isReady = false;
    test::awaitTask(favorite->add({a}));
    test::awaitTask(favorite->remove({a}));
    test::awaitTask(favorite->update());
    toggleFavoriteState(a);  // refused as loudly as the others
    EXPECT_TRUE(favorite->songs.isEmpty());
    EXPECT_FALSE(a->favoriteNotifier().value());
    EXPECT_EQ(messages.mid(1), QStringList(4, "Can not modify, it's updating"));
}

// A server that holds the favourites' save until the test lets it answer.
class HeldStarsClient : public test::FakeStreamClient {
public:
    using FakeStreamClient::FakeStreamClient;
    // Records the request before it waits, so a test can see what was sent while the answer is
    // still outstanding.
    QCoro::Task<bool> updateStarredSongs(QStringList ids) override {
        updates.append({QStringLiteral("starred"), ids});
        co_await gate.wait();
        co_return true;
    }
    test::Gate gate;
};

TEST_F(Playlists, StarsToggledWhileTheFavouritesSaveAreAppliedAfterIt) {
    useSource(SourceType::navidrome);
    // Takes the place of the client that useSource() installed. The fixture's own client member
    // still points to the other one, so the requests are read from held.
    auto held = std::make_shared<HeldStarsClient>(SourceType::navidrome);
    streamClient() = held;
    const PlaylistPtr favorite = playlistManager().favorite();
    const SongPtr a = song("a"), b = song("b"), c = song("c");

    toggleFavoriteState(a);  // its save waits for the server
    // The toggle has returned while its save still waits at the gate, and the list is closed to
    // direct changes in the meantime.
    ASSERT_FALSE(favorite->isReady);
    ASSERT_TRUE(favorite->isSaving());
    toggleFavoriteState(b);
    toggleFavoriteState(c);
    toggleFavoriteState(c);  // twice: no change
    toggleFavoriteState(a);
    EXPECT_EQ(favorite->songs, SongList{a}) << "nothing changes before the save ends";

    // Ends the first save. The toggles kept so far then go out in a second save, which the open
    // gate no longer holds.
    held->gate.open();
    // The toggles give this test no task to wait for, so the event loop runs until the list is
    // ready and no save is under way, the follow-up included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return favorite->isReady && !favorite->isSaving(); }));
    // Starting from [a], the waiting toggles put b in, put c in and take it out again, and take a
    // out, which leaves [b].
    EXPECT_EQ(favorite->songs, SongList{b});
    EXPECT_FALSE(a->favoriteNotifier().value());
    EXPECT_TRUE(b->favoriteNotifier().value());
    EXPECT_FALSE(c->favoriteNotifier().value());
    // One request for the first star and one for the four toggles together, not one for each
    // toggle.
    ASSERT_EQ(held->updates.size(), 2);
    EXPECT_EQ(held->updates.last().second, QStringList{"b"});
    EXPECT_EQ(idsInFile(favorite->songListFile), QStringList{"b"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// On a folder source the list files are written off the UI thread, in the order asked
// for: while the writer is busy every change applies at once (nothing is refused or
// waits) and queues its write, and each file ends with its last list. A list read after
// the changes holds them.
TEST_F(Playlists, AFolderSourceWritesItsListsOnTheWriterInTheOrderAsked) {
    PlaylistManager& manager = playlistManager();
    test::awaitTask(manager.createPlaylist(QStringLiteral("Mix")));
    const PlaylistPtr mix = manager.getPlaylistByName(QStringLiteral("Mix"));
    const PlaylistPtr favorite = manager.favorite();
    const SongPtr a = song("/m/a.mp3"), b = song("/m/b.mp3"), c = song("/m/c.mp3");

    QSemaphore held;
    QThreadPool& writer = playlistWriter();
    // Blocks the writer until the semaphore is released, so the writes asked for below stay
    // queued. The task refers to a local semaphore and therefore has to finish before the test
    // ends, which awaiting the load ensures.
    writer.start([&held] { held.acquire(); });  // the disk is slow
    toggleFavoriteState(a);
    toggleFavoriteState(b);
    toggleFavoriteState(c);
    toggleFavoriteState(a);
    // The task is not awaited: on a folder source the list is changed and its write queued by the
    // time add() returns.
    mix->add({c});
    EXPECT_TRUE(favorite->isReady && mix->isReady);
    // The toggles give [a], [b, a], [c, b, a] and, with a taken out again, [c, b].
    EXPECT_EQ(ids(favorite->songs), (QStringList{"/m/c.mp3", "/m/b.mp3"}));
    EXPECT_FALSE(a->favoriteNotifier().value());
    EXPECT_TRUE(b->favoriteNotifier().value() && c->favoriteNotifier().value());
    EXPECT_EQ(idsInFile(favorite->songListFile), QStringList{}) << "nothing written yet";

    // The next start reads what the changes left, once the writes asked before ended.
    playlistManager().reset();
    // Started while the writer is still blocked. If the writer were released first, the files
    // could be finished before the load looks at them, and the test would not show that a load
    // waits for earlier writes.
    QCoro::Task<> reloaded = playlistManager().load(songMap);
    held.release();
    test::awaitTask(std::move(reloaded));
    // The playlists from before the reset are still held here, so their file paths can be used
    // although the manager has let go of them.
    EXPECT_EQ(idsInFile(favorite->songListFile), (QStringList{"/m/c.mp3", "/m/b.mp3"}));
    EXPECT_EQ(idsInFile(mix->songListFile), QStringList{"/m/c.mp3"});
    EXPECT_EQ(ids(playlistManager().favorite()->songs), (QStringList{"/m/c.mp3", "/m/b.mp3"}));
    EXPECT_EQ(ids(playlistManager().getPlaylistByName(QStringLiteral("Mix"))->songs), QStringList{"/m/c.mp3"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(Playlists, AFreshOrResetManagerRefusesChangesUntilItsPlaylistsAreRead) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    const QByteArray index = R"(["Road"])";
    const QByteArray starred = R"(["/m/a.mp3"])";
    test::writeAll(dir + "/vestrel_playlists.json", index);
    test::writeAll(dir + "/Favorite.json", starred);
    const SongPtr a = song("/m/a.mp3"), b = song("/m/b.mp3");
    // A second manager beside the global one, on the same files. Neither has read them, so a save
    // from either would replace their content with an almost empty list.
    PlaylistManager fresh;  // as at start-up, before the first load
    playlistManager().reset();
    for (PlaylistManager* manager : {&fresh, &playlistManager()}) {
        SCOPED_TRACE(manager == &fresh ? "fresh" : "reset");
        messages.clear();
        EXPECT_FALSE(manager->isReady);
        // The favourites list exists before any file is read, so it can be reached and has to
        // refuse changes on its own.
        EXPECT_FALSE(manager->favorite()->isReady);
        test::awaitTask(manager->favorite()->add({b}));
        test::awaitTask(manager->createPlaylist("New"));
        manager->update();
        // One message each from the add, the new playlist and the update.
        EXPECT_EQ(messages, QStringList(3, "Can not modify, it's updating"));
        EXPECT_EQ(test::readAll(dir + "/Favorite.json"), starred);
        EXPECT_EQ(test::readAll(dir + "/vestrel_playlists.json"), index);
        EXPECT_FALSE(b->favoriteNotifier().value());
    }
    toggleFavoriteState(b);  // ignored without a message
    EXPECT_EQ(test::readAll(dir + "/Favorite.json"), starred);

    // Read, everything is ready and keeps what the files held.
    test::awaitTask(playlistManager().load(songMap));
    EXPECT_TRUE(playlistManager().isReady);
    for (const PlaylistPtr& p : playlistManager().playlists)
        EXPECT_TRUE(p->isReady) << p->name.toStdString();
    EXPECT_EQ(playlistManager().favorite()->songs, SongList{a});
    toggleFavoriteState(b);
    test::awaitTask(playlistManager().createPlaylist("New"));
    playlistWriter().waitForDone();  // the star's list file is written behind the toggle
    // The new star goes in front of the one read from the file, which shows that the load took
    // over the old content before the change was saved.
    EXPECT_EQ(idsInFile(dir + "/Favorite.json"), QStringList({"/m/b.mp3", "/m/a.mp3"}));
    EXPECT_EQ(fileArray(dir + "/vestrel_playlists.json"), QJsonArray({"Road", "New"}));
}

TEST_F(Playlists, NamesThatAreNotFileNamesStayInsideTheDirectory) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    const SongPtr a = song("/m/a.mp3");
    // Holds a path separator, the two directory names, a step to the parent, 300 characters where
    // common file systems allow 255 bytes, and an embedded null character. The plain name is there
    // for contrast.
    const QStringList awkward{
        "a/b", ".", "..", "../escape", QString(300, QChar(u'x')), QStringLiteral("nul") + QChar(0) + "x", "plain name"};
    for (const QString& name : awkward) {
        test::awaitTask(playlistManager().createPlaylist(name));
        const PlaylistPtr p = playlistManager().getPlaylistByName(name);
        ASSERT_TRUE(p);
        test::awaitTask(p->add({a}));
        // Compares the directory that really contains the file, so a name that climbed out of it
        // or made a subdirectory would fail.
        EXPECT_EQ(QFileInfo(p->songListFile).absolutePath(), QDir(dir).absolutePath());
        EXPECT_EQ(QFileInfo(p->sortFile).absolutePath(), QDir(dir + "/sorts").absolutePath());
        // The file exists, so the name made from the playlist's name was one the file system
        // accepts.
        EXPECT_TRUE(QFileInfo::exists(p->songListFile));
        // Setting the notifier is enough to store the sort type: no other save follows, and the
        // value is read back as 3 below.
        p->sortTypeNotifier.setValue(3);
    }
    EXPECT_TRUE(QFileInfo::exists(dir + "/plain name.json"));  // ordinary names map to themselves
    EXPECT_FALSE(QFileInfo::exists(dir + "/../escape.json"));

    // Read back: same names, same songs, same sort types.
    playlistManager().reset();
    test::awaitTask(playlistManager().load(songMap));
    // The names come back exactly as given and in the order of creation, however their files are
    // called.
    EXPECT_EQ(names(), QStringList{"Favorite"} + awkward);
    for (const QString& name : awkward) {
        const PlaylistPtr p = playlistManager().getPlaylistByName(name);
        EXPECT_EQ(p->songs, SongList{a});
        EXPECT_EQ(p->sortTypeNotifier.value(), 3);
    }
}

TEST_F(Playlists, APlaylistNamedLikeThePlaylistsFileKeepsItsOwnFile) {
    const SongPtr a = song("/m/a.mp3");
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Mix")));
    // By the ordinary rule this name would give vestrel_playlists.json, the file that lists the
    // playlists, and the first song added would overwrite that list.
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("vestrel_playlists")));
    const PlaylistPtr clash = playlistManager().getPlaylistByName(QStringLiteral("vestrel_playlists"));
    ASSERT_TRUE(clash);
    test::awaitTask(clash->add({a}));
    EXPECT_NE(clash->songListFile, playlistManager().m_playlistsFile);
    // The song list of the clashing playlist has been written by now, and the index still names
    // both playlists.
    EXPECT_EQ(fileArray(playlistManager().m_playlistsFile), QJsonArray({"Mix", "vestrel_playlists"}));

    playlistManager().reset();
    test::awaitTask(playlistManager().load(songMap));
    EXPECT_EQ(names(), QStringList({"Favorite", "Mix", "vestrel_playlists"}));
    EXPECT_EQ(playlistManager().getPlaylistByName(QStringLiteral("vestrel_playlists"))->songs, SongList{a});
}

TEST_F(Playlists, LoadAndSyncKeepRepeatsAndTheIdsTheLibraryDoesNotHold) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    const SongPtr a = song("/m/a.mp3"), b = song("/m/b.mp3");
    // The repeated name and the number are dropped on loading. "Two" is kept although it has no
    // song file.
    test::writeAll(dir + "/vestrel_playlists.json", R"(["One", "One", 7, "Two"])");
    const QByteArray one = R"(["/m/gone.mp3", "/m/a.mp3", "/m/a.mp3", "/m/lost.mp3"])";
    test::writeAll(dir + "/One.json", one);
    test::writeAll(dir + "/Favorite.json", R"(["/m/gone.mp3", "/m/a.mp3"])");
    test::awaitTask(playlistManager().load(songMap));
    EXPECT_EQ(names(), QStringList({"Favorite", "One", "Two"}));
    const PlaylistPtr list = playlistManager().getPlaylistByName("One");
    // The song listed twice stays twice, while the two unknown ids are left out of the songs in
    // memory and remembered beside them.
    EXPECT_EQ(list->songs, (SongList{a, a}));
    EXPECT_EQ(test::readAll(dir + "/One.json"), one);  // loading writes nothing
    EXPECT_TRUE(a->favoriteNotifier().value());

    // Changes keep the unknown ids where they stood: before the song that followed them,
    // or last when that song is gone too.
    test::awaitTask(list->add({b}));
    EXPECT_EQ(idsInFile(dir + "/One.json"),
              QStringList({"/m/b.mp3", "/m/gone.mp3", "/m/a.mp3", "/m/a.mp3", "/m/lost.mp3"}));
    // With both entries of a removed, gone.mp3 has lost the song it stood in front of. It falls in
    // behind b, still ahead of lost.mp3.
    test::awaitTask(list->remove({a, a}));
    EXPECT_EQ(idsInFile(dir + "/One.json"), QStringList({"/m/b.mp3", "/m/gone.mp3", "/m/lost.mp3"}));
    toggleFavoriteState(a);  // the star goes, the unknown id stays
    playlistWriter().waitForDone();
    EXPECT_EQ(idsInFile(dir + "/Favorite.json"), QStringList{"/m/gone.mp3"});

    // A sync after a library sync that did not find them keeps them too: their drive may
    // be back next time.
    playlistManager().reset();
    // sync() rewrites nothing away here: the ids that songMap does not hold pass through it just
    // as they do through load().
    test::awaitTask(playlistManager().sync(songMap));
    EXPECT_EQ(idsInFile(dir + "/One.json"), QStringList({"/m/b.mp3", "/m/gone.mp3", "/m/lost.mp3"}));
    EXPECT_EQ(idsInFile(dir + "/Favorite.json"), QStringList{"/m/gone.mp3"});
}

// Locks one file for each case while the playlists are loaded. The list in that file then has
// unknown content, so changes to it are refused instead of being saved over what could not be
// read.
TEST_F(Playlists, UnreadableFilesAreLeftAloneAndTheirListsRefuseChanges) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    const SongPtr a = song("/m/a.mp3"), b = song("/m/b.mp3");
    const QByteArray index = R"(["Road"])", starred = R"(["/m/a.mp3"])";
    // The favourites' file: a star and an add are refused. The playlists file: a new
    // playlist and a reorder are refused.
    struct Case {
        QString file;
        std::function<void()> change;
        int refusals;  // "Can not modify, it's updating"
    };
    const QList<Case> cases{
        {"/Favorite.json",
         [&] {
             toggleFavoriteState(b);
             test::awaitTask(playlistManager().favorite()->add({b}));
         },
         2},
        {"/vestrel_playlists.json",
         [&] {
             test::awaitTask(playlistManager().createPlaylist("New"));
             playlistManager().update();
         },
         2},
    };
    for (const auto& [file, change, refusals] : cases) {
        SCOPED_TRACE(file.toStdString());
        // Both files are written anew for each case, so the second starts from the same content as
        // the first.
        test::writeAll(dir + "/vestrel_playlists.json", index);
        test::writeAll(dir + "/Favorite.json", starred);
        playlistManager().reset();
        {
            test::UnreadableFile locked(dir + file);
            if (!locked.holds())
                GTEST_SKIP() << "files cannot be made unreadable here";
            test::awaitTask(playlistManager().load(songMap));
        }
        messages.clear();
        // The file can be read again by now. The refusals therefore come from the failed load and
        // last until the next one.
        change();
        EXPECT_EQ(messages, QStringList(refusals, "Can not modify, it's updating"));
        EXPECT_EQ(test::readAll(dir + "/Favorite.json"), starred);
        EXPECT_EQ(test::readAll(dir + "/vestrel_playlists.json"), index);
        EXPECT_FALSE(QFileInfo::exists(dir + "/New.json"));
        EXPECT_FALSE(b->favoriteNotifier().value());
    }
    // Readable again, the next load takes them as they were.
    playlistManager().reset();
    test::awaitTask(playlistManager().load(songMap));
    EXPECT_EQ(names(), QStringList({"Favorite", "Road"}));
    EXPECT_EQ(playlistManager().favorite()->songs, SongList{a});
}

TEST_F(Playlists, ADamagedListIsRebuiltFromThePlaylistFilesAndSaidOnce) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    const SongPtr a = song("/m/a.mp3"), b = song("/m/b.mp3");
    // Breaks off inside the second name, so the JSON is invalid and "Two" cannot be recovered from
    // this text.
    const QByteArray damaged = R"(["One", "Tw)";
    test::writeAll(dir + "/vestrel_playlists.json", damaged);
    test::writeAll(dir + "/One.json", R"(["/m/a.mp3"])");
    test::writeAll(dir + "/Two.json", R"(["/m/b.mp3", "/m/a.mp3"])");
    test::writeAll(dir + "/Favorite.json", R"(["/m/b.mp3"])");
    playlistManager().reset();
    messages.clear();
    test::awaitTask(playlistManager().load(songMap));
    // "Two" was found through Two.json, and its songs are in the order of that file.
    EXPECT_EQ(names(), QStringList({"Favorite", "One", "Two"}));
    EXPECT_EQ(playlistManager().getPlaylistByName("Two")->songs, (SongList{b, a}));
    EXPECT_EQ(playlistManager().favorite()->songs, SongList{b});
    // Favorite.json lies in the same directory but does not become an ordinary playlist in the
    // rebuilt list.
    EXPECT_EQ(idsInFile(dir + "/vestrel_playlists.json"), QStringList({"One", "Two"}));
    // The damaged text is kept byte for byte beside the new file.
    EXPECT_EQ(test::readAll(dir + "/vestrel_playlists.json.corrupt"), damaged);
    EXPECT_EQ(messages, QStringList{"The playlist list was damaged and has been rebuilt from the playlist files"});
    EXPECT_TRUE(playlistManager().isReady);

    // A new playlist of a found name is refused, so its file is not overwritten.
    test::awaitTask(playlistManager().createPlaylist("Two"));
    EXPECT_EQ(messages.last(), "Playlist exists");
    EXPECT_EQ(idsInFile(dir + "/Two.json"), QStringList({"/m/b.mp3", "/m/a.mp3"}));

    // Said once: the next load reads the rebuilt list.
    messages.clear();
    playlistManager().reset();
    test::awaitTask(playlistManager().load(songMap));
    EXPECT_EQ(names(), QStringList({"Favorite", "One", "Two"}));
    EXPECT_TRUE(messages.isEmpty());
}

// A folder that cannot be looked into differs from damaged JSON. Rebuilding the list from the
// files found would give an empty one here, so the manager stays not ready, leaves the files alone
// and tells the user.
TEST_F(Playlists, PlaylistFilesThatCannotBeLookedAtAreLeftAloneAndTheUserIsTold) {
    const QString dir = getPlaylistConfigPath(SourceType::local);
    // Just the entry in songMap is needed, so the returned song is not kept.
    song("/m/a.mp3");
    const QByteArray index = R"(["One"])", one = R"(["/m/a.mp3"])";
    const struct {
        const char* name;
        const char* why;  // in the log
    } cases[] = {{"a folder that may not be read", "Permission denied"},
                 {"a file in place of the folder", "Not a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool asFile = QByteArray(c.why) == "Not a directory";
        // One of these two calls does the work, depending on whether a plain file or a directory
        // is there from before.
        QFile::remove(dir);
        QDir(dir).removeRecursively();
        if (asFile) {
            test::writeAll(dir, index);
        } else {
            test::writeAll(dir + "/vestrel_playlists.json", index);
            test::writeAll(dir + "/One.json", one);
        }
        playlistManager().reset();
        messages.clear();
        const qsizetype logStart = logger().logText().size();
        {
            // An optional, so the lock is made just for the folder case and is still released at
            // the end of the block, before the files are read for comparison.
            std::optional<test::UnreadableFile> locked;
            if (!asFile) {
                locked.emplace(dir);
                // Tries a file inside the folder, because the permission that matters here is that
                // of the folder.
                if (QFile(dir + "/One.json").open(QIODevice::ReadOnly))
                    GTEST_SKIP() << "folders cannot be made unreadable here";
            }
            test::awaitTask(playlistManager().load(songMap));
        }
        const QString log = logger().logText().mid(logStart);
        EXPECT_TRUE(log.contains(c.why)) << log.toStdString();
        // If this were taken for a damaged file, the index would be moved to .corrupt and a new
        // one written in its place.
        EXPECT_FALSE(log.contains("Corrupted JSON file")) << log.toStdString();
        EXPECT_EQ(messages, QStringList{"Your playlists could not be read; their files are left as they are"});
        EXPECT_FALSE(playlistManager().isReady);
        if (asFile) {
            EXPECT_EQ(test::readAll(dir), index);
        } else {
            EXPECT_EQ(test::readAll(dir + "/vestrel_playlists.json"), index);
            EXPECT_EQ(test::readAll(dir + "/One.json"), one);
            EXPECT_FALSE(QFileInfo::exists(dir + "/vestrel_playlists.json.corrupt"));
        }
    }
    // After the last case dir is still a plain file, which would stand in the way of anything that
    // needs the directory.
    QFile::remove(dir);
}

TEST_F(Playlists, ServerSyncMergesNamesHidesTheQueueAndTakesTheStarredSongs) {
    useSource(SourceType::navidrome);
    const SongPtr s1 = song("s1"), s2 = song("s2"), s3 = song("s3");
    // Contains the same name twice, the playlist that holds the play queue, and one named like the
    // favourites.
    client->playlists = QList<ServerPlaylist>{
        {"Road", "p1"}, {"_vestrel_play_queue_", "q9"}, {"Favorite", "f5"}, {"Road", "p2"}, {"Quiet", "p3"}};
    // p1 and f5 have no songs here: "Road" ends with those of p2, and the favourites take the
    // starred songs. The empty entry of p3 is an answer with no songs, not a failed fetch.
    client->playlistSongs = {{"p2", {s2, s1, s2}}, {"p3", {}}};
    client->starred = SongList{s3};

    test::awaitTask(playlistManager().sync(songMap));
    EXPECT_EQ(names(), QStringList({"Favorite", "Road", "Quiet"}));
    // The queue's playlist is not shown among the names and is deleted on the server during the
    // sync.
    EXPECT_EQ(client->deleted, QStringList{"q9"});
    const PlaylistPtr road = playlistManager().getPlaylistByName("Road");
    EXPECT_EQ(road->id, "p2");                       // the later one's id
    EXPECT_EQ(road->songs, (SongList{s2, s1, s2}));  // the server's repeat is kept
    const PlaylistPtr favorite = playlistManager().favorite();
    // The favourites take over the id of the server playlist of that name, but not its songs.
    EXPECT_EQ(favorite->id, "f5");
    EXPECT_EQ(favorite->songs, SongList{s3});  // still the starred songs
    EXPECT_TRUE(s3->favoriteNotifier().value());
    // For a server source the index stores an id with each name, where a folder source stores the
    // names alone.
    EXPECT_EQ(QJsonDocument(fileArray(playlistManager().m_playlistsFile)).toJson(QJsonDocument::Compact),
              R"([{"id":"p2","name":"Road"},{"id":"p3","name":"Quiet"}])");
    EXPECT_EQ(idsInFile(road->songListFile), QStringList({"s2", "s1", "s2"}));

    // A change goes to the file and the server; the favourites go to the starred songs.
    test::awaitTask(road->add({s3}));
    test::awaitTask(favorite->remove({s3}));
    ASSERT_EQ(client->updates.size(), 2);
    // The whole new list is sent, repeats included, and not just the song that was added.
    EXPECT_EQ(client->updates[0], std::make_pair(QString("p2"), QStringList({"s3", "s2", "s1", "s2"})));
    EXPECT_EQ(client->updates[1], std::make_pair(QString("starred"), QStringList()));
    client->updateAnswer = false;
    test::awaitTask(road->remove({s3}));
    EXPECT_EQ(messages, QStringList{"Update playlist failed"});
    EXPECT_EQ(idsInFile(road->songListFile), QStringList({"s2", "s1", "s2"}));  // the file keeps the change
    // A refused save must still open the list again, or no later change to it would be possible.
    EXPECT_TRUE(road->isReady);
}

TEST_F(Playlists, FailedServerFetchKeepsTheLocalListsAndFiles) {
    useSource(SourceType::emby);
    const SongPtr s1 = song("s1"), s2 = song("s2");
    client->playlists = QList<ServerPlaylist>{{"Road", "p1"}};
    client->playlistSongs = {{"p1", {s1, s2}}};
    client->starred = SongList{s2};
    test::awaitTask(playlistManager().sync(songMap));
    // The bytes are noted after a good sync, so any write made during the failed ones shows up as
    // a difference.
    const QByteArray listFile = test::readAll(playlistManager().m_playlistsFile);
    const QString roadFile = playlistManager().getPlaylistByName("Road")->songListFile;
    const QByteArray roadBytes = test::readAll(roadFile);

    // Everything fails now: the playlists, their songs and the starred songs.
    client->playlists.reset();
    client->playlistSongs.clear();
    client->starred.reset();
    playlistManager().reset();
    test::awaitTask(playlistManager().sync(songMap));
    EXPECT_EQ(names(), QStringList({"Favorite", "Road"}));
    const PlaylistPtr road = playlistManager().getPlaylistByName("Road");
    EXPECT_EQ(road->id, "p1");
    EXPECT_EQ(road->songs, (SongList{s1, s2}));
    EXPECT_EQ(playlistManager().favorite()->songs, SongList{s2});
    EXPECT_EQ(test::readAll(playlistManager().m_playlistsFile), listFile);
    EXPECT_EQ(test::readAll(roadFile), roadBytes);
    // The lists now come from local files that may be older than the server's, so sending them
    // could undo changes made on the server.
    EXPECT_TRUE(client->updates.isEmpty());  // nothing was pushed

    // No client at all behaves the same.
    streamClient() = nullptr;
    playlistManager().reset();
    test::awaitTask(playlistManager().sync(songMap));
    EXPECT_EQ(playlistManager().getPlaylistByName("Road")->songs, (SongList{s1, s2}));

    // A song this library does not hold (added on the server since) stays on the server
    // through a change made while the server's list cannot be fetched.
    streamClient() = client;
    // Takes the song out of the library while Road's file still names it, so after the next sync
    // Road holds s2 in memory and s1 as an unknown id.
    songMap.remove("s1");
    playlistManager().reset();
    test::awaitTask(playlistManager().sync(songMap));
    test::awaitTask(playlistManager().getPlaylistByName("Road")->remove({s2}));
    ASSERT_FALSE(client->updates.isEmpty());
    // Removing s2 empties the visible list, but the request still carries s1. An empty list here
    // would delete that song from the server's playlist.
    EXPECT_EQ(client->updates.last(), std::make_pair(QString("p1"), QStringList{"s1"}));
}

TEST_F(Playlists, ServerCreateAndDeleteGoToTheServerFirst) {
    useSource(SourceType::feiniu);
    // On a server source the playlist is made there first, and without an id in return nothing is
    // created locally.
    test::awaitTask(playlistManager().createPlaylist("New"));  // no id from the server
    EXPECT_EQ(messages, QStringList{"Create playlist failed"});
    EXPECT_EQ(names(), QStringList{"Favorite"});

    client->createdId = "n1";
    test::awaitTask(playlistManager().createPlaylist("New"));
    const PlaylistPtr created = playlistManager().getPlaylistByName("New");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->id, "n1");

    // The server refuses the deletion, so the playlist and both its files stay. Otherwise it would
    // be gone here while the server still had it.
    client->deleteAnswer = false;
    test::awaitTask(playlistManager().deletePlaylist(created));
    EXPECT_EQ(messages.last(), "Delete playlist failed");
    EXPECT_EQ(names(), QStringList({"Favorite", "New"}));
    EXPECT_TRUE(QFileInfo::exists(created->songListFile));
    EXPECT_TRUE(QFileInfo::exists(created->sortFile));

    client->deleteAnswer = true;
    test::awaitTask(playlistManager().deletePlaylist(created));
    // The refused attempt is recorded too, which is why the id appears twice.
    EXPECT_EQ(client->deleted, QStringList({"n1", "n1"}));
    EXPECT_EQ(names(), QStringList{"Favorite"});
    EXPECT_FALSE(QFileInfo::exists(created->songListFile));
    EXPECT_FALSE(QFileInfo::exists(created->sortFile));
    // The index is written again after the deletion and is now empty, as the favourites are not
    // listed in it.
    EXPECT_EQ(fileArray(playlistManager().m_playlistsFile), QJsonArray());
}

}  // namespace
