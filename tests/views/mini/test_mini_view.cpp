// The mini player: how the window splits into main area and panel, what the lyrics and
// queue buttons do to the panel and the window, and the control overlay that hides a
// shortened while after the pointer leaves (not while the window is dragged).

#include "center_message_recorder.h"
#include "qml_test_view.h"
#include "qt_printers.h"
#include "scoped_value.h"
#include "temp_app_dir.h"

#include "shell/window_geometry_store.h"
#include "shell/window_values.h"
#include "views/mini/mini_view_controller.h"

#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

using Layout = MiniViewController::Layout;

TEST(MiniViewRules, SplitTheWindowIntoMainAreaAndPanel) {
    struct Case {
        double width, height;
        Layout before, after;
    };
    const Case cases[] = {
        // A panel never makes the main area taller than the window is wide...
        {350, 700, {400, true}, {350, true}},
        // ...nor the panel taller than 950 - w.
        {600, 950, {300, true}, {600, true}},
        // A window no taller than the main area loses its panel.
        {325, 325, {325, true}, {325, false}},
        {400, 150, {325, true}, {150, false}},
        {325, 400, {325, true}, {325, true}},
        // Without a panel: taller than wide gains one (area unchanged), else the area fills.
        {325, 500, {325, false}, {325, true}},
        {400, 300, {325, false}, {300, false}},
        {400, 400, {120, false}, {400, false}},
    };
    for (const Case& c : cases) {
        const Layout after = MiniViewController::applyRules(c.width, c.height, c.before);
        EXPECT_EQ(after.mainHeight, c.after.mainHeight) << c.width << "x" << c.height;
        EXPECT_EQ(after.displayBottom, c.after.displayBottom) << c.width << "x" << c.height;
    }
}

TEST(MiniViewRules, PanelButtonsOpenSwapAndCloseThePanel) {
    using Change = MiniViewController::PanelChange;
    struct Case {
        bool lyricsButton;
        QSizeF window;
        double mainHeight;
        bool bottom, lyrics;
        Change change;
    };
    const Case cases[] = {
        // Closed: opens with the button's content, 300 higher, never above 950.
        {true, {325, 325}, 325, false, false, {true, true, QSizeF(325, 625)}},
        {false, {325, 325}, 325, false, true, {true, false, QSizeF(325, 625)}},
        {true, {400, 700}, 400, false, true, {true, true, QSizeF(400, 950)}},
        // Open with the other content: only the content swaps.
        {false, {325, 625}, 325, true, true, {true, false, std::nullopt}},
        {true, {325, 625}, 325, true, false, {true, true, std::nullopt}},
        // Open with its own content: closes down to the main area.
        {true, {325, 625}, 325, true, true, {false, true, QSizeF(325, 325)}},
        {false, {500, 800}, 300, true, false, {false, false, QSizeF(500, 300)}},
    };
    for (const Case& c : cases) {
        const Change change =
            MiniViewController::pressPanelButton(c.lyricsButton, c.window, c.mainHeight, c.bottom, c.lyrics);
        EXPECT_EQ(change, c.change) << c.lyricsButton << " " << c.window.height() << " " << c.bottom << c.lyrics;
    }
}

class MiniViewOverlay : public test::TempAppDir {
protected:
    void SetUp() override {
        test::TempAppDir::SetUp();
        miniOverlayHideTimer().stop();
        miniModeDisplayOverlayNotifier().setValue(true);
    }
    void TearDown() override {
        miniOverlayHideTimer().stop();
        miniModeDisplayOverlayNotifier().setValue(true);
        test::TempAppDir::TearDown();
    }
    static bool shown() { return miniModeDisplayOverlayNotifier().value(); }

    ScopedValue<std::chrono::milliseconds> m_delay{WindowGeometryStore::miniOverlayHideDelay, 40ms};
    ScopedValue<std::function<bool()>> m_move{MiniViewController::startWindowMove, [] { return true; }};
};

