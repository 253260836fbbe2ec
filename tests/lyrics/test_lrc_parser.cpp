// LRC parsing, the line-end rule, the active lines and the current-line index.

#include "lyrics_describe.h"

#include "core/app_globals.h"
#include "lyrics/lrc_parser.h"
#include "lyrics/lyric_index_tracker.h"

#include <gtest/gtest.h>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Feeds LRC text through splitting and parsing, then compares the lines, tokens, translations and
// end times in a compact text form. The later tests go from lines to playback: which lines are
// active at a position, which one is current, and when the tracker tells its listeners. The
// tracker keeps its last state between calls, so the order of positions within a test matters. The
// two texts here stand in for the caller's placeholders, and being different they show whether
// lyrics were absent or could not be parsed.
const QString kNoLyrics = QStringLiteral("There are no lyrics");
const QString kFailed = QStringLiteral("Lyrics parsing failed");

// A missing duration is passed on as it is, which leaves the end of the last line open.
ParsedLyrics parseLrc(const QString& text, std::optional<LyricDuration> duration) {
    ParsedLyrics lyrics;
    applyLrcParsing(lyrics, splitLyricLines(text), kNoLyrics, kFailed, duration);
    return lyrics;
}

// One input and its expected text as written by describe(): a leading "word" line when the lyrics
// are word-timed, then one row per lyric line with times in milliseconds.
struct LrcCase {
    const char* name;
    const char* text;
    std::optional<LyricDuration> duration;
    const char* expected;
};

// Fraction digits count as decimals, not as a number of milliseconds: ".5" is 500 ms, ".05" is 50
// ms and ".005" is 5 ms.
TEST(LrcParsing, Cases) {
    const std::optional<LyricDuration> none;
    const LrcCase cases[] = {
        {"fraction of one digit", "[00:01.5]a", 10s, "1500-10000 a [a 1500-10000]"},
        {"fraction of two digits", "[00:01.05]a", 10s, "1050-10000 a [a 1050-10000]"},
        {"fraction of three digits", "[00:01.005]a", 10s, "1005-10000 a [a 1005-10000]"},
        {"colon before fraction", "[00:01:05]a", 10s, "1050-10000 a [a 1050-10000]"},
        {"angle head tag", "<00:01.00>a", 10s, "1000-10000 a [a 1000-10000]"},
        {"minutes", "[02:03.40]a", 600s, "123400-600000 a [a 123400-600000]"},
        {"one-digit minutes is no tag", "[0:01.00]a", 10s, "0-10000 Lyrics parsing failed []"},
        {"leading blank is no head tag", " [00:01.00]a", 10s, "0-10000 Lyrics parsing failed []"},
        {"four fraction digits is no tag", "[00:01.0000]a", 10s, "0-10000 Lyrics parsing failed []"},
        {"closing tag ends the token", "[00:01.00]Hello[00:02.00]", 10s, "1000-2000 Hello [Hello 1000-2000]"},
        {"word-timed line", "[00:01.00]<00:01.00>Hel<00:01.50>lo", 10s,
         "word\n1000-10000 Hello [Hel 1000-1500, lo 1500-10000]"},
        {"empty match closes, next match moves the end", "[00:01.00]<00:01.00>a<00:02.00><00:03.00>b", 10s,
         "word\n1000-10000 ab [a 1000-3000, b 3000-10000]"},
        {"text after a non-tag bracket is lost", "[00:01.00]a[xx]b", 10s, "1000-10000 a [a 1000-10000]"},
        {"translation", "[00:05.00]Hello\n[00:05.00]你好", 10s, "5000-10000 Hello [Hello 5000-10000] {你好}"},
        {"word-timed first on a tie", "[00:05.00]Hello\n[00:05.00]<00:05.00>你<00:05.50>好", 10s,
         "word\n5000-10000 你好 [你 5000-5500, 好 5500-10000] {Hello}"},
        {"word-timed translation still marks word timing",
         "[00:05.00]<00:05.00>a<00:05.50>b\n[00:05.00]<00:05.00>c<00:05.50>d", 10s,
         "word\n5000-10000 ab [a 5000-5500, b 5500-10000] {cd}"},
        {"head tag alone closes the previous line", "[00:01.00]a\n[00:03.00]\n[00:05.00]b", 10s,
         "1000-5000 a [a 1000-3000]\n5000-10000 b [b 5000-10000]"},
        {"head tag and blanks are dropped", "[00:01.00]a\n[00:03.00]   ", 10s, "1000-3000 a [a 1000-3000]"},
        {"two leading tags", "[00:12.00][00:34.00]la", 60s, "12000-60000 la [la 34000-60000]"},
        {"unsorted input with untagged lines", "[00:03.00]c\nplain\n[00:01.00]a\n\n[00:02.00]b\r\n", 10s,
         "1000-2000 a [a 1000-2000]\n2000-3000 b [b 2000-3000]\n3000-10000 c [c 3000-10000]"},
        {"no duration leaves the last end open", "[00:01.00]a", none, "1000-? a [a 1000-?]"},
        {"empty text", "", 10s, "0-? There are no lyrics []"},
        {"only line breaks", "\n\r\n", 10s, "0-? There are no lyrics []"},
        {"no head tags", "hello\nworld", 10s, "0-10000 Lyrics parsing failed []"},
        {"no head tags, no duration", "hello", none, "0-? Lyrics parsing failed []"},
        {"line starting after the duration", "[00:20.00]a", 10s, "20000-? a [a 20000-10000]"},
    };
    for (const LrcCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is decoded as UTF-8 because several cases hold Chinese text; describe()
        // encodes its result as UTF-8 again for the comparison.
        EXPECT_EQ(test::describe(parseLrc(QString::fromUtf8(c.text), c.duration)), c.expected);
    }
}

