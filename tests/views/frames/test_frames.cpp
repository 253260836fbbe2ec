// The rules behind the frames: the cover grid's layout, the sidebar's entries and the
// stored order of its group and of the playlists, the title bar's controls per page and
// window state, and the switch to the mini form and back, which never files one form's
// geometry under the other.

#include "await_task.h"
#include "scoped_value.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "settings/view_state.h"
#include "shell/layer.h"
#include "shell/layers_manager.h"
#include "shell/window_geometry_store.h"
#include "shell/window_values.h"
#include "views/collections/cover_grid_layout.h"
#include "views/frames/sidebar_controller.h"
#include "views/frames/title_bar_controller.h"
#include "views/view_mode_switch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

struct GridCase {
    double width, maxExtent, mainSpacing, crossSpacing, extra;
    int count;
    double cellWidth, cellHeight;
};

}  // namespace

TEST(GridLayout, ColumnsAndCells) {
    const GridCase cases[] = {
        // The desktop grid: ceil(1000 / 255) = 4 columns of (1000 - 45) / 4.
        {1000, 240, 5, 15, 30, 4, 238.75, 268.75},
        // Narrower than one cell: one column as wide as the grid.
        {100, 240, 5, 15, 30, 1, 100, 130},
        // Exactly one slot wide rounds up no further.
        {255, 240, 5, 15, 30, 1, 255, 285},
        // The big-picture grid.
        {1200, 200, 10, 20, 30, 6, 183.333333, 213.333333},
        // No width yet: one column of nothing.
        {0, 240, 5, 15, 30, 1, 0, 30},
    };
    for (const GridCase& c : cases) {
        const GridGeometry g = CoverGridLayout::layout(c.width, c.maxExtent, c.mainSpacing, c.crossSpacing, c.extra);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(g.crossAxisCount, c.count);
        EXPECT_NEAR(g.cellWidth, c.cellWidth, 1e-4);
        EXPECT_NEAR(g.cellHeight, c.cellHeight, 1e-4);
        EXPECT_NEAR(g.crossAxisStride, c.cellWidth + c.crossSpacing, 1e-4);
        EXPECT_NEAR(g.mainAxisStride, c.cellHeight + c.mainSpacing, 1e-4);
    }

    CoverGridLayout grid;
    grid.setProperty("maxCrossAxisExtent", 240);
    grid.setProperty("crossAxisSpacing", 15);
    grid.setProperty("availableWidth", 1000);
    grid.setProperty("reversed", true);
    EXPECT_NEAR(grid.crossAxisOffset(0), 1000 - 238.75, 1e-4) << "a reversed grid starts at the far edge";
    EXPECT_NEAR(grid.cellPosition(5).x(), 1000 - 253.75 - 238.75, 1e-4);
}

namespace {

class Sidebar : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        playlistManager().reset();
        test::awaitTask(playlistManager().load(SongMap()));
        for (const char* name : {"A", "B", "C"})
            test::awaitTask(playlistManager().createPlaylist(QString::fromLatin1(name)));
    }
    void TearDown() override { test::awaitTask(layersManager().clearAll()); }

    static QStringList keysOf(const QVariantList& entries) {
        QStringList keys;
        for (const QVariant& entry : entries)
            keys.append(entry.toMap().value("key").toString());
        return keys;
    }
    QJsonObject sidebarFile() const {
        return QJsonDocument::fromJson(test::readAll(library().m_sidebarItemFile)).object();
    }
    QStringList storedPlaylists() const {
        QStringList names;
        for (const QJsonValue& v : QJsonDocument::fromJson(test::readAll(playlistManager().m_playlistsFile)).array())
            names.append(v.toString());
        return names;
    }
};

}  // namespace

