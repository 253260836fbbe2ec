// The artists, albums and playlists pages in a real window, desktop (1280 x 800) and phone
// (400 x 800), English and Chinese, over copies of a tagged fixture that carry their own
// covers; PNGs go to <build>/screenshots. Run under Xvfb with the xcb platform. The checks
// are what a user must see: the title and count, the switches, the names under the covers,
// the covers themselves (decoded, not the music note) and nothing outside the window.

#include "await_task.h"
#include "qml_test_view.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "library/tag_writer.h"
#include "settings/setting.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"
#include "views/frames/frame_timings.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Renders the collection pages from real tagged files and checks the items on screen before saving
// pictures of them. SetUp writes twelve FLAC copies with generated covers, reads them back into a
// library, indexes them and fills the playlists. The tests then open a window, switch root layers
// and poll items by object name until the page has settled, since loading and animations run in
// the event loop. View settings, layers and the library are global, so SetUp resets the settings
// and TearDown drops the window before it clears the data.
struct Record {
    const char* artist;
    const char* album;
};
// Twelve albums by ten artists, as two artists have two albums each; the counts expected in the
// tests follow from this. The position in the table is also the song's index in the library, which
// the playlists use.
const Record kRecords[] = {
    {"Aurora Lane", "Northern Lights"},
    {"Aurora Lane", "Glass Harbour"},
    {"Blue Orchard", "Summer Static"},
    {"Cinder Salt", "Low Tide"},
    {"周杰伦", "叶惠美"},
    {"周杰伦", "七里香"},
    {"陈绮贞", "华丽的冒险"},
    {"Delta Parade", "Paper Moons"},
    {"Echo Valley", "Long Way Home"},
    {"Fable Kids", "Night Bus"},
    {"Golden Hour Club", "Sundown"},
    {"Harbor Lights", "Tidal"},
};

// A square cover with a diagonal gradient in the record's own hue.
QByteArray coverPng(int index) {
    QImage image(96, 96, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 96, 96);
    // The twelve indexes spread evenly over the hue circle, so the covers can be told apart in the
    // pictures.
    gradient.setColorAt(0, QColor::fromHsvF(index / 12.0, 0.55, 0.95));
    // The second hue lies 0.15 further on and has to wrap, because a hue must stay within 0 to 1:
    // index 11 gives 0.917 + 0.15 = 1.067, which becomes 0.067.
    gradient.setColorAt(1, QColor::fromHsvF(std::fmod(index / 12.0 + 0.15, 1.0), 0.8, 0.45));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 4));
    painter.drawEllipse(QPointF(48, 48), 26, 26);
    // The painter must let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds the tagged library to the window handling of the base class, with helpers that count an
