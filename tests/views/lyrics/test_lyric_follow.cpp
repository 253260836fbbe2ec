// The lyric list's follow rules over a simulated list of fixed-height lines: which way a
// line change moves the list, the spring with its stuck test and fallback, the wave's lag,
// the pause after a user scroll, and one subscription whatever the lifecycle does.

#include "model_tester.h"
#include "scoped_value.h"

#include "settings/view_settings.h"
#include "views/lyrics/lyric_glide_wave.h"
#include "views/lyrics/lyrics_list_view_controller.h"

#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

constexpr double kViewport = 600;
constexpr double kLineHeight = 50;

// A list of n lines between its spacers. Scrolls land at once; the offset respects the
// list's limits, or a lower limit a test sets to pin the list.
class SimulatedList : public LyricListPort {
public:
    SimulatedList(int lines, double anchor, double bottomFactor) {
        heights.push_back(kViewport * anchor);
        for (int i = 0; i < lines; ++i)
            heights.push_back(kLineHeight);
        heights.push_back(kViewport * bottomFactor);
    }
    double top(int item) const {
        double y = 0;
        for (int i = 0; i < item; ++i)
            y += heights[size_t(i)];
        return y;
    }
    double maxOffset() const { return std::min(pinnedLimit, std::max(0.0, top(int(heights.size())) - kViewport)); }
    double clamp(double y) const { return std::clamp(y, 0.0, maxOffset()); }
    // The top edge of an item as seen on screen.
    double screenTop(int item) const { return top(item) - offset; }

    bool attached() const override { return isAttached; }
    std::vector<VisibleLyricItem> visibleItems() const override {
        std::vector<VisibleLyricItem> items;
        for (int i = 0; i < int(heights.size()); ++i) {
            const double edge = top(i) - offset;
            if (edge < kViewport && edge + heights[size_t(i)] > 0)
                items.push_back({i, edge / kViewport});
        }
        return items;
    }
    void jumpTo(int item, double alignment) override {
        ++jumps;
        offset = clamp(top(item) - alignment * kViewport);
    }
    void scrollTo(int item, double alignment) override {
        ++scrolls;
        offset = clamp(top(item) - alignment * kViewport);
    }
    void animateOffset(double pixels, long long) override {
        ++steps;
        offset = clamp(offset + pixels);
    }

    std::vector<double> heights;
    double offset = 0;
    double pinnedLimit = 1e9;
    bool isAttached = true;
    int jumps = 0;
    int scrolls = 0;
    int steps = 0;
};

class LyricFollow : public ::testing::Test {
protected:
    void SetUp() override {
        auto lyrics = std::make_shared<ParsedLyrics>();
        lyrics->lines.resize(40);
        for (int i = 0; i < 40; ++i)
            lyrics->lines[size_t(i)].start = std::chrono::seconds(i);
        state.setLines(lyrics);
        state.setViewportHeight(kViewport);
        state.setSources(&index, [this] { return loading; });
        state.setPort(&list);
        lyricWaveEnabledNotifier().setValue(true);
    }
    void TearDown() override { lyricWaveEnabledNotifier().setValue(true); }

    // Puts line `line` at the anchor with the first (jumping) follow step.
    void startAt(int line) {
        index.setValue(line);
        ASSERT_EQ(list.jumps, 1);
        list.jumps = 0;
    }
    // Runs 16 ms frames until the ticker stops (at most `limit` frames); returns them.
    int runFrames(int limit = 400, double step = 16) {
        int frames = 0;
        while (state.tickerRunning() && frames < limit) {
            clock += step;
            state.glideTick(clock);
            ++frames;
        }
        return frames;
    }
    double anchorPixels() const { return state.anchorFraction() * kViewport; }

    Notifier<int> index{-1};
    bool loading = false;
    LyricsListViewController state;
    const test::ModelTester linesTester = test::testModel(state.model());
    SimulatedList list{40, 0.4, 0.45};
    double clock = 0;
};

