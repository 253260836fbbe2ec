/*
 * Announces song changes through one shared bus and turns them into dataChanged signals for list
 * models. The publish functions wrap a song, a list or the every-song flag into one change value,
 * and the bus drops those that carry nothing. A model's owner passes such a value to signalRowsOf
 * with its rows, which must match the model's rows in order.
 */
#include "songs/song_changes.h"

#include <QSet>

namespace vestrel {

void SongChangeBus::publish(const ChangedSongs& songs, SongChanges what) {
    if (what && (songs.everySong || !songs.songs.isEmpty()))
        emit songsChanged(songs, what);
}

SongChangeBus& songChangeBus() {
    // Allocated once and never deleted, so the bus can still be reached while other static objects
    // are destroyed at exit.
    static auto* bus = new SongChangeBus();
    return *bus;
}

void publishSongChange(const SongPtr& song, SongChanges what) {
    if (song)
        songChangeBus().publish({{song}, false}, what);
}

void publishSongChanges(const SongList& songs, SongChanges what) { songChangeBus().publish({songs, false}, what); }

void publishEverySongChange(SongChanges what) { songChangeBus().publish({{}, true}, what); }

void signalRowsOf(QAbstractItemModel& model, const SongList& rows, const ChangedSongs& changed,
                  const QList<int>& roles) {
    const qsizetype count = rows.size();
    // Qt reads an empty role list as every role changed; here it means that nothing shown is
    // affected, so no signal goes out.
    if (roles.isEmpty() || count == 0)
        return;
    if (changed.everySong) {
        emit model.dataChanged(model.index(0, 0), model.index(int(count - 1), 0), roles);
        return;
    }
    // One song (the common case) is a pointer compare per row; more go through a set.
    const Song* const single = changed.songs.size() == 1 ? changed.songs.constFirst().get() : nullptr;
    QSet<const Song*> many;
    if (!single) {
        many.reserve(changed.songs.size());
        for (const SongPtr& song : changed.songs)
            many.insert(song.get());
    }
    const auto isChanged = [&](const SongPtr& song) {
        return single ? song.get() == single : many.contains(song.get());
    };
    const SongPtr* const data = rows.constData();
    for (qsizetype row = 0; row < count; ++row) {
        if (!isChanged(data[row]))
            continue;
        // Neighbouring changed rows share one signal: rows 2, 3, 4 and 7 give the ranges 2 to 4
        // and 7 to 7.
        qsizetype last = row;
        while (last + 1 < count && isChanged(data[last + 1]))
            ++last;
        emit model.dataChanged(model.index(int(row), 0), model.index(int(last), 0), roles);
        row = last;
    }
}

}  // namespace vestrel
