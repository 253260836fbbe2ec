// The option menus: which entries each menu offers where it is opened, when a chosen entry
// acts (at once, or after the closing delay and only while its screen element exists),
// and that a choice only ever runs an entry of the menu it was made in. Menus are answered
// through the dialog requests, as the drawn menu answers them.

#include "await_task.h"
#include "center_message_recorder.h"
#include "playback_fixture.h"
#include "scoped_value.h"
#include "test_services.h"

#include "collections/artist_album_manager.h"
#include "settings/setting.h"
#include "settings/view_state.h"
#include "shell/dialogs.h"
#include "shell/layers_manager.h"
#include "shell/song_options.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Nothing is drawn here: showOptionMenu() leaves a request open in Dialogs or OptionSheets, the
// test answers it with close() or dismiss(), and the effect is read from the engine or from
// `opened`. Some tests skip the request and call runChoice() on the menu itself.
class OptionMenusTest : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        // Bare objects are enough as layers, since the tests answer the requests themselves.
        Dialogs::instance().attachLayer(&dialogLayer);
        OptionSheets::instance().attachLayer(&sheetLayer);
        test::services().setEngine(*engine);
        songScreenHooks().showAddPlaylistDialog = [this](SongList songs) { opened.append("addToPlaylist", songs); };
        songScreenHooks().showSongInfo = [this](SongPtr song) { opened.append("songInfo", {song}); };
        songScreenHooks().pushSelectableSongList = [this](SongList songs) { opened.append("select", songs); };
        // The page hooks put the album or artist name into the recorded name, so a single
        // comparison checks both which page was opened and for what.
        songScreenHooks().pushBigAlbumPage = [this](AlbumPtr album, QColor) {
            opened.append("bigAlbum:" + album->name, {});
        };
        songScreenHooks().pushBigArtistPage = [this](ArtistPtr artist) {
            opened.append("bigArtist:" + artist->name, {});
        };
    }
    void TearDown() override {
        // All of this state outlives the test. Undoing it here rather than in the test bodies also
        // covers tests that stop early at a failed ASSERT, for instance while the view mode is
        // still big picture.
        Dialogs::instance().detachLayer(&dialogLayer);
        OptionSheets::instance().detachLayer(&sheetLayer);
        songScreenHooks() = {};
        artistAlbumManager().clear();
        viewModeNotifier().setValue(ViewMode::normal);
        PlaybackFixture::TearDown();
    }

    // What the screen slots were asked to open, with the songs they got.
    struct Opened {
        QStringList names;
        QList<SongList> songs;
        void append(const QString& name, const SongList& list) {
            names.append(name);
            songs.append(list);
        }
    };

    // The last open dialog is the newest one. Null means that none is open, which tests check
    // before they answer it where that is in doubt.
    DialogRequest* topDialog() const {
        const auto open = Dialogs::instance().openDialogs();
        return open.isEmpty() ? nullptr : open.constLast();
    }
    // Processes events for `ms` milliseconds.
    static void spin(int ms) { QTest::qWait(ms); }

    // The tags are set after the song has been added, so tests that need the artist and album
    // index call classify() once their songs are ready.
    SongPtr songWith(const QString& name, const QString& artist, const QString& album) {
        SongPtr song = addSong(name);
        song->setArtist(artist);
        song->setAlbum(album);
        return song;
    }

    // Also used as a screen element that stays alive for the whole test.
    QObject dialogLayer;
    QObject sheetLayer;
    Opened opened;
    // 40 ms leaves room to look at the state after 10 ms, while the delay still runs, and keeps
    // the waits of two or three delays at 80 to 120 ms.
    ScopedValue<std::chrono::milliseconds> shortDelay{OptionMenu::actAfterCloseDelay, 40ms};
    ScopedValue<std::chrono::milliseconds> shortPush{LayersManager::pushDetailIfNeedDelay, 1ms};
};

QStringList keys(const OptionMenuPtr& menu) { return menu->keys(); }

}  // namespace

