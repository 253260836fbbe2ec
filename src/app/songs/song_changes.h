#pragma once
// The one way a change of a song reaches the views: whoever changes a record (a tag edit,
// a new picture, the favourite star, a playlist's songs, the play count) publishes it here
// once, and every list showing the song redraws the rows that hold it, and nothing else.

#include "songs/song.h"

#include <QAbstractItemModel>
#include <QFlags>
#include <QObject>

namespace vestrel {

enum class SongChange : unsigned {
    tags = 1u << 0,       // title, artist, album, genre, numbers, lyrics
    picture = 1u << 1,    // the cover was rewritten
    favorite = 1u << 2,   // starred or unstarred
    playlists = 1u << 3,  // added to or removed from a playlist
    plays = 1u << 4,      // play count or last played
};
Q_DECLARE_FLAGS(SongChanges, SongChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(SongChanges)

// What changed: some songs, or every song at once (a playlist read from its file).
struct ChangedSongs {
    SongList songs;
    bool everySong = false;
};

class SongChangeBus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Tells every listener, at once, that `songs` changed in the ways `what` names.
    void publish(const ChangedSongs& songs, SongChanges what);

signals:
    void songsChanged(const vestrel::ChangedSongs& songs, vestrel::SongChanges what);
};

// The process-wide bus, created on first use.
SongChangeBus& songChangeBus();

void publishSongChange(const SongPtr& song, SongChanges what);
void publishSongChanges(const SongList& songs, SongChanges what);
// Every song may have changed: lists redraw all their rows' `what` values (no reset).
void publishEverySongChange(SongChanges what);

// Signals `dataChanged` with `roles` for each row of `rows` that holds one of `changed`,
// one signal per run of neighbouring rows; rows of other songs are left alone. No roles:
// nothing shown changed, nothing is signalled.
void signalRowsOf(QAbstractItemModel& model, const SongList& rows, const ChangedSongs& changed,
                  const QList<int>& roles);

}  // namespace vestrel
