// The big-picture form at 1920 x 1080 in a real window with a small tagged library: every
// panel and every detail page in English and Chinese (PNGs under <build>/screenshots), and
// the keyboard alone walking every panel and coming back to where it started. Run under
// Xvfb with the xcb platform (ctest does so), where the blur draws.

#include "audio_fixtures.h"
#include "await_task.h"
#include "fake_media_player.h"
#include "qml_test_view.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/artist_album_manager.h"
#include "collections/history.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"
#include "shell/gamepad_input_layer.h"
#include "shell/gamepad_source.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"
#include "shell/sdl_gamepad_source.h"
#include "shell/song_options.h"
#include "shell/window_values.h"
#include "views/bigpicture/big_picture_controller.h"
#include "views/bigpicture/big_picture_rules.h"

#include "scoped_value.h"

#include <SDL.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        GamepadInputLayer {
            objectName: "inputLayer"
            anchors.fill: parent
            focus: true
            Item {
                id: pages
                anchors.fill: parent
                BigPictureView { anchors.fill: parent }
            }
            OptionSheetLayer { anchors.fill: parent }
            DialogLayer { anchors.fill: parent; backdropSource: pages }
            CenterOverlayLayer { anchors.fill: parent }
        }
    })";

const char* const kArtists[] = {"Aurora Lane", "Brass & Bloom", "Cedar Hollow", "周杰伦"};
const char* const kAlbums[] = {"Northern Lights", "Midnight Trains", "Paper Boats", "七里香", "Harbour Songs"};

// One input of a journey, the same on the keyboard and on a pad: a key, or a pad button or
// stick (SDL's own codes; a stick goes to the end of its travel and back).
struct Input {
    int key;
    bool stick;
    int padCode;
    Sint16 travel = 0;
};
Input button(int key, SDL_GameControllerButton padButton) { return {key, false, padButton}; }
Input stick(int key, SDL_GameControllerAxis axis, Sint16 travel) { return {key, true, axis, travel}; }

// What a journey step leads to: the focused item (or its nearest named ancestor), the page
// of the strip and how many routes the navigator holds.
struct Step {
    Input input;
    const char* focus;
    int page;
    int depth;
};

// home -> albums -> an album -> play -> back -> artists -> an artist -> back -> leave.
const Step kJourney[] = {
    {stick(Qt::Key_Right, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX), "bigTab_1", 0, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), "bigTab_2", 0, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_3", 0, 1},
    {button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A), "bigTab_3", 3, 1},
    // Down from the tabs enters the grid on a card; the grid steps card by card.
    {stick(Qt::Key_Down, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MAX), "bigCard_albums_0", 3, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigCard_albums_1", 3, 1},
    {button(Qt::Key_Left, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "bigCard_albums_0", 3, 1},
    {button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A), "bigBackButton", 3, 2},
    {button(Qt::Key_Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN), "bigPageRow_0", 3, 2},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigShuffleButton", 3, 2},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigPlayButton", 3, 2},
    {button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A), "bigPlayButton", 3, 2},
    // Back closes the page and the card has the focus again; back again reaches its tab.
    {button(Qt::Key_Escape, SDL_CONTROLLER_BUTTON_B), "bigCard_albums_0", 3, 1},
    {button(Qt::Key_Escape, SDL_CONTROLLER_BUTTON_B), "bigTab_3", 3, 1},
    {button(Qt::Key_Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT), "bigTab_2", 3, 1},
    {button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A), "bigTab_2", 2, 1},
    {button(Qt::Key_Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN), "bigCard_artists_0", 2, 1},
    {button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A), "bigBackButton", 2, 2},
    {button(Qt::Key_Backspace, SDL_CONTROLLER_BUTTON_B), "bigCard_artists_0", 2, 1},
    {button(Qt::Key_T, SDL_CONTROLLER_BUTTON_B), "bigTab_2", 2, 1},
    // Leaving: along the tabs to the exit button, then Confirm in "Switch Mode".
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_3", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_4", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_5", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_6", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_7", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigTab_8", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "bigExitButton", 2, 1},
    {button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A), "cancelButton", 2, 1},
    {button(Qt::Key_Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "confirmButton", 2, 1},
};

