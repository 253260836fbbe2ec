// Theme colours: each group follows its theme, the vivid values follow the cover colours,
// the contrast colours of a known cover, the hover-and-focus flag and the pickers for the
// screen family showing; QML sees the colours, the pickers and the theme enum.

#include "await_task.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "library/tag_reader.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/picture_load_scheduler.h"
#include "songs/cover_picture.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

using namespace vestrel;

namespace {

// Drives the shared colorManager() by setting themes, pictures and view state, then reads the
// resulting colours back as hex text. Themes, view mode, the lyrics-page flag and the manager's
// colours are process-wide, so the fixture puts them back after each test. The tests set the
// inputs first and then call the matching update, because a colour is a stored result of the last
// update. Most pictures carry their colours already, which keeps loading out of the way; two
// copied audio files cover the asynchronous path.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// Gives "#AARRGGBB" with the alpha first, so #4BD6C9A8 is D6C9A8 at alpha 75. Plain strings make a
// failed comparison readable.
std::string hex(const QColor& color) { return color.name(QColor::HexArgb).toUpper().toStdString(); }

class ThemeColours : public test::TempAppDir {
protected:
    // The temporary directory comes first, then the source type, and queued loads from an earlier
    // test are dropped so that they cannot run during this one.
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        pictureLoadScheduler().clear();
    }
    // Restores the inputs first and calls updateColors() after them, so the stored colours are
    // derived from the restored values.
    void TearDown() override {
        mainPageThemeNotifier().setValue(ThemeType::vivid);
        lyricsPageThemeNotifier().setValue(ThemeType::vivid);
        viewModeNotifier().setValue(ViewMode::normal);
        isLyricsPageOpen().setValue(false);
        // Resetting the cover colour leaves the contrast colours as they were, so they have to be
        // regenerated in a separate step right after it.
        manager.resetCurrentCoverArtColor();
        manager.regenerateContrastColorTheme();
        manager.updateBigPictureRelatedColors(nullptr);
        manager.updateColors();
        pictureLoadScheduler().clear();
    }
    // Sets both themes before the single update, so no colours are computed from one new and one
    // old theme.
    void setThemes(ThemeType main, ThemeType lyrics) {
        mainPageThemeNotifier().setValue(main);
        lyricsPageThemeNotifier().setValue(lyrics);
        manager.updateColors();
    }
    // A record whose colours are already known, so no load happens.
    static CoverPicturePtr pictureWithColours(QColor average, std::optional<QColor> dimmed = std::nullopt) {
        // The path is made from the average colour, so pictures of different colours get different
        // paths. QColor::name() leaves out the alpha, so two colours that differ only in alpha
        // would share one.
        auto picture = std::make_shared<CoverPicture>(QStringLiteral("/m/%1").arg(average.name()), QStringLiteral("x"));
        picture->averageColor = average;
        // Without a dimmed colour the manager has only the average to tint with.
        picture->dimmedColor = dimmed;
        return picture;
    }

    ColorManager& manager = colorManager();
};

}  // namespace