TEST_F(Sidebar, EntriesOrderAndPinnedPlaylists) {
    SidebarController sidebar(test::services());
    EXPECT_EQ(keysOf(sidebar.groupEntries()), QStringList({"artists", "albums", "folders", "home", "songs"}));
    EXPECT_EQ(keysOf(sidebar.fixedEntries()), QStringList({"frequently", "recently", "playlists"}));
    const QVariantList playlists = sidebar.playlistEntries();
    EXPECT_EQ(keysOf(playlists), QStringList({"_Favorite", "_A", "_B", "_C"}));
    EXPECT_EQ(playlists[0].toMap().value("textKey").toString(), "favorites") << "the favourites read as Favorites";
    EXPECT_EQ(playlists[2].toMap().value("text").toString(), "B");

    // Tapping a playlist row shows its pinned root and highlights the row.
    sidebar.select(QStringLiteral("_B"));
    ASSERT_NE(layersManager().currentRootLayer, nullptr);
    EXPECT_EQ(layersManager().currentRootLayer->playlist(), playlistManager().getPlaylistByName("B"));
    EXPECT_EQ(sidebarHighlightLabel().value(), "_B");

    // A stored key the sidebar does not know gives a row of nothing; the dialog shows it as songs.
    sidebarItemsNotifier().setValue({"home", "bogus"});
    EXPECT_EQ(keysOf(sidebar.groupEntries()), QStringList({"home", ""}));
    EXPECT_EQ(sidebar.dialogEntries()[1].toMap().value("textKey").toString(), "songs");
}

TEST_F(Sidebar, ReorderingIsStored) {
    SidebarController sidebar(test::services());
    QSignalSpy changed(&sidebar, &SidebarController::playlistsChanged);
    // Dragging C's row above A's: favourites stay first.
    sidebar.movePlaylist(2, 0);
    EXPECT_EQ(keysOf(sidebar.playlistEntries()), QStringList({"_Favorite", "_C", "_A", "_B"}));
    EXPECT_EQ(storedPlaylists(), QStringList({"C", "A", "B"}));
    EXPECT_GE(changed.count(), 1);
    sidebar.movePlaylist(0, 7);  // out of range: nothing moves
    EXPECT_EQ(storedPlaylists(), QStringList({"C", "A", "B"}));

    sidebar.moveGroupEntry(4, 0);
    sidebar.setDefaultKey(QStringLiteral("songs"));
    const QJsonObject stored = sidebarFile();
    EXPECT_EQ(stored.value("sidebarItems").toArray(), QJsonArray({"songs", "artists", "albums", "folders", "home"}));
    EXPECT_EQ(stored.value("default").toString(), "songs");
    EXPECT_EQ(sidebar.defaultKey(), "songs");
}

// A confirmed deletion from the phone drawer waits for the drawer's closing, as every
// drawer row does, and goes on even when the drawer's sidebar is gone by then; the desktop
// sidebar deletes at once.
TEST_F(Sidebar, DrawerDeletionWaitsForTheDrawerToClose) {
    ScopedValue<std::chrono::milliseconds> delay{SidebarController::beforeTapDelay, std::chrono::milliseconds(80)};
    test::services().dialogStandIns().confirm = [](QString) -> QCoro::Task<bool> { co_return true; };
    for (const bool drawer : {true, false}) {
        SCOPED_TRACE(drawer);
        auto sidebar = std::make_unique<SidebarController>(test::services());
        sidebar->setProperty("waitsBeforeActing", drawer);
        QSignalSpy closing(sidebar.get(), &SidebarController::beforeDeleteRequested);
        const PlaylistPtr doomed = playlistManager().playlists.value(1);
        ASSERT_NE(doomed, nullptr);
        auto deletion = sidebar->deletePlaylist(1);
        EXPECT_EQ(closing.count(), 1);
        EXPECT_EQ(playlistManager().playlists.contains(doomed), drawer);
        sidebar.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !playlistManager().playlists.contains(doomed); }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return playlistManager().isReady; }, 2000));
    }
    test::services().dialogStandIns().confirm = {};
}

