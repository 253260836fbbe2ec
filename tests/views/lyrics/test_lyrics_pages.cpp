// The lyrics pages: their rules (compact form, desktop measures, font-size steps, the
// offset and weight texts), the drag that closes the phone page, the song's lyric offset
// stored once per press, and in a real window (offscreen) the page opened over the forms
// and closed again, the desktop chrome hiding and coming back, and the phone page pulled
// down.

#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "test_services.h"

#include "settings/view_settings.h"
#include "settings/view_state.h"
#include "shell/option_menu.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "views/lyrics/lyrics_page_controller.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

TEST(LyricsPageRules, CompactFormAndDesktopMeasures) {
    struct Compact {
        double w, h;
        bool compact;
    };
    // At a width of 800 the form switches between heights 1079 and 1080, so the last two cases pin
    // the boundary to a single pixel. A window wider than it is tall, such as 700x600, counts as
    // compact, and a tall 400x800 one does not.
    for (const Compact c :
         {Compact{700, 600, true}, Compact{400, 800, false}, Compact{800, 1080, false}, Compact{800, 1079, true}}) {
        EXPECT_EQ(isCompactLyricsPage(c.w, c.h), c.compact) << c.w << "x" << c.h;
    }

    struct Case {
        double w, hc, cover;
        bool large;
        double buttonsX;
    };
    // The expected covers fit the smaller of 0.3 of the width and 0.6 of the height: 1280x800
    // gives min(384, 480) = 384, while 1280x599 gives min(384, 359.4) = 359.4. Height 600 is the
    // first that counts as large. The buttons' centre sits at 0.975 of the width, so 900 gives
    // 877.5 whatever the height.
    for (const Case c : {Case{1280, 800, 384, true, 1248}, Case{1280, 599, 359.4, false, 1248},
                         Case{1280, 600, 360, true, 1248}, Case{900, 1200, 270, true, 877.5}}) {
        SCOPED_TRACE(c.hc);
        const LandscapeLyricsMeasures m = landscapeLyricsMeasures(c.w, c.hc);
        // Products such as 0.6 * 599 have no exact binary form, so the measures are compared with
        // the few-ULP tolerance of DOUBLE_EQ instead of plain equality.
        EXPECT_DOUBLE_EQ(m.coverSize, c.cover);
        EXPECT_EQ(m.large, c.large);
        EXPECT_DOUBLE_EQ(m.buttonsCenterX, c.buttonsX);
    }
}

TEST(LyricsPageRules, FontStepsTextsAndWeights) {
    EXPECT_EQ(increasedFontSizeOffset(0), 2);
    EXPECT_EQ(increasedFontSizeOffset(40), 42);
    struct Step {
        double from;
        std::optional<double> to;
    };
    // A step down takes 2 and must not land below -4. From -2 it reaches -4 exactly, but from -3
    // it would reach -5, so there is no step at all rather than a shortened one to -4.
    for (const Step s : {Step{0, -2.0}, Step{-2, -4.0}, Step{-4, std::nullopt}, Step{-3, std::nullopt}}) {
        EXPECT_EQ(decreasedFontSizeOffset(s.from), s.to) << s.from;
    }

    struct Text {
        double value;
        const char* text;
    };
    // Whole numbers keep one decimal ("2.0"), and other values get just the digits needed to name
    // them, so 0.1 shows no binary rounding tail and -1.25 keeps both its decimals.
    for (const Text t : {Text{2, "2.0"}, Text{-4, "-4.0"}, Text{0, "0.0"}, Text{0.1, "0.1"}, Text{-1.25, "-1.25"}}) {
        EXPECT_EQ(shortestDecimal(t.value), QString::fromLatin1(t.text));
    }
    struct Offset {
        int ms;
        const char* text;
    };
    // Milliseconds become seconds with one decimal: 2500 gives "2.5 s". The -100 case guards the
    // sign, which would be lost if the whole seconds (0) and the tenths were formatted separately.
    for (const Offset o : {Offset{0, "0.0 s"}, Offset{100, "0.1 s"}, Offset{-1200, "-1.2 s"}, Offset{2500, "2.5 s"},
                           Offset{-100, "-0.1 s"}}) {
        EXPECT_EQ(lyricsOffsetText(o.ms), QString::fromLatin1(o.text));
    }

    struct Weight {
        double position;
        int weight;
    };
    // The position is rounded to the nearest step, held within 0 to 8, and mapped to (step + 1) *
    // 100. So 3.4 becomes 3 and gives 400, while -1 and 12 end at the limits 100 and 900.
    for (const Weight w :
         {Weight{0, 100}, Weight{8, 900}, Weight{6, 700}, Weight{3.4, 400}, Weight{-1, 100}, Weight{12, 900}}) {
        EXPECT_EQ(fontWeightForPosition(w.position), w.weight) << w.position;
    }
    // The inverse mapping: 700 / 100 - 1 = 6, which the table above turns back into 700.
    EXPECT_EQ(positionForFontWeight(700), 6);
    EXPECT_EQ(positionForFontWeight(100), 0);
    EXPECT_EQ(positionForFontWeight(900), 8);
}