TEST(LrcParsing, LineEndStaysBeyondTheNextStartAndSharesIt) {
    // A line whose own end lies beyond the next line's start keeps it; lines sharing a start
    // all end at the next later start.
    ParsedLyrics lyrics;
    // An end of 0s marks a line without an end of its own, since the pairs cannot hold an empty
    // optional.
    for (auto [start, end] : {std::pair{1s, 8s}, {2s, 0s}, {2s, 0s}, {4s, 0s}}) {
        LyricLine line;
        line.start = start;
        if (end > 0s)
            line.end = LyricDuration(end);
        lyrics.lines.push_back(line);
    }
    // The first line keeps 8s, which lies beyond the next start at 2s. The two lines at 2s skip
    // each other and end at 4s, and the last one takes the duration of 10s.
    finalizeLineEnds(lyrics, 10s);
    std::vector<std::optional<LyricDuration>> ends;
    for (const auto& line : lyrics.lines)
        ends.push_back(line.end);
    EXPECT_EQ(ends, (std::vector<std::optional<LyricDuration>>{8s, 4s, 4s, 10s}));
    // At 3s the long first line overlaps both lines that started at 2s, so three are active. At 5s
    // those two have ended, and the first line is active together with the last.
    EXPECT_EQ(activeLyricIndices(lyrics, 3s), (QList<int>{0, 1, 2}));
    EXPECT_EQ(activeLyricIndices(lyrics, 5s), (QList<int>{0, 3}));
    EXPECT_EQ(activeLyricIndices(lyrics, 9s), (QList<int>{3}));
    EXPECT_EQ(activeLyricIndices(lyrics, 0s), QList<int>{});
    // The plain scan over the lines agrees with the indexed lookup.
    for (auto p : {0s, 1s, 2s, 3s, 4s, 5s, 8s, 9s, 10s})
        EXPECT_EQ(activeLyricIndices(lyrics.lines, p), activeLyricIndices(lyrics, p));
}

// describeLine() cuts the first 11 characters, "LyricAlign.", to print "<left>". A different
// prefix here would garble the alignment in the parser tables.
TEST(LrcParsing, AlignTextForm) {
    EXPECT_EQ(lyricAlignToString(LyricAlign::left), "LyricAlign.left");
    EXPECT_EQ(lyricAlignToString(LyricAlign::right), "LyricAlign.right");
    EXPECT_EQ(lyricAlignToString(LyricAlign::center), "LyricAlign.center");
}

// A playback position and what the tracker must hold right after it. The index is -1 before the
// first line.
struct IndexStep {
    LyricDuration position;
    int index;
    QList<int> active;
};

