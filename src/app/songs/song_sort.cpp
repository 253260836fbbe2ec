#include "songs/song_sort.h"

#include "songs/metadata_utils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace vestrel {

namespace {

constexpr int kMissingNumber = 9999;

// A text sort key laid out for fast comparison: its first eight UTF-16 code units packed
// into two integers (a missing unit counts as 0), so most comparisons never touch the
// text itself. Equal prefixes fall back to comparing the code units.
struct TextKey {
    quint64 high = 0;
    quint64 low = 0;
    QStringView text;

    explicit TextKey(QStringView s) : text(s) {
        for (qsizetype i = 0; i < 8; ++i) {
            quint64& part = i < 4 ? high : low;
            part = (part << 16) | (i < s.size() ? s[i].unicode() : 0u);
        }
    }
};

int compareKeys(const TextKey& a, const TextKey& b) {
    if (a.high != b.high)
        return a.high < b.high ? -1 : 1;
    if (a.low != b.low)
        return a.low < b.low ? -1 : 1;
    const int c = a.text.compare(b.text, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareInts(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

struct DiscTrack {
    int disc;
    int track;
    explicit DiscTrack(const Song& s)
        : disc(s.tags.disc.value_or(kMissingNumber)), track(s.tags.track.value_or(kMissingNumber)) {}
};

int compareDiscTrack(const DiscTrack& a, const DiscTrack& b) {
    const int c = compareInts(a.disc, b.disc);
    return c != 0 ? c : compareInts(a.track, b.track);
}

// Sorts `list` stably by keys built once per song: `makeKey(song)` gives a key and
// `compare(a, b)` orders two keys three-way.
template <typename MakeKey, typename Compare>
void sortByKeys(SongList& list, MakeKey makeKey, Compare compare) {
    using Key = decltype(makeKey(*list.first()));
    struct Entry {
        Key key;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        entries.push_back({makeKey(*list[i]), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return compare(a.key, b.key) < 0; });
    SongList sorted;
    sorted.reserve(list.size());
    for (const Entry& e : entries)
        sorted.append(std::move(list[e.index]));
    list = std::move(sorted);
}

void sortByText(SongList& list, bool descending, QString Song::*field, bool discTrackTie) {
    struct Key {
        TextKey text;
        DiscTrack order;
    };
    sortByKeys(
        list,
        [&](const Song& s) {
            return Key{TextKey(s.*field), DiscTrack(s)};
        },
        [&](const Key& a, const Key& b) {
            const int c = compareKeys(a.text, b.text);
            if (c != 0)
                return descending ? -c : c;
            return discTrackTie ? compareDiscTrack(a.order, b.order) : 0;
        });
}

void sortByArtist(SongList& list, bool descending, const AlbumLookup& albums) {
    // The album texts stay alive here while the keys view them.
    std::vector<QString> albumTexts;
    albumTexts.reserve(size_t(list.size()) * 2);
    struct Key {
        TextKey artist;
        int year;
        TextKey albumKey;
        TextKey albumTitle;  // keeps two different entries with one key apart
        DiscTrack order;
    };
    sortByKeys(
        list,
        [&](const Song& s) {
            const QString title = getAlbum(&s);
            albumTexts.push_back(title);
            std::optional<AlbumSortEntry> entry;
            if (albums)
                entry = albums(title);
            int year = kMissingNumber;
            if (entry) {
                year = entry->year.value_or(kMissingNumber);
                albumTexts.push_back(entry->compareName);
            } else {
                albumTexts.push_back(s.compareAlbum);
            }
            return Key{TextKey(s.compareArtist), year, TextKey(albumTexts.back()), TextKey(title), DiscTrack(s)};
        },
        [&](const Key& a, const Key& b) {
            int c = compareKeys(a.artist, b.artist);
            if (c != 0)
                return descending ? -c : c;
            if ((c = compareInts(a.year, b.year)) != 0)
                return c;
            if ((c = compareKeys(a.albumKey, b.albumKey)) != 0)
                return c;
            if ((c = compareKeys(a.albumTitle, b.albumTitle)) != 0)
                return c;
            return compareDiscTrack(a.order, b.order);
        });
}

// Songs with the value first, ordered by it; songs without it last.
template <typename Get>
void sortByOptional(SongList& list, bool descending, Get get) {
    struct Key {
        bool has;
        qint64 value;
    };
    sortByKeys(
        list,
        [&](const Song& s) {
            const auto v = get(s);
            return Key{v.has_value(), v.value_or(0)};
        },
        [&](const Key& a, const Key& b) {
            if (!a.has || !b.has)
                return a.has ? -1 : (b.has ? 1 : 0);
            return descending ? compareInts(b.value, a.value) : compareInts(a.value, b.value);
        });
}

}  // namespace

SongSortHooks& songSortHooks() {
    static auto* hooks = new SongSortHooks();
    return *hooks;
}

void sortSongList(int sortType, SongList& list) { sortSongList(sortType, list, songSortHooks().albums); }

void sortSongList(int sortType, SongList& list, const AlbumLookup& albums) {
    if (list.isEmpty())
        return;
    switch (sortType) {
        case titleAscending:
        case titleDescending:
            sortByText(list, sortType == titleDescending, &Song::compareTitle, false);
            break;
        case artistAscending:
        case artistDescending:
            sortByArtist(list, sortType == artistDescending, albums);
            break;
        case albumAscending:
        case albumDescending:
            sortByText(list, sortType == albumDescending, &Song::compareAlbum, true);
            break;
        case durationAscending:
        case durationDescending:
            sortByOptional(list, sortType == durationDescending, [](const Song& s) {
                return s.tags.duration ? std::optional<qint64>(s.tags.duration->count()) : std::nullopt;
            });
            break;
        case modifiedAscending:
        case modifiedDescending:
            sortByOptional(list, sortType == modifiedDescending, [](const Song& s) {
                return s.modified ? std::optional<qint64>(s.modified->toMSecsSinceEpoch()) : std::nullopt;
            });
            break;
        case randomTemporary:
            std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
            break;
        default:
            break;
    }
}

namespace {

// The lower-case form of one UTF-16 code unit, with the ranges without case (ASCII
// aside, CJK, kana, Hangul) answered without a table lookup.
inline char16_t lowerUnit(char16_t u) {
    if (u < 0x80)
        return char16_t(u - u'A') < 26u ? char16_t(u + 32) : u;
    if ((u >= 0x2E80 && u < 0xA640) || (u >= 0xAC00 && u < 0xD800))
        return u;
    return char16_t(QChar::toLower(char32_t(u)));
}

// Whether the lower-cased `text` contains `needle` (already lower-cased), without
// building the lower-cased text. Lowering unit by unit gives the same text except for
// U+0130 (whose lower-case form is two units) and characters outside the basic plane,
// which can only take part in a match with a needle that holds surrogates: such cases
// take the slow path.
bool lowerContains(QStringView text, QStringView needle, bool needleHasSurrogates) {
    if (needleHasSurrogates)
        return text.toString().toLower().contains(needle);
    const char16_t* p = text.utf16();
    const char16_t* q = needle.utf16();
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u == 0x130)
            return text.toString().toLower().contains(needle);
        if (i + m > n || lowerUnit(u) != q[0])
            continue;
        qsizetype k = 1;
        while (k < m && p[i + k] != 0x130 && lowerUnit(p[i + k]) == q[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

}  // namespace

SongList filterSongList(const SongList& list, const QString& query) {
    if (query.isEmpty())
        return list;
    const QString needle = query.toLower();
    const bool surrogates = std::any_of(needle.begin(), needle.end(), [](QChar c) { return c.isSurrogate(); });
    SongList result;
    const qsizetype n = list.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The loop is bound by memory: fetch the records and texts a few songs ahead.
        if (i + 8 < n)
            __builtin_prefetch(&list[i + 8]->tags);
        if (i + 4 < n) {
            const SongTags& ahead = list[i + 4]->tags;
            for (const auto* text : {&ahead.title, &ahead.artist, &ahead.album})
                if (*text)
                    __builtin_prefetch((*text)->constData());
        }
        const SongPtr& song = list[i];
        if (lowerContains(titleView(*song), needle, surrogates) ||
            lowerContains(artistView(*song), needle, surrogates) || lowerContains(albumView(*song), needle, surrogates))
            result.append(song);
    }
    return result;
}

}  // namespace vestrel
