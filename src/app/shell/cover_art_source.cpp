/*
 * Turns a path or a picture record into a content kind and an image address. Setters, version
 * changes, cache clears and finished loads all end in refresh(), which recomputes both from the
 * current state, and show() emits when they differ. A record not yet loaded starts a request under
 * this view's widget id, and its signal leads back to refresh().
 */
#include "shell/cover_art_source.h"

#include "shell/cover_image_provider.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture_handle.h"

namespace vestrel {

CoverArtSource::CoverArtSource(QObject* parent) : QObject(parent) {
    imageCacheGenerationNotifier().listen(this, [this] { refresh(); });
}

CoverArtSource::~CoverArtSource() { forgetWidgetId(); }

void CoverArtSource::setPicture(const QVariant& picture) {
    CoverPicturePtr record = CoverPictureHandle::fromVariant(picture);
    // A value that holds no record is stored as an empty QVariant. A new handle to the same record
    // replaces the old one without a signal or a reload.
    m_pictureValue = record ? picture : QVariant();
    if (record == m_picture)
        return;
    m_picture = std::move(record);
    // Dropping the old signal makes its late finish fail the comparison in startLoad().
    m_pending.reset();
    QObject::disconnect(m_versionConnection);
    if (m_picture) {
        // A new version (a rewritten picture) makes a new view: a new id, a new address.
        m_versionConnection = m_picture->versionNotifier().listen(this, [this] {
            forgetWidgetId();
            m_pending.reset();
            refresh();
        });
    }
    emit pictureChanged();
    refresh();
}

void CoverArtSource::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    refresh();
}

void CoverArtSource::componentComplete() {
    m_complete = true;
    refresh();
}

void CoverArtSource::refresh() {
    if (!m_complete)
        return;
    const int generation = imageCacheGenerationNotifier().value();
    const int version = m_picture ? m_picture->versionNotifier().value() : 0;
    // The path wins over the picture, so a view with both set never requests a load here.
    if (!m_path.isEmpty())
        show(Content::Image, CoverImageProvider::imageUrl(m_path, version, generation));
    else if (!m_picture)
        show(Content::MusicNote);
    else if (!m_picture->isLoaded) {
        show(Content::Empty);
        startLoad();
    } else if (m_picture->hasFile)
        show(Content::Image, CoverImageProvider::imageUrl(m_picture->filePath(), version, generation));
    else
        show(Content::MusicNote);
}

void CoverArtSource::startLoad() {
    if (m_pending && !m_pending->done)
        return;  // already waiting for this picture
    if (!m_widgetId)
        m_widgetId = nextPictureWidgetId();
    m_pending = requestPictureLoad(m_picture, m_widgetId);
    if (!m_pending)
        return;
    if (m_pending->done)
        onLoadFinished();
    else
        connect(
            m_pending.get(), &PictureLoadSignal::finished, this,
            [this, signal = m_pending.get()] {
                // The load may finish after m_pending moved on to another request; such a result
                // is ignored.
                if (m_pending.get() == signal)
                    onLoadFinished();
            },
            Qt::SingleShotConnection);
}

void CoverArtSource::onLoadFinished() {
    // Emptied before refresh() runs, so the wait counts as over and a later refresh can request
    // again.
    const PictureLoadSignalPtr finished = std::exchange(m_pending, nullptr);
    if (!finished || !m_picture)
        return;
    takeLoadOutcome(*m_picture, *finished);
    // A load called off by clearing the scheduler leaves the empty square; the cleared
    // image cache that comes with it asks again.
    if (m_picture->isLoaded)
        refresh();
}

void CoverArtSource::forgetWidgetId() {
    if (m_widgetId)
        pictureLoadScheduler().cancel(*m_widgetId);
    // The next startLoad() draws a fresh id, so its request is not tied to the cancelled one.
    m_widgetId.reset();
}

void CoverArtSource::show(Content content, const QUrl& source) {
    if (content == m_content && source == m_source)
        return;
    m_content = content;
    m_source = source;
    emit contentChanged();
}

}  // namespace vestrel
