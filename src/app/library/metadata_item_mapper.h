#pragma once
// Between rows of "metadata_items" and song records.

#include "library/metadata_db.h"
#include "library/my_audio_metadata.h"

namespace vestrel {

struct MyAudioMetadataMapper {
    // The insert record of a song, every field present. On a folder source the path
    // column stays NULL (the path equals the id there).
    static MetadataItemsCompanion toCompanion(const MyAudioMetadata& song);
};

struct MetadataItemMapper {
    // A new song record from a row; the constructor derives picture, cache paths and
    // sort keys. Reads the active source.
    static SongPtr toMetadata(const MetadataItem& row);
};

}  // namespace vestrel
