// The window's geometry and the mini player's layout survive a restart through
// "window_config.json": written once, 250 ms after the last change; a damaged file is kept
// aside and gives the defaults; a remembered place that no screen shows any more is moved
// onto one. Closing the window follows the user's close action.

#include "await_task.h"
#include "core/app_globals.h"
#include "core/logger.h"
#include "scoped_value.h"
#include "settings/setting.h"
#include "settings/view_state.h"
#include "shell/main_window.h"
#include "shell/window_geometry_store.h"
#include "shell/window_values.h"
#include "temp_app_dir.h"
#include "test_services.h"
#include "unreadable_file.h"
#include "views/view_mode_switch.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Checks how geometry travels between a live window, process-wide values such as mainSize() and
// miniPosition(), and the config file. Constructing a WindowGeometryStore loads the file into
// those values, attaching it to a window makes moves and resizes update them, and a delayed save
// writes them back. A second store built over the same file therefore stands for a restart. This
// constant is the exact text expected for the defaults, including member order and the ".0" on
// whole numbers.
const QByteArray kDefaultsJson =
    R"({"mainMaximized":false,"mainPosition":{"dx":null,"dy":null},"miniPosition":{"dx":null,"dy":null},)"
    R"("mainSize":{"width":1050.0,"height":700.0},"miniSize":{"width":325.0,"height":325.0},)"
    R"("miniViewMainHeight":325.0,"miniViewDisplayBottom":false,"miniViewDisplayLyrics":true})";

// View mode and maximised state are set before the store is built, because they are shared with
// other tests and decide which values a move or resize changes.
class WindowConfigTest : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        viewModeNotifier().setValue(ViewMode::normal);
        isMaximizedNotifier().setValue(false);
        file = path("window_config.json");
    }
    void TearDown() override { viewModeNotifier().setValue(ViewMode::normal); }
    // A shown window at `geometry` that `listener` follows.
    static std::unique_ptr<QQuickView> followedWindow(WindowGeometryStore& listener, const QRect& geometry) {
        auto window = std::make_unique<QQuickView>();
        window->setGeometry(geometry);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Attached only once the window is exposed, so that the moves and resizes of first showing
        // it are not taken for the user's.
        listener.attach(window.get());
        return window;
    }
    // A listener over `content` (none: no file yet).
    std::unique_ptr<WindowGeometryStore> listenerOver(const std::optional<QByteArray>& content) {
        // Without content the file is left as it is, which is how a later store reads what an
        // earlier one wrote.
        if (content)
            test::writeAll(file, *content);
        return std::make_unique<WindowGeometryStore>(file);
    }
    QString file;
    // Short enough for quick tests, but it must stay well above the 10 ms between the moves of the
    // simulated drag, or that drag would be saved halfway.
    ScopedValue<std::chrono::milliseconds> fastSave{WindowGeometryStore::saveDelay, 40ms};
    ScopedValue<std::chrono::milliseconds> fastSnap{WindowGeometryStore::miniSnapDelay, 20ms};
    ScopedValue<std::chrono::milliseconds> fastHide{WindowGeometryStore::miniOverlayHideDelay, 20ms};
};

}  // namespace

TEST_F(WindowConfigTest, EveryValueSurvivesARestartInItsFixedForm) {
    auto first = listenerOver(std::nullopt);
    EXPECT_EQ(test::readAll(file), "{}");  // created when missing
    EXPECT_EQ(first->toJson(), kDefaultsJson);

    // The values include a fraction, a negative coordinate and switches flipped from their
    // defaults, so a member that is dropped or rounded shows up.
    mainSize() = QSizeF(1280, 800.5);
    miniSize() = QSizeF(400, 600);
    mainPosition() = QPointF(-20, 35);
    miniPosition() = QPointF(1900, 10);
    mainMaximized() = true;
    miniViewMainHeight() = 300;
    miniViewDisplayBottom() = true;
    miniViewDisplayLyricsNotifier().setValue(false);
    first->saveConfig();
    // saveConfig() only schedules the write. Flushing carries it out now and reports whether it
    // succeeded, so the file can be read without waiting.
    ASSERT_TRUE(first->flushPendingSave());
    const QByteArray written = test::readAll(file);
    EXPECT_TRUE(written.startsWith(R"({"mainMaximized":true,"mainPosition":{"dx":-20.0,"dy":35.0},)"))
        << written.data();

    auto second = listenerOver(std::nullopt);
    EXPECT_EQ(mainSize(), QSizeF(1280, 800.5));
    EXPECT_EQ(miniSize(), QSizeF(400, 600));
    EXPECT_EQ(mainPosition(), QPointF(-20, 35));
    EXPECT_EQ(miniPosition(), QPointF(1900, 10));
    EXPECT_TRUE(mainMaximized());
    EXPECT_EQ(miniViewMainHeight(), 300);
    EXPECT_TRUE(miniViewDisplayBottom());
    EXPECT_FALSE(miniViewDisplayLyricsNotifier().value());
    // Loading the file and serialising it again must give the same bytes.
    EXPECT_EQ(second->toJson(), written);
}

