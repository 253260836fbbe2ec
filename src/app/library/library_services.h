#pragma once
// What the library and its folders ask of parts that live elsewhere: the WebDAV and
// streaming clients (downloads into the song cache, folder listings), the layers manager,
// the picture loader and the image cache. Those parts install their handlers at
// start-up; a slot left empty counts as "no client" or does nothing.

#include "sources/web_dav_file.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace vestrel {

class Folder;

struct LibraryServices {
    // WebDAV client: download the file at `remotePath` (a song URL or server path) to
    // `targetPath`; true on success. Empty when no WebDAV server is configured.
    std::function<QCoro::Task<bool>(QString targetPath, QString remotePath)> webDavDownload;
    // WebDAV client: every entry below `path` (a folder path below the share path), the
    // entries of a sub-folder right after the sub-folder itself when `recursive`, and the
    // first failure when any folder of the walk could not be listed (none without a client).
    std::function<QCoro::Task<std::optional<WebDavListing>>(QString path, bool recursive)> webDavList;
    // WebDAV client: its `m_cleanBaseUrl` (scheme, host and port of the share).
    std::function<QString()> webDavCleanBaseUrl;

    // Streaming client: download the song with this id to `targetPath`; true on success.
    // Empty when no streaming client exists.
    std::function<QCoro::Task<bool>(QString songId, QString targetPath)> streamDownloadSong;

    // Layers manager: recompute the page backgrounds; drop the page of a removed folder.
    std::function<void()> updateBackground;
    std::function<void(const Folder&)> removeLayerIfNeed;

    // Picture loader: forget every scheduled load. Toolkit: drop decoded images.
    std::function<void()> clearPictureScheduler;
    std::function<void()> clearImageCache;

    // Around a cache download; nothing to do on this platform.
    std::function<void()> beginBackgroundTask;
    std::function<void()> endBackgroundTask;
};

LibraryServices& libraryServices();

template <typename F, typename... Args>
void callService(const F& slot, Args&&... args) {
    if (slot)
        slot(std::forward<Args>(args)...);
}

}  // namespace vestrel
