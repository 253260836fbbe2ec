// Pictures of the mini player (cover with its overlay, lyrics panel, queue panel, compact
// tile) and of the About and licence pages reached through the settings root of the
// desktop and phone frames, in English and Chinese, saved under <build>/screenshots.
// Run under Xvfb with xcb.

#include "audio_fixtures.h"
#include "await_task.h"
#include "qt_printers.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "lyrics/lyrics_loader.h"
#include "playback/mpv_player.h"
#include "playback/playback_engine.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/license_registry.h"
#include "shell/window_values.h"
#include "songs/cover_picture.h"
#include "views/frames/frame_timings.h"
#include "views/mini/mini_view_controller.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// A window like the application's: show() puts a QML type name in place of %1. The two layers come
// after the pages as siblings, so they are drawn on top, and the dialog layer takes only the pages
// as its backdrop, not itself.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: ColorManager.pageBackgroundColor.value
        Item {
            id: pages
            anchors.fill: parent
            %1 { anchors.fill: parent }
        }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

// Runs each test once per language. The state it touches is global (locale, view mode, overlay,
// layers, playback), so SetUp brings it to a known start and TearDown puts it back once the view
// is gone.
class MiniScreenshots : public test::TempAppDir, public ::testing::WithParamInterface<const char*> {
protected:
    // The song opens in the real engine, which has no sound card here.
    static void SetUpTestSuite() { MpvPlayer::extraOptions = {{"ao", "null"}}; }
    void SetUp() override {
        // Comes first, so that the library and all later steps run against the temporary
        // directory.
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        setLibrary(std::make_shared<Library>());
        LicenseRegistry::registerLicenses();
        colorManager().updateColors();
    }
    void TearDown() override {
        // The view goes first; otherwise its items would still react to each global value reset
        // below.
        view.reset();
        audioHandler().justClear();
        viewModeNotifier().setValue(ViewMode::normal);
        // Stopped before the overlay is shown again, as a pending hide could otherwise switch it
        // off afterwards.
        miniOverlayHideTimer().stop();
        miniModeDisplayOverlayNotifier().setValue(true);
        test::awaitTask(layersManager().clearAll());
        localeNotifier().setValue(QStringLiteral("en"));
        colorManager().updateColors();
        // Runs the event loop briefly, so that queued calls and deferred deletions finish within
        // this test.
        QTest::qWait(20);
    }

    bool zh() const { return QString::fromLatin1(GetParam()) == "zh"; }
    // The English text is read as Latin-1 and the Chinese as UTF-8, so text outside Latin-1
    // belongs in the second argument only.
    QString tr(const char* en, const char* zhText) const {
        return zh() ? QString::fromUtf8(zhText) : QString::fromLatin1(en);
    }

