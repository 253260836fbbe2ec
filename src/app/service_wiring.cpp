#include "service_wiring.h"

#include "library/library.h"
#include "library/library_services.h"
#include "lyrics/lyrics_loader.h"
#include "settings/client_factories.h"
#include "sources/stream_client.h"
#include "sources/web_dav_client.h"

namespace vestrel {

namespace {

QCoro::Task<QString> lyricsOfCurrentClient(QString songId) {
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return QString();
    QString lyrics = co_await client->getLyricsById(songId);
    co_return lyrics;
}

QCoro::Task<bool> downloadWithCurrentStreamClient(QString songId, QString targetPath) {
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return false;
    const bool ok = co_await client->downloadSong(songId, targetPath);
    co_return ok;
}

}  // namespace

void connectServices() {
    registerWebDavClient();

    clientFactories().createStreamClient = [](SourceType source, const ServerCredentials& c) {
        return makeStreamClient(source, c.baseUrl, c.username, c.password);
    };
    setStreamSongMapProvider([]() -> SongMap* {
        const std::shared_ptr<Library> current = currentLibrary();
        return current ? &current->songMap : nullptr;
    });
    libraryServices().streamDownloadSong = downloadWithCurrentStreamClient;

    LyricSourceHooks& lyrics = lyricSourceHooks();
    lyrics.getLyricsById = lyricsOfCurrentClient;
    lyrics.webDavDownload = libraryServices().webDavDownload;
}

}  // namespace vestrel