class BigPictureScreens : public test::TempAppDir, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        viewModeNotifier().setValue(ViewMode::bigPicture);
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        setLibrary(std::make_shared<Library>());
        buildLibrary();
        test::services().setEngine(engine);
        test::awaitTask(engine.setPlayQueue(library().songList, 0, 2));
        colorManager().updateColors();
        colorManager().updateBigPictureRelatedColors(library().songList.at(2)->picture());
    }
    void TearDown() override {
        view.reset();
        artistAlbumManager().clear();
        history().clear();
        viewModeNotifier().setValue(ViewMode::normal);
        localeNotifier().setValue(QStringLiteral("en"));
        useCurrentSongForBg().setValue(true);
        QTest::qWait(20);
    }

    // The tagged fixtures, spread over artists, albums with their own covers and two folders.
    void buildLibrary() {
        const QDir fixtures(test::fixturePath(QStringLiteral("audio")));
        const QStringList files = fixtures.entryList(QDir::Files, QDir::Name);
        Library& lib = library();
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString path = fixtures.filePath(files.at(i));
            SongTags tags = TagReader::readLocalFile(path, false).tags.value_or(SongTags{});
            const int albumIndex = int(i % 5);
            tags.title = QStringLiteral("Song %1 (%2)").arg(i + 1).arg(files.at(i));
            tags.artist = QString::fromUtf8(kArtists[i % 4]);
            tags.album = QString::fromUtf8(kAlbums[albumIndex]);
            tags.track = int(i / 5) + 1;
            tags.year = 2000 + albumIndex;
            Song::Options options;
            options.path = path;
            auto song = std::make_shared<Song>(tags, path, options);
            song->playCount = int(files.size() - i);
            song->setPicture(coverFor(albumIndex));
            lib.songMap.insert(path, song);
            lib.songList.append(song);
        }
        lib.isSynced = true;
        for (int f = 0; f < 2; ++f) {
            auto folder = std::make_shared<Folder>(
                QStringLiteral("/music/folder%1").arg(f),
                f == 0 ? QStringLiteral("/home/me/Music/Albums") : QStringLiteral("/home/me/Music/Live Recordings"),
                false);
            folder->songs = f == 0 ? lib.songList.mid(0, 9) : lib.songList.mid(9);
            folder->isReady = true;
            lib.folderList.append(folder);
        }
        artistAlbumManager().classify(lib.songList);
        history().frequentlyList = lib.songList.mid(0, 8);
        history().recentlyList = lib.songList.mid(4, 8);
        playlistManager().reset();
        test::awaitTask(playlistManager().load(SongMap()));
        for (const char* name : {"Road Trip", "周末的歌"})
            test::awaitTask(playlistManager().createPlaylist(QString::fromUtf8(name)));
        playlistManager().playlists[1]->songs = lib.songList.mid(3, 6);
        playlistManager().favorite()->songs = lib.songList.mid(0, 4);
    }
    CoverPicturePtr coverFor(int album) {
        if (covers.contains(album))
            return covers.value(album);
        const QColor colour = QColor::fromHsl(album * 67 % 360, 150, 110);
        auto picture = CoverPicture::form(QStringLiteral("cover%1").arg(album));
        test::writeAll(picture->filePath(), test::pngOf(colour));
        picture->hasFile = true;
        picture->isLoaded = true;
        picture->averageColor = colour;
        covers.insert(album, picture);
        return picture;
    }

    bool zh() const { return QString::fromLatin1(GetParam()) == "zh"; }
    QString tr(const char* en, const char* zhText) const {
        return zh() ? QString::fromUtf8(zhText) : QString::fromLatin1(en);
    }
    void show(int width = 1920, int height = 1080) {
        view = std::make_unique<test::QmlTestView>(kWindow, width, height);
        ASSERT_TRUE(view->ok());
        view->window().requestActivate();
        QTest::qWait(100);
    }
    QQuickItem* focused() const { return view->window().activeFocusItem(); }
    // The objectName of the focused item or of its nearest named ancestor.
    QString focusName() const {
        for (QQuickItem* item = focused(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                return item->objectName();
        }
        return {};
    }
    bool focusInside(const QString& objectName) const {
        for (QQuickItem* item = focused(); item; item = item->parentItem()) {
            if (item->objectName() == objectName)
                return true;
        }
        return false;
    }
    void key(int k, int settleMs = 60) {
        QTest::keyClick(&view->window(), Qt::Key(k));
        QTest::qWait(settleMs);
    }
    void save(const QString& name) {
        test::saveScreenshot(*view, QStringLiteral("big_%1_%2").arg(name, QString::fromLatin1(GetParam())), 400);
    }
    void showPanel(int page) {
        QQuickItem* form = view->find(QStringLiteral("bigPictureForm"));
        ASSERT_TRUE(form);
        QMetaObject::invokeMethod(form, "showPage", Q_ARG(QVariant, page));
        // The strip glides there over 300 ms.
        QQuickItem* strip = view->find(QStringLiteral("bigPanelStrip"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(strip->property("contentX").toReal() - page * strip->width()) < 0.5; }, 2000));
        QTest::qWait(50);
    }

    int depth() const { return view->find(QStringLiteral("bigNavigator"))->property("depth").toInt(); }
    // Runs the journey with `give` making each input; at each step the focus, the page and
    // the routes are checked once the page in front has settled.
    void walk(const std::function<void(const Input&)>& give) {
        ScopedValue exit(BigPictureController::exitDelay, 10ms);
        ASSERT_EQ(focusName(), "bigTab_0");
        QObject* navigator = view->find(QStringLiteral("bigNavigator"));
        // The strip stays hidden under a page.
        QObject* strip = view->find(QStringLiteral("bigPanelStrip"));
        const auto page = [&] { return strip->property("currentIndex").toInt(); };
        const auto settled = [&] {
            auto* route = navigator->property("currentRoute").value<QObject*>();
            // A dialog takes keys once it has opened.
            QQuickItem* dialog = view->find(QStringLiteral("animatedDialog"));
            return (!route || route->property("isComplete").toBool()) && !view->find(QStringLiteral("heroFlyer")) &&
                   (!dialog || dialog->property("t").toDouble() == 1.0);
        };
        int n = 0;
        const SongPtr before = engine.currentSongNotifier().value();
        QString firstAlbum;
        for (const Step& step : kJourney) {
            SCOPED_TRACE(testing::Message() << "step " << n++ << " to " << step.focus);
            give(step.input);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return settled() && focusName() == QString::fromLatin1(step.focus) && page() == step.page &&
                           depth() == step.depth;
                },
                3000))
                << focusName().toStdString() << " page " << page() << " depth " << depth();
            if (QByteArray(step.focus) == "bigCard_albums_0" && firstAlbum.isEmpty())
                firstAlbum = view->find(QStringLiteral("bigCard_albums_0"))->property("name").toString();
            if (QByteArray(step.focus) == "bigPlayButton" && step.input.key == Qt::Key_Return) {
                // Play starts the album of the first card.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        const SongPtr song = engine.currentSongNotifier().value();
                        return song && song != before && song->tags.album == firstAlbum;
                    },
                    2000));
            }
            if (HasFailure())
                return;
        }
        // Confirm.
        give(button(Qt::Key_Return, SDL_CONTROLLER_BUTTON_A));
        EXPECT_TRUE(QTest::qWaitFor([] { return viewModeNotifier().value() == ViewMode::normal; }, 3000));
    }

    PlaybackEngine engine{std::make_unique<test::FakeMediaPlayer>()};
    QHash<int, CoverPicturePtr> covers;
    std::unique_ptr<test::QmlTestView> view;
};

