/*
 * Copies a song record into its database row and builds a record back from a row, one field at a
 * time. Absent values stay absent in both directions: the four helpers pass nullopt through and
 * convert only what is there. Times cross as milliseconds since the epoch and small numbers as
 * 64-bit integers. The path is the one field that depends on the active source, and both
 * directions must treat it alike.
 */
#include "library/metadata_item_mapper.h"

#include "core/app_globals.h"

namespace vestrel {

namespace {

std::optional<qint64> toMillis(const std::optional<QDateTime>& time) {
    if (!time)
        return std::nullopt;
    return time->toMSecsSinceEpoch();
}

// The result is in local time, so a time stored from a UTC value comes back as the same instant
// with another time spec.
std::optional<QDateTime> fromMillis(const std::optional<qint64>& ms) {
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

std::optional<qint64> widen(const std::optional<int>& value) {
    if (!value)
        return std::nullopt;
    return *value;
}

// Relies on the column holding a value in the range of int, which is so for those written through
// widen.
std::optional<int> narrow(const std::optional<qint64>& value) {
    if (!value)
        return std::nullopt;
    return int(*value);
}

}  // namespace

MetadataItemsCompanion MyAudioMetadataMapper::toCompanion(const MyAudioMetadata& song) {
    const SongTags& tags = song.tags;
    MetadataItemsCompanion c;
    c.id = song.id;
    c.coverId = song.coverId;
    c.path = isStreamSource() ? song.path : std::nullopt;
    c.modified = toMillis(song.modified);
    c.format = tags.format;
    c.title = tags.title;
    c.artist = tags.artist;
    c.album = tags.album;
    c.albumArtist = tags.albumArtist;
    c.genre = tags.genre;
    c.year = widen(tags.year);
    c.track = widen(tags.track);
    c.disc = widen(tags.disc);
    c.bitrate = widen(tags.bitrate);
    c.samplerate = widen(tags.sampleRate);
    c.duration = tags.duration ? std::optional<qint64>(tags.duration->count()) : std::nullopt;
    c.lyrics = tags.lyrics;
    c.playCount = song.playCount;
    c.lastPlayed = toMillis(song.lastPlayed);
    c.lyricsTimeOffset = song.lyricsTimeOffset;
    return c;
}

SongPtr MetadataItemMapper::toMetadata(const MetadataItem& row) {
    SongTags tags;
    tags.format = row.format;
    tags.title = row.title;
    tags.artist = row.artist;
    tags.album = row.album;
    tags.albumArtist = row.albumArtist;
    tags.genre = row.genre;
    tags.year = narrow(row.year);
    tags.track = narrow(row.track);
    tags.disc = narrow(row.disc);
    tags.bitrate = narrow(row.bitrate);
    tags.sampleRate = narrow(row.samplerate);
    if (row.duration)
        tags.duration = std::chrono::milliseconds(*row.duration);
    tags.lyrics = row.lyrics;

    MyAudioMetadata::Options options;
    options.coverId = row.coverId;
    // A folder source has NULL in the path column, so the id, which equals the path there, fills
    // it in again.
    options.path = isStreamSource() ? row.path : std::optional<QString>(row.id);
    options.modified = fromMillis(row.modified);
    options.playCount = int(row.playCount);
    options.lastPlayed = fromMillis(row.lastPlayed);
    options.lyricsTimeOffset = int(row.lyricsTimeOffset);
    return std::make_shared<MyAudioMetadata>(std::move(tags), row.id, std::move(options));
}

}  // namespace vestrel
