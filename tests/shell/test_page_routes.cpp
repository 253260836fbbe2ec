// The routes and navigation frames in a real (offscreen) window, with shortened
// transitions: detail pages slide in or show at once by the window's width, close through
// their back button or the mouse's back button, and always agree with the manager's detail
// stack; root pages stay built while another shows; the lyrics route's two lengths and the
// hiding of the routes below it; the zoom that reaches the page below; a barrier tap.

#include "await_task.h"
#include "qml_test_view.h"
#include "temp_app_dir.h"

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "settings/view_state.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace vestrel;

namespace {

using namespace std::chrono_literals;

// Length of a detail transition in these tests, in milliseconds. The mouse back button test also
// builds its wait on it, so the two stay in step when this number changes.
constexpr int kDetailMs = 150;

// Fixture for tests that check two sides against each other. layersManager() holds the stack of
// open details for each root key, and the QML navigator holds the routes drawn for them. Tests
// usually change one side, by a push through the manager or a click in the window, then read the
// other through managerStack(), depth() and routes(). The manager, the notifiers and the
// PageRoutes durations are shared by the whole process, so SetUp and TearDown bring them back to a
// known state.
class Routes : public test::TempAppDir {
protected:
    // The durations are set again before every test, so one that changes them, such as the test
    // with a 400 ms detail route, does not affect the next. The source type and the view mode are
    // global as well.
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        viewModeNotifier().setValue(ViewMode::normal);
        PageRoutes::detailRouteDuration = std::chrono::milliseconds(kDetailMs);
        PageRoutes::lyricsRouteForwardDuration = 240ms;
        PageRoutes::lyricsRouteReverseDuration = 120ms;
        PageRoutes::zoomRouteDuration = 150ms;
        PageRoutes::noSecondaryRouteDuration = 80ms;
        LayersManager::pushDetailIfNeedDelay = 10ms;
    }
    // The window goes first, so no page is left to react while the manager drops its layers.
    // clearAll() is a task and has to be awaited; the short wait afterwards lets the event loop
    // handle what was put off until later.
    void TearDown() override {
        view.reset();
        test::awaitTask(layersManager().clearAll());
        QTest::qWait(20);
    }

    // A window `width` wide showing `qml`.
    void show(int width, const QByteArray& qml = "import QtQuick\nimport Vestrel\nRootLayerStack {}\n") {
        view = std::make_unique<test::QmlTestView>(qml, width, 600);
        ASSERT_TRUE(view->ok());
    }