// Drives the drag object directly, without a window. The member order matters: the shortened
// delays are in place before the drag is constructed and outlive it, and the spies come last
// because they connect to it.
class LyricsPageDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The enabling delay runs from pageBuilt(), and drags are ignored until it has passed.
        // Waiting here lets each test start with a drag that is accepted; if the wait fails, the
        // test body is not run.
        drag.pageBuilt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drag.dragEnabled(); }, 2000));
    }
    ScopedValue<std::chrono::milliseconds> fastEnable{LyricsPageDrag::enableDelay, 10ms};
    ScopedValue<std::chrono::milliseconds> fastSettle{LyricsPageDrag::settleDelay, 30ms};
    LyricsPageDrag drag;
    QSignalSpy reveals{&drag, &LyricsPageDrag::revealRoutesBelow};
    QSignalSpy conceals{&drag, &LyricsPageDrag::concealRoutesBelow};
    QSignalSpy closes{&drag, &LyricsPageDrag::closeRequested};
};

TEST_F(LyricsPageDragTest, ReleaseClosesBeyondAThirdOrOnAFastFlickElseSlidesBack) {
    struct Case {
        double moved, velocity;
        bool closes;
    };
    // With a height of 900 a third is 300, and both limits are exclusive: 300 stays and 301
    // closes, velocity 500 stays and 501 closes even after only 40 pixels. The -200 case is an
    // upward pull, which leaves the offset at 0.
    for (const Case c :
         {Case{300, 0, false}, Case{301, 0, true}, Case{40, 501, true}, Case{40, 500, false}, Case{-200, 0, false}}) {
        SCOPED_TRACE(c.moved);
        // Only the close requests are counted per case. The reveals are left to add up over the
        // whole loop for the total at the end.
        closes.clear();
        drag.dragStarted();
        drag.dragUpdated(c.moved, 900);
        EXPECT_DOUBLE_EQ(drag.dragOffset(), std::max(0.0, c.moved));
        // While the finger moves, the page has to follow it without animation. A duration is set
        // only for the slide back after the release.
        EXPECT_EQ(drag.offsetAnimationMs(), 0);
        drag.dragEnded(c.velocity, 900);
        EXPECT_EQ(closes.size(), c.closes ? 1 : 0);
        if (!c.closes) {
            EXPECT_EQ(drag.dragOffset(), 0);
            EXPECT_EQ(drag.offsetAnimationMs(), LyricsPageDrag::kReturnMs);
        }
        drag.dragCancelled();  // the next case starts at rest
    }
    // One reveal for each of the five drags, the upward one included: the routes below are shown
    // when a drag starts, before its direction or outcome is known.
    EXPECT_EQ(reveals.size(), 5);
}

