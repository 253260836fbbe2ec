// Sizes, sides, word layout and karaoke progress of lyric lines, as tables.

#include "views/lyrics/karaoke_text_controller.h"
#include "views/lyrics/lyric_line_style.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QQuickItem>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Both font sizes are a base plus one shared window term plus the user's offset. The expected
// values fit bases of 24 and 16 for large lines, 16 and 12 for the others, and a window term of
// min((height - 700) * 0.075, (width - 1050) * 0.025), held at zero or above. At 1280 x 800 that
// is min(7.5, 5.75) = 5.75, so the large font is 24 + 5.75 = 29.75.
TEST(LyricLineStyle, MetricsTable) {
    struct Case {
        double width, height;
        bool large;
        double offset;
        // Rows fill this in the order font size, translation font size, left, right and vertical
        // padding; reordering the fields of LyricLineMetrics would silently shift every expected
        // number.
        LyricLineMetrics expected;
    };
    const Case cases[] = {
        // 1280 x 800: window term min(7.5, 5.75)
        {1280, 800, true, 0, {29.75, 21.75, 25, 30, 17.5}},
        {1280, 800, false, 0, {21.75, 17.75, 15, 15, 5}},
        // Narrow or low windows add nothing and never shrink the text.
        {1000, 1200, true, 0, {24, 16, 25, 30, 27.5}},
        {1900, 650, false, 0, {16, 12, 15, 15, 5}},
        {600, 400, false, 4, {20, 16, 15, 15, 5}},
        // The user's offset adds to both sizes.
        {1050, 700, true, -2, {22, 14, 25, 30, 15}},
        // Height limits: (1000 - 700) * 0.075 = 22.5 against (2000 - 1050) * 0.025 = 23.75
        {2000, 1000, true, 0, {46.5, 38.5, 25, 30, 22.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.large ? " large" : "") << " +" << c.offset);
        const LyricLineMetrics m = lyricLineMetrics(c.width, c.height, c.large, c.offset);
        EXPECT_DOUBLE_EQ(m.fontSize, c.expected.fontSize);
        EXPECT_DOUBLE_EQ(m.translationFontSize, c.expected.translationFontSize);
        // The side paddings depend on the large flag alone: 25 and 30 when large, 15 and 15
        // otherwise, whatever the window or offset.
        EXPECT_DOUBLE_EQ(m.paddingLeft, c.expected.paddingLeft);
        EXPECT_DOUBLE_EQ(m.paddingRight, c.expected.paddingRight);
        // Vertical padding stays at 5 for the small layout but grows with the height for the large
        // one: 15 at 700, 17.5 at 800, 22.5 at 1000 and 27.5 at 1200. The user's offset does not
        // enter it, as the 1050 x 700 row with offset -2 still gives 15.
        EXPECT_DOUBLE_EQ(m.paddingVertical, c.expected.paddingVertical);
    }
}

// The large flag matters only for centred lyrics, which move to the start side when large; left
// and right keep their side in both layouts.
TEST(LyricLineStyle, AlignmentTable) {
    struct Case {
        LyricAlign align;
        bool large;
        LyricSide side;
        int text;
        // The scale origin must sit on the same edge as the text, so that a line changing its
        // scale keeps that edge in place.
        int origin;
    };
    const Case cases[] = {
        {LyricAlign::left, false, LyricSide::start, Qt::AlignLeft, QQuickItem::Left},
        {LyricAlign::left, true, LyricSide::start, Qt::AlignLeft, QQuickItem::Left},
        {LyricAlign::right, false, LyricSide::end, Qt::AlignRight, QQuickItem::Right},
        {LyricAlign::right, true, LyricSide::end, Qt::AlignRight, QQuickItem::Right},
        {LyricAlign::center, true, LyricSide::start, Qt::AlignLeft, QQuickItem::Left},
        {LyricAlign::center, false, LyricSide::centre, Qt::AlignHCenter, QQuickItem::Center},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << lyricAlignToString(c.align).toStdString() << (c.large ? " large" : ""));
        const LyricLineAlignment a = lyricLineAlignment(c.align, c.large);
        EXPECT_EQ(a.side, c.side);
        EXPECT_EQ(a.textAlignment, c.text);
        EXPECT_EQ(a.scaleOrigin, c.origin);
    }
}