TEST_F(LyricFollow, FollowStepDecisions) {
    enum Move { none, jump, scroll, glide };
    struct Case {
        const char* name;
        int from;  // line at the anchor first (-1: the list untouched)
        int to;
        bool userScrolling = false;
        bool loadingTrack = false;
        bool attached = true;
        Move expected;
    };
    const Case cases[] = {
        {"first step jumps", -1, 5, false, false, true, jump},
        {"next line on screen glides", 5, 6, false, false, true, glide},
        {"far line scrolls", 5, 30, false, false, true, scroll},
        {"back to no line scrolls to the top", 5, -1, false, false, true, scroll},
        {"index beyond the lines", 5, 40, false, false, true, none},
        {"user scrolling", 5, 6, true, false, true, none},
        {"track loading", 5, -1, false, true, true, none},
        {"a new song loading keeps its first jump", -1, 3, false, true, true, none},
        {"list detached", 5, 6, false, false, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedList fresh(40, 0.4, 0.45);
        list = fresh;
        Notifier<int> current{-1};
        LyricsListViewController s;
        const test::ModelTester linesTester = test::testModel(s.model());
        auto lyrics = std::make_shared<ParsedLyrics>();
        lyrics->lines.resize(40);
        s.setLines(lyrics);
        s.setViewportHeight(kViewport);
        bool loadingTrack = false;
        s.setSources(&current, [&] { return loadingTrack; });
        s.setPort(&list);
        if (c.from >= 0) {
            current.setValue(c.from);
            list.jumps = 0;
        }
        const double before = list.offset;
        if (c.userScrolling)
            s.userScrollChanged(true);
        loadingTrack = c.loadingTrack;
        list.isAttached = c.attached;
        current.setValue(c.to);
        EXPECT_EQ(s.jumpNext(), c.from < 0 && c.loadingTrack);
        EXPECT_EQ(list.jumps, c.expected == jump ? 1 : 0);
        EXPECT_EQ(list.scrolls, c.expected == scroll ? 1 : 0);
        EXPECT_EQ(s.tickerRunning(), c.expected == glide);
        if (c.expected == none) {
            EXPECT_EQ(list.offset, before);
        }
        if (c.expected == jump || c.expected == scroll) {
            EXPECT_NEAR(list.screenTop(c.to + 1), c.to < 0 ? 0 : anchorPixels(), 0.01);
        }
    }
}

TEST_F(LyricFollow, GlideSettlesAtTheAnchorWithoutOvershootAndTheWaveTrails) {
    startAt(5);
    index.setValue(6);
    ASSERT_TRUE(state.gliding());
    ASSERT_TRUE(state.wave()->active());
    double springStoppedAt = -1;
    double lowest = 1e9;
    while (state.tickerRunning() && clock < 3000) {
        clock += 16;
        state.glideTick(clock);
        lowest = std::min(lowest, list.screenTop(7) - anchorPixels());
        if (!state.gliding() && springStoppedAt < 0)
            springStoppedAt = clock;
    }
    EXPECT_NEAR(list.screenTop(7), anchorPixels(), 1.0);
    EXPECT_GT(lowest, -1.0) << "a critically damped glide does not pass the anchor";
    ASSERT_GT(springStoppedAt, 0);
    EXPECT_LT(springStoppedAt, 1200) << "50 px settle well within a second";
    // The lagging lines get their trail, then everything stops.
    EXPECT_FALSE(state.wave()->active());
    EXPECT_LE(clock - springStoppedAt, 700 + 16);
    EXPECT_GE(clock - springStoppedAt, 700 - 16);
}

TEST_F(LyricFollow, ALongFrameAdvancesTheSpringBy32Milliseconds) {
    startAt(5);
    index.setValue(6);
    state.glideTick(0);  // first frame: no previous time, no step
    EXPECT_EQ(state.velocity(), 0);
    const double d = list.screenTop(7) - anchorPixels();
    state.glideTick(100);
    EXPECT_NEAR(state.velocity(), -121 * d * 0.032, 1e-9);
    EXPECT_NEAR(list.screenTop(7) - anchorPixels(), d + state.velocity() * 0.032, 1e-9);
}

TEST_F(LyricFollow, APinnedListStopsTheGlideOnTheSixthStuckFrame) {
    startAt(5);
    list.pinnedLimit = list.offset;  // the list cannot move further down its content
    index.setValue(6);
    int frames = 0;
    while (state.gliding() && frames < 100) {
        clock += 16;
        state.glideTick(clock);
        ++frames;
    }
    EXPECT_FALSE(state.gliding());
    // Frame 1 only takes the time; frame 2 is the first spring step (already above
    // 50 px/s, but measured against no earlier distance); frames 3 to 8 make no progress
    // and the sixth of them ends the glide.
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(state.velocity(), 0);
    // The trail still runs out.
    runFrames();
    EXPECT_FALSE(state.tickerRunning());
}

TEST_F(LyricFollow, ATargetLeavingTheScreenFallsBackToOneScroll) {
    startAt(5);
    index.setValue(6);
    clock += 16;
    state.glideTick(clock);
    list.offset = list.top(25);  // something else moved line 6 far off screen
    for (int i = 0; i < 3; ++i) {
        clock += 16;
        state.glideTick(clock);
    }
    EXPECT_EQ(list.scrolls, 1);
    EXPECT_TRUE(state.fallbackScrollIssued());
    EXPECT_FALSE(state.gliding());
    EXPECT_NEAR(list.screenTop(7), anchorPixels(), 0.01);
    EXPECT_LE(runFrames(), 700 / 16 + 1) << "the wave ends within its trail";
    EXPECT_FALSE(state.tickerRunning());
}

TEST_F(LyricFollow, TurningTheWaveOffEndsItButNotTheSpring) {
    startAt(5);
    index.setValue(6);
    clock += 16;
    state.glideTick(clock);
    clock += 16;
    state.glideTick(clock);
    ASSERT_TRUE(state.wave()->active());
    lyricWaveEnabledNotifier().setValue(false);
    clock += 16;
    state.glideTick(clock);
    EXPECT_FALSE(state.wave()->active());
    EXPECT_TRUE(state.gliding());
    runFrames();
    EXPECT_NEAR(list.screenTop(7), anchorPixels(), 1.0);
}

TEST_F(LyricFollow, UserScrollPausesUntilTheListHasRested) {
    ScopedValue<std::chrono::milliseconds> shortRest{LyricsListViewController::resumeDelay, 30ms};
    startAt(5);
    state.userScrollChanged(true);
    index.setValue(20);
    EXPECT_EQ(list.scrolls, 0);
    state.userScrollChanged(false);
    state.userScrollChanged(true);  // scrolling again drops the pending resume
    state.userScrollChanged(false);
    EXPECT_TRUE(state.userScrolling());
    index.setValue(21);
    EXPECT_EQ(list.scrolls, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state.userScrolling(); }, 2000));
    EXPECT_EQ(list.scrolls, 0) << "resuming moves nothing by itself";
    index.setValue(30);
    EXPECT_EQ(list.scrolls, 1);
    EXPECT_NEAR(list.screenTop(31), anchorPixels(), 0.01);
}

