// The artists, albums and playlists pages' state: search, random order, counts, the phone
// grid's blank cells, the favourites' display name, taps that wait for the cover, and the
// index and playlist changes that refill the pages.

#include "await_task.h"
#include "model_tester.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "settings/setting.h"
#include "shell/layers_manager.h"
#include "songs/song.h"
#include "views/collections/collection_list_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Puts four in-memory songs into the global artist and album index, then reads the list
// controllers back through their model roles, with no window involved. The fixture tests build
// their controllers after SetUp has filled the index, drive them through search text, notifiers
// and taps, and compare rows, counts and signals. Notifiers and managers are shared by the whole
// process, so SetUp sets the values the tests rely on, and TearDown empties the layers and the
// index. The filter and grid tests call static functions and need none of that state.
SongPtr song(const QString& file, const QString& artist, const QString& album) {
    SongTags tags;
    tags.artist = artist;
    tags.album = album;
    // The path doubles as the song's id, so file names must differ for the songs to stay distinct.
    const QString id = QStringLiteral("/music/") + file;
    return std::make_shared<Song>(tags, id, Song::Options{.path = id});
}

// Every test starts with two artists, four albums, English texts, ascending order and no random
// order; the expected rows below depend on exactly this.
class CollectionLists : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        localeNotifier().setValue(QStringLiteral("en"));
        // With random order left on, the exact row lists compared in the tests would not be
        // predictable.
        for (Notifier<bool>* flag : {&artistsRandomizeNotifier(), &albumsRandomizeNotifier()})
            flag->setValue(false);
        artistsIsAscendingNotifier().setValue(true);
        albumsIsAscendingNotifier().setValue(true);
        playlistManager().reset();
        // The load is awaited so that the playlists are in place before a test creates its own on
        // top of them.
        test::awaitTask(playlistManager().load(SongMap()));
        for (const QString& file :
             {QStringLiteral("a.flac"), QStringLiteral("b.flac"), QStringLiteral("c.flac"), QStringLiteral("d.flac")}) {
            // "a.flac" becomes "Album A" by "Rock Band"; the other three files become "Album B" to
            // "Album D" by one second artist. Their order also fixes the indexes used on library
            // later.
            library.append(
                song(file, file == QStringLiteral("a.flac") ? QStringLiteral("Rock Band") : QStringLiteral("周杰伦"),
                     QStringLiteral("Album ") + file.left(1).toUpper()));
        }
        // Comes after the loop because it indexes the list as a whole, and after the sort
        // directions because the index applies them.
        artistAlbumManager().classify(library);
    }
    void TearDown() override {
        // Layers opened by a tap live in the global manager and would otherwise still be there for
        // the next test's detail stack.
        test::awaitTask(layersManager().clearAll());
        artistAlbumManager().clear();
        localeNotifier().setValue(QStringLiteral("en"));
    }

    // Reads the names through the model's role, as a view does, so that a wrong row count or role
    // shows up as well as a wrong name.
    static QStringList shown(const CollectionListController& state) {
        QStringList out;
        for (int row = 0; row < state.rowCount(); ++row)
            out.append(state.data(state.index(row), CollectionListController::NameRole).toString());
        return out;
    }
    // Gives an empty list while the root layer does not exist, so it can be polled before the page
    // has opened.
    static QStringList detailNames(const QString& key) {
        QStringList out;
        if (const LayerPtr root = layersManager().rootLayer(key)) {
            for (const LayerPtr& layer : layersManager().detailStackOf(root.get()))
                out.append(layer->name());
        }
        return out;
    }

    SongList library;
};

