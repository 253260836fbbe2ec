// User settings: "setting.json" into the process-wide values and back.

#include "await_task.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "settings/folder_scan_setting.h"
#include "settings/playback_settings.h"
#include "settings/setting.h"
#include "settings/shell_settings.h"
#include "settings/theme_state.h"
#include "settings/view_settings.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

using namespace vestrel;

namespace {

// Compared byte for byte with the saved file, so key order, the compact spacing and number forms
// such as 0.0 are part of the expectation. An empty language or font family in memory appears here
// as null.
const QByteArray kDefaults =
    R"({"artistsIsList":false,"artistsIsAscend":true,"artistsUseLargePicture":false,"albumsIsAscend":true,)"
    R"("albumsUseLargePicture":false,"playlistsUseLargePicture":true,"endDrawer":false,"vibrationOn":true,)"
    R"("language":null,"immersiveWideLayout":true,"wideShowTopSystemBar":true,"wideShowBottomSystemBar":true,)"
    R"("autoPlayOnStartup":false,"fontFamily":null,"mainPageTheme":"vivid","lyricsPageTheme":"vivid",)"
    R"("lyricsFontSizeOffset":0.0,"lyricsFontWeight":700,"exitOnClose":false,"recursiveScan":false,)"
    R"("controlCenterLyrics":false,"lyricsWave":true})";

// The values under test are process-wide and outlive each test, so the fixture gives every test a
// fresh directory and puts back by hand the values that a load may leave untouched.
class SettingTest : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        resetValues();
    }
    // The values that a file without their keys leaves as they are.
    static void resetValues() {
        localeNotifier().setValue({});
        lyricsFontSizeOffsetNotifier().setValue(0.0);
        lyricsFontWeightNotifier().setValue(700);
    }
    // The settings object is shared by the tests, and one of them installs a callback that
    // captures a local variable by reference. Left in place, a later load would call it after that
    // variable is gone.
    void TearDown() override { subject.hoverFocusColorUpdater = nullptr; }

    // Replaces the whole file and waits for the load to finish, so callers can check the values
    // straight away.
    void loadFrom(const QByteArray& json) {
        test::writeAll(path("setting.json"), json);
        test::awaitTask(subject.load());
    }
    // Returns what is on disk after a save. A refused save fails the test here but does not stop
    // it, and the bytes returned are then those of the older file.
    QByteArray saved() {
        EXPECT_TRUE(subject.save());
        return test::readAll(path("setting.json"));
    }

    Setting& subject = setting();
};

// Follows the values through defaults, a changed set, a round trip and an empty object. Each stage
// starts from the values the one before it left in memory.
TEST_F(SettingTest, MissingFileGivesDefaultsAndSaveWritesAll22Keys) {
    test::awaitTask(subject.load());
    EXPECT_EQ(test::readAll(path("setting.json")), "{}");
    EXPECT_EQ(saved(), kDefaults);

    artistsIsListViewNotifier().setValue(true);
    vibrationOnNotifier().setValue(false);
    localeNotifier().setValue("zh");
    // The quotes inside the name check that text is escaped on writing and restored on loading.
    fontFamilyNotifier().setValue("My \"Font\"");
    mainPageThemeNotifier().setValue(ThemeType::custom);
    lyricsPageThemeNotifier().setValue(ThemeType::dark);
    lyricsFontSizeOffsetNotifier().setValue(-1.5);
    lyricsFontWeightNotifier().setValue(300);
    recursiveScanNotifier().setValue(true);
    lyricWaveEnabledNotifier().setValue(false);
    artistsRandomizeNotifier().setValue(true);  // never stored
    const QByteArray changed =
        R"({"artistsIsList":true,"artistsIsAscend":true,"artistsUseLargePicture":false,"albumsIsAscend":true,)"
        R"("albumsUseLargePicture":false,"playlistsUseLargePicture":true,"endDrawer":false,"vibrationOn":false,)"
        R"("language":"zh","immersiveWideLayout":true,"wideShowTopSystemBar":true,"wideShowBottomSystemBar":true,)"
        R"("autoPlayOnStartup":false,"fontFamily":"My \"Font\"","mainPageTheme":"custom","lyricsPageTheme":"dark",)"
        R"("lyricsFontSizeOffset":-1.5,"lyricsFontWeight":300,"exitOnClose":false,"recursiveScan":true,)"
        R"("controlCenterLyrics":false,"lyricsWave":false})";
    EXPECT_EQ(saved(), changed);
    // Since no key stores this value, no load can bring it back, so it is put back by hand for the
    // tests that follow.
    artistsRandomizeNotifier().setValue(false);

    // What was saved loads back to the same file; "{}" brings every default back except the
    // values that only change when a key says so.
    test::awaitTask(subject.load());
    EXPECT_EQ(saved(), changed);
    loadFrom("{}");
    EXPECT_FALSE(artistsIsListViewNotifier().value());
    EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::vivid);
    // Null or absent in the file is the empty string in memory.
    EXPECT_EQ(fontFamilyNotifier().value(), "");
    EXPECT_EQ(localeNotifier().value(), "zh") << "an absent language leaves the locale alone";
    EXPECT_EQ(lyricsFontWeightNotifier().value(), 300);
}

