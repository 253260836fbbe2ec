#pragma once
// The tag record of a song: what the tag reader returns, what the database mapper and
// the server builders fill. Every field may be absent. A library holds one per song, so
// the optional fields are the size of their plain values.

#include "core/optional_number.h"
#include "core/optional_text.h"

#include <chrono>
#include <optional>

namespace vestrel {

struct SongTags {
    OptionalText format = {};  // container or codec name (mpeg, flac, ...)
    OptionalText title = {};
    OptionalText artist = {};
    OptionalText album = {};
    OptionalText albumArtist = {};
    OptionalText genre = {};
    OptionalInt year = {};
    OptionalInt track = {};
    OptionalInt trackTotal = {};
    OptionalInt disc = {};
    OptionalInt discTotal = {};
    // Kilobits per second from the tag reader, Navidrome and Feiniu; for Emby items the
    // number the server sends.
    OptionalInt bitrate = {};
    OptionalInt sampleRate = {};  // hertz
    OptionalMilliseconds duration = {};
    OptionalText lyrics = {};    // embedded lyrics, LRC or plain text
    OptionalBytes picture = {};  // embedded cover bytes; never stored in the database

    // A readable one-line form for logs and debugging.
    QString toString() const;
};

}  // namespace vestrel
