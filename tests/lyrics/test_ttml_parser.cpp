// TTML recognition, times, tokens, duet sides and translations.

#include "lyrics_describe.h"
#include "temp_app_dir.h"

#include "lyrics/ttml_parser.h"

#include <gtest/gtest.h>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// The two messages must differ: the Documents cases tell blank text from a failed parse only by
// which of them comes back as the single line.
const QString kNoLyrics = QStringLiteral("There are no lyrics");
const QString kFailed = QStringLiteral("Lyrics parsing failed");

// The default duration of 20 s is what closes lines and tokens with no end of their own, so an
// expected end of 20000 below usually means "until the song ends". A test whose lyrics run longer
// has to pass its own value.
ParsedLyrics parseTtml(const QString& text, std::optional<LyricDuration> duration = 20s) {
    ParsedLyrics lyrics;
    applyTtmlParsing(lyrics, text, kNoLyrics, kFailed, duration);
    return lyrics;
}

QString fixture(const char* name) {
    return QString::fromUtf8(test::readAll(test::fixturePath(QStringLiteral("lyrics/") + name)));
}

TEST(TtmlParsing, Recognition) {
    // Recognition is looser than XML in one way, as a blank after the opening bracket is accepted,
    // and strict in others: a comment or DOCTYPE before the root is not skipped, and the root tag
    // must be closed.
    const std::pair<const char*, bool> cases[] = {
        {"<tt>", true},
        {"<tt xmlns=\"http://www.w3.org/ns/ttml\">", true},
        {"\xEF\xBB\xBF  \n<?xml version=\"1.0\"?>\n  <tt>", true},
        {" \xEF\xBB\xBF<tt>", true},
        {"<ttml:tt xmlns:ttml=\"x\">", true},
        {"< tt\n>", true},
        {"<my.ns-1:tt>", true},
        {"<!-- lyrics --><tt>", false},
        {"<!DOCTYPE tt><tt>", false},
        {"<?xml version=\"1.0\"", false},
        {"<?xml version=\"1.0\"?>[00:01.00]a", false},
        {"<ttx>", false},
        {"<tt", false},
        {"[00:01.00]<00:01.00>a", false},
        {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(looksLikeTtml(QString::fromUtf8(text)), expected) << text;
}

TEST(TtmlParsing, Times) {
    const std::optional<LyricDuration> none;
    // Offsets with a unit are rounded, so 1.5ms gives 2ms and 0.0000015s gives 2us, while clock
    // times are cut to milliseconds: 62.3456 s stays 62345ms. A bare number counts as seconds.
    // Frames, ticks, signs and numbers too large give no time.
    const std::pair<const char*, std::optional<LyricDuration>> cases[] = {
        {"1.5s", 1500ms},
        {"1500ms", 1500ms},
        {" 2 ", 2s},
        {"0.5m", 30s},
        {"1h", 3600s},
        {"0.0000015s", 2us},
        {"1.4ms", 1ms},
        {"1.5ms", 2ms},
        {"1:02.5", 62500ms},
        {"00:01:02.345", 62345ms},
        {"00:01:02.3456", 62345ms},
        {"01:00:00", 3600s},
        {"00:00:01:12", none},
        {"30t", none},
        {"-1s", none},
        {"1.s", none},
        {"", none},
        {"99999999999999999999999h", none},
        {"9999999999:00", none},
    };
    // Comparing the optionals themselves keeps a refused time apart from a valid time of zero.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseTtmlTime(QString::fromUtf8(text)), expected) << text;
}

TEST(TtmlParsing, DuetSides) {
    // Each described line reads start-end in milliseconds, text, tokens in brackets, singers after
    // @, then the side. A line of two singers gets no side here, while the undeclared v4 still
    // gets one.
    EXPECT_EQ(test::describe(parseTtml(fixture("duet.ttml"), 30s)),
              "word\n"
              "1000-3000 Hello there [Hel 1000-1500, lo 1500-2000, there 2000-3000] @v1 <left>\n"
              "3000-5000 Second voice [Second voice 3000-5000] @v2 <right>\n"
              "5000-7000 Centred first voice [Centred first voice 5000-7000] @v1\n"
              "7000-9000 Both [Both 7000-9000] @v1 v2\n"
              "9000-11000 Choir [Choir 9000-11000] @v3\n"
              "11000-13000 Undeclared singer [Undeclared singer 11000-13000] @v4 <left>\n"
              "13000-14000 Bye now & then [Bye now & then 13000-14000] @v2 <right>");
}

TEST(TtmlParsing, Translations) {
    // Translations stand in braces. Lines that start together, such as Three and Four, both stay,
    // and a line may last past its final token: Five runs to 9000 although its token ends at 7000.
    EXPECT_EQ(test::describe(parseTtml(fixture("translation.ttml"))),
              "word\n"
              "1000-3000 One two [One 1000-2000, two 2000-3000] {一二}\n"
              "3000-5000 Three [Three 3000-5000] @a <left>\n"
              "3000-5000 Four [Four 3000-5000] @b <right>\n"
              "5000-9000 Five [Five 5000-7000] {五} @a <left>\n"
              "9000-12000 Nine [Nine 9000-10000]\n"
              "12000-20000 word [wo 12000-12500, rd 12500-20000] {plain}");
}

TEST(TtmlParsing, Documents) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Expected ends show the fallbacks. Blank or malformed text has an open end despite the 20 s,
    // but a document without a usable p fills the whole duration. A dropped blank span no longer
    // ends its neighbour, so "a " lasts until 3000 rather than 2000. Prefixes such as x: and tts:
    // are undeclared in these texts and must still be read.
    const Case cases[] = {
        {"blank", " \n ", "0-? There are no lyrics []"},
        {"not well-formed", "<tt><body><p begin=\"1s\">a</body></tt>", "0-? Lyrics parsing failed []"},
        {"no usable p", "<tt><body><p>a</p></body></tt>", "0-20000 Lyrics parsing failed []"},
        {"nested timed spans: inner wins",
         "<tt><p><span begin=\"1s\" end=\"4s\"><span begin=\"2s\" end=\"3s\">in</span>"
         "<span begin=\"3s\">ner</span></span></p></tt>",
         "word\n2000-20000 inner [in 2000-3000, ner 3000-20000]"},
        {"span with a bad begin gives nothing, not even inner spans",
         "<tt><p begin=\"1s\"><span begin=\"x\"><span begin=\"2s\">a</span></span>b</p></tt>",
         "1000-20000 ab [ab 1000-20000]"},
        {"prefixed begin on a span is not a timed span",
         "<tt><p begin=\"1s\"><span x:begin=\"2s\"><span begin=\"3s\" end=\"4s\">c</span></span></p></tt>",
         "1000-4000 c [c 3000-4000]"},
        {"span text keeps its blanks, blank spans drop",
         "<tt><p begin=\"1s\"><span begin=\"1s\">a </span><span begin=\"2s\"> </span>"
         "<span begin=\"3s\">b</span></p></tt>",
         "word\n1000-20000 a b [a  1000-3000, b 3000-20000]"},
        {"textAlign beats alignment, which only counts alone",
         "<tt><p begin=\"1s\" tts:textAlign=\"bogus\" alignment=\"right\">a</p>"
         "<p begin=\"2s\" itunes:alignment=\" END \">b</p></tt>",
         "1000-2000 a [a 1000-2000]\n2000-20000 b [b 2000-20000] <right>"},
        {"unparsable begin falls back to the first token", "<tt><p begin=\"soon\"><span begin=\"4s\">a</span></p></tt>",
         "4000-20000 a [a 4000-20000]"},
        {"byte-order mark and blanks before the declaration",
         "\xEF\xBB\xBF \n<?xml version=\"1.0\"?>\n<tt><p begin=\"1s\">a</p></tt>", "1000-20000 a [a 1000-20000]"},
        {"untimed line between timed ones", "<tt><p begin=\"1s\">a</p><p begin=\"2s\" end=\"9s\">b</p></tt>",
         "1000-2000 a [a 1000-2000]\n2000-9000 b [b 2000-9000]"},
    };
    for (const auto& [name, text, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::describe(parseTtml(QString::fromUtf8(text))), expected);
    }
}

TEST(TtmlParsing, AgentTableAndAlignValues) {
    XmlTree tree;
    // An assertion, since the agents below are read from this tree.
    ASSERT_TRUE(tree.parse(QStringLiteral(
        "<tt><head><agent id=\"a\" type=\"person\"/><x:agent xml:id=\"b\"/><agent id=\"\" type=\"group\"/>"
        "<agent type=\"other\"/><agent id=\"a\" type=\"group\"/></head></tt>")));
    const QHash<QString, QString> agents = collectTtmlAgents(tree);
    // A repeated id keeps its last type, so "a" ends as group. A missing type is stored as an
    // empty string, and agents with an empty or absent id are left out.
    EXPECT_EQ(agents, (QHash<QString, QString>{{"a", "group"}, {"b", ""}}));

    // Values are trimmed and matched without regard to case; an unknown word gives no alignment
    // rather than a default.
    EXPECT_EQ(parseTtmlAlign(QStringLiteral(" Start ")), LyricAlign::left);
    EXPECT_EQ(parseTtmlAlign(QStringLiteral("justify")), LyricAlign::center);
    EXPECT_EQ(parseTtmlAlign(QStringLiteral("middle")), std::nullopt);
    EXPECT_EQ(parseTtmlAlign(std::nullopt), std::nullopt);
    // A leading colon marks no prefix, and only the part up to the first colon is removed.
    EXPECT_EQ(ttmlLocalName(QStringLiteral(":a")), ":a");
    EXPECT_EQ(ttmlLocalName(QStringLiteral("a:b:c")), "b:c");
}

}  // namespace
