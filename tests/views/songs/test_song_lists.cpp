// The song list controller: when a list may be reordered, the tap rules of the selection,
// the right-click entries per list kind and source, the queue order of the batch actions on
// the engine over a fake player, moves that act on the song captured at their start, and the
// guard of the permanent shuffle.

#include "center_message_recorder.h"
#include "model_tester.h"
#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "scoped_value.h"
#include "test_services.h"

#include "await_task.h"
#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "playback/keyboard_handler.h"
#include "playback/song_handle.h"
#include "shell/dialogs.h"
#include "shell/song_options.h"
#include "views/songs/playlist_dialogs.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_list_selection_controller.h"
#include "views/songs/song_sort_labels.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Each test adds songs to the fixture's library, describes a list with sourceOf, and gets a filled
// controller from bound. Batch actions and taps then act on the fixture's engine, whose queue
// shows the result. Dialogs open on a plain object instead of a window, so a test finds them with
// topDialog and answers them by closing them with a value. The debounce and the double-tap window
// are shortened, and the waits in the tests are derived from these shortened values.
class SongListsTest : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        // The dialogs are a process-wide singleton, while the layer is a member of this fixture.
        // TearDown must detach it before the fixture is destroyed.
        Dialogs::instance().attachLayer(&dialogLayer);
        test::services().setEngine(*engine);
    }
    void TearDown() override {
        Dialogs::instance().detachLayer(&dialogLayer);
        // The hooks and the held keys are global. A hook set by a test may capture that test's
        // locals by reference, so it must not outlive the test.
        songScreenHooks() = {};
        isShiftHeld() = false;
        isCtrlHeld() = false;
        // The tester watches the rows model of the controller, so it goes first, and both go
        // before the base fixture takes its engine and library down.
        rowsTester.reset();
        controller.reset();
        PlaybackFixture::TearDown();
    }

    // A controller bound to `source`, filled.
    SongListController& bound(SongListSource source) {
        // This destroys the previous controller, so a reference returned by an earlier call must
        // not be used after this one.
        controller = std::make_unique<SongListController>(test::services());
        // Attached before the list is bound, so that the first filling is checked for correct
        // model signals too.
        rowsTester = test::testModel(controller->rows());
        controller->bind(std::move(source));
        controller->updateSongList();
        return *controller;
    }
    // Goes through the displayed songs, so the result is in row order whatever the order of
    // selecting was.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int i = 0; i < controller->displayedSongs().size(); ++i)
            if (controller->isSelected(controller->displayedSongs().at(i)))
                rows.append(i);
        return rows;
    }
    // A list of `kind` ("library", "playlist", "folder", "artist...", "album", "frequently",
    // "recently") holding `songs`.
    static SongListSource sourceOf(const QString& kind, const SongList& songs) {
        // A kind that matches no branch, such as "library", leaves the source empty, and an empty
        // source stands for the whole library.
        SongListSource source;
        if (kind == "playlist") {
            source.playlist = std::make_shared<Playlist>(QStringLiteral("P"));
            source.playlist->songs = songs;
        } else if (kind == "folder") {
            source.folder = std::make_shared<Folder>(QStringLiteral("/m"), QStringLiteral("/m"), false);
            source.folder->songs = songs;
            source.folder->isReady = true;
        } else if (kind.startsWith("artist")) {
            // The prefix also takes "artistOfMany", which differs only in the artist text that the
            // menu test gives the songs.
            source.artist = std::make_shared<Artist>(QStringLiteral("A"));
            source.artist->songs = songs;
        } else if (kind == "album") {
            source.album = std::make_shared<Album>(QStringLiteral("B"));
            source.album->songs = songs;
        } else if (kind == "frequently") {
            // The history lists are global and the source only carries a flag, so the songs have
            // to be put there before the controller is filled.
            history().frequentlyList = songs;
            source.isFrequently = true;
        } else if (kind == "recently") {
            history().recentlyList = songs;
            source.isRecently = true;
        }
        return source;
    }
    // The dialog opened last, or null when none is open; tests use the null to prove that nothing
    // was asked.
    DialogRequest* topDialog() const {
        const auto open = Dialogs::instance().openDialogs();
        return open.isEmpty() ? nullptr : open.constLast();
    }

    QObject dialogLayer;
    std::unique_ptr<SongListController> controller;
    test::ModelTester rowsTester;
    // Searches apply after 20 ms here. Tests still wait for the result rather than for a fixed
    // time.
    ScopedValue<std::chrono::milliseconds> shortSearch{SongListController::searchDebounce, 20ms};
    // Two taps less than 60 ms apart count as a double tap. Tests that want single taps wait this
    // long plus a margin between them.
    ScopedValue<std::chrono::milliseconds> shortDoubleTap{SongListController::doubleTapWindow, 60ms};
};

QStringList keys(const QList<SongListMenuEntry>& entries) {
    QStringList keys;
    for (const auto& entry : entries)
        keys.append(entry.key);
    return keys;
}

