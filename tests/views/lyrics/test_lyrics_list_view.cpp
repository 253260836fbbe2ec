// The lyric view in a real Qt Quick window (offscreen), over the engine with a fake
// player and a word-timed duet: the current line is put at the anchor by a jump and by a
// glide, the duet's sides are kept, and a tap seeks to where the line becomes current.

#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "qml_test_view.h"
#include "scoped_value.h"

#include "lyrics/lyrics_loader.h"
#include "views/lyrics/lyrics_list_view_controller.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

const QByteArray kView = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "black"
        LyricsListView {
            objectName: "lyricsView"
            anchors.fill: parent
            foregroundColor: "white"
            highlightColor: "white"
        }
    })";

class LyricsListViewTest : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        QFile file(QStringLiteral(VESTREL_FIXTURES_DIR "/lyrics/karaoke_duet.ttml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        song = addSong(QStringLiteral("duet"));
        song->parsedLyrics = parseLyricsText(QString::fromUtf8(file.readAll()), 40s);
        ASSERT_TRUE(song->parsedLyrics->wordTimed);
        PlaybackEngineTestAccess::setCurrentSong(*engine, song);
    }

    // The view over the engine, with the state it built.
    LyricsListViewController* open(test::QmlTestView& view) {
        QQuickItem* lyrics = view.find(QStringLiteral("lyricsView"));
        if (!lyrics)
            return nullptr;
        lyrics->setProperty("engine", QVariant::fromValue(static_cast<QObject*>(engine.get())));
        return lyrics->property("followState").value<LyricsListViewController*>();
    }
    // Where line `line`'s top edge sits as a fraction of the list's height, or -1.
    static double edgeOf(test::QmlTestView& view, int line) {
        QQuickItem* list = view.find(QStringLiteral("lyricsList"));
        QQuickItem* item = view.find(QStringLiteral("lyricLine:%1").arg(line));
        if (!list || !item)
            return -1;
        return item->mapToItem(list, QPointF(0, 0)).y() / list->height();
    }

    SongPtr song;
};

TEST_F(LyricsListViewTest, AJumpAndAGlidePutTheCurrentLineAtTheAnchor) {
    test::QmlTestView view(kView, 800, 600);
    ASSERT_TRUE(view.ok());
    LyricsListViewController* state = open(view);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->model()->rowCount(), int(song->parsedLyrics->lines.size()) + 2);
    QTest::qWait(50);

    PlaybackEngineTestAccess::setCurrentLyricsIndex(*engine, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(edgeOf(view, 2) - 0.4) < 0.002; }, 2000))
        << "after the jump line 2 is at " << edgeOf(view, 2);
    EXPECT_FALSE(state->tickerRunning());

    PlaybackEngineTestAccess::setCurrentLyricsIndex(*engine, 3);
    EXPECT_TRUE(state->tickerRunning()) << "the next line is on screen: a glide";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->tickerRunning(); }, 5000));
    EXPECT_NEAR(edgeOf(view, 3), 0.4, 2.0 / 600);

    // A resize rebuilds the list, which snaps back to the current line.
    view.window().resize(800, 700);
    view.root()->setSize(QSizeF(800, 700));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(edgeOf(view, 3) - 0.4) < 0.002; }, 2000));
}

TEST_F(LyricsListViewTest, DuetSidesAndATapSeeksWithTheLyricOffset) {
    song->lyricsTimeOffset = 200;
    test::QmlTestView view(kView, 800, 600);
    ASSERT_TRUE(view.ok());
    ASSERT_NE(open(view), nullptr);
    QTest::qWait(50);
    QQuickItem* first = view.find(QStringLiteral("lyricLine:0"));
    QQuickItem* second = view.find(QStringLiteral("lyricLine:1"));
    ASSERT_TRUE(first && second);
    auto textOf = [](QQuickItem* line) {
        for (QQuickItem* item : line->findChildren<QQuickItem*>()) {
            if (item->objectName() == QLatin1String("lyricText"))
                return item;
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    EXPECT_EQ(textOf(first)->property("horizontalAlignment").toInt(), int(Qt::AlignLeft)) << "first voice";
    EXPECT_EQ(textOf(second)->property("horizontalAlignment").toInt(), int(Qt::AlignRight)) << "second voice";

    player->calls.clear();
    view.click(second);
    // Line 1 starts at 4 s; with the lyrics 200 ms ahead it is current from 3.8 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->calls.contains(QStringLiteral("seek 3801")); }, 2000))
        << player->calls.join(QLatin1Char(',')).toStdString();
}

}  // namespace