TEST_F(WindowConfigTest, MissingOrMistypedMembersTakeTheirDefaults) {
    struct Case {
        const char* json;
        QSizeF mainSize;
        std::optional<QPointF> mainPosition;
        double miniViewMainHeight;
        bool displayLyrics;
    };
    // Sizes are completed member by member: a width of 900 without a height gives 900 by 700. A
    // position needs both coordinates, so a null dy drops the valid dx too. Zero or negative
    // lengths and values of the wrong type take the default, so a 0 for the lyrics switch does not
    // mean false, and unknown members are ignored.
    const Case cases[] = {
        {R"({})", {1050, 700}, {}, 325, true},
        {R"({"mainSize":{"width":900}})", {900, 700}, {}, 325, true},
        {R"({"mainPosition":{"dx":5,"dy":null}})", {1050, 700}, {}, 325, true},
        {R"({"mainPosition":{"dx":-5.5,"dy":7}})", {1050, 700}, QPointF(-5.5, 7), 325, true},
        {R"({"mainSize":"big","mainPosition":[1,2],"miniViewMainHeight":"x","miniViewDisplayLyrics":0})",
         {1050, 700},
         {},
         325,
         true},
        {R"({"mainSize":{"width":-3,"height":0},"miniViewMainHeight":280,"miniViewDisplayLyrics":false,"x":1})",
         {1050, 700},
         {},
         280,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto listener = listenerOver(QByteArray(c.json));
        EXPECT_EQ(mainSize(), c.mainSize);
        EXPECT_EQ(mainPosition(), c.mainPosition);
        EXPECT_EQ(miniViewMainHeight(), c.miniViewMainHeight);
        EXPECT_EQ(miniViewDisplayLyricsNotifier().value(), c.displayLyrics);
        // Bad members inside a readable object are not damage, so nothing is set aside.
        EXPECT_FALSE(QFile::exists(file + ".corrupt"));
    }
}

TEST_F(WindowConfigTest, ADamagedFileIsKeptAsideAndGivesTheDefaults) {
    // Two kinds of damage: text cut off in the middle, and valid JSON whose top level is not an
    // object.
    for (const QByteArray& damaged : {QByteArray(R"({"mainSize":{"width":12)"), QByteArray("[1,2]")}) {
        SCOPED_TRACE(damaged.data());
        // A leftover value, to show that falling back to the defaults also clears what is already
        // in memory.
        mainPosition() = QPointF(1, 1);
        auto listener = listenerOver(damaged);
        // The damaged bytes are kept unchanged while the config starts again empty. On the second
        // pass the copy from the first is replaced.
        EXPECT_EQ(test::readAll(file + ".corrupt"), damaged);
        EXPECT_EQ(test::readAll(file), "{}");
        EXPECT_EQ(mainPosition(), std::nullopt);
        EXPECT_EQ(listener->toJson(), kDefaultsJson);
        EXPECT_TRUE(logger().logText().contains("Corrupted window config " + file));
    }
}

TEST_F(WindowConfigTest, AnUnreadableFileGivesTheDefaultsAndIsLeftAlone) {
    const QByteArray kept = R"({"mainSize":{"width":1400.0,"height":900.0}})";
    test::writeAll(file, kept);
    {
        test::UnreadableFile locked(file);
        // A process with enough rights, such as root, reads the file despite its permissions, and
        // then there is nothing to test.
        if (!locked.holds())
            GTEST_SKIP() << "this process can read any file";
        auto listener = listenerOver(std::nullopt);
        EXPECT_EQ(mainSize(), QSizeF(1050, 700));
        // A changed value gives the save something to write, so the refusal below is not just a
        // lack of changes.
        mainSize() = QSizeF(1200, 800);
        listener->saveConfig();
        EXPECT_FALSE(listener->flushPendingSave());  // never written over for this run
    }
    EXPECT_EQ(test::readAll(file), kept);
    EXPECT_FALSE(QFile::exists(file + ".corrupt"));
}

TEST(PlaceOnScreens, MovesALostWindowOntoTheNearestScreenAndShrinksAnOversizedOne) {
    const QRect left(0, 0, 1920, 1080);
    // It starts where the left screen ends and is smaller in both directions, so the choice of
    // screen affects the result.
    const QRect right(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect wanted;
        QList<QRect> screens;
        QRect expected;
    };
    // Position is clamped and size reduced only as far as needed. With the second screen gone, x =
    // 2000 becomes 1920 - 1050 = 870 and y stays 100. The window at (1800, 900) still shows 120 by
    // 180 pixels, enough to be left alone. On the right screen a width of 1500 shrinks to 1280,
    // which moves x back to 1920. Without known screens there is nothing to clamp to, so the
    // rectangle is returned as it came.
    const Case cases[] = {
        {"on its screen", {100, 100, 1050, 700}, {left}, {100, 100, 1050, 700}},
        {"mostly off the edge but reachable", {1800, 900, 1050, 700}, {left}, {1800, 900, 1050, 700}},
        {"on a second screen", {2000, 100, 1050, 700}, {left, right}, {2000, 100, 1050, 700}},
        {"the second screen was unplugged", {2000, 100, 1050, 700}, {left}, {870, 100, 1050, 700}},
        {"far away", {-9000, 50000, 325, 325}, {left, right}, {0, 1080 - 325, 325, 325}},
        {"larger than the screen", {300, 200, 3000, 2000}, {left}, {0, 0, 1920, 1080}},
        {"larger than the screen it is on", {2100, 50, 1500, 700}, {left, right}, {1920, 50, 1280, 700}},
        {"no screens known", {5000, 5000, 100, 100}, {}, {5000, 5000, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOnScreens(c.wanted, c.screens), c.expected) << c.what;
}

TEST_F(WindowConfigTest, AMoveOrResizeIsWrittenOnceAfterTheLastChange) {
    auto listener = listenerOver(std::nullopt);
    const auto shown = followedWindow(*listener, QRect(10, 10, 600, 400));
    QQuickView& window = *shown;
    QSignalSpy saved(listener.get(), &WindowGeometryStore::configSaved);

    // A drag: many moves, each sooner than the save delay after the one before.
    for (int step = 1; step <= 6; ++step) {
        // The last step ends at 10 + 6 * 15 = 100 and 20 + 6 = 26, the position expected in the
        // file.
        window.setPosition(10 + step * 15, 20 + step);
        QTest::qWait(10);
    }
    window.resize(640, 420);
    // The drag took about 60 ms, longer than the 40 ms delay, so nothing being saved yet shows
    // that each change restarts the delay.
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(test::readAll(file), "{}");
    ASSERT_TRUE(saved.wait(1000));
    // Time for a second, unwanted save to turn up before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    EXPECT_EQ(mainPosition(), QPointF(100, 26));
    EXPECT_EQ(mainSize(), QSizeF(640, 420));
    EXPECT_TRUE(test::readAll(file).contains(R"("mainPosition":{"dx":100.0,"dy":26.0},"miniPosition":{"dx":null)"));
    EXPECT_TRUE(test::readAll(file).contains(R"("mainSize":{"width":640.0,"height":420.0})"));

    // In the mini form only the mini values change.
    viewModeNotifier().setValue(ViewMode::mini);
    window.setPosition(300, 40);
    // The file has been saved before, so this waits for a further signal, not the one already
    // recorded.
    ASSERT_TRUE(saved.wait(1000));
    EXPECT_EQ(miniPosition(), QPointF(300, 40));
    EXPECT_EQ(mainPosition(), QPointF(100, 26));
}

TEST_F(WindowConfigTest, EachFormsGeometryIsWrittenWhenTheWindowLeavesItAndComesBackAtTheNextStart) {
    ScopedValue fastSettle(ViewModeSwitch::miniSettleDelay, 10ms);
    auto listener = listenerOver(std::nullopt);
    // The registered store is process-wide, so the former one is kept here and put back at the
    // end, before this test's store is destroyed.
    WindowGeometryStore* previous = windowGeometryStore();
    setWindowGeometryStore(nullptr);
    setWindowGeometryStore(listener.get());
    // Placed before the store follows it, as the window system places a new window: the
    // store has recorded nothing yet.
    QQuickView window;
    window.setGeometry(QRect(120, 90, 900, 600));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    listener->attach(&window);
    // Still empty, so the desktop position found after the switch must have been taken from the
    // window on leaving.
    ASSERT_EQ(test::readAll(file), "{}");

    test::awaitTask(switchToMiniMode(test::services(), &window));
    // Read as soon as the task is done, without a wait for the save delay: the switch itself has
    // to get the values into the file.
    const QByteArray afterLeavingDesktop = test::readAll(file);
    EXPECT_TRUE(afterLeavingDesktop.contains(R"("mainPosition":{"dx":120.0,"dy":90.0})")) << afterLeavingDesktop.data();
    EXPECT_TRUE(afterLeavingDesktop.contains(R"("mainSize":{"width":900.0,"height":600.0})"));

    // The mini window is placed by the user; leaving the mini form keeps it too.
    QTest::qWait(100);
    // The pause before this lets the 10 ms settle delay of the switch run out, so the move counts
    // as the user's; the pause after lets it be recorded. A height of 325 equals the default main
    // area, so no snap changes it.
    window.setGeometry(QRect(700, 60, 330, 325));
    QTest::qWait(100);
    test::awaitTask(backToNormalMode(&window));
    // The switching flag may outlast the task, so the geometry is compared only after it has
    // cleared.
    ASSERT_TRUE(QTest::qWaitFor([] { return !isSwitchingViewMode(); }, 2000));
    EXPECT_EQ(window.geometry(), QRect(120, 90, 900, 600));
    const QByteArray afterLeavingMini = test::readAll(file);
    EXPECT_TRUE(afterLeavingMini.contains(R"("miniPosition":{"dx":700.0,"dy":60.0})")) << afterLeavingMini.data();
    EXPECT_TRUE(afterLeavingMini.contains(R"("mainSize":{"width":900.0,"height":600.0})"));

    // The next start reads both forms back.
    mainPosition().reset();
    miniPosition().reset();
    mainSize() = QSizeF();
    // The values in memory were wiped just before, so what is compared next can only come from the
    // file.
    const auto restarted = listenerOver(std::nullopt);
    EXPECT_EQ(mainPosition(), QPointF(120, 90));
    EXPECT_EQ(mainSize(), QSizeF(900, 600));
    EXPECT_EQ(miniPosition(), QPointF(700, 60));

    setWindowGeometryStore(nullptr);
    setWindowGeometryStore(previous);
}

TEST_F(WindowConfigTest, AMiniWindowALittleTallerThanItsMainAreaSnapsBack) {
    auto listener = listenerOver(R"({"miniViewMainHeight":325})");
    viewModeNotifier().setValue(ViewMode::mini);
    const auto shown = followedWindow(*listener, QRect(10, 10, 325, 325));
    QQuickView& window = *shown;
    // Shown first, so that its hiding after the resize can be observed.
    miniModeDisplayOverlayNotifier().setValue(true);

    QSignalSpy heights(&window, &QWindow::heightChanged);
    // 400 is 75 above the main area of 325, little enough to be snapped back.
    window.resize(325, 400);
    // Exactly two changes are expected: the resize to 400, then the store's own correction to 325.
    // A single one would mean that it did not snap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heights.count() == 2; }, 1000));
    EXPECT_EQ(heights.at(0).at(0).toInt(), 400);
    EXPECT_EQ(heights.at(1).at(0).toInt(), 325);
    // The corrected size is what is remembered, not the 400 in between.
    EXPECT_EQ(miniSize(), QSizeF(325, 325));
    // A mini resize hides the control overlay a moment later.
    ASSERT_TRUE(QTest::qWaitFor([] { return !miniModeDisplayOverlayNotifier().value(); }, 1000));

    window.resize(325, 445);  // a real bottom panel: kept
    // Four times the snap delay of 20 ms, so a wrong correction would have happened by now. At 445
    // the window is 120 above its main area and must stay so.
    QTest::qWait(80);
    EXPECT_EQ(window.height(), 445);
    EXPECT_EQ(miniSize(), QSizeF(325, 445));
}

TEST_F(WindowConfigTest, MaximisingIsRememberedAndShown) {
    auto listener = listenerOver(std::nullopt);
    const auto shown = followedWindow(*listener, QRect(10, 10, 600, 400));
    QQuickView& window = *shown;
    QSignalSpy saved(listener.get(), &WindowGeometryStore::configSaved);

    window.showMaximized();
    // The window system may apply the state later, so the observable is awaited instead of read at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([] { return isMaximizedNotifier().value(); }, 1000));
    EXPECT_TRUE(mainMaximized());
    ASSERT_TRUE(saved.wait(1000));
    EXPECT_TRUE(test::readAll(file).startsWith(R"({"mainMaximized":true,)"));

    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([] { return !isMaximizedNotifier().value(); }, 1000));
    EXPECT_FALSE(mainMaximized());
}

TEST_F(WindowConfigTest, ClosingFollowsTheCloseAction) {
    struct Case {
        const char* what;
        bool exitOnClose;
        bool tray;
        bool exits;
        bool visible;
        bool minimized;
    };
    // Exit on close wins even when a tray is present. Otherwise the window hides only if a tray
    // can bring it back; without one it would be out of reach, so it is minimised instead.
    const Case cases[] = {
        {"exit", true, true, true, true, false},
        {"hide to the tray", false, true, false, false, false},
        {"no tray: minimise", false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto listener = listenerOver(std::nullopt);
        QQuickView window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        listener->attach(&window);
        bool exited = false;
        // The callback only sets a flag, so the program goes on and the window stays visible: the
        // store asks for the exit and leaves the window open.
        listener->exitApp = [&] { exited = true; };
        listener->canShowFromTray = [&] { return c.tray; };
        exitOnCloseNotifier().setValue(c.exitOnClose);

        // The result can be checked right after the call, because the close request is handled
        // before close() returns.
        window.close();  // the close button or the window manager
        EXPECT_EQ(exited, c.exits);
        EXPECT_EQ(window.isVisible(), c.visible);
        EXPECT_EQ(window.windowStates().testFlag(Qt::WindowMinimized), c.minimized);
    }
    // The setting is shared by the whole process, so the last case must not leak into other tests.
    exitOnCloseNotifier().setValue(false);
}

TEST_F(WindowConfigTest, SetupPutsALostWindowOnAScreenWithItsTitleAndMaximisesItLater) {
    localeNotifier().setValue(QStringLiteral("en"));
    ScopedValue fastMaximize(MainWindow::maximizeDelay, 30ms);
    // Coordinates this far out are taken to lie on no screen, so the saved place has to be
    // corrected before the window is shown.
    test::writeAll(file, R"({"mainMaximized":true,"mainPosition":{"dx":50000.0,"dy":-40000.0},)"
                         R"("mainSize":{"width":1100.0,"height":720.0}})");
    QQuickView window;
    setupWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // setupWindow() builds and registers the store itself, and it must use the config file in the
    // test's own folder.
    ASSERT_NE(windowGeometryStore(), nullptr);
    EXPECT_EQ(windowGeometryStore()->windowConfigFile(), file);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only the top left corner is checked, which also holds on a screen smaller than 1100 by 720.
    EXPECT_TRUE(screen.contains(window.position())) << window.x() << "," << window.y();
    EXPECT_EQ(window.minimumSize(), MainWindow::kMainMinimum);
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.title(), "Vestrel");
    localeNotifier().setValue(QStringLiteral("zh"));
    // The title follows the locale notifier at once, without setting the window up again.
    EXPECT_EQ(window.title(), QString::fromUtf8("岚汀"));
    localeNotifier().setValue(QStringLiteral("en"));

    // A window that was maximised opens at its size and is maximised a moment after its
    // first frame, which the maximised observable follows like a user's maximise.
    EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowMaximized));
    ASSERT_TRUE(QTest::qWaitFor([] { return isMaximizedNotifier().value(); }, 2000));
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowMaximized));

    // The close button asks; it does not close by itself.
    exitOnCloseNotifier().setValue(false);
    // Tells the store that a tray can restore the window, so the close below hides it instead of
    // minimising it.
    windowGeometryStore()->canShowFromTray = [] { return true; };
    MainWindow::instance().close();
    EXPECT_FALSE(window.isVisible());
}