TEST_F(LyricsPageDragTest, OffsetStaysWithinTheWindowAndTheRoutesBelowHideAfterTheReturn) {
    drag.dragStarted();
    drag.dragUpdated(500, 900);
    // dragUpdated() takes the movement since the last call, not a position. 500 + 700 = 1200 is
    // held at the window height of 900, and the following -2000 is held at 0.
    drag.dragUpdated(700, 900);
    EXPECT_EQ(drag.dragOffset(), 900);
    drag.dragUpdated(-2000, 900);
    EXPECT_EQ(drag.dragOffset(), 0);
    drag.dragEnded(0, 900);
    // The routes below may not be hidden at the moment of release, since the page is still sliding
    // back over them. The signal comes after settleDelay, and wait() runs the event loop so that
    // it can.
    EXPECT_EQ(conceals.size(), 0);
    EXPECT_TRUE(conceals.wait(1000));

    // A new drag before the return has settled keeps the routes below shown.
    drag.dragStarted();
    drag.dragUpdated(50, 900);
    drag.dragCancelled();
    drag.dragStarted();
    // 80 ms is well past the 30 ms settle delay, so a conceal still pending from the cancelled
    // drag would have arrived by now. The count stays at the one from the first part.
    QTest::qWait(80);
    EXPECT_EQ(conceals.size(), 1);
}

TEST(LyricsPageDragBeforeEnabled, TakesNoDragsInItsFirstMoments) {
    // With a delay of a minute the drag cannot become enabled during the test. The fixture above
    // is not used because it shortens this delay and waits for it.
    ScopedValue<std::chrono::milliseconds> slowEnable{LyricsPageDrag::enableDelay, 60000ms};
    LyricsPageDrag drag;
    QSignalSpy reveals(&drag, &LyricsPageDrag::revealRoutesBelow);
    QSignalSpy closes(&drag, &LyricsPageDrag::closeRequested);
    drag.pageBuilt();
    drag.dragStarted();
    // 800 of 900 pixels and a velocity of 2000 would each be enough to close the page, so silence
    // here shows that the whole gesture was dropped, from its start to its release.
    drag.dragUpdated(800, 900);
    drag.dragEnded(2000, 900);
    EXPECT_EQ(drag.dragOffset(), 0);
    EXPECT_TRUE(reveals.isEmpty());
    EXPECT_TRUE(closes.isEmpty());
}

class LyricsPageActionsTest : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        song = addSong(QStringLiteral("duet"));
        PlaybackEngineTestAccess::setCurrentSong(*engine, song);
        actions.setEngine(engine.get());
    }
    // The font size offset and weight are shared by the whole process, not owned by the actions
    // object, so they are put back to 0 and 700 or the next test would start from this one's
    // values.
    void TearDown() override {
        lyricsFontSizeOffsetNotifier().setValue(0.0);
        lyricsFontWeightNotifier().setValue(700);
        PlaybackFixture::TearDown();
    }
    LyricsPageActions actions{test::services()};
    SongPtr song;
};

// A press moves the offset by 100 ms in the given direction and marks the actions busy until the
// value is stored. The second press arrives while busy and is dropped, which is why the offset is
// 100 and not 200.
TEST_F(LyricsPageActionsTest, AnOffsetPressCountsOnceUntilItIsStored) {
    actions.changeLyricsOffset(1);
    actions.changeLyricsOffset(1);
    EXPECT_EQ(song->lyricsTimeOffset, 100);
    ASSERT_TRUE(waitUntil([&] { return !actions.offsetBusy(); }));
    EXPECT_EQ(actions.offsetText(), QStringLiteral("0.1 s"));
    // Each press has to wait for the one before it to be stored, or it would be dropped: 100 goes
    // to 0, then to -100.
    actions.changeLyricsOffset(-1);
    ASSERT_TRUE(waitUntil([&] { return !actions.offsetBusy(); }));
    actions.changeLyricsOffset(-1);
    EXPECT_EQ(song->lyricsTimeOffset, -100);
    ASSERT_TRUE(waitUntil([&] { return !actions.offsetBusy(); }));

    // Without a song nothing changes and no sheet opens.
    PlaybackEngineTestAccess::setCurrentSong(*engine, nullptr);
    EXPECT_FALSE(actions.hasSong());
    actions.changeLyricsOffset(1);
    actions.openAdjustSheet();
    EXPECT_EQ(OptionSheets::instance().current(), nullptr);
    // The text falls back to zero although the song that was current still carries -100, so it
    // follows the current song and not the last offset shown.
    EXPECT_EQ(actions.offsetText(), QStringLiteral("0.0 s"));
}

