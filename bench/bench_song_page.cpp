// The songs page of the realistic 100,000-song library opened in a 1280 x 800 window the
// way the sidebar opens it: the window shows the home page, the layers manager switches to
// the "songs" root and the root stack builds its page. Reports the time from the switch to
// the first frame drawn (the empty page) and to the first frame that holds the song rows
// (the goal: under 200 ms), then scrolls the first 3,000 rows, 200 px a frame, and reports
// the frame intervals and how many covers were decoded, and how many of them on the UI
// thread (there should be none: the cover provider decodes on worker threads).
// Run with the offscreen platform (the default here) or under `xvfb-run -a` with
// QT_QPA_PLATFORM=xcb.

#include "collections/artist_album_manager.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "songs/cover_picture.h"
#include "views/songs/song_list_controller.h"

#include "bench_frame_intervals.h"
#include "bench_library_shape.h"
#include "bench_window_parts.h"

#include "core/services.h"
#include "qt_benchmark_main.h"
#include "service_wiring.h"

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
#include <atomic>

using namespace vestrel;

namespace {

// The services the benchmark's screens reach, also those of its QML engines.
vestrel::Services& benchServices() {
    static auto* services = [] {
        auto* made = new vestrel::Services(vestrel::processServiceParts());
        vestrel::Services::setForEnginesWithout(made);
        return made;
    }();
    return *services;
}

// The rows scrolled; each of their songs has a cover file.
constexpr int kCoverRows = 3000;

void songLibrary() {
    static bool done = false;
    if (done)
        return;
    const std::shared_ptr<Library> library = bench::installLibrary(bench::kSongs);
    colorManager().updateColors();

    // The covers of the rows scrolled are cache files (16 JPEG pictures of 300 x 300, as a
    // server sends them), in the order the page shows the songs; the other songs have none.
    const QList<QByteArray> covers = bench::coverJpegs(16);
    for (const SongPtr& song : library->songList)
        song->picture()->isLoaded = true;
    SongListController order(benchServices());
    order.bind({});
    order.updateSongList();
    const SongList& shown = order.displayedSongs();
    for (int i = 0; i < std::min<int>(kCoverRows + 50, shown.size()); ++i) {
        const CoverPicturePtr& picture = shown.at(i)->picture();
        QFile file(picture->filePath());
        if (file.open(QIODevice::WriteOnly))
            file.write(covers[i % covers.size()]);
        picture->hasFile = true;
    }
    done = true;
}

QQuickItem* firstRow(QQuickItem* root) {
    QQuickItem* rows = bench::findItem(root, QStringLiteral("songRows"));
    if (!rows || !rows->isVisible())
        return nullptr;
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
    return row;
}

// Runs the event loop until `done` holds, at most `limitMs`.
template <typename Done>
bool runUntil(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void BM_OpenSongsPage(benchmark::State& state) {
    songLibrary();
    int round = 0;
    for (auto _ : state) {
        layersManager().clearDataLayers();
        layersManager().switchRootLayer(QStringLiteral("home"));
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        registerCoverImageProvider(view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Vestrel
            Rectangle { color: "#FF202124"; RootLayerStack { anchors.fill: parent } })",
                          QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/bench/SongPage.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        view.setContent(QUrl(), &component, root);

        // Frames are counted from the request on; a frame holds the rows when they were
        // there once its items were polished (before the scene graph takes them).
        QElapsedTimer clock;
        std::atomic<qint64> pageFrameNs{-1};
        std::atomic<qint64> rowsFrameNs{-1};
        std::atomic<bool> rowsPolished{false};
        std::atomic<bool> counting{false};
        std::atomic<int> frames{0};
        QObject::connect(
            &view, &QQuickWindow::afterAnimating, &view,
            [&] {
                if (counting)
                    rowsPolished = firstRow(root) != nullptr;
            },
            Qt::DirectConnection);
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &view,
            [&] {
                ++frames;
                if (!counting)
                    return;
                const qint64 now = clock.nsecsElapsed();
                qint64 none = -1;
                pageFrameNs.compare_exchange_strong(none, now);
                none = -1;
                if (rowsPolished)
                    rowsFrameNs.compare_exchange_strong(none, now);
            },
            Qt::DirectConnection);

        view.show();
        if (!runUntil([&] { return frames > 0; }, 10000)) {
            state.SkipWithError("the window drew no frame");
            return;
        }
        runUntil([] { return false; }, 300);  // the home page settles

        clock.start();
        counting = true;
        layersManager().switchRootLayer(QStringLiteral("songs"));
        if (!runUntil([&] { return rowsFrameNs >= 0; }, 20000)) {
            state.SkipWithError("the song rows never showed");
            return;
        }
        counting = false;
        const QString suffix = round++ == 0 ? QStringLiteral("_cold") : QStringLiteral("_%1").arg(round);
        state.counters[("page_frame_ms" + suffix).toStdString()] = double(pageFrameNs) / 1e6;
        state.counters[("rows_frame_ms" + suffix).toStdString()] = double(rowsFrameNs) / 1e6;

        // Scrolling the first rows, one step a frame.
        QQuickItem* rows = bench::findItem(root, QStringLiteral("songRows"));
        const qreal end = std::min(rows->property("contentHeight").toReal() - rows->height(),
                                   rows->property("contentY").toReal() + kCoverRows * firstRow(root)->height());
        const int decodesBefore = CoverImageProvider::decodeCount();
        const int uiDecodesBefore = CoverImageProvider::uiThreadDecodeCount();
        std::vector<double> intervals;
        qint64 lastFrame = -1;
        bool scrolled = false;
        QMetaObject::Connection step = QObject::connect(
            &view, &QQuickWindow::frameSwapped, &view,
            [&] {
                const qint64 now = clock.nsecsElapsed();
                if (lastFrame >= 0)
                    intervals.push_back(double(now - lastFrame) / 1e6);
                lastFrame = now;
                const qreal y = rows->property("contentY").toReal();
                if (y >= end - 1) {
                    scrolled = true;
                    return;
                }
                rows->setProperty("contentY", std::min(end, y + 200));
            },
            Qt::QueuedConnection);
        view.update();
        runUntil([&] { return scrolled; }, 120000);
        QObject::disconnect(step);
        runUntil([] { return false; }, 500);  // the last covers asked for arrive
        state.counters["decodes"] = CoverImageProvider::decodeCount() - decodesBefore;
        state.counters["ui_thread_decodes"] = CoverImageProvider::uiThreadDecodeCount() - uiDecodesBefore;
        bench::reportFrameIntervals(state, std::move(intervals));
    }
    layersManager().clearDataLayers();
}
BENCHMARK(BM_OpenSongsPage)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN()
