// The home page's rules (sizes, columns, the one search over four rows, double-click play,
// opening a card whose cover is still loading) and, in a real window, the detail pages
// that each root opens and closes again.

#include "await_task.h"
#include "fake_media_player.h"
#include "model_tester.h"
#include "page_library.h"
#include "playback_engine_access.h"
#include "qml_test_view.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/history.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "playback/playback_engine.h"
#include "settings/view_state.h"
#include "shell/layers_manager.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "views/navigation/page_types.h"
#include "views/pages/home_controller.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

TEST(HomeRules, SizesFollowTheShorterSideAndSongsFillColumnsOfThree) {
    struct Case {
        double width, height, cover, coverRow, caption;
    };
    for (const Case& c : {Case{1050, 700, 150, 180, 140}, Case{1920, 1080, 216, 246, 206},
                          Case{400, 800, 150, 180, 140}, Case{1000, 1000, 200, 230, 190}}) {
        const double extra = HomeController::extraSize(c.width, c.height);
        EXPECT_DOUBLE_EQ(150 + extra, c.cover) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(180 + extra, c.coverRow) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(140 + extra, c.caption) << c.width << "x" << c.height;
    }
    for (const auto& [songs, columns] : std::initializer_list<std::pair<int, int>>{{7, 3}, {6, 2}, {0, 0}, {1, 1}})
        EXPECT_EQ(HomeController::columnCount(songs), columns) << songs;
}

class HomePage : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        localeNotifier().setValue(QStringLiteral("en"));
        viewModeNotifier().setValue(ViewMode::normal);
        HomeController::searchDebounce = 40ms;
        pictureLoadScheduler().clear();  // covers loaded by an earlier test are loaded anew
        fixture = test::buildPageLibrary();
    }
    void TearDown() override {
        view.reset();
        test::awaitTask(layersManager().clearAll());
        HomeController::searchDebounce = 300ms;
        localeNotifier().setValue(QStringLiteral("en"));
        songScreenHooks() = {};
    }

    // The names a cover row shows, read through the model's roles as the view reads them.
    static QStringList names(const HomeCoverEntries* entries) {
        QStringList result;
        for (int row = 0; row < entries->rowCount(); ++row)
            result.append(entries->data(entries->index(row), HomeCoverEntries::nameRole).toString());
        return result;
    }
    static QStringList titles(const SongList& songs) {
        QStringList result;
        for (const SongPtr& song : songs)
            result.append(getTitle(song));
        return result;
    }

    // The visible item `objectName` whose entry (its own or its parent's `modelData`) shows
    // `text`.
    static QQuickItem* findShowing(QQuickItem* item, const QString& objectName, const QString& text) {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == objectName) {
            for (QQuickItem* holder : {item, item->parentItem()}) {
                const QVariantMap entry = holder->property("modelData").toMap();
                if (entry.value(QStringLiteral("name")) == text || entry.value(QStringLiteral("path")) == text ||
                    holder->property("name") == text)
                    return item;
            }
        }
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findShowing(child, objectName, text))
                return found;
        return nullptr;
    }
    // A click as a hand makes it, with a moment between press and release: the list's
    // delegates take no click whose press and release come at the same instant.
    void pressAndRelease(QQuickItem* item) {
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(&view->window(), at);
        QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(50);
        QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, at);
    }

    test::PageLibrary fixture;
    std::unique_ptr<test::QmlTestView> view;
};

