// The artists and albums pages over the realistic 100,000-song library (about 10,000
// albums, 3,000 artists): the first fill of a page, a search keystroke (the refill it
// runs; the limit is 30 ms), random order, and in a 1280 x 800 window the albums page
// opening and scrolling to its end (frame intervals; every album has a cover file, which
// the image provider decodes on its worker threads at the size drawn). With
// QSG_RENDER_TIMING=1 the scroll also reports the parts of its frames (polish, sync,
// render, swap: median and 95th percentile).

#include "collections/artist_album_manager.h"
#include "settings/setting.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/l10n.h"
#include "views/collections/collection_list_controller.h"

#include "bench_frame_intervals.h"
#include "bench_library_shape.h"
#include "bench_render_timing.h"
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
#include <QTimer>

#include <algorithm>

using namespace vestrel;

namespace {

void classifiedLibrary() {
    static bool done = false;
    if (done)
        return;
    static const SongList songs = bench::buildLibrary(bench::kSongs);
    artistAlbumManager().classify(songs);
    bench::writeAlbumCovers();
    done = true;
}

void BM_FirstFill(benchmark::State& state) {
    classifiedLibrary();
    const bool albums = state.range(0) == 1;
    state.SetLabel(albums ? "albums" : "artists");
    for (auto _ : state) {
        std::unique_ptr<CollectionListController> page;
        if (albums)
            page = std::make_unique<AlbumsLayerController>(benchServices());
        else
            page = std::make_unique<ArtistsLayerController>(benchServices());
        benchmark::DoNotOptimize(page->count());
        state.counters["items"] = page->count();
    }
}
BENCHMARK(BM_FirstFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One keystroke after another: a Latin fragment, a Chinese one, a longer text, then none.
void BM_Search(benchmark::State& state) {
    classifiedLibrary();
    AlbumsLayerController page(benchServices());
    const QStringList texts{QStringLiteral("lo"), QStringLiteral("love"), QStringLiteral("夜"), QStringLiteral("12"),
                            QString()};
    int i = 0;
    for (auto _ : state) {
        page.setSearchText(texts[i++ % texts.size()]);
        benchmark::DoNotOptimize(page.count());
    }
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

void BM_Randomize(benchmark::State& state) {
    classifiedLibrary();
    AlbumsLayerController page(benchServices());
    albumsRandomizeNotifier().setValue(true);
    for (auto _ : state)
        page.updateCurrentList();
    albumsRandomizeNotifier().setValue(false);
}
BENCHMARK(BM_Randomize)->Unit(benchmark::kMillisecond);

// Opens the albums page in a window and scrolls it to the end in steps of 200 px, one step
// per frame; reports the time to the first frame and the frame intervals while scrolling.
void BM_WindowOpenAndScroll(benchmark::State& state) {
    classifiedLibrary();
    for (auto _ : state) {
        bench::RenderTiming timing;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        registerCoverImageProvider(view.engine());
        view.resize(1280, 800);
        QElapsedTimer clock;
        clock.start();
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Vestrel
            Rectangle { color: "#FF202124"; AlbumsLayer { anchors.fill: parent } })",
                          QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/bench/Albums.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        root->setParentItem(view.contentItem());
        root->setSize(QSizeF(1280, 800));
        view.show();
        QQuickItem* grid = bench::findItem(root, QStringLiteral("collectionGrid"));
        if (!grid) {
            state.SkipWithError("no grid");
            return;
        }
        double firstFrameMs = -1;
        std::vector<double> intervals;
        qint64 lastFrame = -1;
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &view,
            [&] {
                const qint64 now = clock.nsecsElapsed();
                if (firstFrameMs < 0) {
                    firstFrameMs = double(now) / 1e6;
                    timing.restart();
                } else
                    intervals.push_back(double(now - lastFrame) / 1e6);
                lastFrame = now;
                const qreal end = grid->property("contentHeight").toReal() - grid->height();
                const qreal y = grid->property("contentY").toReal();
                if (y >= end - 1 || intervals.size() > 4000) {
                    QCoreApplication::quit();
                    return;
                }
                grid->setProperty("contentY", std::min(end, y + 200));
            },
            Qt::QueuedConnection);
        QTimer::singleShot(120000, &view, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        delete root;

        state.counters["first_frame_ms"] = firstFrameMs;
        bench::reportFrameIntervals(state, std::move(intervals));
        timing.report(state);
    }
}
BENCHMARK(BM_WindowOpenAndScroll)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

VESTREL_QT_GUI_BENCHMARK_MAIN()
