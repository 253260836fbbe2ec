/*
 * Fills one row model from the library or a history list and, for a streaming source, extends the
 * library page by page. Choosing a kind binds a listener that reloads the rows; start and scrolled
 * then decide whether a fetch is due. Fetched songs go into the library first and reach the rows
 * from there, by a reload after the first page and by appending after later ones. The fetches are
 * coroutines that can outlive the feed, so they hold it through a QPointer.
 */
#include "views/bigpicture/big_song_feed.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "settings/setting.h"
#include "shell/song_options.h"
#include "sources/stream_client.h"

#include <unordered_set>

namespace vestrel {

// Duplicates are found by record, not by id, once the id map has swapped each incoming song for
// the record it already holds. If a page brings two songs with the same new id, the first enters
// the map, the second resolves to it, and one is appended.
SongList addPagedSongs(Library& library, const SongList& songs) {
    std::unordered_set<const Song*> listed;
    for (const SongPtr& song : std::as_const(library.songList))
        listed.insert(song.get());
    SongList added;
    for (const SongPtr& incoming : songs) {
        if (!incoming)
            continue;
        SongPtr song = library.songMap.value(incoming->id);
        if (!song) {
            song = incoming;
            library.songMap.insert(song->id, song);
        }
        // A record can be in the map without being listed, so a map hit alone does not skip the
        // song.
        if (listed.insert(song.get()).second)
            added.append(song);
    }
    library.songList.append(added);
    return added;
}

BigSongFeed::BigSongFeed(QObject* parent) : QObject(parent) {}

BigSongFeed::BigSongFeed(Services& services, QObject* parent) : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void BigSongFeed::receiveServices() { rows(); }

BigSongRowsModel* BigSongFeed::rows() {
    // Built on first use because the model needs the services' engine, which the constructor
    // without services cannot supply. The feed is its parent and so owns it.
    if (!m_rows)
        m_rows = new BigSongRowsModel(services().engine(), this);
    return m_rows;
}

void BigSongFeed::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    // Replacing the context deletes the previous one, to which the old kind's listener was bound.
    m_listenContext = std::make_unique<QObject>();
    QObject* context = m_listenContext.get();
    if (m_kind == QLatin1String("songs"))
        LibraryLoader::stateNotifier().listen(context, [this] { reload(); });
    else if (m_kind == QLatin1String("frequently"))
        services().history().frequentlyNotifier.listen(context, [this] { reload(); });
    else if (m_kind == QLatin1String("recently"))
        services().history().recentlyNotifier.listen(context, [this] { reload(); });
    // Runs before the signal, so handlers of kindChanged already see the new rows.
    reload();
    emit kindChanged();
}

bool BigSongFeed::showsPlayCount() const {
    return m_kind == QLatin1String("frequently") && sourceType() != SourceType::emby;
}

void BigSongFeed::reload() {
    if (m_kind == QLatin1String("songs"))
        rows()->setSongs(services().currentLibrary() ? services().library().songList : SongList());
    else if (m_kind == QLatin1String("frequently"))
        rows()->setSongs(services().history().frequentlyList);
    else if (m_kind == QLatin1String("recently"))
        rows()->setSongs(services().history().recentlyList);
}

void BigSongFeed::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

bool BigSongFeed::pagingSource() const {
    return m_kind == QLatin1String("songs") && isStreamSource() && sourceType() != SourceType::feiniu &&
           services().currentLibrary() && !isLibraryBusy();
}

void BigSongFeed::start() {
    if (pagingSource() && services().library().songList.isEmpty())
        fetchFirst(this);
}

void BigSongFeed::scrolled(double position, double maxExtent) {
    if (!pagingSource() || m_loading || m_loadingMore || m_endReached)
        return;
    // With a largest offset of 1000, position 799 returns and 800 fetches. A list shorter than 200
    // pixels of scroll fetches at any position from 0 up.
    if (position < maxExtent - kNearEnd)
        return;
    fetchMore(this);
}

QCoro::Task<> BigSongFeed::fetchFirst(QPointer<BigSongFeed> feed) {
    Services& services = feed->services();
    const std::shared_ptr<StreamClient> client = services.streamClient();
    const std::shared_ptr<Library> asked = services.currentLibrary();
    feed->setLoading(true);
    std::optional<SongList> songs;
    // Without a client, songs stays empty and the code below still ends the loading state.
    if (client) {
        const int limit = kPageSize;
        const int offset = 0;
        songs = co_await client->getSongs(limit, offset);
    }
    // A source switch meanwhile: the page belongs to the library that asked.
    if (songs && asked == services.currentLibrary() && asked)
        addPagedSongs(*asked, *songs);
    // The library has already taken the songs by now, even if the panel is gone; only the feed's
    // own state depends on this check.
    if (!feed)
        co_return;
    feed->setLoading(false);
    feed->reload();
}

QCoro::Task<> BigSongFeed::fetchMore(QPointer<BigSongFeed> feed) {
    Services& services = feed->services();
    const std::shared_ptr<StreamClient> client = services.streamClient();
    if (!client)
        co_return;
    const std::shared_ptr<Library> asked = services.currentLibrary();
    // Set after the client check, so the early return cannot leave it on and block further paging.
    feed->m_loadingMore = true;
    const int limit = kPageSize;
    // The library's length serves as the cursor: with 100 songs listed, the request starts at
    // offset 100. scrolled has already made sure that a current library exists.
    const int offset = int(asked->songList.size());
    const std::optional<SongList> songs = co_await client->getSongs(limit, offset);
    if (!feed)
        co_return;
    feed->m_loadingMore = false;
    // A failed request leaves m_endReached alone, so the next scroll near the end tries again.
    if (!songs || asked != services.currentLibrary())
        co_return;
    // Only an empty page marks the end; a short one still leads to one more request.
    if (songs->isEmpty())
        feed->m_endReached = true;
    const SongList added = addPagedSongs(*asked, *songs);
    // Appends just the songs that were new to the list, which spares a reset of the rows already
    // shown.
    feed->rows()->appendSongs(added);
}

void BigSongFeed::activate(int row, QObject* context) {
    const SongPtr song = rows()->songAt(row);
    // songAt gives null for a row out of range, such as -1.
    if (!song)
        return;
    SongOptionsRequest request;
    request.song = song;
    request.includeGoToArtist = true;
    request.includeGoToAlbum = true;
    request.useDialog = true;
    showSongOptions(request, ScreenElement(context));
}

void BigSongFeed::showOptions(QObject* context) {
    SongList songs;
    if (m_kind == QLatin1String("songs"))
        songs = services().currentLibrary() ? services().library().songList : SongList();
    else
        songs = m_kind == QLatin1String("frequently") ? services().history().frequentlyList
                                                      : services().history().recentlyList;
    showSongListOptions(songs, ScreenElement(context));
}

}  // namespace vestrel
