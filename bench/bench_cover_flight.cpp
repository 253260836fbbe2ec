// Cover flights in the desktop form of a 1280 x 800 window over the realistic 100,000-song
// library (every album with a cover file): an album cell's cover flying into the album page's
// header and back, and the bottom control's cover flying into the lyrics page and back (in
// the vivid lyrics theme, the default, whose backdrop is the blurred cover, and in the dark one).
// Reports the frame intervals of the frames drawn while a cover flies (the goal: a 95th
// percentile under 33 ms). Run with the offscreen platform (the default here) or under
// `xvfb-run -a` with QT_QPA_PLATFORM=xcb.

#include "collections/artist_album_manager.h"
#include "library/library.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/page_routes.h"
#include "settings/theme_state.h"
#include "songs/cover_picture.h"

#include "bench_frame_intervals.h"
#include "bench_library_shape.h"
#include "bench_window_parts.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

using namespace vestrel;

namespace {

constexpr int kRounds = 5;

void albumLibrary() {
    static bool done = false;
    if (done)
        return;
    bench::installLibrary(bench::kSongs);
    colorManager().updateColors();
    bench::writeAlbumCovers();
    done = true;
}

template <typename Done>
bool runUntil(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The flyer of the first shown flight layer at or below `item`.
QQuickItem* flyerUnder(QQuickItem* item) {
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == QLatin1String("coverFlight"))
        return bench::findItem(item, QStringLiteral("coverFlyer"));
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = flyerUnder(child))
            return found;
    }
    return nullptr;
}

// Arg 0: an album cell and its page; arg 1: the bottom control and the lyrics page; arg 2:
// the same in the dark lyrics theme.
void BM_CoverFlight(benchmark::State& state) {
    albumLibrary();
    const bool lyrics = state.range(0) >= 1;
    const bool dark = state.range(0) == 2;
    lyricsPageThemeNotifier().setValue(dark ? ThemeType::dark : ThemeType::vivid);
    state.SetLabel(!lyrics ? "album cell <-> album page"
                           : (dark ? "play bar <-> lyrics page, dark" : "play bar <-> lyrics page"));
    for (auto _ : state) {
        layersManager().clearDataLayers();
        layersManager().switchRootLayer(QStringLiteral("albums"));
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        registerCoverImageProvider(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Vestrel
            Rectangle {
                color: "#FF202124"
                LandscapeView { id: forms; anchors.fill: parent }
                LyricsPageHost { objectName: "lyricsHost"; anchors.fill: parent; engine: Playback; flightScope: forms }
            })",
                          QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/bench/CoverFlight.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        view.setContent(QUrl(), &component, root);
        view.show();
        QQuickItem* cell = nullptr;
        if (!runUntil([&] { return (cell = bench::findItem(root, QStringLiteral("collectionCell"))) != nullptr; },
                      20000)) {
            state.SkipWithError("no album cell");
            return;
        }
        runUntil([] { return false; }, 1000);  // the page and its covers settle
        QQuickItem* host = bench::findItem(root, QStringLiteral("lyricsHost"));

        QElapsedTimer clock;
        clock.start();
        std::vector<double> intervals;
        qint64 lastFrame = -1;
        QQuickItem* flyer = nullptr;
        int flights = 0;
        bool flying = false;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            const qint64 now = clock.nsecsElapsed();
            const bool shown = flyer && flyer->isVisible();
            if (shown && flying)
                intervals.push_back(double(now - lastFrame) / 1e6);
            if (shown && !flying)
                ++flights;
            flying = shown;
            lastFrame = now;
        });
        // Runs one move (open or close) and waits until its flight is over.
        auto fly = [&](const std::function<void()>& move, QQuickItem* scope) {
            flyer = flyerUnder(scope);
            const int before = flights;
            move();
            runUntil([&] { return flights > before && !flying; }, 5000);
            runUntil([] { return false; }, 200);
        };
        for (int round = 0; round < kRounds; ++round) {
            if (lyrics) {
                fly([] { PageRoutes::instance().openLyricsPage(); }, host);
                fly(
                    [&] {
                        auto* layer = host->property("lyricsLayer").value<QQuickItem*>();
                        if (layer)
                            QMetaObject::invokeMethod(layer, "close");
                    },
                    host);
            } else {
                cell = bench::findItem(root, QStringLiteral("collectionCell"));
                fly([&] { QMetaObject::invokeMethod(cell, "tapped"); }, root);
                fly([] { layersManager().closeDetail(QStringLiteral("albums")); }, root);
            }
        }
        state.counters["flights"] = flights;
        bench::reportFrameIntervals(state, std::move(intervals));
        delete root;
    }
    layersManager().clearDataLayers();
}
BENCHMARK(BM_CoverFlight)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN()