// All four rows follow one search, by album name, by title/artist/album and by the name a
// playlist is shown under (so the favourites are found in the language shown).
TEST_F(HomePage, SearchFiltersEveryRow) {
    struct Case {
        const char* locale;
        const char* query;
        QStringList albums;
        QStringList playlists;
        QStringList frequently;
    };
    QStringList allAlbums;  // in the index's order
    for (const AlbumPtr& album : artistAlbumManager().albums)
        allAlbums.append(album->name);
    ASSERT_EQ(allAlbums.size(), 6);
    const Case cases[] = {
        {"en", "", {}, {"Favorites", "Road Trip", "Empty"}, {}},
        {"en", "FAV", {}, {"Favorites"}, {}},
        {"zh", "fav", {}, {}, {}},
        {"zh", "我喜欢", {}, {"我喜欢的"}, {}},
        {"en", "x", {}, {}, {}},
        {"zh", "x", {}, {}, {}},
        {"en", "road", {}, {"Road Trip"}, {"Northern Road"}},
        {"en", "night", {"Night Drive"}, {}, {"Slow River"}},
    };
    for (const Case& c : cases) {
        localeNotifier().setValue(QString::fromLatin1(c.locale));
        HomeController home(test::services());
        const test::ModelTester albumsTester = test::testModel(home.albumEntries());
        const test::ModelTester playlistsTester = test::testModel(home.playlistEntries());
        home.setSearchText(QString::fromUtf8(c.query));
        home.applySearch();
        const QString label = QStringLiteral("%1 '%2'").arg(QLatin1String(c.locale), QString::fromUtf8(c.query));
        if (QString::fromUtf8(c.query).isEmpty()) {
            EXPECT_EQ(names(home.albumEntries()), allAlbums) << label.toStdString();
            // Each card shows its album's or playlist's picture (an empty playlist none).
            const auto pictureAt = [](const HomeCoverEntries* entries, int row) {
                return CoverPictureHandle::fromVariant(
                    entries->data(entries->index(row), HomeCoverEntries::pictureRole));
            };
            for (int row = 0; row < home.albums().size(); ++row)
                EXPECT_EQ(pictureAt(home.albumEntries(), row), home.albums().at(row)->picture()) << row;
            for (int row = 0; row < home.playlistEntries()->rowCount(); ++row)
                EXPECT_EQ(pictureAt(home.playlistEntries(), row), home.playlists().at(row)->picture()) << row;
            EXPECT_EQ(home.songs(HomeController::SongRow::frequently).size(), 7);
        } else {
            EXPECT_EQ(names(home.albumEntries()), c.albums) << label.toStdString();
            EXPECT_EQ(titles(home.songs(HomeController::SongRow::frequently)), c.frequently) << label.toStdString();
        }
        EXPECT_EQ(names(home.playlistEntries()), c.playlists) << label.toStdString();
        EXPECT_EQ(home.albumEntries()->rowCount(), home.albums().size());
    }

    // A page already showing follows a change of language.
    localeNotifier().setValue(QStringLiteral("en"));
    HomeController home(test::services());
    const test::ModelTester albumsTester = test::testModel(home.albumEntries());
    const test::ModelTester playlistsTester = test::testModel(home.playlistEntries());
    home.setSearchText(QStringLiteral("我喜欢"));
    home.applySearch();
    EXPECT_EQ(names(home.playlistEntries()), QStringList());
    localeNotifier().setValue(QStringLiteral("zh"));
    EXPECT_EQ(names(home.playlistEntries()), QStringList{"我喜欢的"});
}

// Typing quickly filters once, a pause after the last key; columns hold three songs each.
TEST_F(HomePage, SearchWaitsForThePauseAndRebuildsOnce) {
    HomeController home(test::services());
    const test::ModelTester albumsTester = test::testModel(home.albumEntries());
    const test::ModelTester playlistsTester = test::testModel(home.playlistEntries());
    EXPECT_EQ(home.frequentlyColumns().size(), 3) << "7 songs: 3, 3 and 1";
    EXPECT_EQ(home.frequentlyColumns().last().toMap().value("songs").toList().size(), 1);
    int rebuilds = 0;
    QObject::connect(&home, &HomeController::albumsChanged, [&] { ++rebuilds; });
    home.setSearchText(QStringLiteral("n"));
    QTest::qWait(15);
    home.setSearchText(QStringLiteral("ni"));
    QTest::qWait(25);
    EXPECT_EQ(home.searchVersion(), 0) << "the second key restarted the pause";
    EXPECT_EQ(rebuilds, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.searchVersion() == 1; }, 1000));
    QTest::qWait(60);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(home.searchVersion(), 1);
    EXPECT_EQ(names(home.albumEntries()), QStringList{"Night Drive"});
}

