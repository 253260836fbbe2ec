// The lyric view's cost per displayed frame.
// Goals: the C++ work of one frame (a glide step over a 200-line list, the karaoke
// position and the progress of every word of the active line) stays well under 1 ms; a
// 200-line word-timed song playing in a real window (run under `xvfb-run -a` with
// QT_QPA_PLATFORM=xcb) keeps its frames at 60 per second, alone and on the desktop and
// phone lyrics pages. The window benchmark plays
// through the tests' fake player, so it is built when the tests are.

#include "playback/playback_engine.h"
#include "playback_engine_access.h"
#include "settings/view_settings.h"
#include "shell/l10n.h"
#include "views/lyrics/karaoke_text_controller.h"
#include "views/lyrics/lyrics_list_view_controller.h"
#include "views/lyrics/quick_lyric_list_port.h"

#ifdef VESTREL_BENCH_PLAYER
#include "fake_media_player.h"
#endif

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include "bench_frame_intervals.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

constexpr int kLines = 200;

// 200 lines of eight timed words, a line every 1.2 s, the voices taking turns.
std::shared_ptr<ParsedLyrics> wordTimedSong() {
    auto lyrics = std::make_shared<ParsedLyrics>();
    lyrics->wordTimed = true;
    for (int i = 0; i < kLines; ++i) {
        LyricLine line;
        line.start = std::chrono::milliseconds(i * 1200);
        line.end = line.start + 1200ms;
        line.align = i % 3 == 2 ? LyricAlign::center : i % 2 ? LyricAlign::right : LyricAlign::left;
        for (int w = 0; w < 8; ++w) {
            const LyricDuration start = line.start + std::chrono::milliseconds(w * 150);
            line.tokens.push_back({start, QStringLiteral("word%1 ").arg(w), start + 150ms});
            line.text += line.tokens.back().text;
        }
        if (i % 4 == 0)
            line.translations << QStringLiteral("translation of line %1").arg(i);
        lyrics->lines.push_back(std::move(line));
    }
    return lyrics;
}

// A list of 200 lines of 70 pixels in a 800-pixel viewport.
class FixedList : public LyricListPort {
public:
    bool attached() const override { return true; }
    std::vector<VisibleLyricItem> visibleItems() const override {
        std::vector<VisibleLyricItem> items;
        const int first = std::max(0, int((offset - 200) / 70));
        for (int i = first; i < kLines + 2; ++i) {
            const double edge = top(i) - offset;
            if (edge >= 800)
                break;
            if (edge + 70 > 0)
                items.push_back({i, edge / 800});
        }
        return items;
    }
    double top(int item) const { return item == 0 ? 0 : 200 + (item - 1) * 70.0; }
    void jumpTo(int item, double alignment) override { offset = top(item) - alignment * 800; }
    void scrollTo(int item, double alignment) override { jumpTo(item, alignment); }
    void animateOffset(double pixels, long long) override { offset += pixels; }
    double offset = 0;
};

void BM_GlideFrame(benchmark::State& state) {
    Notifier<int> current{0};
    FixedList list;
    LyricsListViewController follow;
    follow.setLines(wordTimedSong());
    follow.setViewportHeight(800);
    follow.setSources(&current, [] { return false; });
    follow.setPort(&list);
    current.setValue(10);
    double clock = 0;
    int line = 10;
    for (auto _ : state) {
        if (!follow.tickerRunning()) {
            state.PauseTiming();
            line = line + 1 < kLines ? line + 1 : 10;
            current.setValue(line);
            state.ResumeTiming();
        }
        clock += 16.6;
        follow.glideTick(clock);
        benchmark::DoNotOptimize(follow.wave()->lagFor(line + 5));
    }
}
BENCHMARK(BM_GlideFrame);

// The word fill of line 100, laid out 900 pixels wide.
struct KaraokeLine {
    KaraokeLine() {
        follow.setLines(wordTimedSong());
        words.setListState(&follow);
        words.setLineIndex(100);
        words.setMaxWidth(900);
        words.componentComplete();
    }
    LyricsListViewController follow;
    KaraokeTextController words;
};

