// The root pages built here (home, folders, most and recently played, a pinned playlist)
// and every detail page (album, artist, folder, playlist) with the fixture library, on the
// desktop (1280 x 800) and the phone (400 x 800), in English and Chinese. PNGs go to
// <build>/screenshots. The checks are what a user must see: the page's own texts in the
// language shown and every text inside the window.

#include "await_task.h"
#include "page_library.h"
#include "qml_test_view.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "views/frames/frame_timings.h"
#include "views/pages/home_controller.h"

#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Drives the real pages in a window and reads them back as text items. SetUp fills the
// process-wide services from the fixture library, show() opens one window per form, and a test
// then moves the global layers manager from page to page. After each move expectPage() polls until
// the wanted texts appear, waits for the slide, checks the bounds and saves a PNG. Layers outlive
// a window, so show() drops the old window and clears them before it builds the next one.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        %1 { anchors.fill: parent }
    })";

// The type replaces %1 in kWindow and the name goes into PNG names and traces. The width also
// steers the tests: 800 or more gets the desktop checks, less gets the longer wait for the slide.
struct Form {
    const char* name;
    const char* type;
    int width;
    int height;
};
const Form kForms[] = {{"desktop", "LandscapeView", 1280, 800}, {"phone", "PortraitView", 400, 800}};

// The parameter is the locale code. It sets the locale, picks the expected texts in tr() and ends
// each PNG name, so one value keeps all three in step.
class PageScreenshots : public test::TempAppDir, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        viewModeNotifier().setValue(ViewMode::normal);
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        FrameTimings::portraitSlideDuration = 40ms;
        PageRoutes::detailRouteDuration = 100ms;
        fixture = test::buildPageLibrary();
        // The covers are in the cache already, as after a first visit. (The scheduler forgets
        // the keys it loaded into the previous test's directory.)
        pictureLoadScheduler().clear();
        // Each load is awaited in turn, so the covers are done before the colours are updated and
        // before a test opens a window.
        for (const SongPtr& song : fixture.songs)
            test::awaitTask(loadPictureSafe(song->picture()));
        colorManager().updateColors();
    }
    void TearDown() override {
        // The window goes before the layers it shows, and the short wait at the end lets the event
        // loop handle what is still queued.
        view.reset();
        test::awaitTask(layersManager().clearAll());
        localeNotifier().setValue(QStringLiteral("en"));
        PageRoutes::detailRouteDuration = 500ms;
        QTest::qWait(20);
    }

    QString tr(const char* en, const char* zh) const {
        // The QByteArray makes this a comparison of contents; two char pointers would compare
        // addresses. Any parameter other than "zh" selects the English text.
        return QString::fromUtf8(QByteArray(GetParam()) == "zh" ? zh : en);
    }
    void show(const Form& form) {
        view.reset();
        test::awaitTask(layersManager().clearAll());
        view = std::make_unique<test::QmlTestView>(QString::fromLatin1(kWindow).arg(QLatin1String(form.type)).toUtf8(),
                                                   form.width, form.height);
        ASSERT_TRUE(view->ok());
    }
    // The visible texts of the window.
    QStringList texts() const {
        QList<QQuickItem*> items;
        test::collectTexts(view->root(), &items);
        QStringList result;
        for (QQuickItem* item : items)
            result.append(item->property("text").toString());
        return result;
    }
    // A wanted text must equal a whole item: "Road" is not found in "Road Trip". All are looked up
    // in one snapshot, so texts from different moments cannot add up to a match.
    bool showsAll(const QStringList& wanted) const {
        const QStringList shown = texts();
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& text) { return shown.contains(text); });
    }
    void expectPage(const Form& form, const QString& page, const QStringList& wanted) {
        // qWaitFor keeps the event loop running, so the page can load and animate between polls.
        const bool found = QTest::qWaitFor([&] { return showsAll(wanted); }, 4000);
        EXPECT_TRUE(found) << page.toStdString() << " lacks one of: " << wanted.join(" | ").toStdString()
                           << "\nshown: " << texts().join(" | ").toStdString();
        QTest::qWait(form.width < 800 ? 400 : 150);  // the phone page slides in
        // A loaded machine can take longer for the slide than its animation is long.
        (void)QTest::qWaitFor([&] { return test::textsOutside(view->root(), true).isEmpty(); }, 3000);
        test::expectInside(*view, view->root(), true);
        // The phone's home page in English, for example, is named page_phone_home_en.
        test::saveScreenshot(
            *view, QStringLiteral("page_%1_%2_%3").arg(QLatin1String(form.name), page, QLatin1String(GetParam())), 400);
    }

    test::PageLibrary fixture;
    std::unique_ptr<test::QmlTestView> view;
};

