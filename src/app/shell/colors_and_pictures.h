#pragma once
// Connects the colour manager and the picture loading to the parts below that call them:
// the picture records forget their keys through the scheduler, the library clears the
// scheduler and the decoded images, the loader and the settings update the colours.

#include "songs/song.h"

#include <QCoro/QCoroTask>

namespace vestrel {

// Fills the hook slots; calling it again changes nothing.
void installColorsAndPictures();

// The colour update of a song load: the colours follow the song's picture; with no song
// (the queue was cleared) the cover colour turns grey and nothing else is recomputed.
QCoro::Task<> updateSongColors(SongPtr song);

}  // namespace vestrel