TEST(CollectionFilter, KeepsCaseInsensitiveMatchesInOrder) {
    // The empty name is kept by the empty search, which returns the list unchanged, and dropped by
    // every other search. "Bedrock" shows that a match may lie anywhere in the name, "Ärzte" that
    // case is ignored beyond ASCII too.
    const QStringList names{"Rock Band", "ROCKY", "Jazz Trio", "周杰伦", "Bedrock", "", "Ärzte"};
    const auto nameOf = std::function<QString(const QString&)>([](const QString& name) { return name; });
    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"", names},
        {"rock", {"Rock Band", "ROCKY", "Bedrock"}},
        {"ROCK B", {"Rock Band"}},
        {"杰", {"周杰伦"}},
        {"ärz", {"Ärzte"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollectionListController::filterEntries<QString>(names, QString::fromUtf8(c.search), false, nameOf),
                  c.expected)
            << c.search;
    }
    // Random order keeps exactly the matches; over a few refills the order changes.
    QStringList many;
    // Each name contains "item", so filtering removes nothing and a difference from the source can
    // come only from the order.
    for (int i = 0; i < 40; ++i)
        many.append(QStringLiteral("item %1").arg(i));
    bool reordered = false;
    // One shuffle could return the original order by chance, so a single changed round out of five
    // is enough.
    for (int round = 0; round < 5; ++round) {
        QStringList shuffled =
            CollectionListController::filterEntries<QString>(many, QStringLiteral("item"), true, nameOf);
        reordered = reordered || shuffled != many;
        // Sorting both sides compares the contents regardless of order, so a lost or doubled entry
        // still fails. The source needs sorting too, because as text "item 10" comes before "item
        // 2".
        std::sort(shuffled.begin(), shuffled.end());
        QStringList sorted = many;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(shuffled, sorted);
    }
    EXPECT_TRUE(reordered);
}

// Small pictures add three blank cells and large ones two, and a started row counts as a whole
// one. Four small items in three columns make 7 cells and 3 rows; the items alone need 2, so the
// tail adds 1. Zero columns count as one: 10 large items give 12 cells in 12 rows.
TEST(CollectionFilter, PhoneGridTailCells) {
    // {items, large, columns} -> rows of the grid and rows the blank cells add.
    const struct {
        int items;
        bool large;
        int columns;
        int rows;
        int tailRows;
    } cases[] = {
        {0, true, 3, 1, 1},  {0, false, 3, 1, 1}, {3, true, 3, 2, 1},  {4, true, 3, 2, 0},
        {4, false, 3, 3, 1}, {5, false, 4, 2, 0}, {1, false, 1, 4, 3}, {10, true, 0, 12, 2},
    };
    for (const auto& c : cases) {
        const int cells = CollectionListController::phoneGridCellCount(c.items, c.large);
        EXPECT_EQ(cells, c.items + (c.large ? 2 : 3));
        EXPECT_EQ(CollectionListController::gridRowCount(cells, c.columns), c.rows) << c.items << " " << c.columns;
        EXPECT_EQ(CollectionListController::gridRowCount(cells, c.columns) -
                      CollectionListController::gridRowCount(c.items, c.columns),
                  c.tailRows)
            << c.items << " " << c.columns;
    }
    // Without cells there is no row; the empty pages in the table still get one, from their blank
    // cells.
    EXPECT_EQ(CollectionListController::gridRowCount(0, 4), 0);
}

