// The layers manager without a window: what each sequence of layer operations leaves as
// the current root, the detail stacks and the page-visible flags; pinned playlists that no
// longer exist; and the background that follows what is showing.

#include "await_task.h"
#include "model_tester.h"
#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/folder.h"
#include "library/library.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vestrel;

namespace {

using namespace std::chrono_literals;

// How a layer reads in the expectations: its kind, and the name of what it shows.
QString describe(const Layer& layer) {
    // The text is the key of the enum value, then the name if there is one, then a mark for layers
    // opened from home: an album X opened there reads "singleAlbum:X@home", while the about page
    // is just "about".
    const QString kind = QString::fromLatin1(QMetaEnum::fromType<Layer::Kind>().valueToKey(int(layer.kind())));
    QString text = layer.name().isEmpty() ? kind : kind + QLatin1Char(':') + layer.name();
    if (layer.fromHome())
        text += QStringLiteral("@home");
    return text;
}

// The helpers are public: the table's steps use them.
class Layers : public test::TempAppDir {
public:
    // Most of what is set here is global and outlives a test, so each value is put back to a known
    // start before the manager is built. The playlists are loaded from an empty song map first, so
    // tests begin in the state where the playlists have been read.
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        layersHooks() = {};
        // Both delays belong to the class, not to this manager. They are kept short because the
        // tests wait for them in real time.
        LayersManager::pushDetailIfNeedDelay = 20ms;
        LayersManager::removeLayerDelay = 20ms;
        // True means that nothing covers the page, so a test that opens no detail must end with no
        // hidden pages.
        for (Notifier<bool>* flag : allFlags())
            flag->setValue(true);
        sidebarHighlightLabel().setValue(QString());
        mainPageThemeNotifier().setValue(ThemeType::vivid);
        viewModeNotifier().setValue(ViewMode::normal);
        playlistManager().reset();
        test::awaitTask(playlistManager().load(SongMap()));
        manager = std::make_unique<LayersManager>(playlistManager());
        // The tester watches a model that is a member of the manager, which is why TearDown drops
        // the tester first.
        rootsTester = test::testModel(&manager->rootLayerMap);
    }
    void TearDown() override {
        rootsTester.reset();
        manager.reset();
        // Hooks set by a test may capture the fixture or its locals, so they must not stay behind
        // for the next test.
        layersHooks() = {};
        setLibrary(nullptr);
    }

