#pragma once
// Shared parts of the window benchmarks: a named item of a scene, and the cover pictures
// a cache directory holds (JPEG files of 300 x 300, as a server sends them).

#include "collections/artist_album_manager.h"
#include "songs/cover_picture.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QQuickItem>

namespace vestrel::bench {

// The first item named `name` in the tree under `item` (itself included), or null.
inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// `count` JPEG pictures of 300 x 300, each of one colour.
inline QList<QByteArray> coverJpegs(int count) {
    QList<QByteArray> covers;
    for (int i = 0; i < count; ++i) {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 22 % 360, 160, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        covers.append(bytes);
    }
    return covers;
}

// Every album of the index gets its cover as a cache file on disk (one of 16 JPEG pictures of
// 300 x 300), as after the first visit of the page.
inline void writeAlbumCovers() {
    const QList<QByteArray> covers = coverJpegs(16);
    int i = 0;
    for (const AlbumPtr& album : artistAlbumManager().albums) {
        const CoverPicturePtr picture = album->picture();
        if (!picture || picture->filePath().isEmpty())
            continue;
        QFile file(picture->filePath());
        if (file.open(QIODevice::WriteOnly))
            file.write(covers[i++ % covers.size()]);
        picture->isLoaded = true;
        picture->hasFile = true;
    }
}

}  // namespace vestrel::bench