// item only when it is visible and lies wholly in the window.
class CollectionScreenshots : public test::PageScreenshots {
protected:
    void SetUp() override {
        PageScreenshots::SetUp();
        // Small pictures, no random order and the grid form for artists are the starting point;
        // the tests switch some of these and expect the change to show.
        for (Notifier<bool>* flag :
             {&artistsRandomizeNotifier(), &albumsRandomizeNotifier(), &artistsUseLargePictureNotifier(),
              &albumsUseLargePictureNotifier(), &playlistsUseLargePictureNotifier()})
            flag->setValue(false);
        artistsIsAscendingNotifier().setValue(true);
        albumsIsAscendingNotifier().setValue(true);
        artistsIsListViewNotifier().setValue(false);
        setLibrary(std::make_shared<Library>());
        Library& lib = library();
        // Read once and written out for each record, so the files differ only by the tags set
        // below.
        const QByteArray fixture = test::readAll(test::fixturePath(QStringLiteral("audio/tagged.flac")));
        int index = 0;
        for (const Record& record : kRecords) {
            const QString file = dir.filePath(QStringLiteral("Music/%1.flac").arg(index));
            test::writeAll(file, fixture);
            // Starts from the copy's own tags, so the fields not replaced here keep the fixture's
            // values.
            SongTags tags = TagReader::readLocalFile(file, false).tags.value_or(SongTags{});
            tags.artist = QString::fromUtf8(record.artist);
            tags.album = QString::fromUtf8(record.album);
            tags.title = QStringLiteral("Track %1").arg(index + 1);
            tags.picture = coverPng(index);
            // A failure ends SetUp at once, and the test body is then not run.
            ASSERT_TRUE(TagWriter::writeLocalFile(file, tags).ok);
            // Reads the file again, so the song carries what the reader finds in the written file
            // and not the values held in memory.
            tags = TagReader::readLocalFile(file, false).tags.value_or(SongTags{});
            auto song = std::make_shared<Song>(tags, file, Song::Options{.path = file});
            // The map and the list share one song object; the path is both the key and the song's
            // id.
            lib.songMap.insert(file, song);
            lib.songList.append(song);
            ++index;
        }
        // Set only after the last song is in, when the library is complete.
        lib.isSynced = true;
        artistAlbumManager().classify(lib.songList);
        playlistManager().reset();
        // Needs the filled song map, so it comes after the loop; the playlists created next are
        // added on top of what it loads.
        test::awaitTask(playlistManager().load(lib.songMap));
        for (const char* name : {"Road Trip", "Late Night Jazz", "周末的歌"})
            test::awaitTask(playlistManager().createPlaylist(QString::fromUtf8(name)));
        // These three songs, and the one added to the favourites below, give the counts 3 and 1 on
        // the phone's list; the other two playlists stay empty and show 0.
        test::awaitTask(playlistManager()
                            .getPlaylistByName(QStringLiteral("Road Trip"))
                            ->add(SongList{lib.songList[2], lib.songList[3], lib.songList[8]}));
        test::awaitTask(playlistManager().favorite()->add(SongList{lib.songList[4]}));
        colorManager().updateColors();
    }
    void TearDown() override {
        // The window goes first, so that no item on screen still shows the layers, index or
        // library cleared after it.
        view.reset();
        test::awaitTask(layersManager().clearAll());
        artistAlbumManager().clear();
        setLibrary(nullptr);
        localeNotifier().setValue(QStringLiteral("en"));
        // Lets the event loop run, so work queued by the clearing is done before the next test
        // starts.
        QTest::qWait(20);
    }

    // The visible items named `name` that lie inside the window.
    QList<QQuickItem*> shownItems(const QString& name) const {
        // Items are found depth first, parents before children, and the tests compare the names in
        // that order.
        QList<QQuickItem*> found;
        collect(view->window().contentItem(), name, &found);
        return found;
    }
    void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>* found) const {
        // A hidden item ends the search of its whole branch.
        if (!item->isVisible())
            return;
        const QRectF window(QPointF(0, 0), QSizeF(view->window().size()));
        // The item's rectangle is mapped to the scene, so scrolling and moving pages count. One
        // that is cut by the window's edge is left out, and so is one with neither width nor
        // height.
        if (item->objectName() == name &&
            window.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
            found->append(item);
        // Goes on even when the item itself did not fit, because a scrolled container larger than
        // the window can hold children that do.
        for (QQuickItem* child : item->childItems())
            collect(child, name, found);
    }
    QStringList shownTexts(const QString& name) const {
        QStringList texts;
        for (QQuickItem* item : shownItems(name))
            texts.append(item->property("text").toString());
        return texts;
    }
    // Every cover whole in the window shows its decoded image.
    bool coversShown() const {
        const QList<QQuickItem*> covers = shownItems(QStringLiteral("collectionCover"));
        // The check for an empty list matters: std::all_of is true for no items, so a page without
        // covers would pass.
        return !covers.isEmpty() && std::all_of(covers.begin(), covers.end(), [](QQuickItem* cover) {
            return cover->property("imageStatus").toInt() == 1 /* Image.Ready */;
        });
    }
    // The names under the covers are drawn whole or cut with an ellipsis, never past the cell.
    void expectNamesInCells() const {
        for (QQuickItem* name : shownItems(QStringLiteral("collectionName"))) {
            // Takes the smaller of the text's and the item's width: a text of 150 in an item of
            // 110 counts as 110, which must fit the parent.
            const qreal drawn = std::min(name->property("contentWidth").toReal(), name->width());
            EXPECT_LE(drawn, name->parentItem()->width()) << name->property("text").toString().toStdString();
        }
    }

    // The desktop title bar and the page header lie in the window with all their texts;
    // the grid's rows below the window are the scroll view's, not cut texts.
    void expectBarsInside() {
        test::expectInside(*view, view->find(QStringLiteral("titleBar")));
        test::expectInside(*view, view->find(QStringLiteral("collectionHeader")));
    }
};

