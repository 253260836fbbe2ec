#pragma once
// Between rows of "metadata_items" and song records.

#include "library/metadata_db.h"
#include "songs/song.h"

#include <QSet>

#include <array>

namespace vestrel {

struct SongRowMapper {
    // The insert record of a song, every field present. On a folder source the path
    // column stays NULL (the path equals the id there).
    static MetadataRowChanges toCompanion(const Song& song);
    // The columns a tag edit changes ("title", "artist", "album", "album_artist", "genre",
    // "year", "track", "disc", "lyrics"), the others absent.
    static MetadataRowChanges editedTags(const SongTags& tags);
};

// What the record constructor takes, prepared from a row (on any thread).
struct MetadataRecordParts {
    SongTags tags;
    QString id;
    Song::Options options;
};

// Hands out one copy of equal texts, so that the tags which recur across a library
// (format, artist, album, album artist, genre) cost one string per distinct value rather
// than one per song, whatever the order of the rows. Every distinct text stays in the pool
// until the pool is dropped (after a load). Used by one thread at a time.
class SharedTexts {
public:
    // `field` numbers the tag (0 to kFields - 1): rows in library order often repeat the
    // previous row's value, which is tested first.
    void share(int field, std::optional<QString>& text);

    static constexpr int kFields = 5;

private:
    QSet<QString> m_pool;
    std::array<QString, kFields> m_last;
};

struct MetadataItemMapper {
    // A new song record from a row; the constructor derives picture, cache paths and
    // sort keys. Reads the active source.
    static SongPtr toMetadata(const MetadataItem& row);
    // The constructor's arguments for a row of a streaming (`isStream`) or folder source.
    // With `shared`, the recurring tags of rows mapped one after another share their text.
    static MetadataRecordParts toParts(MetadataItem row, bool isStream, SharedTexts* shared = nullptr);
    // Builds the record from prepared parts (UI thread).
    static SongPtr build(MetadataRecordParts&& parts);
};

}  // namespace vestrel