    // The new view is built before the assignment destroys the old one. A test that shows several
    // frames resets the view itself, so that two never live at once.
    void show(const char* content, int width, int height) {
        view = std::make_unique<test::QmlTestView>(QString::fromLatin1(kWindow).arg(QLatin1String(content)).toUtf8(),
                                                   width, height);
        ASSERT_TRUE(view->ok());
    }
    // Sizes the root item as well as the window, so the content follows at once, then gives the
    // bindings and layout 50 ms to settle.
    void resize(int width, int height) {
        view->window().resize(width, height);
        view->root()->setSize(QSizeF(width, height));
        QTest::qWait(50);
    }
    // The language ends each name, so the two runs do not overwrite each other: "mini_cover"
    // becomes "mini_cover_zh".
    void save(const QString& name) {
        test::saveScreenshot(*view, QStringLiteral("%1_%2").arg(name, QString::fromLatin1(GetParam())), 350);
    }
    // The item is there and has not moved for a few frames (its page has slid in).
    bool settled(const char* name) const {
        // A position no item has, so the first sighting counts as a move.
        QPointF last(-1e9, -1e9);
        int still = 0;
        return QTest::qWaitFor([&] {
            // Spaces the samples, so that equal positions mean several frames at rest and not one
            // frame read repeatedly.
            QTest::qWait(30);
            QQuickItem* item = view->find(QString::fromLatin1(name));
            const QPointF at = item ? item->mapToScene(QPointF(0, 0)) : QPointF(-1e9, -1e9);
            // The first sighting gives 0 and three equal samples after it give 3, so at least four
            // samples are needed. A move or a missing item starts the count again.
            still = item && at == last ? still + 1 : 0;
            last = at;
            return still >= 3;
        });
    }
    QString textOf(const char* name) const {
        QQuickItem* item = view->find(QString::fromLatin1(name));
        // A missing item yields a text with its name, so the comparison fails readably instead of
        // dereferencing null.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // A playing song with a cover picture and word-free LRC lyrics.
    void playSong() {
        const QString file = appSupportDir() + QStringLiteral("/Music/晴天.flac");
        test::writeAll(file, test::readAll(test::fixturePath(QStringLiteral("audio/tagged.flac"))));
        // Only title, artist and album are replaced below; the other tags stay as read from the
        // copied file, or at their defaults if reading gave none.
        SongTags tags = TagReader::readLocalFile(file, false).tags.value_or(SongTags{});
        tags.title = QStringLiteral("晴天 (Sunny Day)");
        tags.artist = QStringLiteral("周杰伦");
        tags.album = QStringLiteral("叶惠美");
        song = std::make_shared<Song>(tags, file, Song::Options{.path = file});
        song->parsedLyrics =
            parseLyricsText(QStringLiteral("[00:00.00]故事的小黄花\n[00:03.00]从出生那年就飘着\n"
                                           "[00:06.00]童年的荡秋千\n[00:09.00]随记忆一直晃到现在\n"
                                           "[00:12.00]Re So So Si Do Si La\n[00:15.00]吹着前奏望着天空"),
                            std::nullopt);
        song->setPicture(CoverPicture::form(QStringLiteral("cover-of-sunny-day")));
        // The path is asked of the picture itself, so the PNG is written where the picture expects
        // its file.
        const QString coverFile = song->picture()->filePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(coverFile).path()));
        ASSERT_TRUE(
            test::writeCoverPicture(coverFile, 600, QColor(0x2E, 0x6B, 0x8F), QColor(0xE0, 0x8A, 0x4B), 200, "PNG"));
        // Set by hand once the file exists, so the cover counts as loaded with a fixed average
        // colour, without waiting for a loader.
        song->picture()->hasFile = true;
        song->picture()->isLoaded = true;
        song->picture()->averageColor = QColor(0x6F, 0x7A, 0x6E);
        SongList queue{song};
        for (const char* title : {"七里香", "Blue Bird", "稻香", "Lemon", "夜曲"}) {
            SongTags other = tags;
            other.title = QString::fromUtf8(title);
            // Each entry gets its own id (file plus title) but shares the one real audio file.
            // With the first song the queue holds six.
            queue.append(std::make_shared<Song>(other, file + title, Song::Options{.path = file}));
        }
        test::awaitTask(audioHandler().replaceQueue(queue, 0));  // opens paused
        colorManager().setCurrentCoverArtColor(QColor(0x4A, 0x5D, 0x6B));
    }

    std::unique_ptr<test::QmlTestView> view;
    SongPtr song;
};

TEST_P(MiniScreenshots, MiniPlayerWithEachBottomPanel) {
    ScopedValue<double> mainHeight(miniViewMainHeight(), 325.0);
    ScopedValue<bool> bottom(miniViewDisplayBottom(), false);
    // Only chooses the panel's content; the panel itself starts closed, so the lyrics button opens
    // it.
    miniViewDisplayLyricsNotifier().setValue(true);
    miniModeDisplayOverlayNotifier().setValue(true);
    viewModeNotifier().setValue(ViewMode::mini);
    // The controller asks for window sizes through this hook. Pointing it at resize() makes the
    // buttons change the test window, and it is in place before the view exists.
    ScopedValue<std::function<void(QSize)>> resizer(MiniViewController::resizeWindow,
                                                    [this](QSize size) { resize(size.width(), size.height()); });
    show("MiniView", 325, 325);
    playSong();
    // The overlay has to stay up, because the buttons clicked below are part of it.
    miniOverlayHideTimer().stop();
    QTest::qWait(300);  // the cover decodes on a worker

    EXPECT_EQ(textOf("miniTitle"), QStringLiteral("晴天 (Sunny Day)"));
    EXPECT_EQ(textOf("miniSubtitle"), QStringLiteral("周杰伦 - 叶惠美"));
    for (const char* button : {"miniBackToNormal", "miniMinimize", "miniClose", "miniLyricsButton", "miniQueueButton",
                               "miniDesktopLyricsButton"})
        EXPECT_TRUE(view->find(QString::fromLatin1(button))) << button;
    test::expectInside(*view, view->find("miniMainArea"));
    save(QStringLiteral("mini_cover"));

    // Opening a panel adds 300 to the height and keeps the width: 325 + 300 = 625.
    view->click(view->find("miniLyricsButton"));
    EXPECT_EQ(view->window().size(), QSize(325, 625));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("lyricsList") != nullptr; }));
    test::expectInside(*view, view->find("miniPanel"));
    save(QStringLiteral("mini_lyrics"));

    // The panel is already open with the other content, so only the content swaps and the height
    // stays 625.
    view->click(view->find("miniQueueButton"));
    EXPECT_EQ(view->window().size(), QSize(325, 625));
    EXPECT_FALSE(view->find("lyricsList"));
    ASSERT_TRUE(view->find("miniQueuePanel"));
    QList<QQuickItem*> texts;
    test::collectTexts(view->find("miniQueuePanel"), &texts);
    // Looks for a title from the middle of the queue, which shows that the rows are drawn and not
    // just an empty panel.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](QQuickItem* t) { return t->property("text").toString() == QStringLiteral("稻香"); }));
    save(QStringLiteral("mini_queue"));

    // Closing the panel, then a low window: the compact tile once the overlay hides.
    view->click(view->find("miniQueueButton"));
    EXPECT_EQ(view->window().size(), QSize(325, 325));
    resize(420, 150);
    // The hide timer was stopped above, so the overlay is hidden directly instead of by waiting.
    miniModeDisplayOverlayNotifier().setValue(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("topSongTile") != nullptr; }));
    EXPECT_FALSE(view->find("miniCover"));
    test::expectInside(*view, view->find("miniMainArea"));
    save(QStringLiteral("mini_compact"));
    miniModeDisplayOverlayNotifier().setValue(true);
}