// Every panel: the tabs in order, the panel's own texts, everything inside the window.
TEST_P(BigPictureScreens, EveryPanel) {
    show();
    const QStringList tabs{tr("Home", "主页"),
                           tr("Songs", "所有歌曲"),
                           tr("Artists", "艺术家"),
                           tr("Albums", "专辑"),
                           tr("Folders", "文件夹"),
                           tr("Most Played", "最多播放"),
                           tr("Recently Played", "最近播放"),
                           tr("Playlists", "歌单"),
                           tr("Settings", "设置")};
    for (int i = 0; i < tabs.size(); ++i) {
        QQuickItem* tab = view->find(QStringLiteral("bigTab_%1").arg(i));
        ASSERT_TRUE(tab) << i;
        EXPECT_EQ(tab->property("text").toString(), tabs.at(i));
    }
    test::expectInside(*view, view->find(QStringLiteral("bigTopRegion")));
    const char* names[] = {"home",       "songs",          "artists",   "albums",  "folders",
                           "mostPlayed", "recentlyPlayed", "playlists", "settings"};
    // What each panel must show: an item by name.
    const char* shown[] = {"bigCard_albums_0", "bigSongRow_0",        "bigCard_artists_0",
                           "bigCard_albums_4", "bigFolderRow_1",      "bigSongRow_7",
                           "bigSongRow_0",     "bigCard_playlists_2", "bigSettingsList"};
    for (int page = 0; page < kBigPageCount; ++page) {
        showPanel(page);
        QQuickItem* panel = view->find(QStringLiteral("bigPanel_%1").arg(page));
        ASSERT_TRUE(panel) << page;
        EXPECT_NEAR(panel->mapToScene({0, 0}).x(), 0, 1) << page;
        EXPECT_TRUE(view->find(QString::fromLatin1(shown[page]))) << shown[page];
        const bool options = bigPageHasOptions(page, SourceType::local);
        EXPECT_EQ(view->find(QStringLiteral("bigOptionsButton")) != nullptr, options) << page;
        save(QString::fromLatin1(names[page]));
    }
    showPanel(7);
    QQuickItem* favorites = view->find(QStringLiteral("bigCard_playlists_0"));
    ASSERT_TRUE(favorites);
    EXPECT_EQ(favorites->property("name").toString(), tr("Favorites", "我喜欢的"));
}