TEST_P(PageScreenshots, RootPages) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        show(form);
        // Built inside the test because the wanted texts depend on the language and on the
        // fixture's folder paths.
        struct Root {
            const char* key;
            QStringList wanted;
        };
        const Root roots[] = {
            {"home",
             {tr("Albums", "专辑"), tr("Most Played", "最多播放"), tr("Recently Played", "最近播放"),
              tr("Playlists", "歌单"), "Blue Horizons", "Morning Light", tr("Favorites", "我喜欢的"), "Road Trip"}},
            {"folders", {tr("Folders", "文件夹"), fixture.folder->path, fixture.emptyFolder->path}},
            {"frequently", {tr("Most Played", "最多播放"), "Morning Light"}},
            {"recently", {tr("Recently Played", "最近播放"), "Tin Soldier"}},
            {"_Road Trip", {"Road Trip", "雨后"}},
        };
        for (const Root& root : roots) {
            layersManager().switchRootLayer(QString::fromLatin1(root.key));
            // Underscores go first, then spaces become underscores: "_Road Trip" gives
            // "Road_Trip". The other order would give "RoadTrip".
            expectPage(form, QString::fromLatin1(root.key).remove('_').replace(' ', '_'), root.wanted);
        }
        // One search over all four rows.
        layersManager().switchRootLayer(QStringLiteral("home"));
        HomeController* home =
            HomeController::of(test::services(), layersManager().rootLayer(QStringLiteral("home")).get());
        home->setSearchText(QStringLiteral("road"));
        home->applySearch();
        expectPage(form, QStringLiteral("home_search"), {"Road Trip", "Northern Road"});
        // "Road Trip" is on the unfiltered page too, so finding it proves little. "Morning Light"
        // was there before the search, and its absence shows that the rows were filtered.
        EXPECT_FALSE(showsAll({"Morning Light"}));
        // Setting the text and applying it are separate steps; both are needed to leave the home
        // page unfiltered again.
        home->setSearchText(QString());
        home->applySearch();
        if (form.width >= 800) {
            // The folder count of the desktop header counts folders, not songs.
            layersManager().switchRootLayer(QStringLiteral("folders"));
            EXPECT_TRUE(showsAll({tr("2 in total", "2 个")})) << texts().join(" | ").toStdString();
        }
    }
}

TEST_P(PageScreenshots, DetailPages) {
    const AlbumPtr album = artistAlbumManager().albumByTitle(QStringLiteral("Night Drive"));
    const ArtistPtr artist = artistAlbumManager().artistByName(QStringLiteral("林小雨"));
    const PlaylistPtr roadTrip = playlistManager().getPlaylistByName(QStringLiteral("Road Trip"));
    // Stops here if a lookup by name came back null, before the pointers are put into the table
    // below.
    ASSERT_TRUE(album && artist && roadTrip);
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        show(form);
        // The root is the layer the detail is pushed on. The album is listed under two roots, so
        // it is opened once from albums and once from home, with the same texts expected.
        struct Detail {
            const char* page;
            QString root;
            LayerItem item;
            QStringList wanted;
        };
        const Detail details[] = {
            {"album", "albums", album, {"Night Drive", "Slow River"}},
            {"album_from_home", "home", album, {"Night Drive", "Slow River"}},
            {"artist", "artists", artist, {"林小雨", "夜空"}},
            {"folder",
             "folders",
             std::shared_ptr<const Folder>(fixture.folder),
             {fixture.folder->path, "Morning Light"}},
            {"empty_folder",
             "folders",
             std::shared_ptr<const Folder>(fixture.emptyFolder),
             {fixture.emptyFolder->path}},
            {"playlist", "playlists", roadTrip, {"Road Trip", "Old Maps"}},
        };
        for (const Detail& detail : details) {
            layersManager().switchRootLayer(detail.root);
            // The push is awaited before the texts are polled, and the matching pop below takes
            // the page off again, so each detail starts from a bare root.
            test::awaitTask(layersManager().pushDetail(detail.root, detail.item));
            expectPage(form, QString::fromLatin1(detail.page), detail.wanted);
            QString root = detail.root;
            test::awaitTask(layersManager().popDetail(root));
            // Longer than the 100 ms route duration set in SetUp, so the closing page is gone
            // before the next push.
            QTest::qWait(400);
        }
    }
}

// Two tests in two languages make four runs. Each run saves six pages in two forms, so a full pass
// writes 48 PNGs with distinct names.
INSTANTIATE_TEST_SUITE_P(Languages, PageScreenshots, ::testing::Values("en", "zh"));

}  // namespace