TEST(CurrentLyricIndex, FollowsPositionsWithOffset) {
    // With a duration of 20s the three lines end at 5s, 10s and 20s.
    const ParsedLyrics lyrics = parseLrc(QStringLiteral("[00:02.00]a\n[00:05.00]b\n[00:10.00]c"), 20s);
    struct Case {
        const char* name;
        std::chrono::milliseconds offset;
        std::vector<IndexStep> steps;
    };
    const Case cases[] = {
        {"no offset",
         0ms,
         {{0s, -1, {}},
          {1999ms, -1, {}},
          {2s, 0, {0}},
          {4s, 0, {0}},
          {5s, 1, {1}},
          {3s, 0, {0}} /* seek back */,
          {12s, 2, {2}},
          {25s, 2, {}}}},
        {"lyrics run ahead", 500ms, {{9s, 1, {1}}, {9500ms, 2, {2}}, {1500ms, 0, {0}}}},
        {"lyrics lag behind", -1000ms, {{2500ms, -1, {}}, {3s, 0, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case but shared by its steps, so the step from 5s back to 3s tests a real
        // backward seek.
        LyricIndexTracker tracker;
        for (const IndexStep& step : c.steps) {
            SCOPED_TRACE(step.position.count());
            tracker.updateCurrentLyricIndex(&lyrics, c.offset, step.position);
            EXPECT_EQ(tracker.currentLyricsIndexNotifier.value(), step.index);
            EXPECT_EQ(tracker.lyricsActiveIndicesNotifier.value(), step.active);
        }
    }
}

TEST(CurrentLyricIndex, NotifiesOnlyAtLineBoundaries) {
    const ParsedLyrics lyrics = parseLrc(QStringLiteral("[00:01.00]a\n[00:02.00]b"), 3s);
    LyricIndexTracker tracker;
    int indexChanges = 0, activeChanges = 0;
    QObject context;
    tracker.currentLyricsIndexNotifier.listen(&context, [&] { ++indexChanges; });
    tracker.lyricsActiveIndicesNotifier.listen(&context, [&] { ++activeChanges; });

    std::vector<bool> published;
    // 26 updates from 0 to 2500 ms, of which only those at 1000 and 2000 ms enter a new line.
    for (auto ms = 0ms; ms <= 2500ms; ms += 100ms)
        published.push_back(tracker.updateCurrentLyricIndex(&lyrics, 0ms, ms));
    EXPECT_EQ(indexChanges, 2);
    EXPECT_EQ(activeChanges, 2);
    // The return value must agree with the notifiers: true on the two updates that changed
    // something, false on the other 24.
    EXPECT_EQ(std::count(published.begin(), published.end(), true), 2);
    EXPECT_EQ(tracker.m_activeLinesKey, "1");

    // Nothing happens for negative positions, a song without parsed lyrics, no song, or
    // while a track loads.
    EXPECT_FALSE(tracker.updateCurrentLyricIndex(&lyrics, 0ms, -1ms));
    // The cast picks the overload, since a bare nullptr would fit both the lyrics and the song
    // version.
    EXPECT_FALSE(tracker.updateCurrentLyricIndex(static_cast<const ParsedLyrics*>(nullptr), 0ms, 0ms));
    setSourceType(SourceType::emby);
    Song song(SongTags{}, QStringLiteral("id"));
    // The song has no parsed lyrics yet, so there is nothing to follow.
    EXPECT_FALSE(tracker.updateCurrentLyricIndex(&song, false, 0ms));
    EXPECT_FALSE(tracker.updateCurrentLyricIndex(static_cast<const Song*>(nullptr), false, 0ms));
    song.parsedLyrics = std::make_shared<ParsedLyrics>(lyrics);
    song.lyricsTimeOffset = 1500;
    // True means the track is still loading. The position is ignored and the index stays at 1 from
    // the loop above.
    EXPECT_FALSE(tracker.updateCurrentLyricIndex(&song, true, 0ms));
    EXPECT_EQ(tracker.currentLyricsIndexNotifier.value(), 1);
    EXPECT_TRUE(tracker.updateCurrentLyricIndex(&song, false, 0ms));  // 0 s + 1.5 s: line 0
    EXPECT_EQ(tracker.currentLyricsIndexNotifier.value(), 0);

    // Brings back the state before the first line: index -1, nothing active and the key "-1".
    tracker.reset();
    EXPECT_EQ(tracker.currentLyricsIndexNotifier.value(), -1);
    EXPECT_TRUE(tracker.lyricsActiveIndicesNotifier.value().isEmpty());
    EXPECT_EQ(tracker.m_activeLinesKey, "-1");
}

TEST(CurrentLyricIndex, EqualStartsPickTheFirstExceptAtTheEnd) {
    // Lines of equal start (TTML lines of two singers): the first of them is current,
    // except for the last group, where the last index is.
    ParsedLyrics lyrics;
    // Once the ends are filled in, the groups starting at 1s, 3s and 5s end at 3s, 5s and 9s.
    for (auto start : {1s, 1s, 3s, 5s, 5s}) {
        LyricLine line;
        line.start = start;
        lyrics.lines.push_back(line);
    }
    finalizeLineEnds(lyrics, 9s);
    EXPECT_EQ(lyricLineIndexAt(lyrics.lines, 500ms), -1);
    EXPECT_EQ(lyricLineIndexAt(lyrics.lines, 2s), 0);
    EXPECT_EQ(lyricLineIndexAt(lyrics.lines, 3s), 2);
    EXPECT_EQ(lyricLineIndexAt(lyrics.lines, 6s), 4);
    LyricIndexTracker tracker;
    tracker.updateCurrentLyricIndex(&lyrics, 0ms, 1500ms);
    EXPECT_EQ(tracker.currentLyricsIndexNotifier.value(), 0);
    // Both lines of the pair are active although only the first of them is current.
    EXPECT_EQ(tracker.lyricsActiveIndicesNotifier.value(), (QList<int>{0, 1}));
}

}  // namespace