// The steps build on each other: the descending order and the search text set in one step are
// still in force in the next.
TEST_F(CollectionLists, ArtistsAndAlbumsFollowSearchIndexAndLanguage) {
    ArtistsLayerController artists(test::services());
    const test::ModelTester artistsTester = test::testModel(&artists);
    AlbumsLayerController albums(test::services());
    const test::ModelTester albumsTester = test::testModel(&albums);
    EXPECT_FALSE(artists.isLoading());
    EXPECT_EQ(shown(artists), (QStringList{"Rock Band", "周杰伦"}));
    EXPECT_EQ(artists.countText(), "2 in total");
    EXPECT_EQ(albums.count(), 4);
    EXPECT_EQ(albums.title(), "Albums");
    EXPECT_EQ(albums.searchHint(), "Search Albums");
    EXPECT_EQ(albums.isListViewNotifier(), nullptr);

    // Created after the controller, so it misses the first fill.
    QSignalSpy updates(&artists, &CollectionListController::updated);
    artists.setSearchText(QStringLiteral("ROCK"));
    EXPECT_EQ(shown(artists), QStringList{"Rock Band"});
    EXPECT_EQ(artists.countText(), "1 in total") << "the count follows the search";
    artists.setSearchText(QStringLiteral("xyz"));
    EXPECT_EQ(artists.count(), 0);
    EXPECT_EQ(artists.countText(), "0 in total");
    artists.setSearchText(QString());
    EXPECT_EQ(artists.count(), 2);
    EXPECT_EQ(updates.count(), 3);
    // One more than the three signals counted above, because the fill before the spy was attached
    // also advanced the counter.
    EXPECT_EQ(artists.updateCounter(), 4);

    // The sort direction is applied by the index, whose counter refills the pages.
    albumsIsAscendingNotifier().setValue(false);
    // No call on the controller is needed here: changing the notifier alone has to reorder the
    // rows before this line reads them.
    EXPECT_EQ(shown(albums), (QStringList{"Album D", "Album C", "Album B", "Album A"}));
    EXPECT_TRUE(albums.showsSortDirection());
    albumsRandomizeNotifier().setValue(true);
    EXPECT_FALSE(albums.showsSortDirection()) << "random order hides the direction switch";
    albumsRandomizeNotifier().setValue(false);
    // Refills explicitly, so that the rows are compared after a fill made with random order off.
    albums.updateCurrentList();
    EXPECT_EQ(shown(albums), (QStringList{"Album D", "Album C", "Album B", "Album A"}));

    // While the index is not ready the pages show the progress and ignore the search.
    artistAlbumManager().clear();
    // The counter is stepped by hand so that the controllers look at the emptied index.
    artistAlbumManager().updateNotifier.setValue(artistAlbumManager().updateNotifier.value() + 1);
    EXPECT_TRUE(artists.isLoading());
    // Remembered to show that a search typed during loading causes no refill; the text itself is
    // kept and used once the index is back.
    const int counter = artists.updateCounter();
    artists.setSearchText(QStringLiteral("rock"));
    EXPECT_EQ(artists.updateCounter(), counter);
    artistAlbumManager().classify(library);
    EXPECT_FALSE(artists.isLoading());
    EXPECT_EQ(shown(artists), QStringList{"Rock Band"}) << "the text typed meanwhile applies";

    localeNotifier().setValue(QStringLiteral("zh"));
    // Still one artist, as the search for "rock" remains set, while the albums were not searched
    // and keep all four.
    EXPECT_EQ(artists.countText(), QString::fromUtf8("1 人"));
    EXPECT_EQ(albums.countText(), QString::fromUtf8("4 张"));
    EXPECT_EQ(artists.title(), QString::fromUtf8("艺术家"));
}

// Playlists keep their order of creation after the favourites, so "Quiet" is row 2 with its two
// songs and "Rock Classics" is row 1 with none.
TEST_F(CollectionLists, PlaylistsShowFavoritesByDisplayNameAndCounts) {
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Rock Classics")));
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Quiet")));
    test::awaitTask(
        playlistManager().getPlaylistByName(QStringLiteral("Quiet"))->add(SongList{library[1], library[2]}));
    PlaylistsLayerController playlists(test::services());
    const test::ModelTester playlistsTester = test::testModel(&playlists);
    EXPECT_FALSE(playlists.isLoading());
    EXPECT_EQ(shown(playlists), (QStringList{"Favorites", "Rock Classics", "Quiet"}));
    EXPECT_EQ(playlists.data(playlists.index(2), CollectionListController::SubtitleRole).toString(), "2 songs");
    EXPECT_EQ(playlists.data(playlists.index(1), CollectionListController::SongCountRole).toInt(), 0);
    EXPECT_TRUE(playlists.showsList()) << "the phone form starts with the list";
    // A null notifier means the page offers no random order, unlike artists and albums.
    EXPECT_EQ(playlists.randomizeNotifier(), nullptr);
    EXPECT_FALSE(playlists.showsSortDirection());

    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {{"rock", {"Rock Classics"}},
                 {"fav", {"Favorites"}},
                 {"FAVORITE", {"Favorites"}},
                 {"favorites", {"Favorites"}},  // the shown name, not the stored "Favorite"
                 {"", {"Favorites", "Rock Classics", "Quiet"}}};
    // The searches run on one controller, so each also checks that the previous filter is fully
    // replaced.
    for (const auto& c : cases) {
        playlists.setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(shown(playlists), c.expected) << c.search;
    }

    // A new playlist refills the page through the manager's counter; the language renames
    // the favourites without a refill.
    test::awaitTask(playlistManager().createPlaylist(QStringLiteral("New")));
    // The favourites, the two playlists made at the start and the new one; the last search was
    // empty, so nothing is filtered out.
    EXPECT_EQ(playlists.count(), 4);
    localeNotifier().setValue(QStringLiteral("zh"));
    EXPECT_EQ(shown(playlists).first(), QString::fromUtf8("我喜欢的"));
    EXPECT_EQ(playlists.data(playlists.index(2), CollectionListController::SubtitleRole).toString(),
              QString::fromUtf8("2 首"));
    EXPECT_EQ(playlists.countText(), QString::fromUtf8("4 个"));

    // Searching finds the favourites by the name shown in the language now in use, also
    // for a search typed before the language changed.
    playlists.setSearchText(QString::fromUtf8("喜欢"));
    EXPECT_EQ(shown(playlists), QStringList{QString::fromUtf8("我喜欢的")});
    playlists.setSearchText(QStringLiteral("fav"));
    // Neither the stored name nor the English one may match while the Chinese name is shown. The
    // text stays set, and the switch back to English has to apply it again.
    EXPECT_EQ(shown(playlists), QStringList());
    localeNotifier().setValue(QStringLiteral("en"));
    EXPECT_EQ(shown(playlists), QStringList{"Favorites"});
}

