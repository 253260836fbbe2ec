/*
 * Turns a cover address into a decoded image off the calling thread. requestImageResponse() takes
 * the path out of the id and creates a response, which starts a job in the picture worker pool;
 * the job decodes the file and hands image and error back through its done signal. Generation and
 * version are not used for decoding: they just make the address differ, so that Qt Quick's cache
 * by address misses. Response and job share one atomic flag for cancelling.
 */
#include "shell/cover_image_provider.h"

#include "core/logger.h"
#include "shell/picture_decoder.h"
#include "shell/picture_loader.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRunnable>
#include <QSet>
#include <QThread>

#include <memory>

namespace vestrel {

namespace {

// "<generation>/<version>/<path as hex>": hex keeps any path intact through the URL.
QString pathOfId(const QString& id) {
    // Section 2 onwards skips generation and version: "3/1/2f61" leaves "2f61", which decodes to
    // "/a".
    const QString encoded = id.section(QLatin1Char('/'), 2);
    return QString::fromUtf8(QByteArray::fromHex(encoded.toLatin1()));
}

// On the UI thread: one log line per file that a view could not show, however many views
// ask for it.
void logFailureOnce(const QString& path, const QString& error) {
    // The set has no lock, which is why the job queues this call to the application's thread
    // instead of logging from a worker. A later, different error for the same path is dropped.
    static QSet<QString> logged;
    if (logged.contains(path))
        return;
    logged.insert(path);
    logger().output(QStringLiteral("Cover ") + path + QStringLiteral(" not shown: ") + error);
}

}  // namespace

// Both ways through run() emit done once, since the response reports its end from that signal
// alone.
class CoverImageJob : public QObject, public QRunnable {
    Q_OBJECT

public:
    CoverImageJob(QString path, QSize requestedSize, std::shared_ptr<std::atomic<bool>> cancelled)
        : m_path(std::move(path)), m_requestedSize(requestedSize), m_cancelled(std::move(cancelled)) {}

    void run() override {
        // Checked once, before decoding; a cancel that arrives later lets the decode run to its
        // end.
        if (m_cancelled->load()) {
            emit done({}, QStringLiteral("cancelled"));
            return;
        }
        ++CoverImageProvider::s_decodes;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++CoverImageProvider::s_uiThreadDecodes;
        // A view asks for a width (its size times four); without one, the whole picture.
        const int width = m_requestedSize.width();
        // The requested height is ignored. A request of 400 by 0 decodes at width 400, while an
        // unset size has width -1 and takes the original.
        const DecodeSize size = width > 0 ? DecodeSize::width(width) : DecodeSize::original();
        DecodedPicture decoded = decodePictureFile(m_path, size);
        if (decoded.image.isNull() && QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [path = m_path, error = decoded.error] { logFailureOnce(path, error); },
                Qt::QueuedConnection);
        }
        emit done(decoded.image, decoded.error);
    }

signals:
    void done(const QImage& image, const QString& error);

private:
    const QString m_path;
    const QSize m_requestedSize;
    const std::shared_ptr<std::atomic<bool>> m_cancelled;
};

namespace {

class CoverImageResponse : public QQuickImageResponse {
public:
    CoverImageResponse(const QString& path, const QSize& requestedSize) {
        auto* job = new CoverImageJob(path, requestedSize, m_cancelled);
        job->setAutoDelete(true);
        // Connected before the job starts, or a fast job could emit done with nobody listening.
        // The emission from a worker is queued to the response's thread, and the pool deletes the
        // job after run().
        connect(job, &CoverImageJob::done, this, &CoverImageResponse::finish);
        pictureWorkers().start(job);
    }

    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    // The response still emits finished after a cancel, as Qt Quick requires before it disposes of
    // the response.
    void cancel() override { m_cancelled->store(true); }

private:
    void finish(const QImage& image, const QString& error) {
        // Image and error are stored first because the listener reads them once finished arrives.
        m_image = image;
        m_error = error;
        emit finished();
    }

    QImage m_image;
    QString m_error;
    const std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

QQuickImageResponse* CoverImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    return new CoverImageResponse(pathOfId(id), requestedSize);
}

QUrl CoverImageProvider::imageUrl(const QString& path, int version, int generation) {
    return QUrl(QStringLiteral("image://%1/%2/%3/%4")
                    .arg(QLatin1String(kId))
                    .arg(generation)
                    .arg(version)
                    .arg(QString::fromLatin1(path.toUtf8().toHex())));
}

void registerCoverImageProvider(QQmlEngine* engine) {
    if (engine && !engine->imageProvider(QLatin1String(CoverImageProvider::kId)))
        engine->addImageProvider(QLatin1String(CoverImageProvider::kId), new CoverImageProvider);
}

}  // namespace vestrel

#include "cover_image_provider.moc"
