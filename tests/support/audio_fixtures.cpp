#include "audio_fixtures.h"

#include "temp_app_dir.h"

#include "library/tag_reader.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

namespace vestrel::test {

// Makes media bytes for tests and reads tags back through TagReader. The mp3 is split at the end
// of its leading tag, and only the part behind it is repeated.
QByteArray bigTaggedMp3(qsizetype minSize) {
    const QByteArray fixture = readAll(fixturePath(QStringLiteral("audio/tagged.mp3")));
    if (fixture.size() < 10)
        return {};
    // The audio follows the ID3v2 tag, whose size is stored in four 7-bit bytes.
    const auto b = [&](int i) { return static_cast<qsizetype>(static_cast<unsigned char>(fixture[i])); };
    // The stored size leaves out the 10-byte header: size bytes 0, 0, 2, 1 give 257, so the audio
    // starts at 267.
    const qsizetype audio = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
    const QByteArray frames = fixture.mid(audio);
    QByteArray big = fixture.left(audio);
    // Empty frames would loop for ever; whole copies are added, so the result can overshoot
    // minSize.
    while (!frames.isEmpty() && big.size() < minSize)
        big += frames;
    return big;
}

QByteArray pngOf(QColor colour) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

SongTags readBack(const QString& path) {
    const TagReadResult result = TagReader::readLocalFile(path, true);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    // EXPECT_TRUE does not end the test, so a result without tags still yields default ones here.
    return result.tags.value_or(SongTags{});
}

}  // namespace vestrel::test