    // The order must match the names in hiddenPages, which pairs the two lists by index.
    static QList<Notifier<bool>*> allFlags() {
        return {&homeVisibleNotifier(),    &artistsVisibleNotifier(),   &albumsVisibleNotifier(),
                &foldersVisibleNotifier(), &playlistsVisibleNotifier(), &settingsVisibleNotifier(),
                &aboutVisibleNotifier()};
    }
    // The flags that are false, by root ("about" for the About flag).
    static QStringList hiddenPages() {
        static const QStringList names{"home", "artists", "albums", "folders", "playlists", "settings", "about"};
        QStringList hidden;
        const QList<Notifier<bool>*> flags = allFlags();
        for (int i = 0; i < flags.size(); ++i) {
            if (!flags[i]->value())
                hidden.append(names[i]);
        }
        return hidden;
    }
    // Lets the updates that wait for the next frame run (no window: the next event-loop turn).
    static void settle() {
        // Several turns, because work done in one turn can queue more for the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The details above one root, from the bottom up: about and then license reads {"about",
    // "license"}. A key without a root layer gives an empty list, so an empty result does not
    // prove that the root exists.
    QStringList stack(const QString& key) const {
        QStringList names;
        if (const LayerPtr root = manager->rootLayer(key)) {
            for (const LayerPtr& layer : manager->detailStackOf(root.get()))
                names.append(describe(*layer));
        }
        return names;
    }
    QStringList rootKeys() const {
        QStringList keys;
        for (const LayerPtr& layer : manager->rootLayerMap.layers())
            keys.append(layer->rootKey());
        return keys;
    }
    // Empty while no root has been switched to, which is what a current of "" in the table stands
    // for.
    QString currentKey() const { return manager->currentRootLayer ? manager->currentRootLayer->rootKey() : QString(); }

    // Returns once the whole push has finished, so steps written one after another do not overlap.
    // The test of interleaved pushes calls the manager directly for that reason.
    void push(const QString& key, LayerItem item) { test::awaitTask(manager->pushDetail(key, std::move(item))); }
    // True when a detail was closed, false when the root has none or does not exist.
    bool pop(const QString& key) {
        const QString named = key;
        return test::awaitTask(manager->popDetail(named));
    }

    // Each call makes a new object, so a test that depends on identity must keep the pointer
    // instead of asking for the same name twice.
    static ArtistPtr artist(const QString& name) { return std::make_shared<Artist>(name); }
    static AlbumPtr album(const QString& name) { return std::make_shared<Album>(name); }
    static PlaylistPtr playlist(const QString& name) { return std::make_shared<Playlist>(name); }
    static FolderPtr folder(const QString& path) { return std::make_shared<Folder>(path, path, false); }

    std::unique_ptr<LayersManager> manager;
    test::ModelTester rootsTester;
};

// ---- Layer operations ----

struct LayerCase {
    const char* name;
    // Runs on a fresh fixture. Checks that only make sense halfway, such as the result of a pop,
    // are made inside the steps; the fields below describe the end state.
    std::function<void(Layers&)> steps;
    QString current;
    // The root whose details are compared. It need not be the current one, as a push can go to a
    // root that is not showing.
    QString stackOf;
    QStringList stack;
    // The pages whose flag is false at the end, in the order of allFlags, since the lists are
    // compared with their order.
    QStringList hidden;
};

// googletest finds this by argument lookup and prints the name of a failing case instead of its
// raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class LayerOperations : public Layers, public ::testing::WithParamInterface<LayerCase> {};

// Shared by the cases and by the tests further down, so a repeated push hands over the very same
// artist.
const ArtistPtr kArtistA = std::make_shared<Artist>(QStringLiteral("A"));
const ArtistPtr kArtistB = std::make_shared<Artist>(QStringLiteral("B"));

const LayerCase kLayerCases[] = {
    {"SwitchMakesTheRootCurrent",
     [](Layers& t) { t.manager->switchRootLayer("artists"); },
     "artists",
     "artists",
     {},
     {}},
    {"PushCoversTheRoot",
     [](Layers& t) {
         t.manager->switchRootLayer("artists");
         t.push("artists", kArtistA);
     },
     "artists",
     "artists",
     {"singleArtist:A"},
     {"artists"}},
    {"PopUncoversTheRoot",
     [](Layers& t) {
         // No switch comes first: the push builds the artists root by itself but does not make it
         // current, so current stays empty in this case.
         t.push("artists", kArtistA);
         EXPECT_TRUE(t.pop("artists"));
     },
     "",
     "artists",
     {},
     {}},
    {"PopAfterTwoPushesTakesOnlyTheTop",
     [](Layers& t) {
         t.push("artists", kArtistA);
         t.push("artists", kArtistB);
         // The flag of artists stays false after this pop, because A still covers the root.
         EXPECT_TRUE(t.pop("artists"));
     },
     "",
     "artists",
     {"singleArtist:A"},
     {"artists"}},
    {"TheSecondPopClosesThePageLeftShowing",
     [](Layers& t) {
         t.push("artists", kArtistA);
         t.push("artists", kArtistB);
         EXPECT_TRUE(t.pop("artists"));
         EXPECT_TRUE(t.pop("artists"));
         // Nothing is left to close, and the pop reports that instead of failing.
         EXPECT_FALSE(t.pop("artists"));
     },
     "",
     "artists",
     {},
     {}},
    {"LicenseOverAboutHidesBoth",
     [](Layers& t) {
         t.push("settings", QStringLiteral("about"));
         // About is itself a page with a flag, so covering it hides a second page on top of
         // settings.
         t.push("settings", QStringLiteral("license"));
     },
     "",
     "settings",
     {"about", "license"},
     {"settings", "about"}},
    {"ClosingTheLicenseShowsAboutAgain",
     [](Layers& t) {
         t.push("settings", QStringLiteral("about"));
         t.push("settings", QStringLiteral("license"));
         // Only the flag of about comes back; settings is still covered by about.
         EXPECT_TRUE(t.pop("settings"));
     },
     "",
     "settings",
     {"about"},
     {"settings"}},
    {"AnyOtherSettingsItemIsTheFontPage",
     [](Layers& t) { t.push("settings", QStringLiteral("font_picker")); },
     "",
     "settings",
     {"fontPicker"},
     {"settings"}},
    {"AnUnknownKeyOpensOnSettings",
     [](Layers& t) { t.push("songs", QStringLiteral("about")); },
     "",
     "settings",
     {"about"},
     {"settings"}},
    {"HomeOpensAlbumsAndPlaylistsFromHome",
     [](Layers& t) {
         // Home takes both an album and a playlist, and they stack in the order they were pushed.
         // The @home mark keeps them apart from the same pages opened from their own roots.
         t.push("home", Layers::album("X"));
         t.push("home", Layers::playlist("P"));
     },
     "",
     "home",
     {"singleAlbum:X@home", "singlePlaylist:P@home"},
     {"home"}},
    {"AnItemOfTheWrongKindOpensNothing",
     [](Layers& t) {
         // The kind of item must suit the root: artists takes no album and home takes no artist.
         // The root stays uncovered, so no flag may change either.
         t.push("artists", Layers::album("X"));
         t.push("home", Layers::artist("A"));
     },
     "",
     "artists",
     {},
     {}},
    {"PopOfARootWithoutDetailsOrWithoutLayerIsFalse",
     [](Layers& t) {
         t.manager->switchRootLayer("songs");
         EXPECT_FALSE(t.pop("songs"));
         EXPECT_FALSE(t.pop("albums"));
         // The failed pop must not have built the albums root as a side effect.
         EXPECT_EQ(t.manager->rootLayer("albums"), nullptr);
     },
     "songs",
     "songs",
     {},
     {}},
    {"BigPictureOpensNothing",
     [](Layers& t) {
         // The same push would open a page in the normal form; here the stack stays empty and
         // folders stays visible.
         viewModeNotifier().setValue(ViewMode::bigPicture);
         t.push("folders", Layers::folder("/m"));
     },
     "",
     "folders",
     {},
     {}},
    {"ClearDataLayersKeepsOnlySettingsWithItsPages",
     [](Layers& t) {
         t.manager->switchRootLayer("settings");
         t.push("artists", kArtistA);
         t.push("home", Layers::album("X"));
         t.push("settings", QStringLiteral("about"));
         // Builds one more data root, so that the clearing has a root without details to drop as
         // well as those with some.
         t.manager->switchRootLayer("songs");
         t.manager->switchRootLayer("settings");
         t.manager->clearDataLayers();
         // The artists, home and songs roots are gone, while settings keeps its about page and
         // stays current.
         EXPECT_EQ(t.rootKeys(), QStringList{"settings"});
     },
     "settings",
     "settings",
     {"about"},
     {"settings"}},
    {"ClearArtistAlbumRecreatesTheRootShowing",
     [](Layers& t) {
         t.manager->switchRootLayer("artists");
         const LayerPtr before = t.manager->currentRootLayer;
         t.push("artists", kArtistA);
         t.push("albums", Layers::album("X"));
         t.manager->clearArtistAlbum();
         // The key is still artists, so only comparing the layers shows that the root was built
         // anew. Its detail went with the old layer.
         EXPECT_NE(t.manager->currentRootLayer, before);
         // The albums root is not rebuilt, as it was not the one showing.
         EXPECT_EQ(t.rootKeys(), QStringList{"artists"});
     },
     "artists",
     "artists",
     {},
     {}},
    {"ClearAllDropsEverything",
     [](Layers& t) {
         t.manager->switchRootLayer("settings");
         t.push("settings", QStringLiteral("about"));
         t.push("settings", QStringLiteral("license"));
         t.push("playlists", Layers::playlist("P"));
         // Besides dropping the layers this must give back the flags: settings, about and
         // playlists were hidden by the steps, and the case expects no hidden pages and no current
         // root.
         test::awaitTask(t.manager->clearAll());
         EXPECT_TRUE(t.rootKeys().isEmpty());
     },
     "",
     "settings",
     {},
     {}},
    {"RemovingAPlaylistClosesItsPageAndItsPinnedRoot",
     [](Layers& t) {
         const PlaylistPtr p = Layers::playlist("P");
         playlistManager().addPlaylist(p);
         // A pinned playlist has a root of its own, whose key is an underscore followed by the
         // name. P is therefore open twice here, as this root and as a detail of playlists, and
         // both must close.
         t.manager->switchRootLayer("_P");
         t.push("playlists", p);
         test::awaitTask(t.manager->removeLayerIfNeed(p));
         t.settle();
         EXPECT_FALSE(t.rootKeys().contains("_P"));
     },
     "songs",
     "playlists",
     {},
     {}},
    {"RemovingAPlaylistAlsoClosesItsPageUnderAnother",
     [](Layers& t) {
         const PlaylistPtr p = Layers::playlist("P");
         // P lies beneath Q, so the removal has to take a layer out of the middle of the stack,
         // not just pop the top. Q stays and still covers playlists. The case also ends on songs
         // although no root was current before.
         t.push("playlists", p);
         t.push("playlists", Layers::playlist("Q"));
         test::awaitTask(t.manager->removeLayerIfNeed(p));
     },
     "songs",
     "playlists",
     {"singlePlaylist:Q"},
     {"playlists"}},
    {"RemovingAFolderClosesItsPage",
     [](Layers& t) {
         const FolderPtr f = Layers::folder("/m");
         t.push("folders", f);
         t.manager->removeLayerIfNeed(*f);
         t.settle();
         // No page shows this folder, so the call must leave everything as it is.
         t.manager->removeLayerIfNeed(*Layers::folder("/other"));
     },
     "",
     "folders",
     {},
     {}},
    {"PushDetailIfNeedReplacesAnotherArtist",
     [](Layers& t) {
         t.push("artists", kArtistA);
         // B takes the place of A: the stack ends as B alone, where a plain push would have left A
         // beneath it.
         test::awaitTask(t.manager->pushDetailIfNeed(kArtistB));
         t.settle();
     },
     "",
     "artists",
     {"singleArtist:B"},
     {"artists"}},
    {"PushDetailIfNeedOpensAnAlbumOnAnEmptyRoot",
     [](Layers& t) {
         t.manager->switchRootLayer("albums");
         // With no detail to replace, this acts like a plain push onto the root.
         test::awaitTask(t.manager->pushDetailIfNeed(Layers::album("X")));
         t.settle();
     },
     "albums",
     "albums",
     {"singleAlbum:X"},
     {"albums"}},
};

TEST_P(LayerOperations, LeaveTheRootStackAndFlags) {
    const LayerCase& c = GetParam();
    c.steps(*this);
    // The flags and stacks may still have queued updates, so these run before anything is
    // compared.
    settle();
    EXPECT_EQ(currentKey(), c.current);
    EXPECT_EQ(stack(c.stackOf), c.stack);
    EXPECT_EQ(hiddenPages(), c.hidden);
}

// Uses the name of each case as the test's suffix, so names must be unique and made of characters
// that googletest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Table, LayerOperations, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layers, SwitchingHighlightsTheKeyAndRaisesTheVersionOnlyOnAChange) {
    manager->switchRootLayer("home");
    EXPECT_EQ(sidebarHighlightLabel().value(), "home");
    const int version = manager->layersVersionNotifier.value();
    const LayerPtr home = manager->currentRootLayer;
    manager->switchRootLayer("home");
    EXPECT_EQ(manager->layersVersionNotifier.value(), version);
    manager->switchRootLayer("songs");
    manager->switchRootLayer("home");
    EXPECT_EQ(manager->currentRootLayer, home) << "a root stays built while another shows";
    // Two changes of root, to songs and back, add two; the repeated switch to home added none.
    EXPECT_EQ(manager->layersVersionNotifier.value(), version + 2);
}