// A double click on the fifth song of the filtered Recently Played row plays that list from
// there and keeps the play mode.
TEST_F(HomePage, DoubleClickPlaysTheShownList) {
    PlaybackEngine engine(std::make_unique<test::FakeMediaPlayer>());
    test::services().setEngine(engine);
    PlaybackEngineTestAccess::setPlayMode(engine, 2);
    HomeController home(test::services());
    const test::ModelTester albumsTester = test::testModel(home.albumEntries());
    const test::ModelTester playlistsTester = test::testModel(home.playlistEntries());
    home.setSearchText(QStringLiteral("i"));
    home.applySearch();
    const SongList shown = home.songs(HomeController::SongRow::recently);
    ASSERT_GE(shown.size(), 5);
    ASSERT_LT(shown.size(), 8) << "the search must leave out some songs";
    home.playSong(1, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.currentIndex() == 4; }, 2000));
    EXPECT_EQ(engine.playQueue(), shown);
    EXPECT_EQ(engine.playModeNotifier().value(), 2);

    // In the window: a single click plays nothing, a double click plays the row from there.
    layersManager().switchRootLayer(QStringLiteral("home"));
    view = std::make_unique<test::QmlTestView>("import QtQuick\nimport Vestrel\nLandscapeView { }", 1280, 800);
    ASSERT_TRUE(view->ok());
    QQuickItem* song = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (song = view->find(QStringLiteral("homeSong"))) != nullptr; }, 3000));
    const QPoint at = song->mapToScene(QPointF(song->width() / 2, song->height() / 2)).toPoint();
    QTest::mouseMove(&view->window(), at);
    QTest::mousePress(&view->window(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(30);
    QTest::mouseRelease(&view->window(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(400);
    EXPECT_EQ(engine.playQueue(), shown) << "a single click plays nothing";
    QTest::mouseDClick(&view->window(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.playQueue() != shown; }, 2000));
    EXPECT_EQ(engine.playQueue(), history().frequentlyList);
    EXPECT_EQ(engine.currentIndex(), 0) << "the first song of Most Played";
}

// A card whose cover has not loaded opens its page once it has; an empty playlist at once.
TEST_F(HomePage, CardOpensItsPageOnHomeOnceTheCoverHasLoaded) {
    layersManager().switchRootLayer(QStringLiteral("home"));
    const LayerPtr root = layersManager().rootLayer(QStringLiteral("home"));
    ASSERT_NE(root, nullptr);
    HomeController home(test::services());
    const test::ModelTester albumsTester = test::testModel(home.albumEntries());
    const test::ModelTester playlistsTester = test::testModel(home.playlistEntries());
    const CoverPicturePtr cover = home.albums().first()->picture();
    ASSERT_NE(cover, nullptr);
    ASSERT_FALSE(cover->isLoaded) << "the fixture's covers start unloaded";
    home.tapAlbum(0);  // tapped again while the cover loads: one page
    test::awaitTask(home.openAlbum(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover->isLoaded; }, 5000));
    QTest::qWait(50);
    QList<LayerPtr> stack = layersManager().detailStackOf(root.get());
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack.last()->kind(), Layer::Kind::singleAlbum);
    EXPECT_TRUE(stack.last()->fromHome());
    EXPECT_EQ(stack.last()->name(), home.albums().first()->name);

    const int empty = int(home.playlists().size()) - 1;
    ASSERT_TRUE(home.playlists().at(empty)->songs.isEmpty());
    test::awaitTask(home.openPlaylist(empty));
    stack = layersManager().detailStackOf(root.get());
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.last()->kind(), Layer::Kind::singlePlaylist);
    EXPECT_TRUE(stack.last()->fromHome());
    EXPECT_FALSE(stack.last()->isRootLayer());
}

// Each root with detail pages opens one in a real window (home and folders from their own
// rows, the collection roots through the manager) and closes it with the back button; the
// root page shows again and its visible flag returns.
TEST_F(HomePage, EachRootPushesAndPopsItsDetailPage) {
    view = std::make_unique<test::QmlTestView>("import QtQuick\nimport Vestrel\nLandscapeView { }", 1280, 800);
    ASSERT_TRUE(view->ok());
    const AlbumPtr album = artistAlbumManager().albums.at(1);
    const ArtistPtr artist = artistAlbumManager().artists.at(0);
    const PlaylistPtr roadTrip = playlistManager().getPlaylistByName(QStringLiteral("Road Trip"));
    struct Case {
        QString root;
        QString openBy;  // an item of the root page to click, else pushed through the manager
        LayerItem item;
        QString title;
    };
    const Case cases[] = {
        {"home", "homeCover", {}, artistAlbumManager().albums.at(0)->name},
        {"folders", "folderRow", {}, fixture.folder->path},
        {"albums", "", album, album->name},
        {"artists", "", artist, artist->name},
        {"playlists", "", roadTrip, roadTrip->name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        layersManager().switchRootLayer(c.root);
        const LayerPtr root = layersManager().rootLayer(c.root);
        ASSERT_NE(root, nullptr);
        if (!c.openBy.isEmpty()) {
            QQuickItem* opener = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return (opener = findShowing(view->root(), c.openBy, c.title)) != nullptr; }, 3000));
            pressAndRelease(opener);
        } else {
            test::awaitTask(layersManager().pushDetail(c.root, c.item));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return layersManager().detailStackOf(root.get()).size() == 1; }, 3000));
        const bool titled = QTest::qWaitFor(
            [&] {
                QQuickItem* title = view->find(QStringLiteral("songListTitle"));
                return title && title->property("text").toString() == c.title;
            },
            3000);
        QQuickItem* shownTitle = view->find(QStringLiteral("songListTitle"));
        ASSERT_TRUE(titled) << (shownTitle ? shownTitle->property("text").toString().toStdString() : "no title");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !LayersManager::visibleNotifierOf(c.root)->value(); }, 2000));

        QQuickItem* back = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (back = view->find(QStringLiteral("titleBarBack"))) != nullptr; }));
        view->click(back);
        ASSERT_TRUE(QTest::qWaitFor([&] { return layersManager().detailStackOf(root.get()).isEmpty(); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return LayersManager::visibleNotifierOf(c.root)->value(); }, 2000));
        if (!c.openBy.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(c.openBy) != nullptr; }, 3000));
        }
    }
}

}  // namespace

