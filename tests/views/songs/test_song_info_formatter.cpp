// What the song information dialog shows of a song, the size of the song dialogs, the
// scroll step of the information list and the numbers the tag editor accepts.

#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "songs/song.h"
#include "views/songs/edit_metadata_controller.h"
#include "views/songs/song_dialog_controller.h"
#include "views/songs/song_info_controller.h"
#include "views/songs/song_info_formatter.h"

#include <gtest/gtest.h>

using namespace vestrel;
using namespace std::chrono_literals;

// googletest finds this by argument-dependent lookup. QString lives in the global namespace, so
// the function must too; inside the anonymous namespace below it would not be found, and failures
// would not show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class SongInfoFormatter : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // Set again for each test, because the source type is global and the test of the rows
        // switches it to Emby halfway.
        setSourceType(SourceType::local);
    }
};

// Flattens the rows to "key=value" in their order, so that one comparison covers the keys, the
// values and the sequence.
QStringList valuesOf(const SongInfoTexts& texts) {
    QStringList values;
    for (const SongInfoRow& row : texts.rows)
        values << row.key + QLatin1Char('=') + row.value;
    return values;
}

TEST_F(SongInfoFormatter, TechnicalLinesTable) {
    struct Case {
        std::optional<int> hertz;
        const char* sampleRate;
    };
    // Hertz divided by 1000, with at least one decimal and no more than needed: 48000 gives 48.0
    // and 22050 gives 22.05. A missing rate gives an empty text without the unit, while a rate of
    // 0 is still shown.
    const Case rates[] = {{44100, "44.1 KHz"},   {48000, "48.0 KHz"}, {22050, "22.05 KHz"},
                          {11025, "11.025 KHz"}, {8000, "8.0 KHz"},   {96000, "96.0 KHz"},
                          {500, "0.5 KHz"},      {0, "0.0 KHz"},      {std::nullopt, ""}};
    for (const Case& c : rates)
        EXPECT_EQ(formatSampleRate(c.hertz), QString::fromUtf8(c.sampleRate)) << c.sampleRate;

    EXPECT_EQ(formatBitrate(320), "320 Kbps");
    EXPECT_EQ(formatBitrate(0), "0 Kbps");
    // Unlike the sample rate, a missing bitrate keeps its unit, with the space in front.
    EXPECT_EQ(formatBitrate(std::nullopt), " Kbps");

    struct DurationCase {
        std::optional<std::chrono::milliseconds> duration;
        const char* text;
    };
    // Parts of a second are dropped, not rounded: 59999 ms stays 0:59. Hours appear from 3600 s
    // on, so 3661001 ms is 1:01:01, and they do not wrap after a day, as 30:00:00 shows. A
    // negative duration keeps its sign in front of the same format.
    const DurationCase durations[] = {{205120ms, "3:25"},
                                      {326160ms, "5:26"},
                                      {0ms, "0:00"},
                                      {999ms, "0:00"},
                                      {59999ms, "0:59"},
                                      {3599999ms, "59:59"},
                                      {3600000ms + 61001ms, "1:01:01"},
                                      {36000000ms * 3 + 999ms, "30:00:00"},
                                      {-61000ms, "-1:01"},
                                      {std::nullopt, ""}};
    for (const DurationCase& c : durations)
        EXPECT_EQ(formatInfoDuration(c.duration), QString::fromUtf8(c.text)) << c.text;
}