// Going from four albums to "Album B" overwrites row 0 and removes rows 1 to 3 in one step;
// clearing the search inserts the missing rows in one step again.
TEST_F(CollectionLists, RefillsChangeRowsInPlace) {
    AlbumsLayerController albums(test::services());
    const test::ModelTester albumsTester = test::testModel(&albums);
    QSignalSpy resets(&albums, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&albums, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&albums, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&albums, &QAbstractItemModel::dataChanged);
    albums.setSearchText(QStringLiteral("album b"));
    // Stops the test here if nothing was removed, because the next lines read the first recorded
    // signal. Its arguments 1 and 2 are the first and last removed row.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown(albums), QStringList{"Album B"});
    albums.setSearchText(QString());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(shown(albums), (QStringList{"Album A", "Album B", "Album C", "Album D"}));
    EXPECT_EQ(resets.count(), 0) << "a view keeps its scroll position";
}

TEST_F(CollectionLists, TapOpensTheDetailOnceTheCoverHasLoaded) {
    AlbumsLayerController albums(test::services());
    const test::ModelTester albumsTester = test::testModel(&albums);
    ASSERT_EQ(albums.names.first(), "Album A");
    const CoverPicturePtr cover = albums.pictures.first();
    ASSERT_NE(cover, nullptr);
    // Puts the cover back to not loaded, so the tap has to load it before the page may open.
    cover->isLoaded = false;
    albums.activate(0);
    albums.activate(0);  // an impatient second tap while the cover loads
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover->isLoaded; })) << "the tap loads the cover";
    EXPECT_TRUE(QTest::qWaitFor([&] { return detailNames(QStringLiteral("albums")) == QStringList{"Album A"}; }));
    // Gives a second page from the second tap time to appear; checking at once could pass too
    // early.
    QTest::qWait(20);
    EXPECT_EQ(detailNames(QStringLiteral("albums")), QStringList{"Album A"}) << "one page for both taps";
    albums.activate(99);  // out of range: nothing

    // An empty playlist has no picture and opens at once.
    PlaylistsLayerController playlists(test::services());
    const test::ModelTester playlistsTester = test::testModel(&playlists);
    EXPECT_EQ(playlists.pictures.first(), nullptr);
    playlists.activate(0);
    // The layer carries the stored name "Favorite", not the "Favorites" shown in the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return detailNames(QStringLiteral("playlists")) == QStringList{"Favorite"}; }));
}

TEST_F(CollectionLists, SwitchesArePersisted) {
    test::awaitTask(setting().load());
    ArtistsLayerController artists(test::services());
    const test::ModelTester artistsTester = test::testModel(&artists);
    artists.largePictureNotifier()->setVariant(true);  // as the switch writes it
    artists.isListViewNotifier()->setVariant(false);
    artists.saveSettings();
    // Both values are turned to the opposite in memory after saving, so the checks below can pass
    // only if the load brings the saved ones back.
    artistsUseLargePictureNotifier().setValue(false);
    artistsIsListViewNotifier().setValue(true);
    test::awaitTask(setting().load());
    EXPECT_TRUE(artistsUseLargePictureNotifier().value());
    EXPECT_FALSE(artistsIsListViewNotifier().value());
}

}  // namespace