TEST_F(Layers, PushDetailIfNeedLeavesTheArtistShownAsItIs) {
    push("artists", kArtistA);
    // The layer itself is kept for comparison, because a rebuilt one would read the same in
    // stack().
    const LayerPtr shown = manager->detailLayerMap.value(manager->rootLayer("artists").get());
    test::awaitTask(manager->pushDetailIfNeed(kArtistA));
    settle();
    EXPECT_EQ(manager->detailLayerMap.value(manager->rootLayer("artists").get()), shown);
}

// A pop that starts while a push still waits for its background, and two pushes in a row,
// leave one stack that the navigator is asked to show once they are done.
TEST_F(Layers, InterleavedPushesAndPopsLeaveOneStack) {
    manager->switchRootLayer("artists");
    // Colours arrive late and in the reverse order of the requests.
    int delay = 60;
    layersHooks().computeColor = [&delay](CoverPicturePtr) -> QCoro::Task<QColor> {
        // Copied before the wait, as delay is shared and changes with the next request. The
        // requests wait 60, 40 and 20 ms, and any later one does not wait.
        const auto wait = std::chrono::milliseconds(delay);
        delay = std::max(delay - 20, 0);
        co_await QCoro::sleepFor(wait);
        co_return QColor(Qt::red);
    };
    QSignalSpy syncs(&artistsKey(), &NavigatorKey::syncRequested);
    QObject navigator;
    artistsKey().attach(&navigator);
    // None of the three is awaited before the next one starts, so they overlap while the colours
    // are still on their way.
    auto first = manager->pushDetail("artists", kArtistA);
    auto second = manager->pushDetail("artists", kArtistB);
    auto popped = manager->popDetail("artists");
    test::awaitTask(std::move(first));
    test::awaitTask(std::move(second));
    EXPECT_TRUE(test::awaitTask(std::move(popped)));
    settle();
    // The pop was asked for last, so it must take B, the later push, even though the colours came
    // in another order.
    EXPECT_EQ(stack("artists"), QStringList{"singleArtist:A"});
    EXPECT_EQ(hiddenPages(), QStringList{"artists"});
    // One request to show the stack for each of the two pushes and the pop.
    EXPECT_EQ(syncs.count(), 3);
    // The key is not part of the fixture, while the navigator is a local that ends with this test.
    artistsKey().detach(&navigator);
}