// A list can be reordered only if all conditions hold at once: stored order (sort type 0), no
// search, a source that is ready, and a kind whose order can be saved. Nearly every refused case
// breaks just one of them, so a failure points at the rule that was lost.
TEST_F(SongListsTest, ReorderableOnlyForStoredOrderOfReadyEditableSources) {
    struct Case {
        const char* name;
        SourceType source;
        const char* kind;
        bool ready;
        const char* search;
        int sortType;
        bool reorderable;
    };
    const Case cases[] = {
        {"local library", SourceType::local, "library", true, "", 0, true},
        {"webdav library", SourceType::webdav, "library", true, "", 0, true},
        {"streaming library", SourceType::navidrome, "library", true, "", 0, false},
        {"library during a sync", SourceType::local, "library", false, "", 0, false},
        {"searching", SourceType::local, "library", true, "s1", 0, false},
        {"sorted by title", SourceType::local, "library", true, "", 1, false},
        {"playlist", SourceType::local, "playlist", true, "", 0, true},
        {"playlist while saving", SourceType::local, "playlist", false, "", 0, false},
        {"playlist on a stream source", SourceType::emby, "playlist", true, "", 0, true},
        {"folder loaded", SourceType::local, "folder", true, "", 0, true},
        {"folder not loaded", SourceType::local, "folder", false, "", 0, false},
        {"artist", SourceType::local, "artist", true, "", 0, false},
        {"album", SourceType::local, "album", true, "", 0, false},
        {"most played", SourceType::local, "frequently", true, "", 0, false},
        {"recently played", SourceType::local, "recently", true, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSource(c.source);
        const SongList songs = addSongs(3);
        // Readiness lives in a different flag for each kind: the sync flag for the library, a flag
        // of their own for playlists and folders.
        library->isSynced = c.ready;
        SongListSource source = sourceOf(QString::fromLatin1(c.kind), songs);
        // The sort type belongs to the playlist or to the library. It has to be set on the object
        // that the list will read.
        if (source.playlist) {
            source.playlist->isReady = c.ready;
            source.playlist->sortTypeNotifier.setValue(c.sortType);
        } else if (source.folder) {
            source.folder->isReady = c.ready;
        } else {
            library->sortTypeNotifier.setValue(c.sortType);
        }
        SongListController& list = bound(source);
        list.setSearchText(QString::fromLatin1(c.search));
        // Refilled by hand, since the checks below do not wait for the search pause.
        list.updateSongList();
        EXPECT_EQ(list.reorderable(), c.reorderable);
        // The right-click "Move to Top" follows the same rule.
        if (!list.displayedSongs().isEmpty()) {
            // The right click comes first because it selects the row, and the menu is built for
            // the selection.
            list.rightClickRow(0);
            EXPECT_EQ(keys(list.contextMenuEntries(0)).contains("moveToTop"), c.reorderable);
        }
        // A playlist or folder case does not set the library's sort type, so it is put back here
        // instead of leaking into the cases that follow.
        library->sortTypeNotifier.setValue(0);
        controller.reset();
    }
}

TEST_F(SongListsTest, TapSequencesSelectAndMoveTheAnchor) {
    enum Mod { plain, shift, ctrl };
    struct Tap {
        int row;
        Mod mod;
    };
    struct Case {
        const char* name;
        QList<Tap> taps;
        QList<int> selected;
        int anchor;
    };
    // Shift selects from the anchor to the tapped row and leaves the anchor alone: after 3 and
    // shift 7, shift 1 gives rows 1 to 3 and drops 4 to 7. A plain or ctrl tap moves the anchor,
    // even a ctrl tap that deselects: in the fourth case row 1 is taken out and is still the
    // anchor.
    const QList<Case> cases = {
        {"plain then shift", {{3, plain}, {7, shift}}, {3, 4, 5, 6, 7}, 3},
        {"shift back past the anchor", {{3, plain}, {7, shift}, {1, shift}}, {1, 2, 3}, 3},
        {"shift before any tap uses row 0", {{2, shift}}, {0, 1, 2}, 0},
        {"ctrl adds and removes", {{1, plain}, {4, ctrl}, {6, ctrl}, {1, ctrl}}, {4, 6}, 1},
        {"plain replaces", {{1, plain}, {4, ctrl}, {5, plain}}, {5}, 5},
        {"shift from a ctrl anchor", {{2, ctrl}, {4, shift}}, {2, 3, 4}, 2},
    };
    addSongs(10);
    library->isSynced = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongListController& list = bound({});
        for (const Tap& tap : c.taps) {
            // The controller reads the modifiers from these globals at the time of the tap, so
            // they are set before it.
            isShiftHeld() = tap.mod == shift;
            isCtrlHeld() = tap.mod == ctrl;
            list.tapRow(tap.row);
            QTest::qWait(int(SongListController::doubleTapWindow.count()) + 20);  // single taps only
        }
        EXPECT_EQ(selectedRows(), c.selected);
        EXPECT_EQ(list.lastSelectedIndex(), c.anchor);
        // The model must agree with the controller's own answer, as the rows are drawn from this
        // role. No case expects an empty selection, so taking the first row is allowed.
        EXPECT_EQ(list.rows()->data(list.rows()->index(c.selected.first()), SongListRowsModel::SelectedRole), true);
    }
    isShiftHeld() = isCtrlHeld() = false;

    // A sort change clears the selection; a change of the source keeps it.
    SongListController& list = bound({});
    list.tapRow(4);
    // Raising the counter is how the library announces a change. Songs that are still there stay
    // selected.
    library->updateNotifier.setValue(library->updateNotifier.value() + 1);
    EXPECT_EQ(selectedRows(), QList<int>{4});
    library->sortTypeNotifier.setValue(1);
    EXPECT_TRUE(selectedRows().isEmpty());
    // The anchor goes back to row 0 with the selection, since the old row number means another
    // song after sorting.
    EXPECT_EQ(list.lastSelectedIndex(), 0);
    library->sortTypeNotifier.setValue(0);
}

