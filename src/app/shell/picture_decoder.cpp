/*
 * Decodes cover pictures from bytes or a file and reduces them to one average colour. Both ways in
 * refuse oversized input by its byte count, then share one path that reads the header, bounds the
 * pixel count and only then decodes and scales. The colour functions run that path at a small
 * fixed size and sum the pixels. A failure travels as a null image with a reason, and becomes grey
 * with the same reason.
 */
#include "shell/picture_decoder.h"

#include "core/logger.h"
#include "songs/cover_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace vestrel {

namespace {

constexpr QSize kAverageSampleSize(20, 20);
constexpr double kDimmedLuma = 200.0 / 255.0;

QString tooLarge(qint64 bytes) {
    return QStringLiteral("Picture of %1 bytes is larger than the limit of %2 bytes")
        .arg(bytes)
        .arg(PictureDecodeLimits::maxBytes);
}

// Reads the header; empty when the image may be decoded.
QString checkHeader(QImageReader& reader) {
    if (!reader.canRead())
        return QStringLiteral("Not a picture: ") + reader.errorString();
    // Without the size in its header a picture cannot be bounded before it is decoded.
    const QSize size = reader.size();
    if (!size.isValid())
        return QStringLiteral("Not a picture: its header gives no size");
    // Widened before the multiplication, since 50000 by 50000 is 2,500,000,000 and overflows a
    // 32-bit int. The limit itself passes: at 64,000,000, a picture of 8000 by 8000 is still
    // decoded.
    if (qint64(size.width()) * size.height() > PictureDecodeLimits::maxPixels)
        return QStringLiteral("Picture of %1x%2 pixels is larger than the limit of %3 pixels")
            .arg(size.width())
            .arg(size.height())
            .arg(PictureDecodeLimits::maxPixels);
    return {};
}

DecodedPicture decodeFrom(QIODevice* device, DecodeSize target) {
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);  // a photo's orientation tag turns it upright
    if (QString error = checkHeader(reader); !error.isEmpty())
        return {{}, error};
    const QSize header = reader.size();
    switch (target.mode) {
        case DecodeSize::Mode::original:
            break;
        case DecodeSize::Mode::width:
            if (target.size.width() > 0 && target.size.width() < header.width()) {
                // A header of 1000 by 600 and a target width of 300 give 600 * 300 / 1000 = 180.
                // The floor of 1 serves very flat pictures: 3000 by 2 at width 100 would round to
                // height 0, an empty size.
                const int height =
                    std::max(1, int(std::lround(double(header.height()) * target.size.width() / header.width())));
                reader.setScaledSize(QSize(target.size.width(), height));
            }
            break;
        case DecodeSize::Mode::exact:
            reader.setScaledSize(target.size);
            break;
    }
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("Cannot decode picture: ") + reader.errorString()};
    // The orientation tag is applied after the reader's scaling, so a quarter turn can swap the
    // sides. Stored as 300 by 1000 with a target width of 400, a picture is not scaled above,
    // comes out 1000 by 300 and is brought to 400 by 120 here.
    if (target.mode == DecodeSize::Mode::exact && image.size() != target.size)
        image = image.scaled(target.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else if (target.mode == DecodeSize::Mode::width && target.size.width() > 0 && image.width() > target.size.width())
        image = image.scaledToWidth(target.size.width(), Qt::SmoothTransformation);
    return {std::move(image), {}};
}

}  // namespace

DecodedPicture decodePictureBytes(const QByteArray& bytes, DecodeSize size) {
    if (bytes.size() > PictureDecodeLimits::maxBytes)
        return {{}, tooLarge(bytes.size())};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeFrom(&buffer, size);
}

DecodedPicture decodePictureFile(const QString& path, DecodeSize size) {
    const QFileInfo info(path);
    // A missing file has size 0 here, so it passes and is reported by the open below.
    if (info.size() > PictureDecodeLimits::maxBytes)
        return {{}, tooLarge(info.size())};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Cannot open picture ") + path + QStringLiteral(": ") + file.errorString()};
    return decodeFrom(&file, size);
}

QString checkPictureBytes(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QStringLiteral("Not a picture: no bytes");
    if (bytes.size() > PictureDecodeLimits::maxBytes)
        return tooLarge(bytes.size());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return checkHeader(reader);
}

QColor averageColorOf(const QImage& source) {
    // This format fixes the bytes in memory as red, green, blue, alpha on every platform, which
    // the indexing below relies on. Premultiplied colours weigh a pixel by its opacity: white at
    // alpha 128 adds 128 per channel, not 255.
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    quint64 sums[3] = {0, 0, 0};
    quint64 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* pixel = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            // Premultiplied, a fully transparent pixel is 0, 0, 0 and would pull the average
            // towards black.
            for (int c = 0; c < 3; ++c)
                sums[c] += pixel[3] == 0 ? 128 : pixel[c];
            ++count;
        }
    }
    // A null image has no rows; leaving here keeps the division below from a zero divisor.
    if (count == 0)
        return QColor::fromRgba(CoverPicture::kGrey);
    // The nearest integer, halves away from zero.
    const auto mean = [count](quint64 sum) { return int((2 * sum + count) / (2 * count)); };
    return QColor(mean(sums[0]), mean(sums[1]), mean(sums[2]));
}

namespace {
AverageColor averageOf(const DecodedPicture& decoded) {
    if (decoded.image.isNull())
        return {QColor::fromRgba(CoverPicture::kGrey), decoded.error};
    return {averageColorOf(decoded.image), {}};
}
}  // namespace

AverageColor averageColorOfBytes(const QByteArray& bytes) {
    return averageOf(decodePictureBytes(bytes, DecodeSize::exact(kAverageSampleSize)));
}

AverageColor averageColorOfFile(const QString& path) {
    return averageOf(decodePictureFile(path, DecodeSize::exact(kAverageSampleSize)));
}

QColor calculateAverageColor(const QByteArray& bytes) {
    const AverageColor average = averageColorOfBytes(bytes);
    if (!average.error.isEmpty())
        logger().output(average.error);
    return average.color;
}

double lumaOf(const QColor& color) { return 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF(); }

std::optional<QColor> dimmedColorOf(const QColor& average) {
    const double luma = lumaOf(average);
    if (luma <= kDimmedLuma)
        return std::nullopt;
    // Luma is linear in the channels, so one factor on all three lands on the target and keeps
    // their ratios: white, with luma 1, becomes 200, 200, 200. The return above also spares black
    // a division by zero.
    const double factor = kDimmedLuma / luma;
    return QColor::fromRgbF(float(average.redF() * factor), float(average.greenF() * factor),
                            float(average.blueF() * factor), average.alphaF());
}

}  // namespace vestrel