TEST_P(MiniScreenshots, AboutAndLicencePagesOnTheDesktopAndThePhone) {
    // The shorter slide applies to the phone frame and ends with the test.
    ScopedValue<std::chrono::milliseconds> slide(FrameTimings::portraitSlideDuration, 40ms);
    for (const auto& [frame, width, height] :
         {std::tuple{"LandscapeView", 1050, 700}, std::tuple{"PortraitView", 420, 760}}) {
        SCOPED_TRACE(frame);
        // Width 420 gives "_phone" and 1050 nothing; with the language added by save() the files
        // are, for example, "about_phone_en" and "about_zh".
        const QString suffix = width < 800 ? QStringLiteral("_phone") : QString();
        show(frame, width, height);
        layersManager().switchRootLayer(QStringLiteral("settings"));
        layersManager().openSettingsDetail(QStringLiteral("about"));
        // The page has slid in.
        ASSERT_TRUE(settled("aboutContent"));
        EXPECT_EQ(textOf("appName"), tr("Vestrel", "岚汀"));
        EXPECT_EQ(textOf("appVersion"), "4.6.1");
        test::expectInside(*view, view->find("aboutContent"));
        save(QStringLiteral("about") + suffix);

        view->click(view->find("licenseTile"));
        // The phone has a single list whose rows expand, the desktop a package list beside a
        // detail list, so each form is recognised by its own list.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->find(width < 800 ? "licenseList" : "packageList") != nullptr; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->find("licenseTile") == nullptr; })) << "About stays uncovered";
        if (width >= 800) {
            auto* page = view->find("packageList");
            EXPECT_EQ(page->property("count").toInt(), 9);
            QQuickItem* detail = view->find("licenseDetail");
            ASSERT_NE(detail, nullptr);
            EXPECT_GT(detail->property("count").toInt(), 3);
            test::expectInside(*view, page);
            // A tap selects a package; the title bar's search narrows the names and selects
            // the first match.
            QObject* licenses = view->find("licensePage")->property("controller").value<QObject*>();
            // The selection is read from the page's controller, not from how a row looks.
            ASSERT_NE(licenses, nullptr);
            view->click(view->find("packageRow:SQLite"));
            EXPECT_EQ(licenses->property("selectedPackage").toString(), "SQLite");
            // The search ignores case: "KEY" leaves only QtKeychain, and the selection moves there
            // from SQLite, which no longer matches.
            view->find("titleBar")->setProperty("searchText", "KEY");
            EXPECT_EQ(page->property("count").toInt(), 1);
            EXPECT_EQ(licenses->property("selectedPackage").toString(), "QtKeychain");
            // The values above change at once, but the picture needs a moment to be redrawn.
            QTest::qWait(50);
        } else {
            QQuickItem* list = view->find("licenseList");
            EXPECT_EQ(list->property("count").toInt(), 9);
            // Searching "QT" leaves Qt and QtKeychain; the Qt row expands in place.
            view->click(view->find("searchOpen"));
            view->find("licenseSearch")->setProperty("text", "QT");
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 2; }));
            // Clicked only after the filter has left two rows, since a row's position can change
            // while the list shrinks. The object name ends in exactly "Qt", so QtKeychain's row is
            // not meant.
            view->click(view->find("licenseRow:Qt"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return view->find("licenseDetail") != nullptr; }));
        }
        save(QStringLiteral("licenses") + suffix);

        // Back: the licence page returns to About, About to the settings page.
        layersManager().closeDetail(QStringLiteral("settings"));
        // Waits for About to return before closing again, so each call closes one page. The tile
        // serves as the marker: present on About, gone on the settings page.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->find("licenseTile") != nullptr; }));
        layersManager().closeDetail(QStringLiteral("settings"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->find("licenseTile") == nullptr; }));
        // As in TearDown, the view goes before the layers are cleared, so the next frame starts
        // with no open pages and no older view beside it.
        view.reset();
        test::awaitTask(layersManager().clearAll());
    }
}

// Each value is used both as the locale and as the ending of the picture names; zh() treats
// anything but "zh" as English.
INSTANTIATE_TEST_SUITE_P(Languages, MiniScreenshots, ::testing::Values("en", "zh"));

}  // namespace
