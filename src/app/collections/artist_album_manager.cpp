#include "collections/artist_album_manager.h"

#include "library/library_hooks.h"
#include "library/library_services.h"
#include "settings/setting.h"
#include "songs/metadata_utils.h"
#include "songs/pinyin.h"

#include <algorithm>
#include <array>
#include <limits>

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

CoverPicturePtr ArtistAlbumBase::picture() const { return songs.isEmpty() ? nullptr : songs.first()->picture(); }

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

void ArtistAlbumManager::updateArtistAlbum(const SongList& songList, const SongPtr& song,
                                           const QString& previousAlbum) {
    callService(libraryHooks().clearArtistAlbum);
    if (!moveSong(songList, song, previousAlbum)) {
        clear();
        classify(songList);
        return;
    }
    updateNotifier.setValue(updateNotifier.value() + 1);
}

namespace {

// Where a sort key goes in a list sorted by compareName in the given direction, and
// whether an entry holds that key already.
template <typename T>
std::pair<qsizetype, bool> placeOfKey(const QList<std::shared_ptr<T>>& list, const QString& key, bool ascending) {
    const auto before = [ascending](const std::shared_ptr<T>& entry, const QString& k) {
        return ascending ? entry->compareName < k : k < entry->compareName;
    };
    const auto at = std::lower_bound(list.cbegin(), list.cend(), key, before);
    return {qsizetype(at - list.cbegin()), at != list.cend() && (*at)->compareName == key};
}

// Whether another entry of the sorted list shares the sort key of `entry`, one of it.
template <typename T>
bool sharesKey(const QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& entry, bool ascending) {
    const QString& key = entry->compareName;
    const qsizetype first = placeOfKey(list, key, ascending).first;
    return first + 1 < list.size() && list[first + 1]->compareName == key;
}

// A set of song records that answers "not in it" for almost every other record with one
// bit test, for a walk over the whole list.
class SongFilter {
public:
    void insert(const Song* song) { m_bits[slot(song)] |= bit(song); }
    bool mayContain(const Song* song) const { return m_bits[slot(song)] & bit(song); }

private:
    static quintptr mix(const Song* song) { return (quintptr(song) >> 4) * quintptr(0x9E3779B97F4A7C15ull); }
    static std::size_t slot(const Song* song) { return std::size_t(mix(song) >> 52) & (kWords - 1); }
    static quint64 bit(const Song* song) { return quint64(1) << ((mix(song) >> 46) & 63); }
    static constexpr std::size_t kWords = 1024;
    std::array<quint64, kWords> m_bits{};
};

}  // namespace

