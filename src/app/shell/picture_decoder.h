#pragma once
// Decoding cover pictures, bounded so that a hostile or broken file cannot exhaust
// memory. Every function here is safe to call on any thread; the callers run them on
// worker threads, never on the UI thread.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vestrel {

struct PictureDecodeLimits {
    // Files (and picture bytes) larger than this are refused unread.
    static inline qint64 maxBytes = 32 * 1024 * 1024;
    // Images whose header claims more pixels than this are refused undecoded.
    static inline qint64 maxPixels = 64 * 1000 * 1000;
};

struct DecodedPicture {
    QImage image;   // null on failure
    QString error;  // why, on failure
};

// How the decoded image is sized: as it is, to a width (the height following the aspect
// ratio; never enlarged), or to an exact size (aspect ratio ignored).
struct DecodeSize {
    enum class Mode { original, width, exact };
    Mode mode = Mode::original;
    QSize size;

    static DecodeSize original() { return {}; }
    static DecodeSize width(int w) { return {Mode::width, QSize(w, 0)}; }
    static DecodeSize exact(QSize s) { return {Mode::exact, s}; }
};

DecodedPicture decodePictureBytes(const QByteArray& bytes, DecodeSize size);
DecodedPicture decodePictureFile(const QString& path, DecodeSize size);

// Empty when `bytes` may be stored as a picture (an image format the decoder knows,
// within the limits), else why not.
QString checkPictureBytes(const QByteArray& bytes);

// The average colour of a picture, from a 20 by 20 decode: a transparent pixel counts as
// grey 128. Grey #FF9E9E9E when nothing decodes (with the reason in `error`) or no pixel
// is read.
struct AverageColor {
    QColor color;
    QString error;
};
AverageColor averageColorOfBytes(const QByteArray& bytes);
AverageColor averageColorOfFile(const QString& path);
// The same for bytes, on the UI thread: the reason of a failure goes to the log.
QColor calculateAverageColor(const QByteArray& bytes);
// The average of a decoded image by the same rule (converted to premultiplied RGBA).
QColor averageColorOf(const QImage& image);

// 0.299 red + 0.587 green + 0.114 blue, components from 0 to 1.
double lumaOf(const QColor& color);
// The colour scaled down to a luma of 200/255 when it is brighter than that; none else.
std::optional<QColor> dimmedColorOf(const QColor& average);

}  // namespace vestrel
