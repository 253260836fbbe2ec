#pragma once

#include "core/services.h"

namespace vestrel {

// The parts of the program's services: the process-wide engine, library, playlists,
// history, index, settings, colours, dialogs, layers and song screens, each made on first
// use. The start-up builds its one `Services` over them; tests build theirs the same way.
Services::Parts processServiceParts();

// Connects the parts that reach each other through hooks: the configuration's client
// factories, the library's downloads and listings, lyric loading and the redirect check all
// look up the current WebDAV or streaming client when they run. Called once at start-up,
// before the configuration is loaded; calling it again changes nothing.
void connectServices();

}  // namespace vestrel