// ---- Pinned playlists that no longer exist ----

class PinnedLayers : public Layers {
protected:
    void SetUp() override {
        Layers::SetUp();
        sidebarFile = getDirPathFrom(SourceType::local) + QStringLiteral("/sidebar_item.json");
    }
    // The start page stored in the sidebar file.
    QString storedStartPage() const {
        // Read from disk at each call, so a test sees what was really saved and not the value in
        // memory. A file that can't be parsed or has no such field gives an empty string.
        return QJsonDocument::fromJson(test::readAll(sidebarFile)).object().value("default").toString();
    }
    // Start-up: the library reads the start page, the playlists are not read yet.
    void startWith(const QByteArray& startPage, const QByteArray& playlists) {
        // Both files must be in place before the library is made and the playlists are loaded,
        // since those steps read them.
        test::writeAll(sidebarFile, "{\"default\": \"" + startPage + "\"}");
        test::writeAll(getPlaylistConfigPath(SourceType::local) + "/vestrel_playlists.json", playlists);
        setLibrary(std::make_shared<Library>());
        // Undoes the load from SetUp, so the playlists count as unread until the test loads them
        // itself.
        playlistManager().reset();
        manager->switchRootLayer(sidebarDefaultItemNotifier().value());
    }
    QString sidebarFile;
};

