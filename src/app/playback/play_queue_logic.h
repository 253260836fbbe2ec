#pragma once
// The rules that place songs in the play queue: a single song at its end or right after the
// current entry, and where the current entry ends up when another one moves. Songs are
// compared by identity.

#include "songs/song.h"

#include <optional>

namespace vestrel {

struct QueueInsertResult {
    int currentIndex;  // of the current entry after the change
    bool added;        // the song was not in the queue before (false: it was moved)
    bool operator==(const QueueInsertResult&) const = default;
};

class PlayQueueLogic {
public:
    // Appends the song, or moves it to the end when it is queued already. None, and the
    // queue unchanged, when the song is the current entry.
    static std::optional<QueueInsertResult> add2Last(SongList& queue, int currentIndex, const SongPtr& song);
    // Puts the song right after the current entry (at the front with no current entry),
    // moving it there when it is queued already. None, and the queue unchanged, when the
    // song is the current entry.
    static std::optional<QueueInsertResult> insert2Next(SongList& queue, int currentIndex, const SongPtr& song);
    // The current index after the entry at `from` moved to `to` (counted after the move).
    static int indexAfterMove(int current, int from, int to);
};

}  // namespace vestrel