TEST_F(LyricFollow, LifecycleKeepsOneSubscriptionAndJumpsOnResume) {
    startAt(5);
    list.offset = 0;
    state.applicationResumed(true);
    EXPECT_EQ(list.jumps, 1);
    EXPECT_NEAR(list.screenTop(6), anchorPixels(), 0.01);
    state.applicationResumed(true);
    state.applicationResumed(false);
    index.setValue(30);
    EXPECT_EQ(list.scrolls, 0) << "paused: no subscription";
    state.applicationResumed(true);
    state.applicationResumed(true);
    list.jumps = list.scrolls = 0;
    index.setValue(6);
    EXPECT_EQ(list.jumps + list.scrolls + (state.tickerRunning() ? 1 : 0), 1);
}

TEST_F(LyricFollow, AnEmptySongNeverScrolls) {
    state.setLines(std::make_shared<ParsedLyrics>());
    SimulatedList empty(0, 0.4, 0.45);
    state.setPort(&empty);
    index.setValue(0);
    index.setValue(3);
    EXPECT_EQ(empty.jumps + empty.scrolls + empty.steps, 0);
}

TEST(LyricGlideWave, LagTable) {
    LyricGlideWave wave;
    EXPECT_EQ(wave.lagFor(5), 0) << "inactive";
    wave.begin();
    EXPECT_EQ(wave.lagFor(5), 0) << "no samples";
    // One sample every 20 ms, the offset equal to the time: a lag of t ms reads t pixels.
    for (int t = 0; t <= 3000; t += 20)
        wave.sample(t, 3, t);
    EXPECT_EQ(int(wave.samples().size()), LyricGlideWave::kMaxSamples);
    struct Case {
        int item;
        double expected;
    };
    const Case cases[] = {
        {3, 0},      // the first visible line does not lag
        {2, 0},      // lines above it neither
        {4, -40},    // one line further: 40 ms
        {5, -80},    // 80 ms
        {10, -280},  // 7 lines: 280 ms
        {18, -600},  // the sixteenth line further: capped
        {23, -600},  // 20 lines below lags 600 ms, not 800
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(wave.lagFor(c.item), c.expected) << "item " << c.item;
    // Between samples the older one counts; before the oldest, the oldest.
    LyricGlideWave sparse;
    sparse.begin();
    sparse.sample(1000, 0, 10);
    sparse.sample(1100, 0, 30);
    EXPECT_DOUBLE_EQ(sparse.lagFor(1), -20);  // t = 1060: the 1000 sample
    EXPECT_DOUBLE_EQ(sparse.lagFor(5), -20);  // t = 900: before the oldest
    sparse.end();
    EXPECT_EQ(sparse.lagFor(5), 0);
    EXPECT_TRUE(sparse.samples().empty());
}

}  // namespace