TEST_F(OptionMenusTest, SongOptionsOfferTheEntriesOfWhereTheyAreOpened) {
    const SongPtr song = addSong("a");
    const auto favorite = std::make_shared<Playlist>(Playlist::kFavoriteName);
    const auto playlist = std::make_shared<Playlist>("Road");
    const QStringList base{"playNow", "playNext", "addToQueue", "addToPlaylist"};
    struct Case {
        const char* where;
        SongOptionsRequest request;
        QStringList expected;
    };
    // The requests are filled by position. After the song come: whether Go to Artist is offered,
    // the Move to Top callback, the artist whose page is open, whether Go to Album is offered,
    // whether Edit Metadata is offered, the playlist that Delete works on, and whether a dialog is
    // used. An empty callback or playlist leaves its row out, so the favourites case has Delete
    // but no Move to Top.
    const QList<Case> cases{
        {"only the song", {song}, base + QStringList{"songInfo"}},
        {"home page", {song, true, {}, {}, true}, base + QStringList{"goToArtist", "goToAlbum", "songInfo"}},
        {"artist page", {song, false, {}, "A", true}, base + QStringList{"goToAlbum", "songInfo"}},
        {"album list, local source",
         {song, true, {}, {}, false, true},
         base + QStringList{"goToArtist", "songInfo", "editMetadata"}},
        {"reorderable playlist",
         {song, true, [] {}, {}, true, true, playlist, false},
         QStringList{"moveToTop"} + base +
             QStringList{"goToArtist", "goToAlbum", "songInfo", "editMetadata", "deleteText"}},
        {"favourites", {song, false, {}, {}, false, false, favorite}, base + QStringList{"songInfo", "deleteText"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const OptionMenuPtr menu = songOptions(c.request, {});
        EXPECT_EQ(menu->keys(), c.expected);
        // Song menus act as soon as they close, wherever they were opened; the list and queue
        // menus wait for the closing delay.
        EXPECT_EQ(menu->timing, OptionMenu::Timing::atClose);
        // Only the reorderable playlist case turns the dialog off and so expects a sheet.
        EXPECT_EQ(menu->presentation,
                  c.request.useDialog ? OptionMenu::Presentation::dialog : OptionMenu::Presentation::sheet);
    }
    // The width is a third of the window's, held between 320 and 400: 1500 gives 500 and is cut to
    // 400, 900 gives 300 and is raised to 320, and 1080 gives 360 unchanged.
    EXPECT_EQ(songOptionsDialogWidth(1500), 400);
    EXPECT_EQ(songOptionsDialogWidth(900), 320);
    EXPECT_EQ(songOptionsDialogWidth(1080), 360);
}

TEST_F(OptionMenusTest, ListCollectionAndQueueMenusOfferTheirRows) {
    // The order matters as much as the entries, because other tests answer by position: here 0 is
    // Play All, 1 Shuffle and 2 Select.
    EXPECT_EQ(keys(songListOptions(addSongs(2), {})), (QStringList{"playAll", "shuffle", "select"}));
    // Play Next and Remove are listed even though their callbacks are empty. Positions run from 0
    // for Play Now to 4 for Remove.
    EXPECT_EQ(keys(playQueueItemOptions(addSong("q"), {}, {}, {})),
              (QStringList{"playNow", "playNext", "addToPlaylist", "songInfo", "remove"}));
    for (bool isArtists : {true, false}) {
        SCOPED_TRACE(isArtists ? "artists" : "albums");
        Notifier<bool>& ascending = isArtists ? artistsIsAscendingNotifier() : albumsIsAscendingNotifier();
        Notifier<bool>& other = isArtists ? albumsIsAscendingNotifier() : artistsIsAscendingNotifier();
        // Both orders start as ascending, so a menu that flipped the wrong one, or both, would
        // show up in the checks below.
        ascending.setValue(true);
        other.setValue(true);
        const OptionMenuPtr menu = artistsAlbumsOptions(isArtists);
        // The single row names the order to switch to, not the current one, so it reads
        // "ascending" once the choice has run.
        ASSERT_EQ(menu->keys(), QStringList{"descending"});
        EXPECT_EQ(menu->entries.constFirst().text, "Descending");
        run(menu->runChoice(0));
        EXPECT_FALSE(ascending.value());
        EXPECT_TRUE(other.value());
        EXPECT_EQ(keys(artistsAlbumsOptions(isArtists)), QStringList{"ascending"});
        // The notifier is shared beyond this test, so the order it started the round with is put
        // back.
        ascending.setValue(true);
    }
}

TEST_F(OptionMenusTest, PlayNextAndAddToQueueStartTheSongOnAnEmptyQueue) {
    for (const char* key : {"playNow", "playNext", "addToQueue"}) {
        SCOPED_TRACE(key);
        // Each round needs an empty queue again, since the song of the round before is still in
        // it.
        run(engine->clear());
        const SongPtr song = addSong(QString("empty-") + key);
        const OptionMenuPtr menu = songOptions({song}, {});
        // The position is looked up by key, so this loop does not depend on where the row stands.
        run(menu->runChoice(int(menu->keys().indexOf(key))));
        ASSERT_TRUE(waitUntil([&] { return engine->currentSongNotifier().value() == song; }));
        EXPECT_EQ(engine->playQueue(), SongList{song});
    }
    // With a queue, Play Next goes behind the current song and Add to Queue to the end.
    const SongList queue = addSongs(3);
    run(engine->setPlayQueue(queue, 0));
    const SongPtr next = addSong("next");
    const SongPtr last = addSong("last");
    // Positions 1 and 2 are Play Next and Add to Queue. From q0, q1, q2 the first choice gives q0,
    // next, q1, q2, and the second puts `last` behind q2. The current song stays q0.
    run(songOptions({next}, {})->runChoice(1));
    run(songOptions({last}, {})->runChoice(2));
    EXPECT_EQ(engine->playQueue(), (SongList{queue[0], next, queue[1], queue[2], last}));
    EXPECT_EQ(engine->currentSongNotifier().value(), queue[0]);
}

TEST_F(OptionMenusTest, RowsActAfterTheClosingDelayWhileTheirElementExists) {
    const SongList songs = addSongs(3);
    // Held by a pointer so that the test can destroy the element at a chosen moment, as a closing
    // page would.
    auto element = std::make_unique<QObject>();
    // Play All: nothing during the delay, the list plays after it.
    auto running = showOptionMenu(songListOptions(songs, ScreenElement(element.get())));
    ASSERT_NE(topDialog(), nullptr);
    topDialog()->close(0);
    // 10 ms is well inside the 40 ms delay, so the queue must still be empty.
    spin(10);
    EXPECT_TRUE(engine->playQueue().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return engine->playQueue() == songs && engine->currentIndex() == 0; }));

    // Select opens the selection page only while the element that opened the menu exists.
    auto selectAlive = showOptionMenu(songListOptions(songs, ScreenElement(element.get())));
    topDialog()->close(2);
    ASSERT_TRUE(waitUntil([&] { return opened.names == QStringList{"select"}; }));
    EXPECT_EQ(opened.songs.constFirst(), songs);

    // The same choice has just worked with a living element, so only the element's destruction can
    // make the difference here. `opened` already holds one "select" and must not get a second.
    auto selectGone = showOptionMenu(songListOptions(songs, ScreenElement(element.get())));
    topDialog()->close(2);
    element.reset();  // the page closes during the delay
    // The queue menu gets an element of its own, to show that its delayed actions check it in the
    // same way.
    auto queueElement = std::make_unique<QObject>();
    auto queueMenu = showOptionMenu(playQueueItemOptions(songs[1], {}, {}, ScreenElement(queueElement.get())));
    topDialog()->close(2);  // Add to Playlist
    queueElement.reset();
    // Three delays are long enough for both pending choices to have acted if they were going to.
    spin(int(OptionMenu::actAfterCloseDelay.count()) * 3);
    EXPECT_EQ(opened.names, QStringList{"select"});

    // The song options act at once; their element is checked when they act.
    auto songMenu = showOptionMenu(songOptions({songs[2]}, ScreenElement(&dialogLayer)));
    topDialog()->close(3);  // Add to Playlist
    // 1 ms is far shorter than the closing delay, so an entry seen after it cannot have waited for
    // that delay.
    spin(1);
    EXPECT_EQ(opened.names, (QStringList{"select", "addToPlaylist"}));
}

