#include "collections/artist_album_manager.h"

#include "library/library_hooks.h"
#include "library/library_services.h"
#include "songs/metadata_utils.h"
#include "songs/pinyin.h"
#include "settings/setting.h"

#include <algorithm>

namespace vestrel {

namespace {

int orMissing(const std::optional<int>& value) {
    return value ? *value : ArtistAlbumManager::kMissingNumber;
}

template <typename T>
void sortByCompareName(QList<std::shared_ptr<T>>& list, bool ascending) {
    std::stable_sort(list.begin(), list.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a->compareName < b->compareName : b->compareName < a->compareName;
    });
}

}  // namespace

ArtistAlbumBase::ArtistAlbumBase(QString name_)
    : name(std::move(name_)), compareName(toPinyin(name)) {}

PicturePtr ArtistAlbumBase::picture() const {
    return songs.isEmpty() ? nullptr : songs.first()->picture;
}

void Artist::addAlbum(const AlbumPtr& album) {
    if (m_albumKeys.contains(album.get()))
        return;
    m_albumKeys.insert(album.get());
    albumSet.append(album);
}

void Artist::combineAlbums() {
    albumSet.removeIf([this](const AlbumPtr& album) {
        if (!album->songs.isEmpty())
            return false;
        m_albumKeys.remove(album.get());
        return true;
    });
    albumList = albumSet;
    std::stable_sort(albumList.begin(), albumList.end(), [](const AlbumPtr& a, const AlbumPtr& b) {
        const int ya = orMissing(a->year), yb = orMissing(b->year);
        if (ya != yb)
            return ya < yb;
        return a->compareName < b->compareName;
    });
    songs.clear();
    for (const AlbumPtr& album : albumList) {
        for (const SongPtr& song : album->songs) {
            // The raw artist text, so an artist also lists the songs of a longer name
            // that contains it on one of its albums.
            if (getArtist(song).contains(name))
                songs.append(song);
        }
    }
}

ArtistAlbumManager::ArtistAlbumManager(Notifier<bool>& artistsIsAscending,
                                       Notifier<bool>& albumsIsAscending, QObject* parent)
    : QObject(parent),
      m_artistsIsAscending(artistsIsAscending),
      m_albumsIsAscending(albumsIsAscending) {
    m_artistsIsAscending.listen(this, [this] {
        sortArtists();
        updateNotifier.setValue(updateNotifier.value() + 1);
    });
    m_albumsIsAscending.listen(this, [this] {
        sortAlbums();
        updateNotifier.setValue(updateNotifier.value() + 1);
    });
}

void ArtistAlbumManager::classify(const SongList& songList) {
    clear();
    for (const SongPtr& song : songList) {
        const QString title = getAlbum(song);
        AlbumPtr album = albumMap.value(title);
        if (!album) {
            album = std::make_shared<Album>(title);
            albums.append(album);
            albumMap.insert(title, album);
        }
        if (song->tags.year && !album->year)
            album->year = song->tags.year;
        album->songs.append(song);

        for (const QString& artistName : getArtists(getArtist(song))) {
            ArtistPtr artist = artistMap.value(artistName);
            if (!artist) {
                artist = std::make_shared<Artist>(artistName);
                artists.append(artist);
                artistMap.insert(artistName, artist);
            }
            artist->addAlbum(album);
        }
    }
    sortArtists();
    sortAlbums();
    for (const AlbumPtr& album : std::as_const(albums)) {
        std::stable_sort(album->songs.begin(), album->songs.end(),
                         [](const SongPtr& a, const SongPtr& b) {
                             const int da = orMissing(a->tags.disc), db = orMissing(b->tags.disc);
                             if (da != db)
                                 return da < db;
                             return orMissing(a->tags.track) < orMissing(b->tags.track);
                         });
    }
    for (const ArtistPtr& artist : std::as_const(artists))
        artist->combineAlbums();
    isClassified = true;
    updateNotifier.setValue(updateNotifier.value() + 1);
}

void ArtistAlbumManager::clear() {
    artists.clear();
    artistMap.clear();
    albums.clear();
    albumMap.clear();
    isClassified = false;
}

void ArtistAlbumManager::updateArtistAlbum(const SongList& songList) {
    callService(libraryHooks().clearArtistAlbum);
    clear();
    classify(songList);
}

Notifier<bool>& ArtistAlbumManager::getIsAscendingNotifier(bool isArtist) {
    return isArtist ? m_artistsIsAscending : m_albumsIsAscending;
}

void ArtistAlbumManager::sortArtists() { sortByCompareName(artists, m_artistsIsAscending.value()); }

void ArtistAlbumManager::sortAlbums() { sortByCompareName(albums, m_albumsIsAscending.value()); }

std::optional<AlbumSortEntry> ArtistAlbumManager::albumSortEntry(const QString& title) const {
    const AlbumPtr album = albumMap.value(title);
    if (!album)
        return std::nullopt;
    return AlbumSortEntry{album.get(), album->year, album->compareName};
}

ArtistAlbumManager& artistAlbumManager() {
    static auto* manager = new ArtistAlbumManager(artistsIsAscendingNotifier(), albumsIsAscendingNotifier());
    return *manager;
}

}  // namespace vestrel