// One row of the table: the file's content and the checks to run once it is loaded. The checks
// capture nothing, as they read the process-wide values.
struct LoadCase {
    const char* name;
    QByteArray json;
    std::function<void()> check;
};

// A value that is not accepted must neither fail the load nor disturb the other keys.
TEST_F(SettingTest, LoadTable) {
    const LoadCase cases[] = {
        {"weight 300", R"({"lyricsFontWeight":300})", [] { EXPECT_EQ(lyricsFontWeightNotifier().value(), 300); }},
        {"weight 650 keeps 700", R"({"lyricsFontWeight":650})",
         [] { EXPECT_EQ(lyricsFontWeightNotifier().value(), 700); }},
        {"weight out of range", R"({"lyricsFontWeight":1000})",
         [] { EXPECT_EQ(lyricsFontWeightNotifier().value(), 700); }},
        {"weight as text", R"({"lyricsFontWeight":"300"})", [] { EXPECT_EQ(lyricsFontWeightNotifier().value(), 700); }},
        {"custom theme", R"({"mainPageTheme":"custom","lyricsPageTheme":"light"})",
         [] {
             EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::custom);
             EXPECT_EQ(lyricsPageThemeNotifier().value(), ThemeType::light);
         }},
        {"unknown themes", R"({"mainPageTheme":"neon","lyricsPageTheme":3})",
         [] {
             // The case before this one left custom and light in memory, so vivid here shows that
             // an unknown name or a number gives the default rather than keeping the current
             // theme.
             EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::vivid);
             EXPECT_EQ(lyricsPageThemeNotifier().value(), ThemeType::vivid);
         }},
        {"language", R"({"language":"zh"})", [] { EXPECT_EQ(localeNotifier().value(), "zh"); }},
        {"empty language follows the system", R"({"language":""})", [] { EXPECT_EQ(localeNotifier().value(), ""); }},
        {"null language", R"({"language":null})", [] { EXPECT_EQ(localeNotifier().value(), ""); }},
        {"numeric language", R"({"language":7})", [] { EXPECT_EQ(localeNotifier().value(), ""); }},
        {"bools of the wrong type keep their defaults",
         R"({"vibrationOn":"false","lyricsWave":0,"exitOnClose":null,"endDrawer":true})",
         [] {
             // No conversion takes place: the text "false" does not turn vibration off, nor does 0
             // turn the wave off. The valid endDrawer in the same object still takes effect.
             EXPECT_TRUE(vibrationOnNotifier().value());
             EXPECT_TRUE(lyricWaveEnabledNotifier().value());
             EXPECT_FALSE(exitOnCloseNotifier().value());
             EXPECT_TRUE(endDrawerNotifier().value());
         }},
        {"integer offset counts as a number", R"({"lyricsFontSizeOffset":2})",
         [] { EXPECT_EQ(lyricsFontSizeOffsetNotifier().value(), 2.0); }},
        {"text offset keeps the current one", R"({"lyricsFontSizeOffset":"2"})",
         [] { EXPECT_EQ(lyricsFontSizeOffsetNotifier().value(), 0.0); }},
        {"font family", R"({"fontFamily":"Imported"})", [] { EXPECT_EQ(fontFamilyNotifier().value(), "Imported"); }},
        {"font family of the wrong type", R"({"fontFamily":false})",
         [] { EXPECT_EQ(fontFamilyNotifier().value(), ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case could see its predecessor's result: the first sets the weight to
        // 300, and the second expects its refused 650 to leave 700.
        resetValues();
        loadFrom(c.json);
        c.check();
    }
    // A later save writes null for a language that follows the system.
    resetValues();
    loadFrom(R"({"language":""})");
    EXPECT_TRUE(saved().contains(R"("language":null,)"));
}

// After a failed read the values in memory do not reflect the file, so saving them would destroy
// the user's settings. Saving stays refused until a load succeeds.
TEST_F(SettingTest, AFileThatCouldNotBeReadIsNotOverwrittenBySave) {
    // A directory in the file's place fails the read as an I/O error does, even for root.
    QDir().mkpath(path("setting.json"));
    test::awaitTask(subject.load());
    // The file is readable again later in the run; the values in memory are the defaults.
    QDir(path("setting.json")).removeRecursively();
    const QByteArray kept = R"({"endDrawer":true,"mainPageTheme":"dark"})";
    test::writeAll(path("setting.json"), kept);
    // Differs from the true in the file, so an overwrite would show in the bytes, and the later
    // load visibly replaces this value.
    endDrawerNotifier().setValue(false);

    // Taken after the failed load, so that only lines logged by the save are counted.
    const qsizetype logBefore = logger().logText().size();
    // The file being readable again is not enough, because nothing has loaded it yet.
    EXPECT_FALSE(subject.save());
    EXPECT_EQ(test::readAll(path("setting.json")), kept);
    EXPECT_FALSE(endDrawerNotifier().value()) << "the change holds for this run";
    const QString logged = logger().logText().mid(logBefore);
    EXPECT_EQ(logged.count('\n'), 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains("Not saving " + path("setting.json"))) << logged.toStdString();

    // Once a load has read the file, save writes it again.
    test::awaitTask(subject.load());
    // The load takes the file's true over the false set while saving was refused.
    EXPECT_TRUE(endDrawerNotifier().value());
    EXPECT_TRUE(saved().contains(R"("endDrawer":true)"));
}

// Signals are counted across two loads: one of identical content, then one of broken JSON that
// falls back to defaults.
TEST_F(SettingTest, CorruptFileIsResetAndValuesNotifyOnlyOnChange) {
    // Loaded before the spies exist, so the changes that lead to this starting state are not
    // counted.
    loadFrom(R"({"endDrawer":true,"mainPageTheme":"dark"})");
    ThemeType themeSeenByUpdater = ThemeType::vivid;
    // Records the theme at the moment of the call. It starts as vivid, so seeing dark later proves
    // that the load ran the callback after setting the theme, even though the theme itself did not
    // change.
    subject.hoverFocusColorUpdater = [&] { themeSeenByUpdater = mainPageThemeNotifier().value(); };
    QSignalSpy drawer(&endDrawerNotifier(), &ValueNotifier::changed);
    QSignalSpy theme(&mainPageThemeNotifier(), &ValueNotifier::changed);
    loadFrom(R"({"endDrawer":true,"mainPageTheme":"dark"})");
    // Resetting to defaults before applying the file would signal twice here, from true to false
    // and back, so each value must be set once to its final state.
    EXPECT_EQ(drawer.count(), 0);
    EXPECT_EQ(theme.count(), 0);
    EXPECT_EQ(themeSeenByUpdater, ThemeType::dark) << "colours follow the theme just loaded";

    const qsizetype logBefore = logger().logText().size();
    // Cut off in the middle of a value, so the text does not parse and even the endDrawer key in
    // it is not used.
    loadFrom("{\"endDrawer\": tru");
    // The spy's count is cumulative: it was 0 after the identical load, and the single change from
    // true to the default false makes it 1.
    EXPECT_EQ(drawer.count(), 1);
    EXPECT_FALSE(endDrawerNotifier().value());
    EXPECT_EQ(theme.count(), 1);
    EXPECT_EQ(themeSeenByUpdater, ThemeType::vivid);
    // The broken content is moved aside under another name, and an empty object takes its place.
    EXPECT_EQ(test::readAll(path("setting.json")), "{}");
    EXPECT_TRUE(QFileInfo::exists(path("setting.json.corrupt")));
    EXPECT_TRUE(logger().logText().mid(logBefore).contains("Corrupted JSON file " + path("setting.json")));
}

}  // namespace