TEST_F(ThemeColours, EachGroupFollowsItsTheme) {
    // The group sizes are fixed numbers, so adding a themed colour to a group means changing them
    // here. The first and last entries are compared as pointers, which also checks the order at
    // both ends.
    EXPECT_EQ(manager.myMainPageColors.size(), 16);
    EXPECT_EQ(manager.myLyricsPageColors.size(), 7);
    EXPECT_EQ(manager.myMiniViewColors.size(), 6);
    EXPECT_EQ(manager.myMainPageColors.first(), manager.pageBackgroundColor());
    EXPECT_EQ(manager.myMainPageColors.last(), manager.volumeBarColor());

    // In the vivid row the search field and the divider use the same grey, the first at alpha 0x4B
    // and the second opaque. The custom theme expects the same five values as the dark one.
    struct Case {
        ThemeType theme;
        QRgb pageBackground, searchField, divider, lyricsBackground, lyricsForeground;
    };
    // With no song and no background picture the cover colours are grey #FF9E9E9E, whose
    // contrast foreground is #FFE3E8E8.
    const Case cases[] = {
        {ThemeType::vivid, 0x64F5F5F5, 0x4B9E9E9E, 0xFF9E9E9E, 0x00000000, 0xFFE3E8E8},
        {ThemeType::light, 0xFFF5F5F5, 0xFFEEEEEE, 0xFF9E9E9E, 0xFFEEEEEE, 0xFF212121},
        {ThemeType::dark, 0xFF323232, 0xFF616161, 0xFF616161, 0xFF323232, 0xFFE0E0E0},
        {ThemeType::custom, 0xFF323232, 0xFF616161, 0xFF616161, 0xFF323232, 0xFFE0E0E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(themeTypeName(c.theme).toStdString());
        setThemes(c.theme, c.theme);
        EXPECT_EQ(hex(manager.pageBackgroundColor()->value()), hex(argb(c.pageBackground)));
        EXPECT_EQ(hex(manager.searchFieldColor()->value()), hex(argb(c.searchField)));
        EXPECT_EQ(hex(manager.dividerColor()->value()), hex(argb(c.divider)));
        EXPECT_EQ(hex(manager.lyricsPageBackgroundColor()->value()), hex(argb(c.lyricsBackground)));
        EXPECT_EQ(hex(manager.lyricsPageForegroundColor()->value()), hex(argb(c.lyricsForeground)));
        // The mini view is always vivid.
        EXPECT_EQ(hex(manager.miniViewForegroundColor()->value()), "#FFE3E8E8");
        // The mini view's button is its foreground E3E8E8 at alpha 0x32. These three values stay
        // the same in each row, whatever theme is set.
        EXPECT_EQ(hex(manager.miniViewButtonColor()->value()), "#32E3E8E8");
        EXPECT_EQ(hex(manager.miniViewMenuColor()->value()), "#1AFFFFFF");
    }

    // Each family reads its own theme.
    setThemes(ThemeType::dark, ThemeType::light);
    // The main pages are dark and the lyrics page is light here, so a colour read from the wrong
    // family's theme would show.
    EXPECT_EQ(hex(manager.textColor()->value()), "#FFBDBDBD");
    EXPECT_EQ(hex(manager.lyricsPageButtonColor()->value()), "#B3FFFFFF");

    // An update that changes nothing tells nobody.
    QSignalSpy spy(manager.textColor(), &ThemedColor::valueChanged);
    // The themes are the same as in the last update, so the stored value does not change and no
    // signal may be sent. The switch to light that follows changes it once, giving one signal in
    // total.
    manager.updateColors();
    EXPECT_EQ(spy.count(), 0);
    setThemes(ThemeType::light, ThemeType::light);
    EXPECT_EQ(spy.count(), 1);
}

// Checks the generator on fixed colours first, then the whole path from an audio file to the
// lyrics page, then a load that finishes late, and last the reset.
TEST_F(ThemeColours, ContrastColoursOfAKnownCover) {
    struct Case {
        QRgb cover, foreground, highlight;
    };
    // The cover's relative luminance picks the branch: below 0.45 it counts as dark and gets light
    // text, above it gets near-black text. The two greys are one step apart and lie on either side
    // of that limit.
    const Case cases[] = {
        {0xFF9E9E9E, 0xFFE3E8E8, 0xFFF7F1ED},  // grey, nothing playing: dark, highlight saturation 0.4
        {0xFF1E3C78, 0xFFE8E6E3, 0xFFEBEBFA},  // dark blue
        {0xFFFFF0C8, 0xFF22252A, 0xFF3A3D0F},  // light cream: near-black ones
        {0xFFB2B2B2, 0xFFE3E8E8, 0xFFF7F1ED},  // relative luminance just below 0.45: dark
        {0xFFB3B3B3, 0xFF222A2A, 0xFF362117},  // just above: light
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(argb(c.cover)));
        const ContrastColorTextTheme theme = ContrastColorGenerator::generate(argb(c.cover));
        EXPECT_EQ(hex(theme.foregroundColor), hex(argb(c.foreground)));
        EXPECT_EQ(hex(theme.highlightColor), hex(argb(c.highlight)));
    }
    // Confirms that the two greys really straddle the limit: by the standard sRGB formula they
    // come to about 0.445 and 0.451. If the formula changed, this would tell a wrong luminance
    // from a wrong contrast colour.
    EXPECT_LT(relativeLuminance(argb(0xFFB2B2B2)), 0.45);
    EXPECT_GT(relativeLuminance(argb(0xFFB3B3B3)), 0.45);

    // A song with the red fixture cover (#FD0000) is loaded.
    setThemes(ThemeType::vivid, ThemeType::vivid);
    const QString song = path("song.flac");
    QFile::copy(test::fixturePath("audio/tagged.flac"), song);
    // The update is a coroutine that has to load the picture first, so the test waits for it to
    // finish before reading colours.
    test::awaitTask(manager.updateCurrentSongColors(CoverPicture::form(song)));
    EXPECT_EQ(hex(manager.currentCoverArtColor()), "#FFFD0000");
    // Red carries little luminance: #FD0000 comes to about 0.21, below 0.45, so the song gets the
    // light foreground.
    EXPECT_EQ(hex(manager.contrastColorTheme().foregroundColor), "#FFE3E8E8");
    EXPECT_EQ(hex(manager.contrastColorTheme().highlightColor), "#FFFAF0EB");
    EXPECT_EQ(hex(manager.lyricsPageHighlightTextColor()->value()), "#FFFAF0EB");
    // The selected item is the contrast foreground at alpha 0x32, while the highlight text above
    // takes the contrast highlight unchanged.
    EXPECT_EQ(hex(manager.lyricsPageSelectedItemColor()->value()), "#32E3E8E8");

    // A slow load overtaken by a later song does not overwrite the later song's colour.
    const QString other = path("other.mp3");
    QFile::copy(test::fixturePath("audio/tagged.mp3"), other);
    // Started but not awaited, so it is still pending when the next song arrives. The next picture
    // has its colour already and finishes first.
    QCoro::Task<> slow = manager.updateCurrentSongColors(CoverPicture::form(other));
    test::awaitTask(manager.updateCurrentSongColors(pictureWithColours(argb(0xFF102030))));
    // Lets the overtaken load run to its end. Its result must be discarded, or the check below
    // would see the colour of other.mp3.
    test::awaitTask(std::move(slow));
    EXPECT_EQ(hex(manager.currentCoverArtColor()), "#FF102030");

    // Clearing the queue turns the cover colour grey and recomputes nothing.
    const ContrastColorTextTheme before = manager.contrastColorTheme();
    manager.resetCurrentCoverArtColor();
    EXPECT_EQ(hex(manager.currentCoverArtColor()), "#FF9E9E9E");
    // The contrast colours still belong to the last song, so they do not match the grey cover
    // colour until they are regenerated.
    EXPECT_EQ(manager.contrastColorTheme(), before);
}