TEST_F(PinnedLayers, AStartPageNamingAMissingPlaylistFallsBackToSongsOnceThePlaylistsAreRead) {
    startWith("_Gone", "[\"Kept\"]");
    EXPECT_EQ(currentKey(), "_Gone") << "nothing is known before the playlists are read";
    // The test does nothing but load: the manager has to notice by itself that the playlist behind
    // its current root is missing.
    test::awaitTask(playlistManager().load(SongMap()));
    EXPECT_EQ(currentKey(), "songs");
    EXPECT_EQ(sidebarHighlightLabel().value(), "songs");
    EXPECT_FALSE(rootKeys().contains("_Gone"));
    // The start page is repaired in memory and on disk; otherwise the next start would run into
    // the same missing playlist.
    EXPECT_EQ(sidebarDefaultItemNotifier().value(), "songs");
    EXPECT_EQ(storedStartPage(), "songs");
}

TEST_F(PinnedLayers, AStartPageNamingAnExistingPlaylistShowsIt) {
    startWith("_Kept", "[\"Kept\"]");
    test::awaitTask(playlistManager().load(SongMap()));
    ASSERT_EQ(currentKey(), "_Kept");
    // The root was built before the playlists were read, so it must have been given its playlist
    // afterwards.
    EXPECT_EQ(manager->currentRootLayer->playlist(), playlistManager().getPlaylistByName("Kept"));
    EXPECT_EQ(storedStartPage(), "_Kept");
}

