// The desktop form at 1280 x 800 and the phone form at 400 x 800 in a real window, in
// English and Chinese, with a small library of playlists; PNGs go to <build>/screenshots.
// Run under Xvfb with the xcb platform (ctest does so), where the blur draws. The checks are
// what a user must see: the sidebar's entries in order with their texts, uncut; the title
// bar's buttons; every text inside the window.

#include "await_task.h"
#include "fake_media_player.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "playback/keyboard_handler.h"
#include "settings/shell_settings.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/dialogs.h"
#include "shell/layers_manager.h"
#include "shell/option_menu.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "songs/cover_picture.h"
#include "views/frames/frame_timings.h"
#include "views/frames/sync_status_controller.h"
#include "views/songs/song_list_controller.h"

#include <QDir>

#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

class FrameScreenshots : public test::PageScreenshots {
protected:
    void SetUp() override {
        PageScreenshots::SetUp();
        setLibrary(std::make_shared<Library>());
        playlistManager().reset();
        test::awaitTask(playlistManager().load(SongMap()));
        for (const char* name : {"Road Trip", "Late Night Jazz", "周末的歌"})
            test::awaitTask(playlistManager().createPlaylist(QString::fromUtf8(name)));
        colorManager().updateColors();
    }
    void TearDown() override {
        view.reset();
        test::awaitTask(layersManager().clearAll());
        localeNotifier().setValue(QStringLiteral("en"));
        mainPageThemeNotifier().setValue(ThemeType::vivid);
        colorManager().updateColors();
        QTest::qWait(20);
    }

    // Waits until the covers showing are decoded (or show the note); true when at least
    // one of them shows a fixture's picture.
    bool waitForCovers() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::coversSettled(view->root()); }, 20000));
        return countPictures(view->root()) > 0;
    }
    static int countPictures(QQuickItem* item) {
        if (!item->isVisible())
            return 0;
        int count = item->property("content").toInt() == 1 && item->property("imageStatus").toInt() == 1 ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count += countPictures(child);
        return count;
    }

    // The visible sidebar rows below `sidebar`, top to bottom: {key, text}.
    static QStringList rows(QQuickItem* sidebar) {
        QList<QQuickItem*> items;
        collectRows(sidebar, &items);
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList result;
        for (QQuickItem* item : items)
            result.append(item->property("key").toString() + QLatin1Char('=') + item->property("text").toString());
        return result;
    }
    static void collectRows(QQuickItem* item, QList<QQuickItem*>* rows) {
        if (!item->isVisible())
            return;
        if (item->objectName().startsWith(QLatin1String("sidebar_")) && item->height() > 0)
            rows->append(item);
        for (QQuickItem* child : item->childItems())
            collectRows(child, rows);
    }
    QStringList expectedRows(bool withSettings) const {
        QStringList expected{
            "artists=" + tr("Artists", "艺术家"),
            "albums=" + tr("Albums", "专辑"),
            "folders=" + tr("Folders", "文件夹"),
            "home=" + tr("Home", "主页"),
            "songs=" + tr("Songs", "所有歌曲"),
            "frequently=" + tr("Most Played", "最多播放"),
            "recently=" + tr("Recently Played", "最近播放"),
            "playlists=" + tr("Playlists", "歌单"),
            "_Favorite=" + tr("Favorites", "我喜欢的"),
        };
        // Then the other playlists in their stored order (a new one goes last).
        for (const char* name : {"Road Trip", "Late Night Jazz", "周末的歌"})
            expected.append(QStringLiteral("_%1=%1").arg(QString::fromUtf8(name)));
        if (withSettings)
            expected.append("settings=" + tr("Settings", "设置"));
        return expected;
    }
    // Every text under `item` is drawn whole: not cut by an ellipsis.
    static void expectUncut(QQuickItem* item) {
        QList<QQuickItem*> texts;
        test::collectTexts(item, &texts);
        for (QQuickItem* text : texts)
            EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
    }
};

}  // namespace

