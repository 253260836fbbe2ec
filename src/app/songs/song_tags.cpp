/*
 * Formats a tag record as one line, writing absent fields as null and giving only the size of
 * lyrics and picture, so that large contents stay out of the output.
 */
#include "songs/song_tags.h"

namespace vestrel {

namespace {

// The quotes keep a text that reads null apart from an absent one, and make an empty text visible
// as "".
QString optionalText(const std::optional<QString>& value) {
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("null");
}

QString optionalNumber(const std::optional<int>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

QString SongTags::toString() const {
    QString lyricsText = QStringLiteral("null");
    if (lyrics)
        lyricsText = QStringLiteral("<%1 characters>").arg(lyrics->size());
    // Arguments are matched by position: the first arg() call fills %1 to %9 and the second %10 to
    // %16, so a new field must be added in both places.
    return QStringLiteral(
               "SongTags(format: %1, title: %2, artist: %3, album: %4, albumArtist: %5, genre: %6, "
               "year: %7, track: %8/%9, disc: %10/%11, bitrate: %12, sampleRate: %13, "
               "duration: %14, lyrics: %15, picture: %16)")
        .arg(optionalText(format), optionalText(title), optionalText(artist), optionalText(album),
             optionalText(albumArtist), optionalText(genre), optionalNumber(year), optionalNumber(track),
             optionalNumber(trackTotal))
        .arg(optionalNumber(disc), optionalNumber(discTotal), optionalNumber(bitrate), optionalNumber(sampleRate),
             duration ? QStringLiteral("%1 ms").arg(duration->count()) : QStringLiteral("null"), lyricsText,
             picture ? QStringLiteral("<%1 bytes>").arg(picture->size()) : QStringLiteral("null"));
}

}  // namespace vestrel