TEST_F(OptionMenusTest, QueuePlayNowActsOnTheEntryOnlyWhileItIsQueued) {
    const SongList songs = addSongs(3);
    run(engine->setPlayQueue(songs, 0));
    ASSERT_EQ(engine->currentIndex(), 0);
    // Counts what the player has opened so far. An unchanged count later tells a resume from a
    // fresh load, which isPlaying() alone could not.
    const qsizetype opens = player->opened.size();

    // The current entry only resumes; it is not loaded again.
    run(engine->pause());
    run(playQueueItemOptions(songs[0], {}, {}, {})->runChoice(0));
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(player->opened.size(), opens);

    // The song left the queue while the menu closed: nothing plays, nothing changes.
    auto running = showOptionMenu(playQueueItemOptions(songs[1], {}, {}, {}));
    topDialog()->close(0);
    // Runs after the choice but within its delay. The queue shrinks to songs[0] and songs[2], so
    // index 1 now holds a different song, and a choice bound to the index instead of the entry
    // would play that one.
    run(engine->removeEntries({1}));
    spin(int(OptionMenu::actAfterCloseDelay.count()) * 3);
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_EQ(engine->currentSongNotifier().value(), songs[0]);
    EXPECT_EQ(player->opened.size(), opens);

    // Another queued entry becomes current and plays.
    run(playQueueItemOptions(songs[2], {}, {}, {})->runChoice(0));
    // songs[2] moved from index 2 to 1 when songs[1] was removed.
    EXPECT_EQ(engine->currentIndex(), 1);
    EXPECT_EQ(engine->currentSongNotifier().value(), songs[2]);
    EXPECT_TRUE(engine->isPlaying());
}