    // The first item of that name in the visual tree below `from`, or null.
    static QQuickItem* findIn(QQuickItem* from, const QString& name) {
        // Accepting null lets a caller search below the result of another lookup without checking
        // it first.
        if (!from)
            return nullptr;
        // Depth first: a child's own name is tried before its subtree, and its subtree before the
        // next sibling. The item `from` itself is never compared.
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = findIn(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* find(const QString& name) const { return view->find(name); }
    // Shows the root page of `key` in a window `width` wide; its navigator, or null.
    QQuickItem* openRoot(int width, const QString& key) {
        // The page is built some time after the switch, so the lookup is repeated until the
        // navigator appears. EXPECT is used because ASSERT cannot stand in a function that returns
        // a value; callers therefore assert the returned pointer themselves.
        show(width);
        layersManager().switchRootLayer(key);
        QQuickItem* nav = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (nav = navigator(key)) != nullptr; }));
        return nav;
    }
    // Navigators are found by object name, "navigator_" plus the root key, for example
    // "navigator_artists". The QML side has to keep that pattern.
    QQuickItem* navigator(const QString& rootKey) const { return find(QStringLiteral("navigator_") + rootKey); }
    // The open routes from bottom to top: the first is the root page, the last the page on top. A
    // route that is closing has already left this list, though its item may still be drawn.
    static QList<QQuickItem*> routes(QQuickItem* navigator) {
        QList<QQuickItem*> items;
        for (const QVariant& route : navigator->property("routes").toList())
            items.append(qobject_cast<QQuickItem*>(route.value<QObject*>()));
        return items;
    }
    // The root page counts too, so a navigator with one open detail has depth 2 and one with none
    // has depth 1.
    static int depth(QQuickItem* navigator) { return navigator->property("depth").toInt(); }
    static double progress(QQuickItem* route) { return route->property("progress").toDouble(); }
    static bool waitForDepth(QQuickItem* navigator, int wanted) {
        return QTest::qWaitFor([&] { return depth(navigator) == wanted; }, 3000);
    }
    // Waits until the route is fully open and nothing is left closing over the navigator.
    static bool waitUntilSettled(QQuickItem* navigator) {
        // A closing route leaves routes() at once but remains a child item until its transition
        // ends. After B is popped from root, A and B, there are two routes but three such
        // children, and the counts agree only once B is gone. The top route must also have reached
        // progress 1.
        return QTest::qWaitFor(
            [&] {
                const QList<QQuickItem*> shown = routes(navigator);
                int children = 0;
                // Only children with a `progress` property are routes; the navigator has other
                // child items, which must not be counted.
                for (QQuickItem* child : navigator->childItems())
                    children += child->property("progress").isValid() ? 1 : 0;
                return children == shown.size() && progress(shown.last()) == 1.0;
            },
            3000);
    }
    // The title shown by the page of a route (a song page or the placeholder page).
    static QString title(QQuickItem* route) {
        // The two kinds of page name their title item differently, so both names are tried. With
        // neither present the result is an empty string, and the caller's comparison fails instead
        // of a null pointer being read.
        QQuickItem* text = findIn(route, "placeholderTitle");
        if (!text)
            text = findIn(route, "songListTitle");
        return text ? text->property("text").toString() : QString();
    }
    // The back button of a route's page: the phone song page's, the desktop title bar's, or
    // the placeholder page's.
    static QQuickItem* backButton(QQuickItem* route) {
        // The order decides when a page holds several of these: the title bar's button is taken
        // only if neither of the other two names is found.
        for (const char* name : {"appBarBack", "placeholderBack"})
            if (QQuickItem* button = findIn(route, name))
                return button;
        return findIn(route, "titleBarBack");
    }
    void click(QQuickItem* item) { view->click(item); }
    // Names of the open details as the manager sees them, oldest first and without the root page.
    // The list is also empty when the manager has no root layer for the key.
    QStringList managerStack(const QString& key) const {
        QStringList names;
        if (const LayerPtr root = layersManager().rootLayer(key)) {
            for (const LayerPtr& layer : layersManager().detailStackOf(root.get()))
                names.append(layer->name());
        }
        return names;
    }
    // Pushes through the manager and never touches the navigator, so a route that appears
    // afterwards shows that the navigator followed.
    void push(const QString& key, LayerItem item) { layersManager().pushDetail(key, std::move(item)); }

    const ArtistPtr artistA = std::make_shared<Artist>(QStringLiteral("A"));
    const ArtistPtr artistB = std::make_shared<Artist>(QStringLiteral("B"));
    std::unique_ptr<test::QmlTestView> view;
};