// Progress is the sung share of the word, (position - start) / (end - start), held between 0 and
// 1. A word without an end cannot be divided up, so it jumps from 0 to 1 once started.
TEST(LyricLineStyle, ProgressTable) {
    struct Case {
        const char* name;
        LyricDuration start;
        std::optional<LyricDuration> end;
        // Finer than a millisecond: a bare count such as 1250999 is 1250.999 ms. It is cut to 1250
        // ms before dividing, giving exactly 0.25. The empty word's 1000500 is likewise cut to
        // 1000 ms, its start and its end at once, and must read as full instead of dividing by
        // zero.
        LyricDuration position;
        double expected;
    };
    const Case cases[] = {
        {"before the word", 1000ms, 2000ms, 500ms, 0},
        {"exactly at its start", 1000ms, 2000ms, 1000ms, 0},
        {"half sung", 1000ms, 2000ms, 1500ms, 0.5},
        {"sub-millisecond parts are cut", 1000ms, 2000ms, LyricDuration(1250999), 0.25},
        {"end reached", 1000ms, 2000ms, 2000ms, 1},
        {"after the end", 1000ms, 2000ms, 9000ms, 1},
        {"no end, not started", 1000ms, std::nullopt, 999ms, 0},
        {"no end, started", 1000ms, std::nullopt, 1001ms, 1},
        {"empty word", 1000ms, 1000ms, LyricDuration(1000500), 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(lyricTokenProgress(c.start, c.end, c.position), c.expected) << c.name;
}

// The fallbacks are tried in a fixed order, and each line here removes one more of them until the
// last has none.
TEST(LyricLineStyle, TokenEndFallsBackToTheLineThenTheNextLine) {
    std::vector<LyricLine> lines(3);
    lines[0].tokens = {{.start = 0ms, .text = "a", .end = 400ms}, {.start = 400ms, .text = "b", .end = {}}};
    // Deliberately earlier than the next line's start at 1000 ms, so the result for "b" shows that
    // the line's own end wins over the next line.
    lines[0].end = 900ms;
    lines[1].start = 1000ms;
    lines[1].tokens = {{.start = 1000ms, .text = "c", .end = {}}};
    lines[2].start = 2000ms;
    lines[2].tokens = {{.start = 2000ms, .text = "d", .end = {}}};
    EXPECT_EQ(lyricTokenEnd(lines, 0, 0), LyricDuration(400ms)) << "its own end";
    EXPECT_EQ(lyricTokenEnd(lines, 0, 1), LyricDuration(900ms)) << "the line's end";
    EXPECT_EQ(lyricTokenEnd(lines, 1, 0), LyricDuration(2000ms)) << "the next line's start";
    EXPECT_EQ(lyricTokenEnd(lines, 2, 0), std::nullopt) << "nothing to fall back on";
    // An index past the three lines must give no end rather than read outside the vector.
    EXPECT_EQ(lyricTokenEnd(lines, 7, 0), std::nullopt);
}

// Every expected position is measured with the same font as the layout, so the test does not
// depend on which font the machine provides.
TEST(LyricLineStyle, TokenLayoutWrapsWholeWordsAndAlignsRows) {
    QFont font;
    font.setPixelSize(20);
    const QFontMetricsF m(font);
    const std::vector<QString> words{"Hello ", "wide ", "world ", "again"};
    const double firstRow = m.horizontalAdvance("Hello wide ");
    // Room for the first two words and a part of the third: a layout that broke inside words would
    // put "wor" on the first row.
    const double maxWidth = firstRow + m.horizontalAdvance("wor");  // "world" does not fit
    // The row's width without trailing space, which is what right and centre alignment have to
    // work from.
    const double secondRowInk = m.horizontalAdvance("world again");

    const LyricTokenLayout left = layoutLyricTokens(words, font, maxWidth, Qt::AlignLeft);
    ASSERT_EQ(left.boxes.size(), 4u);
    EXPECT_EQ(left.boxes[0].x, 0);
    EXPECT_DOUBLE_EQ(left.boxes[1].x, m.horizontalAdvance("Hello "));
    EXPECT_EQ(left.boxes[2].x, 0) << "a word never breaks: it opens the next row";
    EXPECT_DOUBLE_EQ(left.boxes[2].y, m.height());
    EXPECT_DOUBLE_EQ(left.height, 2 * m.height());

    const LyricTokenLayout right = layoutLyricTokens(words, font, maxWidth, Qt::AlignRight);
    EXPECT_NEAR(right.boxes[3].x + m.horizontalAdvance("again"), maxWidth, 0.01) << "flush right";
    EXPECT_NEAR(right.boxes[2].x, maxWidth - secondRowInk, 0.01);
    // The box of "wide " includes its trailing space, so only the visible word is measured here;
    // the space itself hangs past the right edge.
    EXPECT_NEAR(right.boxes[1].x + m.horizontalAdvance("wide"), maxWidth, 0.01)
        << "the trailing space does not push the row off its edge";

    const LyricTokenLayout centre = layoutLyricTokens(words, font, maxWidth, Qt::AlignHCenter);
    // The free width is split evenly, half of it before the row's first word.
    EXPECT_NEAR(centre.boxes[2].x, (maxWidth - secondRowInk) / 2, 0.01);

    const LyricTokenLayout narrow = layoutLyricTokens({"Supercalifragilistic ", "x"}, font, 30, Qt::AlignLeft);
    // The first word must not open a new row just because it is too wide, or an empty row would
    // stand above it. The next word then starts one line height down.
    EXPECT_EQ(narrow.boxes[0].y, 0) << "a word wider than the row stays whole on its own row";
    EXPECT_DOUBLE_EQ(narrow.boxes[1].y, m.height());
}

// One word-timed line of two words ("one " 1-2 s, "two" 2-3 s) of a song whose lyrics are
// 500 ms early, shown by a karaoke controller at local position 0.
class OneKaraokeLine : public ::testing::Test {
protected:
    // The song needs its lyrics and offset before the list takes it, and the controller needs its
    // list and line before it is completed. No QML engine creates the controller here, so
    // componentComplete is called by hand.
    OneKaraokeLine() {
        auto lyrics = std::make_shared<ParsedLyrics>();
        lyrics->wordTimed = true;
        lyrics->lines.resize(1);
        lyrics->lines[0].tokens = {{.start = 1000ms, .text = "one ", .end = 2000ms},
                                   {.start = 2000ms, .text = "two", .end = 3000ms}};
        auto song = std::make_shared<Song>(SongTags{}, QStringLiteral("karaoke"));
        song->parsedLyrics = lyrics;
        song->lyricsTimeOffset = 500;
        list.setSong(SongHandle(song));
        words.setListState(&list);
        words.setLineIndex(0);
        words.componentComplete();
    }

    // Declared before the controller that is given a pointer to it: members are destroyed in
    // reverse order, so the list outlives its user.
    LyricsListViewController list;
    KaraokeTextController words;
};

TEST_F(OneKaraokeLine, TheLocalPositionStandsStillWhilePausedAndFollowsTheOffset) {
    EXPECT_EQ(words.tokens().size(), 2);
    words.advanceBy(1000ms);
    // The offset is added to the local position: 1000 + 500 = 1500 ms, halfway through the word
    // from 1000 to 2000 ms. The second word starts at 2000 ms and is still empty.
    EXPECT_DOUBLE_EQ(words.progress(0), 0.5) << "a +500 ms offset lights a word 500 ms early";
    EXPECT_DOUBLE_EQ(words.progress(1), 0);
    words.advance();  // not playing: nothing moves
    EXPECT_DOUBLE_EQ(words.positionMs(), 1000);
    // A word index beyond the line's two words reads as no progress.
    EXPECT_EQ(words.progress(7), 0);
}

// The fill asks for frames (`filling`) only while some word of the line is not full at the
// local position plus the song's offset: a sung line, or no line, draws nothing more.
TEST_F(OneKaraokeLine, TheFillAsksForFramesOnlyUntilTheLastWordIsFull) {
    const struct {
        std::chrono::milliseconds position;
        bool filling;
    } cases[] = {
        {0ms, true},      // before the first word: it is still to come
        {1500ms, true},   // the first word is full, the second not begun
        {2499ms, true},   // the last word 1 ms short of full
        {2500ms, false},  // 3000 ms less the 500 ms offset: every word full
        {4000ms, false},
    };
    // The table holds absolute positions while advanceBy takes a step, so the last position is
    // kept and only the difference is passed: 0, 1500, 999, 1 and 1500 ms. It starts at 0 like the
    // fixture's controller, and the rows must stay in rising order for the steps to run forwards.
    std::chrono::milliseconds at{0};
    for (const auto& c : cases) {
        words.advanceBy(c.position - at);
        at = c.position;
        EXPECT_EQ(words.filling(), c.filling) << c.position.count() << " ms";
    }
    words.setLineIndex(3);
    EXPECT_FALSE(words.filling()) << "no such line";
}

}  // namespace