TEST_F(OptionMenusTest, AChoiceRunsOnlyAnEntryOfItsOwnMenu) {
    const SongList songs = addSongs(2);
    int removed = 0;
    int playedNext = 0;
    // Both menus stay open together, and the older one is answered while the newer one is on top.
    auto older = showOptionMenu(songListOptions(songs, {}));
    DialogRequest* olderRequest = topDialog();
    auto newer = showOptionMenu(playQueueItemOptions(
        songs[0], [&] { ++playedNext; }, [&] { ++removed; }, {}));
    DialogRequest* newerRequest = topDialog();
    ASSERT_NE(olderRequest, newerRequest);

    // Position 2 of the older menu is Select; of the newer one Add to Playlist.
    olderRequest->close(2);
    olderRequest->close(1);  // a second answer of the same menu
    ASSERT_TRUE(waitUntil([&] { return !opened.names.isEmpty(); }));
    // Leaves time for the second answer to act as well, before the checks that it did not.
    spin(int(OptionMenu::actAfterCloseDelay.count()) * 2);
    EXPECT_EQ(opened.names, QStringList{"select"});
    // Position 1 of the older menu is Shuffle, which would have filled the queue had the second
    // answer counted.
    EXPECT_TRUE(engine->playQueue().isEmpty());

    // Positions outside the list, and answers that are no position, run nothing.
    newerRequest->close(7);
    // The menu has positions 0 to 4, so 5 is the first one past the end. "Remove" is the text of a
    // row, and text does not select an entry.
    for (const QVariant& bad : {QVariant(-1), QVariant(5), QVariant("Remove"), QVariant()}) {
        run(playQueueItemOptions(
                songs[0], [&] { ++playedNext; }, [&] { ++removed; }, {})
                ->runChoice(bad));
    }
    spin(int(OptionMenu::actAfterCloseDelay.count()) * 2);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(playedNext, 0);
    EXPECT_EQ(opened.names, QStringList{"select"});
}

TEST_F(OptionMenusTest, SheetsShowOneAtATimeAndADismissalRunsNothing) {
    const SongPtr song = addSong("a");
    SongOptionsRequest request{song};
    request.useDialog = false;
    auto first = showOptionMenu(songOptions(request, {}));
    DialogRequest* firstSheet = OptionSheets::instance().current();
    ASSERT_NE(firstSheet, nullptr);
    EXPECT_EQ(firstSheet->properties().value("title").toString(), "a");
    auto second = showOptionMenu(songOptions(request, {}));
    // Opening the second sheet replaces the first as the current one. The old pointer is only
    // compared here, not used.
    EXPECT_NE(OptionSheets::instance().current(), firstSheet);
    OptionSheets::instance().current()->dismiss();
    // Song menus have no closing delay, so a moment is enough for a wrongly run entry to show.
    spin(1);
    EXPECT_TRUE(engine->playQueue().isEmpty());
    EXPECT_TRUE(opened.names.isEmpty());
}

