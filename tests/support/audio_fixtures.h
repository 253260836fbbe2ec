#pragma once
// Helpers around the tagged audio fixtures of tests/fixtures/audio.

#include "songs/song_tags.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace vestrel::test {

// The mp3 fixture with its audio frames repeated until the file has at least `minSize`
// bytes: the same ID3v2 tag (with cover and lyrics) at the start, a long stream behind it.
QByteArray bigTaggedMp3(qsizetype minSize = 4 * 1024 * 1024);

// The extensions of the tagged fixtures, one per format the tag reader and writer know.
inline const char* const kTaggedFormats[] = {"mp2",  "mp3", "aac", "flac", "m4a", "m4b", "m4r", "mp4", "wav",
                                             "aiff", "aif", "ogg", "opus", "spx", "ape", "mpc", "wv"};
// A small one-colour PNG.
QByteArray pngOf(QColor colour);
// The tags of a local file with its picture (a test failure when it cannot be read).
SongTags readBack(const QString& path);

}  // namespace vestrel::test