TEST_P(FrameScreenshots, Desktop) {
    show("LandscapeView", 1280, 800);
    for (const ThemeType theme : {ThemeType::vivid, ThemeType::dark, ThemeType::light}) {
        mainPageThemeNotifier().setValue(theme);
        colorManager().updateColors();
        layersManager().switchRootLayer(QStringLiteral("home"));
        QQuickItem* sidebar = view->find(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        EXPECT_EQ(rows(sidebar), expectedRows(false)) << "no settings row on the desktop";
        expectUncut(sidebar);

        QQuickItem* titleBar = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (titleBar = view->find(QStringLiteral("titleBar"))) != nullptr; }));
        for (const char* button : {"titleBar_settings", "titleBar_bigPicture", "titleBar_mini", "titleBar_minimize",
                                   "titleBar_maximize", "titleBar_closeWindow"})
            EXPECT_NE(view->find(QString::fromLatin1(button)), nullptr) << button;
        QQuickItem* search = view->find(QStringLiteral("titleBarSearchInput"));
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->property("placeholderText").toString(), tr("albums/songs/playlists", "搜索专辑/歌曲/歌单"));
        test::expectInside(*view, view->root(), true);  // the home page scrolls

        const char* themeName = theme == ThemeType::vivid ? "vivid" : theme == ThemeType::dark ? "dark" : "light";
        save(QStringLiteral("desktop_home_%1").arg(QLatin1String(themeName)));
    }

    // A song list page: scroll-to-top and locate join the bar; its row is highlighted.
    layersManager().switchRootLayer(QStringLiteral("_Road Trip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("titleBar_locate")) != nullptr; }));
    EXPECT_NE(view->find(QStringLiteral("titleBar_scrollTop")), nullptr);
    test::expectInside(*view, view->root());
    save(QStringLiteral("desktop_playlist"));

    // The empty playlist's header cover: the note on a faint surface over the page, in every
    // theme; never a black square with the note lost in it.
    for (const ThemeType theme : {ThemeType::vivid, ThemeType::dark, ThemeType::light}) {
        SCOPED_TRACE(int(theme));
        mainPageThemeNotifier().setValue(theme);
        colorManager().updateColors();
        QTest::qWait(300);  // the colour changes
        QQuickItem* cover = view->find(QStringLiteral("songListCover"));
        ASSERT_NE(cover, nullptr);
        ASSERT_TRUE(cover->property("showsMusicNote").toBool());
        const qreal side = cover->width();
        const QColor page = test::colorAt(*view, cover, {-12, side / 2});
        const QColor surface = test::colorAt(*view, cover, {side * 0.12, side / 2});
        const QColor centre = test::colorAt(*view, cover, {side / 2, side / 2});
        for (const auto& [a, b] : {std::pair{surface.red(), page.red()}, std::pair{surface.green(), page.green()},
                                   std::pair{surface.blue(), page.blue()}})
            EXPECT_LE(std::abs(a - b), 40)
                << "surface " << surface.name().toStdString() << ", page " << page.name().toStdString();
        EXPECT_GE(std::abs(centre.lightness() - surface.lightness()), 60)
            << "the note shows: centre " << centre.name().toStdString() << ", surface " << surface.name().toStdString();
    }
    save(QStringLiteral("desktop_playlist_light"));
}

TEST_P(FrameScreenshots, Phone) {
    show("PortraitView", 400, 800);
    layersManager().switchRootLayer(QStringLiteral("songs"));
    // The page slides in from the drawer's side; it is checked once it is in place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::textsOutside(view->root()).isEmpty(); }, 5000));
    ASSERT_NE(view->find(QStringLiteral("appBarMenu")), nullptr);
    EXPECT_EQ(view->find(QStringLiteral("titleBar")), nullptr) << "the phone pages have no desktop bar";
    test::expectInside(*view, view->root());
    save(QStringLiteral("phone_songs"));

    PageRoutes::instance().openDrawer();
    QQuickItem* sidebar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sidebar = view->find(QStringLiteral("drawerSidebar"))) != nullptr; }));
    // The drawer's own opening.
    const auto drawerBox = [&] { return sidebar->mapRectToScene(QRectF(0, 0, sidebar->width(), sidebar->height())); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawerBox().left() >= -0.5; }, 3000));
    EXPECT_EQ(rows(sidebar), expectedRows(true)) << "the narrow window adds the settings row";
    expectUncut(sidebar);
    const QRectF box = drawerBox();
    EXPECT_GE(box.left(), -0.5);
    EXPECT_LE(box.right(), 400.5);
    save(QStringLiteral("phone_drawer"));

    // A dialog opened from the drawer is not hidden under it: the drawer, a pop-up above
    // every item of the window, goes away and the dialog's buttons are seen and reached.
    auto* drawer = view->root()->findChild<QObject*>(QStringLiteral("portraitDrawer"));
    ASSERT_NE(drawer, nullptr);
    view->click(view->find(QStringLiteral("sidebarAddPlaylist")));
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = view->find(QStringLiteral("confirmButton"))) != nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drawer->property("visible").toBool(); }, 10000))
        << "the drawer stays over the dialog";
    QTest::qWait(400);  // the dialog's opening
    save(QStringLiteral("phone_drawer_dialog"));
    view->click(confirm);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dialogs::instance().openDialogs().isEmpty(); }, 3000))
        << "the dialog's button takes the press";
}

