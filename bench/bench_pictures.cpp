// Cover pictures: 1,000 songs whose tags carry a 600x600 JPEG loaded through the picture
// load scheduler (tag read, cache file, 20x20 decode and average), the colours of 1,000
// cached pictures, the cover views' decodes at four times their size, and a list of
// 10,000 songs scrolled from top to bottom, counting decodes on the UI thread.

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "shell/cover_image_provider.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture.h"
#include "songs/cover_picture_handle.h"

#include "qt_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QVariantList>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>

using namespace vestrel;

namespace {

constexpr int kPictures = 1000;
constexpr int kListSongs = 10000;

// Created on first use and deleted with its contents when the program exits. The tagged songs and
// the app support directory both live in it, so each benchmark can run alone and still find the
// folder there.
QTemporaryDir& appDir() {
    static QTemporaryDir dir;
    return dir;
}

// The seed picks the two gradient hues, wrapped to 0 to 359: seed 1 gives 37 and 53, seed 10 gives
// 370 % 360 = 10 and 530 % 360 = 170. Seeds 0 to 49 therefore all differ in their first hue.
QByteArray coverJpeg(int seed, int side = 600) {
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 120, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawEllipse(QPoint(side / 2, side / 2), side / 3, side / 4);
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// 1,000 copies of the mp3 fixture, its cover replaced by a 600x600 JPEG.
const QStringList& taggedSongs() {
    // The lambda runs once per process; later calls return the same list. Benchmarks call this
    // before their timed loop so that the file work stays out of the measurement.
    static const QStringList songs = [] {
        const QString folder = appDir().filePath("music");
        QDir().mkpath(folder);
        const QString first = folder + "/song0.mp3";
        QFile::copy(QStringLiteral(VESTREL_FIXTURES_DIR "/audio/tagged.mp3"), first);
        // QFile::copy carries the permissions over, so a read-only fixture would give a copy that
        // TagLib cannot save to.
        QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
        {
            // The inner scope closes the file before it is copied below, so the copies are taken
            // from the saved tag.
            TagLib::MPEG::File file(first.toUtf8().constData());
            // Passing true creates the tag when the file has none, so the pointer can be used
            // without a check.
            TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
            tag->removeFrames("APIC");
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            const QByteArray jpeg = coverJpeg(1);
            frame->setMimeType("image/jpeg");
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setPicture(TagLib::ByteVector(jpeg.constData(), uint(jpeg.size())));
            // The tag takes ownership of the frame here, so it must not be deleted separately.
            tag->addFrame(frame);
            file.save();
        }
        QStringList list{first};
        for (int i = 1; i < kPictures; ++i) {
            list.append(folder + QStringLiteral("/song%1.mp3").arg(i));
            QFile::copy(first, list.last());
        }
        return list;
    }();
    return songs;
}

// Puts the next round back to a cold start: no cache files, an empty scheduler and an empty
// picture list. The support directory is set before the pictures path is asked for, so the removal
// is aimed at the temporary folder.
void freshPictures() {
    setAppSupportDir(appDir().path());
    setSourceType(SourceType::local);
    QDir(getPicturesPath(SourceType::local)).removeRecursively();
    pictureLoadScheduler().clear();
    globalPictureList() = {};
}

// Takes the list by value because a coroutine can outlive its caller's arguments while suspended;
// the copy lives in the coroutine frame.
QCoro::Task<> colourAll(QList<CoverPicturePtr> pictures) {
    std::vector<QCoro::Task<QColor>> tasks;
    tasks.reserve(pictures.size());
    for (const CoverPicturePtr& picture : pictures)
        tasks.push_back(computeColor(picture));
    // A QCoro task starts running when it is created, so all of them are under way by now.
    // Awaiting them in order just waits for the slowest; awaiting inside the first loop would load
    // one picture after another and never fill the scheduler.
    for (QCoro::Task<QColor>& task : tasks)
        co_await std::move(task);
}

// Tag read, cache file, decode and average of 1,000 pictures, six loads at a time.
void BM_LoadAndColourThroughScheduler(benchmark::State& state) {
    setAppSupportDir(appDir().path());
    const QStringList& songs = taggedSongs();
    for (auto _ : state) {
        state.PauseTiming();
        freshPictures();
        QList<CoverPicturePtr> pictures;
        for (const QString& song : songs)
            pictures.append(CoverPicture::form(song));
        state.ResumeTiming();
        QCoro::waitFor(colourAll(pictures));
        state.PauseTiming();
        if (!pictures.last()->hasFile || pictures.last()->averageColor == QColor::fromRgba(CoverPicture::kGrey))
            state.SkipWithError("pictures did not load");
        state.counters["peak loads"] = pictureLoadScheduler().peakRunning();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
// Wall-clock time is what counts, because the main thread's CPU time would leave out the time it
// spends waiting for the loads.
BENCHMARK(BM_LoadAndColourThroughScheduler)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Only the colour: the cache files exist, the records are loaded.
void BM_ColourOfCachedPictures(benchmark::State& state) {
    setAppSupportDir(appDir().path());
    // Loads each picture to completion before the timing starts. The rounds below empty the
    // picture list but, unlike freshPictures(), leave the cache files in place.
    for (const QString& song : taggedSongs())
        QCoro::waitFor(loadPictureSafe(CoverPicture::form(song)));
    for (auto _ : state) {
        state.PauseTiming();
        globalPictureList() = {};
        QList<CoverPicturePtr> pictures;
        for (const QString& song : taggedSongs())
            pictures.append(CoverPicture::form(song));
        state.ResumeTiming();
        QCoro::waitFor(colourAll(pictures));
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ColourOfCachedPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// What the cover views ask of the image provider: 1,000 decodes at 4 x 48 pixels wide.
void BM_ViewDecodes(benchmark::State& state) {
    setAppSupportDir(appDir().path());
    QStringList files;
    for (const QString& song : taggedSongs()) {
        const CoverPicturePtr picture = CoverPicture::form(song);
        QCoro::waitFor(loadPictureSafe(picture));
        files.append(picture->filePath());
    }
    CoverImageProvider provider;
    for (auto _ : state) {
        int pending = 0;
        QEventLoop loop;
        // Declared after the loop, so the responses are destroyed before it. The caller owns them,
        // and they have to live until their finished signal has arrived.
        std::vector<std::unique_ptr<QQuickImageResponse>> responses;
        for (const QString& file : files) {
            // The provider is called directly, so the part the QML engine would strip is cut off
            // here. Split at slashes, the scheme is section 0, the empty piece 1 and the provider
            // name 2; section 3 to the end is the id, further slashes included.
            const QUrl url = CoverImageProvider::imageUrl(file, 0, 0);
            QQuickImageResponse* response =
                provider.requestImageResponse(url.toString().section(QLatin1Char('/'), 3), QSize(192, 0));
            ++pending;
            // With the loop as context object, a signal from a worker thread is queued to this
            // thread and handled inside exec(), so the plain int needs no lock. The last response
            // brings the count to 0 and ends the loop.
            QObject::connect(response, &QQuickImageResponse::finished, &loop, [&] {
                if (--pending == 0)
                    loop.quit();
            });
            responses.emplace_back(response);
        }
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.counters["UI-thread decodes"] = CoverImageProvider::uiThreadDecodeCount();
}
BENCHMARK(BM_ViewDecodes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// A list of 10,000 songs with 48-pixel covers (300x300 cache files) scrolled from top to
// bottom, one step per frame; the slowest frame and the decodes on the UI thread.
void BM_ScrollTenThousandCovers(benchmark::State& state) {
    setAppSupportDir(appDir().path());
    setSourceType(SourceType::navidrome);
    // Built once, after the support directory and source type are set above.
    static const QVariantList pictures = [] {
        QVariantList list;
        const QString dir = getPicturesPath(SourceType::navidrome);
        QDir().mkpath(dir);
        QList<QByteArray> covers;
        // Fifty JPEGs are encoded and reused in turn, so song 57 gets cover 7. Each song still has
        // its own file, so no two rows share a path.
        for (int i = 0; i < 50; ++i)
            covers.append(coverJpeg(i, 300));
        for (int i = 0; i < kListSongs; ++i) {
            const QString key = QStringLiteral("song-%1").arg(i);
            // The same key names the file and forms the picture, so the two uses must stay in
            // step.
            QFile file(dir + QLatin1Char('/') + md5Hex(key));
            if (file.open(QIODevice::WriteOnly))
                file.write(covers[i % covers.size()]);
            list.append(QVariant::fromValue(CoverPictureHandle(CoverPicture::form(key))));
        }
        return list;
    }();
    for (auto _ : state) {
        QQuickView view;
        // The import path, the image provider and the pictures property must be in place before
        // the component is created, since its bindings use them at once.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        registerCoverImageProvider(view.engine());
        view.rootContext()->setContextProperty("pictures", pictures);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(400, 800);
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Vestrel
            ListView {
                model: pictures
                delegate: Row {
                    height: 56
                    spacing: 8
                    CoverArt { size: 48; radius: 6; picture: modelData }
                    Text { text: "Song " + index }
                }
            }
        )",
                          QUrl("qrc:/scroll.qml"));
        auto* list = qobject_cast<QQuickItem*>(component.create());
        if (!list) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        view.setContent(QUrl(), &component, list);
        view.show();
        // The provider's counters run across benchmarks, so the starting values are subtracted at
        // the end.
        const int uiDecodesBefore = CoverImageProvider::uiThreadDecodeCount();
        const int decodesBefore = CoverImageProvider::decodeCount();
        // The 56 must match the delegate's row height: 10,000 rows make 560,000 pixels.
        const double contentHeight = kListSongs * 56.0;
        qint64 slowest = 0;
        int frames = 0;
        QElapsedTimer timer;
        // Each step of 2,000 pixels is longer than the 800-pixel view, so no row stays visible
        // from one frame to the next and every frame needs new covers. With y below 559,200 that
        // makes 280 frames.
        for (double y = 0; y < contentHeight - 800; y += 2000) {
            timer.start();
            list->setProperty("contentY", y);
            // Delivers waiting events, such as finished image responses, before the frame is
            // drawn; their cost counts towards the frame.
            QCoreApplication::processEvents();
            // Renders and reads back the window before returning, so the timer covers the whole
            // frame.
            view.grabWindow();  // one frame
            slowest = std::max(slowest, timer.nsecsElapsed());
            ++frames;
        }
        state.counters["frames"] = frames;
        state.counters["slowest frame ms"] = double(slowest) / 1e6;
        state.counters["decodes"] = CoverImageProvider::decodeCount() - decodesBefore;
        state.counters["UI-thread decodes"] = CoverImageProvider::uiThreadDecodeCount() - uiDecodesBefore;
    }
}
// One iteration is a full pass over the list. The counters are assigned rather than summed, so
// they describe that single pass.
BENCHMARK(BM_ScrollTenThousandCovers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

VESTREL_QT_OFFSCREEN_BENCHMARK_MAIN()
