// The rules behind the transport controls, against the engine over a fake player: the
// queue views' index fix-ups for moves and removals, their selection and menu, the seek
// bar's touch rules, volume and mute, the sleep timer with a shortened clock, and the
// play bars' small rules.

#include "model_tester.h"
#include "playback_fixture.h"
#include "qt_printers.h"
#include "test_services.h"

#include "playback/keyboard_handler.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "views/transport/play_queue_controller.h"
#include "views/transport/seek_bar_controller.h"
#include "views/transport/seek_bar_touch.h"
#include "views/transport/sleep_timer.h"
#include "views/transport/transport_controller.h"
#include "views/transport/transport_layer.h"
#include "views/transport/volume_control.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

class TransportTest : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        test::services().setEngine(*engine);
        run(engine->loadStates());
    }
    void TearDown() override {
        songScreenHooks() = {};
        test::services().dialogStandIns() = {};
        isShiftHeld() = false;
        isCtrlHeld() = false;
        VolumeControl::mutedVolume().reset();
        SleepTimer::instance().reset();
        PlaybackFixture::TearDown();
    }

    // A queue of `count` songs with entry `current` loaded.
    SongList queue(int count, int current) {
        const SongList songs = addSongs(count);
        run(engine->setPlayQueue(songs, 0, current));
        return songs;
    }
    QStringList savedQueueIds() {
        engine->flushStateFiles();
        QStringList ids;
        const QJsonArray list = QJsonDocument::fromJson(test::readAll(engine->playQueueStatePath()))
                                    .object()[QStringLiteral("playQueue")]
                                    .toArray();
        for (const auto& id : list)
            ids.append(id.toString());
        return ids;
    }
    static QStringList idsOf(const SongList& songs) {
        QStringList ids;
        for (const auto& song : songs)
            ids.append(song->id);
        return ids;
    }
};

TEST_F(TransportTest, MovingKeepsTheCurrentSongAndStoresTheQueue) {
    const SongList songs = queue(6, 2);
    PlayQueueController controller(test::services());
    const test::ModelTester rowsTester = test::testModel(controller.rows());
    isCtrlHeld() = true;
    controller.clickRow(4);
    isCtrlHeld() = false;
    QSignalSpy moved(controller.rows(), &QAbstractItemModel::rowsMoved);
    controller.moveEntry(5, 0);
    EXPECT_EQ(engine->currentIndex(), 3);
    EXPECT_EQ(engine->playQueue()[3], songs[2]);
    EXPECT_EQ(engine->playQueue()[0], songs[5]);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(controller.selectedCount(), 0);
    EXPECT_EQ(controller.anchor(), 0);
    EXPECT_EQ(savedQueueIds(), idsOf(engine->playQueue()));
    // The rows show the new order.
    const QModelIndex first = controller.rows()->index(0);
    EXPECT_EQ(first.data(PlayQueueRowsModel::TitleRole).toString(), "s5");
    EXPECT_TRUE(controller.rows()->index(3).data(PlayQueueRowsModel::CurrentRole).toBool());
}

