/*
 * Opens detail pages by building a BigDetail and emitting pushRequested. Artist pages go out at
 * once, while albums, folders and playlists share one coroutine that first awaits a colour taken
 * from their first cover. The pending flag on the singleton guards that wait, so openArtist
 * refuses during it too, whereas push and pushAlbum ignore it.
 */
#include "views/bigpicture/big_picture_pages.h"

#include "shell/layers_manager.h"
#include "views/bigpicture/big_picture_labels.h"

#include <QQmlEngine>

namespace vestrel {

BigPicturePages& BigPicturePages::instance() {
    static auto* pages = new BigPicturePages();
    return *pages;
}

BigPicturePages* BigPicturePages::create(QQmlEngine* engine, QJSEngine*) {
    if (Services* services = Services::of(engine))
        instance().m_services = services;
    // The object is a static that outlives any one engine, so QML must not delete it when an
    // engine is torn down.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void BigPicturePages::useServices(Services& services) { m_services = &services; }

Services& BigPicturePages::services() const {
    return m_services ? *m_services : *Services::of(static_cast<const QQmlEngine*>(nullptr));
}

void BigPicturePages::pushAlbum(AlbumPtr album, QColor color) {
    if (album)
        push(BigDetail::forAlbum(services(), std::move(album), color));
}

void BigPicturePages::push(BigDetail* detail) {
    if (detail)
        emit pushRequested(detail);
}

void BigPicturePages::openArtist(ArtistPtr artist) {
    if (artist && !m_pending)
        push(BigDetail::forArtist(services(), std::move(artist)));
}

void BigPicturePages::openAlbum(AlbumPtr album, QPointer<QObject> opener) {
    if (album)
        openWithColor(Target::album, std::move(album), nullptr, nullptr, std::move(opener));
}

void BigPicturePages::openFolder(std::shared_ptr<Folder> folder, QPointer<QObject> opener) {
    if (folder)
        openWithColor(Target::folder, nullptr, std::move(folder), nullptr, std::move(opener));
}

void BigPicturePages::openPlaylist(PlaylistPtr playlist, QPointer<QObject> opener) {
    if (playlist)
        openWithColor(Target::playlist, nullptr, nullptr, std::move(playlist), std::move(opener));
}

QCoro::Task<> BigPicturePages::openWithColor(Target target, AlbumPtr album, std::shared_ptr<Folder> folder,
                                             PlaylistPtr playlist, QPointer<QObject> opener) {
    BigPicturePages& pages = instance();
    if (pages.m_pending)
        co_return;
    // Set before the wait, because other opens can arrive while this one is suspended.
    pages.m_pending = true;
    // The callers pass exactly one non-null item. The last branch dereferences playlist unchecked,
    // so their null checks are required.
    const SongList songs = album ? album->songs : folder ? folder->songs : playlist->songs;
    const CoverPicturePtr picture = firstPictureOf(songs);
    const QColor color = co_await colorOf(picture);
    // Cleared before the opener check, or a panel closed during the wait would leave later opens
    // blocked.
    pages.m_pending = false;
    if (!opener)
        co_return;
    switch (target) {
        case Target::album:
            pages.push(BigDetail::forAlbum(pages.services(), album, color));
            break;
        case Target::folder:
            pages.push(BigDetail::forFolder(pages.services(), folder, color));
            break;
        case Target::playlist:
            pages.push(BigDetail::forPlaylist(pages.services(), playlist, color));
            break;
    }
}

}  // namespace vestrel