// The detail pages over the form, opened as a user opens them, closed with Escape: the
// four at 1920 x 1080 and, in a narrow window (one scroll, the cover above the rows), the
// album, artist and playlist pages.
TEST_P(BigPictureScreens, DetailPages) {
    struct Page {
        const char* name;
        int panel;
        const char* card;
        const char* pageObject;
    };
    const Page pages[] = {{"album", 3, "bigCard_albums_1", "bigAlbumPage"},
                          {"artist", 2, "bigCard_artists_0", "bigArtistPage"},
                          {"folder", 4, "bigFolderRow_0", "bigListPage"},
                          {"playlist", 7, "bigCard_playlists_1", "bigListPage"}};
    for (const bool narrow : {false, true}) {
        show(narrow ? 700 : 1920, narrow ? 1000 : 1080);
        for (const Page& page : pages) {
            if (narrow && QByteArray(page.name) == "folder")
                continue;
            showPanel(page.panel);
            QQuickItem* card = view->find(QString::fromLatin1(page.card));
            ASSERT_TRUE(card) << page.card;
            card->forceActiveFocus();
            // Enter opens the page at once and the zoom starts: album, folder and playlist
            // covers fly from the card to the page; artists have no shared cover.
            QTest::keyClick(&view->window(), Qt::Key_Return);
            EXPECT_EQ(view->find(QStringLiteral("heroFlyer")) != nullptr, QByteArray(page.name) != "artist")
                << page.name;
            // Enter again before the zoom has run (a double press) neither opens a second
            // page nor closes the one coming in. Once the zoom has ended an Enter would press
            // the page's back button, so this press must not wait for a frame.
            QTest::keyClick(&view->window(), Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->find(QStringLiteral("heroFlyer")); }, 2000));
            QQuickItem* opened = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return (opened = view->find(QString::fromLatin1(page.pageObject))) != nullptr; }, 2000))
                << page.name;
            QObject* navigator = view->find(QStringLiteral("bigNavigator"));
            EXPECT_EQ(navigator->property("depth").toInt(), 2) << page.name;
            // Back is taken once the page has come to rest, as a user sees it.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return navigator->property("currentRoute").value<QObject*>()->property("isComplete").toBool(); },
                2000))
                << page.name;
            EXPECT_EQ(focusName(), "bigBackButton") << page.name;
            // The rows scroll; the title and the back button stand inside the window.
            QQuickItem* title = view->find(QStringLiteral("bigPageTitle"));
            EXPECT_FALSE(title->property("text").toString().isEmpty());
            test::expectInside(*view, title);
            test::expectInside(*view, view->find(QStringLiteral("bigBackButton")));
            save(QString::fromLatin1(page.name) + (narrow ? QStringLiteral("_narrow") : QString()));
            key(Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->property("depth").toInt() == 1; }, 2000)) << page.name;
            // The page hands the flag back once its closing zoom has ended.
            EXPECT_TRUE(QTest::qWaitFor([] { return useCurrentSongForBg().value(); }, 2000)) << page.name;
            EXPECT_EQ(focused(), card) << page.name;
            if (QQuickItem* cover = test::findVisible(card, QStringLiteral("heroCover"))) {
                // The cover landed back.
                EXPECT_TRUE(QTest::qWaitFor([&] { return cover->opacity() == 1.0; }, 2000)) << page.name;
            }
        }
    }
    showPanel(2);
    view->find(QStringLiteral("bigCard_artists_0"))->forceActiveFocus();
    key(Qt::Key_Return, 800);
    QQuickItem* count = view->find(QStringLiteral("bigPageCount"));
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->property("text").toString().startsWith(tr("Local: ", "本地: ")));
}