// The two quick taps are on different rows on purpose: it is the time between them that counts,
// and the row of the second one is played.
TEST_F(SongListsTest, SecondTapWithinTheWindowPlaysTheDisplayedListFromThatRow) {
    const SongList songs = addSongs(6);
    // Set before the taps to show that starting from a list keeps the play mode, and that the
    // queue still has the displayed order.
    PlaybackEngineTestAccess::setPlayMode(*engine, 2);
    SongListController& list = bound({});
    list.setSearchText("s");  // every song matches; the search applies after the debounce
    list.tapRow(2);
    list.tapRow(5);
    // The engine starts asynchronously, so the index is awaited before the queue is compared.
    ASSERT_TRUE(waitUntil([&] { return engine->currentIndex() == 5; }));
    EXPECT_EQ(engine->playQueue(), songs);
    EXPECT_EQ(engine->playModeNotifier().value(), 2);
    // The tap on row 2 selected that row, and the one on row 5 replaced it, double tap or not.
    EXPECT_EQ(selectedRows(), QList<int>{5});

    // Taps further apart than the window only select.
    engine->justClear();
    list.tapRow(1);
    QTest::qWait(int(SongListController::doubleTapWindow.count()) + 30);
    list.tapRow(1);
    // Gives a wrongly started playback time to fill the queue before it is checked for being
    // empty.
    QTest::qWait(20);
    EXPECT_TRUE(engine->playQueue().isEmpty());
}

