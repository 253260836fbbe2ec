/*
 * Fetches the bytes of a cover picture from the active source, stores them as its cache file and
 * derives its colours. A colour request first waits for the load, which the scheduler runs once
 * per key; that load's coroutine fetches the bytes and sets the record's flags. Other records with
 * the same key learn the outcome from the cache file. Checking, writing and averaging run on the
 * worker pool with paths and bytes of their own, so the pool never touches a record.
 */
#include "shell/picture_loader.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "library/tag_reader.h"
#include "settings/client_factories.h"
#include "shell/picture_decoder.h"
#include "sources/redirect_check.h"
#include "sources/stream_client.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace vestrel {

namespace {

QColor grey() { return QColor::fromRgba(CoverPicture::kGrey); }

// Path and headers are taken by value: the coroutine suspends on the read, and a reference to a
// caller's variable could dangle by the time it resumes.
QCoro::Task<std::optional<QByteArray>> tagPicture(QString path, HttpHeaders headers) {
    const bool withPicture = true;
    const TagReadResult result = co_await tagReader().read(path, headers, withPicture);
    if (!result.ok()) {
        logger().output(result.error);
        co_return std::nullopt;
    }
    co_return result.tags->picture;
}

// The redirect target without the login, else the song's own escaped address with it.
QCoro::Task<std::optional<QByteArray>> webDavPicture(QString url) {
    const SongSource source = co_await resolveWebDavSong(url);
    if (source.unreachable)
        co_return std::nullopt;  // the check has said why
    const QString address = source.request.url;
    const HttpHeaders headers = source.request.headers;
    co_return co_await tagPicture(address, headers);
}

QCoro::Task<std::optional<QByteArray>> serverPicture(QString key) {
    // The local pointer keeps the client alive across the await, even if the active client is
    // replaced meanwhile.
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return std::nullopt;
    co_return co_await client->getPictureBytes(key);
}

// The source is looked up when the load starts, not when it was queued. Under a local source the
// key is itself the file path.
QCoro::Task<std::optional<QByteArray>> pictureBytesOf(QString key) {
    switch (sourceType()) {
        case SourceType::local: {
            const HttpHeaders none;
            co_return co_await tagPicture(key, none);
        }
        case SourceType::webdav:
            co_return co_await webDavPicture(key);
        case SourceType::navidrome:
        case SourceType::emby:
        case SourceType::feiniu:
            co_return co_await serverPicture(key);
    }
    co_return std::nullopt;
}

}  // namespace

// The check comes first, so refused bytes leave a file already at the path untouched.
QString storePictureFile(const QString& path, const QByteArray& bytes) {
    if (QString refused = checkPictureBytes(bytes); !refused.isEmpty())
        return refused;
    QString error;
    if (!writeFileAtomically(path, bytes, &error))
        return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error;
    return {};
}

QCoro::Task<> loadPicture(CoverPicturePtr picture) {
    try {
        const QString key = picture->key;
        const std::optional<QByteArray> bytes = co_await pictureBytesOf(key);
        if (bytes && !bytes->isEmpty()) {
            const QString path = picture->filePath();
            QFuture<QString> stored = QtConcurrent::run(&pictureWorkers(), storePictureFile, path, *bytes);
            const QString error = co_await stored;
            if (error.isEmpty())
                picture->hasFile = true;
            else
                logger().output(error);
        }
    } catch (const std::exception& error) {
        logger().output(QString::fromUtf8(error.what()));
    } catch (...) {
        logger().output(QStringLiteral("Loading a picture failed"));
    }
    // Reached after failures too, because both handlers above swallow what was thrown. While the
    // flag stands, requestPictureLoad queues nothing, so a picture that failed is not tried over
    // and over.
    picture->isLoaded = true;
}

PictureLoadSignalPtr requestPictureLoad(const CoverPicturePtr& picture, std::optional<int> widgetId) {
    if (!picture || picture->isLoaded)
        return nullptr;
    // The lambda only calls the coroutine, which copies the pointer into its own frame; a running
    // load therefore does not depend on how long the lambda lives.
    PictureLoadScheduler::Loader loader = [picture] { return loadPicture(picture); };
    return pictureLoadScheduler().request(picture->key, std::move(loader), widgetId);
}

void takeLoadOutcome(CoverPicture& picture, const PictureLoadSignal& signal) {
    // The record whose own loader ran is already marked loaded and keeps its flags. After a
    // dropped signal the record stays unloaded, so the next request queues it again.
    if (picture.isLoaded || !signal.done || signal.dropped)
        return;
    picture.isLoaded = true;
    picture.hasFile = !picture.filePath().isEmpty() && QFile::exists(picture.filePath());
}

QCoro::Task<> loadPictureSafe(CoverPicturePtr picture, std::optional<int> widgetId) {
    const PictureLoadSignalPtr signal = requestPictureLoad(picture, widgetId);
    if (!signal)
        co_return;
    co_await signal->wait();
    takeLoadOutcome(*picture, *signal);
}

QCoro::Task<QColor> computeColor(CoverPicturePtr picture) {
    if (!picture)
        co_return grey();
    if (picture->averageColor)
        co_return *picture->averageColor;
    co_await loadPictureSafe(picture);
    if (!picture->isLoaded)
        co_return grey();  // the load was called off; the next request loads it
    if (!picture->hasFile || !QFile::exists(picture->filePath())) {
        // Grey is remembered, so later calls answer at once; the called-off case above remembers
        // nothing.
        picture->averageColor = grey();
        co_return grey();
    }
    const QString path = picture->filePath();
    QFuture<AverageColor> future = QtConcurrent::run(&pictureWorkers(), averageColorOfFile, path);
    const AverageColor average = co_await future;
    if (!average.error.isEmpty())
        logger().output(average.error);
    // Kept after a failed decode as well, when the average is grey.
    picture->averageColor = average.color;
    if (const std::optional<QColor> dimmed = dimmedColorOf(average.color))
        picture->dimmedColor = dimmed;
    co_return average.color;
}

VESTREL_DEFINE_NOTIFIER(int, imageCacheGenerationNotifier, 0)

void clearImageCache() {
    Notifier<int>& generation = imageCacheGenerationNotifier();
    generation.setValue(generation.value() + 1);
}

QThreadPool& pictureWorkers() {
    // Never deleted: a pool's destructor waits for its threads, which would then happen during
    // static destruction at exit.
    static auto* pool = new QThreadPool;
    return *pool;
}

}  // namespace vestrel
