/*
 * Sorts a player's error text into a PlayFailure by case-insensitive substring search; the groups
 * are tried from top to bottom and the first match decides, so their order is part of the result,
 * and text that matches none gives unknown.
 */
#include "playback/media_player.h"

namespace vestrel {

PlayFailure playFailureOf(const QString& error) {
    const auto has = [&error](const char* text) { return error.contains(QLatin1String(text), Qt::CaseInsensitive); };
    if (has("audio output initialization failed") || has("initialize audio device"))
        return PlayFailure::noAudioOutput;
    // Before the file checks: a server's 404 reads "HTTP error 404 File not found".
    if (has("HTTP error") || has("connection refused"))
        return PlayFailure::serverRefused;
    if (has("file not found") || has("no such file or directory"))
        return PlayFailure::fileNotFound;
    if (has("unrecognized file format") || has("failed to recognize file format"))
        return PlayFailure::unsupportedFormat;
    return PlayFailure::unknown;
}

}  // namespace vestrel