bool ArtistAlbumManager::moveSong(const SongList& songList, const SongPtr& song, const QString& previousAlbum) {
    if (!isClassified || !song)
        return false;
    const bool albumsAscending = m_albumsIsAscending.value();
    const bool artistsAscending = m_artistsIsAscending.value();

    // Everything is checked and looked up before the first change.
    AlbumPtr oldAlbum = albumMap.value(previousAlbum);
    if (!oldAlbum || !oldAlbum->songs.contains(song)) {
        oldAlbum.reset();
        for (const AlbumPtr& album : std::as_const(albums)) {
            if (album->songs.contains(song)) {
                oldAlbum = album;
                break;
            }
        }
    }
    if (!oldAlbum || sharesKey(albums, oldAlbum, albumsAscending))
        return false;
    const QString title = getAlbum(song);
    AlbumPtr newAlbum = albumMap.value(title);
    if (newAlbum && newAlbum != oldAlbum && sharesKey(albums, newAlbum, albumsAscending))
        return false;
    const QString newKey = newAlbum ? QString() : toPinyin(title);
    if (!newAlbum && placeOfKey(albums, newKey, albumsAscending).second)
        return false;

    // The artists on either album, and those the new artist text names.
    QList<ArtistPtr> affected;
    QSet<const Artist*> seen;
    for (const ArtistPtr& artist : std::as_const(artists)) {
        if (!artist->albumSet.contains(oldAlbum) && !(newAlbum && artist->albumSet.contains(newAlbum)))
            continue;
        if (sharesKey(artists, artist, artistsAscending))
            return false;
        affected.append(artist);
        seen.insert(artist.get());
    }
    QList<ArtistPtr> created;
    for (const QString& name : getArtists(getArtist(song))) {
        if (const ArtistPtr existing = artistMap.value(name)) {
            if (seen.contains(existing.get()))
                continue;
            if (sharesKey(artists, existing, artistsAscending))
                return false;
            affected.append(existing);
            seen.insert(existing.get());
        } else if (std::none_of(created.cbegin(), created.cend(),
                                [&](const ArtistPtr& a) { return a->name == name; })) {
            auto artist = std::make_shared<Artist>(name);
            if (placeOfKey(artists, artist->compareName, artistsAscending).second)
                return false;
            if (std::any_of(created.cbegin(), created.cend(),
                            [&](const ArtistPtr& a) { return a->compareName == artist->compareName; }))
                return false;
            created.append(artist);
        }
    }

    // The places in the list of every song whose order matters here: those of the two
    // albums and of every album of the artists touched.
    QHash<const Song*, int> place;
    SongFilter wanted;
    const auto want = [&](const AlbumPtr& album) {
        for (const SongPtr& s : std::as_const(album->songs)) {
            place.insert(s.get(), -1);
            wanted.insert(s.get());
        }
    };
    want(oldAlbum);
    if (newAlbum)
        want(newAlbum);
    for (const ArtistPtr& artist : std::as_const(affected)) {
        for (const AlbumPtr& album : std::as_const(artist->albumSet))
            want(album);
    }
    place.insert(song.get(), -1);
    wanted.insert(song.get());
    if (place.size() > songList.size() / 4 + 64)
        return false;  // as much work as a new classification
    qsizetype found = 0;
    for (int i = 0; i < songList.size(); ++i) {
        const Song* s = songList[i].get();
        if (!wanted.mayContain(s))
            continue;
        const auto it = place.find(s);
        if (it != place.end() && it.value() < 0) {
            it.value() = i;
            ++found;
        }
    }
    if (found != place.size())
        return false;  // the index does not match the list

    // The two albums.
    oldAlbum->songs.removeOne(song);
    if (!newAlbum) {
        newAlbum = std::make_shared<Album>(title);
        albumMap.insert(title, newAlbum);
    }
    newAlbum->songs.append(song);
    const auto fileOrder = [&place](const SongPtr& a, const SongPtr& b) {
        const int da = orMissing(a->tags.disc), db = orMissing(b->tags.disc);
        if (da != db)
            return da < db;
        const int ta = orMissing(a->tags.track), tb = orMissing(b->tags.track);
        if (ta != tb)
            return ta < tb;
        return place.value(a.get()) < place.value(b.get());
    };
    std::sort(newAlbum->songs.begin(), newAlbum->songs.end(), fileOrder);
    for (Album* album : {oldAlbum.get(), newAlbum.get()}) {
        // The first year in list order.
        album->year.reset();
        int first = std::numeric_limits<int>::max();
        for (const SongPtr& s : std::as_const(album->songs)) {
            if (s->tags.year && place.value(s.get()) < first) {
                first = place.value(s.get());
                album->year = s->tags.year;
            }
        }
    }
    if (oldAlbum->songs.isEmpty()) {
        albums.removeOne(oldAlbum);
        albumMap.remove(oldAlbum->name);
    }
    if (!albums.contains(newAlbum))
        albums.insert(placeOfKey(albums, newAlbum->compareName, albumsAscending).first, newAlbum);

    // The artists: each on the albums where a song's split artist text names it, in the
    // order of the first such song, listing the songs there whose raw text contains it.
    QHash<QString, QStringList> splits;
    const auto names = [&splits](const SongPtr& s) -> const QStringList& {
        const QString text = getArtist(s);
        auto it = splits.find(text);
        if (it == splits.end())
            it = splits.insert(text, getArtists(text));
        return it.value();
    };
    for (const ArtistPtr& artist : std::as_const(created)) {
        artists.insert(placeOfKey(artists, artist->compareName, artistsAscending).first, artist);
        artistMap.insert(artist->name, artist);
        affected.append(artist);
    }
    for (const ArtistPtr& artist : std::as_const(affected)) {
        QList<AlbumPtr> candidates = artist->albumSet;
        if (!candidates.contains(newAlbum))
            candidates.append(newAlbum);
        std::vector<std::pair<int, AlbumPtr>> links;
        for (const AlbumPtr& album : std::as_const(candidates)) {
            int first = std::numeric_limits<int>::max();
            for (const SongPtr& s : std::as_const(album->songs)) {
                if (place.value(s.get()) < first && names(s).contains(artist->name))
                    first = place.value(s.get());
            }
            if (first != std::numeric_limits<int>::max())
                links.emplace_back(first, album);
        }
        std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        artist->albumSet.clear();
        artist->m_albumKeys.clear();
        for (const auto& link : links)
            artist->albumSet.append(link.second);
        if (artist->albumSet.isEmpty()) {
            artists.removeOne(artist);
            artistMap.remove(artist->name);
            continue;
        }
        artist->combineAlbums();
    }
    return true;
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
