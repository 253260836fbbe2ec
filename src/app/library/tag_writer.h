#pragma once
// Writes the tags of a song into its local audio file with TagLib, for the same formats
// the tag reader reads. The file is rewritten whole in memory and only then replaced
// atomically, so a failed write never leaves a damaged song behind.

#include "songs/song_tags.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace vestrel {

// The outcome of one write: ok, or why the file was left as it was.
struct TagWriteResult {
    bool ok = false;
    QString error;  // set when not ok

    static TagWriteResult success() { return {true, {}}; }
    static TagWriteResult failure(QString why) { return {false, std::move(why)}; }
};

class TagWriter {
public:
    // The whole file is held in memory while it is rewritten; larger files are refused.
    static inline qint64 maxFileSize = qint64(1) << 30;

    // Writes into the local file `path`: title, artist, album, album artist, genre,
    // year, track and disc with their totals, and lyrics, each from `tags`; an absent or
    // empty text and an absent number remove the field from the file. A field whose value
    // reads as it did is left exactly as the file has it (several artists or genres stay
    // separate values, a full date stays while its year is the same, a number keeps its
    // total); a changed artist, album artist or genre is split at "/" into separate
    // values, the inverse of the reader's join. A number given without a total keeps the
    // file's total. When
    // `tags.picture` is set it becomes the front cover; when it is absent the pictures
    // stay as they are. The other fields of `tags` (format, bitrate, ...) are ignored.
    // On failure the file is byte for byte what it was.
    static TagWriteResult writeLocalFile(const QString& path, const SongTags& tags);

    // The same on a worker thread.
    static QCoro::Task<TagWriteResult> write(QString path, SongTags tags);
};

}  // namespace vestrel