TEST_F(PinnedLayers, AMissingPlaylistAtRunTimeShowsSongsAndRepairsTheStartPage) {
    startWith("_Gone", "[]");
    test::awaitTask(playlistManager().load(SongMap()));
    // The load above has already moved the start page to songs, so the stale value is put back to
    // be repaired a second time.
    sidebarDefaultItemNotifier().setValue("_Gone");  // as an old file could still say
    manager->switchRootLayer("home");
    // The playlists are read by now, so the missing one is known at once and no load is needed to
    // fall back to songs.
    manager->switchRootLayer("_Gone");
    EXPECT_EQ(currentKey(), "songs");
    EXPECT_EQ(storedStartPage(), "songs");
}

TEST_F(PinnedLayers, APinnedPlaylistDeletedWhileShowingGivesWayToSongs) {
    startWith("_Doomed", "[\"Doomed\"]");
    test::awaitTask(playlistManager().load(SongMap()));
    ASSERT_EQ(currentKey(), "_Doomed");
    // Deleted through the playlist manager alone, with no call to the layers manager, which must
    // follow the change.
    test::awaitTask(playlistManager().deletePlaylist(playlistManager().getPlaylistByName("Doomed")));
    EXPECT_EQ(currentKey(), "songs");
    EXPECT_EQ(storedStartPage(), "songs");
}

TEST_F(PinnedLayers, APinnedRootFollowsItsPlaylistWhenThePlaylistsAreRebuilt) {
    startWith("home", "[\"Kept\"]");
    test::awaitTask(playlistManager().load(SongMap()));
    manager->switchRootLayer("_Kept");
    const LayerPtr pinned = manager->currentRootLayer;
    // Reading the playlists again makes new records, so a root that kept its old pointer would
    // show a playlist the manager no longer holds.
    playlistManager().reset();
    test::awaitTask(playlistManager().load(SongMap()));
    EXPECT_EQ(manager->currentRootLayer, pinned) << "the page stays";
    EXPECT_EQ(pinned->playlist(), playlistManager().getPlaylistByName("Kept")) << "bound to the new record";
}

// ---- Background ----

class Background : public Layers {
protected:
    void SetUp() override {
        Layers::SetUp();
        // The colour tells which picture it was computed for: blue for a key that starts with
        // /album, green for any other picture, grey for none. It is ready at once, so no image has
        // to be read.
        layersHooks().computeColor = [](CoverPicturePtr picture) -> QCoro::Task<QColor> {
            co_return picture ? QColor(picture->key.startsWith("/album") ? Qt::blue : Qt::green)
                              : QColor::fromRgba(CoverPicture::kGrey);
        };
        layersHooks().currentSongPicture = [this] { return playing ? playing->picture() : nullptr; };
        // Keeps each request instead of painting, so the length of shown counts how often the
        // background was set.
        layersHooks().setPageBackground = [this](const CoverPicturePtr& picture, const QColor& color, bool recolor) {
            shown.append({picture, color, recolor});
        };
        auto current = std::make_shared<Library>();
        // Two songs, so that removing the first one changes the picture of the songs root and
        // still leaves one to show.
        current->songList = {song("/lib/first.mp3"), song("/lib/second.mp3")};
        setLibrary(current);
    }
    static SongPtr song(const QString& path) {
        return std::make_shared<Song>(SongTags{}, path, Song::Options{.path = path});
    }
    // Lets the background runs started without waiting finish.
    void settleBackground() { QTest::qWait(10); }

    struct Shown {
        CoverPicturePtr picture;
        QColor color;
        bool recolor;
    };
    QList<Shown> shown;
    // Null while nothing plays; the hook for the current song then gives no picture.
    SongPtr playing;
};

