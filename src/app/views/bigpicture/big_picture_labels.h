#pragma once
// Small texts the big-picture cards and detail pages share: the hero-animation tag of a
// cover, the first cover of a song list and a playlist's shown title.

#include "collections/playlist.h"
#include "songs/cover_picture.h"
#include "songs/song.h"

#include <QString>

namespace vestrel {

// The tag that pairs a card's cover with the detail page's cover in the hero animation.
QString bigHeroTag(const CoverPicturePtr& picture, const QString& name);
// The cover of the first song, none for an empty list.
CoverPicturePtr firstPictureOf(const SongList& songs);
// A playlist's name as shown; the favourites list shows its localized name.
QString playlistTitle(const Playlist& playlist);

}  // namespace vestrel
