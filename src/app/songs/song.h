#pragma once
// The one record of a song that every subsystem shares. Records are shared by identity
// (SongPtr); lists compare pointers, never values. The library's id map owns them, one
// per song id.

#include "core/source_type.h"
#include "core/value_notifier.h"
#include "songs/cover_picture.h"
#include "songs/song_tags.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vestrel {

struct ParsedLyrics;
class Song;

using SongPtr = std::shared_ptr<Song>;
using SongList = QList<SongPtr>;
// The id map of a library: song id to its one record. The library owns it; the server
// builders look ids up in it and add the records they build.
using SongMap = QHash<QString, SongPtr>;

// The named values of the Song constructor; every one may be left out:
// Song(tags, id, {.path = file, .modified = time}).
struct SongFields {
    std::optional<QString> coverId = {};
    std::optional<QDateTime> lastPlayed = {};
    int lyricsTimeOffset = 0;
    std::optional<QDateTime> modified = {};
    std::optional<QString> path = {};
    int playCount = 0;
};

class Song {
public:
    using Options = SongFields;

    // Derives the cache paths and `isCached` (sources other than local) and the three
    // pinyin sort keys. Reads the active source.
    Song(SongTags tags, QString id, Options options = {});
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;
    ~Song();

    // One record for a server item: the record already held in `songMap` under the
    // item's id, or a new one built from the item and stored there. `source` picks the
    // builder: navidrome, feiniu, anything else Emby. A malformed item (no text id, a key
    // of the wrong JSON type, a fractional integer, a date that does not parse) yields
    // null, stores nothing and fills `error`.
    static SongPtr fromMap(const QJsonObject& item, SourceType source, SongMap& songMap, QString* error = nullptr);
    // Maps a list of server items in order. A malformed item is logged and skipped; the
    // rest of the list is still mapped.
    static SongList fromMapList(const QJsonArray& items, SourceType source, SongMap& songMap);

    // Setters of the tag-edit dialog: each writes one tag field and nothing else (the
    // sort keys keep the values of construction).
    void setTitle(std::optional<QString> value) { tags.title = std::move(value); }
    void setArtist(std::optional<QString> value) { tags.artist = std::move(value); }
    void setAlbum(std::optional<QString> value) { tags.album = std::move(value); }
    void setAlbumArtist(std::optional<QString> value) { tags.albumArtist = std::move(value); }
    void setGenre(std::optional<QString> value) { tags.genre = std::move(value); }
    void setLyrics(std::optional<QString> value) { tags.lyrics = std::move(value); }
    void setYear(std::optional<int> value) { tags.year = value; }
    void setTrack(std::optional<int> value) { tags.track = value; }
    void setDisc(std::optional<int> value) { tags.disc = value; }

    // The tag record's text, then "\nplayCount:<n>\nlastPlayed:<time or null>".
    QString toString() const;

    // "<caches dir>/<md5 of id>" and "<lyrics dir>/<md5 of id>" of the source the record
    // was made under; none for local. Built when asked: a library holds one record per song.
    std::optional<QString> cachePath() const;
    std::optional<QString> lyricCachePath() const;

    // The song's cover picture, made on first use under the source the record was made
    // under (key: the path on a folder source, which must be given; the cover id, else the
    // id, on a streaming source). A library holds a record per song and most are never
    // shown, so most records never make one. UI thread only, like the rest of the record.
    const CoverPicturePtr& picture() const;
    // Replaces the picture the record shows (a picture made elsewhere for this song).
    void setPicture(CoverPicturePtr picture) { m_picture = std::move(picture); }

    // The song is in the favourites playlist. Created on first use.
    Notifier<bool>& favoriteNotifier();
    // Raised by one after the song's tags were edited. Created on first use.
    Notifier<int>& editNotifier();

    // Absolute file path (local), file URL (WebDAV) or the server's item id.
    QString id;
    OptionalText coverId;  // Feiniu only
    // Local and WebDAV: equal to `id`; Navidrome and Feiniu: the server's file path.
    OptionalText path;
    std::optional<QDateTime> modified;  // folder sources only
    SongTags tags;
    std::shared_ptr<ParsedLyrics> parsedLyrics;  // set by lyric loading
    bool isCached = false;                       // the song-cache file exists; never for local
    int playCount = 0;
    std::optional<QDateTime> lastPlayed;
    // Pinyin sort keys of the display title, artist and album, computed once.
    QString compareTitle;
    QString compareArtist;
    QString compareAlbum;
    int lyricsTimeOffset = 0;  // milliseconds

private:
    SourceType m_source;  // the active source when the record was made
    mutable CoverPicturePtr m_picture;
    std::unique_ptr<Notifier<bool>> m_favoriteNotifier;
    std::unique_ptr<Notifier<int>> m_editNotifier;
};

}  // namespace vestrel