TEST_F(Routes, InANarrowWindowTheDetailSlidesInFromTheLeftAndItsBackButtonClosesIt) {
    QQuickItem* nav = openRoot(600, "artists");
    ASSERT_TRUE(nav);
    push("artists", artistA);
    // Read without waiting: the navigator takes up the manager's push within the call itself. Only
    // the slide needs the event loop.
    ASSERT_EQ(depth(nav), 2);
    QQuickItem* route = routes(nav).last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress(route) > 0.1; }, 2000));
    // On a slow machine the polling may first see the route when it has nearly or fully arrived,
    // where pageX is 0 or close to it. The position is therefore checked only while the slide is
    // clearly under way.
    if (progress(route) < 0.9) {
        EXPECT_LT(route->property("pageX").toDouble(), 0) << "still sliding in from the left";
    }
    ASSERT_TRUE(waitUntilSettled(nav));
    EXPECT_EQ(route->property("pageX").toDouble(), 0);
    EXPECT_EQ(title(route), "A");
    EXPECT_TRUE(QTest::qWaitFor([] { return !artistsVisibleNotifier().value(); }));
    EXPECT_FALSE(routes(nav).first()->isVisible()) << "the root page under an opened page is not drawn";

    click(backButton(route));
    EXPECT_TRUE(waitForDepth(nav, 1));
    // The depth drops as soon as the close begins, while the closed route stays a child until it
    // has slid out. Two children are left then: the root route and one item that is not a route.
    // `route` must not be used after this.
    EXPECT_TRUE(QTest::qWaitFor([&] { return nav->childItems().size() == 2; }, 3000)) << "the closed route goes";
    EXPECT_TRUE(managerStack("artists").isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([] { return artistsVisibleNotifier().value(); }));
    EXPECT_TRUE(routes(nav).first()->isVisible());
}

TEST_F(Routes, InAWideWindowTheDetailShowsAtOnceOverAnInvisibleRootPage) {
    QQuickItem* nav = openRoot(800, "settings");  // exactly 800 is wide
    ASSERT_TRUE(nav);
    // In a wide window the root page's content is hidden through its opacity, so this item is
    // looked up once and watched through the whole test.
    QQuickItem* rootContent = findIn(nav, "rootPageContent");
    ASSERT_TRUE(rootContent);

    // The settings page opens About (the page's own entry; the settings page is real now).
    layersManager().openSettingsDetail(QStringLiteral("about"));
    ASSERT_TRUE(waitForDepth(nav, 2));
    QQuickItem* about = routes(nav).last();
    // No transition in a wide window: the page is drawn in place at once (the route still
    // takes its time, for the cover flight).
    EXPECT_EQ(about->property("pageX").toReal(), 0.0);
    // Checked without waiting for progress to reach 1, because a fade or a slide would show here
    // as a value between its ends.
    EXPECT_EQ(about->property("pageOpacity").toReal(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootContent->opacity() == 0; }));

    click(findIn(about, "licenseTile"));  // About opens the licences
    ASSERT_TRUE(waitForDepth(nav, 3));
    EXPECT_EQ(managerStack("settings").size(), 2);
    // About is still open but covered by the licences page, and its notifier has to report that as
    // not visible.
    EXPECT_TRUE(QTest::qWaitFor([] { return !aboutVisibleNotifier().value(); }));

    click(backButton(routes(nav).last()));
    ASSERT_TRUE(waitForDepth(nav, 2));
    // Comparing the pointers shows that the covered page was kept and not built again.
    EXPECT_EQ(routes(nav).last(), about) << "About shows again";
    EXPECT_TRUE(QTest::qWaitFor([] { return aboutVisibleNotifier().value(); }));
    // Read at once rather than polled: About still covers the root page, so the opacity must not
    // have changed when the licences page closed.
    EXPECT_EQ(rootContent->opacity(), 0);

    click(backButton(about));
    ASSERT_TRUE(waitForDepth(nav, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootContent->opacity() == 1; }));
}

// The back buttons act on the page on top, so the stack has to shrink from B to A to the bare root
// page, and the manager's list with it.
TEST_F(Routes, AfterTwoPushesEachBackButtonClosesItsOwnPage) {
    QQuickItem* nav = openRoot(600, "artists");
    ASSERT_TRUE(nav);
    push("artists", artistA);
    push("artists", artistB);
    ASSERT_TRUE(waitUntilSettled(nav));
    ASSERT_EQ(depth(nav), 3);

    click(backButton(routes(nav).last()));
    ASSERT_TRUE(waitForDepth(nav, 2));
    // The closing page has to be gone before the next click, since it would still lie over the
    // button of the page below.
    ASSERT_TRUE(waitUntilSettled(nav));
    EXPECT_EQ(title(routes(nav).last()), "A");
    EXPECT_EQ(managerStack("artists"), QStringList{"A"});

    click(backButton(routes(nav).last()));
    EXPECT_TRUE(waitForDepth(nav, 1));
    EXPECT_TRUE(managerStack("artists").isEmpty());
}