TEST(TitleBar, ControlsPerPageAndWindow) {
    using K = Layer::Kind;
    const TitleBarWindow normal;
    const auto controls = [](K kind, bool root, TitleBarWindow window = {}) {
        return TitleBarController::controls(TitleBarController::pageOf(int(kind), root), window).join(' ');
    };
    const QString windowButtons = " settings bigPicture mini minimize maximize closeWindow";
    EXPECT_EQ(controls(K::songs, true), "back search scrollTop locate" + windowButtons);
    EXPECT_EQ(controls(K::singleAlbum, false), "back search scrollTop locate" + windowButtons);
    EXPECT_EQ(controls(K::home, true), "back search" + windowButtons);
    EXPECT_EQ(controls(K::artists, true), "back search scrollTop" + windowButtons);
    EXPECT_EQ(controls(K::folders, true), "back" + windowButtons);
    EXPECT_EQ(controls(K::settings, true), "back" + windowButtons);
    EXPECT_EQ(controls(K::license, false), "back search" + windowButtons);
    EXPECT_EQ(controls(K::fontPicker, false), "back search scrollTop" + windowButtons);
    // Back keeps its place everywhere; only detail pages act on it.
    EXPECT_FALSE(TitleBarController::pageOf(int(K::songs), true).hasBack);
    EXPECT_TRUE(TitleBarController::pageOf(int(K::singlePlaylist), false).hasBack);
    EXPECT_TRUE(TitleBarController::pageOf(int(K::about), false).hasBack);
    EXPECT_EQ(TitleBarController::pageOf(int(K::home), true).hintTextKey, "albumsSongsPlaylists");

    // A maximised window offers no mini button; full screen has no window buttons.
    EXPECT_EQ(controls(K::folders, true, {.maximized = true, .fullScreen = false, .bigPicture = false}),
              "back settings bigPicture minimize unmaximize closeWindow");
    EXPECT_EQ(controls(K::folders, true, {.maximized = false, .fullScreen = true, .bigPicture = false}),
              "back settings bigPicture");
    // The lyrics page: close arrow and full-screen toggle; no close arrow in full screen
    // unless in the big-picture form.
    const TitleBarPage lyrics = TitleBarController::lyricsPage();
    EXPECT_EQ(TitleBarController::controls(lyrics, normal).join(' '), "close fullScreen minimize maximize closeWindow");
    EXPECT_EQ(
        TitleBarController::controls(lyrics, {.maximized = false, .fullScreen = true, .bigPicture = false}).join(' '),
        "fullScreen");
    EXPECT_EQ(
        TitleBarController::controls(lyrics, {.maximized = false, .fullScreen = true, .bigPicture = true}).join(' '),
        "close fullScreen");
    EXPECT_EQ(
        TitleBarController::controls(lyrics, {.maximized = true, .fullScreen = false, .bigPicture = false}).join(' '),
        "close minimize unmaximize closeWindow");
}

