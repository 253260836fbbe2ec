// The drawn option menus in a real Qt Quick window: the dialog and the bottom sheet show
// the rows of the C++ menu, a click on a row runs that entry, a tap outside runs nothing;
// the artist chooser closes with the name clicked.

#include "dialog_driver.h"
#include "playback_fixture.h"
#include "scoped_value.h"
#include "test_services.h"

#include "shell/dialogs.h"
#include "shell/song_options.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Later siblings are drawn above earlier ones in QML, so a dialog lies over a sheet and both lie
// over `pages`. The plain rectangle stands for the application's pages and also serves as the
// dialog layer's backdrop source.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    GamepadInputLayer {
        focus: true
        Rectangle { id: pages; anchors.fill: parent; color: "#202124" }
        OptionSheetLayer { anchors.fill: parent }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
    })";

// Drives menus through real clicks in an 800 by 600 window, a size from which the expected widths
// and tap points below follow. Members are built in declaration order, so the shortened durations
// are in force before the view exists and are restored only after it is gone.
class OptionMenuViewTest : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        // A fatal failure here skips the test body but TearDown() still runs, so TearDown() must
        // cope with hooks that were never set.
        ASSERT_TRUE(view.ok());
        test::services().setEngine(*engine);
        songScreenHooks().showSongInfo = [this](SongPtr song) { infoShown.append(song); };
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be dropped before the fixture is destroyed.
        songScreenHooks() = {};
        PlaybackFixture::TearDown();
    }

    // The song-option rows drawn, by key, in menu order.
    QStringList drawnRows() const {
        QStringList keys;
        // Each key is looked up as the object name "option_" plus the key, so the result takes its
        // order from this list.
        for (const char* key : {"moveToTop", "playNow", "playNext", "addToQueue", "addToPlaylist", "goToArtist",
                                "songInfo", "editMetadata", "deleteText"}) {
            if (view.find(QStringLiteral("option_") + key))
                keys.append(key);
        }
        return keys;
    }

    // The sheet has slid in completely.
    bool sheetOpen() const {
        // There is no such item while no sheet is open, and `t` is below 1 while it slides. Tests
        // wait for exactly 1 because the panel's geometry and click targets still move before
        // that.
        const QQuickItem* sheet = view.find("optionSheet");
        return sheet && sheet->property("t").toDouble() == 1.0;
    }

    // At 20 ms each, transitions and the closing delay fit many times into the 2000 ms that the
    // tests wait at most.
    ScopedValue<std::chrono::milliseconds> fastDialogs{Dialogs::transitionDuration, 20ms};
    ScopedValue<std::chrono::milliseconds> fastSheets{OptionSheets::transitionDuration, 20ms};
    ScopedValue<std::chrono::milliseconds> shortDelay{OptionMenu::actAfterCloseDelay, 20ms};
    test::QmlTestView view{kWindow, 800, 600};
    SongList infoShown;
};

}  // namespace

TEST_F(OptionMenuViewTest, DialogShowsTheSongAndItsRowsAndRunsTheRowClicked) {
    const SongPtr song = addSong("First song");
    auto running = showOptionMenu(songOptions({song}, {}));
    QQuickItem* panel = test::waitForOpenDialogPanel(view);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(view.find("optionMenuTitle")->property("text").toString(), "First song");
    EXPECT_EQ(drawnRows(), (QStringList{"playNow", "playNext", "addToQueue", "addToPlaylist", "songInfo"}));
    // 800 / 3 is below the least width.
    EXPECT_EQ(view.find("optionMenu")->width(), 320);

    view.click(view.find("option_songInfo"));
    // Waiting runs the event loop, which the click's effects need: the menu closes and the chosen
    // entry acts before the task is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isReady(); }, 2000));
    EXPECT_EQ(infoShown, SongList{song});
    // The old panel must be gone before the next menu opens, or the lookups below could find the
    // wrong one.
    EXPECT_TRUE(test::waitUntilDialogsGone(view));

    // A tap outside runs nothing.
    auto dismissed = showOptionMenu(songListOptions(addSongs(2), {}));
    panel = test::waitForOpenDialogPanel(view);
    EXPECT_EQ(view.find("optionMenu")->width(), 300);
    test::tapOutsideDialogPanel(view, panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed.isReady(); }, 2000));
    // Play All or Shuffle would have filled the queue, so an empty queue shows that the tap chose
    // neither.
    EXPECT_TRUE(engine->playQueue().isEmpty());
    EXPECT_TRUE(test::waitUntilDialogsGone(view));
}

TEST_F(OptionMenuViewTest, SheetRunsTheRowClickedAndATapAboveItRunsNothing) {
    const SongPtr song = addSong("Sheet song");
    SongOptionsRequest request{song};
    // A request asks for a dialog unless told otherwise; this one is used for both sheets below.
    request.useDialog = false;

    auto dismissed = showOptionMenu(songOptions(request, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 2000));
    QQuickItem* panel = view.find("optionSheetPanel");
    EXPECT_EQ(panel->width(), 640);
    // The panel's lower edge must meet the bottom of the 600 pixel high window, give or take one
    // pixel for rounding.
    EXPECT_NEAR(panel->y() + panel->height(), 600, 1.0);
    view.clickAt(QPointF(400, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed.isReady(); }, 2000));
    // Without this wait, sheetOpen() could report the dismissed sheet as the second one, and the
    // click would go to the wrong row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find("optionSheet") == nullptr; }, 2000));
    EXPECT_TRUE(engine->playQueue().isEmpty());

    auto played = showOptionMenu(songOptions(request, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 2000));
    view.click(view.find("option_playNow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return played.isReady(); }, 2000));
    ASSERT_TRUE(waitUntil([&] { return engine->currentSongNotifier().value() == song; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find("optionSheet") == nullptr; }, 2000));
}

TEST_F(OptionMenuViewTest, ArtistChooserClosesWithTheNameClicked) {
    // The outer optional says whether the chooser has finished, the inner one whether a name was
    // chosen. A dismissal can thus be told from a chooser that is still open.
    std::optional<std::optional<QString>> chosen;
    auto running = test::keepResult(selectArtist(QStringList{"A", "B", "C"}, QString("A")), &chosen);
    ASSERT_NE(test::waitForOpenDialogPanel(view), nullptr);
    // "A" is passed as the excluded artist, so of the three names only B and C get a row.
    EXPECT_EQ(view.find("artist_A"), nullptr);
    ASSERT_NE(view.find("artist_C"), nullptr);
    view.click(view.find("artist_C"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, 2000));
    EXPECT_EQ(*chosen, std::optional<QString>("C"));
    EXPECT_TRUE(test::waitUntilDialogsGone(view));
}
