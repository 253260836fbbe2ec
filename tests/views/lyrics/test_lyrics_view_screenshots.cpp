// Pictures of the lyric view in the large layout of a 1280 x 800 window, saved under
// <build>/screenshots: a word-timed duet at two moments of its first line (the fill has
// visibly advanced between them) and a song without lyrics. Run under Xvfb with xcb.

#include "lyrics_view_driver.h"
#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "screenshot_checks.h"

#include "lyrics/lyrics_loader.h"
#include "views/lyrics/lyrics_list_view_controller.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// The page under test: one large LyricsListView over an opaque gradient, with no engine set.
// show() finds the view by its objectName and binds the engine later, so the song and its lyrics
// are in place before the view first sees them.
const QByteArray kPage = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        gradient: Gradient {
            GradientStop { position: 0; color: "#FF2E3A59" }
            GradientStop { position: 1; color: "#FF101522" }
        }
        LyricsListView {
            objectName: "lyricsView"
            anchors.fill: parent
            large: true
            foregroundColor: "white"
            highlightColor: "white"
        }
    })";

class LyricsViewScreenshots : public test::PlaybackFixture {
protected:
    // Shows `lyrics` as the current song's, at `position`, and returns the view's state.
    LyricsListViewController* show(test::QmlTestView& view, std::shared_ptr<ParsedLyrics> lyrics) {
        // The lyrics are attached before the song becomes current, so anything that reacts to the
        // change of song already finds them.
        song = addSong(QStringLiteral("duet"));
        song->parsedLyrics = std::move(lyrics);
        PlaybackEngineTestAccess::setCurrentSong(*engine, song);
        QQuickItem* page = view.find(QStringLiteral("lyricsView"));
        if (!page)
            return nullptr;
        QTest::mouseMove(&view.window(), QPoint(1, 1));  // no pointer over a line
        // The cast makes the variant hold a plain QObject pointer instead of one typed by the
        // engine's class. The follow state is read only after this, and a value of another type
        // comes back as null, which the tests assert against.
        page->setProperty("engine", QVariant::fromValue(static_cast<QObject*>(engine.get())));
        return page->property("followState").value<LyricsListViewController*>();
    }
    void moveTo(LyricDuration position) { test::moveLyricsTo(*engine, *player, song.get(), position); }
    static double filledWidth(test::QmlTestView& view) { return test::karaokeFilledWidth(view.window().contentItem()); }
    // Every text of the line lies inside the window.
    static void expectLineInside(test::QmlTestView& view, int line) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // statement.
        QQuickItem* item = view.find(QStringLiteral("lyricLine:%1").arg(line));
        ASSERT_NE(item, nullptr);
        QList<QQuickItem*> texts;
        test::collectTexts(item, &texts);
        // Without this check a line with no texts would pass, since the loop below would have
        // nothing to test.
        EXPECT_FALSE(texts.isEmpty());
        const QRectF window(QPointF(0, 0), QSizeF(view.window().size()));
        for (QQuickItem* text : texts) {
            // Measures the text's content size, not the item's, because text can run past its
            // item. A text at x 1200 with a content width of 100 ends at 1300 and fails in a 1280
            // window.
            const QRectF drawn = text->mapRectToScene(
                QRectF(0, 0, text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
            EXPECT_TRUE(window.contains(drawn)) << text->property("text").toString().toStdString();
        }
    }

    // Replaced by each show(); moveTo() passes it on, so show() has to come first.
    SongPtr song;
};

TEST_F(LyricsViewScreenshots, WordTimedDuetAtTwoMomentsAndNoLyrics) {
    QFile file(QStringLiteral(VESTREL_FIXTURES_DIR "/lyrics/karaoke_duet.ttml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    {
        test::QmlTestView view(kPage, 1280, 800);
        ASSERT_TRUE(view.ok());
        LyricsListViewController* state = show(view, parseLyricsText(QString::fromUtf8(file.readAll()), 40s));
        ASSERT_NE(state, nullptr);
        moveTo(1900ms);
        // Waits for a first trace of the fill, so that the early width below is not a zero read
        // before the view has caught up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return filledWidth(view) > 0; }, 2000));
        test::saveScreenshot(view, QStringLiteral("lyrics_duet_early"), 400);
        const double early = filledWidth(view);
        expectLineInside(view, 0);
        expectLineInside(view, 1);

        moveTo(3100ms);
        test::saveScreenshot(view, QStringLiteral("lyrics_duet_later"), 400);
        EXPECT_GT(filledWidth(view), early + 50) << "the fill has moved on by more than a word";
    }
    {
        test::QmlTestView view(kPage, 1280, 800);
        ASSERT_TRUE(view.ok());
        ASSERT_NE(show(view, parseLyricsText(QString(), 40s)), nullptr);
        test::saveScreenshot(view, QStringLiteral("lyrics_none"), 400);
        expectLineInside(view, 0);
        EXPECT_EQ(filledWidth(view), 0);
    }
}

}  // namespace