// A new user's empty library says so with the ways to fill it, in both forms; a sync of
// the fixtures' folder then shows its line over the pages, inside the window and clear of
// the play bars, and ends with its result.
TEST_P(FrameScreenshots, EmptyLibraryThenASync) {
    ScopedValue<std::chrono::milliseconds> showAtOnce{SyncStatusController::showDelay, 0ms};
    ScopedValue<std::chrono::milliseconds> resultStays{SyncStatusController::resultDuration, 60000ms};
    library().isSynced = true;
    isLibraryBusy() = false;
    for (const auto& [form, width, height] :
         {std::tuple{"LandscapeView", 1280, 800}, std::tuple{"PortraitView", 400, 800}}) {
        SCOPED_TRACE(form);
        show(form, width, height);
        layersManager().switchRootLayer(QStringLiteral("songs"));
        QQuickItem* empty = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (empty = view->find(QStringLiteral("emptyState"))) != nullptr; }));
        EXPECT_EQ(view->find(QStringLiteral("emptyStateTitle"))->property("text").toString(),
                  tr("No songs yet", "还没有歌曲"));
        for (const char* name : {"emptyStateAddFolder", "emptyStateConnectServer"}) {
            QQuickItem* button = view->find(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            const QRectF box = button->mapRectToScene(button->boundingRect());
            EXPECT_TRUE(QRectF(0, 0, width, height).contains(box)) << name;
            EXPECT_GE(button->width(), 60) << name;
        }
        // Centred in the page, below its header.
        const QRectF title = view->find(QStringLiteral("emptyStateTitle"))->mapRectToScene(QRectF(0, 0, 1, 1));
        EXPECT_GT(title.top(), 150);
        test::expectInside(*view, view->root());
        save(QStringLiteral("%1_songs_empty").arg(width > 800 ? "desktop" : "phone"));
    }

    // A first sync of the fixtures' folder, seen in the phone form and in the desktop form.
    for (const auto& [form, width, height] :
         {std::tuple{"PortraitView", 400, 800}, std::tuple{"LandscapeView", 1280, 800}}) {
        SCOPED_TRACE(form);
        setLibrary(std::make_shared<Library>());
        ASSERT_TRUE(test::awaitTask(library().updateFolders({test::fixturePath(QStringLiteral("audio"))})));
        show(form, width, height);
        layersManager().switchRootLayer(QStringLiteral("songs"));
        QQuickItem* line = nullptr;
        auto sync = LibraryLoader::sync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return (line = view->find(QStringLiteral("syncStatusBar"))) != nullptr; }));
        const QRectF box = line->mapRectToScene(line->boundingRect());
        EXPECT_TRUE(QRectF(0, 0, width, height).contains(box));
        const char* barSlot = width > 800 ? "bottomControlSlot" : "playBarSlot";
        if (QQuickItem* bar = view->find(QString::fromLatin1(barSlot))) {
            const QRectF barBox = bar->mapRectToScene(bar->boundingRect());
            EXPECT_LE(box.bottom(), barBox.top()) << "the line covers the play bar";
        }
        test::awaitTask(std::move(sync));
        QQuickItem* text = view->find(QStringLiteral("syncStatusText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString(), tr("Library synced: 17 songs", "曲库已同步：17 首"));
        EXPECT_FALSE(text->property("truncated").toBool());
        EXPECT_EQ(view->find(QStringLiteral("emptyState")), nullptr) << "the songs are listed";
        save(QStringLiteral("%1_sync_result").arg(width > 800 ? "desktop" : "phone"));
    }

    // Sorted by duration, the narrow header keeps its whole word beside the arrow.
    QQuickItem* page = view->find(QStringLiteral("songList"));
    ASSERT_NE(page, nullptr);
    auto* controller = page->property("controller").value<SongListController*>();
    ASSERT_NE(controller, nullptr);
    controller->cycleColumnSort(2);
    QQuickItem* cell = view->find(QStringLiteral("durationSortCell"));
    ASSERT_NE(cell, nullptr);
    QQuickItem* arrow = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (arrow = test::findVisible(cell, QStringLiteral("sortArrow"))) != nullptr; }));
    QQuickItem* word = test::findVisible(cell, QStringLiteral("sortCellText"));
    ASSERT_NE(word, nullptr);
    EXPECT_FALSE(word->property("truncated").toBool());
    // Once the row has laid them out (the next frame), the word ends before the arrow,
    // which ends inside the cell.
    const auto wordEnd = [&] { return word->mapToScene(QPointF(word->property("contentWidth").toReal(), 0)).x(); };
    const auto arrowBox = [&] { return arrow->mapRectToScene(arrow->boundingRect()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return wordEnd() <= arrowBox().left() + 0.5; }, 2000))
        << wordEnd() << " > " << arrowBox().left();
    EXPECT_LE(arrowBox().right(), cell->mapRectToScene(cell->boundingRect()).right() + 0.5);
    save(QStringLiteral("desktop_songs_by_duration"));
}

