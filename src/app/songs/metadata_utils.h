#pragma once
// The display values of a song, with the same fallbacks on every screen, in the search,
// the sorts and the artist and album index. Only the empty text counts as missing.

#include "songs/song.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace vestrel {

// The tag title; else the part of the id after its last "/" (the file name for folder
// sources, the whole id for streaming songs). Empty for no song.
QString getTitle(const Song* song);
// The tag artist, else "Unknown Artist". Empty for no song.
QString getArtist(const Song* song);
// The tag album, else "Unknown Album". Empty for no song.
QString getAlbum(const Song* song);
// The tag album artist, else "Unknown Album Artist".
QString getAlbumArtist(const Song& song);
// The tag genre, else "Unknown Genre".
QString getGenre(const Song& song);
// The tag duration; zero for no song or no duration.
std::chrono::milliseconds getDuration(const Song* song);

inline QString getTitle(const SongPtr& song) { return getTitle(song.get()); }
inline QString getArtist(const SongPtr& song) { return getArtist(song.get()); }
inline QString getAlbum(const SongPtr& song) { return getAlbum(song.get()); }
inline std::chrono::milliseconds getDuration(const SongPtr& song) { return getDuration(song.get()); }

// getTitle, getArtist and getAlbum of a song as views into the record (or a fallback
// text), for loops over whole libraries that must not copy. Valid while the record's
// tags are unchanged.
QStringView titleView(const Song& song);
QStringView artistView(const Song& song);
QStringView albumView(const Song& song);

// The first song of the list; null when it is empty.
SongPtr getFirstSong(const SongList& songs);

// The artists named in an artist text: split at every "/", "&" and ",", each piece
// trimmed. When any trimmed piece is empty the whole text is one artist, untrimmed.
QStringList getArtists(const QString& artist);

}  // namespace vestrel