// Removals from the views: current index and song afterwards, and whether the song was
// opened again.
TEST_F(TransportTest, RemovalTable) {
    struct Case {
        const char* name;
        int count, current;
        QList<int> rows;
        int expectedIndex;
        int expectedSong;  // index into the original songs
        bool reopened;
    };
    const Case cases[] = {
        {"before the current", 5, 3, {1}, 2, 3, false},
        {"after the current", 5, 1, {3}, 1, 1, false},
        {"the current, not last", 5, 2, {2}, 2, 3, true},
        {"the current and last", 5, 4, {4}, 0, 0, true},
        {"several around the current", 8, 4, {1, 6, 2}, 2, 4, false},
        {"several with the current", 8, 4, {4, 5, 0}, 3, 6, true},
        {"the current with the tail", 6, 3, {5, 3, 4}, 0, 0, true},
        {"rows out of range are ignored", 4, 1, {7, -1}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongList songs = queue(c.count, c.current);
        PlayQueueController controller(test::services());
        const test::ModelTester rowsTester = test::testModel(controller.rows());
        const qsizetype opens = player->opened.size();
        run(controller.removeEntries(c.rows));
        EXPECT_EQ(engine->currentIndex(), c.expectedIndex);
        EXPECT_EQ(engine->currentSongNotifier().value(), songs[c.expectedSong]);
        EXPECT_EQ(player->opened.size() > opens, c.reopened);
        EXPECT_EQ(controller.rows()->rowCount(), engine->playQueue().size());
        EXPECT_EQ(savedQueueIds(), idsOf(engine->playQueue()));
    }
}

TEST_F(TransportTest, RemovingTheLastEntriesClosesTheViewsAndClears) {
    const SongList songs = queue(2, 1);
    PlayQueueController controller(test::services());
    const test::ModelTester rowsTester = test::testModel(controller.rows());
    QSignalSpy closing(&controller, &PlayQueueController::closeRequested);
    QSignalSpy layerClosing(&TransportLayer::instance(), &TransportLayer::closeRequested);
    controller.removeSong(SongHandle(songs[0]));
    run(controller.removeEntries({0}));
    EXPECT_EQ(closing.size(), 1);
    EXPECT_EQ(layerClosing.size(), 1);  // every transport view closes, the queue panel too
    EXPECT_TRUE(engine->playQueue().isEmpty());
    EXPECT_EQ(engine->currentSongNotifier().value(), nullptr);
    EXPECT_EQ(player->calls.last(), "stop");
    EXPECT_TRUE(savedQueueIds().isEmpty());
    // A song that left the queue in the meantime removes nothing.
    const SongList more = queue(3, 0);
    controller.removeSong(SongHandle(songs[0]));
    EXPECT_EQ(engine->playQueue(), more);
}

TEST_F(TransportTest, ClearingAsksFirst) {
    const SongList songs = queue(3, 0);
    bool answer = false;
    QStringList asked;
    test::services().dialogStandIns().confirm = [&](QString title) -> QCoro::Task<bool> {
        asked.append(title);
        co_return answer;
    };
    PlayQueueController controller(test::services());
    const test::ModelTester rowsTester = test::testModel(controller.rows());
    QSignalSpy closing(&controller, &PlayQueueController::closeRequested);
    run(controller.clearQueue());
    EXPECT_EQ(engine->playQueue(), songs);
    EXPECT_EQ(closing.size(), 0);
    answer = true;
    run(controller.clearQueue());
    EXPECT_TRUE(engine->playQueue().isEmpty());
    EXPECT_EQ(closing.size(), 1);
    EXPECT_EQ(asked, (QStringList{"Clear", "Clear"}));
}

TEST_F(TransportTest, PlayingAnEntryReloadsItFromTheStart) {
    queue(4, 1);
    PlayQueueController controller(test::services());
    const test::ModelTester rowsTester = test::testModel(controller.rows());
    for (const int row : {1, 3}) {
        const qsizetype opens = player->opened.size();
        run(controller.playEntry(row));
        EXPECT_EQ(engine->currentIndex(), row);
        EXPECT_EQ(player->opened.size(), opens + 1);
        EXPECT_TRUE(engine->isPlayingNotifier().value());
    }
    run(controller.playEntry(4));  // no such entry
    EXPECT_EQ(engine->currentIndex(), 3);
}

TEST_F(TransportTest, SelectionClicks) {
    queue(10, 0);
    PlayQueueController controller(test::services());
    const test::ModelTester rowsTester = test::testModel(controller.rows());
    const auto selected = [&] { return controller.selectedRows(); };
    struct Step {
        int row;
        bool ctrl, shift;
        QList<int> expected;
    };
    const Step steps[] = {
        {3, false, false, {3}},         {7, false, true, {3, 4, 5, 6, 7}},
        {1, false, true, {1, 2, 3}},  // the anchor stays on 3
        {5, true, false, {1, 2, 3, 5}}, {2, true, false, {1, 3, 5}},
        {4, false, true, {2, 3, 4}},  // anchor 2 after the Ctrl click
        {8, false, false, {8}},
    };
    for (const Step& step : steps) {
        isCtrlHeld() = step.ctrl;
        isShiftHeld() = step.shift;
        controller.clickRow(step.row);
        EXPECT_EQ(selected(), step.expected) << "row " << step.row;
    }
    isCtrlHeld() = isShiftHeld() = false;
    EXPECT_TRUE(controller.rows()->index(8).data(PlayQueueRowsModel::SelectedRole).toBool());

    // Any change of the queue, by any path, starts the selection over at its new size.
    engine->add2Last(addSong(QStringLiteral("late")));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(controller.rows()->rowCount(), 11);
    controller.clickRow(10);
    EXPECT_EQ(selected(), QList<int>{10});
    run(controller.removeEntries({10, 9}));
    controller.clickRow(9);  // past the queue now: nothing
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(TransportTest, RightClickMenu) {
    const SongList songs = queue(8, 0);
    PlayQueueController controller(test::services());
    const test::ModelTester rowsTester = test::testModel(controller.rows());
    const auto keys = [&] {
        QStringList list;
        for (const auto& entry : controller.contextMenuEntries())
            list.append(entry.key);
        return list;
    };
    controller.secondaryClickRow(4);
    EXPECT_EQ(controller.selectedRows(), QList<int>{4});
    EXPECT_EQ(keys(), (QStringList{"addToPlaylist", "playNext", "songInfo", "remove"}));

    controller.clickRow(2);
    isCtrlHeld() = true;
    controller.clickRow(5);
    isCtrlHeld() = false;
    controller.secondaryClickRow(5);  // selected: the selection stays
    EXPECT_EQ(controller.selectedRows(), (QList<int>{2, 5}));
    EXPECT_EQ(keys(), (QStringList{"addToPlaylist", "playNext", "remove"}));

    SongList handed;
    songScreenHooks().showAddPlaylistDialog = [&](SongList list) { handed = list; };
    auto entries = controller.contextMenuEntries();
    entries[0].item.onTap();
    EXPECT_EQ(handed, (SongList{songs[5], songs[2]}));
    entries[1].item.onTap();  // Play Next
    EXPECT_EQ(engine->playQueue().mid(0, 3), (SongList{songs[0], songs[2], songs[5]}));
    EXPECT_EQ(savedQueueIds(), idsOf(engine->playQueue()));

    // Remove acts on the songs, wherever they are by then.
    controller.secondaryClickRow(6);
    entries = controller.contextMenuEntries();
    const SongPtr target = engine->playQueue()[6];
    engine->moveEntry(6, 1);
    entries.last().item.onTap();
    ASSERT_TRUE(waitUntil([&] { return !engine->playQueue().contains(target); }));
    EXPECT_EQ(engine->playQueue().size(), 7);
}

TEST(TransportRules, SeekPositionAt) {
    struct Case {
        double x, width, padding, total, expected;
    };
    const Case cases[] = {
        {145, 290, 45, 1000, 500},  {0, 290, 45, 1000, 0},  {20, 290, 45, 1000, 0},
        {280, 290, 45, 1000, 1000}, {50, 100, 0, 600, 300}, {50, 90, 45, 1000, 0},  // no track
        {50, 80, 45, 1000, 0},                                                      // narrower than the insets
        {50, 100, 0, 0, 0},                                                         // no length
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SeekBarController::positionAt(c.x, c.width, c.padding, c.total), c.expected)
            << c.x << " of " << c.width;
}

// Playing, the track moves with the elapsed second where a second is a few pixels of it, so
// it redraws in the frame of the time text; touched or on a short song it follows every step.
TEST(TransportRules, TrackPositionSteps) {
    struct Case {
        double shown, total, trackWidth;
        bool touched;
        double expected;
    };
    const Case cases[] = {
        {7400, 180000, 310, false, 7000},  // 1.7 px a second: whole seconds
        {7999, 180000, 310, false, 7000},  //
        {8000, 180000, 310, false, 8000},  //
        {7400, 180000, 310, true, 7400},   // touched: where the finger is
        {7400, 30000, 310, false, 7400},   // 10 px a second: every step
        {7400, 77500, 310, false, 7000},   // exactly 4 px a second
        {7400, 0, 310, false, 7400},       // no length
        {7400, 180000, 0, false, 7400},    // no track
        {0, 180000, 310, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SeekBarController::trackPositionFor(c.shown, c.total, c.trackWidth, c.touched), c.expected)
            << c.shown << " of " << c.total << " on " << c.trackWidth;
}

TEST_F(TransportTest, SeekBarSeeksOnceWhenReleased) {
    SeekBarController bar(test::services());
    bar.setWidth(490);
    // Nothing playing: touches do nothing and the track stays thin.
    bar.press();
    bar.dragTo(100);
    bar.tap(100);
    EXPECT_FALSE(bar.isPressed());
    EXPECT_FALSE(bar.dragValue());
    EXPECT_EQ(bar.shownText(), "00:00");

    queue(2, 0);
    player->setTimes(0us, 100s);
    EXPECT_DOUBLE_EQ(bar.total(), 100000);  // no tag length: the engine's
    player->calls.clear();
    bar.press();
    EXPECT_TRUE(bar.isPressed());
    for (const double x : {100.0, 200.0, 345.0})
        bar.dragTo(x);
    EXPECT_DOUBLE_EQ(bar.shown(), 75000);
    EXPECT_EQ(bar.shownText(), "01:15");
    bar.dragTo(346);  // a dragged thumb follows the finger, between whole seconds too
    EXPECT_DOUBLE_EQ(bar.trackShown(), 75250);
    bar.dragTo(345);
    EXPECT_TRUE(player->calls.isEmpty());
    bar.endDrag();
    ASSERT_TRUE(waitUntil([&] { return !bar.dragValue(); }));
    EXPECT_EQ(player->calls, QStringList{"seek 75000"});
    EXPECT_FALSE(bar.isPressed());

    // A tap left of the inset seeks to the start; a vertical drag seeks nothing.
    bar.tap(10);
    ASSERT_TRUE(waitUntil([&] { return !bar.dragValue(); }));
    EXPECT_EQ(player->calls.last(), "seek 0");
    bar.press();
    bar.verticalDragStarted();
    bar.endDrag();
    EXPECT_FALSE(bar.isPressed());
    EXPECT_EQ(player->calls.size(), 2);

    // The mini form and narrow windows have no inset; a bar narrower than 90 computes 0.
    bar.setIsMini(true);
    EXPECT_EQ(bar.horizontalPadding(), 0);
    bar.setIsMini(false);
    bar.setWidth(60);
    bar.seekByTouch(30);
    EXPECT_EQ(bar.shown(), 0);

    // With an empty queue the left text reads 00:00 whatever the engine says.
    run(engine->clear());
    player->setTimes(30s, 100s);
    SeekBarController idle(test::services());
    EXPECT_EQ(idle.shownText(), "00:00");
}

TEST(TransportRules, SeekDirectionLock) {
    using Move = DragDirectionLock::Move;
    using End = DragDirectionLock::End;
    // One touch as events: a press, moves and its end ("release" or "cancel"); each event
    // writes what it means, "." for nothing.
    struct Event {
        const char* kind;
        double x = 0, y = 0;
    };
    const auto run = [](std::initializer_list<Event> events) {
        DragDirectionLock lock;
        QStringList meanings;
        for (const Event& e : events) {
            const QString kind = QString::fromLatin1(e.kind);
            if (kind == "press") {
                lock.press(e.x, e.y);
                continue;
            }
            if (kind == "move") {
                const Move move = lock.move(e.x, e.y);
                meanings << (move == Move::horizontalDrag ? "drag" : move == Move::verticalStarted ? "vertical" : ".");
                continue;
            }
            const End end = kind == "release" ? lock.release() : lock.cancel();
            meanings << (end == End::tap         ? "tap"
                         : end == End::dragEnded ? "dragEnded"
                         : end == End::abandoned ? "abandoned"
                                                 : ".");
            EXPECT_EQ(lock.direction(), DragDirectionLock::Direction::undecided) << "the next touch starts afresh";
        }
        return meanings.join(' ');
    };
    const struct {
        const char* what;
        QString meanings;
        std::initializer_list<Event> events;
    } cases[] = {
        {"a press and release is a tap", "tap", {{"press", 50, 5}, {"release"}}},
        {"moves under 4 pixels stay a tap",
         ". . tap",
         {{"press", 50, 5}, {"move", 53, 8}, {"move", 47, 2}, {"release"}}},
        {"4 pixels sideways start a drag", "drag dragEnded", {{"press", 50, 5}, {"move", 54, 5}, {"release"}}},
        {"4 pixels down start a vertical drag", "vertical .", {{"press", 50, 5}, {"move", 50, 9}, {"release"}}},
        {"a diagonal move counts as horizontal", "drag dragEnded", {{"press", 50, 5}, {"move", 56, 11}, {"release"}}},
        {"mostly vertical is vertical", "vertical .", {{"press", 50, 5}, {"move", 55, 11}, {"release"}}},
        {"once horizontal, vertical moves still drag",
         "drag drag drag dragEnded",
         {{"press", 50, 5}, {"move", 60, 5}, {"move", 60, 40}, {"move", 20, 80}, {"release"}}},
        {"once vertical, horizontal moves never drag",
         "vertical . .",
         {{"press", 50, 5}, {"move", 50, 15}, {"move", 200, 15}, {"release"}}},
        {"a cancel before deciding gives the touch up", "abandoned", {{"press", 50, 5}, {"cancel"}}},
        {"a cancel during a drag ends it", "drag dragEnded", {{"press", 50, 5}, {"move", 70, 5}, {"cancel"}}},
        {"a cancel during a vertical drag", "vertical abandoned", {{"press", 50, 5}, {"move", 50, 30}, {"cancel"}}},
        {"a new press forgets the last direction",
         "vertical tap",
         {{"press", 50, 5}, {"move", 50, 30}, {"press", 80, 5}, {"release"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.events), c.meanings) << c.what;
}

TEST_F(TransportTest, SeekBarTouchSeeksOnlyForHorizontalDragsAndTaps) {
    SeekBarController bar(test::services());
    bar.setWidth(490);
    SeekBarTouch touch;
    touch.setBar(&bar);
    queue(2, 0);
    player->setTimes(0us, 100s);
    player->calls.clear();
    const auto settled = [&] { return waitUntil([&] { return !bar.dragValue(); }); };

    // A horizontal drag shows the finger's position and seeks once, when lifted.
    touch.pressed(100, 5);
    EXPECT_TRUE(bar.isPressed());
    touch.moved(110, 6);
    touch.moved(345, 40);  // locked horizontal: the finger may wander off the band
    EXPECT_DOUBLE_EQ(bar.shown(), 75000);
    EXPECT_TRUE(player->calls.isEmpty());
    touch.released(345);
    ASSERT_TRUE(settled());
    EXPECT_EQ(player->calls, QStringList{"seek 75000"});

    // A vertical drag lets go of the bar and seeks nothing, wherever the finger goes.
    touch.pressed(100, 5);
    touch.moved(101, 20);
    EXPECT_FALSE(bar.isPressed());
    touch.moved(300, 20);
    touch.released(300);
    EXPECT_FALSE(bar.dragValue());
    EXPECT_EQ(player->calls.size(), 1);

    // A tap seeks to the position under the finger.
    touch.pressed(145, 5);
    touch.moved(146, 7);
    touch.released(146);
    ASSERT_TRUE(settled());
    EXPECT_EQ(player->calls.last(), "seek 25250");

    // A cancelled drag still seeks where it was; a cancelled press seeks nothing.
    touch.pressed(100, 5);
    touch.moved(245, 5);
    touch.canceled();
    ASSERT_TRUE(settled());
    EXPECT_EQ(player->calls.last(), "seek 50000");
    touch.pressed(100, 5);
    touch.canceled();
    EXPECT_FALSE(bar.isPressed());
    EXPECT_EQ(player->calls.size(), 3);
}

TEST(TransportRules, VolumeScroll) {
    struct Case {
        double volume, deltaY, expected;
    };
    const Case cases[] = {{0.5, -120, 0.52}, {0.5, 120, 0.48}, {0.5, 0, 0.48},
                          {0.99, -1, 1.0},   {0.01, 3, 0.0},   {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(VolumeControl::afterScroll(c.volume, c.deltaY), c.expected, 1e-9) << c.volume << " " << c.deltaY;
}

TEST_F(TransportTest, MuteIsSharedBetweenSpeakers) {
    VolumeControl bottom(test::services()), lyrics(test::services());
    bottom.dragTo(0.6);
    bottom.dragEnded();
    bottom.speakerPressed();
    EXPECT_EQ(engine->volumeNotifier().value(), 0);
    bottom.speakerShown();
    lyrics.speakerShown();  // drawn at zero: the volume is remembered
    lyrics.speakerPressed();
    EXPECT_DOUBLE_EQ(engine->volumeNotifier().value(), 0.6);
    EXPECT_EQ(player->calls.last(), "volume " + QString::number(100 * std::log10(9 * 0.6 + 1), 'f', 1));

    // Dragged to 0 after being drawn at a volume: nothing is remembered.
    bottom.speakerShown();
    bottom.dragTo(0);
    bottom.speakerPressed();
    EXPECT_EQ(engine->volumeNotifier().value(), 0);

    bottom.dragTo(1.7);
    EXPECT_EQ(engine->volumeNotifier().value(), 1);
    bottom.scroll(-1);
    EXPECT_EQ(engine->volumeNotifier().value(), 1);
    bottom.scroll(1);  // stored at once
    EXPECT_TRUE(test::readAll(engine->playStatePath()).contains("\"volume\":0.98"));
}

TEST(TransportRules, RemainingTimeText) {
    const std::pair<int, const char*> cases[] = {
        {0, ""}, {-3, ""}, {59, "00:00:59"}, {3665, "01:01:05"}, {86399, "23:59:59"}, {100 * 3600, "100:00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SleepTimer::formatRemain(seconds), QString::fromLatin1(text)) << seconds;
}

class SleepTimerTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        SleepTimer::tickInterval = 5ms;
    }
    void TearDown() override {
        SleepTimer::tickInterval = 1000ms;
        TransportTest::TearDown();
    }
    SleepTimer& timer = SleepTimer::instance();
};

TEST_F(SleepTimerTest, CountsDownWhileTheSheetIsClosedAndPausesAtZero) {
    queue(2, 0);
    run(engine->play());
    // Confirming zero starts nothing.
    timer.sheetOpened();
    timer.confirm(0, 0, 0);
    timer.sheetClosed();
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.remainTimesText(), "");

    timer.sheetOpened();
    timer.confirm(0, 0, 40);
    timer.sheetClosed();
    ASSERT_TRUE(waitUntil([&] { return timer.remainTimes() <= 30; }));
    // The sheet stops the clock; dismissing it resumes from the time left.
    timer.sheetOpened();
    const int left = timer.remainTimes();
    QTest::qWait(30);
    EXPECT_EQ(timer.remainTimes(), left);
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    timer.sheetClosed();
    ASSERT_TRUE(waitUntil([&] { return !timer.running(); }));
    EXPECT_EQ(timer.remainTimes(), 0);
    EXPECT_FALSE(engine->isPlayingNotifier().value());
    EXPECT_EQ(player->calls.last(), "pause");

    // "Close" ends a running countdown.
    timer.confirm(0, 5, 0);
    timer.sheetClosed();
    timer.sheetOpened();
    timer.closeTimer();
    timer.sheetClosed();
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.remainTimesText(), "");
}

TEST_F(SleepTimerTest, PauseAfterTheCurrentTrack) {
    const SongList songs = queue(3, 0);
    run(engine->play());
    timer.setPauseAfterCompleted(true);
    timer.confirm(0, 0, 2);
    timer.sheetClosed();
    ASSERT_TRUE(waitUntil([&] { return engine->pauseAfterCurrentPending(); }));
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    // The track ends: the next one is loaded and paused.
    player->setTimes(10s, 10s);
    emit player->completed();
    ASSERT_TRUE(waitUntil([&] { return engine->currentSongNotifier().value() == songs[1]; }));
    EXPECT_FALSE(engine->isPlayingNotifier().value());

    // Pausing and resuming first drops the request.
    timer.confirm(0, 0, 1);
    timer.sheetClosed();
    ASSERT_TRUE(waitUntil([&] { return engine->pauseAfterCurrentPending(); }));
    run(engine->pause());
    run(engine->play());
    player->setTimes(10s, 10s);
    emit player->completed();
    ASSERT_TRUE(waitUntil([&] { return engine->currentSongNotifier().value() == songs[2]; }));
    EXPECT_TRUE(engine->isPlayingNotifier().value());
}

TEST_F(TransportTest, BarRules) {
    for (const auto& [window, width] : {std::pair{1200.0, 350.0}, {2000.0, 400.0}, {1750.0, 350.0}, {3000.0, 600.0}})
        EXPECT_DOUBLE_EQ(TransportController::queuePanelWidth(window), width) << window;
    EXPECT_FALSE(TransportController::bigBarShowsButtons(450));
    EXPECT_TRUE(TransportController::bigBarShowsButtons(451));

    TransportController state(test::services());
    QSignalSpy lyrics(&PageRoutes::instance(), &PageRoutes::lyricsPageRequested);
    EXPECT_FALSE(state.hasSong());
    EXPECT_EQ(state.subtitle(), " - ");
    EXPECT_FALSE(state.openLyricsPage());  // empty queue
    EXPECT_EQ(lyrics.size(), 0);

    const SongList songs = queue(2, 1);
    EXPECT_EQ(state.title(), "s1");
    EXPECT_TRUE(state.openLyricsPage());
    EXPECT_EQ(lyrics.size(), 1);
    // A tag edit of the current song redraws the bars.
    QSignalSpy redraws(&state, &TransportController::songChanged);
    songs[1]->editNotifier().setValue(songs[1]->editNotifier().value() + 1);
    EXPECT_EQ(redraws.size(), 1);
    songs[0]->editNotifier().setValue(songs[0]->editNotifier().value() + 1);
    EXPECT_EQ(redraws.size(), 1);

    // The star follows a favourite change made elsewhere.
    QSignalSpy stars(&state, &TransportController::songChanged);
    songs[1]->favoriteNotifier().setValue(true);
    EXPECT_TRUE(state.favorite());
    EXPECT_EQ(stars.size(), 1);

    // The play-mode choice on an empty queue changes nothing.
    run(engine->clear());
    state.changePlayMode(1);
    EXPECT_EQ(engine->playModeNotifier().value(), 0);
}

}  // namespace
