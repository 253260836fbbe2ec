/*
 * Picks the text shown for a song from its tags, falling back to a fixed text or the last part of
 * the id when a tag is absent or empty, and splits artist texts into names. The view functions
 * repeat the choices of the copying ones, so a changed fallback must be changed in both.
 */
#include "songs/metadata_utils.h"

namespace vestrel {

namespace {
QString tagOr(const std::optional<QString>& value, QLatin1StringView fallback) {
    if (value && !value->isEmpty())
        return *value;
    return fallback;
}
}  // namespace

QStringView titleView(const Song& song) {
    if (song.tags.title && !song.tags.title->isEmpty())
        return *song.tags.title;
    // Without a "/" lastIndexOf gives -1, so mid(0) views the whole id; "/music/a.mp3" gives 6 and
    // the view starts at 7, "a.mp3".
    return QStringView(song.id).mid(song.id.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringView artistView(const Song& song) {
    // Static because the returned view points into it; a local string would be gone when the
    // caller reads the view.
    static const QString unknown = QStringLiteral("Unknown Artist");
    return song.tags.artist && !song.tags.artist->isEmpty() ? QStringView(*song.tags.artist) : unknown;
}

QStringView albumView(const Song& song) {
    static const QString unknown = QStringLiteral("Unknown Album");
    return song.tags.album && !song.tags.album->isEmpty() ? QStringView(*song.tags.album) : unknown;
}

QString getTitle(const Song* song) {
    if (!song)
        return {};
    if (song->tags.title && !song->tags.title->isEmpty())
        return *song->tags.title;
    const qsizetype slash = song->id.lastIndexOf(QLatin1Char('/'));
    // An id that ends in "/" gives an empty title here, as there is no further fallback.
    return slash < 0 ? song->id : song->id.mid(slash + 1);
}

QString getArtist(const Song* song) {
    return song ? tagOr(song->tags.artist, QLatin1StringView("Unknown Artist")) : QString();
}

QString getAlbum(const Song* song) {
    return song ? tagOr(song->tags.album, QLatin1StringView("Unknown Album")) : QString();
}

QString getAlbumArtist(const Song& song) {
    return tagOr(song.tags.albumArtist, QLatin1StringView("Unknown Album Artist"));
}

QString getGenre(const Song& song) { return tagOr(song.tags.genre, QLatin1StringView("Unknown Genre")); }

std::chrono::milliseconds getDuration(const Song* song) {
    if (!song || !song->tags.duration)
        return std::chrono::milliseconds{0};
    return *song->tags.duration;
}

SongPtr getFirstSong(const SongList& songs) { return songs.isEmpty() ? nullptr : songs.first(); }

QStringList getArtists(const QString& artist) {
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the text closes the final piece
    // like a separator. "A & B/C" gives "A", "B" and "C".
    for (qsizetype i = 0; i <= artist.size(); ++i) {
        if (i < artist.size()) {
            const QChar c = artist[i];
            if (c != QLatin1Char('/') && c != QLatin1Char('&') && c != QLatin1Char(','))
                continue;
        }
        const QString piece = artist.mid(start, i - start).trimmed();
        // Drops the pieces gathered so far: "AC//DC" has an empty piece between its slashes and
        // stays one name. An empty text likewise gives a list holding one empty string.
        if (piece.isEmpty())
            return {artist};
        pieces.append(piece);
        start = i + 1;
    }
    return pieces;
}

}  // namespace vestrel