// The steps are static and write the shared values, while the texts and positions are read through
// the actions object, so this also shows that the object keeps no copy of its own. It relies on
// the offset starting at 0.
TEST_F(LyricsPageActionsTest, FontStepsAndWeightChangeTheSharedValues) {
    LyricsPageActions::decreaseFontSize();
    LyricsPageActions::decreaseFontSize();
    // The third step down has no effect: 0, -2, -4, then held at -4. Five steps up from there give
    // 6.
    LyricsPageActions::decreaseFontSize();
    EXPECT_EQ(lyricsFontSizeOffsetNotifier().value(), -4);
    EXPECT_EQ(actions.fontSizeText(), QStringLiteral("-4.0"));
    for (int i = 0; i < 5; ++i)
        LyricsPageActions::increaseFontSize();
    EXPECT_EQ(lyricsFontSizeOffsetNotifier().value(), 6);
    LyricsPageActions::setFontWeightPosition(0);
    EXPECT_EQ(lyricsFontWeightNotifier().value(), 100);
    EXPECT_EQ(actions.fontWeightPosition(), 0);
}

// ----- In a real window -----

const QByteArray kHostWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        Rectangle {
            objectName: "forms"
            anchors.fill: parent
            color: "#FF335577"
            visible: !host.coversBelow
        }
        LyricsPageHost {
            id: host
            objectName: "host"
            anchors.fill: parent
        }
        OptionSheetLayer { anchors.fill: parent }
    })";

// As in the program's window: Escape (and a controller's Back) that no control took asks
// the input layer around the pages to close the lyrics page.
const QByteArray kKeyedHostWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        GamepadInputLayer {
            anchors.fill: parent
            focus: true
            onPopRouteRequested: if (host.lyricsLayer) host.lyricsLayer.close()
            LyricsPageHost {
                id: host
                objectName: "host"
                anchors.fill: parent
            }
        }
    })";

// Opens the real page through the route singleton and the host item in a QML window. The helpers
// take the view from the test, because each test picks its own size and window source.
class LyricsPageWindow : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        // The transport controls on the pages drive this engine.
        test::services().setEngine(*engine);
        song = addSong(QStringLiteral("duet"));
        PlaybackEngineTestAccess::setCurrentSong(*engine, song);
    }
    void TearDown() override {
        // The hooks are global, so they are emptied here, before the base fixture is torn down,
        // and nothing installed during one test reaches the next.
        songScreenHooks() = {};
        PlaybackFixture::TearDown();
    }
    // Opens the page over the forms and waits until it is fully open.
    QQuickItem* open(test::QmlTestView& view) {
        QQuickItem* host = view.find(QStringLiteral("host"));
        if (!host)
            return nullptr;
        // The host needs its engine before the page is requested. coversBelow turns true only when
        // the opening has finished, and the wait runs the event loop that drives the transition.
        // Returns null when the host is missing or the page did not open within three seconds, so
        // callers have to check.
        host->setProperty("engine", QVariant::fromValue(static_cast<QObject*>(engine.get())));
        PageRoutes::instance().openLyricsPage();
        if (!QTest::qWaitFor([&] { return host->property("coversBelow").toBool(); }, 3000))
            return nullptr;
        return host;
    }
    // 1 with the forms alone, 2 with the lyrics page over them.
    static int depth(QQuickItem* host) { return host->property("depth").toInt(); }
    static void resize(test::QmlTestView& view, int width, int height) {
        view.window().resize(width, height);
        view.root()->setSize(QSizeF(width, height));
    }

    ScopedValue<std::chrono::milliseconds> fastOpen{PageRoutes::lyricsRouteForwardDuration, 30ms};
    ScopedValue<std::chrono::milliseconds> fastClose{PageRoutes::lyricsRouteReverseDuration, 30ms};
    SongPtr song;
};