// The songs page holding the tagged fixtures, in both forms: the rows with their texts, a
// selection, and on the phone the song options sheet. (The desktop right-click menu is the
// host's own pop-up window, outside the page; its entries are checked here instead.)
TEST_P(FrameScreenshots, SongsPage) {
    const QDir fixtures(test::fixturePath(QStringLiteral("audio")));
    const QStringList files = fixtures.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 17);
    Library& lib = library();
    for (const QString& file : files) {
        const QString path = fixtures.filePath(file);
        const TagReadResult read = TagReader::readLocalFile(path, false);
        SongTags tags = read.tags.value_or(SongTags{});
        tags.title = tags.title.value_or(QString()) + QStringLiteral(" (") + file + QLatin1Char(')');
        Song::Options options;
        options.path = path;
        auto song = std::make_shared<Song>(tags, path, options);
        lib.songMap.insert(path, song);
        lib.songList.append(song);
    }
    lib.isSynced = true;
    PlaybackEngine engine(std::make_unique<test::FakeMediaPlayer>());
    test::services().setEngine(engine);
    test::awaitTask(engine.setPlayQueue(lib.songList, 0, 2));  // the third row plays
    const auto controllerOf = [this]() -> SongListController* {
        QQuickItem* page = view->find(QStringLiteral("songList"));
        return page ? page->property("controller").value<SongListController*>() : nullptr;
    };
    const QString countText = tr("Local: 17 songs", "本地: 17 首");

    show("LandscapeView", 1280, 800);
    layersManager().switchRootLayer(QStringLiteral("songs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("songRow")) != nullptr; }));
    EXPECT_EQ(view->find(QStringLiteral("songListTitle"))->property("text").toString(), tr("Songs", "所有歌曲"));
    EXPECT_EQ(view->find(QStringLiteral("songListCount"))->property("text").toString(), countText);
    for (const char* name :
         {"playAll", "shuffleAll", "sortButton", "titleSortCell", "albumSortCell", "durationSortCell"})
        EXPECT_NE(view->find(QString::fromLatin1(name)), nullptr) << name;
    test::expectInside(*view, view->root());
    EXPECT_TRUE(waitForCovers()) << "the fixtures' covers show";
    save(QStringLiteral("desktop_songs"));

    SongListController* controller = controllerOf();
    ASSERT_NE(controller, nullptr);
    controller->tapRow(1);
    QTest::qWait(300);
    isShiftHeld() = true;
    controller->tapRow(3);
    isShiftHeld() = false;
    QTest::qWait(300);
    EXPECT_EQ(controller->selectedCount(), 3);
    controller->rightClickRow(2);
    QStringList entries;
    for (const auto& entry : controller->contextMenuEntries(2))
        entries.append(entry.key);
    EXPECT_EQ(entries, (QStringList{"playNow", "playNext", "addToQueue", "addToPlaylist"}));
    save(QStringLiteral("desktop_songs_selected"));

    // Header sizes of a large window; rows cannot be dragged while a search is active.
    EXPECT_EQ(view->find(QStringLiteral("songListHeader"))->height(), 200);
    EXPECT_EQ(view->find(QStringLiteral("songListCover"))->width(), 160);
    const auto dragTarget = [this] {
        QObject* drag = view->find(QStringLiteral("songRowArea"))->property("drag").value<QObject*>();
        return drag ? drag->property("target").value<QObject*>() : nullptr;
    };
    EXPECT_NE(dragTarget(), nullptr);
    controller->setSearchText(QStringLiteral("aac"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->displayedSongs().size() == 1; }));
    EXPECT_EQ(dragTarget(), nullptr);
    controller->setSearchText(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->displayedSongs().size() == 17; }));
    QTest::qWait(100);

    // A row dragged to the bottom edge scrolls the list and lands further down.
    QQuickItem* rows = view->find(QStringLiteral("songRows"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->property("contentY").toReal(), rows->property("originY").toReal());
    QQuickItem* firstRow = view->find(QStringLiteral("songRow"));
    const QPoint start = firstRow->mapToScene(QPointF(firstRow->width() / 2, 30)).toPoint();
    const QPoint bottom(start.x(), int(rows->mapToScene(QPointF(0, rows->height() - 20)).y()));
    QTest::mousePress(&view->window(), Qt::LeftButton, {}, start);
    for (int y = start.y() + 10; y <= bottom.y(); y += 20)
        QTest::mouseMove(&view->window(), QPoint(start.x(), y), 10);
    QTest::mouseMove(&view->window(), bottom, 10);
    const qreal top = rows->property("contentY").toReal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->property("contentY").toReal() > top + 400; }, 5000))
        << "the list scrolls while the row is held at the edge";
    const SongPtr dragged = controller->displayedSongs().first();
    QTest::mouseRelease(&view->window(), Qt::LeftButton, {}, bottom);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->displayedSongs().indexOf(dragged) > 8; }))
        << controller->displayedSongs().indexOf(dragged);

    // The bar's "to top" brings back the whole page top: the header above the first row.
    ASSERT_GT(rows->property("contentY").toReal(), rows->property("originY").toReal() + 200);
    view->click(view->find(QStringLiteral("titleBar_scrollTop")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->property("atYBeginning").toBool(); }, 2000))
        << rows->property("contentY").toReal() << " at the top " << rows->property("originY").toReal();

    // A playlist sorts by its column header but has no sort button.
    layersManager().switchRootLayer(QStringLiteral("_Road Trip"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* title = view->find(QStringLiteral("songListTitle"));
        return title && title->property("text").toString() == QStringLiteral("Road Trip");
    }));
    EXPECT_EQ(view->find(QStringLiteral("sortButton")), nullptr);
    EXPECT_NE(view->find(QStringLiteral("titleSortCell")), nullptr);

    // Most Played adds the play count column.
    for (int i = 0; i < 5; ++i)
        lib.songList[i]->playCount = 12 - 2 * i;
    history().frequentlyList = lib.songList.mid(0, 5);
    layersManager().switchRootLayer(QStringLiteral("frequently"));
    QQuickItem* timesHeader = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (timesHeader = view->find(QStringLiteral("playCountHeader"))) && timesHeader->isVisible(); }));
    EXPECT_EQ(timesHeader->property("text").toString(), tr("Times", "次数"));
    EXPECT_FALSE(timesHeader->property("truncated").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* count = view->find(QStringLiteral("songRowPlayCount"));
        return count && count->isVisible() && count->property("text").toString() == QStringLiteral("12");
    }));
    test::expectInside(*view, view->root());
    waitForCovers();
    save(QStringLiteral("desktop_most_played"));

    view.reset();
    test::awaitTask(layersManager().clearAll());
    show("PortraitView", 400, 800);
    layersManager().switchRootLayer(QStringLiteral("songs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("songTile")) != nullptr; }));
    QTest::qWait(300);  // the page's own slide-in
    controller = controllerOf();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(view->find(QStringLiteral("songListCount"))->property("text").toString(), countText);
    EXPECT_NE(view->find(QStringLiteral("appBarMenu")), nullptr);
    EXPECT_NE(view->find(QStringLiteral("moreButton")), nullptr);
    // The list clips its last, partly shown row; the bar and a row are whole in the window.
    test::expectInside(*view, view->find(QStringLiteral("songListAppBar")));
    test::expectInside(*view, view->find(QStringLiteral("songTile")));
    EXPECT_TRUE(waitForCovers()) << "the fixtures' covers show";
    save(QStringLiteral("phone_songs_list"));

    // Scrolled by hand, the list shows its floating buttons beside the rows' option buttons,
    // never over them. "To top" brings back the header above the first row.
    {
        QQuickItem* tiles = view->find(QStringLiteral("songTiles"));
        ASSERT_NE(tiles, nullptr);
        QTest::mousePress(&view->window(), Qt::LeftButton, {}, QPoint(150, 650));
        for (int y = 630; y >= 250; y -= 20)
            QTest::mouseMove(&view->window(), QPoint(150, y), 10);
        QTest::mouseRelease(&view->window(), Qt::LeftButton, {}, QPoint(150, 250));
        QQuickItem* toTop = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (toTop = test::findVisible(view->root(), QStringLiteral("scrollTopButton"))) != nullptr; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tiles->property("moving").toBool(); }, 2000));
        ASSERT_GT(tiles->property("contentY").toReal(), tiles->property("originY").toReal() + 100);
        QList<QQuickItem*> floating{toTop};
        if (QQuickItem* locate = test::findVisible(view->root(), QStringLiteral("locateButton")))
            floating.append(locate);
        std::function<void(QQuickItem*)> checkOptions = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == QLatin1String("songOptionsButton")) {
                const QRectF options = item->mapRectToScene(item->boundingRect());
                for (QQuickItem* button : floating)
                    EXPECT_FALSE(button->mapRectToScene(button->boundingRect()).intersects(options))
                        << button->objectName().toStdString() << " covers a row's option button";
            }
            for (QQuickItem* child : item->childItems())
                checkOptions(child);
        };
        checkOptions(tiles);
        save(QStringLiteral("phone_songs_floating"));
        view->click(toTop);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tiles->property("atYBeginning").toBool(); }, 2000))
            << tiles->property("contentY").toReal() << " at the top " << tiles->property("originY").toReal();
        QTest::qWait(300);
    }

    view->click(view->find(QStringLiteral("songOptionsButton")));
    ASSERT_TRUE(QTest::qWaitFor([] { return OptionSheets::instance().current() != nullptr; }));
    QTest::qWait(400);
    save(QStringLiteral("phone_songs_options"));
    OptionSheets::instance().current()->close(QVariant());
    QTest::qWait(400);

    // The selection page from the more sheet: it starts with nothing selected.
    view->click(view->find(QStringLiteral("moreButton")));
    QQuickItem* select = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (select = view->find(QStringLiteral("more_select"))) != nullptr; }));
    QTest::qWait(300);
    QQuickItem* sheetTitle = view->find(QStringLiteral("moreSheetTitle"));
    ASSERT_NE(sheetTitle, nullptr) << "the sheet's title is a marquee";
    EXPECT_EQ(sheetTitle->property("text").toString(), tr("Songs", "所有歌曲"));
    save(QStringLiteral("phone_songs_more"));
    view->click(select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("selectableTile")) != nullptr; }));
    EXPECT_EQ(controller->selectedCount(), 0);
    QTest::qWait(300);
    view->click(view->find(QStringLiteral("selectableTile")));
    controller->toggleRow(2);
    EXPECT_EQ(controller->selectedCount(), 2);
    EXPECT_NE(view->find(QStringLiteral("selection_addToPlaylist")), nullptr);
    EXPECT_EQ(view->find(QStringLiteral("selection_delete")), nullptr) << "only a playlist deletes";
    save(QStringLiteral("phone_songs_selection"));

    // Most Played on the phone: each tile shows its play count.
    view.reset();
    test::awaitTask(layersManager().clearAll());
    show("PortraitView", 400, 800);
    layersManager().switchRootLayer(QStringLiteral("frequently"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("songPlayCount")) != nullptr; }));
    QTest::qWait(300);  // the page's own slide-in
    QQuickItem* playCount = view->find(QStringLiteral("songPlayCount"));
    EXPECT_TRUE(playCount->isVisible());
    EXPECT_EQ(playCount->property("count").toInt(), 12);
    test::expectInside(*view, view->find(QStringLiteral("songTile")));
    waitForCovers();
    save(QStringLiteral("phone_most_played"));
    view.reset();
    songScreenHooks() = {};
}

