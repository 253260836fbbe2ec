#pragma once

namespace vestrel {

// Connects the parts that reach each other through hooks: the configuration's client
// factories, the library's downloads and listings, lyric loading and the redirect check all
// look up the current WebDAV or streaming client when they run. Called once at start-up,
// before the configuration is loaded; calling it again changes nothing.
void connectServices();

}  // namespace vestrel
