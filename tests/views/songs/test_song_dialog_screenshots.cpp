// Pictures of the song information dialog (top and scrolled to the end) and the tag editor
// on a tagged fixture song, in English and Chinese, saved under <build>/screenshots. Run
// under Xvfb with the xcb platform when xvfb-run exists. The checks are what a user must
// see: the title and the first rows inside the panel, no text running out sideways, the
// arrow keys scrolling the list.

#include "dialog_driver.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "shell/cover_image_provider.h"
#include "shell/dialogs.h"
#include "shell/l10n.h"
#include "songs/cover_picture.h"
#include "views/songs/song_dialogs.h"

#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// The parameter is the locale code, set before a dialog opens so that its labels come up in that
// language. Each test gets a temporary support folder, an empty library and one song whose
// technical data comes from a real FLAC file while its texts are replaced in memory. A test then
// opens a dialog in its own window, waits for the panel, checks the geometry with expectReadable,
// saves a picture and closes the dialog again before the window goes away.
class SongDialogScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no dialog is opened without
        // a folder to hold the song.
        ASSERT_TRUE(appDir.isValid());
        setAppSupportDir(appDir.path());
        setSourceType(SourceType::local);
        globalPictureList() = {};
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        setLibrary(std::make_shared<Library>());

        const QString file = appDir.filePath(QStringLiteral("Music/Jay Chou/07 晴天.flac"));
        test::writeAll(file, test::readAll(test::fixturePath(QStringLiteral("audio/tagged.flac"))));
        // Only this copy of the tags is changed below, the file keeps its own. Fields that are not
        // assigned, such as the format, still come from the file, and the FLAC check relies on
        // that.
        SongTags tags = TagReader::readLocalFile(file, false).tags.value_or(SongTags{});
        tags.title = QStringLiteral("晴天 (Sunny Day)");
        tags.artist = QStringLiteral("周杰伦");
        tags.album = QStringLiteral("叶惠美");
        tags.albumArtist = QStringLiteral("周杰伦");
        tags.genre = QStringLiteral("Mandopop");
        // The tag editor test expects these three numbers as the texts "2003", "7" and "1".
        tags.year = 2003;
        tags.track = 7;
        tags.disc = 1;
        // The first time stamp is what the editor test looks for at the start of the lyrics field.
        tags.lyrics = QStringLiteral(
            "[00:29.35]故事的小黄花\n[00:32.41]从出生那年就飘着\n[00:35.62]童年的荡秋千\n"
            "[00:38.73]随记忆一直晃到现在\n[00:42.00]Re So So Si Do Si La\n[00:45.10]So La Si Si Si Si La Si La So\n"
            "[00:48.30]吹着前奏望着天空\n[00:51.50]我想起花瓣试着掉落");
        song = std::make_shared<Song>(tags, file, Song::Options{.path = file});
    }
    void TearDown() override {
        // The locale and the library are shared by the whole process, so later tests must not
        // inherit Chinese labels or this library.
        localeNotifier().setValue(QStringLiteral("en"));
        setLibrary(nullptr);
    }

    // No text runs out of the panel sideways; the named ones lie wholly inside it.
    static void expectReadable(QQuickItem* panel, const QStringList& wholly, test::QmlTestView& view) {
        // Everything is mapped to scene coordinates, so items at different depths of the tree can
        // be compared with the panel and with the window.
        const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(view.window().size())).contains(box));
        QList<QQuickItem*> texts;
        test::collectTexts(panel, &texts);
        for (QQuickItem* text : texts) {
            // The content size is what the text really paints. An item can be narrower than its
            // text, so its own width would hide an overflow.
            const QRectF drawn = text->mapRectToScene(
                QRectF(0, 0, text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
            // Half a pixel is allowed for rounding. Top and bottom are not checked here, because
            // rows of a scrolled list may lie above or below the panel.
            EXPECT_GE(drawn.left(), box.left() - 0.5) << text->property("text").toString().toStdString();
            EXPECT_LE(drawn.right(), box.right() + 0.5) << text->property("text").toString().toStdString();
        }
        for (const QString& name : wholly) {
            QQuickItem* item = view.find(name);
            // A fatal failure in this helper only leaves the helper; the calling test goes on.
            ASSERT_NE(item, nullptr) << name.toStdString();
            EXPECT_TRUE(box.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
                << name.toStdString();
        }
    }

    // Appends the language so that the two runs do not overwrite each other's pictures:
    // "song_info_small" becomes "song_info_small_zh".
    QString shotName(const char* name) const {
        return QString::fromLatin1(name) + QLatin1Char('_') + QString::fromLatin1(GetParam());
    }

    // Shortens the opening and closing of dialogs, which every test here waits for.
    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    QTemporaryDir appDir;
    SongPtr song;
};

// Runs the whole dialog once per width, on either side of the 600 limit. The height is 0.7 of the
// window's 700, which gives 490 for both.
TEST_P(SongDialogScreenshots, SongInfoScrollsWithTheArrowKeys) {
    for (const int width : {1050, 560}) {
        SCOPED_TRACE(width);
        test::QmlTestView view(test::kScreenshotWindow, width, 700);
        ASSERT_TRUE(view.ok());
        registerCoverImageProvider(view.window().engine());
        // The outer optional tells whether the dialog has finished, the inner one what it
        // returned. It is written through a pointer, so it is declared before the task and
        // outlives it.
        std::optional<std::optional<QVariant>> closed;
        auto running = test::keepResult(showSongInfo(song), &closed);
        QQuickItem* panel = test::waitForOpenDialogPanel(view);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->width(), width < 600 ? 300 : 400);
        EXPECT_NEAR(panel->height(), 490, 0.01);
        EXPECT_EQ(view.find("info:format")->property("text").toString(), "FLAC");
        EXPECT_EQ(view.find("info:title")->property("text").toString(),
                  L10n::instance().table().title() + QStringLiteral(": 晴天 (Sunny Day)"));
        QTest::qWait(150);  // the cover decodes on a worker
        expectReadable(panel, {"dialogTitle", "info:format", "info:bitrate", "info:sampleRate"}, view);
        test::saveScreenshot(view, shotName(width < 600 ? "song_info_small" : "song_info"));

        QQuickItem* list = view.find("songInfoList");
        // Key presses go to the item with the focus, so without it the scrolling below would test
        // nothing.
        ASSERT_TRUE(list->hasActiveFocus());
        // The greatest scroll offset: what remains of the content once one list height is shown.
        const qreal end = list->property("contentHeight").toReal() - list->height();
        // With more than one step to scroll, the first press must move a full 80 and the stop at
        // the end is reached by a later one.
        ASSERT_GT(end, 80);
        // Held down: steps of 80 until the end, where it stays.
        for (qreal expected = 80; expected < end + 80; expected += 80) {
            QTest::keyClick(&view.window(), Qt::Key_Down);
            // With an end of 210 the loop expects 80, 160 and then 210 instead of 240. Its bound
            // of end + 80 lets in just the one press that reaches the end.
            const qreal stop = std::min(expected, end);
            EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(list->property("contentY").toReal() - stop) < 0.5; }, 2000))
                << stop;
        }
        QTest::keyClick(&view.window(), Qt::Key_Down);
        // Nothing should move, so there is no change to wait for and a fixed pause has to do.
        QTest::qWait(200);
        EXPECT_NEAR(list->property("contentY").toReal(), end, 0.5);
        if (width > 600) {
            expectReadable(panel, {"info:lyrics"}, view);
            test::saveScreenshot(view, shotName("song_info_end"));
        }
        test::tapOutsideDialogPanel(view, panel);
        EXPECT_TRUE(test::waitUntilDialogsGone(view));
    }
}