// The menu depends on the kind of list, the source and how many songs are selected. The exact key
// lists are compared, so the order of the entries and the place of the divider are covered as
// well.
TEST_F(SongListsTest, RightClickEntriesPerListKindAndSource) {
    struct Case {
        const char* name;
        SourceType source;
        const char* kind;
        int selected;
        QStringList keys;
    };
    const QStringList queue{"playNow", "playNext", "addToQueue", "addToPlaylist"};
    // Entries about a single song disappear once several are selected. A list does not offer a way
    // to itself: album lists lack "goToAlbum" and artist lists "goToArtist", unless the song has
    // several artists to choose from. "moveToTop" needs a list that can be reordered, so the
    // Navidrome library lacks it, and "editMetadata" is expected only for one local song in the
    // library or the most played list.
    const QList<Case> cases = {
        {"local library, one", SourceType::local, "library", 1,
         QStringList{"moveToTop"} + queue +
             QStringList{"divider", "goToArtist", "goToAlbum", "songInfo", "editMetadata"}},
        {"webdav library, one", SourceType::webdav, "library", 1,
         QStringList{"moveToTop"} + queue + QStringList{"divider", "goToArtist", "goToAlbum", "songInfo"}},
        {"streaming library, one", SourceType::navidrome, "library", 1,
         queue + QStringList{"divider", "goToArtist", "goToAlbum", "songInfo"}},
        {"library, three", SourceType::local, "library", 3, queue},
        {"album, three", SourceType::local, "album", 3, queue},
        {"album, one", SourceType::local, "album", 1, queue + QStringList{"divider", "goToArtist", "songInfo"}},
        {"artist of the song", SourceType::local, "artist", 1, queue + QStringList{"divider", "goToAlbum", "songInfo"}},
        {"artist of several", SourceType::local, "artistOfMany", 1,
         queue + QStringList{"divider", "goToArtist", "goToAlbum", "songInfo"}},
        {"playlist, three", SourceType::local, "playlist", 3, queue + QStringList{"divider", "deleteText"}},
        {"most played, one", SourceType::local, "frequently", 1,
         queue + QStringList{"divider", "goToArtist", "goToAlbum", "songInfo", "editMetadata"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSource(c.source);
        const SongList songs = addSongs(4);
        // "A / B" makes a song of two artists, so "goToArtist" is still useful in the list of one
        // of them.
        for (const SongPtr& song : songs)
            song->setArtist(QString(c.kind) == "artistOfMany" ? QStringLiteral("A / B") : QStringLiteral("A"));
        library->isSynced = true;
        const SongListSource source = sourceOf(QString::fromLatin1(c.kind), songs);
        SongListController& list = bound(source);
        // With ctrl held each tap adds a row, and the pause after it keeps two taps from counting
        // as a double tap.
        isCtrlHeld() = true;
        for (int row = 0; row < c.selected; ++row) {
            list.tapRow(row);
            QTest::qWait(int(SongListController::doubleTapWindow.count()) + 20);
        }
        isCtrlHeld() = false;
        // Row 0 is already selected, so the right click keeps the whole selection. On an
        // unselected row it would replace it, as checked below.
        list.rightClickRow(0);
        EXPECT_EQ(keys(list.contextMenuEntries(0)), c.keys);
        controller.reset();
        // The most played list was put into the global history and must not reach the next case.
        history().clear();
    }

    // A right click on an unselected row selects only that row.
    useSource(SourceType::local);
    addSongs(4);
    SongListController& list = bound({});
    list.selectAll();
    list.setRowSelected(3, false);
    list.rightClickRow(3);
    EXPECT_EQ(selectedRows(), QList<int>{3});
    // The add-to-playlist dialog gets the selection in reverse displayed order.
    SongList added;
    // Takes the place of the real dialog and records what it would receive. It refers to a local
    // variable, so TearDown has to clear the hook.
    songScreenHooks().showAddPlaylistDialog = [&](SongList songs) { added = songs; };
    // The right click above left only row 3 selected, so all rows are selected anew.
    list.selectAll();
    list.rightClickRow(0);
    for (const auto& entry : list.contextMenuEntries(0))
        if (entry.key == "addToPlaylist")
            entry.item.onTap();
    // A playlist puts each added song at its top, so the last one handed over ends up first.
    // Handing them over backwards gives the playlist the displayed order.
    EXPECT_EQ(added, SongList(list.displayedSongs().crbegin(), list.displayedSongs().crend()));
}

TEST_F(SongListsTest, SortControlsCycleAndOfferTheirTypes) {
    addSongs(3);
    SongListController& list = bound({});
    // Each column steps through its own types and then back to 0: title 1 to 4, album 5 and 6,
    // duration 7 and 8. A type that belongs to another column starts at the first of the clicked
    // one, so type 3 with column 1 gives 5, and types 9 and 11 enter a column in the same way.
    const struct {
        int from, column, to;
    } cycles[] = {{3, 1, 5}, {5, 1, 6}, {6, 1, 0}, {6, 2, 7}, {7, 2, 8}, {8, 2, 0},
                  {0, 0, 1}, {2, 0, 3}, {4, 0, 0}, {9, 0, 1}, {11, 1, 5}};
    for (const auto& c : cycles) {
        library->sortTypeNotifier.setValue(c.from);
        list.cycleColumnSort(c.column);
        EXPECT_EQ(library->sortTypeNotifier.value(), c.to) << c.from << " column " << c.column;
    }
    library->sortTypeNotifier.setValue(0);
    EXPECT_EQ(list.sortTypeEntries().size(), 13);  // a local library offers 9 to 12 too

    // Temporary random twice: a new order each time, the type stays.
    addSongs(40);
    // With so many songs, two equal random orders in a row are practically impossible. The type
    // stays 11, so the second choice must reshuffle although the value does not change.
    list.chooseSortType(11);
    const SongList first = list.displayedSongs();
    list.chooseSortType(11);
    EXPECT_EQ(library->sortTypeNotifier.value(), 11);
    EXPECT_NE(list.displayedSongs(), first);
    list.chooseSortType(0);

    // History lists never sort; a playlist offers the nine plain types.
    SongListSource recent;
    recent.isRecently = true;
    // The click is accepted without an effect: the sort type is still 0 afterwards.
    bound(recent).cycleColumnSort(0);
    EXPECT_EQ(controller->sortType(), 0);
    SongListSource playlist;
    playlist.playlist = std::make_shared<Playlist>(QStringLiteral("P"));
    // The types 0 to 8. Modification time and the two random orders, 9 to 12, are offered for the
    // local library above but not here.
    EXPECT_EQ(bound(playlist).sortTypeEntries().size(), 9);
}

// The labels depend on nothing but the sort type, so this test needs no fixture, library or
// engine.
TEST(SongSortLabels, ColumnHeaderAndTexts) {
    using C = SongSortLabels::Column;
    SongSortLabels& labels = SongSortLabels::instance();
    // Arrows of the title, album and duration columns, and the title column's label.
    const struct {
        // An arrow is 1 for ascending, -1 for descending and 0 for none. The title column also
        // carries the artist sorts, and its label then names the one field that is sorted by.
        // Types outside 0 to 12, here -1 and 13, look like the default order but have an empty
        // text key.
        int sortType;
        int title, album, duration;
        QStringList titleKeys;
        const char* textKey;
    } cases[] = {
        {defaultOrder, 0, 0, 0, {"title", "artist"}, "defaultText"},
        {titleAscending, 1, 0, 0, {"title"}, "titleAscending"},
        {titleDescending, -1, 0, 0, {"title"}, "titleDescending"},
        {artistAscending, 1, 0, 0, {"artist"}, "artistAscending"},
        {artistDescending, -1, 0, 0, {"artist"}, "artistDescending"},
        {albumAscending, 0, 1, 0, {"title", "artist"}, "albumAscending"},
        {albumDescending, 0, -1, 0, {"title", "artist"}, "albumDescending"},
        {durationAscending, 0, 0, 1, {"title", "artist"}, "durationAscending"},
        {durationDescending, 0, 0, -1, {"title", "artist"}, "durationDescending"},
        {modifiedAscending, 0, 0, 0, {"title", "artist"}, "modifiedTimeAscending"},
        {modifiedDescending, 0, 0, 0, {"title", "artist"}, "modifiedTimeDescending"},
        {randomTemporary, 0, 0, 0, {"title", "artist"}, "randomizeTemporary"},
        {randomPermanent, 0, 0, 0, {"title", "artist"}, "randomizePermanent"},
        {-1, 0, 0, 0, {"title", "artist"}, ""},
        {13, 0, 0, 0, {"title", "artist"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortType);
        EXPECT_EQ(labels.arrowOf(int(C::title), c.sortType), c.title);
        EXPECT_EQ(labels.arrowOf(int(C::album), c.sortType), c.album);
        EXPECT_EQ(labels.arrowOf(int(C::duration), c.sortType), c.duration);
        EXPECT_EQ(labels.arrowOf(3, c.sortType), 0) << "no such column";
        EXPECT_EQ(labels.titleColumnKeys(c.sortType), c.titleKeys);
        EXPECT_EQ(labels.textKeyOf(c.sortType), QString::fromLatin1(c.textKey));
    }
    // The dialog offers what the column header cannot reach.
    EXPECT_EQ(labels.dialogTypes(), (QList<int>{0, 9, 10, 11, 12}));
}

TEST_F(SongListsTest, MostPlayedShowsPlayCountsExceptOnEmby) {
    const SongList songs = addSongs(2);
    // One song has a count that differs from a fresh song's, so the role is shown to carry the
    // real number.
    songs[0]->playCount = 7;
    const struct {
        const char* kind;
        SourceType source;
        bool shows;
    } cases[] = {{"frequently", SourceType::local, true},
                 {"frequently", SourceType::navidrome, true},
                 {"frequently", SourceType::emby, false},
                 {"recently", SourceType::local, false},
                 {"library", SourceType::local, false}};
    // Both conditions matter: the list has to be the most played one and the source must not be
    // Emby. The recently played list shows no counts even for a local source.
    for (const auto& c : cases) {
        setSourceType(c.source);
        SongListController& list = bound(sourceOf(QString::fromLatin1(c.kind), songs));
        EXPECT_EQ(list.showsPlayCount(), c.shows) << c.kind << " " << int(c.source);
    }
    setSourceType(SourceType::local);
    SongListController& list = bound(sourceOf(QStringLiteral("frequently"), songs));
    // The row is looked up instead of assumed to be 0, so the check does not depend on the order
    // of the list.
    const QModelIndex first = list.rows()->index(list.displayedSongs().indexOf(songs[0]));
    EXPECT_EQ(list.rows()->data(first, SongListRowsModel::PlayCountRole).toInt(), 7);
}

// The steps build on each other: each expected queue is the starting point of the next action, so
// a new step in between changes the results of those after it.
TEST_F(SongListsTest, BatchQueueActionsKeepDisplayedOrder) {
    const SongList s = addSongs(8);  // queue a b c; the selection x y
    const SongPtr a = s[0], b = s[1], c = s[2], x = s[3], y = s[4];

    // Play Now: the selection right after the current entry, the first one plays.
    run(engine->setPlayQueue({a, b, c}, 0, 0));
    // x and y go in after a, the current entry, and x starts: a b c becomes a x y b c.
    run(SongListController::playNow(*engine, {x, y}));
    EXPECT_EQ(engine->playQueue(), (SongList{a, x, y, b, c}));
    EXPECT_EQ(engine->currentSongNotifier().value(), x);
    EXPECT_TRUE(engine->isPlayingNotifier().value());

    // Play Now with the first selected song already playing keeps it and queues the rest.
    run(SongListController::playNow(*engine, {x, c}));
    EXPECT_EQ(engine->playQueue(), (SongList{a, x, c, y, b}));
    EXPECT_EQ(engine->currentSongNotifier().value(), x);

    // Play Next: right after the current entry, in displayed order.
    run(SongListController::playNext(*engine, {s[5], s[6]}));
    EXPECT_EQ(engine->playQueue(), (SongList{a, x, s[5], s[6], c, y, b}));
    EXPECT_EQ(engine->currentSongNotifier().value(), x);

    // On an empty queue both start the first added song.
    for (bool next : {true, false}) {
        SCOPED_TRACE(next ? "play next" : "add to queue");
        // Cleared on each pass, because the songs queued by the first one would hide whether the
        // second action starts playback from nothing.
        engine->justClear();
        run(next ? SongListController::playNext(*engine, {b, c}) : SongListController::addToQueue(*engine, {b, c}));
        EXPECT_EQ(engine->playQueue(), (SongList{b, c}));
        EXPECT_EQ(engine->currentSongNotifier().value(), b);
        EXPECT_TRUE(engine->isPlayingNotifier().value());
    }
    // Unlike Play Next, this appends at the end, behind everything already queued.
    run(SongListController::addToQueue(*engine, {x, y}));
    EXPECT_EQ(engine->playQueue(), (SongList{b, c, x, y}));
}

TEST_F(SongListsTest, MovesActOnTheCapturedSongAndSnapBackWhenRefused) {
    const SongList songs = addSongs(5);
    auto playlist = std::make_shared<Playlist>(QStringLiteral("P"));
    playlist->songs = songs;
    SongListSource source;
    source.playlist = playlist;
    SongListController& list = bound(source);
    ASSERT_TRUE(list.reorderable());

    // The target is the index after the move: taking song 1 out and putting it at row 3 gives 0 2
    // 3 1 4.
    list.moveSong(1, 3);
    EXPECT_EQ(playlist->songs, (SongList{songs[0], songs[2], songs[3], songs[1], songs[4]}));
    EXPECT_EQ(list.rows()->data(list.rows()->index(3), SongListRowsModel::IdRole), songs[1]->id);

    // The menu opened on songs[4]; the list changed before the entry ran: the same record moves.
    list.rightClickRow(4);
    // The entries are kept while the list changes underneath them, as when a menu stays open
    // during an update.
    const auto entries = list.contextMenuEntries(4);
    // The order 0 2 3 1 4 becomes 2 3 1 4 0, so row 4 now holds song 0. An entry that remembered
    // the row would move the wrong song to the top.
    playlist->songs.move(0, 4);
    // Changing the song list directly tells nobody, so the counter is raised by hand to make the
    // controller refill.
    playlist->updateNotifier.setValue(playlist->updateNotifier.value() + 1);
    for (const auto& entry : entries)
        if (entry.key == "moveToTop")
            entry.item.onTap();
    EXPECT_EQ(playlist->songs.first(), songs[4]);

    // While the playlist saves, neither a move nor a move to top changes it; the rows snap back.
    ASSERT_TRUE(waitUntil([&] { return playlist->isReady; }));
    const SongList stored = playlist->songs;
    playlist->isReady = false;
    list.moveSong(0, 2);
    list.moveToTop(3);
    EXPECT_EQ(playlist->songs, stored);
    // The displayed list is compared as well, because a refused move must not leave the rows in
    // the order of the drag.
    EXPECT_EQ(list.displayedSongs(), stored);
    playlist->isReady = true;
}

// The current row's wave steps with the playing position, one step a second: reports
// within a second change nothing (so the wave draws no frame of its own), the report that
// turns the elapsed time to the next second moves it, and a seek back moves it back.
TEST_F(SongListsTest, TheWaveStepsWithTheElapsedSeconds) {
    // The reports run in sequence on one controller, so whether the step moves depends on the
    // position before it, not on the position alone.
    const SongList s = addSongs(2);
    SongListController& list = bound({});
    run(engine->setPlayQueue(s, 0, 0));
    QSignalSpy stepped(&list, &SongListController::waveStepChanged);
    // The step is the position in whole seconds, cut off: 999'999 us is still 0 and 1000 ms is 1.
    // A jump to 61 s signals once rather than for each second skipped, and going back to 500 ms
    // signals too.
    const struct {
        std::chrono::microseconds position;
        int step;
        bool moved;
    } reports[] = {
        {50ms, 0, false},  {999'999us, 0, false}, {1000ms, 1, true},    {1050ms, 1, false},
        {2400ms, 2, true}, {2999ms, 2, false},    {61'000ms, 61, true}, {500ms, 0, true},
    };
    for (const auto& report : reports) {
        // Cleared for every report, so the count is that of this report only.
        stepped.clear();
        player->setTimes(report.position, 180s);
        EXPECT_EQ(list.waveStep(), report.step) << report.position.count();
        EXPECT_EQ(stepped.size(), report.moved ? 1 : 0) << report.position.count();
    }
}

TEST_F(SongListsTest, SearchAppliesAfterThePauseAndClearsTheSelection) {
    addSongs(12);  // s0..s11
    SongListController& list = bound({});
    // Gives the search a selection to clear.
    list.tapRow(0);
    list.setSearchText("s1");
    EXPECT_EQ(list.displayedSongs().size(), 12);                                // not before the pause
    ASSERT_TRUE(waitUntil([&] { return list.displayedSongs().size() == 3; }));  // s1 s10 s11
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(list.countText(), "Local: 3 songs");
    // Filtered rows do not have the positions of the stored order, so a move between them would
    // have no clear target.
    EXPECT_FALSE(list.reorderable());
    list.setSearchText("");
    ASSERT_TRUE(waitUntil([&] { return list.displayedSongs().size() == 12; }));
}

TEST_F(SongListsTest, AnEmptyListSaysWhyAndOnlyTheEmptyLibraryOffersWaysToFillIt) {
    struct Case {
        const char* name;
        const char* kind;
        int librarySongs;  // songs in the library before the list is bound
        int listSongs;     // songs of the playlist, folder or history
        bool busy;         // a load or sync runs
        const char* search;
        const char* title;
        const char* hint;
    };
    const char* const fill = "Add a music folder or connect a server, and its songs appear here.";
    const Case cases[] = {
        {"empty library", "library", 0, 0, false, "", "No songs yet", fill},
        {"library while it syncs", "library", 0, 0, true, "", "", ""},
        {"empty folder", "folder", 0, 0, false, "", "No songs in this folder", ""},
        {"folder while it syncs", "folder", 0, 0, true, "", "", ""},
        {"empty playlist", "playlist", 0, 0, false, "", "This playlist is empty",
         "Add songs from a song's menu with \"Add to Playlist\"."},
        {"nothing played", "recently", 0, 0, false, "", "Nothing played yet", ""},
        {"library with songs", "library", 3, 0, false, "", "", ""},
        {"search without a match", "library", 3, 0, false, "zzz", "No songs match your search", ""},
        {"search with a match", "library", 3, 0, false, "s1", "", ""},
        {"playlist with songs", "playlist", 3, 2, false, "", "", ""},
    };
    // An empty library says so as soon as its load ends, without a refill, in the
    // language of the moment.
    {
        // The flag is set before the list is bound, so the list is first seen empty in the middle
        // of a load and must not claim that there are no songs.
        isLibraryBusy() = true;
        SongListController& empty = bound({});
        EXPECT_EQ(empty.emptyTitle(), "");
        QSignalSpy told(&empty, &SongListController::stateChanged);
        isLibraryBusy() = false;
        // The busy flag is a plain value and signals nothing by itself. The list learns about the
        // end of the load from this notifier.
        LibraryLoader::stateNotifier().setValue(LibraryLoader::stateNotifier().value() + 1);
        EXPECT_GE(told.count(), 1);
        EXPECT_EQ(empty.emptyTitle(), "No songs yet");
        localeNotifier().setValue("zh");
        // The text is looked up again on each call, so it follows a language switch without a
        // refill.
        EXPECT_EQ(empty.emptyTitle(), QString::fromUtf8("还没有歌曲"));
        localeNotifier().setValue("en");
    }
    // The order of the cases matters: songs are added to the library and never removed, so the
    // cases that need an empty library come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (library->songList.size() < c.librarySongs)
            addSongs(c.librarySongs);
        isLibraryBusy() = c.busy;
        // The first songs of the library fill the playlist or folder; a count of 0 leaves it empty
        // even when the library has songs.
        SongListController& list = bound(sourceOf(c.kind, library->songList.mid(0, c.listSongs)));
        if (*c.search) {
            list.setSearchText(c.search);
            // An empty expected title means that the search has a match, so the wait is for rows;
            // otherwise it is for the rows to be gone. This lets the search apply before the texts
            // are read.
            ASSERT_TRUE(waitUntil([&] { return !list.displayedSongs().isEmpty() == (*c.title == 0); }));
        }
        EXPECT_EQ(list.emptyTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(list.emptyHint(), QString::fromUtf8(c.hint));
        // The buttons for adding a source belong to this one title only, not to other empty lists
        // or a search without a match.
        EXPECT_EQ(list.offersSourceActions(), QString::fromUtf8(c.title) == "No songs yet");
    }

    isLibraryBusy() = false;
}

TEST_F(SongListsTest, PermanentShuffleRefusedWhileTheSourceIsNotReady) {
    const SongList songs = addSongs(30);
    test::CenterMessageRecorder recorder;
    // A type other than 0, so that a refused shuffle can be told from a finished one, which sets
    // it to 0.
    library->sortTypeNotifier.setValue(3);
    SongListController& list = bound({});

    // A sync runs (or a load holds the library): refused at once, nothing asked or written.
    for (bool busy : {false, true}) {
        // The first pass is refused for the missing sync, the second for the busy flag although
        // the library counts as synced. Either one alone has to be enough.
        library->isSynced = busy;
        isLibraryBusy() = busy;
        list.updateSongList();
        // Type 12 is the permanent shuffle. It rewrites the stored order instead of only sorting
        // the view, which is why it is guarded and confirmed.
        list.chooseSortType(12);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_EQ(recorder.messages.takeLast(), "Syncing library, try again later");
        EXPECT_EQ(library->songList, songs);
        EXPECT_EQ(library->sortTypeNotifier.value(), 3);
    }
    isLibraryBusy() = false;

    // Ready: asked; a refusal keeps everything.
    library->isSynced = true;
    list.updateSongList();
    // The dialog is open as soon as the call returns, while the task itself stays pending until
    // the dialog is answered.
    auto refused = list.permanentShuffle();
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->properties().value("title").toString(), "Cannot be Undone");
    topDialog()->close(false);
    // The task must have ended before the songs are compared, or a late shuffle would go
    // unnoticed.
    ASSERT_TRUE(waitUntil([&] { return refused.isReady(); }));
    EXPECT_EQ(library->songList, songs);

    // A sync that starts while the dialog is open still refuses after the confirmation.
    auto raced = list.permanentShuffle();
    // Readiness is checked again after the answer. With a check only before the question, a
    // shuffle could run into a sync that began while the user was deciding.
    library->isSynced = false;
    topDialog()->close(true);
    ASSERT_TRUE(waitUntil([&] { return raced.isReady(); }));
    EXPECT_EQ(library->songList, songs);
    EXPECT_EQ(recorder.messages.takeLast(), "Syncing library, try again later");

    library->isSynced = true;
    auto confirmed = list.permanentShuffle();
    topDialog()->close(true);
    ASSERT_TRUE(waitUntil([&] { return confirmed.isReady(); }));
    // The new order is now the stored one, so the sort type returns to 0 and the displayed list
    // equals the library's. With 30 songs, an unchanged order by chance is practically impossible.
    EXPECT_EQ(library->sortTypeNotifier.value(), 0);
    EXPECT_NE(library->songList, songs);
    EXPECT_EQ(list.displayedSongs(), library->songList);
}

TEST_F(SongListsTest, SelectionPageSelectsAllAndQueuesTheSelection) {
    const SongList s = addSongs(4);
    test::CenterMessageRecorder recorder;
    SongListController& list = bound({});
    EXPECT_FALSE(list.allSelected());
    list.runSelectionAction("addToQueue");  // nothing selected: nothing happens
    EXPECT_TRUE(engine->playQueue().isEmpty());
    for (int row = 0; row < 4; ++row)
        list.toggleRow(row);
    EXPECT_TRUE(list.allSelected());
    list.toggleRow(1);
    EXPECT_FALSE(list.allSelected());
    // Three of the four rows are selected at this point, so both directions have rows to change.
    list.setAllSelected(true);
    list.setAllSelected(false);
    EXPECT_EQ(list.selectedCount(), 0);

    // Selected as 3 and then 1, but queued as s[1] and s[3]: the queue follows the displayed
    // order, not the order of selecting.
    list.toggleRow(3);
    list.toggleRow(1);
    list.runSelectionAction("addToQueue");
    ASSERT_TRUE(waitUntil([&] { return engine->isPlayingNotifier().value(); }));
    EXPECT_EQ(engine->playQueue(), (SongList{s[1], s[3]}));
    EXPECT_EQ(recorder.messages.takeLast(), "Added to Play Queue");
    // An empty list never counts as all selected.
    SongListSource empty;
    // The history is empty here, which gives a list without rows. Without a rule of its own,
    // "every row is selected" would be true for it.
    empty.isRecently = true;
    EXPECT_FALSE(bound(empty).allSelected());
}

TEST_F(SongListsTest, HandedOverSongsOpenAFixedListWithNothingSelected) {
    const SongList s = addSongs(3);
    library->isSynced = true;
    SongListController* opened = nullptr;
    QObject context;
    // The selection controller is a singleton that outlives this test, and the lambda refers to a
    // local variable. The context object ends the connection when the test ends.
    QObject::connect(&SongListSelectionController::instance(), &SongListSelectionController::openRequested, &context,
                     [&](SongListController* controller) { opened = controller; });
    SongListSelectionController::instance().open({s[2], s[0]});
    ASSERT_NE(opened, nullptr);
    // The order of the songs is the one they were handed over in, not the library's.
    EXPECT_EQ(opened->displayedSongs(), (SongList{s[2], s[0]}));
    EXPECT_EQ(opened->selectedCount(), 0);
    EXPECT_FALSE(opened->reorderable()) << "a handed-over list is never the library";
    opened->selectAll();
    opened->runSelectionAction("addToQueue");
    ASSERT_TRUE(waitUntil([&] { return engine->isPlayingNotifier().value(); }));
    EXPECT_EQ(engine->playQueue(), (SongList{s[2], s[0]}));
}

// What the phone page's more sheet offers the controller: it can step aside and close.
class SheetStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool stepAside MEMBER stepAside)
public:
    // Counted rather than noted as a flag, so that closing the sheet twice would fail as well.
    Q_INVOKABLE void close() { ++closes; }
    bool stepAside = false;
    int closes = 0;
};

TEST_F(SongListsTest, ThePhoneDeleteAsksWithTheSheetOpenAndANoKeepsIt) {
    test::CenterMessageRecorder recorder;
    playlistManager().reset();
    test::awaitTask(playlistManager().load(SongMap()));
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Doomed")));
    const PlaylistPtr doomed = playlistManager().getPlaylistByName("Doomed");
    SongListSource source;
    source.playlist = doomed;
    SongListController& list = bound(source);
    ASSERT_TRUE(list.moreEntries().contains("delete"));

    // No comes first: the second pass needs the playlist that the first one kept.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        // The sheet lives for one pass only, so the pass has to wait until the controller is done
        // with it.
        SheetStandIn sheet;
        list.deletePlaylist(&sheet);
        ASSERT_NE(topDialog(), nullptr);
        EXPECT_EQ(sheet.closes, 0) << "the sheet is still open while the question is asked";
        EXPECT_TRUE(sheet.stepAside);
        topDialog()->close(answer);
        // The sheet comes back once the answer has been dealt with, so this is the point from
        // which the number of closes is final.
        ASSERT_TRUE(waitUntil([&] { return !sheet.stepAside; }));
        EXPECT_EQ(sheet.closes, answer ? 1 : 0);
        // The deletion may still be running after the sheet has closed, so the playlist's
        // disappearance is awaited.
        if (answer)
            ASSERT_TRUE(waitUntil([&] { return !playlistManager().playlists.contains(doomed); }));
        else
            EXPECT_TRUE(playlistManager().playlists.contains(doomed));
    }
    playlistManager().reset();
}

TEST_F(SongListsTest, PlaylistDialogsCreateAndAdd) {
    const SongList s = addSongs(3);
    test::CenterMessageRecorder recorder;
    playlistManager().reset();
    test::awaitTask(playlistManager().load(SongMap()));
    PlaylistDialogs dialogs(test::services());

    // While the library is busy: the syncing message and no input dialog.
    isLibraryBusy() = true;
    // A refused call ends without a dialog to answer, so its task is simply awaited.
    auto refused = showCreatePlaylistDialog(test::services());
    ASSERT_TRUE(waitUntil([&] { return refused.isReady(); }));
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(recorder.messages.takeLast(), "Syncing library, try again later");
    isLibraryBusy() = false;

    // A name creates the playlist; an empty answer creates nothing.
    for (const QString& name : {QStringLiteral("  Mix "), QString()}) {
        auto created = showCreatePlaylistDialog(test::services());
        ASSERT_NE(topDialog(), nullptr);
        EXPECT_EQ(topDialog()->properties().value("title").toString(), "Create Playlist");
        // The dialog's answer is the typed name. "  Mix " is trimmed to "Mix", and the null string
        // stands for an answer without a name.
        topDialog()->close(name);
        ASSERT_TRUE(waitUntil([&] { return created.isReady(); }));
    }
    // The favourites, which are there after loading, and "Mix". A playlist from the empty answer
    // would make it three.
    ASSERT_EQ(playlistManager().playlists.size(), 2);
    EXPECT_EQ(playlistManager().playlists.last()->name, "Mix");

    // The favourites are listed first under their shown name; songs go in at the top in order.
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Old")));
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Last")));
    // Taken before the playlists change below. Each entry carries its playlist rather than a
    // position, as an open dialog would hold it.
    const QVariantList entries = dialogs.playlistEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.value(0).toMap().value("text").toString(), "Favorites");
    EXPECT_EQ(entries.value(1).toMap().value("text").toString(), "Mix");
    const PlaylistPtr mix = playlistManager().getPlaylistByName("Mix");
    const PlaylistPtr old = playlistManager().getPlaylistByName("Old");
    const PlaylistPtr last = playlistManager().getPlaylistByName("Last");
    // Already holds one of the three songs to be added, to show that it is not added twice.
    mix->songs = {s[1]};
    const QVariantList songs{QVariant::fromValue(SongHandle(s[0])), QVariant::fromValue(SongHandle(s[1])),
                             QVariant::fromValue(SongHandle(s[2]))};

    // While the dialog is open the playlists change: one before the chosen one goes and a new
    // one comes first after the favourites. The songs still go to the playlist chosen.
    test::awaitTask(playlistManager().deletePlaylist(old));
    // Mix moves from position 1 to 2 and "Newest" takes its place, so an add by position would
    // reach the wrong playlist.
    playlistManager().playlists.insert(1, std::make_shared<Playlist>(QStringLiteral("Newest")));
    EXPECT_TRUE(dialogs.addTo(entries.value(1).toMap().value("playlist"), songs));
    EXPECT_EQ(recorder.messages.takeLast(), "Added to Playlist") << "the add is confirmed";
    ASSERT_TRUE(waitUntil([&] { return mix->isReady; }));
    // s[0] goes to the top, s[1] is already there and is skipped, and s[2] goes on top of s[0],
    // which gives s[2], s[0], s[1].
    EXPECT_EQ(mix->songs, (SongList{s[2], s[0], s[1]}));
    // The removed one adds nothing anywhere and says so.
    EXPECT_FALSE(dialogs.addTo(entries.value(2).toMap().value("playlist"), songs));
    EXPECT_EQ(recorder.messages.takeLast(), "Playlist not found");
    EXPECT_TRUE(old->songs.isEmpty());
    EXPECT_TRUE(last->songs.isEmpty());
    EXPECT_TRUE(playlistManager().playlists.value(1)->songs.isEmpty());
    // An entry without a playlist is refused in the same way as a removed one.
    EXPECT_FALSE(dialogs.addTo(QVariant(), songs));
    // While the playlist saves, an add is refused and nothing claims it went in.
    mix->isReady = false;
    dialogs.addTo(entries.value(1).toMap().value("playlist"), {QVariant::fromValue(SongHandle(s[0]))});
    EXPECT_EQ(recorder.messages.takeLast(), "Can not modify, it's updating");
    // Put back so that the reset does not meet a playlist that seems to be saving.
    mix->isReady = true;
    playlistManager().reset();
}

}  // namespace

#include "test_song_lists.moc"
