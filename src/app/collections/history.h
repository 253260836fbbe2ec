#pragma once
// The play history of the active source: the most played songs (by play count) and the
// recently played songs (newest first). Built from the library's play counts, except where
// the server keeps the history: Emby gives both lists, Feiniu the recently played one.

#include "core/source_type.h"
#include "core/value_notifier.h"
#include "songs/song.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace vestrel {

class History : public QObject {
    Q_OBJECT

public:
    // On Emby and Feiniu the recently played list keeps this many songs.
    static constexpr qsizetype kServerRecentlyCap = 100;

    using QObject::QObject;

    // Builds both lists for the active source from the library's songs in library order
    // (Emby: from the server). Lists left from an earlier load are emptied first.
    QCoro::Task<> load(SongList songList);
    // Empties both lists without raising the counters (a load follows right after).
    void clear();
    // Books one play of `song`, counted `count` times: the lists and the record at once,
    // then the database row, the server and the backgrounds.
    QCoro::Task<> addSongTimes(SongPtr song, int count);

    void addToRecentlyPlayed(const SongPtr& song);
    void recordSongTimes(const SongPtr& song, int count);
    // The part of load for every source but Emby: the played songs of the library, and on
    // Feiniu the server's recently played list (none when the fetch failed).
    void loadFromSongs(const SongList& songList, const std::optional<SongList>& serverRecently);

    SongList frequentlyList;
    SongList recentlyList;
    Notifier<int> frequentlyNotifier{0};
    Notifier<int> recentlyNotifier{0};

    // The source the lists belong to; load and addSongTimes set it from the active source.
    SourceType source = SourceType::local;
};

// The process-wide history, created on first use.
History& history();

}  // namespace vestrel