// Keyboard only: from the Home tab into every panel and back to its tab, and along the
// tabs back to Home. Escape in a panel is the gamepad's B: it jumps to the tab strip.
TEST_P(BigPictureScreens, KeyboardWalksEveryPanel) {
    show();
    EXPECT_EQ(focusName(), "bigTab_0");
    for (int page = 0; page < kBigPageCount; ++page) {
        const QString tab = QStringLiteral("bigTab_%1").arg(page);
        ASSERT_EQ(focusName(), tab);
        key(Qt::Key_Return, 350);
        EXPECT_EQ(view->find(QStringLiteral("bigPanelStrip"))->property("currentIndex").toInt(), page);
        key(Qt::Key_Down);
        const QString panel = QStringLiteral("bigPanel_%1").arg(page);
        EXPECT_TRUE(focusInside(panel)) << page << " " << focusName().toStdString();
        QQuickItem* first = focused();
        // Lists step down and back up; card rows and grids right and back left.
        const bool cards = page == int(BigPage::home) || page == int(BigPage::artists) ||
                           page == int(BigPage::albums) || page == int(BigPage::playlists);
        key(cards ? Qt::Key_Right : Qt::Key_Down, 120);
        EXPECT_NE(focused(), first) << page;
        key(cards ? Qt::Key_Left : Qt::Key_Up, 120);
        EXPECT_EQ(focused(), first) << page;
        key(page % 2 == 0 ? Qt::Key_T : Qt::Key_Escape);
        EXPECT_EQ(focusName(), tab) << page;
        if (page + 1 < kBigPageCount)
            key(Qt::Key_Right);
    }
    for (int page = kBigPageCount - 1; page > 0; --page)
        key(Qt::Key_Left);
    EXPECT_EQ(focusName(), "bigTab_0");
    key(Qt::Key_Return, 350);
    // From the tabs, up reaches the bottom bar and down from there wraps to the tabs.
    key(Qt::Key_Up);
    EXPECT_TRUE(focusInside(QStringLiteral("bigBottomRegion")) || focusName() == "bigBottomRegion");
    key(Qt::Key_Down);
    EXPECT_EQ(focusName(), "bigTab_0");
}

