#include "collections/artist_album_manager.h"

#include "library/library_hooks.h"
#include "library/library_services.h"
#include "settings/setting.h"
#include "songs/metadata_utils.h"
#include "songs/pinyin.h"

#include <algorithm>

namespace vestrel {

namespace {

int orMissing(const std::optional<int>& value) { return value ? *value : ArtistAlbumManager::kMissingNumber; }

// Sorts on a flat copy of the keys: comparing through the shared pointers reaches three
// scattered objects per comparison, which dominated for tens of thousands of entries.
template <typename T>
void sortByCompareName(QList<std::shared_ptr<T>>& list, bool ascending) {
    std::vector<std::pair<QStringView, qsizetype>> keys;
    keys.reserve(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(list[i]->compareName, i);
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    QList<std::shared_ptr<T>> sorted;
    sorted.reserve(list.size());
    for (const auto& key : keys)
        sorted.append(std::move(list[key.second]));
    list = std::move(sorted);
}

}  // namespace

ArtistAlbumBase::ArtistAlbumBase(QString name_) : name(std::move(name_)), compareName(toPinyin(name)) {}

CoverPicturePtr ArtistAlbumBase::picture() const { return songs.isEmpty() ? nullptr : songs.first()->picture; }

void Artist::addAlbum(const AlbumPtr& album) {
    if (m_albumKeys.contains(album.get()))
        return;
    m_albumKeys.insert(album.get());
    albumSet.append(album);
}

void Artist::orderAlbums() {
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
}

void Artist::combineAlbums() {
    orderAlbums();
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

ArtistAlbumManager::ArtistAlbumManager(Notifier<bool>& artistsIsAscending, Notifier<bool>& albumsIsAscending,
                                       QObject* parent)
    : QObject(parent), m_artistsIsAscending(artistsIsAscending), m_albumsIsAscending(albumsIsAscending) {
    m_artistsIsAscending.listen(this, [this] {
        sortArtists();
        updateNotifier.setValue(updateNotifier.value() + 1);
    });
    m_albumsIsAscending.listen(this, [this] {
        sortAlbums();
        updateNotifier.setValue(updateNotifier.value() + 1);
    });
}

namespace {

// A cheap first test of `text.contains(name)`: one bit per class of character and one per
// class of neighbouring pair. When a bit of the name is missing from the text's, the text
// cannot contain the name.
struct TextBits {
    quint64 characters = 0;
    quint64 pairs = 0;

    explicit TextBits(QStringView text) {
        char16_t previous = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            characters |= quint64(1) << ((u ^ (u >> 6)) & 63);
            if (i)
                pairs |= quint64(1) << ((u * 31u + previous * 7u + (u >> 7)) & 63);
            previous = u;
        }
    }
    bool mayBeIn(const TextBits& text) const { return !((characters & ~text.characters) | (pairs & ~text.pairs)); }
};

// One distinct raw artist text of the library: it is split once, however many songs carry it.
struct ArtistText {
    QString text;
    TextBits bits;
    QList<ArtistPtr> artists;
};

// A song of an album during classification: its place in the library, its sort numbers
// and its artist text's group within the album.
struct AlbumEntry {
    int song;
    int disc;
    int track;
    int group;
};

// One album during classification. Its songs are grouped by artist text: for each
// distinct text (in the order first met) its bits and the places of its songs in the
// album's sorted list.
struct AlbumWork {
    std::vector<AlbumEntry> entries;
    std::vector<TextBits> bits;
    std::vector<int> texts;
    std::vector<std::vector<int>> positions;
    // For an album of many texts: per bit of TextBits (characters, then pairs) the groups
    // whose text has it. A name needs only the groups of its rarest bit tested.
    std::vector<std::vector<int>> postings;
};

constexpr std::size_t kPostedGroups = 8;

// The groups of `album` whose text may contain a name with `bits`: all of them, or those of
// the name's rarest bit.
const std::vector<int>* candidateGroups(const AlbumWork& album, const TextBits& bits) {
    if (album.postings.empty())
        return nullptr;
    const std::vector<int>* best = nullptr;
    for (int b = 0; b < 128; ++b) {
        const quint64 word = b < 64 ? bits.characters : bits.pairs;
        if (!(word & (quint64(1) << (b & 63))))
            continue;
        const std::vector<int>& list = album.postings[std::size_t(b)];
        if (!best || list.size() < best->size())
            best = &list;
    }
    return best;
}

}  // namespace

// Every artist of an album lists the album's songs whose raw artist text contains the
// artist's name. A shared title ("Unknown Album", "Greatest Hits") gathers thousands of
// songs and artists, so an artist tests each distinct text of an album once, never each
// song; a text is split once for the whole library, and each song's tags are read once.
void ArtistAlbumManager::classify(const SongList& songList) {
    clear();
    // Keyed by views into the records' tags, which stay unchanged while this runs: reading
    // a tag copies nothing.
    std::vector<ArtistText> texts;
    QHash<QStringView, int> textIds;
    std::vector<AlbumWork> work;  // by album, in creation order
    QHash<QStringView, int> albumIds;
    QHash<quint64, int> groupIds;  // (album, text) to the text's group in the album
    QSet<QPair<const Artist*, int>> artistAlbums;
    for (int i = 0; i < songList.size(); ++i) {
        const Song& song = *songList[i];
        const QStringView titleView = albumView(song);
        auto albumIt = albumIds.constFind(titleView);
        if (albumIt == albumIds.constEnd()) {
            albumIt = albumIds.insert(titleView, int(albums.size()));
            const QString title = getAlbum(&song);
            auto album = std::make_shared<Album>(title);
            albums.append(album);
            albumMap.insert(title, album);
            work.emplace_back();
        }
        const int albumId = *albumIt;
        Album& album = *albums[albumId];
        if (song.tags.year && !album.year)
            album.year = song.tags.year;

        const QStringView artistTextView = artistView(song);
        auto textIt = textIds.constFind(artistTextView);
        if (textIt == textIds.constEnd()) {
            textIt = textIds.insert(artistTextView, int(texts.size()));
            const QString artistText = getArtist(&song);
            ArtistText entry{artistText, TextBits(artistText), {}};
            for (const QString& artistName : getArtists(artistText)) {
                ArtistPtr& artist = artistMap[artistName];
                if (!artist) {
                    artist = std::make_shared<Artist>(artistName);
                    artists.append(artist);
                }
                entry.artists.append(artist);
            }
            texts.push_back(std::move(entry));
        }
        const int textId = *textIt;

        AlbumWork& albumWork = work[std::size_t(albumId)];
        const quint64 groupKey = (quint64(quint32(albumId)) << 32) | quint32(textId);
        auto groupIt = groupIds.constFind(groupKey);
        if (groupIt == groupIds.constEnd()) {
            groupIt = groupIds.insert(groupKey, int(albumWork.texts.size()));
            albumWork.texts.push_back(textId);
            albumWork.bits.push_back(texts[std::size_t(textId)].bits);
            albumWork.positions.emplace_back();
            // What addAlbum does, with one set for the whole index in place of a set per
            // artist that would outlive the classification.
            for (const ArtistPtr& artist : std::as_const(texts[std::size_t(textId)].artists)) {
                const QPair<const Artist*, int> key(artist.get(), albumId);
                if (!artistAlbums.contains(key)) {
                    artistAlbums.insert(key);
                    artist->albumSet.append(albums[albumId]);
                }
            }
        }
        albumWork.entries.push_back({i, orMissing(song.tags.disc), orMissing(song.tags.track), *groupIt});
    }

    QHash<const Album*, int> albumIndex;
    albumIndex.reserve(albums.size());
    for (std::size_t a = 0; a < work.size(); ++a) {
        AlbumWork& albumWork = work[a];
        std::stable_sort(albumWork.entries.begin(), albumWork.entries.end(),
                         [](const AlbumEntry& x, const AlbumEntry& y) {
                             return x.disc != y.disc ? x.disc < y.disc : x.track < y.track;
                         });
        Album& album = *albums[qsizetype(a)];
        albumIndex.insert(&album, int(a));
        album.songs.reserve(qsizetype(albumWork.entries.size()));
        for (std::size_t p = 0; p < albumWork.entries.size(); ++p) {
            const AlbumEntry& entry = albumWork.entries[p];
            album.songs.append(songList[entry.song]);
            albumWork.positions[std::size_t(entry.group)].push_back(int(p));
        }
        if (albumWork.bits.size() >= kPostedGroups) {
            albumWork.postings.resize(128);
            for (std::size_t g = 0; g < albumWork.bits.size(); ++g) {
                for (int b = 0; b < 128; ++b) {
                    const quint64 word = b < 64 ? albumWork.bits[g].characters : albumWork.bits[g].pairs;
                    if (word & (quint64(1) << (b & 63)))
                        albumWork.postings[std::size_t(b)].push_back(int(g));
                }
            }
        }
    }

    std::vector<int> positions;
    for (const ArtistPtr& artist : std::as_const(artists)) {
        artist->orderAlbums();
        const TextBits nameBits(artist->name);
        for (const AlbumPtr& album : std::as_const(artist->albumList)) {
            const AlbumWork& albumWork = work[std::size_t(albumIndex.value(album.get()))];
            positions.clear();
            int matched = 0;
            const std::vector<int>* candidates = candidateGroups(albumWork, nameBits);
            const std::size_t count = candidates ? candidates->size() : albumWork.bits.size();
            for (std::size_t c = 0; c < count; ++c) {
                const std::size_t g = candidates ? std::size_t((*candidates)[c]) : c;
                // The raw artist text, so an artist also lists the songs of a longer name
                // that contains it on one of its albums. A text that was split into this
                // artist contains its name.
                if (!nameBits.mayBeIn(albumWork.bits[g]))
                    continue;
                const ArtistText& text = texts[std::size_t(albumWork.texts[g])];
                const bool own = std::any_of(text.artists.cbegin(), text.artists.cend(),
                                             [&artist](const ArtistPtr& a) { return a == artist; });
                if (!own && !text.text.contains(artist->name))
                    continue;
                positions.insert(positions.end(), albumWork.positions[g].begin(), albumWork.positions[g].end());
                ++matched;
            }
            if (matched > 1)
                std::sort(positions.begin(), positions.end());
            for (const int p : positions)
                artist->songs.append(album->songs[p]);
        }
    }
    sortArtists();
    sortAlbums();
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