TEST_P(SongDialogScreenshots, TagEditorShowsTheSongsTags) {
    test::QmlTestView view(test::kScreenshotWindow, 1050, 760);
    ASSERT_TRUE(view.ok());
    registerCoverImageProvider(view.window().engine());
    std::optional<std::optional<QVariant>> closed;
    auto running = test::keepResult(showEditMetadata(song), &closed);
    QQuickItem* panel = test::waitForOpenDialogPanel(view);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), 400);
    for (const auto& [field, value] : {std::pair{"year", "2003"},
                                       {"track", "7"},
                                       {"disc", "1"},
                                       {"title", "晴天 (Sunny Day)"},
                                       {"albumArtist", "周杰伦"}}) {
        QQuickItem* item = view.find(QStringLiteral("field:") + QString::fromLatin1(field));
        ASSERT_NE(item, nullptr) << field;
        EXPECT_EQ(item->property("text").toString(), QString::fromUtf8(value)) << field;
    }
    EXPECT_TRUE(view.find("field:lyrics")->property("text").toString().startsWith("[00:29.35]"));
    QTest::qWait(150);
    expectReadable(panel, {"dialogTitle", "field:year", "field:title"}, view);
    test::saveScreenshot(view, shotName("edit_metadata"));

    // Scrolled to the buttons.
    QQuickItem* list = view.find("editMetadataList");
    // Set directly rather than by keys, since only the layout at the end matters here.
    list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
    expectReadable(panel, {"cancelButton", "confirmButton"}, view);
    test::saveScreenshot(view, shotName("edit_metadata_end"));

    view.click(view.find("cancelButton"));
    EXPECT_TRUE(test::waitUntilDialogsGone(view));
    // Checked before the value is read, because dereferencing an empty optional is undefined.
    ASSERT_TRUE(closed.has_value());
    // Cancel returns an explicit false, which differs from a dialog that ends without any value.
    EXPECT_EQ(*closed, std::optional<QVariant>(false));
}

// Two tests in two languages make four runs and ten pictures, five for each language.
INSTANTIATE_TEST_SUITE_P(Languages, SongDialogScreenshots, ::testing::Values("en", "zh"));

}  // namespace