TEST_F(OptionMenusTest, DeleteRemovesTheSongFromThePlaylistOnlyWhenConfirmed) {
    const SongList songs = addSongs(2);
    const auto playlist = std::make_shared<Playlist>("Road");
    run(playlist->add(songs));
    const OptionMenuPtr menu = songOptions({songs[0], false, {}, {}, false, false, playlist}, {});
    // The row stands at 5: four base entries, then Song Info, then Delete.
    const int index = int(menu->keys().indexOf("deleteText"));
    // Refusal comes first, because the song must still be in the playlist for the confirmed round.
    for (bool confirm : {false, true}) {
        // The task is kept instead of being passed to run(), since it can finish only after the
        // confirmation dialog opened by it has been answered.
        auto running = menu->runChoice(index);
        ASSERT_NE(topDialog(), nullptr);
        EXPECT_EQ(topDialog()->properties().value("title").toString(), "Delete");
        topDialog()->close(confirm);
        ASSERT_TRUE(waitUntil([&] { return running.isReady(); }));
        EXPECT_EQ(playlist->songs.contains(songs[0]), !confirm);
        // The other song must survive both rounds, so a delete that emptied the playlist would
        // fail.
        EXPECT_TRUE(playlist->songs.contains(songs[1]));
    }
}

TEST_F(OptionMenusTest, ArtistChoiceLeavesOutTheExcludedArtist) {
    const SongPtr song = songWith("a", "A / B", "X");
    // Indexes the artists of the song; the last step opens B without calling classify() again.
    artistAlbumManager().classify(library->songList);
    // One name left after leaving out the page's own artist: asked anyway.
    auto chooser = selectArtist(QStringList{"A", "B"}, QString("A"));
    ASSERT_NE(topDialog(), nullptr);
    const QVariantList rows = topDialog()->properties().value("artists").toList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.constFirst().toMap().value("name").toString(), "B");
    // The chooser is answered with the name itself, unlike the option menus, which take a
    // position.
    topDialog()->close("B");
    ASSERT_TRUE(waitUntil([&] { return chooser.isReady(); }));

    // No chooser for a single name without an excluded one, nor when no name is left.
    const qsizetype dialogs = Dialogs::instance().openDialogs().size();
    EXPECT_EQ(test::awaitTask(selectArtist(QStringList{"A"}, std::nullopt)), std::optional<QString>("A"));
    // Leaving out the page's own artist leaves nobody to choose, so the result is empty.
    EXPECT_EQ(test::awaitTask(selectArtist(QStringList{"A"}, QString("A"))), std::nullopt);
    EXPECT_EQ(Dialogs::instance().openDialogs().size(), dialogs);

    // In the big-picture form the artist page opens on its own navigator.
    viewModeNotifier().setValue(ViewMode::bigPicture);
    // One artist and no excluded one means that no chooser opens, so this completes without an
    // answer from the test.
    run(goToArtist(songWith("b", "B", "Y"), std::nullopt));
    EXPECT_EQ(opened.names, QStringList{"bigArtist:B"});
}

TEST_F(OptionMenusTest, GoToAlbumOpensThePageOfTheViewForm) {
    test::CenterMessageRecorder messages;
    const SongPtr song = songWith("a", "A", "X");
    // An empty album tag puts the song under "Unknown Album", the name expected at the end.
    const SongPtr untagged = songWith("b", "A", "");
    artistAlbumManager().classify(library->songList);
    // A song whose album is not indexed: the message, nothing opened.
    artistAlbumManager().albumMap.remove("X");
    run(goToAlbum(song));
    EXPECT_EQ(messages.messages, QStringList{"Get album failed"});
    artistAlbumManager().classify(library->songList);

    run(goToAlbum(song));
    ASSERT_NE(layersManager().currentRootLayer, nullptr);
    EXPECT_EQ(layersManager().currentRootLayer->rootKey(), "albums");
    // In the normal view the albums root becomes current and the album's page is put on top of its
    // detail stack.
    const QList<LayerPtr> details = layersManager().detailStackOf(layersManager().currentRootLayer.get());
    ASSERT_FALSE(details.isEmpty());
    EXPECT_TRUE(details.constLast()->shows(LayerItem(artistAlbumManager().albumByTitle("X"))));
    // The big-picture hook must stay unused in the normal view; after the mode changes below, it
    // is the one that opens the page.
    EXPECT_TRUE(opened.names.isEmpty());

    viewModeNotifier().setValue(ViewMode::bigPicture);
    run(goToAlbum(untagged));
    EXPECT_EQ(opened.names, QStringList{"bigAlbum:Unknown Album"});
}
