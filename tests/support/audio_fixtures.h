#pragma once
// Helpers around the tagged audio fixtures of tests/fixtures/audio.

#include <QByteArray>

namespace vestrel::test {

// The mp3 fixture with its audio frames repeated until the file has at least `minSize`
// bytes: the same ID3v2 tag (with cover and lyrics) at the start, a long stream behind it.
QByteArray bigTaggedMp3(qsizetype minSize = 4 * 1024 * 1024);

}  // namespace vestrel::test