TEST_F(SongInfoFormatter, RowsOfATaggedSongAndOfOneWithoutTags) {
    SongTags tags{.format = "flac",
                  .title = QString::fromUtf8("晴天"),
                  .artist = "Jay",
                  .album = "Ye Hui Mei",
                  .albumArtist = "Jay Chou",
                  .genre = "Pop",
                  .year = 2003,
                  .track = 3,
                  .disc = 1,
                  .bitrate = 912,
                  .sampleRate = 44100,
                  .duration = 269000ms,
                  .lyrics = "[00:01.00]line"};
    const Song tagged(tags, "/music/sunny.flac", {.path = "/music/sunny.flac"});
    const SongInfoTexts full = songInfoTexts(tagged);
    EXPECT_EQ(full.format, "FLAC");
    EXPECT_EQ(full.bitrate, "912 Kbps");
    EXPECT_EQ(full.sampleRate, "44.1 KHz");
    // These nine rows have a fixed order. The format, bitrate, sample rate, path and lyrics are
    // fields of their own and not among them. The duration of 269000 ms is 4 x 60 + 29 seconds.
    EXPECT_EQ(valuesOf(full),
              QStringList({QString::fromUtf8("title=晴天"), "artist=Jay", "album=Ye Hui Mei", "albumArtist=Jay Chou",
                           "genre=Pop", "year=2003", "track=3", "disc=1", "duration=4:29"}));
    EXPECT_EQ(full.path, "/music/sunny.flac");
    EXPECT_EQ(full.lyrics, "[00:01.00]line");

    // An Emby song without tags of any kind and without a path.
    setSourceType(SourceType::emby);
    // No options are given, so the song has no path, and its id is the only thing left to name it
    // by.
    const Song bare(SongTags{}, "item-42");
    const SongInfoTexts empty = songInfoTexts(bare);
    EXPECT_EQ(empty.format, "Unknown");
    EXPECT_EQ(empty.bitrate, " Kbps");
    EXPECT_EQ(empty.sampleRate, "");
    // The title falls back to the id and the other texts to "Unknown" names, while missing numbers
    // stay empty. The rows themselves are kept, so the dialog has the same nine for any song.
    EXPECT_EQ(valuesOf(empty), QStringList({"title=item-42", "artist=Unknown Artist", "album=Unknown Album",
                                            "albumArtist=Unknown Album Artist", "genre=Unknown Genre",
                                            "year=", "track=", "disc=", "duration="}));
    EXPECT_EQ(empty.path, "");
    EXPECT_EQ(empty.lyrics, "");
}

TEST_F(SongInfoFormatter, DialogSizeAndScrollSteps) {
    // With both sides at 600 or more the dialog is 400 wide; its height is 0.7 of the window's,
    // here 0.7 x 800 = 560.
    EXPECT_EQ(songDialogSize({1200, 800}), QSizeF(400, 560));
    // One side under 600 is enough for the narrow form: here it is the height, in the next line
    // the width.
    EXPECT_EQ(songDialogSize({1200, 599}), QSizeF(300, 419.3));
    EXPECT_EQ(songDialogSize({599, 1000}), QSizeF(300, 700));
    EXPECT_EQ(songDialogSize({800, 400}), QSizeF(300, 350));  // never under 350 high
    EXPECT_EQ(songDialogCoverSize({1200, 800}), 180);
    EXPECT_EQ(songDialogCoverSize({500, 800}), 150);

    // Holding the down arrow: steps of 80 up to the end, then it stays there.
    qreal offset = 0;
    QList<qreal> stops;
    // The two last arguments are the lowest and highest offset. The third press would reach 240
    // and is held at 210, and further presses change nothing.
    for (int i = 0; i < 5; ++i)
        stops << (offset = SongInfoController::scrollTarget(offset, "down", 0, 210));
    EXPECT_EQ(stops, QList<qreal>({80, 160, 210, 210, 210}));
    // 50 - 80 would be -30, so the lower limit applies.
    EXPECT_EQ(SongInfoController::scrollTarget(50, "up", 0, 210), 0);
    EXPECT_EQ(SongInfoController::scrollTarget(130, "up", 0, 210), 50);
    EXPECT_EQ(SongInfoController::scrollTarget(130, "left", 0, 210), 130);
    EXPECT_EQ(SongInfoController::scrollTarget(130, "right", 0, 210), 130);
    EXPECT_EQ(SongInfoController::scrollTarget(0, "down", 0, -20), 0);  // content shorter than the list
}

TEST_F(SongInfoFormatter, TagNumberFieldsTable) {
    struct Case {
        const char* text;
        bool valid;
        std::optional<int> value;
    };
    // Blank text is valid and means no number. Otherwise spaces around it, one leading plus and
    // hexadecimal with 0x or 0X are accepted. A minus, a fraction, trailing characters, full-width
    // digits and anything above 2147483647, the largest int, are refused.
    const Case cases[] = {
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"2003", true, 2003},
        {" 7 ", true, 7},
        {"+4", true, 4},
        {"0", true, 0},
        {"0x1F", true, 31},
        {"0X0a", true, 10},
        {"2x", false, std::nullopt},
        {"-1", false, std::nullopt},
        {"1.5", false, std::nullopt},
        {"0x", false, std::nullopt},
        {"0xg", false, std::nullopt},
        {"3/12", false, std::nullopt},
        {"2147483647", true, 2147483647},
        {"2147483648", false, std::nullopt},
        {"１２", false, std::nullopt},
        {"++1", false, std::nullopt},
    };
    // Compares the validity and the value together, since an empty field and a refused one both
    // have no value and differ only in the flag.
    for (const Case& c : cases)
        EXPECT_EQ(parseTagNumber(QString::fromUtf8(c.text)), (TagNumberField{c.valid, c.value})) << c.text;
}

}  // namespace