// The top bar follows the window: no window buttons in full screen, no full-screen toggle
// while maximized; the blurred cover lies behind the panels only in the vivid theme.
TEST_P(BigPictureScreens, TopBarAndBackgroundFollowWindowAndTheme) {
    show();
    struct Case {
        bool fullScreen, maximized;
        bool toggle, windowButtons;
    };
    for (const Case c :
         {Case{false, false, true, true}, Case{true, false, true, false}, Case{false, true, false, true}}) {
        isFullScreenNotifier().setValue(c.fullScreen);
        isMaximizedNotifier().setValue(c.maximized);
        QTest::qWait(20);
        EXPECT_EQ(view->find(QStringLiteral("bigFullScreenButton")) != nullptr, c.toggle)
            << c.fullScreen << c.maximized;
        for (const char* name : {"bigExitButton", "bigMinimizeButton", "bigMaximizeButton", "bigCloseButton"})
            EXPECT_EQ(view->find(QString::fromLatin1(name)) != nullptr, c.windowButtons) << name;
    }
    isFullScreenNotifier().setValue(false);
    isMaximizedNotifier().setValue(false);
    EXPECT_TRUE(view->find(QStringLiteral("bigBlur")));
    mainPageThemeNotifier().setValue(ThemeType::light);
    QTest::qWait(20);
    EXPECT_FALSE(view->find(QStringLiteral("bigBlur")));
    mainPageThemeNotifier().setValue(ThemeType::vivid);
}

// The gamepad through the real form: each button press from a starting place and where
// the focus ends (B in a panel jumps to the tabs, up from the tabs to the bottom bar, down
// from there wraps to the tabs, B on a detail page closes it).
TEST_P(BigPictureScreens, GamepadRegions) {
    show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->window()));
    GamepadSource source;
    auto* layer = qobject_cast<GamepadInputLayer*>(view->find(QStringLiteral("inputLayer")));
    ASSERT_TRUE(layer);
    layer->setSource(&source);
    const auto press = [&](GamepadButton button, int settleMs = 80) {
        emit source.eventReceived(GamepadEvent::down(button));
        emit source.eventReceived(GamepadEvent::up(button));
        QTest::qWait(settleMs);
    };
    struct Step {
        GamepadButton button;
        const char* focusInside;  // the item the focus is in afterwards
    };
    using B = GamepadButton;
    const Step steps[] = {
        {B::DpadDown, "bigPanel_0"},    {B::DpadRight, "bigPanel_0"}, {B::B, "bigTab_0"},
        {B::DpadUp, "bigBottomRegion"}, {B::DpadUp, "bigPanel_0"},    {B::B, "bigTab_0"},
        {B::DpadUp, "bigBottomRegion"}, {B::B, "bigTab_0"},           {B::DpadUp, "bigBottomRegion"},
        {B::DpadDown, "bigTab_0"},      {B::B, "bigTab_0"},
    };
    for (const Step& step : steps) {
        press(step.button);
        EXPECT_TRUE(focusInside(QString::fromLatin1(step.focusInside)))
            << step.focusInside << " but " << focusName().toStdString();
    }
    // A on an album card opens its page; B closes it and the card has the focus again.
    showPanel(3);
    QQuickItem* card = view->find(QStringLiteral("bigCard_albums_0"));
    card->forceActiveFocus();
    // The page animates in and out; a loaded machine can take longer than the animation.
    const auto depth = [&] { return view->find(QStringLiteral("bigNavigator"))->property("depth").toInt(); };
    press(B::A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return depth() == 2; }, 5000)) << depth();
    QTest::qWait(900);
    press(B::B);
    EXPECT_TRUE(QTest::qWaitFor([&] { return depth() == 1 && focused() == card; }, 5000))
        << depth() << " " << focusName().toStdString();
}