// The mini view goes by the cover, and so does an open lyrics page with the vivid theme. In the
// other cases the main theme decides, and only dark gives true.
TEST_F(ThemeColours, HoverAndFocusFlag) {
    struct Case {
        const char* name;
        ThemeType main, lyrics;
        bool lyricsOpen;
        ViewMode mode;
        QRgb cover;
        bool light;
    };
    // Covers are chosen against the theme where the two could be confused. The dark main pages
    // have the bright cover F0F0F0 and still expect true, and the mini view has light themes over
    // the dark cover 202020 and expects true as well.
    const Case cases[] = {
        {"light main pages", ThemeType::light, ThemeType::vivid, false, ViewMode::normal, 0xFF101010, false},
        {"dark main pages", ThemeType::dark, ThemeType::vivid, false, ViewMode::normal, 0xFFF0F0F0, true},
        {"custom is not dark here", ThemeType::custom, ThemeType::vivid, false, ViewMode::normal, 0xFF101010, false},
        {"vivid main pages", ThemeType::vivid, ThemeType::vivid, false, ViewMode::normal, 0xFF101010, false},
        {"vivid lyrics over a dark cover", ThemeType::light, ThemeType::vivid, true, ViewMode::normal, 0xFF202020,
         true},
        {"vivid lyrics over a light cover", ThemeType::dark, ThemeType::vivid, true, ViewMode::normal, 0xFFF0F0F0,
         false},
        {"light lyrics follow the main theme", ThemeType::dark, ThemeType::light, true, ViewMode::normal, 0xFFF0F0F0,
         true},
        {"mini view over a dark cover", ThemeType::light, ThemeType::light, false, ViewMode::mini, 0xFF202020, true},
        {"mini view over a light cover", ThemeType::dark, ThemeType::dark, false, ViewMode::mini, 0xFFF0F0F0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setThemes(c.main, c.lyrics);
        isLyricsPageOpen().setValue(c.lyricsOpen);
        viewModeNotifier().setValue(c.mode);
        manager.setCurrentCoverArtColor(argb(c.cover));
        // The flag is computed on request, so this has to come after the themes, the page, the
        // mode and the cover are all set.
        updateHoverFocusColor();
        EXPECT_EQ(manager.lightHoverFocusColorNotifier.value(), c.light);
    }
}

// updateBigPictureRelatedColors() recomputes the tinted colours itself, so no updateColors() call
// follows it in this test.
TEST_F(ThemeColours, PageBackgroundTintsFourMainPageColours) {
    setThemes(ThemeType::vivid, ThemeType::vivid);
    // The dimmed colour differs from the average, so the checks below can tell which of the two
    // was used: the cover colour keeps the average and the tints take the dimmed one.
    const CoverPicturePtr bright = pictureWithColours(argb(0xFFFFF0C8), argb(0xFFD6C9A8));
    manager.updateBigPictureRelatedColors(bright);
    EXPECT_EQ(manager.backgroundPicture(), bright);
    EXPECT_EQ(hex(manager.backgroundCoverArtColor()), "#FFFFF0C8");
    EXPECT_EQ(hex(manager.searchFieldColor()->value()), "#4BD6C9A8") << "the dimmed colour, alpha 75";
    EXPECT_EQ(hex(manager.buttonColor()->value()), "#4BD6C9A8");
    EXPECT_EQ(hex(manager.selectedItemColor()->value()), "#4BD6C9A8");
    EXPECT_EQ(hex(manager.dividerColor()->value()), "#FFD6C9A8") << "its own alpha";

    manager.updateBigPictureRelatedColors(pictureWithColours(argb(0xFF304050)));
    EXPECT_EQ(hex(manager.searchFieldColor()->value()), "#4B304050") << "a darker picture tints with its average";
    // Built directly with no colour set, which stands for a picture whose colours have not been
    // worked out yet.
    manager.updateBigPictureRelatedColors(std::make_shared<CoverPicture>("/not/computed", "y"));
    EXPECT_EQ(hex(manager.backgroundCoverArtColor()), "#FF9E9E9E") << "no colour yet counts as grey";

    // Outside the vivid theme the page background changes nothing.
    setThemes(ThemeType::light, ThemeType::light);
    manager.updateBigPictureRelatedColors(bright);
    EXPECT_EQ(hex(manager.searchFieldColor()->value()), "#FFEEEEEE");
}

// The main and lyrics themes differ, and so do the background picture (304050) and the song's
// cover (102030), so each wrong source gives a different colour.
TEST_F(ThemeColours, PickersMatchTheScreenFamilyShowing) {
    setThemes(ThemeType::dark, ThemeType::light);
    manager.updateBigPictureRelatedColors(pictureWithColours(argb(0xFF304050)));
    manager.setCurrentCoverArtColor(argb(0xFF102030));
    struct Case {
        const char* name;
        ViewMode mode;
        bool lyricsOpen;
        ThemedColor* text;
        ThemedColor* divider;
        QColor background;
        QColor base;
    };
    // The text and divider entries are pointers read during the loop, but the backgrounds are
    // copied here. The array therefore has to be built after the themes and pictures are set.
    const Case cases[] = {
        {"main pages", ViewMode::normal, false, manager.textColor(), manager.dividerColor(),
         manager.panelColor()->value(), argb(0xFF304050)},
        {"lyrics page", ViewMode::normal, true, manager.lyricsPageForegroundColor(), manager.lyricsPageDividerColor(),
         manager.lyricsPageBackgroundColor()->value(), argb(0xFF102030)},
        {"mini view, even over the lyrics page", ViewMode::mini, true, manager.miniViewForegroundColor(),
         manager.miniViewDividerColor(), QColor(Qt::transparent), argb(0xFF102030)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewModeNotifier().setValue(c.mode);
        isLyricsPageOpen().setValue(c.lyricsOpen);
        EXPECT_EQ(manager.getSpecificTextColor(), c.text->value());
        EXPECT_EQ(manager.getSpecificDividerColor(), c.divider->value());
        EXPECT_EQ(manager.getSpecificBgColor(), c.background);
        // The main pages take the background picture as their base, while the lyrics page and the
        // mini view take the current song's cover.
        EXPECT_EQ(manager.getSpecificBgBaseColor(), c.base);
    }

    // The base colours of the lyrics page and of the main-page covers and search field.
    EXPECT_EQ(manager.getSpecificLyricsPageCoverArtBaseColor(), manager.lyricsPageBackgroundColor()->value());
    // Outside the vivid theme a missing picture falls back to the panel colour; under vivid,
    // further down, it gives grey.
    EXPECT_EQ(manager.getSpecificMainPageCoverArtBaseColorForm(nullptr), manager.panelColor()->value());
    setThemes(ThemeType::vivid, ThemeType::vivid);
    EXPECT_EQ(manager.getSpecificLyricsPageCoverArtBaseColor(), argb(0xFF102030));
    const CoverPicturePtr notComputed = std::make_shared<CoverPicture>("/m/a", "z");
    // No value means that the picture exists but its colour is not known yet. A null picture is a
    // different case and gives grey at once.
    EXPECT_EQ(manager.getSpecificMainPageCoverArtBaseColorForm(notComputed), std::nullopt);
    EXPECT_EQ(manager.getSpecificMainPageCoverArtBaseColorForm(nullptr), argb(0xFF9E9E9E));
    EXPECT_EQ(manager.getSpecificMainPageSearchFieldColorForm(nullptr), argb(0x4B9E9E9E));
    // The search field takes the same base colour at alpha 0x4B, so 304050 becomes 4B304050.
    EXPECT_EQ(manager.getSpecificMainPageSearchFieldColorForm(pictureWithColours(argb(0xFF304050))), argb(0x4B304050));
}

TEST_F(ThemeColours, QmlBindsToColoursPickersAndTheThemeEnum) {
    setThemes(ThemeType::light, ThemeType::light);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The colours are bound through the notifying "value" properties. chooseDark() writes the
    // theme from QML, and the last line pins the number that QML sees for the mini mode.
    component.setData(R"(
        import QtQuick
        import Vestrel
        QtObject {
            property color text: ColorManager.textColor.value
            property color picked: ColorManager.specificTextColor
            property bool lightHover: ColorManager.lightHoverFocusColorNotifier.value
            property bool isLight: ColorManager.mainPageThemeNotifier.value === Theme.ThemeType.light
            function chooseDark() { ColorManager.mainPageThemeNotifier.value = Theme.ThemeType.dark }
            property bool mini: View.ViewMode.mini === 1
        }
    )",
                      QUrl("qrc:/test.qml"));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("text").value<QColor>(), argb(0xFF212121));
    EXPECT_EQ(object->property("picked").value<QColor>(), argb(0xFF212121));
    EXPECT_TRUE(object->property("isLight").toBool());
    EXPECT_TRUE(object->property("mini").toBool());

    QMetaObject::invokeMethod(object.get(), "chooseDark");
    EXPECT_EQ(mainPageThemeNotifier().value(), ThemeType::dark);
    EXPECT_FALSE(object->property("isLight").toBool());
    // Writing the theme has already changed isLight, but the colours and the hover flag are stored
    // results, and each needs its own update before the bindings can show it.
    manager.updateMainPageColors();
    updateHoverFocusColor();
    EXPECT_EQ(object->property("text").value<QColor>(), argb(0xFFBDBDBD)) << "bindings follow the update";
    // The picker is a property computed from several inputs, so this checks that it announces the
    // change too.
    EXPECT_EQ(object->property("picked").value<QColor>(), argb(0xFFBDBDBD));
    EXPECT_TRUE(object->property("lightHover").toBool());
}