TEST_F(Routes, APopDuringThePushAndTwoQuickPushesLeaveOneStack) {
    // A longer slide than the fixture's leaves time to close the page while it is still opening.
    PageRoutes::detailRouteDuration = 400ms;
    QQuickItem* nav = openRoot(600, "artists");
    ASSERT_TRUE(nav);

    push("artists", artistA);
    QQuickItem* opening = routes(nav).last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress(opening) > 0.2; }, 2000));
    layersManager().closeDetail("artists");
    ASSERT_TRUE(waitForDepth(nav, 1));
    // The popped route has left routes() but is still closing, so its progress can be read here. A
    // close that first jumped to the fully open state would read 1.
    const double turnedAt = progress(opening);
    EXPECT_LT(turnedAt, 1.0) << "the closing starts where the opening stood";
    EXPECT_TRUE(QTest::qWaitFor([&] { return nav->childItems().size() == 2; }, 3000));

    // Both pushes happen with no turn of the event loop between them, so the second arrives before
    // the first page has moved at all.
    push("artists", artistA);
    push("artists", artistB);
    ASSERT_TRUE(waitUntilSettled(nav));
    ASSERT_EQ(depth(nav), 3);
    // Index 0 is the root page, so the details start at index 1.
    EXPECT_EQ(title(routes(nav)[1]), "A");
    EXPECT_EQ(title(routes(nav)[2]), "B");
    EXPECT_EQ(managerStack("artists"), (QStringList{"A", "B"}));
    EXPECT_TRUE(QTest::qWaitFor([] { return !artistsVisibleNotifier().value(); }));
}

TEST_F(Routes, TheMouseBackButtonClosesTheTopPageOnce) {
    QQuickItem* nav = openRoot(600, "artists");
    ASSERT_TRUE(nav);
    push("artists", artistA);
    push("artists", artistB);
    ASSERT_TRUE(waitUntilSettled(nav));

    // The click goes to the middle of the window and not to an item: the button has to work
    // wherever the pointer is.
    QTest::mouseClick(&view->window(), Qt::BackButton, {}, QPoint(300, 300));
    ASSERT_TRUE(waitForDepth(nav, 2));
    // waitForDepth() returns the moment the depth is 2 and would miss a second pop just after it.
    // Waiting 250 ms, longer than one transition of 150 ms, gives such a pop time to show.
    QTest::qWait(kDetailMs + 100);
    EXPECT_EQ(depth(nav), 2) << "the manager does not pop the navigator again";
    EXPECT_EQ(managerStack("artists"), QStringList{"A"});
}

TEST_F(Routes, ARootPageBuiltAfterItsDetailWasOpenedShowsTheDetail) {
    show(1000);
    layersManager().switchRootLayer("songs");
    // The artists page has not been shown yet, so there is no navigator to take this push; the
    // manager alone keeps the detail.
    push("artists", artistA);
    layersManager().switchRootLayer("artists");
    QQuickItem* nav = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (nav = navigator("artists")) != nullptr; }));
    // Nothing was pushed after the navigator appeared, so the second route can only come from the
    // stack the manager already held.
    EXPECT_EQ(depth(nav), 2);
    EXPECT_EQ(title(routes(nav).last()), "A");
}

TEST_F(Routes, RootPagesStayBuiltWhileAnotherShowsAndAreMadeAfreshOnlyWhenDropped) {
    show(1000);
    layersManager().switchRootLayer("artists");
    QQuickItem* artists = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (artists = find("root_artists")) != nullptr; }));
    // A QPointer turns null when its item is deleted, which tells a page that is merely hidden
    // from one that was destroyed.
    QPointer<QQuickItem> kept = artists;
    layersManager().switchRootLayer("songs");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("root_songs") && find("root_songs")->isVisible(); }));
    EXPECT_FALSE(artists->isVisible());
    layersManager().switchRootLayer("artists");
    // No waiting here: a page that stayed built is found at once, and it must be the same item.
    EXPECT_EQ(find("root_artists"), kept.data());
    EXPECT_TRUE(kept->isVisible());

    // Drops the artists page while it is the one showing. The old item has to go, and a new one
    // has to take its place without another switchRootLayer().
    layersManager().clearArtistAlbum();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept.isNull(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("root_artists") != nullptr; }));
    EXPECT_TRUE(find("root_artists")->isVisible()) << "the content area does not go blank";
}