// Walks through artists, albums and playlists in one window and then opens a narrow one. Each step
// leaves its state to the next, so switches and searches are set back where a later step needs the
// plain page.
TEST_P(CollectionScreenshots, DesktopGrids) {
    show("LandscapeView", 1280, 800);
    layersManager().switchRootLayer(QStringLiteral("artists"));
    // Covers have to exist before the checks below say anything; their pictures are decoded later,
    // which the next wait allows for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("collectionCover")).isEmpty(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return coversShown(); }, 3000)) << "the covers decode";
    // The first argument is the text expected in English, the second the one in Chinese.
    EXPECT_EQ(shownTexts(QStringLiteral("collectionTitle")), QStringList{tr("Artists", "艺术家")});
    EXPECT_EQ(shownTexts(QStringLiteral("collectionCount")), QStringList{tr("10 in total", "10 人")});
    const QStringList artists = shownTexts(QStringLiteral("collectionName"));
    // The ten artists fit whole into this window, so the number of visible names equals the total.
    EXPECT_EQ(artists.size(), 10);
    EXPECT_TRUE(artists.contains(QString::fromUtf8("周杰伦")));
    for (const char* name : {"sortDirectionSwitch", "randomizeSwitch", "pictureSizeSwitch"})
        EXPECT_EQ(shownItems(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_EQ(view->find(QStringLiteral("titleBarSearchInput"))->property("placeholderText").toString(),
              tr("Search Artists", "搜索艺术家"));
    expectNamesInCells();
    expectBarsInside();
    save(QStringLiteral("desktop_artists"));

    // Random order hides the direction switch; large pictures make fewer, larger cells.
    view->click(view->find(QStringLiteral("randomizeSwitch"))->findChild<QQuickItem*>(QStringLiteral("switchControl")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownItems(QStringLiteral("sortDirectionSwitch")).isEmpty(); }));
    // Random order goes off again, and the direction switch has to come back with it.
    view->click(view->find(QStringLiteral("randomizeSwitch"))->findChild<QQuickItem*>(QStringLiteral("switchControl")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownItems(QStringLiteral("sortDirectionSwitch")).size() == 1; }));

    layersManager().switchRootLayer(QStringLiteral("albums"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownTexts(QStringLiteral("collectionTitle")) == QStringList{tr("Albums", "专辑")}; }));
    const qreal smallWidth = shownItems(QStringLiteral("collectionCover")).value(0)->width();
    // The width of 120 separates the two sizes: small covers stay at or below it, large ones must
    // exceed it.
    EXPECT_LE(smallWidth, 120);
    view->click(
        view->find(QStringLiteral("pictureSizeSwitch"))->findChild<QQuickItem*>(QStringLiteral("switchControl")));
    // First the setting must change, then the layout; the two waits tell a missed click from a
    // grid that did not follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return albumsUseLargePictureNotifier().value(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<QQuickItem*> covers = shownItems(QStringLiteral("collectionCover"));
        return !covers.isEmpty() && covers.first()->width() > 120;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return coversShown(); }, 3000));
    // The text counts every album, whether or not its larger cell still fits in the window.
    EXPECT_EQ(shownTexts(QStringLiteral("collectionCount")), QStringList{tr("12 in total", "12 张")});
    expectNamesInCells();
    expectBarsInside();
    save(QStringLiteral("desktop_albums_large"));

    // A search narrows the grid and the count.
    QQuickItem* search = view->find(QStringLiteral("titleBarSearchInput"));
    // Sets the text directly instead of typing it. Only one of the twelve album names contains
    // these characters.
    search->setProperty("text", QString::fromUtf8("七里"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownTexts(QStringLiteral("collectionName")) == QStringList{QString::fromUtf8("七里香")}; }));
    EXPECT_EQ(shownTexts(QStringLiteral("collectionCount")), QStringList{tr("1 in total", "1 张")});
    search->setProperty("text", QString());

    // A tap on a loaded cover opens the album's page; its back button returns to the grid.
    QQuickItem* firstCover = nullptr;
    // Clearing the search refills the grid, so the first cover is looked up again on each poll,
    // and the pointer is used only once the covers are decoded.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        firstCover = shownItems(QStringLiteral("collectionCover")).value(0);
        return firstCover && coversShown();
    }));
    // Read before the click, while the name still belongs to the grid's first cell; the opened
    // page must carry the same title.
    const QString albumName = shownTexts(QStringLiteral("collectionName")).value(0);
    view->click(firstCover);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shownTexts(QStringLiteral("songListTitle")) == QStringList{albumName}; }, 3000))
        << albumName.toStdString();
    QTest::qWait(700);  // the page's opening
    save(QStringLiteral("desktop_album_opened"));
    // Closes the page through the layers manager; its title must be gone before the next root
    // layer is checked.
    layersManager().closeDetail(QStringLiteral("albums"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTexts(QStringLiteral("songListTitle")).isEmpty(); }, 3000));

    layersManager().switchRootLayer(QStringLiteral("playlists"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownTexts(QStringLiteral("collectionTitle")) == QStringList{tr("Playlists", "歌单")}; }));
    // The favourites come first under their translated name, then the playlists in the order SetUp
    // created them.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shownTexts(QStringLiteral("collectionName")) ==
               QStringList(
                   {tr("Favorites", "我喜欢的"), "Road Trip", "Late Night Jazz", QString::fromUtf8("周末的歌")});
    }));
    // Playlists have neither a direction nor a random order, so only the picture size remains in
    // the header.
    EXPECT_TRUE(shownItems(QStringLiteral("sortDirectionSwitch")).isEmpty());
    EXPECT_TRUE(shownItems(QStringLiteral("randomizeSwitch")).isEmpty());
    EXPECT_EQ(shownItems(QStringLiteral("pictureSizeSwitch")).size(), 1);
    QTest::qWait(300);  // the covers of the two filled playlists
    expectBarsInside();
    save(QStringLiteral("desktop_playlists"));

    // The narrowest desktop window: the header's texts and switches still fit.
    view.reset();
    test::awaitTask(layersManager().clearAll());
    test::forgetPictures();
    show("LandscapeView", 800, 600);
    layersManager().switchRootLayer(QStringLiteral("artists"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("collectionCover")).isEmpty(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return coversShown(); }, 3000));
    expectBarsInside();
    QQuickItem* header = view->find(QStringLiteral("collectionHeader"));
    QList<QQuickItem*> texts;
    test::collectTexts(header, &texts);
    // A text cut with an ellipsis still lies inside the window, so the check of the bars alone
    // would not notice it.
    for (QQuickItem* text : texts)
        EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
    expectNamesInCells();
    save(QStringLiteral("desktop_artists_narrow"));
}

