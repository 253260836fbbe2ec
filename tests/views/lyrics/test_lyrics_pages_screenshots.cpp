// Pictures of the lyrics pages, saved under <build>/screenshots, in English and Chinese: the
// desktop page (1280 x 800) and the phone page (420 x 860) with a word-timed duet at two
// moments of its first line and with a song without lyrics, the phone page's compact form,
// and the adjust sheet. Run under Xvfb with xcb.

#include "await_task.h"
#include "lyrics_view_driver.h"
#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "lyrics/lyrics_loader.h"
#include "settings/view_settings.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/l10n.h"
#include "shell/option_menu.h"
#include "shell/page_routes.h"
#include "shell/song_options.h"
#include "songs/cover_picture.h"
#include "views/lyrics/lyric_line_style.h"
#include "views/lyrics/lyrics_page_controller.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Later siblings are drawn on top: sheets over the pages, dialogs over both. The pages sit in an
// item of their own because the dialog layer uses that item as its backdrop source and must not be
// part of it.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        Item {
            id: pages
            anchors.fill: parent
            LyricsPageHost { objectName: "host"; anchors.fill: parent }
        }
        OptionSheetLayer { anchors.fill: parent }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
    })";

// Runs every test once per language code given as the parameter. A test first calls playSong(),
// then builds its view and calls open(), so the page finds the song, its lyrics and its colours
// ready when it is created.
class LyricsPagesScreenshots : public test::PlaybackFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        test::services().setEngine(*engine);
        // The language is set before any view exists, so the page is built with it from the start.
        // It is shared by the whole process, which is why TearDown puts it back to "en".
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        QFile file(QStringLiteral(VESTREL_FIXTURES_DIR "/lyrics/karaoke_duet.ttml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        duetText = QString::fromUtf8(file.readAll());
    }
    void TearDown() override {
        songScreenHooks() = {};
        localeNotifier().setValue(QStringLiteral("en"));
        PlaybackFixture::TearDown();
    }

    // The current song, with a painted cover in the picture cache and `lyrics`.
    void playSong(const QString& lyrics) {
        song = addSong(QStringLiteral("duet"));
        song->tags.title = QStringLiteral("Two Voices (双声)");
        song->tags.artist = QStringLiteral("Ana & Ben");
        song->tags.album = QStringLiteral("Night Songs");
        const QString key = QStringLiteral("cover-of-duet");
        QDir().mkpath(getPicturesPath(sourceType()));
        // The file name is the MD5 of the key, and the song's picture below is formed from the
        // same key. The two have to agree for the painted cover to be found.
        test::writeCoverPicture(getPicturesPath(sourceType()) + QLatin1Char('/') + md5Hex(key), 400,
                                QColor(0xE0, 0x6C, 0x3C), QColor(0x3A, 0x2A, 0x7A), 90, "JPG");
        song->setPicture(CoverPicture::form(key));
        // The lyrics are attached before the song becomes current, so whatever reacts to the
        // change of song already sees them. An empty text gives the song without lyrics.
        song->parsedLyrics = parseLyricsText(lyrics, 40s);
        PlaybackEngineTestAccess::setCurrentSong(*engine, song);
        // As the engine's hook does for a new song: the page colours follow its cover.
        test::awaitTask(colorManager().updateCurrentSongColors(song->picture()));
    }
    // Opens the page in a window of that size; returns false when it did not open.
    bool open(test::QmlTestView& view) {
        // The provider has to be registered before the page opens, since the page asks for its
        // cover images as soon as it is built.
        registerCoverImageProvider(view.window().engine());
        QQuickItem* host = view.find(QStringLiteral("host"));
        if (!host)
            return false;
        host->setProperty("engine", QVariant::fromValue(static_cast<QObject*>(engine.get())));
        // Parks the pointer in the bottom left corner, so that no control is drawn hovered in the
        // pictures.
        QTest::mouseMove(&view.window(), QPoint(2, view.window().height() - 2));
        PageRoutes::instance().openLyricsPage();
        // The 30 seconds are only an upper limit for slow machines; the wait ends as soon as the
        // page covers what is below.
        return QTest::qWaitFor([&] { return host->property("coversBelow").toBool(); }, 30000);
    }
    void moveTo(LyricDuration position) { test::moveLyricsTo(*engine, *player, song.get(), position); }
    // The named items are drawn wholly inside the window.
    static void expectShown(test::QmlTestView& view, const QStringList& names) {
        const QRectF window(QPointF(0, 0), QSizeF(view.window().size()));
        for (const QString& name : names) {
            QQuickItem* item = view.find(name);
            // A missing item ends this helper, not the test that called it, so the names after it
            // are not checked while the test goes on.
            ASSERT_NE(item, nullptr) << name.toStdString();
            EXPECT_TRUE(window.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
                << name.toStdString();
        }
    }
    // Every text inside the window and not wider than it; the song's title among them.
    static void expectTexts(test::QmlTestView& view, const QStringList& wanted) {
        QList<QQuickItem*> texts;
        test::collectTexts(view.window().contentItem(), &texts);
        // Half a pixel is allowed on each side, so that fractional layout positions do not fail: a
        // width of 420 accepts -0.5 to 420.5.
        const QRectF window(QPointF(-0.5, -0.5), QSizeF(view.window().size()) + QSizeF(1, 1));
        QStringList shown;
        for (QQuickItem* text : texts) {
            const QString value = text->property("text").toString();
            shown << value;
            // An item is often wider than its text, so the narrower of the two widths counts: a
            // 300 pixel item holding 120 pixels of text is measured as 120.
            QRectF drawn =
                text->mapRectToScene(QRectF(0, 0, std::min(text->width(), text->property("contentWidth").toReal()),
                                            text->property("contentHeight").toReal()));
            // A list cuts the lines it scrolls at its edges.
            for (QQuickItem* above = text->parentItem(); above; above = above->parentItem()) {
                // Clips add up through the ancestors, so the rectangle is cut by each clipping one
                // and not just by the nearest.
                if (above->clip())
                    drawn &= above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
            }
            // The page swiped out of sight (wholly outside) is clipped away.
            if (!drawn.intersects(window))
                continue;
            EXPECT_TRUE(window.contains(drawn)) << value.toStdString();
        }
        for (const QString& text : wanted)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " is not shown";
    }
    // The desktop page as it opens: every lyric line already in the large layout of this
    // window (its size and side), and the font-size buttons over no part of the lyric list.
    static void expectLargeLinesUncovered(test::QmlTestView& view) {
        QList<QQuickItem*> lines;
        collectLines(view.window().contentItem(), &lines);
        // Without this an empty list would pass, since the loop below would check nothing.
        ASSERT_FALSE(lines.isEmpty());
        const QSize window = view.window().size();
        // The expected values come from the same layout rules the lines use, fed with this
        // window's size. A line still laid out for another size or for the small form would differ
        // in font size or alignment.
        const LyricLineMetrics large =
            lyricLineMetrics(window.width(), window.height(), true, lyricsFontSizeOffsetNotifier().value());
        for (QQuickItem* line : lines) {
            SCOPED_TRACE(line->objectName().toStdString());
            EXPECT_DOUBLE_EQ(line->property("metrics").toMap().value(QStringLiteral("fontSize")).toDouble(),
                             large.fontSize);
            const auto align = LyricAlign(line->property("lineAlign").toInt());
            EXPECT_EQ(line->property("side").toMap().value(QStringLiteral("textAlignment")).toInt(),
                      lyricLineAlignment(align, true).textAlignment);
        }
        // The list and the buttons have different parents, so both are brought into scene
        // coordinates before they are compared.
        const auto box = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem* list = view.find(QStringLiteral("lyricsList"));
        QQuickItem* buttons = view.find(QStringLiteral("lyricsPageFontButtons"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(buttons, nullptr);
        EXPECT_FALSE(box(buttons).intersects(box(list)));
    }
    static void collectLines(QQuickItem* item, QList<QQuickItem*>* lines) {
        // An invisible item hides its whole subtree, so the walk stops there and lines of hidden
        // pages are not collected.
        if (!item->isVisible())
            return;
        if (item->objectName().startsWith(QLatin1String("lyricLine:")))
            lines->append(item);
        for (QQuickItem* child : item->childItems())
            collectLines(child, lines);
    }
    // The language is part of the name, as in "lyrics_page_phone_zh", so the two runs do not
    // overwrite each other's pictures.
    QString shot(const char* name) const {
        return QString::fromLatin1(name) + QLatin1Char('_') + QString::fromLatin1(GetParam());
    }

    ScopedValue<std::chrono::milliseconds> fastOpen{PageRoutes::lyricsRouteForwardDuration, 30ms};
    ScopedValue<std::chrono::milliseconds> fastSheet{OptionSheets::transitionDuration, 30ms};
    QString duetText;
    SongPtr song;
};

TEST_P(LyricsPagesScreenshots, DesktopAndPhonePagesWithTheDuetAndWithoutLyrics) {
    struct Form {
        const char* name;
        int width, height;
        QStringList parts;
    };
    // The parts listed for a form must be wholly visible both with and without lyrics. 700 x 600
    // is wider than tall and so gives the compact form, with the small cover in place of the large
    // one.
    const Form forms[] = {
        {"lyrics_page_desktop",
         1280,
         800,
         {"lyricsPageCover", "lyricsPageTitle", "lyricsPageTitleBar", "lyricsPageFontButtons",
          "lyricsPageDesktopLyrics"}},
        {"lyrics_page_phone", 420, 860, {"lyricsPageLargeCover", "lyricsPageMore", "lyricsPageFontLarger"}},
        {"lyrics_page_phone_compact", 700, 600, {"lyricsPageSmallCover", "lyricsPageMore"}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        {
            // Each half has a scope of its own, so its window is gone before the next song is made
            // current and the next page starts afresh.
            playSong(duetText);
            test::QmlTestView view(kWindow, form.width, form.height);
            ASSERT_TRUE(view.ok());
            ASSERT_TRUE(open(view));
            // The backdrop is the host's blurred cover, kept from one opening to the next.
            QQuickItem* sharedBlur = view.find(QStringLiteral("lyricsPageSharedBlur"));
            ASSERT_NE(sharedBlur, nullptr);
            EXPECT_TRUE(sharedBlur->isVisible());
            if (form.width == 1280)
                expectLargeLinesUncovered(view);
            moveTo(1900ms);
            // The fill must have begun before it is measured. If it were still 0, the later
            // comparison would say little about the words moving on.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return test::karaokeFilledWidth(view.window().contentItem()) > 0; }, 2000));
            test::saveScreenshot(view, shot(form.name) + QStringLiteral("_early"), 500);
            const double early = test::karaokeFilledWidth(view.window().contentItem());
            expectShown(view, form.parts);
            expectTexts(view, {QStringLiteral("Two Voices (双声)")});
            moveTo(3100ms);
            test::saveScreenshot(view, shot(form.name) + QStringLiteral("_later"), 400);
            // The margin of 30 keeps small differences from passing as progress; the 1.2 seconds
            // between the two positions have to show clearly.
            EXPECT_GT(test::karaokeFilledWidth(view.window().contentItem()), early + 30) << "the fill has moved on";
        }
        {
            playSong(QString());
            test::QmlTestView view(kWindow, form.width, form.height);
            ASSERT_TRUE(view.ok());
            ASSERT_TRUE(open(view));
            test::saveScreenshot(view, shot(form.name) + QStringLiteral("_no_lyrics"), 400);
            // The same parts as before: a song without lyrics takes nothing away from the page
            // around them.
            expectShown(view, form.parts);
            EXPECT_EQ(test::karaokeFilledWidth(view.window().contentItem()), 0);
        }
    }
}

TEST_P(LyricsPagesScreenshots, PhoneSecondPageShowsTheLargeLyrics) {
    playSong(duetText);
    test::QmlTestView view(kWindow, 420, 860);
    ASSERT_TRUE(view.ok());
    ASSERT_TRUE(open(view));
    QQuickItem* swipe = view.find(QStringLiteral("lyricsPageSwipe"));
    ASSERT_NE(swipe, nullptr);
    // Sets the index directly instead of swiping, so the result does not depend on how a gesture
    // is recognised.
    swipe->setProperty("currentIndex", 1);
    moveTo(3100ms);
    test::saveScreenshot(view, shot("lyrics_page_phone_expanded"), 600);
    expectShown(view, {"lyricsPageExpandedPlay"});
    // The first page now lies outside the window, and expectTexts() passes over texts that are
    // wholly outside, so only the texts of the second page have to fit.
    expectTexts(view, {QStringLiteral("Two Voices (双声)")});
    EXPECT_GT(test::karaokeFilledWidth(view.window().contentItem()), 0);
}

TEST_P(LyricsPagesScreenshots, AdjustAndMoreSheets) {
    playSong(duetText);
    // Set before the page opens, so that the adjust sheet has a negative value to show from the
    // start.
    song->lyricsTimeOffset = -1200;
    test::QmlTestView view(kWindow, 420, 860);
    ASSERT_TRUE(view.ok());
    ASSERT_TRUE(open(view));
    QQuickItem* page = view.find(QStringLiteral("portraitLyricsPage"));
    ASSERT_NE(page, nullptr);
    // The object belongs to the page, which stays open beneath both sheets, so the pointer holds
    // to the end of the test.
    auto* actions = page->property("actions").value<LyricsPageActions*>();

    view.click(view.find(QStringLiteral("lyricsPageMore")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("lyricsMoreSheet")) != nullptr; }, 2000));
    // The sheet can be found as soon as it exists, while it may still be sliding in. The pause
    // outlasts the 30 ms transition, so that positions are checked at rest.
    QTest::qWait(100);
    // The wanted labels come from the active language table, so the same check serves both
    // languages.
    expectTexts(view, {L10n::instance().table().addToPlaylist(), L10n::instance().table().songInfo(),
                       L10n::instance().table().adjustLyrics()});
    test::saveScreenshot(view, shot("lyrics_page_more_sheet"), 200);

    view.click(view.find(QStringLiteral("lyricsMore_adjustLyrics")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find(QStringLiteral("lyricsAdjustSheet")) != nullptr; }, 2000));
    QTest::qWait(100);
    // "0.0" is the shared font size offset, which no step has changed here, and "-1.2 s" is the
    // song's own -1200 ms.
    expectTexts(view, {L10n::instance().table().fontSize(), L10n::instance().table().offset(),
                       L10n::instance().table().fontWeight(), QStringLiteral("0.0"), QStringLiteral("-1.2 s")});
    expectShown(view, {"fontSizeMinus", "fontSizePlus", "offsetMinus", "offsetPlus", "fontWeightSlider"});

    // The offset's plus button: 100 ms a press, the text follows once stored.
    view.click(view.find(QStringLiteral("offsetPlus")));
    // The press is stored asynchronously, so the text is read only once the actions are no longer
    // busy: -1200 + 100 = -1100, shown as "-1.1 s".
    ASSERT_TRUE(waitUntil([&] { return !actions->offsetBusy(); }));
    EXPECT_EQ(song->lyricsTimeOffset, -1100);
    EXPECT_EQ(view.find(QStringLiteral("offsetValue"))->property("text").toString(), QStringLiteral("-1.1 s"));
    test::saveScreenshot(view, shot("lyrics_page_adjust_sheet"), 200);
}

INSTANTIATE_TEST_SUITE_P(Languages, LyricsPagesScreenshots, ::testing::Values("en", "zh"));

}  // namespace