TEST_F(Routes, TheLyricsRouteOpensInItsLongerTimeClosesInItsShorterOneAndHidesTheRoutesBelow) {
    // A bare Navigator with two routes of its own, so the lyrics route is tested without the
    // manager or any real page.
    show(1000, R"(
import QtQuick
import Vestrel
Navigator {
    id: nav
    Component { id: first; PageRoute { Rectangle { anchors.fill: parent; color: "white" } } }
    Component { id: lyrics; LyricsPageRoute { Rectangle { anchors.fill: parent; color: "black" } } }
    function openLyrics() { return push(lyrics, {}, false) }
    Component.onCompleted: push(first, {}, true)
}
)");
    QQuickItem* nav = view->root();
    QQuickItem* below = routes(nav).first();
    QVariant route;
    QElapsedTimer clock;
    clock.start();
    // The QML function returns the route it pushed inside a QVariant, which is unpacked below. The
    // call runs at once, as both sides live in the same thread.
    QMetaObject::invokeMethod(nav, "openLyrics", Q_RETURN_ARG(QVariant, route));
    auto* lyrics = qobject_cast<QQuickItem*>(route.value<QObject*>());
    ASSERT_TRUE(lyrics);
    EXPECT_TRUE(below->isVisible()) << "drawn while the page fades in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress(lyrics) == 1.0; }, 3000));
    // The opening is set to 240 ms; the limit leaves 20 ms for timer inaccuracy. The closing time
    // of 120 ms used by mistake could end below it.
    EXPECT_GE(clock.elapsed(), 220);
    EXPECT_DOUBLE_EQ(lyrics->property("pageOpacity").toDouble(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !below->isVisible(); }));

    // Both calls have to act immediately, so visibility is read directly after each one.
    QMetaObject::invokeMethod(lyrics, "revealRoutesBelow");
    EXPECT_TRUE(below->isVisible());
    QMetaObject::invokeMethod(lyrics, "concealRoutesBelow");
    EXPECT_FALSE(below->isVisible());

    // The route's item is deleted when its closing ends, so the end is seen through a QPointer and
    // `lyrics` is not used again.
    QPointer<QQuickItem> closing = lyrics;
    clock.restart();
    QMetaObject::invokeMethod(nav, "pop", Q_ARG(QVariant, false));
    // The route below must be drawn from the first moment of the closing, because the lyrics page
    // uncovers it while it goes.
    EXPECT_TRUE(below->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 3000));
    // The closing is set to 120 ms, again with 20 ms of tolerance. The upper limit is wide so that
    // a busy machine does not fail the test.
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(Routes, AZoomRouteZoomsThePageBelowAndABarrierTapClosesItsRoute) {
    show(1000, R"(
import QtQuick
import Vestrel
Navigator {
    Component { id: first; PageRoute {} }
    Component { id: zoom; ZoomPageRoute {} }
    Component {
        id: sheet
        PlainPageRoute { opaque: false; barrierColor: "#19000000"; barrierDismissible: true }
    }
    function openZoom() { return push(zoom, {}, false) }
    function openSheet() { return push(sheet, {}, false) }
    Component.onCompleted: push(first, {}, true)
}
)");
    QQuickItem* nav = view->root();
    QQuickItem* below = routes(nav).first();
    // Each route wraps its page in an item of this name, and the route above changes that item.
    // This is where the zoom of the page below can be read.
    QQuickItem* belowEffect = findIn(below, "routeBelowEffect");
    ASSERT_TRUE(belowEffect);
    QVariant zoom;
    QMetaObject::invokeMethod(nav, "openZoom", Q_RETURN_ARG(QVariant, zoom));
    auto* zoomRoute = qobject_cast<QQuickItem*>(zoom.value<QObject*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress(zoomRoute) == 1.0; }, 3000));
    EXPECT_DOUBLE_EQ(belowEffect->scale(), 1.05) << "the page below takes part in the zoom";
    EXPECT_DOUBLE_EQ(zoomRoute->property("pageScale").toDouble(), 1.0);

    QVariant sheet;
    QMetaObject::invokeMethod(nav, "openSheet", Q_RETURN_ARG(QVariant, sheet));
    auto* sheetRoute = qobject_cast<QQuickItem*>(sheet.value<QObject*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress(sheetRoute) == 1.0; }, 3000));
    // The sheet is on top now, but its `opaque: false` keeps the zoom route drawn, unlike the
    // routes under an opaque page.
    EXPECT_TRUE(zoomRoute->isVisible()) << "a route that is not opaque leaves the one below drawn";
    EXPECT_DOUBLE_EQ(findIn(zoomRoute, "routeBelowEffect")->scale(), 1.0) << "the sheet moves nothing below";
    view->click(findIn(sheetRoute, "routeBarrier"));
    // Root, zoom and sheet make a depth of 3, so the tap on the barrier has to close the sheet
    // alone.
    EXPECT_TRUE(waitForDepth(nav, 2));

    // Popping the zoom route must undo its effect on the page below, back from 1.05 to 1.0, and
    // leave that page drawn.
    QMetaObject::invokeMethod(nav, "pop", Q_ARG(QVariant, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return belowEffect->scale() == 1.0 && below->isVisible(); }, 3000));
}