// Runs through albums, playlists and artists in one phone window; a sheet opened on one page is
// closed before the next page is shown.
TEST_P(CollectionScreenshots, PhoneForms) {
    show("PortraitView", 400, 800);
    layersManager().switchRootLayer(QStringLiteral("albums"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("collectionCover")).isEmpty(); }));
    QTest::qWait(300);  // the page's own slide-in
    EXPECT_TRUE(QTest::qWaitFor([&] { return coversShown(); }, 3000));
    EXPECT_EQ(shownTexts(QStringLiteral("appBarTitle")), QStringList{tr("Albums", "专辑")});
    EXPECT_EQ(shownItems(QStringLiteral("appBarMenu")).size(), 1);
    // Searches the window by name; a null result means the desktop bar was not created at all.
    EXPECT_EQ(view->find(QStringLiteral("titleBar")), nullptr) << "no desktop bar on the phone";
    expectNamesInCells();
    test::expectInside(*view, shownItems(QStringLiteral("appBar")).value(0));
    save(QStringLiteral("phone_albums"));

    // The search opens in place of the title and narrows the grid.
    view->click(shownItems(QStringLiteral("searchOpen")).value(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("searchInput")).isEmpty(); }));
    shownItems(QStringLiteral("searchInput")).value(0)->setProperty("text", QStringLiteral("night"));
    // "night" matches "Night Bus" without regard to case, but not "Northern Lights".
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shownTexts(QStringLiteral("collectionName")) == QStringList{"Night Bus"}; }));
    EXPECT_TRUE(shownTexts(QStringLiteral("appBarTitle")).isEmpty());
    test::expectInside(*view, shownItems(QStringLiteral("appBar")).value(0));
    save(QStringLiteral("phone_albums_search"));
    shownItems(QStringLiteral("searchInput")).value(0)->setProperty("text", QString());
    // Names cut by the window's edge are not counted, so this asks for more than two and not for
    // all twelve.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTexts(QStringLiteral("collectionName")).size() > 2; }));

    // Albums have no list form: the sheet offers picture size, order and direction.
    view->click(shownItems(QStringLiteral("moreButton")).value(0));
    // The sheet's rows appear only while it is open, so waiting for one of them shows that the tap
    // worked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("pictureSizeRow")).isEmpty(); }));
    QTest::qWait(300);
    // Checked after the sheet has settled, since a row that is merely late would also look absent.
    EXPECT_TRUE(shownItems(QStringLiteral("viewRow")).isEmpty());
    EXPECT_EQ(shownItems(QStringLiteral("orderRow")).size(), 1);
    EXPECT_EQ(shownItems(QStringLiteral("sortDirectionRow")).size(), 1);
    save(QStringLiteral("phone_albums_sheet"));
    view->clickAt(QPointF(200, 100));  // above the sheet: it closes
    // The sheet has to finish closing before the next page is opened and searched for its own
    // items.
    QTest::qWait(300);

    // The playlists page starts with the list: names with their song counts.
    layersManager().switchRootLayer(QStringLiteral("playlists"));
    // The list form is built from tiles, not from the covers waited for on the grid pages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("collectionTile")).isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(
        shownTexts(QStringLiteral("collectionTileName")),
        QStringList({tr("Favorites", "我喜欢的"), "Road Trip", "Late Night Jazz", QString::fromUtf8("周末的歌")}));
    // In the same order as the names; one song takes the singular in English, and zero the plural.
    EXPECT_EQ(shownTexts(QStringLiteral("collectionTileSubtitle")),
              QStringList({tr("1 song", "1 首"), tr("3 songs", "3 首"), tr("0 songs", "0 首"), tr("0 songs", "0 首")}));
    test::expectInside(*view, view->root());
    save(QStringLiteral("phone_playlists"));

    // With the list on, the sheet hides the picture size.
    view->click(shownItems(QStringLiteral("moreButton")).value(0));
    // Waits for the view row, as the picture size row expected on the albums page must be missing
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("viewRow")).isEmpty(); }));
    QTest::qWait(300);
    EXPECT_TRUE(shownItems(QStringLiteral("pictureSizeRow")).isEmpty());
    view->clickAt(QPointF(200, 100));  // above the sheet: it closes
    QTest::qWait(300);

    layersManager().switchRootLayer(QStringLiteral("artists"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("collectionCover")).isEmpty(); }));
    QTest::qWait(300);  // the page's own slide-in
    EXPECT_TRUE(QTest::qWaitFor([&] { return coversShown(); }, 3000));
    EXPECT_EQ(shownTexts(QStringLiteral("appBarTitle")), QStringList{tr("Artists", "艺术家")});
    test::expectInside(*view, shownItems(QStringLiteral("appBar")).value(0));
    save(QStringLiteral("phone_artists"));

    // The artists' sheet switches to the list, which is stored.
    view->click(shownItems(QStringLiteral("moreButton")).value(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownItems(QStringLiteral("viewRow")).isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(shownItems(QStringLiteral("pictureSizeRow")).size(), 1);
    view->click(
        shownItems(QStringLiteral("viewRowSwitch")).value(0)->findChild<QQuickItem*>(QStringLiteral("switchControl")));
    // SetUp had turned the list off for artists, so a true value here can come only from this
    // click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return artistsIsListViewNotifier().value(); }));
    // The sheet is still open and must drop the row at once, without being closed and opened
    // again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownItems(QStringLiteral("pictureSizeRow")).isEmpty(); }));
    view->clickAt(QPointF(200, 100));
    QTest::qWait(300);
    // The ten rows fit the phone's height, so every artist is counted as visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownItems(QStringLiteral("collectionTile")).size() == 10; }));
    EXPECT_TRUE(shownTexts(QStringLiteral("collectionTileSubtitle")).isEmpty()) << "artists have no song count";
    // The long limit is only an upper bound; the wait ends as soon as the covers have settled, and
    // the picture is saved after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::coversSettled(view->root()); }, 20000));
    test::expectInside(*view, view->root());
    save(QStringLiteral("phone_artists_list"));
}

}  // namespace

// Runs both tests once in each language, four runs in total.
INSTANTIATE_TEST_SUITE_P(Languages, CollectionScreenshots, ::testing::Values("en", "zh"));
