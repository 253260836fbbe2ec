#pragma once
// The way to the big-picture detail pages: opens an album, artist, folder or playlist page,
// with its cover colour where the page needs one.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "library/folder.h"
#include "views/bigpicture/big_detail.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// The way to the big-picture detail pages, as the QML singleton `BigPicturePages`: the
// form listens to `pushRequested`. Opening waits for the cover colour where the page needs
// one; while one open is pending another is ignored, and an opener that is gone by then
// (its panel closed, the form left) pushes nothing.
class BigPicturePages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static BigPicturePages& instance();
    static BigPicturePages* create(QQmlEngine*, QJSEngine*);

    void openAlbum(AlbumPtr album, QPointer<QObject> opener);
    void openArtist(ArtistPtr artist);
    void openFolder(std::shared_ptr<Folder> folder, QPointer<QObject> opener);
    void openPlaylist(PlaylistPtr playlist, QPointer<QObject> opener);
    // Hands a made page to the form (the album jump of a song menu comes with its colour).
    void push(BigDetail* detail);
    // The album's page with its base colour.
    void pushAlbum(AlbumPtr album, QColor color);
    // The services the pages act on: those of the engine that made the singleton (or
    // these), else those of engines without their own (tests).
    Services& services() const;
    void useServices(Services& services);
    bool isPending() const { return m_pending; }

signals:
    void pushRequested(vestrel::BigDetail* detail);

private:
    QPointer<Services> m_services;
    BigPicturePages() = default;
    enum class Target { album, folder, playlist };
    static QCoro::Task<> openWithColor(Target target, AlbumPtr album, std::shared_ptr<Folder> folder,
                                       PlaylistPtr playlist, QPointer<QObject> opener);
    bool m_pending = false;
};

}  // namespace vestrel