// The callback runs once whether the window's next frame or the fallback comes first: a
// shown window that draws its frame, one hidden before it could draw (it never draws, so
// only the fallback runs the callback), and no window at all (the next turn of the loop).
TEST(RunAfterNextFrame, RunsTheCallbackOnceWhetherTheFrameOrTheFallbackComesFirst) {
    struct Case {
        const char* name;
        bool window;
        bool hideBeforeTheFrame;
        bool byFallback;  // ran only once the fallback delay had passed
    };
    const Case cases[] = {
        {"shown window", true, false, false},
        {"window hidden before it drew", true, true, true},
        {"no window", false, false, false},
    };
    const auto saved = nextFrameFallbackDelay;
    // Long enough that a callback run by a drawn frame is clearly earlier than one run by the
    // fallback.
    nextFrameFallbackDelay = 300ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::QmlTestView> view;
        if (c.window) {
            view = std::make_unique<test::QmlTestView>("import QtQuick\nRectangle { color: \"red\" }\n", 200, 100);
            ASSERT_TRUE(view->ok());
            // The window must be on screen first; otherwise the case with a shown window could end
            // in the fallback as well.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view->window()));
        }
        QObject context;
        int runs = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfterMs = -1;
        runAfterNextFrame(&context, [&] {
            ++runs;
            ranAfterMs = clock.elapsed();
        });
        if (c.hideBeforeTheFrame)
            view->window().hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 3000)) << "the callback never ran";
        // Waits until the fallback would have fired, so a second run is counted. It also keeps a
        // late callback from reaching the local variables after this round of the loop has ended.
        QTest::qWait(int(nextFrameFallbackDelay.count()) + 100);
        EXPECT_EQ(runs, 1) << "the frame and the fallback each ran it";
        // A timer may fire slightly early, hence the 5 ms of tolerance. The other cases must
        // finish before the delay, which shows that they did not depend on it.
        if (c.byFallback)
            EXPECT_GE(ranAfterMs, nextFrameFallbackDelay.count() - 5);
        else
            EXPECT_LT(ranAfterMs, nextFrameFallbackDelay.count()) << "it waited for the fallback";
    }
    nextFrameFallbackDelay = saved;
}

}  // namespace