TEST_F(MiniViewOverlay, HidesAfterThePointerLeavesAndReturnsWithIt) {
    MiniViewController mini;
    mini.pointerExited();
    QTest::qWait(15);
    EXPECT_TRUE(shown()) << "hidden before the delay ran out";
    // A second exit while the hide is pending does not restart it.
    mini.pointerExited();
    EXPECT_TRUE(QTest::qWaitFor([] { return !shown(); }, 200));

    mini.pointerEntered();
    EXPECT_TRUE(shown());

    // Back before the delay runs out: the pending hide is cancelled.
    mini.pointerExited();
    mini.pointerEntered();
    QTest::qWait(80);
    EXPECT_TRUE(shown());
}

TEST_F(MiniViewOverlay, StaysWhileDraggedAndShowsAgainOnAResize) {
    MiniViewController mini;
    mini.startDrag();
    EXPECT_TRUE(mini.dragging());
    mini.pointerExited();
    QTest::qWait(80);
    EXPECT_TRUE(shown());

    // Back on the area the drag is over; leaving hides again.
    mini.pointerEntered();
    EXPECT_FALSE(mini.dragging());
    mini.pointerExited();
    EXPECT_TRUE(QTest::qWaitFor([] { return !shown(); }, 200));

    ScopedValue<double> height(miniViewMainHeight(), 325.0);
    ScopedValue<bool> bottom(miniViewDisplayBottom(), false);
    mini.layout(325, 325);
    EXPECT_TRUE(shown());
}

TEST_F(MiniViewOverlay, LayoutKeepsTheValuesWhileTheWindowSwitchesForm) {
    ScopedValue<double> height(miniViewMainHeight(), 325.0);
    ScopedValue<bool> bottom(miniViewDisplayBottom(), false);
    MiniViewController mini;
    {
        ScopedValue<bool> switching(isSwitchingViewMode(), true);
        mini.layout(1050, 700);
        EXPECT_EQ(miniViewMainHeight(), 325);
        EXPECT_FALSE(miniViewDisplayBottom());
    }
    mini.layout(325, 500);
    EXPECT_TRUE(miniViewDisplayBottom());
}

class MiniViewScreen : public test::TempAppDir {};

TEST_F(MiniViewScreen, ButtonsResizeTheWindowAndTheMainAreaPicksItsForm) {
    ScopedValue<double> height(miniViewMainHeight(), 325.0);
    ScopedValue<bool> bottom(miniViewDisplayBottom(), false);
    miniViewDisplayLyricsNotifier().setValue(true);
    QList<QSize> asked;
    ScopedValue<std::function<void(QSize)>> resize(MiniViewController::resizeWindow,
                                                   [&](QSize size) { asked.append(size); });
    test::QmlTestView view("import Vestrel\nMiniView { anchors.fill: parent }", 325, 325);
    ASSERT_TRUE(view.ok());
    EXPECT_TRUE(view.find("miniCover"));
    EXPECT_FALSE(view.find("miniPanel"));

    view.click(view.find("miniLyricsButton"));
    ASSERT_EQ(asked, (QList<QSize>{QSize(325, 625)}));
    EXPECT_EQ(miniSize(), QSizeF(325, 625));
    view.window().resize(325, 625);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("miniPanel") != nullptr; }));

    // The queue button swaps the content without a resize.
    view.click(view.find("miniQueueButton"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(miniViewDisplayLyricsNotifier().value());

    test::CenterMessageRecorder messages;
    view.click(view.find("miniDesktopLyricsButton"));
    EXPECT_EQ(messages.messages, QStringList{MiniViewController::kDesktopLyricsRemoved});

    // A low window shows the compact song tile in place of the cover.
    view.window().resize(400, 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("miniCover") == nullptr; }));
    EXPECT_TRUE(view.find("miniBottomControls"));
    miniViewDisplayLyricsNotifier().setValue(true);
}

}  // namespace
