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
        if (listed.insert(song.get()).second)
            added.append(song);
    }
    library.songList.append(added);
    return added;
}

BigSongFeed::BigSongFeed(QObject* parent) : QObject(parent) {}

void BigSongFeed::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_listenContext = std::make_unique<QObject>();
    QObject* context = m_listenContext.get();
    if (m_kind == QLatin1String("songs"))
        LibraryLoader::stateNotifier().listen(context, [this] { reload(); });
    else if (m_kind == QLatin1String("frequently"))
        history().frequentlyNotifier.listen(context, [this] { reload(); });
    else if (m_kind == QLatin1String("recently"))
        history().recentlyNotifier.listen(context, [this] { reload(); });
    reload();
    emit kindChanged();
}

bool BigSongFeed::showsPlayCount() const {
    return m_kind == QLatin1String("frequently") && sourceType() != SourceType::emby;
}

void BigSongFeed::reload() {
    if (m_kind == QLatin1String("songs"))
        m_rows.setSongs(currentLibrary() ? library().songList : SongList());
    else if (m_kind == QLatin1String("frequently"))
        m_rows.setSongs(history().frequentlyList);
    else if (m_kind == QLatin1String("recently"))
        m_rows.setSongs(history().recentlyList);
}

void BigSongFeed::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

bool BigSongFeed::pagingSource() const {
    return m_kind == QLatin1String("songs") && isStreamSource() && sourceType() != SourceType::feiniu &&
           currentLibrary() && !isLibraryBusy();
}

void BigSongFeed::start() {
    if (pagingSource() && library().songList.isEmpty())
        fetchFirst(this);
}

void BigSongFeed::scrolled(double position, double maxExtent) {
    if (!pagingSource() || m_loading || m_loadingMore || m_endReached)
        return;
    if (position < maxExtent - kNearEnd)
        return;
    fetchMore(this);
}

QCoro::Task<> BigSongFeed::fetchFirst(QPointer<BigSongFeed> feed) {
    const std::shared_ptr<StreamClient> client = streamClient();
    const std::shared_ptr<Library> asked = currentLibrary();
    feed->setLoading(true);
    std::optional<SongList> songs;
    if (client) {
        const int limit = kPageSize;
        const int offset = 0;
        songs = co_await client->getSongs(limit, offset);
    }
    // A source switch meanwhile: the page belongs to the library that asked.
    if (songs && asked == currentLibrary() && asked)
        addPagedSongs(*asked, *songs);
    if (!feed)
        co_return;
    feed->setLoading(false);
    feed->reload();
}

QCoro::Task<> BigSongFeed::fetchMore(QPointer<BigSongFeed> feed) {
    const std::shared_ptr<StreamClient> client = streamClient();
    if (!client)
        co_return;
    const std::shared_ptr<Library> asked = currentLibrary();
    feed->m_loadingMore = true;
    const int limit = kPageSize;
    const int offset = int(asked->songList.size());
    const std::optional<SongList> songs = co_await client->getSongs(limit, offset);
    if (!feed)
        co_return;
    feed->m_loadingMore = false;
    if (!songs || asked != currentLibrary())
        co_return;
    if (songs->isEmpty())
        feed->m_endReached = true;
    const SongList added = addPagedSongs(*asked, *songs);
    feed->m_rows.appendSongs(added);
}

void BigSongFeed::activate(int row, QObject* context) {
    const SongPtr song = m_rows.songAt(row);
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
        songs = currentLibrary() ? library().songList : SongList();
    else
        songs = m_kind == QLatin1String("frequently") ? history().frequentlyList : history().recentlyList;
    showSongListOptions(songs, ScreenElement(context));
}

}  // namespace vestrel