TEST_F(Background, FollowsTheRootAndTheDetailOnTop) {
    manager->switchRootLayer("songs");
    settleBackground();
    // Must hold before shown.last() is used, which needs a list that is not empty.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().picture, library().songList.first()->picture());
    EXPECT_EQ(shown.last().color, QColor(Qt::green));
    EXPECT_TRUE(shown.last().recolor);
    EXPECT_EQ(manager->backgroundVersionNotifier.value(), 1);

    // Set before the switch, as the albums root takes its picture from the current song at that
    // moment.
    playing = song("/now/playing.mp3");
    manager->switchRootLayer("albums");
    settleBackground();
    EXPECT_EQ(shown.last().picture, playing->picture()) << "the albums root shows the current song's picture";

    AlbumPtr x = album("X");
    // The path starts with /album so that the hook gives blue, which sets this page apart from the
    // green ones around it.
    x->songs = {song("/album/x1.mp3")};
    push("albums", x);
    EXPECT_EQ(shown.last().picture, x->picture());
    EXPECT_EQ(shown.last().color, QColor(Qt::blue));
    const LayerPtr detail = manager->detailLayerMap.value(manager->currentRootLayer.get());
    EXPECT_EQ(detail->info()->picture(), x->picture());
    EXPECT_EQ(detail->info()->color(), QColor(Qt::blue));
    EXPECT_EQ(manager->currentRootLayer->info()->picture(), playing->picture()) << "the layer under it is updated too";

    pop("albums");
    EXPECT_EQ(shown.last().picture, playing->picture());
    // One step each for the songs root, the albums root, the push and the pop.
    EXPECT_EQ(manager->backgroundVersionNotifier.value(), 4);
}

TEST_F(Background, ALayerInfoChangesOnlyWithItsPictureOrColour) {
    manager->switchRootLayer("songs");
    settleBackground();
    LayerInfo* info = manager->currentRootLayer->info();
    const int version = info->infoVersionNotifier.value();
    // Nothing has changed since the switch, so the version must stay, and whatever listens to it
    // is not woken for nothing.
    test::awaitTask(manager->updateBackground());
    EXPECT_EQ(info->infoVersionNotifier.value(), version);
    // The second song moves up. Its picture is another one but its colour is green as before, so
    // the picture alone must raise the version.
    library().songList.removeFirst();
    test::awaitTask(manager->updateBackground());
    EXPECT_EQ(info->infoVersionNotifier.value(), version + 1);
    EXPECT_EQ(info->picture(), library().songList.first()->picture());
}

TEST_F(Background, SwitchingToTheCurrentRootDoesNotRecompute) {
    manager->switchRootLayer("songs");
    settleBackground();
    manager->switchRootLayer("songs");
    settleBackground();
    // A second run would have added an entry even with the same picture and colour.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(Background, OtherThemesSetTheBackgroundWithoutRecolouring) {
    mainPageThemeNotifier().setValue(ThemeType::light);
    manager->switchRootLayer("songs");
    settleBackground();
    ASSERT_EQ(shown.size(), 1);
    // The picture is still set under the light theme, but without the recolour flag, and the
    // background version stays at 0. The colour is worked out and kept in the layer's info all the
    // same.
    EXPECT_FALSE(shown.last().recolor);
    EXPECT_EQ(manager->backgroundVersionNotifier.value(), 0);
    EXPECT_EQ(manager->currentRootLayer->info()->color(), QColor(Qt::green));
}

TEST_F(Background, NothingChangesInTheBigPictureForm) {
    manager->switchRootLayer("songs");
    settleBackground();
    viewModeNotifier().setValue(ViewMode::bigPicture);
    // Makes the picture of the songs root differ, so an update that was not held back would have
    // something new to set.
    library().songList.removeFirst();
    test::awaitTask(manager->updateBackground());
    EXPECT_EQ(shown.size(), 1);
}

// ---- Routes and frames ----

TEST(PageRouteRules, NarrowBelow800AndTheTopOffset) {
    // The limit itself is not too narrow: 799.5 is, 800 is not.
    EXPECT_TRUE(PageRoutes::isTooNarrow(799.5));
    EXPECT_FALSE(PageRoutes::isTooNarrow(800));
    // The expected values are the argument less 20, but not below zero: 44 gives 24, while 20 and
    // 12 both give 0.
    EXPECT_EQ(PageRoutes::getTopOffset(12), 0);
    EXPECT_EQ(PageRoutes::getTopOffset(20), 0);
    EXPECT_EQ(PageRoutes::getTopOffset(44), 24);
}

}  // namespace