// A playlist held near the sidebar's bottom edge scrolls the list and stays under the
// pointer, before and after the pointer moves again; dropped, it lands where it was let go.
TEST_P(FrameScreenshots, SidebarDragScrollsAtItsEdges) {
    for (int i = 1; i <= 20; ++i)
        test::awaitTask(playlistManager().createPlaylist(QStringLiteral("Mix %1").arg(i, 2, 10, QLatin1Char('0'))));
    show("Sidebar", 220, 600);
    QQuickItem* list = view->find(QStringLiteral("sidebarList"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = view->find(QStringLiteral("sidebar__Road Trip"))) != nullptr; }));
    ASSERT_NE(list, nullptr);
    QTest::qWait(100);
    const auto centreY = [](QQuickItem* item) { return item->mapToScene(QPointF(0, item->height() / 2)).y(); };
    const QPoint start(110, int(centreY(row)));
    const int bottom = int(list->mapToScene(QPointF(0, list->height() - 15)).y());
    QWindow* window = &view->window();
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int y = start.y() + 10; y < bottom; y += 20)
        QTest::mouseMove(window, QPoint(start.x(), y), 10);
    QTest::mouseMove(window, QPoint(start.x(), bottom), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("contentY").toReal() > 200; }, 5000))
        << "the list scrolls while the row is held at its edge";
    EXPECT_NEAR(centreY(row), bottom, 20) << "the held row stays under the pointer";
    save(QStringLiteral("sidebar_drag_at_edge"));

    // Up into the middle (the list stops scrolling there), then let go.
    const int middle = int(list->mapToScene(QPointF(0, list->height() / 2)).y());
    for (int y = bottom - 20; y > middle; y -= 20)
        QTest::mouseMove(window, QPoint(start.x(), y), 10);
    QTest::mouseMove(window, QPoint(start.x(), middle), 10);
    QTest::qWait(100);
    EXPECT_NEAR(centreY(row), middle, 20) << "the row follows the pointer over the scrolled list";
    const qreal scrolled = list->property("contentY").toReal();
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(start.x(), middle));
    QTest::qWait(200);
    EXPECT_EQ(list->property("contentY").toReal(), scrolled);
    QQuickItem* dropped = view->find(QStringLiteral("sidebar__Road Trip"));
    ASSERT_NE(dropped, nullptr);
    EXPECT_NEAR(centreY(dropped), middle, 25) << "the playlist lands where it was let go";
}

// A background song without a picture leaves the vivid backdrop its plain colour: no giant
// blurred note across the window.
TEST_P(FrameScreenshots, VividBackdropWithoutAPicture) {
    mainPageThemeNotifier().setValue(ThemeType::vivid);
    colorManager().updateBigPictureRelatedColors(CoverPicture::form(QStringLiteral("no-such-picture")));
    show("FrameBackdrop", 1280, 800);
    auto* art = view->root()->findChild<QQuickItem*>(QStringLiteral("frameCoverArt"));  // drawn through the blur
    ASSERT_NE(art, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return art->property("showsMusicNote").toBool(); }, 3000));
    QTest::qWait(100);
    const QImage image = view->window().grabWindow();
    int darkest = 255, lightest = 0;
    for (int x = 64; x < image.width(); x += 128) {
        for (int y = 40; y < image.height(); y += 80) {
            const int lightness = image.pixelColor(x, y).lightness();
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    }
    EXPECT_LE(lightest - darkest, 8) << "one plain colour across the window";
    save(QStringLiteral("vivid_backdrop_no_picture"));
    colorManager().updateBigPictureRelatedColors(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, FrameScreenshots, ::testing::Values("en", "zh"));
