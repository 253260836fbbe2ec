#pragma once
// A small library for the page tests over the tagged audio fixtures: 17 songs on 6 albums
// by 4 artists, two music folders (one empty), most and recently played lists, and the
// playlists "Favorite" (3 songs), "Road Trip" (5 songs) and "Empty". Tags are the fixtures'
// own but for title, artist and album, so every page has names to show.

#include "library/folder.h"
#include "songs/song.h"

namespace vestrel::test {

struct PageLibrary {
    SongList songs;
    FolderPtr folder;       // all 17 songs
    FolderPtr emptyFolder;  // none
};

// Replaces the library, the artist and album index, the history and the playlists. Call
// inside a temporary application directory.
PageLibrary buildPageLibrary();

}  // namespace vestrel::test
