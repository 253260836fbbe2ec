#include "audio_fixtures.h"

#include "temp_app_dir.h"

namespace vestrel::test {

QByteArray bigTaggedMp3(qsizetype minSize) {
    const QByteArray fixture = readAll(fixturePath(QStringLiteral("audio/tagged.mp3")));
    if (fixture.size() < 10)
        return {};
    // The audio follows the ID3v2 tag, whose size is stored in four 7-bit bytes.
    const auto b = [&](int i) { return static_cast<qsizetype>(static_cast<unsigned char>(fixture[i])); };
    const qsizetype audio = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
    const QByteArray frames = fixture.mid(audio);
    QByteArray big = fixture.left(audio);
    while (!frames.isEmpty() && big.size() < minSize)
        big += frames;
    return big;
}

}  // namespace vestrel::test
