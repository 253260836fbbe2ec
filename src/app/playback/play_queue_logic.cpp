/*
 * Both insert functions edit the caller's list in place and return the index the current entry has
 * afterwards. No state is kept here, so the caller has to store that index.
 */
#include "playback/play_queue_logic.h"

#include <algorithm>

namespace vestrel {

std::optional<QueueInsertResult> PlayQueueLogic::add2Last(SongList& queue, int currentIndex, const SongPtr& song) {
    const qsizetype i = queue.indexOf(song);
    if (i < 0) {
        queue.append(song);
        return QueueInsertResult{currentIndex, true};
    }
    if (i == currentIndex)
        return std::nullopt;
    queue.move(i, queue.size() - 1);
    // Taking out an entry ahead of the current one shifts it down: current 3, song at 1, gives 2.
    return QueueInsertResult{i < currentIndex ? currentIndex - 1 : currentIndex, false};
}

std::optional<QueueInsertResult> PlayQueueLogic::insert2Next(SongList& queue, int currentIndex, const SongPtr& song) {
    const qsizetype i = queue.indexOf(song);
    if (i < 0) {
        // Bounded, so an index beyond the end appends.
        queue.insert(std::clamp<qsizetype>(currentIndex + 1, 0, queue.size()), song);
        return QueueInsertResult{currentIndex, true};
    }
    if (i == currentIndex)
        return std::nullopt;
    queue.removeAt(i);
    // Counted after the removal: with current 3 and the song at 1, the current entry drops to 2,
    // so the slot behind it is 3.
    const qsizetype target = i > currentIndex ? currentIndex + 1 : currentIndex;
    queue.insert(std::clamp<qsizetype>(target, 0, queue.size()), song);
    return QueueInsertResult{i < currentIndex ? currentIndex - 1 : currentIndex, false};
}

int PlayQueueLogic::indexAfterMove(int current, int from, int to) {
    if (current == from)
        return to;
    if (from < current && to >= current)
        return current - 1;
    if (current < from && current >= to)
        return current + 1;
    return current;
}

}  // namespace vestrel