namespace {

// The arrows of a row show only while the pointer is over it: forward while content lies
// beyond the right edge, back once the row has left its start; a search brings it back.
TEST_F(HomePage, RowArrowsFollowThePointerAndTheScroll) {
    HomeController::searchDebounce = 10ms;
    view = std::make_unique<test::QmlTestView>("import QtQuick\nimport Vestrel\nLandscapeView { }", 1050, 700);
    ASSERT_TRUE(view->ok());
    layersManager().switchRootLayer(QStringLiteral("home"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = view->find(QStringLiteral("homeRow_albums"))) != nullptr; }, 3000));
    const auto arrows = [&] {
        return std::pair{view->find(QStringLiteral("rowBack")) != nullptr,
                         view->find(QStringLiteral("rowForward")) != nullptr};
    };
    EXPECT_EQ(arrows(), std::pair(false, false)) << "the pointer is elsewhere";
    QTest::mouseMove(&view->window(), QPoint(5, 5));  // the first move only enters the window
    QTest::qWait(50);
    QTest::mouseMove(&view->window(), row->mapToScene(QPointF(row->width() / 2, 20)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrows() == std::pair(false, true); }, 2000))
        << "at the start: forward only";

    view->click(view->find(QStringLiteral("rowForward")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrows().first; }, 2000)) << "the row left its start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->property("canGoForward").toBool(); }, 2000))
        << "half a window of 1050 scrolls past the end of six albums";
    EXPECT_EQ(arrows(), std::pair(true, false));

    HomeController* home =
        HomeController::of(test::services(), layersManager().rootLayer(QStringLiteral("home")).get());
    home->setSearchText(QStringLiteral("o"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->searchVersion() == 1; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->property("canGoBack").toBool(); }, 2000)) << "back at the start";
    QTest::mouseMove(&view->window(), QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrows() == std::pair(false, false); }, 2000));
}

}  // namespace

namespace {

// The pages other parts supply are made by type name from QML's own singleton: an existing
// type gives a component, a missing one none.
TEST_F(HomePage, PageTypesMakeExistingTypesOnly) {
    view = std::make_unique<test::QmlTestView>(R"(
        import QtQuick
        import Vestrel
        Item {
            property QtObject types: PageTypes
            property bool found: PageTypes.pageComponent("settings") !== null
            property bool foundHome: PageTypes.pageComponent("home") !== null
        })");
    ASSERT_TRUE(view->ok());
    auto* types = qobject_cast<PageTypes*>(view->root()->property("types").value<QObject*>());
    ASSERT_NE(types, nullptr);
    TypeComponents components;
    EXPECT_NE(components.component(qmlEngine(types), types, QStringLiteral("PlaceholderPage")), nullptr);
    EXPECT_EQ(components.component(qmlEngine(types), types, QStringLiteral("NoSuchPage")), nullptr);
    EXPECT_FALSE(view->root()->property("foundHome").toBool()) << "home is built here, not supplied";
    EXPECT_EQ(view->root()->property("found").toBool(),
              components.component(qmlEngine(types), types, QStringLiteral("SettingsPage")) != nullptr);
}

}  // namespace

namespace {

// The settings root shows the settings page, framed by the phone's app bar in a narrow
// window, and the font picker opens on it.
TEST_F(HomePage, SuppliedPagesFillTheirSlots) {
    for (const int width : {1280, 400}) {
        SCOPED_TRACE(width);
        view.reset();
        test::awaitTask(layersManager().clearAll());
        view = std::make_unique<test::QmlTestView>(width < 800 ? "import QtQuick\nimport Vestrel\nPortraitView { }"
                                                               : "import QtQuick\nimport Vestrel\nLandscapeView { }",
                                                   width, 800);
        ASSERT_TRUE(view->ok());
        layersManager().switchRootLayer(QStringLiteral("settings"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("settingsPage")) != nullptr; }, 3000));
        EXPECT_EQ(view->find(QStringLiteral("placeholderTitle")), nullptr);
        if (width < 800) {
            QQuickItem* title = view->find(QStringLiteral("appBarTitle"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->property("text").toString(), QStringLiteral("Settings"));
        }
        layersManager().openSettingsDetail(QStringLiteral("font_picker"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("fontPickerPage")) != nullptr; }, 3000));
    }
}

}  // namespace