TEST_F(LyricsPageWindow, OpeningAndClosingMarkTheLyricsPageOpenAcrossAResize) {
    test::QmlTestView view(kHostWindow, 1280, 800);
    ASSERT_TRUE(view.ok());
    EXPECT_FALSE(isLyricsPageOpen().value());
    QQuickItem* host = open(view);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(isLyricsPageOpen().value());
    // The forms item exists the whole time and is only made invisible through coversBelow, so a
    // null result here means that find() passes over hidden items. Later checks for vanished parts
    // rest on the same behaviour.
    EXPECT_EQ(view.find(QStringLiteral("forms")), nullptr) << "the forms are not drawn under the open page";
    ASSERT_NE(view.find(QStringLiteral("landscapeLyricsPage")), nullptr);
    PageRoutes::instance().openLyricsPage();  // a second request opens no second page
    EXPECT_EQ(depth(host), 2);

    // Crossing from landscape to portrait swaps the page's content inside the same route. The open
    // flag must not drop in between.
    resize(view, 600, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("portraitLyricsPage")) != nullptr; }, 2000));
    EXPECT_EQ(view.find(QStringLiteral("landscapeLyricsPage")), nullptr);
    EXPECT_TRUE(isLyricsPageOpen().value());

    resize(view, 1280, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("landscapeLyricsPage")) != nullptr; }, 2000));
    // The title bar's close arrow: the flag clears at once, before the closing transition.
    view.click(view.find(QStringLiteral("titleBarCloseLyrics")));
    // Checked without running the event loop again, so a flag cleared only at the end of the
    // transition would fail here. The layer itself goes later and is waited for.
    EXPECT_FALSE(isLyricsPageOpen().value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("lyricsPageLayer")) == nullptr; }, 2000));
    EXPECT_NE(view.find(QStringLiteral("forms")), nullptr);
    EXPECT_EQ(depth(host), 1);
}

TEST_F(LyricsPageWindow, DesktopChromeHidesWhileThePointerRestsAndReturnsWhenItMoves) {
    ScopedValue<std::chrono::milliseconds> fastHide{LyricsPageChrome::hideDelay, 150ms};
    test::QmlTestView view(kHostWindow, 1280, 800);
    ASSERT_TRUE(view.ok());
    ASSERT_NE(open(view), nullptr);
    QQuickItem* page = view.find(QStringLiteral("landscapeLyricsPage"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(view.find(QStringLiteral("lyricsPageTitleBar")), nullptr);
    ASSERT_NE(view.find(QStringLiteral("lyricsPageFontButtons")), nullptr);

    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("lyricsPageTitleBar")) == nullptr; }, 2000));
    // Needs no wait of its own: the title bar and the font buttons hide together.
    EXPECT_EQ(view.find(QStringLiteral("lyricsPageFontButtons")), nullptr);
    auto* chrome = page->property("chrome").value<LyricsPageChrome*>();
    ASSERT_NE(chrome, nullptr);
    EXPECT_TRUE(chrome->chromeHidden());

    // Two different positions make a real movement, not just a pointer turning up in one place.
    QTest::mouseMove(&view.window(), QPoint(400, 300));
    QTest::mouseMove(&view.window(), QPoint(420, 310));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("lyricsPageTitleBar")) != nullptr; }, 1000));
    EXPECT_NE(view.find(QStringLiteral("lyricsPageFontButtons")), nullptr);
    // And it hides again once the pointer rests.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chrome->chromeHidden(); }, 2000));
}

