/*
 * Maps song records to database rows and back. Writing starts from editedTags, the columns a tag
 * edit touches, and toCompanion adds the rest. Reading has two stages: toParts turns a row into
 * plain constructor arguments, with recurring texts pooled if asked, and build makes the record
 * from them. toMetadata runs both stages at once for a single row.
 */
#include "library/song_row_mapper.h"

#include "core/app_globals.h"
#include "core/local_time.h"

namespace vestrel {

namespace {

std::optional<qint64> toMillis(const std::optional<QDateTime>& time) {
    if (!time)
        return std::nullopt;
    return time->toMSecsSinceEpoch();
}

std::optional<QDateTime> fromMillis(const std::optional<qint64>& ms) {
    if (!ms)
        return std::nullopt;
    return localDateTime(*ms);
}

std::optional<qint64> widen(const std::optional<int>& value) {
    if (!value)
        return std::nullopt;
    return *value;
}

std::optional<int> narrow(const std::optional<qint64>& value) {
    if (!value)
        return std::nullopt;
    return int(*value);
}

}  // namespace

// toCompanion starts from this result, so a column added here reaches the full record too, and one
// that a tag edit must leave alone belongs there instead.
MetadataRowChanges SongRowMapper::editedTags(const SongTags& tags) {
    MetadataRowChanges c;
    c.title = tags.title;
    c.artist = tags.artist;
    c.album = tags.album;
    c.albumArtist = tags.albumArtist;
    c.genre = tags.genre;
    c.year = widen(tags.year);
    c.track = widen(tags.track);
    c.disc = widen(tags.disc);
    c.lyrics = tags.lyrics;
    return c;
}

MetadataRowChanges SongRowMapper::toCompanion(const Song& song) {
    const SongTags& tags = song.tags;
    MetadataRowChanges c = editedTags(tags);
    c.id = song.id;
    c.coverId = song.coverId;
    c.path = isStreamSource() ? song.path : std::nullopt;
    c.modified = toMillis(song.modified);
    c.format = tags.format;
    c.bitrate = widen(tags.bitrate);
    c.samplerate = widen(tags.sampleRate);
    c.duration = tags.duration ? std::optional<qint64>(tags.duration->count()) : std::nullopt;
    c.playCount = song.playCount;
    c.lastPlayed = toMillis(song.lastPlayed);
    c.lyricsTimeOffset = song.lyricsTimeOffset;
    return c;
}

// QString is implicitly shared, so assigning the pooled copy makes the song refer to the same
// buffer. For the genres Rock, Rock, Jazz, Rock, the first and third are inserted, the second is
// answered by m_last and the fourth by the pool.
void SharedTexts::share(int field, std::optional<QString>& text) {
    if (!text)
        return;
    QString& last = m_last[std::size_t(field)];
    // A slot starts as a null string, which compares equal to an empty one. Without the isNull
    // test an empty text in the first row would be replaced by null.
    if (!last.isNull() && *text == last) {
        text = last;
        return;
    }
    const auto it = m_pool.constFind(*text);
    if (it != m_pool.cend())
        text = *it;
    else
        m_pool.insert(*text);
    last = *text;
}

MetadataRecordParts MetadataItemMapper::toParts(MetadataItem row, bool isStream, SharedTexts* shared) {
    if (shared) {
        // The position in this array is the tag's slot in m_last, so it must be the same for every
        // row. The pointers reach into row, which is why sharing comes before the moves below.
        const std::array<std::optional<QString>*, SharedTexts::kFields> texts = {&row.format, &row.artist, &row.album,
                                                                                 &row.albumArtist, &row.genre};
        for (int field = 0; field < SharedTexts::kFields; ++field)
            shared->share(field, *texts[std::size_t(field)]);
    }
    MetadataRecordParts parts;
    SongTags& tags = parts.tags;
    tags.format = std::move(row.format);
    tags.title = std::move(row.title);
    tags.artist = std::move(row.artist);
    tags.album = std::move(row.album);
    tags.albumArtist = std::move(row.albumArtist);
    tags.genre = std::move(row.genre);
    tags.year = narrow(row.year);
    tags.track = narrow(row.track);
    tags.disc = narrow(row.disc);
    tags.bitrate = narrow(row.bitrate);
    tags.sampleRate = narrow(row.samplerate);
    if (row.duration)
        tags.duration = std::chrono::milliseconds(*row.duration);
    tags.lyrics = std::move(row.lyrics);

    Song::Options& options = parts.options;
    options.coverId = std::move(row.coverId);
    // Copies the id, which is still needed for parts.id. Moving it out before this line would
    // leave a folder song with an empty path.
    options.path = isStream ? std::move(row.path) : std::optional<QString>(row.id);
    options.modified = fromMillis(row.modified);
    options.playCount = int(row.playCount);
    options.lastPlayed = fromMillis(row.lastPlayed);
    options.lyricsTimeOffset = int(row.lyricsTimeOffset);
    parts.id = std::move(row.id);
    return parts;
}

// Leaves parts moved from, so each prepared set of parts builds one record.
SongPtr MetadataItemMapper::build(MetadataRecordParts&& parts) {
    return std::make_shared<Song>(std::move(parts.tags), std::move(parts.id), std::move(parts.options));
}

SongPtr MetadataItemMapper::toMetadata(const MetadataItem& row) { return build(toParts(row, isStreamSource())); }

}  // namespace vestrel