TEST_F(Sidebar, TitleBarRowButtonsTheirIconsAndActions) {
    using A = TitleBarController::Action;
    const struct {
        const char* control;
        const char* icon;
        A action;
    } cases[] = {
        {"scrollTop", "vertical_align_top", A::scrollTop},
        {"locate", "my_location", A::locate},
        {"settings", "settings", A::openSettings},
        {"bigPicture", "sports_esports", A::bigPicture},
        {"mini", "picture_in_picture_alt", A::mini},
        {"minimize", "remove", A::minimize},
        {"maximize", "crop_square", A::toggleMaximize},
        {"unmaximize", "filter_none", A::toggleMaximize},
        {"closeWindow", "close", A::closeWindow},
        // The controls with a place of their own on the left are no row buttons.
        {"back", "", A::none},
        {"close", "", A::none},
        {"search", "", A::none},
        {"fullScreen", "", A::none},
        {"noSuchButton", "", A::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(TitleBarController::iconOf(c.control), QString::fromLatin1(c.icon));
        EXPECT_EQ(TitleBarController::actionOf(c.control), c.action);
    }

    // The right row keeps the order of the controls and drops the left ones.
    const TitleBarPage lyrics = TitleBarController::lyricsPage();
    EXPECT_EQ(TitleBarController::rowButtons(TitleBarController::controls(lyrics, {})).join(' '),
              "minimize maximize closeWindow");
    const TitleBarPage songs = TitleBarController::pageOf(int(Layer::Kind::songs), true);
    const QVariantList row = TitleBarController::instance().rowButtonsFor(
        TitleBarController::controls(songs, {.maximized = true, .fullScreen = false, .bigPicture = false}));
    QStringList shown;
    for (const QVariant& button : row)
        shown << button.toMap().value("name").toString() + "=" + button.toMap().value("icon").toString();
    EXPECT_EQ(shown.join(' '),
              "scrollTop=vertical_align_top locate=my_location settings=settings bigPicture=sports_esports "
              "minimize=remove unmaximize=filter_none closeWindow=close");

    // Scroll-to-top and locate are the bar's own; settings switches the root page here.
    TitleBarController& bar = TitleBarController::instance();
    bar.useServices(test::services());
    layersManager().switchRootLayer(QStringLiteral("songs"));
    ASSERT_TRUE(QTest::qWaitFor([] { return layersManager().currentRootLayer->rootKey() == "songs"; }, 2000));
    EXPECT_EQ(bar.press("scrollTop"), A::scrollTop);
    EXPECT_EQ(bar.press("locate"), A::locate);
    EXPECT_EQ(bar.press("search"), A::none);
    EXPECT_EQ(layersManager().currentRootLayer->rootKey(), "songs");
    EXPECT_EQ(bar.press("settings"), A::openSettings);
    ASSERT_TRUE(QTest::qWaitFor([] { return layersManager().currentRootLayer->rootKey() == "settings"; }, 2000));
}

TEST_F(Sidebar, MiniSwitchKeepsEachFormsGeometry) {
    ViewModeSwitch::miniSettleDelay = 10ms;
    WindowGeometryStore listener(path(QStringLiteral("window_config.json")));
    QWindow window;
    window.resize(1100, 750);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    listener.attach(&window);
    mainSize() = QSizeF(1100, 750);
    miniSize() = QSizeF(330, 325);
    miniPosition() = QPointF(40, 50);

    auto toMini = switchToMiniMode(test::services(), &window);
    // The window system reports the normal window's geometry late, once the mode is mini.
    ASSERT_EQ(viewModeNotifier().value(), ViewMode::mini);
    listener.onWindowResized(QSize(1100, 750));
    listener.onWindowMoved(QPoint(300, 200));
    test::awaitTask(std::move(toMini));
    EXPECT_EQ(miniPosition(), QPointF(40, 50));
    EXPECT_EQ(viewModeNotifier().value(), ViewMode::mini);
    EXPECT_EQ(window.size(), QSize(330, 325));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::qWait(150);
    EXPECT_EQ(mainSize(), QSizeF(1100, 750)) << "the mini geometry is not filed as the main size";

    auto toNormal = backToNormalMode(&window);
    listener.onWindowResized(QSize(330, 325));
    test::awaitTask(std::move(toNormal));
    EXPECT_EQ(viewModeNotifier().value(), ViewMode::normal);
    EXPECT_EQ(window.size(), QSize(1100, 750));
    EXPECT_FALSE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::qWait(150);
    EXPECT_EQ(miniSize(), QSizeF(330, 325)) << "the main geometry is not filed as the mini size";
    EXPECT_EQ(mainSize(), QSizeF(1100, 750)) << "nor a late mini event as the main size";
    EXPECT_FALSE(isSwitchingViewMode());

    // Outside a switch, resizes are recorded again.
    window.resize(1200, 800);
    QTRY_COMPARE(mainSize(), QSizeF(1200, 800));
    viewModeNotifier().setValue(ViewMode::normal);
}