// A song's options dialog closed with Escape gives the focus back to the row that opened it,
// so the next Enter opens it again.
TEST_P(BigPictureScreens, OptionsDialogGivesFocusBackToItsRow) {
    ScopedValue dialogs(Dialogs::transitionDuration, 60ms);
    show();
    showPanel(3);
    view->find(QStringLiteral("bigCard_albums_0"))->forceActiveFocus();
    key(Qt::Key_Return, 900);
    ASSERT_EQ(depth(), 2);
    QQuickItem* row = view->find(QStringLiteral("bigPageRow_1"));
    ASSERT_TRUE(row);
    row->forceActiveFocus();
    for (int round = 0; round < 2; ++round) {
        key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->find(QStringLiteral("animatedDialog")); }, 2000)) << round;
        EXPECT_NE(focused(), row);
        key(Qt::Key_Escape);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !view->find(QStringLiteral("animatedDialog")) && focused() == row; }, 2000))
            << round << " " << focusName().toStdString();
    }
    EXPECT_EQ(depth(), 2);
}

// The journey with the keyboard alone: arrows, Enter, Escape, Backspace and T.
TEST_P(BigPictureScreens, KeyboardJourney) {
    ScopedValue zoom(PageRoutes::zoomRouteDuration, 150ms);
    ScopedValue dialogs(Dialogs::transitionDuration, 60ms);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->window()));
    walk([&](const Input& input) { QTest::keyClick(&view->window(), Qt::Key(input.key)); });
}

// The journey with a pad: a virtual controller that the program's own SDL input opens, its
// buttons pressed and its left stick pushed.
TEST_P(BigPictureScreens, PadJourney) {
    ScopedValue zoom(PageRoutes::zoomRouteDuration, 150ms);
    ScopedValue dialogs(Dialogs::transitionDuration, 60ms);
    ScopedValue activePolling(SdlGamepadSource::activePollInterval, 5ms);
    ScopedValue idlePolling(SdlGamepadSource::idlePollInterval, 10ms);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->window()));
    SdlGamepadSource source;
    ASSERT_TRUE(source.start());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Journey pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.controllerCount() == 1; }, 3000));
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    auto* layer = qobject_cast<GamepadInputLayer*>(view->find(QStringLiteral("inputLayer")));
    ASSERT_TRUE(layer);
    layer->setSource(&source);

    int delivered = 0;
    QObject counting;
    QObject::connect(layer, &GamepadInputLayer::intentDelivered, &counting, [&] { ++delivered; });
    walk([&](const Input& input) {
        // SDL sees a virtual pad's state only when it is read: each press and each release is
        // read at once, so that none falls between two polls of a busy machine.
        const int before = delivered;
        if (input.stick)
            SDL_JoystickSetVirtualAxis(pad, input.padCode, input.travel);
        else
            SDL_JoystickSetVirtualButton(pad, input.padCode, 1);
        source.poll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered > before; }, 2000)) << "the layer never had the input";
        if (input.stick)
            SDL_JoystickSetVirtualAxis(pad, input.padCode, 0);
        else
            SDL_JoystickSetVirtualButton(pad, input.padCode, 0);
        source.poll();
        QTest::qWait(30);
    });
    layer->setSource(nullptr);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
}

INSTANTIATE_TEST_SUITE_P(Languages, BigPictureScreens, ::testing::Values("en", "zh"));

}  // namespace