void BM_KaraokeFrame(benchmark::State& state) {
    KaraokeLine line;
    KaraokeTextController& words = line.words;
    words.advanceBy(120s);
    for (auto _ : state) {
        words.advanceBy(16ms);
        double sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += words.progress(i);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_KaraokeFrame);

// Lays out one word-timed line again (a font change or a new active line).
void BM_KaraokeLayout(benchmark::State& state) {
    KaraokeLine line;
    KaraokeTextController& words = line.words;
    double width = 600;
    for (auto _ : state) {
        width = width == 600 ? 601 : 600;
        words.setMaxWidth(width);
        benchmark::DoNotOptimize(words.tokens());
    }
}
BENCHMARK(BM_KaraokeLayout);

#ifdef VESTREL_BENCH_PLAYER
// The song plays for 12 s in a 1280 x 800 window; the position moves with the wall clock
// and the current line changes every 1.2 s (glides with their wave). Reports the frame
// intervals, and what the list queries of one glide frame cost on the live list.
void BM_WindowFrameTimes(benchmark::State& state) {
    auto song = std::make_shared<Song>(SongTags{}, QStringLiteral("bench"));
    song->parsedLyrics = wordTimedSong();
    auto owned = std::make_unique<test::FakeMediaPlayer>();
    test::FakeMediaPlayer* player = owned.get();
    PlaybackEngine engine(std::move(owned));
    PlaybackEngineTestAccess::setCurrentSong(engine, song);
    PlaybackEngineTestAccess::setPlaying(engine, true);

    // 0: the lyric list alone; 1: the desktop lyrics page; 2: the phone lyrics page (its
    // lyrics under the fade mask, the blurred cover behind).
    struct Screen {
        const char* qml;
        int width, height;
        const char* engineHolder;
    };
    static const Screen screens[] = {
        {R"(
            import QtQuick
            import Vestrel
            Rectangle {
                color: "#FF1B2233"
                LyricsListView { objectName: "lyricsView"; anchors.fill: parent; large: true
                                 foregroundColor: "white"; highlightColor: "white" }
            })",
         1280, 800, "lyricsView"},
        {R"(
            import QtQuick
            import Vestrel
            LyricsPageLayer { objectName: "layer" })",
         1280, 800, "layer"},
        {R"(
            import QtQuick
            import Vestrel
            LyricsPageLayer { objectName: "layer" })",
         420, 860, "layer"},
    };
    const Screen& screen = screens[state.range(0)];

    for (auto _ : state) {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(screen.width, screen.height);
        QQmlComponent component(view.engine());
        component.setData(screen.qml, QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/bench/Frames.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        root->setParentItem(view.contentItem());
        root->setSize(QSizeF(screen.width, screen.height));
        QObject* holder = root->objectName() == QLatin1String(screen.engineHolder)
                              ? root
                              : root->findChild<QQuickItem*>(QString::fromLatin1(screen.engineHolder));
        holder->setProperty("engine", QVariant::fromValue(static_cast<QObject*>(&engine)));
        view.show();

        std::vector<double> intervals;
        QElapsedTimer clock;
        clock.start();
        qint64 lastFrame = -1;
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &view,
            [&] {
                const qint64 now = clock.nsecsElapsed();
                if (lastFrame >= 0 && clock.elapsed() > 1000)  // after the first second
                    intervals.push_back(double(now - lastFrame) / 1e6);
                lastFrame = now;
            },
            Qt::QueuedConnection);
        // The player reports its position every 50 ms, 10 s into the song.
        QTimer positions;
        QObject::connect(&positions, &QTimer::timeout, &view, [&] {
            player->setTimes(std::chrono::microseconds(clock.nsecsElapsed() / 1000 + 10'000'000), 240s);
        });
        positions.start(50);
        QTimer::singleShot(13000, &view, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();

        // The list queries of one glide frame on the live list.
        QuickLyricListPort port(root->findChild<QQuickItem*>(QStringLiteral("lyricsList")));
        QElapsedTimer queries;
        queries.start();
        constexpr int kQueries = 2000;
        for (int i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(port.visibleItems());
        state.counters["visible_items_us"] = double(queries.nsecsElapsed()) / 1e3 / kQueries;
        delete root;

        bench::reportFrameIntervals(state, std::move(intervals));
    }
}
BENCHMARK(BM_WindowFrameTimes)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);
#endif

}  // namespace

VESTREL_QT_GUI_BENCHMARK_MAIN()
