#pragma once
// What a cover view shows: an image file given by path, the picture of a record (loading
// it on demand through the scheduler), an empty square while it loads, or the music note.
// `CoverArt` (QML) lays it out; this object holds the rules.

#include "shell/picture_load_scheduler.h"
#include "songs/cover_picture.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace vestrel {

class CoverArtSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // A CoverPictureHandle, or nothing.
    Q_PROPERTY(QVariant picture READ picture WRITE setPicture NOTIFY pictureChanged)
    // An image file shown instead of the picture; empty for none.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    // The image address while `content` is Image.
    Q_PROPERTY(QUrl source READ source NOTIFY contentChanged)

public:
    enum class Content { Empty, Image, MusicNote };
    Q_ENUM(Content)

    explicit CoverArtSource(QObject* parent = nullptr);
    ~CoverArtSource() override;

    QVariant picture() const { return m_pictureValue; }
    void setPicture(const QVariant& picture);
    QString path() const { return m_path; }
    void setPath(const QString& path);
    Content content() const { return m_content; }
    QUrl source() const { return m_source; }

    // Nothing is shown or loaded before every property of the view is set.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void pictureChanged();
    void pathChanged();
    void contentChanged();

private:
    void refresh();
    void startLoad();
    void onLoadFinished();
    void forgetWidgetId();
    void show(Content content, const QUrl& source = {});

    bool m_complete = true;  // false while QML sets the properties
    QVariant m_pictureValue;
    CoverPicturePtr m_picture;
    QString m_path;
    Content m_content = Content::MusicNote;
    QUrl m_source;
    std::optional<int> m_widgetId;
    PictureLoadSignalPtr m_pending;  // the load this view waits for
    QMetaObject::Connection m_versionConnection;
};

}  // namespace vestrel