TEST_F(LyricsPageWindow, PhonePageIsPulledDownToClose) {
    ScopedValue<std::chrono::milliseconds> fastEnable{LyricsPageDrag::enableDelay, 10ms};
    ScopedValue<std::chrono::milliseconds> fastSettle{LyricsPageDrag::settleDelay, 30ms};
    test::QmlTestView view(kHostWindow, 420, 900);
    ASSERT_TRUE(view.ok());
    QQuickItem* host = open(view);
    ASSERT_NE(host, nullptr);
    QQuickItem* page = view.find(QStringLiteral("portraitLyricsPage"));
    ASSERT_NE(page, nullptr);
    auto* drag = page->property("drag").value<LyricsPageDrag*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drag->dragEnabled(); }, 2000));

    // Pulls from `start` (the header by default, no list there) by `distance`, slowly.
    auto pull = [&](int distance, QPoint start = QPoint(210, 40)) {
        QTest::mousePress(&view.window(), Qt::LeftButton, {}, start);
        for (int moved = 10; moved <= distance; moved += 10)
            QTest::mouseMove(&view.window(), start + QPoint(0, moved), 5);
        // Holding still before the release lets the velocity die down, so the distance alone
        // decides. Without the pause a short pull could count as a flick and close the page.
        QTest::qWait(150);
        QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, start + QPoint(0, distance));
    };

    // 200 is short of the 300 that make a third of 900, so the page slides back and the route
    // stays.
    pull(200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drag->dragOffset() == 0; }, 1000));
    EXPECT_EQ(depth(host), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->property("coversBelow").toBool(); }, 1000))
        << "the forms are hidden again after the return";
    EXPECT_TRUE(isLyricsPageOpen().value());

    // Over the lyric list the list scrolls and the page stays.
    QQuickItem* lyrics = view.find(QStringLiteral("pageLyricsView"));
    ASSERT_NE(lyrics, nullptr);
    // 320 pixels would close the page if it took the gesture, so an offset of 0 shows that the
    // list kept it.
    pull(320, lyrics->mapToScene(QPointF(lyrics->width() / 2, 10)).toPoint());
    QTest::qWait(100);
    EXPECT_EQ(drag->dragOffset(), 0);
    EXPECT_EQ(depth(host), 2);

    // Pulled by a third and more it closes: by the mouse from the header, by a finger over
    // the cover (inside the swiped pages).
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        if (finger) {
            // The mouse pass has closed the page, so it is opened again. The drag object belonged
            // to the closed page, so it has to be fetched anew and its enabling delay waited out
            // once more.
            ASSERT_NE(open(view), nullptr);
            drag = view.find(QStringLiteral("portraitLyricsPage"))->property("drag").value<LyricsPageDrag*>();
            ASSERT_TRUE(QTest::qWaitFor([&] { return drag->dragEnabled(); }, 2000));
            // Static, so that one touch device is registered however often this line runs.
            static QPointingDevice* screen = QTest::createTouchDevice();
            const QPoint start(210, 200);
            QTest::touchEvent(&view.window(), screen).press(0, start);
            for (int moved = 10; moved <= 320; moved += 10)
                QTest::touchEvent(&view.window(), screen).move(0, start + QPoint(0, moved));
            // Less than the 320 travelled, because some of the movement can be used up before the
            // gesture is recognised as a drag.
            EXPECT_GT(drag->dragOffset(), 250);
            QTest::touchEvent(&view.window(), screen).release(0, start + QPoint(0, 320));
        } else {
            pull(320);
        }
        EXPECT_FALSE(isLyricsPageOpen().value());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return depth(host) == 1 && !view.find(QStringLiteral("lyricsPageLayer")); }, 2000));
    }
}

TEST_F(LyricsPageWindow, PhonePageClosesWithItsDownArrowAndWithEscape) {
    test::QmlTestView view(kKeyedHostWindow, 420, 900);
    ASSERT_TRUE(view.ok());
    // Both ways run in the same window, so the second pass also shows that the page opens again
    // after it was closed.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "down arrow");
        QQuickItem* host = open(view);
        ASSERT_NE(host, nullptr);
        QQuickItem* arrow = view.find(QStringLiteral("lyricsPageClose"));
        ASSERT_NE(arrow, nullptr);
        // In the window's top left corner, clear of the title.
        const QRectF at = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
        EXPECT_TRUE(QRectF(0, 0, 60, 80).contains(at)) << at.x() << "," << at.y();
        if (escape)
            QTest::keyClick(&view.window(), Qt::Key_Escape);
        else
            view.click(arrow);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return depth(host) == 1 && !view.find(QStringLiteral("lyricsPageLayer")); }, 2000));
        EXPECT_FALSE(isLyricsPageOpen().value());
    }
}

}  // namespace
